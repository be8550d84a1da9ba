/*
 * Lists the GPs of one hospital in a grid and adds or edits them through a group of boxes beneath
 * it. Choosing a hospital reloads the grid, unless the user wants to keep unsaved changes.
 * cmdAdd_Click turns the boxes into a row and appends it; editRow does the reverse and locks the
 * code. That lock is also how cmdAdd_Click tells an edited GP from a new one, and clearBoxes lifts
 * it. The full name is never typed but composed from title, forename and surname whenever one of
 * them changes.
 */
#include "definitions/screens/frmGps.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {

SourceListScreen::Design gpDesign()
{
    using Col = SourceListScreen::Column;
    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
    SourceListScreen::Design d;
    d.gridName = QStringLiteral("g");
    // The order must be that of the gp:: indexes, since rows are filled and read by those indexes.
    // A column moved here without its index would show its values under another heading.
    d.columns = {
        Col::edit(QStringLiteral("Code")),
        Col::toggle(QStringLiteral("In Use"), true, no, yes, no),
        Col::select(QStringLiteral("GP Name")),
        Col::select(QStringLiteral("Addr")),
        Col::select(QStringLiteral("Addr")),
        Col::select(QStringLiteral("Title")),
        Col::select(QStringLiteral("ForeName")),
        Col::select(QStringLiteral("SurName")),
        Col::select(QStringLiteral("Phone")),
        Col::input(QStringLiteral("FAX"), QStringLiteral("Enter Fax Number ")),
        Col::select(QStringLiteral("Practice")),
        Col::toggle(QStringLiteral("C/F"), true, QStringLiteral("Full"), QStringLiteral("Compiled"), QStringLiteral("Full")),
        Col::toggle(QStringLiteral("Healthlink"), true, no, yes, no),
        Col::input(QStringLiteral("MC Number"), QStringLiteral("Enter MC Number ")),
        Col::printing(QStringLiteral("GP Printing")),
    };
    d.codeColumn = gp::Code;
    d.nameColumn = gp::Name;
    d.editQuestion = QStringLiteral("Edit/Remove this line?");
    d.heldMoves = true;
    d.saveCaption = QStringLiteral("&Save");
    d.printingType = QStringLiteral("GP");
    d.printingOption = QStringLiteral("DisablePrinting");
    return d;
}

} // namespace

frmGps::frmGps(QWidget* parent) : SourceListScreen(QStringLiteral("frmGps"), gpDesign(), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - G. P. Entry"));

    fraAdd = new QGroupBox(QStringLiteral("Add GP"), this);
    fraAdd->setObjectName(QStringLiteral("fraAdd"));
    txtCode = namedBox(fraAdd, "txtCode");
    txtTitle = namedBox(fraAdd, "txtTitle");
    txtForeName = namedBox(fraAdd, "txtForeName");
    txtSurName = namedBox(fraAdd, "txtSurName");
    txtAddr0 = namedBox(fraAdd, "txtAddr0");
    txtAddr1 = namedBox(fraAdd, "txtAddr1");
    txtPhone = namedBox(fraAdd, "txtPhone");
    txtFax = namedBox(fraAdd, "txtFax");
    txtMCNumber = namedBox(fraAdd, "txtMCNumber");
    cmbPractice = new QComboBox(fraAdd);
    cmbPractice->setObjectName(QStringLiteral("cmbPractice"));
    cmbPractice->setEditable(true);
    cmbHospital = new QComboBox(fraAdd);
    cmbHospital->setObjectName(QStringLiteral("cmbHospital"));
    lblCompiled = namedLabel(fraAdd, "lblCompiled");
    lblHealthlink = namedLabel(fraAdd, "lblHealthlink");
    lblFullName = namedLabel(fraAdd, "lblFullName");
    // These two labels serve as switches: their text, Yes or No, is the value itself, and
    // eventFilter flips it on a click.
    for (QLabel* l : {lblCompiled, lblHealthlink}) {
        l->setText(QStringLiteral("No"));
        l->setFrameShape(QFrame::Panel);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    cmdAdd = namedButton(fraAdd, "cmdAdd", QStringLiteral("&Add"));
    cmdXL = namedButton(this, "cmdXL", QStringLiteral("Export to Excel"));

    auto* form = new QGridLayout(fraAdd);
    // Each field takes two grid columns, label then box, so put(1, 2, ...) lands in columns 4 and
    // 5 of row 1.
    auto put = [&](int row, int col, const QString& label, QWidget* w) {
        form->addWidget(new QLabel(label, fraAdd), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("Code"), txtCode);
    put(0, 1, QStringLiteral("Hospital"), cmbHospital);
    put(1, 0, QStringLiteral("Title"), txtTitle);
    put(1, 1, QStringLiteral("ForeName"), txtForeName);
    put(1, 2, QStringLiteral("SurName"), txtSurName);
    put(2, 0, QStringLiteral("Address"), txtAddr0);
    put(2, 1, QStringLiteral("Address"), txtAddr1);
    put(2, 2, QStringLiteral("Phone"), txtPhone);
    put(3, 0, QStringLiteral("FAX"), txtFax);
    put(3, 1, QStringLiteral("Practice"), cmbPractice);
    put(3, 2, QStringLiteral("MC Number"), txtMCNumber);
    put(4, 0, QStringLiteral("Compiled Report"), lblCompiled);
    put(4, 1, QStringLiteral("Healthlink"), lblHealthlink);
    // The third pair of row 4 has no field, so its two columns hold the composed name and the Add
    // button.
    form->addWidget(lblFullName, 4, 4);
    form->addWidget(cmdAdd, 4, 5);
    mainLayout()->addWidget(fraAdd);
    // Placed by the position of the Exit button, so it comes directly before it whatever else the
    // base screen put there.
    sideLayout()->insertWidget(sideLayout()->indexOf(cmdExit), cmdXL);

    // Brings the code to one form, trimmed and in capitals, as soon as the box is left: " ab1"
    // becomes "AB1".
    connect(txtCode, &QLineEdit::editingFinished, this, [this] { txtCode->setText(txtCode->text().trimmed().toUpper()); });
    // textChanged also fires when code sets the text, so the name is recomposed when editRow fills
    // the boxes and when clearBoxes empties them.
    for (QLineEdit* b : {txtTitle, txtForeName, txtSurName})
        connect(b, &QLineEdit::textChanged, this, [this] { compose(); });
    // A choice reloads the list; typed keys do not choose.
    cmbHospital->installEventFilter(this);
    // activated comes only from a choice by the user. Setting the index in code, as below,
    // therefore does not start this again.
    connect(cmbHospital, &QComboBox::activated, this, [this] {
        if (!mayReplaceList()) {
            // When the user keeps the unsaved rows, the box goes back to the hospital whose rows
            // the grid still shows.
            cmbHospital->setCurrentIndex(cmbHospital->findText(shownHospital()));
            return;
        }
        FillG();
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmGps::cmdAdd_Click);
    connect(cmdXL, &QPushButton::clicked, this, &frmGps::cmdXL_Click);

    trap(module(), QStringLiteral("Form_Load"), [&] {
        const QStringList hospitals = ListTexts(QStringLiteral("HO"), false);
        cmbHospital->addItems(hospitals);
        // Adding items to an empty combo box selects the first one. That is undone, so that
        // without a match no hospital is chosen, not a wrong one.
        cmbHospital->setCurrentIndex(-1);
        for (int i = 0; i < hospitals.size(); ++i)
            if (hospitals[i].trimmed().toUpper() == HospName[0].trimmed().toUpper())
                cmbHospital->setCurrentIndex(i);
        applyPrintingOption();
    });
    // The full name is left out because it only follows three boxes that are watched already.
    watchAddBoxes({txtCode, txtTitle, txtForeName, txtSurName, txtAddr0, txtAddr1, txtPhone, txtFax, cmbPractice,
                   txtMCNumber, lblCompiled, lblHealthlink});
}

QString frmGps::hospitalText() const
{
    // Empty as long as no hospital is selected.
    return cmbHospital->currentText();
}

void frmGps::Form_Activate()
{
    if (m_loaded)
        return;
    // Set before the fill, so that coming back to the screen does not reload the grid over unsaved
    // rows.
    m_loaded = true;
    FillG();
}

bool frmGps::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == cmbHospital && e->type() == QEvent::KeyPress)
        return true;
    // Acts on the release of the button and handles it here. Other events of these labels go on to
    // the base screen.
    if ((watched == lblCompiled || watched == lblHealthlink) && e->type() == QEvent::MouseButtonRelease) {
        auto* l = static_cast<QLabel*>(watched);
        // Two states only: "No" becomes "Yes", and whatever else is there becomes "No".
        l->setText(l->text() == QLatin1String("No") ? QStringLiteral("Yes") : QStringLiteral("No"));
        return true;
    }
    return SourceListScreen::eventFilter(watched, e);
}

void frmGps::compose()
{
    // Kept in a member as well as in the label, because cmdAdd_Click takes the name of the new row
    // from it.
    m_fullName = ComposeGPName(txtTitle->text().trimmed(), txtForeName->text().trimmed(), txtSurName->text().trimmed());
    lblFullName->setText(m_fullName);
}

void frmGps::clearBoxes()
{
    for (QLineEdit* b : {txtCode, txtTitle, txtForeName, txtSurName, txtAddr0, txtAddr1, txtPhone, txtFax, txtMCNumber})
        b->clear();
    cmbPractice->setCurrentIndex(-1);
    // The practice can be typed without being in the list, so its text is cleared as well as its
    // index.
    cmbPractice->setEditText(QString());
    lblCompiled->setText(QStringLiteral("No"));
    lblHealthlink->setText(QStringLiteral("No"));
    // Ends the editing of a listed GP: the next Add is treated as a new code and checked for
    // duplicates.
    txtCode->setReadOnly(false);
    // Comes last, when all the boxes are back in their empty state.
    addBoxesCleared();
}

QList<SourceRow> frmGps::loadRows(const QString& hospitalCode, QList<StoredSource>* stored)
{
    return LoadGPs(hospitalCode, stored);
}

void frmGps::cmdAdd_Click()
{
    trap(module(), QStringLiteral("cmdAdd_Click"), [&] {
        const QString code =
            checkedNewCode(txtCode, QStringLiteral("Enter Code"), QStringLiteral("Code Length must be 3 Chars."));
        // An empty result means the code was refused, so nothing is added and the boxes stay as
        // they are.
        if (code.isEmpty())
            return;
        if (txtSurName->text().trimmed().isEmpty()) {
            iMsg(QStringLiteral("Enter Surname"), vbCritical);
            return;
        }
        // A new code is looked for in the table and among the rows added and
        // not yet saved: two rows of one code are one row when stored.
        if (!txtCode->isReadOnly() && (GPCodeExists(code, hospitalCode()) || editModel().find(code) >= 0)) {
            iMsg(QStringLiteral("Code Already Exists!"), vbOKOnly);
            // Only the code is emptied; the other boxes keep what was typed, so another code can
            // be tried at once.
            txtCode->clear();
            return;
        }
        SourceRow row(gp::Columns);
        row[gp::Code] = code;
        row[gp::InUse] = inUseOfAdded(gp::InUse);
        row[gp::Name] = m_fullName;
        row[gp::Addr0] = txtAddr0->text();
        row[gp::Addr1] = txtAddr1->text();
        row[gp::Title] = txtTitle->text().trimmed();
        row[gp::ForeName] = txtForeName->text().trimmed();
        row[gp::SurName] = txtSurName->text().trimmed();
        row[gp::Phone] = txtPhone->text();
        row[gp::Fax] = txtFax->text();
        row[gp::Practice] = cmbPractice->currentText();
        // The grid says Compiled or Full where the label says Yes or No; editRow translates back,
        // and the two must stay in step.
        row[gp::Compiled] = lblCompiled->text() == QLatin1String("Yes") ? QStringLiteral("Compiled") : QStringLiteral("Full");
        row[gp::HealthLink] = lblHealthlink->text();
        row[gp::MCNumber] = txtMCNumber->text();
        // The row only joins the grid here and is stored by a later save, which is why the check
        // above also looks among the rows not yet saved.
        appendRow(row);
        clearBoxes();
    });
}

void frmGps::editRow(const SourceRow& row)
{
    txtCode->setText(row[gp::Code]);
    // Locks the code, so that the edited row goes back under the code it came from.
    txtCode->setReadOnly(true);
    txtTitle->setText(row[gp::Title]);
    txtForeName->setText(row[gp::ForeName]);
    txtSurName->setText(row[gp::SurName]);
    txtPhone->setText(row[gp::Phone]);
    txtFax->setText(row[gp::Fax]);
    // Sets the text and not an index, so a practice that is not in the list is still shown.
    cmbPractice->setEditText(row[gp::Practice]);
    txtAddr0->setText(row[gp::Addr0]);
    txtAddr1->setText(row[gp::Addr1]);
    txtMCNumber->setText(row[gp::MCNumber]);
    // Anything but "Compiled" is shown as No, matching the "Full" that cmdAdd_Click writes for No.
    lblCompiled->setText(row[gp::Compiled] == QLatin1String("Compiled") ? QStringLiteral("Yes") : QStringLiteral("No"));
    lblHealthlink->setText(row[gp::HealthLink]);
}

void frmGps::printList()
{
    LinePrinter& p = Printer();
    p.printLine(QStringLiteral("List of G. P.'s."));
    // The name one column further than the heading "Code" reaches, so that a
    // blank stays between them.
    QList<QStringList> rows;
    // Reads the grid and not the table, so the print shows the rows as they stand on the screen,
    // unsaved ones included.
    for (int r = 0; r < g->rows(); ++r)
        rows << QStringList{g->textMatrix(r, gp::Code), g->textMatrix(r, gp::Name), g->textMatrix(r, gp::Addr0)};
    // The name has columns 6 to 49 before the first address line starts at 50.
    p.printTable({1, 6, 50}, rows);
}

void frmGps::cmdXL_Click()
{
    // Hands over the grid itself, so the export is of the hospital on show.
    trap(module(), QStringLiteral("cmdXL_Click"), [&] { ExportGridToExcel(g, this, QString()); });
}

} // namespace qv

#include "moc_frmGps.cpp"
