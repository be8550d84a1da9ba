/*
 * Keeps what a chemistry results tab shows, what was read from the store and what the user typed
 * apart from each other, so that a save writes changes and can be refused when a stored value has
 * moved. makeRecords has to run first, because loading, asking and saving all work through the two
 * edit records it creates. loadDetails takes the values as read, conditionEdit and sampleRowEdit
 * turn the differences into row edits, and detailsSaved makes the saved state the new starting
 * point. The sample's own row is held once on the screen and shared between tabs, so a write by
 * one tab must be passed to sampleRowWritten. Saves run through saveOrTell, whose refusal path
 * reads the stored rows again beneath the typing.
 */
#include "results/screens/EditAllChemistry.h"
#include <QScopeGuard>
#include <QSignalBlocker>
#include "frame/widgets/BoxHook.h"
#include "frame/core/Colours.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/Settings.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/screens/EditAllHooks.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/core/Observations.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

namespace qv {

namespace {
namespace editallchemistry {
const QString kModule = QStringLiteral("frmEditAll");

// The sample's row as the chemistry tabs read it, shared by the four tabs of
// one screen: the columns their saves write as stored, and the screen's
// sample date, time and routine boxes as they stood then (a save writes them
// only when they changed since).
class SampleRowState : public QObject {
public:
    ChemistrySampleRow row;
    QDate date;
    QString time;
    bool routine = false;
    // While this is false the other fields describe no current sample. clearDetails resets it, and
    // the next readSampleRow then goes to the store again.
    bool read = false;
};

// The state is found by object name among the screen's direct children and created on first use.
// The class has no Q_OBJECT macro, so qobject_cast is not available, and the static_cast relies on
// no other direct child of the screen having this name.
SampleRowState& sampleState(frmEditAll& f)
{
    const QString name = QStringLiteral("chemistrySampleRow");
    if (auto* s = f.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return *static_cast<SampleRowState*>(s);
    auto* s = new SampleRowState;
    s->setObjectName(name);
    // The screen owns the state through the parent link, so it lives as long as the screen and no
    // tab may delete it.
    s->setParent(&f);
    return *s;
}

// Reads the sample's row once per sample shown, with the boxes as they stand.
SampleRowState& readSampleRow(frmEditAll& f, qint64 sample)
{
    SampleRowState& s = sampleState(f);
    // A second tab opened for the same sample gets the first tab's reading. Taking the boxes again
    // here would accept an edit made in between as the starting value, and sampleRowEdit would
    // miss it.
    if (s.read && s.row.sample == sample)
        return s;
    s.row = LoadChemistrySampleRow(sample);
    s.date = f.dtSampleDate->date();
    s.time = f.tSampleTime->text();
    s.routine = f.cRooH[0]->isChecked();
    s.read = true;
    return s;
}

// Joins the date and time boxes into the single value stored in SampleDate. A time that does not
// parse, a blank box for example, counts as midnight, so the date is still kept.
QDateTime sampleMoment(const QDate& date, const QString& timeBox)
{
    const QTime t = QTime::fromString(timeBox, QStringLiteral("HH:mm"));
    return QDateTime(date, t.isValid() ? QTime(t.hour(), t.minute()) : QTime(0, 0));
}

} // namespace editallchemistry
}

namespace chemui {

QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // In a dialog an auto-default button can be pressed by Enter typed in another box, which would
    // start a save or a delete by accident.
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(const QString& name, bool editable)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    // Text typed into an editable box stays the current text and is not added to the list of
    // choices when Enter is pressed.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Swallows key presses so that the choice cannot be typed over or moved by the arrow keys, but
// lets Tab and Backtab through so that the focus can still leave the box.
void listOnly(QComboBox* c)
{
    new EventHook(c, [](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        return k != Qt::Key_Tab && k != Qt::Key_Backtab;
    });
}

} // namespace chemui

UserColours UserColours::current()
{
    // The colours are looked up on each call and not kept, so a changed setting shows the next
    // time a row is painted.
    auto c = [](const QString& stored) { return StoredColour::fromText(stored).toQColor(); };
    return {c(HIGHBACK()), c(HIGHFORE()), c(LOWBACK()), c(LOWFORE()), c(PLASBACK()), c(PLASFORE())};
}

ChemistryTab::ChemistryTab(frmEditAll& screen, int tab, ChemTab department)
    : EditAllTab(screen, tab), m_dept(department)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab));
}

// Pairs each record with its result as read from the store, not with the text the grid may show.
// m_resultsRead runs parallel to m_records, and the record's own Result stands in if an entry is
// missing. A RunTime in another format gives an invalid moment.
QList<ShownRun> ChemistryTab::shownRuns() const
{
    QList<ShownRun> out;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const BIEResult& r = m_records[i];
        out.append({r.Code, m_resultsRead.value(i, r.Result),
                    QDateTime::fromString(r.RunTime, QStringLiteral("dd/MM/yyyy HH:mm")), r.Valid != 0});
    }
    return out;
}

QList<ShownResult> ChemistryTab::shownResults() const
{
    QList<ShownResult> out;
    for (qsizetype i = 0; i < m_records.size(); ++i)
        out.append({m_records[i].Code, m_resultsRead.value(i, m_records[i].Result), m_records[i].Valid != 0});
    return out;
}

// The record is recognised by its address, not by its code, so the caller must pass a reference
// into m_records to get the value as read. A copy falls through to its own Result. The valid mark
// is the caller's and may differ from the record's.
ShownResult ChemistryTab::asShown(const BIEResult& r, bool valid) const
{
    for (qsizetype i = 0; i < m_records.size() && i < m_resultsRead.size(); ++i)
        if (&m_records[i] == &r)
            return {r.Code, m_resultsRead[i], valid};
    return {r.Code, r.Result, valid};
}

// The grid row carries an index into m_records as its row data. The pointer returned stays usable
// until a record is added or the list is cleared, since either can move or free the storage.
const BIEResult* ChemistryTab::recordOfRow(int row) const
{
    FlexGrid* g = resultGrid();
    if (!g || row < g->fixedRows() || row >= g->rows())
        return nullptr;
    bool ok = false;
    // A blank row has no row data, so the conversion fails and the row counts as having no record.
    // Without the check it would read as index 0, the first record.
    const int i = g->rowData(row).toInt(&ok);
    if (!ok || i < 0 || i >= m_records.size())
        return nullptr;
    return &m_records[i];
}

// Adds to both lists in step, so that one index serves for the record and for its value as read.
// The third record added, for example, gets row data 2. Pass resultAsRead when r.Result no longer
// holds the text that was read.
int ChemistryTab::addRecordRow(const BIEResult& r, const QStringList& cells, const std::optional<QString>& resultAsRead)
{
    FlexGrid* g = resultGrid();
    m_records.append(r);
    m_resultsRead.append(resultAsRead.value_or(r.Result));
    g->addItem(cells);
    const int row = g->rows() - 1;
    g->setRowData(row, int(m_records.size() - 1));
    return row;
}

// ------------------------------------------------------------------ the records

void ChemistryTab::makeRecords(const QString& what, const std::array<QCheckBox*, 6>* condition, QLabel* fastingLabel,
                               QComboBox* addTest, QLineEdit* addValue)
{
    m_details = new EditRecord(m_page, what + QStringLiteral(" Details"));
    m_details->setQuestion(what + QStringLiteral(" Details have changed!\nSave?"));
    // A tab without condition boxes passes null. Otherwise the boxes must come in the order of
    // SpecimenConditionColumns, since box i is bound to column i.
    if (condition) {
        const QStringList columns = SpecimenConditionColumns();
        for (int i = 0; i < 6; ++i)
            m_details->bind((*condition)[size_t(i)], columns[i], BoxRule::flag(), SpecimenConditionCaption(i));
    }
    m_fastingLabel = fastingLabel;
    // A label has no value of its own, so the mark is bound as the text 1 or 0 through
    // m_fastingShown. It is bound without a column because it belongs to the Demographics row,
    // which sampleRowEdit writes, and the loops over the condition columns skip it.
    if (fastingLabel)
        m_details->bindCustom(
            fastingLabel->objectName(), [this] { return m_fastingShown ? QStringLiteral("1") : QStringLiteral("0"); },
            [this](const QString& s) { showFasting(s == QLatin1String("1")); }, QString(),
            BoxRule::flag(), QStringLiteral("Fasting"));
    // The tab's comment box: changed when it differs from the text at load
    // and from the stored comment (the screen's own saves store the comment
    // boxes too).
    QPlainTextEdit* comment = commentBox();
    m_details->bindCustom(
        comment->objectName(), [comment] { return comment->toPlainText(); },
        [comment](const QString& text) { comment->setPlainText(text); }, QString(),
        BoxRule::lines().compareWith([this](const QString& now, const QString& atLoad) {
            // Line ends are brought to one form and outer blanks dropped before comparing, so a
            // difference in these alone does not make the comment count as changed.
            auto same = [](const QString& a, const QString& b) { return ShownLines(a).trimmed() == ShownLines(b).trimmed(); };
            return same(now, atLoad) || same(now, storedComment());
        }),
        QStringLiteral("Comment"));
    m_addRow = new EditRecord(m_page, QStringLiteral("The ") + what.toLower() + QStringLiteral(" result typed to add"));
    // The test box is watched first because setAddRowQuestion takes box 0 for the test's name.
    m_addRow->watch(addTest, BoxRule::text(), QStringLiteral("Test"));
    m_addRow->watch(addValue, BoxRule::text(), QStringLiteral("Value"));
    m_addRow->takeState();
    setAddRowQuestion();
}

// Words the question for a result still waiting in the add row. With Glucose deleted for amending
// it reads "Glucose was deleted for amending and not added again!", otherwise the general wording
// is used. The text must end in a line break and "Save?", because pendingSaves cuts exactly those
// six characters off.
void ChemistryTab::setAddRowQuestion()
{
    // value(0) gives an empty box when nothing is watched yet, and calling its unset read function
    // would throw, hence the test before the call.
    const QString test = m_addRow->boxes().value(0).read ? m_addRow->boxes().value(0).read().trimmed() : QString();
    m_addRow->setQuestion((m_amending && !test.isEmpty() ? test + QStringLiteral(" was deleted for amending and not added again!")
                                                          : m_addRow->what() + QStringLiteral(" was not added!"))
                          + QStringLiteral("\nSave?"));
}

// The question is built at this call and takes the test's name from the box, so the deleted test
// must already stand in the add row.
void ChemistryTab::deletedForAmending()
{
    m_amending = true;
    setAddRowQuestion();
}

// Reads the comment from the store each time it is asked, so the comparison in makeRecords sees
// what the screen's other saves have written. No sample, a failed load and no stored comment all
// give an empty text.
QString ChemistryTab::storedComment() const
{
    const qint64 n = sample();
    if (n == 0)
        return QString();
    static const char* const disciplines[] = {"Biochemistry", "Endocrinology", "Immunology", "BloodGas"};
    // The index must follow the order of the array above it. A department other than the first
    // three takes the last entry.
    const QString discipline = QString::fromLatin1(disciplines[m_dept == ChemTab::Bio   ? 0
                                                               : m_dept == ChemTab::End ? 1
                                                               : m_dept == ChemTab::Imm ? 2
                                                                                        : 3]);
    const std::optional<Observations> obs = Observations::Load(double(n), {discipline});
    return obs && obs->Count() > 0 ? obs->Item(1).Comment : QString();
}

void ChemistryTab::commentStored()
{
    m_commentAtLoad = commentBox()->toPlainText();
}

void ChemistryTab::commentTakenAsStored(QPlainTextEdit* box)
{
    // The screen may report any of its comment boxes, and a tab answers for its own one alone. The
    // text as read is taken, not the text in the box, which may already hold typing.
    if (box == commentBox())
        m_commentAtLoad = f.commentAsRead(box);
}

void ChemistryTab::takeDetailsState(bool commentsWritten)
{
    if (commentsWritten) {
        m_details->takeState();
        commentStored();
        return;
    }
    // A save that stored no comment leaves a comment typed as typed: the box
    // keeps its state at load, and leaving still asks about it.
    QPlainTextEdit* box = commentBox();
    const QString typed = box->toPlainText();
    // takeState records the boxes as they stand, so the text at load is put in for the length of
    // that call and the typing is put back afterwards. Blocked signals keep the swap from being
    // noticed as an edit.
    const QSignalBlocker quiet(box);
    box->setPlainText(m_commentAtLoad);
    m_details->takeState();
    box->setPlainText(typed);
}

bool ChemistryTab::detailsChanged() const
{
    // The comment box counts from the screen's load of the comments on, also
    // while the tab is not loaded (the phone log writes it).
    return m_details->changed();
}

bool ChemistryTab::addRowChanged() const
{
    return m_addRow->changed();
}

// addButtonClick returns nothing, so the outcome is read from the add row itself, which counts as
// unchanged once addRowStored has run. A result that was refused or not accepted leaves it
// changed, and the caller must then stay.
bool ChemistryTab::addTypedResult()
{
    addButtonClick();
    return !addRowChanged();
}

void ChemistryTab::watchBy(LeaveGuard& guard)
{
    guard.watch(m_addRow, [this] { return addTypedResult(); });
    guard.watch(m_details, [this] { return saveDetails(); });
}

// Lists what would be lost on leaving, each with the action that stores it. The actions hold a
// plain pointer to this tab, so the list must not outlive it.
QList<EditAllTab::PendingSave> ChemistryTab::pendingSaves() const
{
    QList<PendingSave> out;
    // Collecting the list changes nothing, but the actions store data when they are run later, and
    // so need the tab without const.
    auto* self = const_cast<ChemistryTab*>(this);
    // The typed result has to stay the first entry, because addRowMayGo shows the first message as
    // the question about the add row.
    if (addRowChanged())
        out.append({m_addRow->question().chopped(6), [self] { return self->addTypedResult(); }}); // without "\nSave?"
    if (detailsChanged())
        out.append({detailsMessage(), [self] { return self->saveDetails(); }});
    return out;
}

void ChemistryTab::markClean()
{
    setSaveEnabled(false);
    // A comment box that holds other than the comment as stored stays typed
    // (one a validation at another workstation kept a print from storing).
    takeDetailsState(commentBox()->toPlainText().trimmed() == f.commentAsRead(commentBox()));
}

// Empties the add row and makes the empty boxes its starting state. The amending mark goes first
// because the wording of the question depends on it, and takeState comes last so that it records
// the emptied boxes.
void ChemistryTab::addRowStored()
{
    m_amending = false;
    setAddRowQuestion();
    const QList<EditRecord::Box>& boxes = m_addRow->boxes();
    for (const EditRecord::Box& b : boxes)
        b.paint(QString());
    m_addRow->takeState();
}

// Asks before the add row is used for something else. Yes lets the caller go on if the result was
// really added, No puts the boxes back and gives up the amending, and Cancel returns false with
// the typing untouched.
bool ChemistryTab::addRowMayGo()
{
    if (!addRowChanged())
        return true;
    const QList<PendingSave> asked = pendingSaves();
    const long answer = iMsg(asked.first().message + QStringLiteral("\nSave?"), vbYesNoCancel + vbQuestion);
    if (answer == vbYes)
        return addTypedResult();
    if (answer == vbNo) {
        m_addRow->revert();
        m_amending = false;
        setAddRowQuestion();
        return true;
    }
    return false;
}

// The first load for a sample paints the boxes and takes them as the starting state. A later load
// for the same sample goes through the record's keeping-typed calls instead, so that a reload does
// not throw away what the user entered. Blood gas has no condition row and passes an empty one.
void ChemistryTab::loadDetails()
{
    const qint64 n = sample();
    editallchemistry::SampleRowState& st = editallchemistry::readSampleRow(f, n);
    std::optional<db::Row> stored;
    if (m_dept != ChemTab::Bga)
        stored = LoadSpecimenConditionRow(m_dept, n);
    if (m_dept != ChemTab::Bga)
        m_details->setSource(SpecimenConditionTable(m_dept), {{QStringLiteral("SampleID"), n}});
    // A null or absent mark is shown as a random sample.
    const bool fasting = st.row.fasting.isValid() && !st.row.fasting.isNull() && db::Field(st.row.fasting).toBool();
    auto paintAll = [&] {
        // Boxes without a stored row are clear; the label shows the stored mark.
        for (const EditRecord::Box& b : m_details->boxes())
            if (!b.column.isEmpty())
                b.paint(stored ? b.rule.show((*stored)[b.column].value()) : QStringLiteral("0"));
        if (m_fastingLabel)
            showFasting(fasting);
    };
    // The record counts as read even without a condition row: the tab's
    // lock, kept with it, holds either way.
    m_conditionStored = stored.has_value();
    if (!m_detailsLoaded) {
        // The comment box is the screen's, read with the comments.
        paintAll();
        m_details->load(stored.value_or(db::Row()));
        m_detailsLoaded = true;
        return;
    }
    // On a repeated read the comment box is put back to its text at load together with the others,
    // because it is one of the boxes of m_details. On the first load the screen has already filled
    // it.
    const auto paintOwn = [&] {
        paintAll();
        commentBox()->setPlainText(m_commentAtLoad);
    };
    // The flag is set for the length of readAgainKeepingTyped. Every other repeated load takes the
    // second way.
    if (m_typedOverAsRead)
        m_details->readAgainKeepingTyped(stored.value_or(db::Row()), true, paintOwn);
    else
        m_details->reloadKeepingTyped(stored.value_or(db::Row()), true, paintOwn);
}

// No value means that the department has no condition table at all, while an edit without changes
// means that there is a table but nothing to write. Callers have to keep the two apart.
std::optional<db::RowEdit> ChemistryTab::conditionEdit() const
{
    if (m_dept == ChemTab::Bga)
        return std::nullopt;
    // A tab not loaded for the sample changed no box: nothing to write.
    if (!m_detailsLoaded) {
        db::RowEdit none;
        none.table = SpecimenConditionTable(m_dept);
        none.key = {{QStringLiteral("SampleID"), sample()}};
        return none;
    }
    db::RowEdit e = m_details->edit();
    // The tab's lock is its results', which the store checks itself.
    e.lock.clear();
    // Whether the row existed comes from the last read of the condition row, since m_details is
    // loaded with an empty row when none was stored.
    e.existed = m_conditionStored;
    if (!e.existed) {
        // A first save stores every box as shown.
        for (const EditRecord::Box& b : m_details->boxes()) {
            // A box the user changed is in the edit already. The remaining ones are added with no
            // old value, so that the new row holds the unticked boxes too.
            if (b.column.isEmpty() || e.change(b.column))
                continue;
            const QVariant shown = b.rule.store(b.read());
            if (shown.isValid())
                e.set(b.column, QVariant(), shown);
        }
    }
    // Each condition column ends up in the edit either as a change or as unchanged with its loaded
    // value, so the edit carries what was read for the whole row, not just for the boxes touched.
    for (const QString& col : SpecimenConditionColumns())
        if (!e.change(col))
            e.unchanged.append({col, m_details->loaded(col)});
    return e;
}

// Until the details are loaded the label may still show the previous sample's mark, so it does not
// count as changed.
bool ChemistryTab::fastingChanged() const
{
    return m_fastingLabel && m_detailsLoaded && BoxNamedChanged(*m_details, m_fastingLabel->objectName());
}

const ChemistrySampleRow& ChemistryTab::sampleRowAsRead() const
{
    return editallchemistry::readSampleRow(f, sample()).row;
}

// Compares the fasting mark and the screen's boxes with their values at reading and gives each
// difference the stored value as its old value. Either comparison can be empty, and the edit then
// has no changes.
db::RowEdit ChemistryTab::sampleRowEdit() const
{
    const qint64 n = sample();
    const editallchemistry::SampleRowState& st = editallchemistry::readSampleRow(f, n);
    db::RowEdit e;
    e.table = QStringLiteral("Demographics");
    e.key = {{QStringLiteral("SampleID"), n}};
    e.existed = st.row.existed;
    if (fastingChanged())
        e.set(QStringLiteral("Fasting"), st.row.fasting, m_fastingShown ? 1 : 0);
    // Date and time share one column. Changing the time alone from 09:30 to 10:00 therefore writes
    // SampleDate as the shown date at 10:00.
    if (f.dtSampleDate->date() != st.date || f.tSampleTime->text() != st.time)
        e.set(QStringLiteral("SampleDate"), st.row.sampleDate,
              editallchemistry::sampleMoment(f.dtSampleDate->date(), f.tSampleTime->text()));
    if (f.cRooH[0]->isChecked() != st.routine)
        e.set(QStringLiteral("RooH"), st.row.rooH, f.cRooH[0]->isChecked() ? 1 : 0);
    // With no change, or with no row to compare against, a second read of the row could drop
    // nothing.
    if (!e.changed() || !e.existed)
        return e;
    // A column the screen's own demographics save stored since, as it is
    // shown now, is not this save's to write again.
    const ChemistrySampleRow now = LoadChemistrySampleRow(n);
    db::RowEdit kept = e;
    kept.changes.clear();
    for (const db::ColumnChange& c : e.changes) {
        // The edit can hold three columns at this point, so the last arm stands for SampleDate.
        const QVariant stored = c.column == QLatin1String("Fasting") ? now.fasting
                                : c.column == QLatin1String("RooH")  ? now.rooH
                                                                     : now.sampleDate;
        // Marks are compared as yes or no and dates as moments, since the store may return another
        // type than the one set here. If fasting was read as 0, is now shown as 1 and is stored as
        // 1 already, the change is dropped. A stored null equals nothing and keeps the change.
        const bool same = stored.isValid() && !stored.isNull()
                          && (c.column == QLatin1String("SampleDate")
                                  ? db::Field(stored).toDateTime() == c.now.toDateTime()
                                  : db::Field(stored).toBool() == (c.now.toInt() != 0));
        // A change that stays keeps the old value from the first read, not the one just loaded.
        // Taking the fresh value would hide that someone else had changed the column in the
        // meantime.
        if (!same)
            kept.changes.append(c);
    }
    return kept;
}

void ChemistryTab::sampleRowWritten(const db::RowEdit& written)
{
    // The columns the screen wrote are as loaded now, and so are the boxes
    // they came from: only another workstation's change refuses this tab's
    // next save.
    editallchemistry::SampleRowState& st = editallchemistry::sampleState(f);
    // A state not read, or read for another sample, needs no correction, because the next
    // readSampleRow loads it anyway.
    if (!st.read || st.row.sample != sample())
        return;
    if (!written.existed)
        st.row.existed = true;
    for (const db::ColumnChange& c : written.changes) {
        // Fasting has no box value to move along here. Its starting state is in m_details, and
        // detailsSaved renews it there. Columns without a branch, such as RunDate, are passed
        // over.
        if (c.column.compare(QLatin1String("Fasting"), Qt::CaseInsensitive) == 0)
            st.row.fasting = c.now;
        else if (c.column.compare(QLatin1String("RooH"), Qt::CaseInsensitive) == 0) {
            st.row.rooH = c.now;
            // The box value has to move together with the column. Otherwise sampleRowEdit would
            // find the same difference again at the next save.
            st.routine = f.cRooH[0]->isChecked();
        } else if (c.column.compare(QLatin1String("Category"), Qt::CaseInsensitive) == 0)
            st.row.category = c.now;
        else if (c.column.compare(QLatin1String("SampleDate"), Qt::CaseInsensitive) == 0) {
            st.row.sampleDate = c.now;
            st.date = f.dtSampleDate->date();
            st.time = f.tSampleTime->text();
        }
    }
}

// Runs after a tab's save and makes the written values the new starting point. sampleRow is null
// when the save did not touch the sample's row, and commentsWritten tells whether the comment box
// was stored or is to stay as typed.
void ChemistryTab::detailsSaved(const db::RowEdit* sampleRow, bool commentsWritten)
{
    const qint64 n = sample();
    if (sampleRow) {
        db::RowEdit written = *sampleRow;
        // The caller may pass an edit that was never filled in. It gets its table and key here so
        // that the run date can be added to it and the screen knows which row is meant.
        if (written.table.isEmpty()) {
            written.table = QStringLiteral("Demographics");
            written.key = {{QStringLiteral("SampleID"), n}};
        }
        // Every tab but biochemistry stamps the run date shown.
        if (m_dept != ChemTab::Bio && !written.change(QStringLiteral("RunDate")))
            written.set(QStringLiteral("RunDate"), QVariant(), f.dtRunDate->date());
        // The edit is captured by value because the call may run after this method has returned,
        // when sampleRow may no longer point at anything.
        f.afterStored([this, written] { sampleRowWritten(written); });
        f.sampleRowWritten(written, this);
    }
    const bool withCondition = m_dept != ChemTab::Bga;
    const std::optional<db::Row> stored =
        withCondition ? LoadSpecimenConditionRow(m_dept, n) : std::optional<db::Row>();
    // Taken as loaded once the save is stored (at once outside a print request).
    f.afterStored([this, withCondition, stored, commentsWritten] {
        if (withCondition) {
            m_details->load(stored.value_or(db::Row()));
            m_conditionStored = stored.has_value();
            // Loading the record replaces its loaded values, and the condition row is not where
            // the lock was taken from, so the lock as read is put back afterwards.
            setLockAsRead(m_lockAsRead);
        }
        // The condition row holds no fasting mark, so it is taken from the shared state. That
        // state must already have been brought up to date by sampleRowWritten, which is why its
        // call is queued earlier in this method.
        if (m_fastingLabel)
            m_details->keepLoaded(QStringLiteral("Fasting"), editallchemistry::sampleState(f).row.fasting);
        takeDetailsState(commentsWritten);
    });
}

// The category as read goes along with the new one as the value expected in the store. False is
// returned both for a refused save and when nothing had to be written, so it does not tell the two
// apart.
bool ChemistryTab::storeCategory(const QString& category)
{
    const qint64 n = sample();
    editallchemistry::SampleRowState& st = editallchemistry::readSampleRow(f, n);
    bool written = false;
    if (!saveOrTell(QStringLiteral("cCat_Click"), [&] { written = SetSampleCategory(n, category, st.row.category); }))
        return false;
    if (written) {
        db::RowEdit e;
        e.table = QStringLiteral("Demographics");
        e.key = {{QStringLiteral("SampleID"), n}};
        // The word Default, in any letter case and with blanks around it, is recorded as an empty
        // category. Any other text is recorded as given.
        e.set(QStringLiteral("Category"), st.row.category,
              category.trimmed().compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : category);
        sampleRowWritten(e);
        f.sampleRowWritten(e, this);
    }
    return written;
}

// After a refused save the editor opens again with the text the user typed, provided the sample
// and the code are the same. For other rows the shown comment is used.
QString ChemistryTab::resultCommentToEdit(const QString& code, const QString& shown) const
{
    if (m_refusedComment && m_refusedComment->sample == sample() && m_refusedComment->code == code)
        return m_refusedComment->text;
    return shown;
}

bool ChemistryTab::storeResultComment(const QString& procedure, const QString& test, const ShownResult& row,
                                      const QString& comment, const QString& shown)
{
    const qint64 n = sample();
    const QString code = row.code;
    const bool stored = saveOrTell(procedure, [&] {
        try {
            SetResultComment(m_dept, n, code, comment, shown, row);
        } catch (const db::ChangedElsewhere& e) {
            // A refusal over a lock is passed on as it is, since it does not concern this one
            // test's comment.
            if (e.lockTaken())
                throw;
            // The comment changed or the row gone: the comment; its value changed: the result.
            const bool value = !e.columns().isEmpty() && !e.columns().contains(QStringLiteral("Comment"));
            RefuseAs(e, {test.trimmed() + (value ? QStringLiteral(" result") : QStringLiteral(" comment"))});
        }
    });
    // One refused text is kept at a time. A comment stored for any test drops it, and a further
    // refusal replaces it.
    if (stored)
        m_refusedComment.reset();
    else
        m_refusedComment = RefusedComment{n, code, comment};
    return stored;
}

bool ChemistryTab::storeResultRow(const QString& procedure, const std::function<void()>& store)
{
    return saveOrTell(procedure, [&] { namingResults(store); });
}

// A refusal from the results table lists test codes as its columns. They are turned into names the
// user knows from the grid, so that a code whose record has the short name Glucose is told as
// "Glucose result". Refusals over a lock or over another table go on unchanged.
void ChemistryTab::namingResults(const std::function<void()>& store) const
{
    try {
        store();
    } catch (const db::ChangedElsewhere& e) {
        if (e.lockTaken() || e.table().compare(ChemPrefix(m_dept) + QStringLiteral("Results"), Qt::CaseInsensitive) != 0)
            throw;
        QStringList names;
        for (const QString& code : e.columns()) {
            // A click on the mark is refused over the mark, not the result.
            if (code.compare(QLatin1String("PC"), Qt::CaseInsensitive) == 0) {
                names.append(QStringLiteral("phoned/checked mark"));
                continue;
            }
            // The code itself is used when no shown record has it, for example when the row is no
            // longer in the grid.
            QString name = code.trimmed();
            for (const BIEResult& r : m_records)
                if (r.Code.trimmed() == code.trimmed()) {
                    name = r.ShortName.trimmed();
                    break;
                }
            names.append(name + QStringLiteral(" result"));
        }
        RefuseAs(e, names);
    }
}

// Stores the lock under Valid among the record's loaded values, where it survives until the next
// load. Without a value the record is left as it is.
void ChemistryTab::setLockAsRead(std::optional<bool> locked)
{
    m_lockAsRead = locked;
    if (locked)
        m_details->keepLoaded(QStringLiteral("Valid"), *locked ? 1 : 0);
}

// Gives the screen's comment locks except the one of this tab's own discipline. A tab without a
// lock of its own gets them all.
QList<CommentLock> ChemistryTab::otherCommentLocks() const
{
    const std::optional<CommentLock> own = commentLock();
    QList<CommentLock> out;
    for (const CommentLock& l : f.commentLocks())
        if (!own || l.discipline.compare(own->discipline, Qt::CaseInsensitive) != 0)
            out.append(l);
    return out;
}

void ChemistryTab::reloadKeepingTyped()
{
    load();
    f.setTabLoaded(tab(), true);
}

void ChemistryTab::readAgainKeepingTyped()
{
    m_typedOverAsRead = true;
    // The guard resets the flag even if the load throws. Left set, it would change how every later
    // reload treats the typing.
    const auto done = qScopeGuard([this] { m_typedOverAsRead = false; });
    reloadKeepingTyped();
}

void ChemistryTab::clearDetails(bool emptyAddRow)
{
    m_detailsLoaded = false;
    m_conditionStored = false;
    m_lockAsRead.reset();
    // The row is shared, so clearing one tab makes every tab read it anew. The screen's date, time
    // and routine boxes are then taken again as they stand at that moment.
    editallchemistry::sampleState(f).read = false;
    m_details->clear();
    if (emptyAddRow) {
        addRowStored();
    } else {
        m_amending = false;
        // The typed text stays in the boxes but becomes their starting state, so leaving does not
        // ask about it.
        m_addRow->takeState();
    }
    m_commentAtLoad = commentBox()->toPlainText();
}

void ChemistryTab::clearRecords()
{
    m_records.clear();
    m_resultsRead.clear();
    if (FlexGrid* g = resultGrid()) {
        ClearFGrid(g);
        // The row that remains after clearing must lose its index. Otherwise the blank row would
        // answer for the first record added afterwards.
        g->setRowData(g->fixedRows(), QVariant());
    }
}

qint64 ChemistryTab::sample() const
{
    return f.sampleID();
}

DeltaPatient ChemistryTab::patient() const
{
    DeltaPatient p;
    p.sample = sample();
    p.chart = f.txtChart->text().trimmed();
    p.aande = f.txtAandE->text().trimmed();
    p.name = f.txtName->text().trimmed();
    const QString dob = f.txtDoB->text().trimmed();
    // A text that is not a date leaves the date of birth unset and does not stop the rest from
    // being filled in.
    if (IsDate(dob))
        p.dob = CDate(dob).date();
    p.sampleDate = f.dtSampleDate->date();
    const QTime t = QTime::fromString(f.tSampleTime->text(), QStringLiteral("HH:mm"));
    p.moment = QDateTime(p.sampleDate, t.isValid() ? t : QTime(0, 0));
    return p;
}

bool ChemistryTab::sexKnown() const
{
    return !f.txtSex->text().trimmed().isEmpty();
}

QString ChemistryTab::category() const
{
    const QString c = f.cCat_0->currentText().trimmed();
    return c.isEmpty() ? QStringLiteral("Default") : c;
}

// RowColour::None leaves the cells as they are and does not reset earlier colours, so a row has to
// be painted anew elsewhere to lose them. A last column beyond the grid is cut to the grid's
// width.
void ChemistryTab::paintRow(FlexGrid* g, int row, RowColour colour, int firstCol, int lastCol) const
{
    if (colour == RowColour::None)
        return;
    const UserColours u = UserColours::current();
    const QColor back = colour == RowColour::High ? u.highBack : colour == RowColour::Low ? u.lowBack : u.plasBack;
    const QColor fore = colour == RowColour::High ? u.highFore : colour == RowColour::Low ? u.lowFore : u.plasFore;
    for (int c = firstCol; c <= lastCol && c < g->cols(); ++c) {
        g->setCellBackColor(row, c, back);
        g->setCellForeColor(row, c, fore);
    }
}

bool ChemistryTab::saveButton(const QString& procedure, const std::function<void()>& save)
{
    f.resetInactivity();
    const qint64 n = sample();
    if (n == 0)
        return false;
    // The box is set to the number being saved because UPDATEMRU takes its text from there.
    f.txtSampleID->setText(QString::number(n));
    // The save stores the comment boxes in its own transaction: a comment
    // changed at another workstation refuses the whole of it in one
    // sentence, and the sample stays on the screen with the typing.
    if (!saveOrTell(procedure, save, true))
        return false;
    // The sample is stored by now. The list of recent samples is updated under its own trap, so an
    // error there does not turn a finished save into a failed one.
    trap(editallchemistry::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
    setSaveEnabled(false);
    f.tellSaved(tab(), n, false);
    return true;
}

bool ChemistryTab::saveOrTell(const QString& procedure, const std::function<void()>& save, bool comments)
{
    // The first word of the record's name serves for the message: "Biochemistry Details" becomes
    // "biochemistry entry".
    const QString what = m_details->what().section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral(" entry");
    return SaveOrTell(editallchemistry::kModule, procedure, what, QString::number(sample()), save,
                      [&] {
                          // The stored rows under what the user changed: a second save writes knowingly.
                          editallchemistry::SampleRowState& st = editallchemistry::sampleState(f);
                          // The stored values are renewed, but the date, time and routine boxes
                          // kept with them are not. The user's changes to those boxes therefore
                          // still count as changes and are checked against the new stored values
                          // next time.
                          if (st.read)
                              st.row = LoadChemistrySampleRow(sample());
                          reloadKeepingTyped();
                          // After the tab's own comment box was painted as loaded.
                          if (comments)
                              f.showStoredCommentsUnderTyped();
                      },
                      {m_details});
}

bool ChemistryTab::passwordAgain(const QString& prompt)
{
    // A cancelled or empty prompt counts as a wrong password without being looked up.
    const QString typed = iBOX(prompt, QStringLiteral("Quorvane"), QString(), true);
    return !typed.isEmpty() && VerifyUserPassword(typed);
}

void ChemistryTab::setValidateCaption(QPushButton* b, bool valid)
{
    b->setText(valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
}

// Takes the tab as saved before the screen asks, so that its stored details are not asked about
// again. False means that the user chose to stay, and the number shown is then unchanged. The
// number must be in the box before LoadAllDetails runs.
bool ChemistryTab::reloadSample(qint64 number)
{
    markClean();
    if (!f.askToSaveChanges(true))
        return false;
    f.txtSampleID->setText(QString::number(number));
    f.LoadAllDetails();
    f.markAllClean();
    return true;
}

void ChemistryTab::reload()
{
    readAgainKeepingTyped();
}

// ------------------------------------------------------------------ split views

QLabel* ChemistryTab::makeSplitLabel(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setToolTip(QStringLiteral("Click to change the samples the arrows move to"));
    setSplit(l, QStringLiteral("All"));
    return l;
}

// The label's text is the state itself: splitWord, cycleSplit and splitCodes read it back, so a
// new wording here needs the same change there. A word other than All, Pri or Sec leaves the label
// as it was.
void ChemistryTab::setSplit(QLabel* l, const QString& word)
{
    if (word == QLatin1String("All")) {
        l->setText(QStringLiteral("Viewing All"));
        l->setStyleSheet(QStringLiteral("color: black"));
    } else if (word == QLatin1String("Pri") || word == QLatin1String("Sec")) {
        l->setText(word == QLatin1String("Pri") ? QStringLiteral("Viewing Primary Split")
                                                : QStringLiteral("Viewing Secondary Split"));
        l->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                             .arg(colourFromStored(0x800080).name(), colourFromStored(0xFF00).name()));
    }
}

QString ChemistryTab::splitWord(const QLabel* l)
{
    const QString t = l->text();
    for (const char* w : {"All", "Pri", "Sec"})
        if (t.contains(QLatin1String(w)))
            return QString::fromLatin1(w);
    return QStringLiteral("All");
}

void ChemistryTab::cycleSplit(QLabel* l)
{
    const QString t = l->text();
    if (t == QLatin1String("Viewing All"))
        setSplit(l, QStringLiteral("Pri"));
    else if (t == QLatin1String("Viewing Primary Split"))
        setSplit(l, QStringLiteral("Sec"));
    else if (t == QLatin1String("Viewing Secondary Split"))
        setSplit(l, QStringLiteral("All"));
}

// An empty list is the answer for Viewing All, where no codes are selected, and also when reading
// the codes fails under the trap.
QStringList ChemistryTab::splitCodes(const QLabel* l) const
{
    QStringList codes;
    trap(editallchemistry::kModule, QStringLiteral("LoadSplitList"), [&] {
        const QString t = l->text();
        if (t.contains(QLatin1String("Pri")))
            codes = SplitCodes(m_dept, 1);
        else if (t.contains(QLatin1String("Sec")))
            codes = SplitCodes(m_dept, 2);
    });
    return codes;
}

// ------------------------------------------------------------------ outstanding requests

FlexGrid* ChemistryTab::makeOutstandingGrid(const QString& name)
{
    auto* g = new FlexGrid;
    g->setObjectName(name);
    g->setCols(1);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Outstanding          "));
    // One heading row and one blank row, the layout loadOutstanding expects when it takes row 1
    // away.
    g->setRows(2);
    g->setSelectionMode(GridSelection::ByRow);
    return g;
}

void ChemistryTab::loadOutstanding(FlexGrid* g)
{
    frmEditAll::ClearOutstandingGrid(g);
    trap(editallchemistry::kModule, QStringLiteral("LoadOutstanding") + ChemPrefix(m_dept), [&] {
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        const QList<OutstandingRequest> list = OutstandingRequests(m_dept, sample());
        for (const OutstandingRequest& r : list) {
            g->addItem(QStringList{r.shortName});
            g->setRowData(g->rows() - 1, r.code);
        }
        // The blank row goes after the requests are in, so that the grid is not left with its
        // heading alone in between. Two requests make heading, blank, A, B, and then heading, A,
        // B. With no requests the blank row stays.
        if (!list.isEmpty())
            g->removeItem(1);
    });
}

void ChemistryTab::outstandingClick(FlexGrid* g)
{
    trap(editallchemistry::kModule, QStringLiteral("grdOutstanding_Click"), [&] {
        // A click is taken from the row under the mouse. When there is none, the current row is
        // used.
        const int row = g->mouseRow() >= 0 ? g->mouseRow() : g->row();
        if (row < g->fixedRows() || row >= g->rows())
            return;
        const QString name = g->textMatrix(row, 0);
        if (name.trimmed().isEmpty())
            return;
        if (iMsg(QStringLiteral("Remove ") + name + QStringLiteral(" from Requests?"), vbYesNo + vbQuestion) != vbYes)
            return;
        const QString listed = g->rowData(row).toString();
        // The row normally carries the request's code. The look-up by short name is for a row that
        // has none.
        const QString code = listed.isEmpty() ? CodeForShort(m_dept, name) : listed;
        if (!writeOrTell(editallchemistry::kModule, QStringLiteral("grdOutstanding_Click"),
                         QStringLiteral("Remove ") + name + QStringLiteral(" from Requests"),
                         [&] { RemoveRequest(m_dept, sample(), code); }))
            return;
        // Every line of the code goes with its request rows: a test requested
        // twice is listed twice, and both rows were deleted.
        for (int r = g->rows() - 1; r >= g->fixedRows(); --r) {
            // Going from the bottom up keeps the rows still to be visited, the clicked one
            // included, at their numbers. With A, B, A and a click on the first A, row 3 goes, row
            // 2 stays and row 1 goes. A row without a code takes no other rows with it.
            if (r != row && (listed.isEmpty() || g->rowData(r).toString() != code))
                continue;
            // The last row below the heading is emptied instead of removed, which keeps the grid
            // in the same layout as an empty list.
            if (g->rows() - g->fixedRows() == 1) {
                g->setTextMatrix(r, 0, QString());
                g->setRowData(r, QVariant());
            } else {
                g->removeItem(r);
            }
        }
    });
}

// ------------------------------------------------------------------ specimen condition and fasting

std::array<QCheckBox*, 6> ChemistryTab::makeConditionBoxes(QGroupBox* frame, const QStringList& names)
{
    std::array<QCheckBox*, 6> boxes{};
    auto* g = new QGridLayout(frame);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QCheckBox(SpecimenConditionCaption(i));
        b->setObjectName(names.value(i));
        // Fills three rows downwards and then starts the second column: box 4 lands in row 1,
        // column 1, counted from zero.
        g->addWidget(b, i % 3, i / 3);
        boxes[size_t(i)] = b;
    }
    return boxes;
}

SpecimenCondition ChemistryTab::conditionOf(const std::array<QCheckBox*, 6>& boxes)
{
    SpecimenCondition c{};
    for (size_t i = 0; i < 6; ++i)
        c[i] = boxes[i]->isChecked();
    return c;
}

void ChemistryTab::showCondition(const std::array<QCheckBox*, 6>& boxes, const SpecimenCondition& c)
{
    for (size_t i = 0; i < 6; ++i)
        boxes[i]->setChecked(c[i]);
}

QLabel* ChemistryTab::makeFastingLabel(const QString& name)
{
    auto* l = new QLabel(QStringLiteral("Random Sample"));
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    l->setToolTip(QStringLiteral("Click to change"));
    return l;
}

// m_fastingShown is what the saves read, and the label merely displays it. It is therefore set
// even on a tab without a label.
void ChemistryTab::showFasting(bool fasting)
{
    m_fastingShown = fasting;
    if (m_fastingLabel)
        m_fastingLabel->setText(fasting ? QStringLiteral("Fasting Sample") : QStringLiteral("Random Sample"));
}

void ChemistryTab::setFastingOpen(bool open)
{
    m_fastingOpen = open;
    if (m_fastingLabel)
        m_fastingLabel->setEnabled(open);
}

// ------------------------------------------------------------------ comment boxes

void ChemistryTab::hookCommentBox(QPlainTextEdit* box, std::function<bool(int)> keyDown, std::function<bool()> filterOn,
                                  std::function<void()> changed)
{
    new EventHook(box, [box, keyDown = std::move(keyDown), filterOn = std::move(filterOn),
                        changed = std::move(changed)](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // The tab's own keys come first and work in a read-only box too. Everything below is about
        // typing and stops there.
        if (keyDown(k->key()))
            return true;
        if (box->isReadOnly())
            return false;
        // These keys edit the text without typing a printable character, so they are counted as
        // changes before the character tests below, and they are not filtered.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace
            || k->key() == Qt::Key_Delete) {
            changed();
            return false;
        }
        // Arrow keys carry no text and control combinations carry a character below 32. They go on
        // to the box unfiltered and, apart from paste and cut, do not count as edits.
        if (k->text().isEmpty() || k->text().at(0).unicode() < 32) {
            // Paste and cut change the text too.
            if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut))
                changed();
            return false;
        }
        if (!filterOn()) {
            changed();
            return false;
        }
        // The filter has three outcomes: 0 refuses the character, another code is inserted in its
        // place while the original key is swallowed, and the same code lets the key through to the
        // box.
        const int kept = FilterKeyAscii(k->text().at(0).unicode(), 3, false);
        if (kept == 0)
            return true;
        changed();
        if (kept != k->text().at(0).unicode()) {
            box->insertPlainText(QString(QChar(kept)));
            return true;
        }
        return false;
    });
}

bool ChemistryTab::allShownValid() const
{
    // all_of is true for an empty list, so without this test a sample with no results would count
    // as fully validated.
    if (m_records.isEmpty())
        return false;
    return std::all_of(m_records.begin(), m_records.end(), [](const BIEResult& r) { return r.Valid != 0; });
}

} // namespace qv
