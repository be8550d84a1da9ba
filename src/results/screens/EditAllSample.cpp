// The general entry screen: sample entry, loading a sample and moving between
// samples.
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/SiteRoles.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/SampleNumber.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {
namespace editallsample {
// Moves the entry screen between samples and keeps the number typed in the box apart from the
// sample on show. The number box, arrows, recent list and searches lead to gotoSample, which asks
// about unsaved changes, writes the new number into the box and calls LoadAllDetails; that reads
// the box into m_shownSample and fills the screen. Saves asked for by the guards of watchEdits run
// with the box put back to the shown sample. Between holdTakes and releaseTakes, what a save takes
// as loaded waits until the outcome of the store is known.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallsample
}

qint64 frmEditAll::sampleID() const
{
    return m_shownSample;
}

qint64 frmEditAll::typedSample() const
{
    return SampleNumberValue(txtSampleID->text());
}

// An empty or unreadable box gives false here, so leaveTypedSample has to deal with that case
// itself.
bool frmEditAll::typedSampleNotLoaded() const
{
    const std::optional<qint64> typed = ParseSampleNumber(txtSampleID->text());
    return typed && *typed != m_shownSample;
}

// True tells the caller to drop its press, because the box held another number. With 100 on show
// and 105 typed, 105 is loaded and the user told; if the user refuses to leave 100, no message
// appears but the result is still true.
bool frmEditAll::leaveTypedSample()
{
    if (!typedSampleNotLoaded()) {
        // A box emptied or holding no number shows the sample the action is for.
        if (!ParseSampleNumber(txtSampleID->text()) && m_shownSample > 0)
            txtSampleID->setText(QString::number(m_shownSample));
        return false;
    }
    const qint64 before = m_shownSample;
    trap(editallsample::kModule, QStringLiteral("txtSampleID_LostFocus"), [&] { gotoSample(typedSample()); });
    if (m_shownSample != before)
        tellPressNotDone();
    return true;
}

void frmEditAll::tellPressNotDone()
{
    const QString n = QString::number(m_shownSample);
    iMsg(QStringLiteral("The sample number changed to ") + n + QStringLiteral(" before this was pressed: sample ") + n
             + QStringLiteral(" is now on show and nothing was saved, validated or printed for it."),
         vbInformation);
}

void frmEditAll::txtSampleID_LostFocus()
{
    // Text that is no number leaves the shown sample loaded and brings the focus back to the
    // emptied box.
    trap(editallsample::kModule, QStringLiteral("txtSampleID_LostFocus"), [&] {
        const std::optional<qint64> n = ParseSampleNumber(txtSampleID->text());
        if (!n) {
            txtSampleID->clear();
            txtSampleID->setFocus();
            return;
        }
        gotoSample(*n);
    });
}

void frmEditAll::sampleBoxLeft()
{
    const qint64 before = m_shownSample;
    txtSampleID_LostFocus();
    // A click on a button took the focus from the box: the press belongs to
    // the sample that was on show, not to the one just loaded.
    QWidget* to = QApplication::focusWidget();
    if (m_shownSample != before && qobject_cast<QAbstractButton*>(to) && isAncestorOf(to)) {
        m_pressAfterLoad = true;
        // The zero timer clears the flag once control is back in the event loop, so it cannot
        // linger and swallow a later press.
        QTimer::singleShot(0, this, [this] { m_pressAfterLoad = false; });
    }
}

// Lets code that reads the number box work on the shown sample. With 100 on show and 105 typed,
// the box reads 100 while fn runs and 105 again afterwards; whatever fn itself writes into the box
// is overwritten.
template <class F>
bool frmEditAll::onShownSample(F&& fn)
{
    const QString typed = txtSampleID->text();
    txtSampleID->setText(QString::number(m_shownSample));
    const bool r = fn();
    txtSampleID->setText(typed);
    return r;
}

void frmEditAll::openForShownSample(const std::function<void()>& open)
{
    if (m_shownSample <= 0)
        return;
    onShownSample([&] {
        open();
        return true;
    });
}

void frmEditAll::watchEdits()
{
    bindDemographics();
    auto saveDemographics = [this] { return onShownSample([&] { return cmdSaveDemographics_Click(); }); };
    // The screen's own guard: Escape, Exit and the close box pass it through
    // the screen's close, the number box and the arrows through mayLeaveBy.
    m_screenGuard = &leaveGuard();
    m_screenGuard->watch(m_demo, saveDemographics);
    m_demoGuard = new LeaveGuard(this);
    m_demoGuard->watch(m_demo, saveDemographics);
    m_tabsGuard = new LeaveGuard(this);
    for (const auto& t : m_tabs) {
        // A tab registers the same edits with three guards. The default watchRecords builds its
        // record on the first call and reuses it, so the guards agree on what is unsaved.
        t->watchRecords(*m_screenGuard);
        t->watchRecords(*m_tabsGuard);
        t->watchRecords(t->tabGuard());
    }
}

// Makes the values now in the boxes the baseline for later changes, so it must run after they are
// filled.
void frmEditAll::demographicsLoaded()
{
    m_categoryStored = cCat_0->currentText();
    if (m_demo)
        m_demo->takeState();
}

// Brings the screen's and the other tabs' copies of the Demographics row into line after a write.
// A null by means no tab wrote it, and the screen's own boxes are then left alone.
void frmEditAll::sampleRowWritten(const db::RowEdit& written, EditAllTab* by)
{
    if (written.table.compare(QLatin1String("Demographics"), Qt::CaseInsensitive) != 0)
        return;
    // A tab added the row this screen read absent: the demographics' first
    // save writes over that row as it was added.
    std::optional<db::Row> added;
    const bool addedByTab = by && !written.existed && !m_demo->existed();
    // Read now, not in the deferred part, so that it holds the row as the tab added it.
    if (addedByTab)
        added = LoadDemographicsRow(sampleID());
    // Deferred through afterStored: if the request fails later, the boxes must still count as
    // unsaved against the old row.
    afterStored([this, written, by, addedByTab, added] {
        if (addedByTab)
            m_rowAddedByTab = added;
        if (by) {
            // The demographics boxes these columns came from are as stored now;
            // the category box differs only from the category stored.
            for (const db::ColumnChange& c : written.changes) {
                m_demo->keepLoaded(c.column, c.now);
                // A blank category counts as "Default" in the comparison; other text is kept as it
                // was written.
                if (c.column.compare(QLatin1String("Category"), Qt::CaseInsensitive) == 0)
                    m_categoryStored =
                        c.now.toString().trimmed().isEmpty() ? QStringLiteral("Default") : c.now.toString();
            }
        }
        for (const auto& t : m_tabs)
            if (t.get() != by)
                t->sampleRowWritten(written);
    });
}

// Outside a hold the step runs at once; inside one it queues until releaseTakes.
void frmEditAll::afterStored(std::function<void()> take)
{
    if (m_heldTakes)
        m_heldTakes->append(std::move(take));
    else
        take();
}

void frmEditAll::holdTakes()
{
    m_heldTakes.emplace();
}

void frmEditAll::releaseTakes(bool stored)
{
    if (!m_heldTakes)
        return;
    // The list is moved out and the hold ended before the steps run, so a step that calls
    // afterStored runs directly instead of adding to the list being walked.
    const QList<std::function<void()>> takes = std::move(*m_heldTakes);
    m_heldTakes.reset();
    // After a failed store the steps are dropped, which leaves the typing marked as unsaved.
    if (stored)
        for (const auto& take : takes)
            take();
}

bool frmEditAll::askToSaveChanges(bool demographicsToo)
{
    return mayLeaveBy(demographicsToo ? *m_screenGuard : *m_tabsGuard);
}

// The guard may save, and that save must go to the sample on show, not to a number typed but not
// loaded.
bool frmEditAll::mayLeaveBy(LeaveGuard& g)
{
    return onShownSample([&] { return g.mayLeave(); });
}

// Without unsaved changes, even the number already on show is loaded again from what is stored.
// With them, the same number just tidies the box, and a refused question puts the old number back.
void frmEditAll::gotoSample(qint64 n)
{
    if (m_screenGuard->changed()) {
        if (n == m_shownSample) {
            // The sample on show keeps its unsaved changes.
            txtSampleID->setText(QString::number(n));
            return;
        }
        if (!askToSaveChanges(true)) {
            txtSampleID->setText(QString::number(m_shownSample));
            txtSampleID->setFocus();
            return;
        }
    }
    // The box must be set first, because LoadAllDetails takes the sample number from it.
    txtSampleID->setText(QString::number(n));
    LoadAllDetails();
    markAllClean();
}

void frmEditAll::LoadAllDetails()
{
    // Set before anything is read, since sampleID() returns this number to the loaders below.
    m_shownSample = typedSample();
    trap(editallsample::kModule, QStringLiteral("LoadAllDetails"), [&] {
        m_tabLoaded.fill(false);
        // Each tab has its own trap, so one that fails to clear does not keep the rest from being
        // emptied.
        for (const auto& t : m_tabs)
            trap(editallsample::kModule, QStringLiteral("LoadAllDetails"), [&] { t->clear(); });
        ClearDemographics();
        // No comment of the sample left before is read as this one's (a tab
        // marks itself by its comment) until the comments are read below.
        for (QPlainTextEdit* box : {txtHaemComment, txtBioComment, txtCoagComment, txtImmComment[0],
                                    txtImmComment[1], txtBGaComment})
            box->clear();
        // CheckDepartments adds marks but removes none, so the captions go back to plain first.
        for (int t = TabHaematology; t <= TabExternals; ++t)
            ssTabAll->setTabText(t, PlainTabCaption(t));
        LoadDemographics();
        CheckDepartments();
        CheckIfPhoned();
        // Just the tab on show is loaded here; the others stay flagged as not loaded. On the
        // demographics tab there is no department to load.
        if (EditAllTab* t = departmentTab(currentTab())) {
            trap(editallsample::kModule, QStringLiteral("TabLoad"), [&] { t->load(); });
            setTabLoaded(t->tab(), true);
        }
        LoadComments();
        demographicsLoaded();
        // A tab read before its comment marks itself by it now.
        if (tabLoaded(TabCoagulation) && !txtCoagComment->toPlainText().trimmed().isEmpty())
            ssTabAll->setTabText(TabCoagulation, QStringLiteral(">>Coagulation<<"));
        CheckPatientNotePad();
        SetViewHistory();
        // Filling the boxes may have enabled save buttons, so the tabs are marked clean after the
        // loading.
        for (const auto& t : m_tabs)
            trap(editallsample::kModule, QStringLiteral("LoadAllDetails"), [&] { t->markClean(); });
        CheckAuditTrail();
        EnableBarCodePrinting();
        CheckCorvexStatus();
    });
}

void frmEditAll::CheckDepartments()
{
    trap(editallsample::kModule, QStringLiteral("CheckDepartments"), [&] {
        const qint64 n = sampleID();
        for (int t = TabHaematology; t <= TabExternals; ++t)
            if (DepartmentSwitchedOn(t) && DepartmentHasResults(t, n))
                ssTabAll->setTabText(t, MarkedTabCaption(t));
    });
}

void frmEditAll::numLenWarning(qint64 n)
{
    // A length of 0 or less means no check. With a length of 6, 1234567 brings the warning, but
    // the move still goes ahead.
    const double len = NUMLEN();
    if (len > 0 && QString::number(n).size() > len)
        iMsg(QStringLiteral("Sample Id longer then recommended!"));
}

void frmEditAll::UpDown1_Click(bool up)
{
    trap(editallsample::kModule, QStringLiteral("UpDown1_MouseUp"), [&] {
        resetInactivity();
        // Counts from the number in the box, not the sample on show: with 105 typed, up goes to
        // 106. Down stops at 1, up at m_upDownMax.
        const qint64 n = up ? typedSample() + 1 : typedSample() - 1;
        if (n < 1 || (up && n > m_upDownMax))
            return;
        // The arrows are off while the warning may be open, so another click cannot start a second
        // step.
        UpDown1->setEnabled(false);
        numLenWarning(n);
        UpDown1->setEnabled(true);
        gotoSample(n);
    });
}

void frmEditAll::cMRU_Click(int index)
{
    trap(editallsample::kModule, QStringLiteral("cMRU_Click"), [&] {
        resetInactivity();
        const std::optional<qint64> n = ParseSampleNumber(cMRU->itemText(index));
        if (n)
            gotoSample(*n);
    });
}

void frmEditAll::imgLast_Click()
{
    trap(editallsample::kModule, QStringLiteral("imgLast_Click"), [&] {
        resetInactivity();
        // The demographics tab has no department to search, so it simply steps to the next number.
        const int t = currentTab();
        if (t == TabDemographics) {
            gotoSample(typedSample() + 1);
            return;
        }
        const EditAllTab* d = departmentTab(t);
        const std::optional<qint64> last = LastSampleOfDepartment(
            t, d ? d->lastRecordSplitCodes() : QStringList(), SiteIs(QStringLiteral("Brenlow")));
        // When the department has no last sample, the number in the box is used.
        gotoSample(last.value_or(typedSample()));
    });
}

void frmEditAll::lblResultOrRequest_Click()
{
    trap(editallsample::kModule, QStringLiteral("lblResultOrRequest_Click"), [&] {
        const int t = currentTab();
        if (t == TabDemographics)
            return;
        // The choice is kept in m_search, which iRelevant_Click uses for its next search.
        m_search = NextSampleSearch(m_search, t);
        lblResultOrRequest->setText(SampleSearchCaption(m_search));
    });
}

void frmEditAll::iRelevant_Click(int index)
{
    trap(editallsample::kModule, QStringLiteral("iRelevant_Click"), [&] {
        resetInactivity();
        if (txtSampleID->text().trimmed().isEmpty())
            return;
        // Unsaved externals stop the move outright, before gotoSample could offer to save them.
        if (const EditAllTab* ext = departmentTab(TabExternals); ext && ext->isDirty()) {
            iMsg(QStringLiteral("External Save Enabled!"));
            return;
        }
        const bool previous = index == 0;
        const qint64 cur = typedSample();
        const int t = currentTab();
        if (t == TabDemographics) {
            const qint64 n = previous ? cur - 1 : cur + 1;
            if (n < 1)
                return;
            numLenWarning(n);
            gotoSample(n);
            return;
        }
        // A film search applies to haematology alone; on another tab it falls back to results, and
        // the caption follows.
        if (m_search == SampleSearch::Film && t != TabHaematology) {
            m_search = SampleSearch::Results;
            lblResultOrRequest->setText(SampleSearchCaption(m_search));
        }
        const EditAllTab* d = departmentTab(t);
        std::optional<qint64> found;
        // With its own trap, a failed search leaves found empty and the screen goes to the current
        // number, just as when nothing is found.
        trap(editallsample::kModule, QStringLiteral("iRelevant_Click"), [&] {
            found = RelevantSample(t, m_search, previous, cur, d ? d->navigationSplitCodes() : QStringList());
        });
        gotoSample(found.value_or(cur));
    });
}

} // namespace qv
