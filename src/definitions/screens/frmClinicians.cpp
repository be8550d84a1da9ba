/*
 * Keeps one hospital's list of clinicians on top of SourceListScreen: the design describes the
 * columns, and this class supplies the rows, the add boxes, the printing and the export. Choosing
 * a hospital refills the wards and then the grid, but only once the base agrees that the list may
 * be replaced. Add checks the boxes and hands a new row to the base; editing a row puts its values
 * back into the same boxes with the code locked. Hospitals and wards are read in the constructor,
 * clinicians on the first activation.
 */
#include "definitions/screens/frmClinicians.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {

// The columns must stand in the order of the clin indexes, because rows are filled, and the grid
// is printed, by those indexes.
SourceListScreen::Design clinicianDesign()
{
    using Col = SourceListScreen::Column;
    SourceListScreen::Design d;
    d.gridName = QStringLiteral("grdClin");
    d.columns = {
        Col::toggle(QStringLiteral("In Use"), true, QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Yes")),
        Col::edit(QStringLiteral("Code")),
        Col::select(QStringLiteral("Title")),
        Col::select(QStringLiteral("Fore Name")),
        Col::select(QStringLiteral("Surname")),
        Col::select(QStringLiteral("Clinician")),
        Col::select(QStringLiteral("Ward")),
    };
    d.codeColumn = clin::Code;
    d.nameColumn = clin::Name;
    d.editQuestion = QStringLiteral("Edit this line?");
    d.saveCaption = QStringLiteral("&Save");
    d.toggleTip = QStringLiteral("Click to Toggle");
    return d;
}

} // namespace

frmClinicians::frmClinicians(QWidget* parent) : SourceListScreen(QStringLiteral("frmClinicians"), clinicianDesign(), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Clinician List"));

    fraAdd = new QGroupBox(QStringLiteral("Add New Clinician"), this);
    fraAdd->setObjectName(QStringLiteral("fraAdd"));
    cmbHospital = new QComboBox(fraAdd);
    cmbHospital->setObjectName(QStringLiteral("cmbHospital"));
    txtCode = namedBox(fraAdd, "txtCode");
    txtTitle = namedBox(fraAdd, "txtTitle");
    txtForeName = namedBox(fraAdd, "txtForeName");
    txtSurName = namedBox(fraAdd, "txtSurName");
    cmbWard = new QComboBox(fraAdd);
    cmbWard->setObjectName(QStringLiteral("cmbWard"));
    cmbWard->setEditable(true);
    cmdAdd = namedButton(fraAdd, "cmdAdd", QStringLiteral("&Add"));
    cmdXL = namedButton(this, "cmdXL", QStringLiteral("Export to Excel"));

    auto* form = new QGridLayout(fraAdd);
    // Puts a label in row 0 and its box below it in row 1 of the same column.
    auto put = [&](int col, const QString& label, QWidget* w) {
        form->addWidget(new QLabel(label, fraAdd), 0, col);
        form->addWidget(w, 1, col);
    };
    put(0, QStringLiteral("Hospital"), cmbHospital);
    put(1, QStringLiteral("Code"), txtCode);
    put(2, QStringLiteral("Title"), txtTitle);
    put(3, QStringLiteral("ForeName"), txtForeName);
    put(4, QStringLiteral("Surname"), txtSurName);
    put(5, QStringLiteral("Default Ward"), cmbWard);
    form->addWidget(cmdAdd, 1, 6);
    mainLayout()->addWidget(fraAdd);
    sideLayout()->insertWidget(sideLayout()->indexOf(cmdExit), cmdXL);

    for (QLineEdit* b : {txtCode, txtTitle, txtForeName, txtSurName})
        connect(b, &QLineEdit::textChanged, this, [this] { enableAdd(); });
    connect(cmbWard, &QComboBox::editTextChanged, this, [this] { enableAdd(); });
    // Names are passed through initial2upper when a box is left, not at each key, so the text does
    // not change under the user's typing.
    for (QLineEdit* b : {txtTitle, txtForeName, txtSurName})
        connect(b, &QLineEdit::editingFinished, this, [b] { b->setText(initial2upper(b->text())); });
    // This signal comes only from a choice by the user, so setting the index back below does not
    // ask again. When the list may not be replaced, the box returns to the hospital whose
    // clinicians the grid still shows.
    connect(cmbHospital, &QComboBox::activated, this, [this] {
        if (!mayReplaceList()) {
            cmbHospital->setCurrentIndex(cmbHospital->findText(shownHospital()));
            return;
        }
        hospitalChosen();
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmClinicians::cmdAdd_Click);
    connect(cmdXL, &QPushButton::clicked, this, &frmClinicians::cmdXL_Click);
    enableAdd();

    trap(module(), QStringLiteral("Form_Load"), [&] {
        const QStringList hospitals = ListTexts(QStringLiteral("HO"), false);
        for (const QString& h : hospitals)
            cmbHospital->addItem(h.trimmed());
        // The first item added to an empty box becomes current, so the choice is dropped before
        // the own hospital is looked for. Case and outer blanks do not matter; without a match no
        // hospital is chosen.
        cmbHospital->setCurrentIndex(-1);
        for (int i = 0; i < cmbHospital->count(); ++i)
            if (cmbHospital->itemText(i).toUpper() == HospName[0].trimmed().toUpper())
                cmbHospital->setCurrentIndex(i);
        // The wards depend on the chosen hospital, so they are read after it is set.
        FillWards();
    });
    // The hospital box is left out: it chooses the list and is no part of a new clinician.
    watchAddBoxes({txtCode, txtTitle, txtForeName, txtSurName, cmbWard});
}

QString frmClinicians::hospitalText() const
{
    return cmbHospital->currentText();
}

void frmClinicians::Form_Activate()
{
    // Only the first activation reads the list; coming back to the form must not replace the rows
    // in the grid.
    if (m_loaded)
        return;
    m_loaded = true;
    FillG();
}

void frmClinicians::hospitalChosen()
{
    FillWards();
    FillG();
}

void frmClinicians::FillWards()
{
    trap(module(), QStringLiteral("FillWards"), [&] {
        cmbWard->clear();
        cmbWard->addItems(WardNames(hospitalCode()));
        // Adding to the emptied box makes its first ward current. Index and text are reset so that
        // no clinician gets a default ward nobody chose.
        cmbWard->setCurrentIndex(-1);
        cmbWard->setEditText(QString());
    });
}

void frmClinicians::enableAdd()
{
    // Code and surname are the two required boxes, and blanks alone do not count. The title, fore
    // name and ward may stay empty.
    cmdAdd->setEnabled(!txtCode->text().trimmed().isEmpty() && !txtSurName->text().trimmed().isEmpty());
}

QList<SourceRow> frmClinicians::loadRows(const QString& hospitalCode, QList<StoredSource>* stored)
{
    return LoadClinicians(hospitalCode, stored);
}

void frmClinicians::cmdAdd_Click()
{
    trap(module(), QStringLiteral("cmdAdd_Click"), [&] {
        const QString code =
            checkedNewCode(txtCode, QStringLiteral("Enter Code."), QStringLiteral("Code Length muxt be 3 Chars."));
        // An empty result means that the code was not accepted, so the add stops with the boxes as
        // typed.
        if (code.isEmpty())
            return;
        // Trimmed in the box itself, so that the surname column and the composed name below both
        // get the trimmed text.
        txtSurName->setText(txtSurName->text().trimmed());
        if (txtSurName->text().isEmpty()) {
            iMsg(QStringLiteral("Enter Clinicians Surname."), vbCritical);
            return;
        }
        // Only the grid is searched: it holds every clinician of the hospital.
        if (editModel().find(code) >= 0) {
            iMsg(QStringLiteral("Code already used"), vbOKOnly);
            return;
        }
        // The row gets its full width first, because the cells are then set by index.
        SourceRow row(clin::Columns);
        row[clin::InUse] = inUseOfAdded(clin::InUse);
        row[clin::Code] = code;
        row[clin::Title] = txtTitle->text();
        row[clin::ForeName] = txtForeName->text();
        row[clin::SurName] = txtSurName->text();
        // The full name is never typed: it is composed from the three boxes, so a change to any
        // part reaches it when the row is added.
        row[clin::Name] = ComposeClinicianName(txtTitle->text(), txtForeName->text(), txtSurName->text());
        row[clin::Ward] = cmbWard->currentText();
        appendRow(row);
        // The boxes are emptied only after the row is appended; each earlier return keeps what was
        // typed.
        for (QLineEdit* b : {txtCode, txtTitle, txtForeName, txtSurName})
            b->clear();
        // Undoes the lock that editRow put on the code, so that the next clinician can be given a
        // new one.
        txtCode->setReadOnly(false);
        cmbWard->setCurrentIndex(-1);
        cmbWard->setEditText(QString());
        addBoxesCleared();
        txtCode->setFocus();
    });
}

// Puts a row back into the add boxes. The code is locked, so the clinician keeps it, and the
// composed name is left out because Add builds it again. The ward is set as text, which also shows
// one that is not in the hospital's list.
void frmClinicians::editRow(const SourceRow& row)
{
    txtCode->setText(row[clin::Code]);
    txtCode->setReadOnly(true);
    txtTitle->setText(row[clin::Title]);
    txtForeName->setText(row[clin::ForeName]);
    txtSurName->setText(row[clin::SurName]);
    cmbWard->setEditText(row[clin::Ward]);
}

void frmClinicians::printList()
{
    LinePrinter& p = Printer();
    p.printLine(QStringLiteral("List of Clinicians."));
    p.printLine();
    // Row 0 is the grid's own heading and is printed as such by the same loop. The name starts at
    // 16 and the ward at 43, so cutting the name to 25 keeps a gap between them.
    for (int r = 0; r < g->rows(); ++r)
        p.printRow({1, 8, 16, 43},
                   {g->textMatrix(r, clin::InUse), g->textMatrix(r, clin::Code), g->textMatrix(r, clin::Name).left(25),
                    g->textMatrix(r, clin::Ward)},
                   r == 0 ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
}

void frmClinicians::cmdXL_Click()
{
    trap(module(), QStringLiteral("cmdXL_Click"), [&] {
        ExportGridToExcel(g, this, QStringLiteral("List of Clinicians\r"));
    });
}

} // namespace qv

#include "moc_frmClinicians.cpp"
