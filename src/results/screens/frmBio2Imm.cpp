/*
 * Lists the valid biochemistry results of the entry screen's sample, lets the user mark rows and
 * copies the marked ones to immunology or endocrinology. Form_Load has to run before the screen is
 * shown: it fills the grid and m_listed together, and a row's data is its index in m_listed.
 * Clicks collect those indexes in m_chosen, and cmdCopy_Click turns them back into results. The
 * rest works out calculated results when a department's results are loaded, and the eGFR of the
 * add row. RegisterCalculatedResults hands these functions and the opening of the copy screens to
 * ChemistrySideScreens.
 */
#include "results/screens/frmBio2Imm.h"
#include "frame/core/CommentEdits.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/LeaveGuard.h"
#include "results/ChemistryStore.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "results/CalculatedResults.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QHash>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Columns of the biochemistry grid read here.
constexpr int kBioTest = 0;
constexpr int kBioResult = 1;

const QColor kChosen(255, 0, 0);
namespace frmbio2imm {
const QColor kWhite(255, 255, 255);
} // namespace frmbio2imm

// Gives null when there is no biochemistry tab or it is of another type, so callers test the
// result before use.
EditAllBio* bioTab(frmEditAll& f)
{
    return dynamic_cast<EditAllBio*>(f.departmentTab(TabBiochemistry));
}

namespace frmbio2imm {
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace frmbio2imm

} // namespace

// Creates the grid and buttons but no layout; each derived constructor places them. m_toEnd
// decides both the caption here and the copy made in cmdCopy_Click.
BioTransferScreen::BioTransferScreen(bool toEndocrinology, QWidget* parent) : Screen(parent), m_toEnd(toEndocrinology)
{
    grdB2I = new FlexGrid(this);
    grdB2I->setObjectName(QStringLiteral("grdB2I"));
    grdB2I->setFormatString(QStringLiteral("<Test Name               |<Result        "));
    grdB2I->setSelectionMode(GridSelection::ByRow);
    cmdCopy = frmbio2imm::button(this, QStringLiteral("cmdCopy"),
                     toEndocrinology ? QStringLiteral("Copy to Endocrinology") : QStringLiteral("Copy to Immunology"));
    cmdCancel = frmbio2imm::button(this, QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    setCancelButton(cmdCancel);
    connect(grdB2I, &FlexGrid::clicked, this, [this] { grdB2I_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    resize(420, 420);
}

void BioTransferScreen::Form_Load(frmEditAll& entry)
{
    trap(objectName(), QStringLiteral("Form_Load"), [&] {
        m_sample = entry.sampleID();
        // Grid, list and choice are emptied together because they share the same indexes. An index
        // left in m_chosen would make a newly listed row count as chosen without being red.
        ClearFGrid(grdB2I);
        m_listed.clear();
        m_chosen.clear();
        if (EditAllBio* bio = bioTab(entry)) {
            FlexGrid* g = bio->gBio;
            // Each row listed keeps the result it stands for (its code and its
            // value as read): two tests may share a short name.
            const QList<ShownResult> shown = bio->shownResults();
            for (int r = g->fixedRows(); r < g->rows(); ++r) {
                bool ok = false;
                const int i = g->rowData(r).toInt(&ok);
                // The row data must be an index into shown: with 5 results, 0 to 4 pass and 5 is
                // skipped. Rows whose result is not valid or whose test name is empty are left out
                // as well.
                if (!ok || i < 0 || i >= shown.size() || !shown[i].valid || g->textMatrix(r, kBioTest).isEmpty())
                    continue;
                grdB2I->addItem(QStringList{g->textMatrix(r, kBioTest), g->textMatrix(r, kBioResult)});
                // The size is read before the append below, so it is the place this result is
                // about to take. The first row listed gets 0 even if it was the fourth on the
                // biochemistry grid.
                grdB2I->setRowData(grdB2I->rows() - 1, int(m_listed.size()));
                m_listed.append(shown[i]);
            }
        }
        FixG(grdB2I);
    });
}

void BioTransferScreen::grdB2I_Click()
{
    const int row = grdB2I->row();
    // A click on the heading or on a blank row changes nothing.
    if (row < grdB2I->fixedRows() || grdB2I->textMatrix(row, 0).isEmpty())
        return;
    bool ok = false;
    const int i = grdB2I->rowData(row).toInt(&ok);
    if (!ok)
        return;
    // A second click on the same row takes it out again. The choice is kept by index in m_listed;
    // the colour set below follows it and is not read back.
    const bool chosen = !m_chosen.contains(i);
    if (chosen)
        m_chosen.insert(i);
    else
        m_chosen.remove(i);
    const QColor c = chosen ? kChosen : frmbio2imm::kWhite;
    grdB2I->setCellBackColor(row, 0, c);
    grdB2I->setCellBackColor(row, 1, c);
}

// Walks the grid instead of m_chosen, because a QSet keeps no order.
QStringList BioTransferScreen::chosen() const
{
    QStringList out;
    for (int r = grdB2I->fixedRows(); r < grdB2I->rows(); ++r) {
        bool ok = false;
        const int i = grdB2I->rowData(r).toInt(&ok);
        if (ok && m_chosen.contains(i) && !grdB2I->textMatrix(r, 0).isEmpty())
            out.append(grdB2I->textMatrix(r, 0));
    }
    return out;
}

// Gathers the chosen entries of m_listed and passes them to one copy call inside SaveOrTell. The
// values are those read in Form_Load, not the text of the grid. With no row chosen the copy is
// still called, with an empty list.
void BioTransferScreen::cmdCopy_Click()
{
    QList<ShownResult> rows;
    QHash<QString, QString> names; // code -> short name, for the refusal
    for (int r = grdB2I->fixedRows(); r < grdB2I->rows(); ++r) {
        bool ok = false;
        const int i = grdB2I->rowData(r).toInt(&ok);
        if (!ok || !m_chosen.contains(i) || i < 0 || i >= m_listed.size())
            continue;
        rows.append(m_listed[i]);
        // Codes are trimmed here and again at the lookup, so padding cannot prevent a match. If a
        // code is chosen twice, the name from the lower row replaces the earlier one.
        names.insert(m_listed[i].code.trimmed(), grdB2I->textMatrix(r, 0).trimmed());
    }
    // A result changed or withdrawn at another workstation since the list was
    // shown is told by its test; nothing is copied and the choice stays.
    const bool done = SaveOrTell(objectName(), QStringLiteral("cmdCopy_Click"), QStringLiteral("biochemistry results"),
                                 QString::number(m_sample), [&] {
                                     // The conflict is caught inside the function given to
                                     // SaveOrTell, where the codes it reports can still be matched
                                     // with names. A code listed as "Urea" is told as "Urea
                                     // result"; a code without an entry appears as itself.
                                     try {
                                         if (m_toEnd)
                                             CopyBioToEnd(m_sample, rows);
                                         else
                                             CopyBioToImm(m_sample, rows);
                                     } catch (const db::ChangedElsewhere& e) {
                                         QStringList tests;
                                         for (const QString& code : e.columns())
                                             tests.append(names.value(code.trimmed(), code.trimmed())
                                                          + QStringLiteral(" result"));
                                         RefuseAs(e, tests);
                                     }
                                 });
    // After a refusal or failure the grid, m_listed and m_chosen are untouched, so the user can
    // change the choice or press the button again.
    if (done)
        unload();
}

void BioTransferScreen::cmdCancel_Click()
{
    unload();
}

// Passing false selects the immunology caption and CopyBioToImm.
frmBio2Imm::frmBio2Imm(QWidget* parent) : BioTransferScreen(false, parent)
{
    setObjectName(QStringLiteral("frmBio2Imm"));
    setWindowTitle(QStringLiteral("Quorvane - Bio Related Immunology Results"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdB2I);
    main->addLayout(buttons);
}

// Passing true selects the endocrinology caption and CopyBioToEnd. This variant also has a label
// above the grid.
frmBio2End::frmBio2End(QWidget* parent) : BioTransferScreen(true, parent)
{
    setObjectName(QStringLiteral("frmBio2End"));
    setWindowTitle(QStringLiteral("Quorvane - Bio Related Endocrinology Results"));
    Label1 = new QLabel(QStringLiteral("Biochemistry results"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(grdB2I);
    main->addLayout(buttons);
}

namespace {

// Ignores case and surrounding blanks, so " egfrp" matches "EGFRP". Two blank codes would match
// too, which is why addRowEgfr turns away an empty code first.
bool isCode(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Reads the entry screen's fields as they stand, so details typed but not yet saved count in the
// calculation.
EgfrPatient egfrPatient(frmEditAll& f)
{
    return {f.txtDoB->text(), f.txtSex->text(), f.dtSampleDate->date()};
}

// The add row's eGFR: worked out from the creatinine on the biochemistry grid.
std::optional<QString> addRowEgfr(frmEditAll& f, const QString& code)
{
    // No value comes back both for a code that is not an eGFR code and for an eGFR that cannot be
    // worked out. The second case also shows a message and empties the add row.
    const QString egfr = GetOptionSetting(QStringLiteral("BioCodeForEGFR"), QStringLiteral("EGFR"));
    const QString plasma = GetOptionSetting(QStringLiteral("BioCodeForEGFRPlasma"), QStringLiteral("EGFRP"));
    if (code.trimmed().isEmpty() || (!isCode(code, egfr) && !isCode(code, plasma)))
        return std::nullopt;
    EditAllBio* bio = bioTab(f);
    if (!bio)
        return std::nullopt;
    FlexGrid* g = bio->gBio;
    const QList<BIEResult>& records = bio->shownRecords();
    // Finds the topmost grid row whose record has one of the codes, or -1. The order within codes
    // does not matter: if 741 stands above 234, the 741 row is taken.
    auto rowWith = [&](const QStringList& codes) -> int {
        for (int r = g->fixedRows(); r < g->rows(); ++r) {
            bool ok = false;
            const int i = g->rowData(r).toInt(&ok);
            if (!ok || i < 0 || i >= records.size())
                continue;
            for (const QString& c : codes)
                if (isCode(records[i].Code, c))
                    return r;
        }
        return -1;
    };
    // The whole grid is searched for the first pair before the second group is tried, so a 235 row
    // wins even when a 234 row stands above it.
    int row = rowWith({QStringLiteral("235"), QStringLiteral("235P")});
    if (row < 0)
        row = rowWith({QStringLiteral("234"), QStringLiteral("741"), QStringLiteral("234P"), QStringLiteral("741P")});
    QString why;
    std::optional<QString> out;
    if (row < 0) {
        why = QStringLiteral("No Creatinine Result.");
    } else if (!IsNumeric(g->textMatrix(row, kBioResult))) {
        why = QStringLiteral("Creatinine Result not numeric.");
    } else {
        const EgfrValue v = calculateEGFR(g->textMatrix(row, kBioResult), egfrPatient(f));
        // Success leaves here, before the message and the clearing below, so the add row keeps
        // what was entered.
        if (v.ok())
            return v.text;
        // Two reasons have their own wording. For any other miss the text stays empty and the box
        // says just "Can't add eGFR."; a missing date of birth puts "No Date of Birth." on a line
        // above that.
        why = v.miss == EgfrValue::Miss::NoDateOfBirth  ? QStringLiteral("No Date of Birth.")
              : v.miss == EgfrValue::Miss::UnderOneYear ? QStringLiteral("Under one year.")
                                                        : QString();
    }
    iMsg(why.isEmpty() ? QStringLiteral("Can't add eGFR.") : why + QStringLiteral("\nCan't add eGFR."),
         vbInformation);
    // Code, value and units are emptied together, so nothing of the refused entry stays in the add
    // row.
    bio->cAdd->setCurrentIndex(-1);
    bio->cAdd->setEditText(QString());
    bio->tnewvalue->clear();
    bio->cUnits->setCurrentIndex(-1);
    bio->cUnits->setEditText(QString());
    return out;
}

// Runs the calculations of one department on the loaded results, which the checks receive by
// pointer. True comes back only for "Bio", when the eGFR or the GPCR check reports true; an empty
// list or an unknown department does nothing.
bool calculatedOnLoad(frmEditAll& f, const QString& dept, BIEResults& results)
{
    if (results.Count() == 0)
        return false;
    const qint64 sample = f.sampleID();
    if (dept.compare(QLatin1String("Imm"), Qt::CaseInsensitive) == 0) {
        CheckCalcIPSA(&results, sample);
        return false;
    }
    if (dept.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0) {
        CheckCalcEPSA(&results, sample);
        return false;
    }
    if (dept.compare(QLatin1String("Bio"), Qt::CaseInsensitive) != 0)
        return false;
    if (DOASSGLUCOSE()) {
        const AssociatedSample link = CheckAssGlucose(&results, sample, f.txtName->text());
        // The associated sample is shown only when the biochemistry tab exists and the link holds
        // a sample number above 0.
        if (EditAllBio* bio = bioTab(f); bio && link.sample > 0)
            bio->showAssociated(link);
    }
    CheckCalcPSA(&results, sample);
    // Both checks run before their answers are combined. Written as one expression with ||, a true
    // eGFR answer would skip CheckGPCR.
    const bool egfr = CheckEGFR(&results, sample, egfrPatient(f));
    const bool gpcr = CheckGPCR(&results, sample);
    if (CHECKCHOLHDLRATIO())
        CheckCholHDL(&results, sample);
    return egfr || gpcr;
}

} // namespace

void RegisterCalculatedResults()
{
    ChemistrySideScreens::calculated = calculatedOnLoad;
    ChemistrySideScreens::addRowValue = addRowEgfr;
    ChemistrySideScreens::copyFromBiochemistry = [](frmEditAll& f, bool toEndocrinology) {
        // The pointer destroys the screen when this function ends. Without it the screen, being a
        // child of the entry screen, would live as long as its parent.
        std::unique_ptr<BioTransferScreen> s;
        if (toEndocrinology)
            s = std::make_unique<frmBio2End>(&f);
        else
            s = std::make_unique<frmBio2Imm>(&f);
        // Fills the list before the screen opens; the constructor leaves the grid without results.
        s->Form_Load(f);
        s->showModal();
    };
}

} // namespace qv

#include "moc_frmBio2Imm.cpp"
