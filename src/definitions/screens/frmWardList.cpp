/*
 * Shows the wards of the hospital chosen in a list and lets them be added, edited and printed.
 * SourceListScreen runs the grid from the layout given by wardDesign and takes the ward-specific
 * parts from loadRows, editRow and printList. The first activation fills the hospital list and
 * then the grid; a later choice of hospital refills the grid only if mayReplaceList agrees. One
 * set of boxes serves for details: editRow fills them from a row, and cmdAdd_Click checks them and
 * appends a row.
 */
#include "definitions/screens/frmWardList.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qv {

namespace {

SourceListScreen::Design wardDesign()
{
    using Col = SourceListScreen::Column;
    // cmdAdd_Click writes the same two words and editRow compares with them, so a change here must
    // be made there too.
    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
    SourceListScreen::Design d;
    d.gridName = QStringLiteral("grdWardList");
    // The order must agree with the ward:: indices, because the grid's cells are read by them, as
    // in textMatrix(r, ward::Code) in printList. Moving a column means changing both.
    d.columns = {
        Col::toggle(QStringLiteral("In Use"), true, no, yes, no),
        Col::edit(QStringLiteral("Code")),
        Col::select(QStringLiteral("Text")),
        Col::input(QStringLiteral("FAX"), QStringLiteral("Enter Fax Number ")),
        Col::select(QStringLiteral("Printer Address")),
        Col::printing(QStringLiteral("GP Printing")),
        Col::toggle(QStringLiteral("Ward Rule for UWam"), false, no, yes, no),
        Col::toggle(QStringLiteral("Uwam Rule for Pregnenecy"), false, no, yes, no),
    };
    d.codeColumn = ward::Code;
    d.nameColumn = ward::Name;
    d.editQuestion = QStringLiteral("Edit this line?");
    d.toggleTip = QStringLiteral("Click to Toggle 1 for Inuse, 0 for not Inuse");
    d.printingType = QStringLiteral("WARD");
    d.printingOption = QStringLiteral("DisableWardPrinting");
    return d;
}

} // namespace

frmWardList::frmWardList(QWidget* parent) : SourceListScreen(QStringLiteral("frmWardList"), wardDesign(), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Ward List"));

    lHospital = new QListWidget(this);
    lHospital->setObjectName(QStringLiteral("lHospital"));
    lHospital->setMaximumWidth(180);
    topLayout()->insertWidget(0, lHospital);

    fraAdd = new QGroupBox(QStringLiteral("Add New Ward"), this);
    fraAdd->setObjectName(QStringLiteral("fraAdd"));
    txtCode = namedBox(fraAdd, "txtCode");
    txtWard = namedBox(fraAdd, "txtWard");
    txtFax = namedBox(fraAdd, "txtFax");
    txtPrinter = namedBox(fraAdd, "txtPrinter");
    chkWardRule = new QCheckBox(QStringLiteral("Ward Rule for Uwam"), fraAdd);
    chkWardRule->setObjectName(QStringLiteral("chkWardRule"));
    chkPregnancyRule = new QCheckBox(QStringLiteral("Uwam Rule for Pragnancy"), fraAdd);
    chkPregnancyRule->setObjectName(QStringLiteral("chkPregnancyRule"));
    cmdAdd = namedButton(fraAdd, "cmdAdd", QStringLiteral("Add"));

    auto* form = new QGridLayout(fraAdd);
    auto put = [&](int col, const QString& label, QWidget* w) {
        form->addWidget(new QLabel(label, fraAdd), 0, col);
        form->addWidget(w, 1, col);
    };
    put(0, QStringLiteral("Code"), txtCode);
    put(1, QStringLiteral("Ward"), txtWard);
    put(2, QStringLiteral("FAX"), txtFax);
    put(3, QStringLiteral("Printer"), txtPrinter);
    form->addWidget(chkWardRule, 0, 4);
    form->addWidget(chkPregnancyRule, 1, 4);
    form->addWidget(cmdAdd, 1, 5);
    mainLayout()->addWidget(fraAdd);

    // Capitals are set when the box is left or Enter is pressed. setText does not raise
    // editingFinished, so the handler does not call itself.
    connect(txtCode, &QLineEdit::editingFinished, this, [this] { txtCode->setText(txtCode->text().toUpper()); });
    connect(lHospital, &QListWidget::currentRowChanged, this, [this] {
        // When the list may not be replaced, the selection goes back to the hospital whose wards
        // are still in the grid. Signals are blocked for this, or the move back would enter this
        // handler again.
        if (!mayReplaceList()) {
            const QSignalBlocker quiet(lHospital);
            const auto shown = lHospital->findItems(shownHospital(), Qt::MatchExactly);
            if (!shown.isEmpty())
                lHospital->setCurrentItem(shown.first());
            return;
        }
        FillG();
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmWardList::cmdAdd_Click);
    watchAddBoxes({txtCode, txtWard, txtFax, txtPrinter, chkWardRule, chkPregnancyRule});
}

void frmWardList::Form_Activate()
{
    // Activation can come many times; only the first fills the lists, so later ones keep the
    // chosen hospital and the rows on screen.
    if (m_loaded)
        return;
    m_loaded = true;
    trap(module(), QStringLiteral("Form_Load"), [&] {
        // Selecting row 0 would otherwise fire the handler connected in the constructor and fill
        // the grid from there. FillG below does it once, after the printing option is applied.
        const QSignalBlocker quiet(lHospital);
        for (const QString& h : ListTexts(QStringLiteral("HO"), false))
            lHospital->addItem(h.trimmed());
        // The list opens on the first hospital, not on the site's own.
        if (lHospital->count() > 0)
            lHospital->setCurrentRow(0);
    });
    applyPrintingOption();
    FillG();
    Set_Font(this, FONT());
}

QString frmWardList::hospitalText() const
{
    // Null when no hospital is selected, as when the list is empty.
    return lHospital->currentItem() ? lHospital->currentItem()->text() : QString();
}

QList<SourceRow> frmWardList::loadRows(const QString& hospitalCode, QList<StoredSource>* stored)
{
    return LoadWards(hospitalCode, stored);
}

void frmWardList::cmdAdd_Click()
{
    trap(module(), QStringLiteral("cmdAdd_Click"), [&] {
        const QString code =
            checkedNewCode(txtCode, QStringLiteral("Enter Code."), QStringLiteral("Code Length Must be 3 Chars."));
        if (code.isEmpty())
            return;
        // Trimmed in the box itself, so a name of blanks only counts as empty and the row gets the
        // name without outer blanks. Fax and printer are taken as typed.
        txtWard->setText(txtWard->text().trimmed());
        if (txtWard->text().isEmpty()) {
            iMsg(QStringLiteral("Enter Ward."), vbCritical);
            return;
        }
        // The grid holds every ward of the hospital: a second row of one code
        // would be stored over the first.
        if (editModel().find(code) >= 0) {
            iMsg(QStringLiteral("Code already used"), vbOKOnly);
            return;
        }
        SourceRow row(ward::Columns);
        row[ward::InUse] = inUseOfAdded(ward::InUse);
        row[ward::Code] = code;
        row[ward::Name] = txtWard->text();
        row[ward::Fax] = txtFax->text();
        row[ward::PrinterAddress] = txtPrinter->text();
        row[ward::WardRule] = chkWardRule->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
        row[ward::PregnancyRule] = chkPregnancyRule->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
        appendRow(row);
        for (QLineEdit* b : {txtCode, txtWard, txtFax, txtPrinter})
            b->clear();
        // editRow locks the code box, so it is opened again here for the next new ward.
        txtCode->setReadOnly(false);
        chkWardRule->setChecked(false);
        chkPregnancyRule->setChecked(false);
        // Comes last, since clearing the boxes and ticks changes the very controls handed to
        // watchAddBoxes.
        addBoxesCleared();
    });
}

// The code is made read-only, so a ward being edited keeps its code; cmdAdd_Click unlocks the box
// after the row is appended.
void frmWardList::editRow(const SourceRow& row)
{
    txtCode->setText(row[ward::Code]);
    txtCode->setReadOnly(true);
    txtWard->setText(row[ward::Name]);
    txtFax->setText(row[ward::Fax]);
    txtPrinter->setText(row[ward::PrinterAddress]);
    // Any text other than exactly "Yes", a blank included, leaves the tick off.
    chkWardRule->setChecked(row[ward::WardRule] == QLatin1String("Yes"));
    chkPregnancyRule->setChecked(row[ward::PregnancyRule] == QLatin1String("Yes"));
}

void frmWardList::printList()
{
    LinePrinter& p = Printer();
    p.printLine(QStringLiteral("List of Wards. (") + hospitalText() + QStringLiteral(")"));
    p.printLine();
    // The code one column further than the in-use word's six letters, so that
    // the heading "In Use" keeps a blank before "Code".
    QList<QStringList> rows;
    // Starts at row 0 so that the heading line is printed too. With the columns at 1, 8 and 15,
    // "In Use" fills 1 to 6, 7 stays blank and the code has 8 to 14.
    for (int r = 0; r < g->rows(); ++r)
        rows << QStringList{g->textMatrix(r, ward::InUse), g->textMatrix(r, ward::Code), g->textMatrix(r, ward::Name)};
    p.printTable({1, 8, 15}, rows);
}

} // namespace qv

#include "moc_frmWardList.cpp"
