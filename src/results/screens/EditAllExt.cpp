// The referred-tests tab of the general entry screen.
#include "results/screens/EditAllExt.h"
#include "frame/core/Clock.h"
#include "frame/core/modErrorHandler.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/modExportExcel.h"
#include "results/ChemistryDelta.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/EntrySideScreens.h"
#include "results/screens/frmEditAll.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

using namespace chemui;

namespace {

namespace editallext {
// Shows the referred tests of the current sample in a grid, with nine free text boxes below it,
// and handles entering, saving, validating, deleting, ordering and exporting them. LoadExt reads
// the sample and keeps its lines in m_lines as the baseline; the grid's typed cells are compared
// with that baseline, and the boxes with the values held by m_details. SaveExtern passes on both
// what is on show and what was read, so typing can be told from values changed elsewhere. After a
// refused save, a deletion or an order, reloadKeepingTyped reads again and puts unsaved typing
// back. m_loading must be set while code fills the boxes, or the filling would count as typing.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallext

namespace editallext::col {
// The order here is the column order of the format string in buildPage and of the list LoadExt
// passes to addItem. A column added or moved must change in all three places; Count stays last
// because it sets the number of columns.
enum { Test, Result, Range, Units, SendTo, Sent, Ret, Sap, V, Count };
}

} // namespace

EditAllExt::EditAllExt(frmEditAll& screen) : EditAllTab(screen, TabExternals)
{
    // The page comes first: the handlers and both records below take pointers to its widgets.
    buildPage();
    connectHandlers();
    m_details = new EditRecord(m_page, QStringLiteral("Externals Details"));
    m_details->setQuestion(QStringLiteral("External Details have changed!\nSave?"));
    // The names etc0 to etc8 are also the keys by which reloadKeepingTyped and SaveExtern ask for
    // the value as read.
    for (int i = 0; i < 9; ++i)
        m_details->bind(txtEtc[size_t(i)], QStringLiteral("etc%1").arg(i), BoxRule::text());
    // Every referred test valid closes the fields. (A result on a line stays
    // open to correction; a line validated at another workstation after the
    // tab read it refuses the save that would write it.)
    m_details->lockWith(QStringLiteral("Valid"));
    m_details->takeState();
    // The grid's typed cells: changed while any differs from its line as read.
    m_results = new EditRecord(m_page, QStringLiteral("Referred test results"));
    m_results->setQuestion(QStringLiteral("External Details have changed!\nSave?"));
    // The whole grid is bound as one value, "1" while a cell differs from its line and "0"
    // otherwise. The comparison ignores the earlier state and looks at the present one alone, so
    // taking the state over typed cells does not make them count as unchanged; that needs a fresh
    // m_lines. Restoring a state other than "1" puts the cells back as read.
    m_results->bindCustom(
        grdExt->objectName(), [this] { return gridTyped() ? QStringLiteral("1") : QStringLiteral("0"); },
        [this](const QString& state) {
            if (state != QLatin1String("1"))
                revertGrid();
        },
        QString(), BoxRule::text().compareWith([](const QString& now, const QString&) { return now != QLatin1String("1"); }));
    m_results->takeState();
}

// Each callback answers true when nothing is unsaved or the save went through. A refused save, or
// a sample number of 0, answers false.
void EditAllExt::watchRecords(LeaveGuard& guard)
{
    // One save stores both: the second part asked finds nothing left.
    guard.watch(m_details, [this] { return !detailsChanged() || cmdSaveImm_Click(); });
    guard.watch(m_results, [this] { return !detailsChanged() || cmdSaveImm_Click(); });
}

void EditAllExt::buildPage()
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab()));
    grdExt = new FlexGrid;
    grdExt->setObjectName(QStringLiteral("grdExt"));
    grdExt->setCols(editallext::col::Count);
    grdExt->setFixedCols(0);
    // Nine segments, one for each column of the enum and in the same order.
    grdExt->setFormatString(QStringLiteral("<Test Name              |<Result      |<Normal Range   |<Units     |<Send to        "
                                           "|<Sent Date             |<Ret Date     |<Sap Code  |^V  "));
    grdExt->setRows(2);

    auto* fields = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtEtc_%1").arg(i));
        txtEtc[size_t(i)] = box;
        // Three boxes to a row: box 5 goes to row 1, column 2.
        fields->addWidget(box, i / 3, i % 3);
    }
    cmdSaveImm_2 = button(QStringLiteral("cmdSaveImm_2"), QStringLiteral("Save Details"));
    cmdSaveImm_2->setEnabled(false);
    bValidateImm_2 = button(QStringLiteral("bValidateImm_2"), QStringLiteral("&Validate"));
    cmdDel = button(QStringLiteral("cmdDel"), QStringLiteral("Delete"));
    baddtotests[0] = button(QStringLiteral("baddtotests_0"), QStringLiteral("Order External Test"));
    baddtotests[1] = button(QStringLiteral("baddtotests_1"), QStringLiteral("NVRL        St. James"));
    cmdExcel = button(QStringLiteral("cmdExcel"), QStringLiteral("Export to Excel"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdSaveImm_2, bValidateImm_2, cmdDel, baddtotests[0], baddtotests[1], cmdExcel})
        buttons->addWidget(b);
    // This button belongs to the frame and is only placed here, among the tab's own.
    buttons->addWidget(f.cmdViewExtReport);
    buttons->addStretch();

    auto* grid = new QGridLayout(m_page);
    grid->addWidget(grdExt, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addLayout(fields, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
}

void EditAllExt::connectHandlers()
{
    QObject::connect(grdExt, &FlexGrid::clicked, m_page, [this] { grdExt_Click(grdExt->mouseRow(), grdExt->mouseCol()); });
    for (QLineEdit* box : txtEtc) {
        installKeyFilter(box, 3, false);
        // textChanged also fires when code sets the text, which is why txtEtc_Change looks at
        // m_loading.
        QObject::connect(box, &QLineEdit::textChanged, m_page, [this] { txtEtc_Change(); });
    }
    QObject::connect(cmdSaveImm_2, &QPushButton::clicked, m_page, [this] { cmdSaveImm_Click(); });
    QObject::connect(bValidateImm_2, &QPushButton::clicked, m_page, [this] { bValidateImm_Click(); });
    QObject::connect(cmdDel, &QPushButton::clicked, m_page, [this] { cmdDel_Click(); });
    QObject::connect(baddtotests[0], &QPushButton::clicked, m_page, [this] { baddtotests_Click(0); });
    QObject::connect(baddtotests[1], &QPushButton::clicked, m_page, [this] { baddtotests_Click(1); });
    QObject::connect(cmdExcel, &QPushButton::clicked, m_page, [this] { cmdExcel_Click(); });
    enableForOpener(baddtotests[0], EntrySideScreens::addToTests);
}

// ------------------------------------------------------------------ the tab and the frame

const ExtLine* EditAllExt::lineOfRow(int row) const
{
    // Rows are matched to lines by test name, not by position. A blank row, or a name not in
    // m_lines, gives null, and of two lines with the same name the first is found. The pointer
    // leads into m_lines and must not be used after LoadExt or ClearExt has replaced the list.
    const QString analyte = grdExt->textMatrix(row, editallext::col::Test);
    if (analyte.isEmpty())
        return nullptr;
    for (const ExtLine& l : m_lines)
        if (l.analyte == analyte)
            return &l;
    return nullptr;
}

// Compares the three columns that can be typed: result, return date and Sap code. Outer spaces do
// not count, so "5.2 " over "5.2" is no change, and rows without a line as read are passed over.
bool EditAllExt::gridTyped() const
{
    for (int r = grdExt->fixedRows(); r < grdExt->rows(); ++r)
        if (const ExtLine* l = lineOfRow(r);
            l
            && (grdExt->textMatrix(r, editallext::col::Result).trimmed() != l->shownResult.trimmed()
                || grdExt->textMatrix(r, editallext::col::Ret).trimmed() != l->shownRetDate.trimmed()
                || grdExt->textMatrix(r, editallext::col::Sap).trimmed() != l->shownSapCode.trimmed()))
            return true;
    return false;
}

void EditAllExt::revertGrid()
{
    for (int r = grdExt->fixedRows(); r < grdExt->rows(); ++r)
        if (const ExtLine* l = lineOfRow(r)) {
            // Puts back the text as shown, not the stored value: gridTyped compares with the shown
            // text, so the row then counts as unchanged.
            grdExt->setTextMatrix(r, editallext::col::Result, l->shownResult);
            grdExt->setTextMatrix(r, editallext::col::Ret, l->shownRetDate);
            grdExt->setTextMatrix(r, editallext::col::Sap, l->shownSapCode);
        }
}

bool EditAllExt::detailsChanged() const
{
    return m_details->changed() || gridTyped();
}

// Works in three steps: note what is typed, read the sample again with LoadExt, then put the
// typing back over the fresh values. Callers whose save was refused pass no argument; cmdDel_Click
// and OrderExternalTests pass true, which also brings back the stored values the typing was made
// over.
void EditAllExt::reloadKeepingTyped(bool overAsRead)
{
    struct Typed {
        QString result, ret, sap;
        // A copy, because LoadExt replaces m_lines and a pointer into the old list would dangle.
        ExtLine over; // the line as read under the typing
    };
    // Keyed by test name because a line can stand on another row after the reload, or be gone.
    QHash<QString, Typed> typed; // analyte -> the line's cells
    for (int r = grdExt->fixedRows(); r < grdExt->rows(); ++r)
        if (const ExtLine* l = lineOfRow(r)) {
            const Typed t{grdExt->textMatrix(r, editallext::col::Result), grdExt->textMatrix(r, editallext::col::Ret),
                          grdExt->textMatrix(r, editallext::col::Sap), *l};
            if (t.result.trimmed() != l->shownResult.trimmed() || t.ret.trimmed() != l->shownRetDate.trimmed()
                || t.sap.trimmed() != l->shownSapCode.trimmed())
                typed.insert(l->analyte, t);
        }
    EtcFields fields;
    std::array<bool, 9> fieldTyped{};
    EtcRead fieldOver;
    // Noted before LoadExt overwrites m_etcStored; the test further down needs both the old and
    // the new answer.
    const bool etcWasStored = m_etcStored;
    for (int i = 0; i < 9; ++i) {
        fields[size_t(i)] = txtEtc[size_t(i)]->text();
        fieldTyped[size_t(i)] = m_details->boxChanged(txtEtc[size_t(i)]);
        fieldOver[size_t(i)] = m_details->loaded(QStringLiteral("etc%1").arg(i));
    }
    // From here the grid, the boxes and both baselines are those of the new read, and Save is off.
    // What was not noted above is lost.
    LoadExt();
    bool any = false;
    for (int r = grdExt->fixedRows(); r < grdExt->rows(); ++r) {
        const QString analyte = grdExt->textMatrix(r, editallext::col::Test);
        // Typing is put back only on a line that is still there; what was typed on a test since
        // deleted goes with it.
        if (analyte.isEmpty() || !typed.contains(analyte))
            continue;
        const Typed& t = typed[analyte];
        grdExt->setTextMatrix(r, editallext::col::Result, t.result);
        grdExt->setTextMatrix(r, editallext::col::Ret, t.ret);
        grdExt->setTextMatrix(r, editallext::col::Sap, t.sap);
        any = true;
        // Still typed after a read that was not a refusal: written over the
        // values it was typed over.
        for (ExtLine& line : m_lines) {
            // Say a result was read as 5 and typed over as 7, and the new read finds 6. With
            // overAsRead the line's stored result is set back to 5, so the next save is told that
            // 7 was typed over 5. Without it the line keeps 6, the value now on record.
            if (!overAsRead || line.analyte != analyte || !line.read || !t.over.read)
                continue;
            // Each cell is judged by itself. Where the typing equals the freshly shown value there
            // is nothing left to write, and the fresh stored value stays.
            if (t.result.trimmed() != line.shownResult.trimmed())
                line.storedResult = t.over.storedResult;
            if (t.ret.trimmed() != line.shownRetDate.trimmed())
                line.storedRetDate = t.over.storedRetDate;
            if (t.sap.trimmed() != line.shownSapCode.trimmed())
                line.storedSapCode = t.over.storedSapCode;
        }
    }
    // Keeps txtEtc_Change from turning Save on for each box put back; the end of the method
    // decides that once, with the lock in view.
    m_loading = true;
    for (int i = 0; i < 9; ++i)
        if (fieldTyped[size_t(i)]) {
            txtEtc[size_t(i)]->setText(fields[size_t(i)]);
            any = true;
        }
    m_loading = false;
    // Only when the row existed at both reads is there an earlier value to stand for the present
    // one; SaveExtern sends values as read only while m_etcStored is set.
    if (overAsRead && etcWasStored && m_etcStored)
        for (int i = 0; i < 9; ++i)
            if (fieldTyped[size_t(i)] && m_details->boxChanged(txtEtc[size_t(i)]))
                m_details->keepLoaded(QStringLiteral("etc%1").arg(i), fieldOver[size_t(i)]);
    // Fields typed over tests validated meanwhile are not offered for saving.
    if (any)
        setSaveEnabled(!(m_details->changed() && m_details->locked()));
}

QList<EditAllTab::PendingSave> EditAllExt::pendingSaves() const
{
    if (!detailsChanged())
        return {};
    // The list is asked for on a const tab, but its callback saves and reloads, which needs a
    // non-const one. The callback holds a bare pointer, so the tab must outlive the list.
    auto* self = const_cast<EditAllExt*>(this);
    return {{QStringLiteral("External Details have changed!"), [self] { return self->cmdSaveImm_Click(); }}};
}

void EditAllExt::markClean()
{
    setSaveEnabled(false);
    // A tab not read for the sample shows nothing of it: what is typed there
    // from now on is a change. A tab read keeps what was typed since.
    if (!f.tabLoaded(tab())) {
        m_details->takeState();
        m_results->takeState();
    }
}

// Save and the sample stepper are switched in opposite directions: with Save on, UpDown1 is off.
void EditAllExt::setSaveEnabled(bool on)
{
    cmdSaveImm_2->setEnabled(on);
    // No moving to another sample while the referred tests are unsaved.
    f.UpDown1->setEnabled(!on);
}

void EditAllExt::ClearExt()
{
    // With no lines, lineOfRow finds none and gridTyped is false, so a grid cleared this way holds
    // no unsaved typing.
    m_lines.clear();
    m_etcStored = false;
    // The fields of the sample shown before are not this one's.
    m_loading = true;
    for (QLineEdit* box : txtEtc)
        box->clear();
    m_loading = false;
    m_details->clear();
    ClearFGrid(grdExt);
    grdExt->show();
}

void EditAllExt::LoadExt()
{
    trap(editallext::kModule, QStringLiteral("LoadExt"), [&] {
        // With no sample number the tab is left just as it is; nothing has been cleared yet.
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        const qint64 n = f.sampleID();
        m_loading = true;
        ClearFGrid(grdExt);
        f.ssTabAll->setTabText(tab(), QStringLiteral("Externals"));
        DeltaPatient p;
        p.sample = n;
        p.chart = f.txtChart->text().trimmed();
        p.aande = f.txtAandE->text().trimmed();
        p.name = f.txtName->text().trimmed();
        // A date of birth that does not parse leaves p.dob invalid, and the history lookup below
        // is then skipped, as it is for a blank name.
        if (IsDate(f.txtDoB->text().trimmed()))
            p.dob = CDate(f.txtDoB->text().trimmed()).date();
        f.setTabHasHistory(tab(), !p.name.isEmpty() && p.dob.isValid() && HasHistory(tab(), p));
        const QList<ExtLine> lines = LoadExtLines(n);
        // Kept beside the rows made from it below: the list is the baseline that lineOfRow and
        // gridTyped use for those rows.
        m_lines = lines;
        for (const ExtLine& l : lines) {
            // The arrows mark a tab that has at least one line; the plain caption set above stands
            // when the loop does not run.
            f.ssTabAll->setTabText(tab(), QStringLiteral(">>Externals<<"));
            grdExt->addItem(QStringList{l.analyte, l.result, l.normalRange, l.units, l.sendTo, l.sentDate, l.retDate,
                                        l.sapCode, l.valid ? QStringLiteral("V") : QString()});
        }
        FixG(grdExt);
        // A single row without a V, a blank one included, makes the whole tab not valid. With V, V
        // and an empty cell the button reads Validate and the boxes stay open.
        m_valid = true;
        for (int r = grdExt->fixedRows(); r < grdExt->rows(); ++r)
            if (grdExt->textMatrix(r, editallext::col::V) != QLatin1String("V"))
                m_valid = false;
        bValidateImm_2->setText(m_valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
        // The fields as stored, closed while every test is valid: the record
        // counts as read even without its row, so that its lock holds.
        const std::optional<db::Row> etc = LoadEtcRow(n);
        m_etcStored = etc.has_value();
        for (int i = 0; i < 9; ++i) {
            txtEtc[size_t(i)]->setReadOnly(m_valid);
            txtEtc[size_t(i)]->clear();
        }
        m_details->setSource(QStringLiteral("etc"), {{QStringLiteral("SampleID"), n}});
        // Without a stored row an empty one is loaded, so the boxes of the previous sample cannot
        // remain as the baseline.
        m_details->load(etc.value_or(db::Row()));
        m_details->keepLoaded(QStringLiteral("Valid"), m_valid ? 1 : 0);
        m_linkResults = HasLinkResults(n);
        baddtotests[1]->setStyleSheet(m_linkResults ? QStringLiteral("background-color: yellow") : QString());
        m_loading = false;
        setSaveEnabled(false);
    });
    // Repeated outside the trap: if an error ended the body early, m_loading would stay set and
    // typing in the boxes would no longer turn Save on.
    m_loading = false;
}

// Has no trap of its own, so an error in the save reaches the SaveOrTell of the calling handler.
// With both flags false it is a plain save.
void EditAllExt::SaveExtern(bool validate, bool unvalidate)
{
    const qint64 n = f.sampleID();
    // Rewrites the box with the number in use, so the screen shows the sample that is being saved.
    f.txtSampleID->setText(QString::number(n));
    if (n == 0)
        return;
    ExtSave s;
    s.sample = n;
    s.validate = validate;
    // Validating wins if both flags are set.
    s.unvalidate = unvalidate && !validate;
    s.userCode = UserCode;
    s.userName = UserName;
    s.now = Clock::now();
    for (int i = 0; i < 9; ++i)
        s.etc[size_t(i)] = txtEtc[size_t(i)]->text();
    // Only what changed since the tab was read is written, over what was read.
    s.etcKnown = true;
    // Without a stored row etcRead stays unset, which keeps "no row" apart from "a row of empty
    // fields".
    if (m_etcStored) {
        EtcRead read;
        for (int i = 0; i < 9; ++i)
            read[size_t(i)] = m_details->loaded(QStringLiteral("etc%1").arg(i));
        s.etcRead = read;
    }
    for (int i = 0; i < 9; ++i)
        s.etcShown[size_t(i)] = m_details->stateAtLoad(txtEtc[size_t(i)]);
    s.etcLockedAsRead = m_details->locked();
    s.linesAsRead = true;
    for (int r = grdExt->fixedRows(); r < grdExt->rows(); ++r) {
        ExtLine l;
        // Starting from the line as read carries its stored and shown values along; the
        // assignments below then replace the members that have a column in the grid.
        if (const ExtLine* read = lineOfRow(r))
            l = *read;
        l.analyte = grdExt->textMatrix(r, editallext::col::Test);
        l.result = grdExt->textMatrix(r, editallext::col::Result);
        l.normalRange = grdExt->textMatrix(r, editallext::col::Range);
        l.units = grdExt->textMatrix(r, editallext::col::Units);
        l.sendTo = grdExt->textMatrix(r, editallext::col::SendTo);
        l.sentDate = grdExt->textMatrix(r, editallext::col::Sent);
        l.retDate = grdExt->textMatrix(r, editallext::col::Ret);
        l.sapCode = grdExt->textMatrix(r, editallext::col::Sap);
        // Blank rows are added too, so that position i in the list remains row fixedRows() + i
        // when the result is copied back.
        s.lines.append(l);
    }
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function. The lines come back in the order sent, so with one fixed row written[2] belongs to
    // row 3.
    const QList<ExtLine> written = qv::SaveExtern(s);
    for (int i = 0; i < written.size(); ++i) {
        const int r = grdExt->fixedRows() + i;
        if (written[i].analyte.trimmed().isEmpty())
            continue;
        grdExt->setTextMatrix(r, editallext::col::Sent, written[i].sentDate);
        grdExt->setTextMatrix(r, editallext::col::Ret, written[i].retDate);
    }
}

// ------------------------------------------------------------------ handlers

void EditAllExt::grdExt_Click(int row, int column)
{
    trap(editallext::kModule, QStringLiteral("grdExt_Click"), [&] {
        f.resetInactivity();
        if (row < grdExt->fixedRows() || row >= grdExt->rows() || column < 0)
            return;
        // Makes the clicked row the current one, which cmdDel_Click later reads to know which test
        // to delete.
        grdExt->setRow(row);
        grdExt->setCol(column);
        const QString analyte = grdExt->textMatrix(row, editallext::col::Test);
        if (column == editallext::col::Result) {
            const QString v = iBOX(QStringLiteral("Enter result for ") + analyte, QStringLiteral("Quorvane"),
                                   grdExt->textMatrix(row, editallext::col::Result));
            // An empty answer leaves the cell alone, so a result cannot be blanked this way. A
            // result entered also sets the return date to today.
            if (!v.isEmpty()) {
                grdExt->setTextMatrix(row, editallext::col::Result, v);
                grdExt->setTextMatrix(row, editallext::col::Ret, Format(Clock::now().date(), QStringLiteral("dd/mmm/yyyy")));
            }
        } else if (column == editallext::col::Sap) {
            const QString v = iBOX(QStringLiteral("Enter Sap Code for ") + analyte, QStringLiteral("Quorvane"),
                                   grdExt->textMatrix(row, editallext::col::Sap));
            if (!v.isEmpty())
                grdExt->setTextMatrix(row, editallext::col::Sap, v);
        }
        setSaveEnabled(true);
    });
}

void EditAllExt::txtEtc_Change()
{
    if (!m_loading)
        setSaveEnabled(true);
}

bool EditAllExt::cmdSaveImm_Click()
{
    // Set outside the trap and turned true only after the save, so a missing sample number, a
    // refusal or an error all answer false to the leave guard.
    bool saved = false;
    trap(editallext::kModule, QStringLiteral("cmdSaveImm_Click"), [&] {
        f.resetInactivity();
        const qint64 n = f.sampleID();
        f.txtSampleID->setText(QString::number(n));
        if (n == 0)
            return;
        if (!SaveOrTell(editallext::kModule, QStringLiteral("cmdSaveImm_Click"), QStringLiteral("referred tests"),
                        QString::number(n), [&] { SaveExtern(false, false); }, [&] { reloadKeepingTyped(); }))
            return;
        f.UpDown1->setEnabled(true);
        // In a trap of its own: trouble with the recent list must not keep a save already made
        // from being reported and reloaded.
        trap(editallext::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
        setSaveEnabled(false);
        saved = true;
        // The new read makes the saved values the baseline, after which detailsChanged is false.
        LoadExt();
    });
    return saved;
}

void EditAllExt::bValidateImm_Click()
{
    trap(editallext::kModule, QStringLiteral("bValidateImm_Click"), [&] {
        f.resetInactivity();
        const qint64 n = f.sampleID();
        f.txtSampleID->setText(QString::number(n));
        if (n == 0)
            return;
        // m_valid comes from the last LoadExt and picks the direction: tests not all valid are
        // validated, otherwise a password is asked for and validation is taken back.
        if (!m_valid) {
            // The patient details are validated once the tests are: a
            // validation refused writes nothing at all.
            const bool demographicsToo = !f.demographicsValidated() && DEMOVAL();
            // Answering No here gives up the whole validation, not just the patient details.
            if (demographicsToo
                && iMsg(QStringLiteral("Do you wish to validate demographics?"), vbYesNo + vbQuestion) != vbYes)
                return;
            if (!SaveOrTell(editallext::kModule, QStringLiteral("bValidateImm_Click"), QStringLiteral("referred tests"),
                            QString::number(n), [&] { SaveExtern(true, false); }, [&] { reloadKeepingTyped(); }))
                return;
            if (demographicsToo)
                f.ValidateDemographics(true);
            // Reads back the V marks, which sets m_valid, the button text and the lock on the
            // boxes.
            LoadExt();
            trap(editallext::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
        } else {
            const QString typed = iBOX(QStringLiteral("Unvalidate ! Enter Password"), QStringLiteral("Quorvane"), QString(), true);
            if (!typed.isEmpty() && VerifyUserPassword(typed)) {
                if (!SaveOrTell(editallext::kModule, QStringLiteral("bValidateImm_Click"),
                                QStringLiteral("referred tests"), QString::number(n),
                                [&] { SaveExtern(false, true); }, [&] { reloadKeepingTyped(); }))
                    return;
                LoadExt();
            }
        }
        setSaveEnabled(false);
        // LoadAllDetails reads the whole screen again, so unsaved changes are asked about first,
        // and a false answer stops before anything is replaced.
        if (!f.askToSaveChanges(true))
            return;
        f.LoadAllDetails();
        f.markAllClean();
    });
}

void EditAllExt::cmdDel_Click()
{
    trap(editallext::kModule, QStringLiteral("cmdDel_Click"), [&] {
        const int row = grdExt->row();
        if (row < grdExt->fixedRows() || row >= grdExt->rows())
            return;
        const QString analyte = grdExt->textMatrix(row, editallext::col::Test);
        if (analyte.isEmpty())
            return;
        if (iMsg(QStringLiteral("  Test Name : ") + analyte + QStringLiteral("\nDELETE this test?"), vbYesNo + vbQuestion,
                 QStringLiteral("Confirm Deletion"))
            != vbYes)
            return;
        const qint64 n = f.sampleID();
        if (const ExtLine* l = lineOfRow(row)) {
            // Only while its result is as read: one entered elsewhere stays.
            const ExtLine read = *l;
            if (!SaveOrTell(editallext::kModule, QStringLiteral("cmdDel_Click"), QStringLiteral("referred tests"),
                            QString::number(n), [&] { DeleteExtLine(n, read); }, [&] { reloadKeepingTyped(); }))
                return;
        } else {
            // A row with no line as read has no earlier result to compare, so the test is deleted
            // by name alone.
            DeleteExtTest(n, analyte);
        }
        // Typing on the other lines and in the boxes survives the deletion; the deleted line is
        // not in the new read and so is not put back.
        reloadKeepingTyped(true);
    });
}

void EditAllExt::OrderExternalTests()
{
    trap(editallext::kModule, QStringLiteral("OrderExternalTests"), [&] {
        // The referred tests of the sample on show, never of a number typed
        // over it and not yet taken; none on show, none ordered.
        if (!EntrySideScreens::addToTests || f.sampleID() <= 0)
            return;
        ReferredTestOrder o;
        o.sex = f.txtSex->text();
        o.SampleID = QString::number(f.sampleID());
        o.ClinDetails = f.cClDetails->currentText();
        o.SampleDate = Format(f.dtSampleDate->date(), QStringLiteral("dd/mm/yyyy"));
        o.SampleTime = f.tSampleTime->text();
        o.Ward = f.cmbWard->currentText();
        o.Clinician = f.cmbClinician->currentText();
        o.GP = f.cmbGP->currentText();
        EntrySideScreens::addToTests(o);
        // Shows the lines as they stand after the order without losing results typed before it.
        reloadKeepingTyped(true);
    });
}

void EditAllExt::baddtotests_Click(int index)
{
    trap(editallext::kModule, QStringLiteral("baddtotests_Click"), [&] {
        f.resetInactivity();
        if (index == 0) {
            OrderExternalTests();
            return;
        }
        // Index 0 orders tests; the other button goes on to the viewer only when there are linked
        // results.
        if (!linkHasResults())
            return;
        // The viewer is given the sample, the user and the department; the
        // user's password never goes on a command line.
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QuillonViewer"));
        if (!StartProgram(program, {QStringLiteral("/SampleID=") + QString::number(f.sampleID()),
                                    QStringLiteral("/UserName=") + UserName, QStringLiteral("/Department=Quillon")}))
            LogError(editallext::kModule, QStringLiteral("baddtotests_Click"), 0,
                     QStringLiteral("The referral viewer %1 did not start").arg(program));
    });
}

void EditAllExt::cmdExcel_Click()
{
    // Exports the grid as it stands on screen, including cells typed but not yet saved.
    trap(editallext::kModule, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(grdExt, &f, QString()); });
}

} // namespace qv
