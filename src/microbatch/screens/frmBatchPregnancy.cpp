/*
 * Lists the urine pregnancy samples of a date window, lets the user step through results and tick
 * Valid, and saves the differences together. FillG loads m_listed, one entry per data row in grid
 * order, and changedRows compares the grid with it; the leave guard, activation and Save all rely
 * on that comparison, so the row order must not change in between. After a successful save the
 * list is filled again, and after a refused one rereadKeepingTyped merges the stored rows with the
 * picks.
 */
#include "microbatch/screens/frmBatchPregnancy.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QHash>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmBatchPregnancyFile {
const QString Module = QStringLiteral("frmBatchPregnancy");
// The order must match the headings in the format string given to grdBatch, since cells are
// addressed by these numbers.
enum Column { ColNumber = 0, ColResult, ColValid };
} // namespace frmBatchPregnancyFile

frmBatchPregnancy::frmBatchPregnancy(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane -Pregnancy Batch Entry "));
    dtStart = DatePickerBox(QStringLiteral("dtStart"));
    dtEnd = DatePickerBox(QStringLiteral("dtEnd"));
    optUnResulted = named(new QRadioButton(QStringLiteral("Show Unresulted Requests"), this), QStringLiteral("optUnResulted"));
    optNotValid = named(new QRadioButton(QStringLiteral("Show Unvalidated Results"), this), QStringLiteral("optNotValid"));
    optUnResulted->setChecked(true);
    bsearch = named(new QPushButton(QStringLiteral("&Search"), this), QStringLiteral("bsearch"));
    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("cmdSave"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    cmdXL = named(new QPushButton(QStringLiteral("Export to Excel"), this), QStringLiteral("cmdXL"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting..."), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    grdBatch = named(new FlexGrid(this), QStringLiteral("grdBatch"));
    grdBatch->setCols(3);
    grdBatch->setFixedCols(0);
    grdBatch->setFormatString(QStringLiteral("<Sample ID     |<Pregnancy                 |^Valid    "));
    grdBatch->setMinimumSize(420, 420);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filter:         From"), this));
    filter->addWidget(dtStart);
    filter->addWidget(new QLabel(QStringLiteral("To"), this));
    filter->addWidget(dtEnd);
    filter->addWidget(bsearch);
    filter->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(optUnResulted);
    options->addWidget(optNotValid);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdXL);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(filter);
    main->addLayout(options);
    main->addWidget(grdBatch, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    const BatchWindow w = BatchWindow::lastFourDays(Clock::now().date());
    dtStart->setDate(w.first);
    dtEnd->setDate(w.last);
    trap(frmBatchPregnancyFile::Module, QStringLiteral("LoadListPregnancy"), [&] { m_results = LoadListPregnancy(); });

    connect(bsearch, &QPushButton::clicked, this, &frmBatchPregnancy::refill);
    connect(optUnResulted, &QRadioButton::clicked, this, &frmBatchPregnancy::refill);
    connect(optNotValid, &QRadioButton::clicked, this, &frmBatchPregnancy::refill);
    connect(grdBatch, &FlexGrid::clicked, this, &frmBatchPregnancy::grdBatch_Click);
    // A key that yields text steps the result just as a click does. Keys without text, and keys in
    // the other columns, do nothing here, so Valid is not toggled by typing.
    connect(grdBatch, &FlexGrid::keyPressed, this, [this](const QString& text) {
        if (!text.isEmpty() && grdBatch->col() == frmBatchPregnancyFile::ColResult)
            grdBatch_Click();
    });
    connect(cmdSave, &QPushButton::clicked, this, &frmBatchPregnancy::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    leaveGuard().watch(
        QStringLiteral("The batch"), [this] { return !changedRows().isEmpty(); }, [this] { FillG(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
    connect(cmdXL, &QPushButton::clicked, this, [this] {
        trap(frmBatchPregnancyFile::Module, QStringLiteral("cmdXL_Click"),
             [&] { ExportBatchGrid(grdBatch, this, QStringLiteral("Pregnancy"), selection()); });
    });
}

BatchSelection frmBatchPregnancy::selection() const
{
    return optUnResulted->isChecked() ? BatchSelection::Unresulted : BatchSelection::Unvalidated;
}

// The first fill happens here too, as the constructor lists nothing: with m_listed empty there are
// no changes and the test passes.
void frmBatchPregnancy::Form_Activate()
{
    // Activation comes back after every box closed over the screen: the
    // user's picks are not thrown away by it.
    if (changedRows().isEmpty())
        FillG();
}

void frmBatchPregnancy::refill()
{
    // The clicked option is already checked when this runs, so staying means putting back the one
    // the rows were loaded with. setChecked emits no clicked signal, so this does not call refill
    // again.
    if (!leaveGuard().mayLeave()) {
        (m_filledUnresulted ? optUnResulted : optNotValid)->setChecked(true);
        return;
    }
    FillG();
}

void frmBatchPregnancy::FillG()
{
    using namespace frmBatchPregnancyFile;
    // Set before the load, as refill needs to know which option the rows on screen belong to.
    m_filledUnresulted = optUnResulted->isChecked();
    trap(Module, QStringLiteral("FillG"), [&] {
        // The lists and the grid are emptied before the load, so a load that throws leaves no old
        // rows to compare or save.
        m_listed.clear();
        m_validatedWhenListed.clear();
        ClearFGrid(grdBatch);
        m_listed = LoadPregnancyBatch(WindowOf(dtStart, dtEnd), selection());
        for (const PregnancyBatchRow& r : m_listed) {
            // Kept apart from m_listed because rereadKeepingTyped overwrites m_listed, while this
            // must go on telling what the user saw when the list was filled.
            m_validatedWhenListed.append(r.validated);
            // Only the display loses the offset: were it 1000, id 1042 would show as 42. Edits
            // take the id from m_listed, not from this text.
            grdBatch->addItem(QStringList{QString::number(r.sampleId - MicroOffset()), r.result});
            SetTicked(grdBatch, grdBatch->rows() - 1, ColValid, r.validated);
        }
        FixBatchGrid(grdBatch);
    });
    grdBatch->show();
}

QList<PregnancyBatchEdit> frmBatchPregnancy::changedRows() const
{
    using namespace frmBatchPregnancyFile;
    QList<PregnancyBatchEdit> out;
    for (int i = 0; i < m_listed.size(); ++i) {
        // Entry i sits below the fixed rows: with one fixed row, entry 0 is grid row 1.
        const int row = grdBatch->fixedRows() + i;
        if (row >= grdBatch->rows())
            break;
        const PregnancyBatchRow& listed = m_listed[i];
        const QString shown = grdBatch->textMatrix(row, ColResult);
        // A tick on a row without a result validates nothing: the urine
        // section would stand validated over no pregnancy result.
        const bool ticked = IsTicked(grdBatch, row, ColValid) && (!shown.trimmed().isEmpty() || listed.validated);
        // A row listed empty and unvalidated, then ticked without a result, has ticked false and
        // is skipped here. Once a result is picked as well, both values differ and the row becomes
        // an edit.
        if (shown == listed.result && ticked == listed.validated)
            continue;
        PregnancyBatchEdit e;
        e.sampleId = listed.sampleId;
        // result and validation are assigned only where they differ from the listing; ticked
        // carries the state of the cell in either case.
        if (shown != listed.result)
            e.result = shown;
        if (ticked != listed.validated)
            e.validation = ticked;
        e.ticked = ticked;
        e.hasUrineRow = listed.hasUrineRow;
        e.loaded = listed.stored;
        e.validatedWhenListed = m_validatedWhenListed.value(i);
        out.append(e);
    }
    return out;
}

void frmBatchPregnancy::grdBatch_Click()
{
    using namespace frmBatchPregnancyFile;
    trap(Module, QStringLiteral("grdBatch_Click"), [&] {
        if (m_listed.isEmpty() || grdBatch->row() < grdBatch->fixedRows())
            return;
        const int row = grdBatch->row();
        if (grdBatch->col() == ColResult) {
            grdBatch->setCol(ColResult);
            CycleControlValue(m_results, grdBatch);
        } else if (grdBatch->col() == ColValid) {
            SetTicked(grdBatch, row, ColValid, !IsTicked(grdBatch, row, ColValid));
        }
    });
}

void frmBatchPregnancy::cmdSave_Click()
{
    using namespace frmBatchPregnancyFile;
    const QList<PregnancyBatchEdit> edits = changedRows();
    // With nothing changed, Save writes nothing and only reads the list again.
    if (edits.isEmpty()) {
        FillG();
        return;
    }
    // A result picked over a validation the list showed is refused before
    // anything is asked or written.
    if (const QString why = PregnancyBatchRefusal(edits); !why.isEmpty()) {
        iMsg(why, vbExclamation);
        return;
    }
    // A validation that is set and holds false is a listed tick taken away. One such edit among
    // many is enough to ask for the password, and it is asked once for the whole batch.
    bool unvalidating = false;
    for (int i = 0; i < edits.size(); ++i)
        unvalidating = unvalidating || (edits[i].validation && !*edits[i].validation);
    // Taking back a validation, whoever gave it, needs the user's own password.
    if (unvalidating) {
        const QString typed = iBOX(QStringLiteral("Enter password to unValidate ?"), QStringLiteral("Quorvane"),
                                   QString(), true);
        // Leaving here keeps the grid as it stands, picks included.
        if (typed.isEmpty() || !VerifyUserPassword(typed))
            return;
    }
    // The list is filled again only after a successful save, because FillG would wipe the picks
    // that a failed one has to keep.
    if (SaveBatchOrTell(Module, QStringLiteral("cmdSave_Click"), QStringLiteral("pregnancy result"),
                        [&] { SavePregnancyBatch(edits, UserName, Clock::now()); }, [&] { rereadKeepingTyped(); }))
        FillG();
}

void frmBatchPregnancy::rereadKeepingTyped()
{
    using namespace frmBatchPregnancyFile;
    QList<qint64> ids;
    for (const PregnancyBatchRow& r : m_listed)
        ids << r.sampleId;
    // Keyed by id, so the order of the rows read does not matter; a sample that does not come back
    // keeps its listed entry and its cells.
    QHash<qint64, PregnancyBatchRow> now;
    for (const PregnancyBatchRow& r : ReadPregnancyRows(ids))
        now.insert(r.sampleId, r);
    for (int i = 0; i < m_listed.size(); ++i) {
        const int row = grdBatch->fixedRows() + i;
        const auto it = now.constFind(m_listed[i].sampleId);
        if (it == now.constEnd() || row >= grdBatch->rows())
            continue;
        // A cell the user left takes the stored value; a picked one stays.
        if (grdBatch->textMatrix(row, ColResult) == m_listed[i].result)
            grdBatch->setTextMatrix(row, ColResult, it->result);
        // The tick is judged apart from the result: listed unvalidated, still unticked and now
        // stored as validated, the cell becomes ticked, even if the result beside it was picked by
        // the user and stays.
        if (IsTicked(grdBatch, row, ColValid) == m_listed[i].validated)
            SetTicked(grdBatch, row, ColValid, it->validated);
        // Replaced last, as both tests above need the values listed before. From here on
        // changedRows measures the kept picks against what is stored now.
        m_listed[i] = *it;
    }
}

} // namespace qv

#include "moc_frmBatchPregnancy.cpp"
