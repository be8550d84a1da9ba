/*
 * Lets the user look through the repeat results of a sample, copy chosen ones to the main results
 * or delete them all, and enter toxicology results. RegisterRepeatScreens installs the hooks
 * through which the entry screen opens these windows. The chemistry and coagulation viewers work
 * alike: FillList loads the rows, each grid row keeps its index into m_rows, clicks collect such
 * indexes in m_marked, and a copy hands over the marked rows. Grid, rows and marks hang together
 * by that index, so FillList rebuilds all three at once.
 */
#include "results/screens/frmViewRepeats.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "results/ResultSupport.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

const QString kDeleteQuestion =
    QStringLiteral("DELETE All Repeats?\nYou will not be able to undo this process!\nContinue?");

namespace frmviewrepeats {
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a Qt dialog Enter presses an auto-default button; with this off, a stray Enter does not
    // start a copy or a delete.
    b->setAutoDefault(false);
    return b;
}

// After a copy refused because a main result was validated meanwhile: the
// repeats of validated results lose their highlight (they can no longer be
// copied), the others keep it.
void dropRefusedHighlights(FlexGrid* g, const QList<RepeatRow>& rows, const QString& dept, qint64 sample,
                           QSet<int>& marked, int cells)
{
    // Only marked rows are checked against the main results, and the range test on i comes before
    // rows[i] is read. The index leaves the set together with the colour, so that what is
    // highlighted and what would be copied stay the same. The cells argument is the number of
    // cells the viewer colours, counted from column 0; an invalid QColor takes the colour off.
    for (int r = g->fixedRows(); r < g->rows(); ++r) {
        bool ok = false;
        const int i = g->rowData(r).toInt(&ok);
        if (!ok || !marked.contains(i) || i < 0 || i >= rows.size() || !MainResultValidated(dept, sample, rows[i]))
            continue;
        marked.remove(i);
        for (int col = 0; col < cells; ++col)
            g->setCellBackColor(r, col, QColor());
    }
}
} // namespace frmviewrepeats

FlexGrid* repeatGrid(QWidget* parent, const QString& name, const QString& format)
{
    auto* grid = new FlexGrid(parent);
    grid->setObjectName(name);
    grid->setCols(3);
    grid->setFixedCols(0);
    grid->setFormatString(format);
    grid->setRows(2);
    grid->setSelectionMode(GridSelection::ByRow);
    return grid;
}

// The comparison is exact and whatever is not one of the four codes counts as coagulation, so a
// further department needs its own line here or its viewer would reload the wrong tab.
int tabOf(const QString& dept)
{
    if (dept == QLatin1String("Bio"))
        return TabBiochemistry;
    if (dept == QLatin1String("Bga"))
        return TabBloodGas;
    if (dept == QLatin1String("End"))
        return TabEndocrinology;
    if (dept == QLatin1String("Imm"))
        return TabImmunology;
    return TabCoagulation;
}

// Does nothing when the entry screen has no such tab. The tab is marked as loaded only after
// load() has returned.
void reloadEntryTab(frmEditAll& f, int tab)
{
    if (EditAllTab* t = f.departmentTab(tab)) {
        t->load();
        f.setTabLoaded(tab, true);
    }
}

} // namespace

// ------------------------------------------------------------------ chemistry viewers

ChemistryRepeatViewer::ChemistryRepeatViewer(frmEditAll& entry, const QString& dept, QWidget* parent)
    : Screen(parent), m_entry(entry), m_dept(dept)
{
    g = repeatGrid(this, QStringLiteral("g"), QStringLiteral("<Test                |<Result      |<Units       "));
    lblHighlight = new QLabel(QStringLiteral("Highlight Tests to be Transferred"), this);
    lblHighlight->setObjectName(QStringLiteral("lblHighlight"));
    lblRed = new QLabel(QStringLiteral("Tests in RED will be Transfered"), this);
    lblRed->setObjectName(QStringLiteral("lblRed"));
    cmdCopy = frmviewrepeats::button(this, QStringLiteral("cmdCopy"), QStringLiteral("Copy to Main File"));
    cmdCopy->hide();
    cmdDelete = frmviewrepeats::button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete All Repeats"));
    cmdExit = frmviewrepeats::button(this, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    setCancelButton(cmdExit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblHighlight);
    main->addWidget(g, 1);
    main->addWidget(lblRed);
    main->addLayout(buttons);
    resize(420, 380);
    // A negative mouse row means the click gave no row of its own; the grid's current row is taken
    // instead.
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(g->mouseRow() >= 0 ? g->mouseRow() : g->row()); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

// The opener has already filled the list, so activation normally finds it done. Filling on each
// activation would wipe the highlights, as FillList clears m_marked.
void ChemistryRepeatViewer::Form_Activate()
{
    if (!m_filled)
        FillList();
}

void ChemistryRepeatViewer::FillList()
{
    trap(objectName(), QStringLiteral("FillList"), [&] {
        // Set before loading, so a load that fails is not tried again by the next activation.
        m_filled = true;
        m_rows.clear();
        m_marked.clear();
        ClearFGrid(g);
        QStringList shown;
        // A missing tab or one of another type makes the cast null, and the rows are then asked
        // for with no shown tests.
        if (const auto* t = dynamic_cast<const ChemistryTab*>(m_entry.departmentTab(tabOf(m_dept))))
            for (const BIEResult& r : t->shownRecords())
                shown.append(r.ShortName);
        const QString cat = m_entry.cCat_0->currentText().trimmed();
        m_rows = ChemistryRepeatRows(m_dept, m_entry.sampleID(), shown, cat.isEmpty() ? QStringLiteral("Default") : cat,
                                     m_entry.dtRunDate->date().toString(QStringLiteral("dd/MM/yyyy")));
        for (int i = 0; i < m_rows.size(); ++i) {
            g->addItem(QStringList{m_rows[i].test, m_rows[i].result, m_rows[i].units});
            // The index goes with the row, so a click finds its repeat without counting heading or
            // blank rows.
            g->setRowData(g->rows() - 1, i);
        }
        FixG(g);
    });
}

// Marks are indexes into m_rows, not grid rows. A row without data converts to 0 with ok false;
// without that test it would count as highlighted whenever the first repeat is marked.
bool ChemistryRepeatViewer::highlighted(int row) const
{
    bool ok = false;
    const int i = g->rowData(row).toInt(&ok);
    return ok && m_marked.contains(i);
}

void ChemistryRepeatViewer::g_Click(int row)
{
    trap(objectName(), QStringLiteral("g_Click"), [&] {
        if (row < g->fixedRows() || row >= g->rows())
            return;
        bool ok = false;
        const int i = g->rowData(row).toInt(&ok);
        if (!ok || i < 0 || i >= m_rows.size())
            return;
        cmdCopy->hide();
        // A validated main result is not replaced from here.
        if (MainResultValidated(m_dept, m_entry.sampleID(), m_rows[i]))
            return;
        // Each click turns the mark over: the first puts i into the set and colours the row, the
        // second takes both away. Copy comes back on show only while at least one mark is left.
        const bool mark = !m_marked.contains(i);
        if (mark)
            m_marked.insert(i);
        else
            m_marked.remove(i);
        g->setCellBackColor(row, 0, mark ? kRed : QColor());
        if (!m_marked.isEmpty())
            cmdCopy->show();
    });
}

void ChemistryRepeatViewer::reloadTab()
{
    reloadEntryTab(m_entry, tabOf(m_dept));
}

void ChemistryRepeatViewer::cmdCopy_Click()
{
    // Collects copies of the marked rows in grid order: with indexes 0 to 3 listed in order and 1
    // and 3 marked, chosen holds m_rows[1] and m_rows[3]. Being copies, they do not depend on
    // m_rows afterwards.
    QList<RepeatRow> chosen;
    for (int r = g->fixedRows(); r < g->rows(); ++r) {
        bool ok = false;
        const int i = g->rowData(r).toInt(&ok);
        if (highlighted(r) && ok && i >= 0 && i < m_rows.size())
            chosen.append(m_rows[i]);
    }
    // The click has already turned away validated results, but one can be validated between the
    // click and the copy. The last argument deals with such a refusal: it drops the marks that can
    // no longer be copied and the viewer stays open with the others.
    const bool done = SaveOrTell(objectName(), QStringLiteral("cmdCopy_Click"), QStringLiteral("results"),
                                 QString::number(m_entry.sampleID()),
                                 [&] { CopyRepeatsToMain(m_dept, m_entry.sampleID(), chosen, Clock::now()); },
                                 [this] { dropRefusedHighlights(); });
    if (!done)
        return;
    if (m_dept == QLatin1String("Bio")) {
        FillList();
        cmdCopy->setEnabled(false);
    } else if (m_dept == QLatin1String("Bga")) {
        // Blood gas stays open after a copy. FillList clears the marks, so Copy is hidden until a
        // row is marked again.
        reloadTab();
        FillList();
        cmdCopy->hide();
    } else {
        // Endocrinology and immunology close once their tab shows the copied results.
        reloadTab();
        unload();
    }
}

void ChemistryRepeatViewer::dropRefusedHighlights()
{
    // One cell, because g_Click colours column 0 only.
    frmviewrepeats::dropRefusedHighlights(g, m_rows, m_dept, m_entry.sampleID(), m_marked, 1);
    cmdCopy->setVisible(!m_marked.isEmpty());
}

// Nothing is touched unless the answer is Yes. The delete is given m_rows, the repeats as last
// listed, and if it does not go through, the viewer stays open and the tab is not reloaded.
void ChemistryRepeatViewer::cmdDelete_Click()
{
    if (iMsg(kDeleteQuestion, vbYesNo + vbQuestion) != vbYes)
        return;
    if (!changeOrTell(objectName(), QStringLiteral("cmdDelete_Click"), cmdDelete->text(), QStringLiteral("repeat results"),
                      QString::number(m_entry.sampleID()),
                      [&] { DeleteAllRepeats(m_dept, m_entry.sampleID(), m_rows); }, [this] { FillList(); }))
        return;
    // The repeats are gone by now, so the reload has its own trap and the viewer closes even if
    // the reload fails.
    trap(objectName(), QStringLiteral("cmdDelete_Click"), [&] { reloadTab(); });
    unload();
}

// The four chemistry viewers differ only in department code, object name and title. The code must
// be spelt as tabOf and cmdCopy_Click compare it. The base class reads objectName() only when a
// handler runs, so naming the object after the base constructor is early enough.
frmViewBioRepeat::frmViewBioRepeat(frmEditAll& entry, QWidget* parent)
    : ChemistryRepeatViewer(entry, QStringLiteral("Bio"), parent)
{
    setObjectName(QStringLiteral("frmViewBioRepeat"));
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Repeats"));
}

frmViewBgaRepeat::frmViewBgaRepeat(frmEditAll& entry, QWidget* parent)
    : ChemistryRepeatViewer(entry, QStringLiteral("Bga"), parent)
{
    setObjectName(QStringLiteral("frmViewBgaRepeat"));
    setWindowTitle(QStringLiteral("Quorvane - Blood Gas Repeats"));
}

frmViewEndRepeat::frmViewEndRepeat(frmEditAll& entry, QWidget* parent)
    : ChemistryRepeatViewer(entry, QStringLiteral("End"), parent)
{
    setObjectName(QStringLiteral("frmViewEndRepeat"));
    setWindowTitle(QStringLiteral("Quorvane - Endcrinology Repeats"));
}

frmViewImmRepeat::frmViewImmRepeat(frmEditAll& entry, QWidget* parent)
    : ChemistryRepeatViewer(entry, QStringLiteral("Imm"), parent)
{
    setObjectName(QStringLiteral("frmViewImmRepeat"));
    setWindowTitle(QStringLiteral("Quorvane - Immunology Repeats"));
}

// ------------------------------------------------------------------ coagulation viewer

frmCoagRepeats::frmCoagRepeats(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmCoagRepeats"));
    setWindowTitle(QStringLiteral("Quorvane - Coagulation Repeats"));
    grdRep = repeatGrid(this, QStringLiteral("grdRep"), QStringLiteral("<Parameter           |<Result      |<Units       "));
    cmdCopy = frmviewrepeats::button(this, QStringLiteral("cmdCopy"), QStringLiteral("Copy to &Result"));
    cmdCopy->setEnabled(false);
    cmdDelete = frmviewrepeats::button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete All Repeats"));
    cmdExit = frmviewrepeats::button(this, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    setCancelButton(cmdExit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdRep, 1);
    main->addLayout(buttons);
    resize(420, 380);
    connect(grdRep, &FlexGrid::clicked, this,
            [this] { grdRep_Click(grdRep->mouseRow() >= 0 ? grdRep->mouseRow() : grdRep->row()); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

// Reads the repeats afresh on every activation, which also clears the highlights.
void frmCoagRepeats::Form_Activate()
{
    FillList();
}

void frmCoagRepeats::FillList()
{
    trap(objectName(), QStringLiteral("FillList"), [&] {
        m_rows.clear();
        m_marked.clear();
        ClearFGrid(grdRep);
        // SampleID is text and may hold no usable number; the grid is then left without repeats.
        const std::optional<qint64> n = results::sampleNumber(SampleID);
        if (n)
            m_rows = CoagRepeatRows(*n, EXP());
        for (int i = 0; i < m_rows.size(); ++i) {
            grdRep->addItem(QStringList{m_rows[i].test, m_rows[i].result, m_rows[i].units});
            grdRep->setRowData(grdRep->rows() - 1, i);
        }
        FixG(grdRep);
    });
}

void frmCoagRepeats::grdRep_Click(int row)
{
    trap(objectName(), QStringLiteral("grdRep_Click"), [&] {
        if (row < grdRep->fixedRows() || row >= grdRep->rows())
            return;
        bool ok = false;
        const int i = grdRep->rowData(row).toInt(&ok);
        if (!ok || i < 0 || i >= m_rows.size())
            return;
        // The sample number is worked out again on each click, and without one no row can be
        // marked.
        const std::optional<qint64> n = results::sampleNumber(SampleID);
        // A validated main result is not replaced from here.
        if (!n || MainResultValidated(QStringLiteral("Coag"), *n, m_rows[i]))
            return;
        const bool mark = !m_marked.contains(i);
        if (mark)
            m_marked.insert(i);
        else
            m_marked.remove(i);
        const QColor c = mark ? kYellow : QColor();
        // All three cells are coloured, which is why cmdCopy_Click passes 3 when refused
        // highlights are taken off.
        for (int col = 0; col < 3; ++col)
            grdRep->setCellBackColor(row, col, c);
        cmdCopy->setEnabled(true);
    });
}

void frmCoagRepeats::cmdCopy_Click()
{
    const std::optional<qint64> n = results::sampleNumber(SampleID);
    if (!n)
        return;
    QList<RepeatRow> chosen;
    for (int r = grdRep->fixedRows(); r < grdRep->rows(); ++r) {
        bool ok = false;
        const int i = grdRep->rowData(r).toInt(&ok);
        if (ok && m_marked.contains(i) && i >= 0 && i < m_rows.size())
            chosen.append(m_rows[i]);
    }
    const bool done = SaveOrTell(objectName(), QStringLiteral("cmdCopy_Click"), QStringLiteral("results"),
                                 QString::number(*n), [&] { CopyRepeatsToMain(QStringLiteral("Coag"), *n, chosen, Clock::now()); },
                                 [&] {
                                     frmviewrepeats::dropRefusedHighlights(grdRep, m_rows, QStringLiteral("Coag"), *n, m_marked, 3);
                                     // After a refusal Copy stays usable only if some marked
                                     // repeat can still be copied.
                                     cmdCopy->setEnabled(!m_marked.isEmpty());
                                 });
    if (!done)
        return;
    // The viewer stays open and the entry screen's tab is not reloaded here; cmdExit_Click does
    // that. The refill has cleared the marks, so Copy is disabled until the next click on a row.
    FillList();
    cmdCopy->setEnabled(false);
}

// EditForm is set by the opener; without it there is no tab to reload and the call does nothing.
void frmCoagRepeats::reloadCoagulation()
{
    if (EditForm)
        reloadEntryTab(*EditForm, TabCoagulation);
}

void frmCoagRepeats::cmdDelete_Click()
{
    trap(objectName(), QStringLiteral("cmdDelete_Click"), [&] {
        const std::optional<qint64> n = results::sampleNumber(SampleID);
        if (!n)
            return;
        // Asked as on the other viewers: nothing is deleted on No.
        if (iMsg(kDeleteQuestion, vbYesNo + vbQuestion) != vbYes)
            return;
        if (!changeOrTell(objectName(), QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                          QStringLiteral("repeat results"), QString::number(*n),
                          [&] { DeleteAllRepeats(QStringLiteral("Coag"), *n, m_rows); }, [this] { FillList(); }))
            return;
        reloadCoagulation();
        unload();
    });
}

// Reloads on the way out, so that the tab shows what was copied while the viewer was open. The
// unload stands outside the trap and happens even if the reload fails.
void frmCoagRepeats::cmdExit_Click()
{
    trap(objectName(), QStringLiteral("cmdExit_Click"), [&] { reloadCoagulation(); });
    unload();
}

// ------------------------------------------------------------------ toxicology

namespace {
namespace tox {
// Grid columns 0 to 3. The format string in the constructor and the cells added in Form_Load must
// keep this order.
enum { Code, Short, Test, Result };
}
} // namespace

frmEditToxicology::frmEditToxicology(frmEditAll& entry, QWidget* parent) : Screen(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("frmEditToxicology"));
    setWindowTitle(QStringLiteral("Quorvane --- Toxicology Results"));
    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(4);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Code |<Short                |<Test       |<Reslts      "));
    // Code is hidden but still needed: cmdSave_Click reads it from the grid as the key of each
    // result.
    g->setColWidth(tox::Code, 0);
    g->setColWidth(tox::Test, 0);
    g->setRows(1);
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    cmdSave = frmviewrepeats::button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = frmviewrepeats::button(this, QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    setCancelButton(cmdCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(g, 1);
    main->addWidget(pBar);
    main->addLayout(buttons);
    resize(360, 420);
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(g->mouseRow(), g->mouseCol()); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Lists the tests, each starting as Negative, and tells whether there are any; the opener shows
// the screen only then. An error on the way leaves the answer false.
bool frmEditToxicology::Form_Load()
{
    bool any = false;
    trap(objectName(), QStringLiteral("Form_Load"), [&] {
        g->setRows(1);
        for (const ToxicologyTest& t : ToxicologyTests())
            g->addItem(QStringList{t.code, t.shortName, t.longName, QStringLiteral("Negative")});
        any = g->rows() > 1;
    });
    return any;
}

// Clicks outside the result column are ignored. A result other than Negative turns to Negative, so
// the cell holds one of two words.
void frmEditToxicology::g_Click(int row, int column)
{
    if (row < g->fixedRows() || row >= g->rows() || column != tox::Result)
        return;
    g->setTextMatrix(row, tox::Result,
                     g->textMatrix(row, tox::Result) == QLatin1String("Negative") ? QStringLiteral("Positive")
                                                                                    : QStringLiteral("Negative"));
}

void frmEditToxicology::cmdSave_Click()
{
    // A return inside the trapped block leaves only that block. The flag stays false then, and
    // after an error, so the screen closes only when the results were stored.
    bool stored = false;
    trap(objectName(), QStringLiteral("cmdSave_Click"), [&] {
        const qint64 n = m_entry.sampleID();
        if (n == 0)
            return;
        // The field may hold a number typed over the sample on show. The results go to the sample
        // on show, so its number is put back first.
        m_entry.txtSampleID->setText(QString::number(n));
        // Every test is checked against the biochemistry tab before any is stored.
        QStringList onTab;
        // Without a biochemistry tab onTab stays empty, and only the answer of SaveToxicology
        // below can report an existing test.
        if (auto* bio = dynamic_cast<EditAllBio*>(m_entry.departmentTab(TabBiochemistry)))
            for (int r = bio->gBio->fixedRows(); r < bio->gBio->rows(); ++r)
                onTab.append(bio->gBio->textMatrix(r, 0));
        QList<QPair<QString, QString>> rows;
        // With 12 tests the grid has 13 rows and the maximum is 12. It is kept at 1 or more
        // because a Qt progress bar with a range of 0 to 0 shows a busy indicator.
        pBar->setMaximum(std::max(1, g->rows() - 1));
        pBar->setValue(0);
        for (int r = g->fixedRows(); r < g->rows(); ++r) {
            // Rows are only collected in this loop, so one test already on the tab ends the save
            // with nothing stored. Negative results are collected as well as positive ones.
            if (onTab.contains(g->textMatrix(r, tox::Short))) {
                iMsg(QStringLiteral("Test already Exists. Please delete before adding!"));
                return;
            }
            rows.append({g->textMatrix(r, tox::Code), g->textMatrix(r, tox::Result)});
        }
        // A non-empty answer is taken as tests that already exist for the sample; the screen then
        // stays open with its entries.
        if (!SaveToxicology(n, rows, m_entry.dtRunDate->date(), Clock::now()).isEmpty()) {
            iMsg(QStringLiteral("Test already Exists. Please delete before adding!"));
            return;
        }
        pBar->setValue(pBar->maximum());
        stored = true;
    });
    if (stored)
        unload();
}

// ------------------------------------------------------------------ the entry screen's hooks

void RegisterRepeatScreens()
{
    // The department is trimmed and compared without regard to case, so " bio " opens the
    // biochemistry viewer, which itself carries the exact code "Bio". The viewers are local to the
    // call, so showModal has to last until the window is closed.
    ChemistrySideScreens::viewRepeats = [](frmEditAll& f, const QString& department) {
        const QString dept = department.trimmed();
        if (dept.compare(QLatin1String("Coag"), Qt::CaseInsensitive) == 0) {
            frmCoagRepeats s(&f);
            s.EditForm = &f;
            // The repeats of the sample on show, not of a number typed over it.
            s.SampleID = f.sampleID() > 0 ? QString::number(f.sampleID()) : QString();
            s.FillList();
            s.showModal();
            return;
        }
        std::unique_ptr<ChemistryRepeatViewer> s;
        if (dept.compare(QLatin1String("Bio"), Qt::CaseInsensitive) == 0)
            s = std::make_unique<frmViewBioRepeat>(f, &f);
        else if (dept.compare(QLatin1String("Bga"), Qt::CaseInsensitive) == 0)
            s = std::make_unique<frmViewBgaRepeat>(f, &f);
        else if (dept.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0)
            s = std::make_unique<frmViewEndRepeat>(f, &f);
        else if (dept.compare(QLatin1String("Imm"), Qt::CaseInsensitive) == 0)
            s = std::make_unique<frmViewImmRepeat>(f, &f);
        // A department without a viewer opens nothing.
        if (!s)
            return;
        // Filled before it is shown; this sets m_filled, so the first activation does not load the
        // same rows again.
        s->FillList();
        s->showModal();
    };
    ChemistrySideScreens::toxicology = [](frmEditAll& f) {
        frmEditToxicology s(f, &f);
        if (s.Form_Load())
            s.showModal();
    };
}

} // namespace qv

#include "moc_frmViewRepeats.cpp"
