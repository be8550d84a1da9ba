/*
 * Lets the user edit the table of logical printer names and force one screen's output to a chosen
 * printer. In the table screen m_list holds the data and the grid is a drawing of it: edits go
 * into the list, showList() redraws and sets the Save button, and a save writes the list and reads
 * it back. The forced choice travels through the PrinterForcing interface, so the chooser needs to
 * know nothing else about the screen that opened it. Both choosers at the end share one form,
 * which points at its screen for the length of the modal call.
 */
#include "frame/widgets/Printers.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// ------------------------------------------------------------ frmForcePrinter

frmForcePrinter::frmForcePrinter(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmForcePrinter"));
    setWindowTitle(QStringLiteral("Quorvane - Printer Options"));
    lblNote = new QLabel(QStringLiteral("Choose your Printer from the list below.\n\n"
                                        "NOTE: For normal operation, choose 'Automatic Selection'"),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lstPrinters = new QListWidget(this);
    lstPrinters->setObjectName(QStringLiteral("lstPrinters"));
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    setCancelButton(cmdExit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblNote);
    main->addWidget(lstPrinters);
    main->addLayout(buttons);
    resize(360, 320);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    // A double click makes the entry current before this signal arrives, so it works as choosing
    // it and pressing Save.
    connect(lstPrinters, &QListWidget::itemDoubleClicked, this, [this] { cmdSave_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

// Fills the list at the first showing and not in the constructor. Later showings keep the list as
// it is, selection included.
void frmForcePrinter::showEvent(QShowEvent* e)
{
    if (!m_loaded)
        Form_Load();
    Screen::showEvent(e);
}

void frmForcePrinter::Form_Load()
{
    // Set ahead of the trapped part, so a load that fails is not tried again at the next showing.
    m_loaded = true;
    trap(QStringLiteral("frmForcePrinter"), QStringLiteral("Form_Load"), [&] {
        lstPrinters->clear();
        lstPrinters->addItem(QStringLiteral("Automatic Selection"));
        // The blank row sets the general choice apart from the real printers. It can be picked as
        // well and then gives an empty text, which also means the automatic choice.
        lstPrinters->addItem(QString());
        lstPrinters->addItems(LaboratoryPrinters());
    });
}

void frmForcePrinter::cmdSave_Click()
{
    trap(QStringLiteral("frmForcePrinter"), QStringLiteral("cmdSave_Click"), [&] {
        // Saving with nothing selected gives the empty text, the same as the blank row.
        const QString chosen = lstPrinters->currentItem() ? lstPrinters->currentItem()->text() : QString();
        // Without an attached screen, Save just closes the form. Otherwise the screen gets the
        // row's text unchanged, "Automatic Selection" included, and has to turn that into the
        // empty text itself.
        if (f) {
            f->rememberForcedPrinter(chosen);
            f->setPrintToPrinter(chosen);
        }
        unload();
    });
}

// ------------------------------------------------------------ frmPrinters

frmPrinters::frmPrinters(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmPrinters"));
    setWindowTitle(QStringLiteral("Quorvane - Printers"));

    auto* lblCurrentCaption = new QLabel(QStringLiteral("Current Default Printer"), this);
    lblDefaultPrinter = new QLabel(this);
    lblDefaultPrinter->setObjectName(QStringLiteral("lblDefaultPrinter"));
    lblDefaultPrinter->setFrameShape(QFrame::Panel);
    lblDefaultPrinter->setFrameShadow(QFrame::Sunken);
    auto* lblAvailable = new QLabel(QStringLiteral("Available Printers"), this);
    lstAvailable = new QListWidget(this);
    lstAvailable->setObjectName(QStringLiteral("lstAvailable"));
    grdPrinters = new FlexGrid(this);
    grdPrinters->setObjectName(QStringLiteral("grdPrinters"));
    // With no fixed columns, "Mapped To" is column 0 and "Printer Name" column 1, the numbers
    // grdPrinters_Click() relies on.
    grdPrinters->setFixedCols(0);
    grdPrinters->setFormatString(QStringLiteral("<Mapped To                    |<Printer Name                                    "));
    auto* lblEdit = new QLabel(QStringLiteral("Click on Specific Printer Name to Edit"), this);
    auto* lblMapped = new QLabel(QStringLiteral("Mapped To"), this);
    txtMappedTo = new QLineEdit(this);
    txtMappedTo->setObjectName(QStringLiteral("txtMappedTo"));
    auto* lblName = new QLabel(QStringLiteral("Printer Name"), this);
    txtPrinterName = new QLineEdit(this);
    txtPrinterName->setObjectName(QStringLiteral("txtPrinterName"));
    lblCopy = new QLabel(QStringLiteral("<< Copy"), this);
    lblCopy->setObjectName(QStringLiteral("lblCopy"));
    lblCopy->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse events are caught in eventFilter().
    lblCopy->installEventFilter(this);
    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdCheck = new QPushButton(QStringLiteral("Check Printers"), this);
    cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* left = new QVBoxLayout;
    left->addWidget(lblEdit);
    left->addWidget(grdPrinters, 1);
    auto* entry = new QGridLayout;
    entry->addWidget(lblMapped, 0, 0);
    entry->addWidget(txtMappedTo, 0, 1);
    entry->addWidget(lblName, 1, 0);
    entry->addWidget(txtPrinterName, 1, 1);
    entry->addWidget(lblCopy, 1, 2);
    entry->addWidget(cmdAdd, 2, 1);
    left->addLayout(entry);
    auto* right = new QVBoxLayout;
    right->addWidget(lblCurrentCaption);
    right->addWidget(lblDefaultPrinter);
    right->addWidget(lblAvailable);
    right->addWidget(lstAvailable, 1);
    right->addWidget(cmdCheck);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(820, 480);

    connect(grdPrinters, &FlexGrid::clicked, this, [this] { grdPrinters_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCheck, &QPushButton::clicked, this, [this] { cmdCheck_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });

    // Every road off the screen (Exit, Escape, the close box) asks only while
    // the list differs from what was read or the add boxes hold typing; Yes
    // gives the changes up, No stays. Save is the screen's own button.
    m_addBoxes = new EditRecord(this, QStringLiteral("the printer being added"));
    m_addBoxes->watch(txtMappedTo, BoxRule::text(), QStringLiteral("Mapped To"));
    m_addBoxes->watch(txtPrinterName, BoxRule::text(), QStringLiteral("Printer Name"));
    m_addBoxes->loadAbsent();
    leaveGuard().watch(m_addBoxes);
    // The printer list is no input widget, so the guard is given two functions for it: one tells
    // whether there are changes, the other takes them back. The second must redraw as well,
    // because the grid holds its own copy of the texts.
    leaveGuard().watch(QStringLiteral("the printer list"), [this] { return m_list.changed(); },
                       [this] {
                           m_list.revert();
                           showList();
                       });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without saving?"));
    Form_Load();
}

bool frmPrinters::eventFilter(QObject* o, QEvent* e)
{
    // Acts on the release, as a button does, and consumes it; other events and objects go on to
    // the base class.
    if (o == lblCopy && e->type() == QEvent::MouseButtonRelease) {
        lblCopy_Click();
        return true;
    }
    return Screen::eventFilter(o, e);
}

// Fills the parts that come from the workstation's printers. The mappings are not read here but at
// the first activation.
void frmPrinters::Form_Load()
{
    trap(QStringLiteral("frmPrinters"), QStringLiteral("Form_Load"), [&] {
        lblDefaultPrinter->setText(Printer().deviceName());
        lstAvailable->clear();
        lstAvailable->addItems(LinePrinter::installedPrinters());
    });
}

void frmPrinters::Form_Activate()
{
    // A window is activated again whenever the user comes back to it. Reading the list anew each
    // time would put unsaved edits at risk, so just the first activation reads.
    if (m_activated)
        return;
    // Set before FillG(), so that an activation arriving during the reading does not start a
    // second one.
    m_activated = true;
    FillG();
}

void frmPrinters::FillG()
{
    trap(QStringLiteral("frmPrinters"), QStringLiteral("FillG"), [&] {
        m_list.read();
        showList();
    });
}

// Rebuilds the grid from m_list. Rows must go in by the order of rows(), because
// grdPrinters_Click() works out the list index from the position of the grid row.
void frmPrinters::showList()
{
    ClearFGrid(grdPrinters);
    for (const PrinterMapping& m : m_list.rows())
        grdPrinters->addItem(QStringList{m.MappedTo, m.PrinterName});
    FixG(grdPrinters);
    cmdSave->setEnabled(m_list.changed());
}

void frmPrinters::grdPrinters_Click()
{
    trap(QStringLiteral("frmPrinters"), QStringLiteral("grdPrinters_Click"), [&] {
        const int r = grdPrinters->mouseRow(), c = grdPrinters->mouseCol();
        // With one fixed row, a click on grid row 3 means list index 2. The test below turns away
        // the header, clicks outside the rows, the "Mapped To" column and grid rows that have no
        // entry in the list.
        const int i = r - grdPrinters->fixedRows();
        if (r < grdPrinters->fixedRows() || c < 1 || i >= m_list.count())
            return;
        const QString old = grdPrinters->textMatrix(r, 1);
        const QString answer = iBOX(QStringLiteral("PROCEED WITH CAUTION\n\nNew Printer Name?"),
                                    QStringLiteral("Quorvane"), old);
        // An empty or blank answer leaves the name as it was, so a printer name cannot be blanked
        // this way.
        if (answer.trimmed().isEmpty())
            return;
        if (iMsg(QStringLiteral("Change \n") + old + QStringLiteral("\nto\n") + answer, vbYesNo + vbQuestion) == vbYes) {
            // The list and the one grid cell are changed together to keep them in step without a
            // full redraw. Nothing is written yet; that waits for Save.
            m_list.setPrinter(i, answer);
            grdPrinters->setTextMatrix(r, 1, answer);
            cmdSave->setEnabled(m_list.changed());
        }
    });
}

void frmPrinters::lblCopy_Click()
{
    trap(QStringLiteral("frmPrinters"), QStringLiteral("lblCopy_Click"), [&] {
        const QList<QListWidgetItem*> sel = lstAvailable->selectedItems();
        if (sel.isEmpty()) {
            iMsg(QStringLiteral("Make a SELECTion from the available printers."), vbInformation);
            return;
        }
        // The first selected in list order.
        int first = lstAvailable->count();
        // The selected items come in no promised order, so the smallest row is searched for.
        // Starting from the count, 5 for five printers, rows 4 and 2 give first 4 and then 2. As
        // the selection is not empty, the result is a valid row.
        for (QListWidgetItem* it : sel)
            first = qMin(first, lstAvailable->row(it));
        txtPrinterName->setText(lstAvailable->item(first)->text());
        lstAvailable->clearSelection();
    });
}

void frmPrinters::cmdAdd_Click()
{
    trap(QStringLiteral("frmPrinters"), QStringLiteral("cmdAdd_Click"), [&] {
        // The tidied text is put back into the boxes, so the user sees what will be added: " a4 "
        // becomes "A4". If either box is then empty, the typing stays there and nothing is added.
        txtMappedTo->setText(txtMappedTo->text().trimmed().toUpper());
        txtPrinterName->setText(txtPrinterName->text().trimmed().toUpper());
        if (txtMappedTo->text().isEmpty() || txtPrinterName->text().isEmpty())
            return;
        m_list.add(txtMappedTo->text(), txtPrinterName->text());
        showList();
        txtMappedTo->clear();
        txtPrinterName->clear();
        // Called once the boxes are empty, as in the constructor and after a save, so that the
        // pair just added no longer counts as typing that leaving would ask about.
        m_addBoxes->loadAbsent();
    });
}

void frmPrinters::cmdSave_Click()
{
    // Only the printer names changed and the logical names added are written,
    // each over what was read, all or nothing. A mapping changed or deleted at
    // another workstation meanwhile refuses the save in one sentence and the
    // list keeps the edits; another failure says the list was not saved.
    bool refused = false;
    const bool saved = trap(QStringLiteral("frmPrinters"), QStringLiteral("cmdSave_Click"), [&] {
        try {
            SavePrinterList(m_list);
        } catch (const db::ChangedElsewhere& e) {
            // Set before the list is read again: should that reading fail inside the trap, the
            // closing message about a failed save still stays away, because the user has already
            // been told why.
            refused = true;
            iMsg(ChangedElsewhereText(QStringLiteral("printer list"), QString(), e.columns()), vbExclamation);
            m_list.rereadKeepingChanges();
            showList();
            // Leaves before the add boxes are cleared, so a refused save also keeps what was typed
            // there.
            return;
        }
        // Reads the list back, so that later changes are measured against what is now stored.
        // FillG() has a trap of its own, which keeps a failure in this reading apart from a
        // failure to save.
        FillG();
        txtMappedTo->clear();
        txtPrinterName->clear();
        m_addBoxes->loadAbsent();
        txtMappedTo->setFocus();
    });
    // The mappings stay on show, still to be saved: the user is told, not
    // left to think the printing goes where the list says.
    if (!saved && !refused)
        iMsg(QStringLiteral("The printers could not be saved. Nothing was changed."), vbExclamation);
}

// Tests the installed printers by switching the program's own printer object to each of them. The
// object is shared, so the method has to put it back afterwards.
void frmPrinters::cmdCheck_Click()
{
    trap(QStringLiteral("frmPrinters"), QStringLiteral("cmdCheck_Click"), [&] {
        LinePrinter& p = Printer();
        // A copy of the name taken before the loop, since the loop changes the device it was read
        // from.
        const QString current = p.deviceName();
        for (const QString& name : LinePrinter::installedPrinters()) {
            // The try stands inside the loop, so one printer that fails is reported by name and
            // the rest are still tested.
            try {
                p.setDevice(name);
                (void)p.deviceName();
            } catch (const Error&) {
                iMsg(QStringLiteral("problem with ") + name, vbOKOnly, QStringLiteral("Quorvane"));
            }
        }
        // The program's printer stays the one it was.
        try {
            // An empty name means there was no named printer to go back to. If the former printer
            // can no longer be set, the handler below falls back on the default as well.
            if (current.isEmpty())
                p.useDefault();
            else
                p.setDevice(current);
        } catch (const Error&) {
            p.useDefault();
        }
        // Read from the object again, because the fallback may have left a different printer from
        // the one shown before.
        lblDefaultPrinter->setText(p.deviceName());
    });
}

void ChooseForcedPrinter(PrinterForcing& screen)
{
    auto& chooser = Screen::instance<frmForcePrinter>();
    chooser.f = &screen;
    chooser.showModal();
    // The screen may be gone before the form is used again, so the pointer to it must not stay
    // behind. Save and Exit unload the form, hence the check that it is still loaded before it is
    // touched.
    if (Screen::isLoaded<frmForcePrinter>())
        chooser.f = nullptr;
}

void ChooseForcedPrinter(QString& printer)
{
    // Makes a bare text look like a screen, so that the other overload can be reused. It holds a
    // reference: choosing "LASER2" writes straight into the caller's variable, while Exit calls no
    // setter and leaves the old value.
    class Forced final : public PrinterForcing {
    public:
        explicit Forced(QString& printer) : m_printer(printer) {}
        QString PrintToPrinter() const override { return m_printer; }
        void setPrintToPrinter(const QString& printer) override { m_printer = printer; }

    private:
        QString& m_printer;
    };
    Forced forced(printer);
    ChooseForcedPrinter(forced);
    // The adapter stores the row's text as it stands, so the wording for the automatic choice is
    // turned into the empty text here.
    if (printer == QLatin1String("Automatic Selection"))
        printer.clear();
}

void ShowForcedPrinter(QWidget* button, QString& printer, const QString& automaticTip)
{
    if (printer == QLatin1String("Automatic Selection"))
        printer.clear();
    if (!printer.isEmpty()) {
        button->setStyleSheet(QStringLiteral("background-color: red"));
        button->setToolTip(QStringLiteral("Print Forced to ") + printer);
    } else {
        // An empty style sheet takes away the red left by an earlier forced printer; without it
        // the button would stay red after a return to the automatic choice.
        button->setStyleSheet(QString());
        button->setToolTip(automaticTip);
    }
}

} // namespace qv

#include "moc_Printers.cpp"
