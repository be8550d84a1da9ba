// The haematology tab's buttons: save, save and hold, validation and its
// withdrawal, the ESR button, the comment save and the side screens; and the
// tab's part of the frame's print requests.
#include "db/SqlError.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/EditRecord.h"
#include "results/screens/EditAllCoag.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/frmDifferentials.h"
#include "results/screens/frmHaemErrors.h"
#include "results/screens/frmViewHaemRep.h"
#include "results/screens/frmEditAll.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHash>

namespace qv {

namespace {
namespace editallhaembuttons {
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallhaembuttons
}

// ------------------------------------------------------------------ the row

namespace {
namespace editallhaembuttons {

// The red-cell rows of gRbc and the differential cells of grdH by column.
struct Cell {
    const char* column;
    int row;
    int col;
    const char* label;
};
const Cell kRbcCells[] = {{"rbc", 1, 1, "RBC"},   {"hgb", 2, 1, "Hgb"},      {"hct", 3, 1, "HCT"},
                          {"mcv", 4, 1, "MCV"},   {"hdw", 5, 1, "HDW"},      {"mch", 6, 1, "MCH"},
                          {"mchc", 7, 1, "MCHC"}, {"ch", 8, 1, "CHCM"},      {"rdwcv", 9, 1, "RDW"},
                          {"nrbcP", 10, 1, "NRBC%"}, {"ho", 11, 1, "HYPO%"}};
const Cell kDiffCells[] = {{"neuta", 1, 0, "Neut"},  {"neutP", 1, 3, "Neut %"}, {"lyma", 2, 0, "Lymph"},
                           {"lymp", 2, 3, "Lymph %"}, {"monoa", 3, 0, "Mono"},   {"monop", 3, 3, "Mono %"},
                           {"eosa", 4, 0, "Eos"},     {"eosp", 4, 3, "Eos %"},   {"basa", 5, 0, "Bas"},
                           {"basp", 5, 3, "Bas %"},   {"luca", 6, 0, "Luc"},     {"lucp", 6, 3, "Luc %"}};

} // namespace editallhaembuttons
} // namespace

QString EditAllHaem::shownValue(const QString& column, const QVariant& stored) const
{
    if (!stored.isValid() || stored.isNull())
        return {};
    const QString value = stored.toString();
    const QString t = value.trimmed();
    const QString c = column.toLower();
    const bool analyserOne = !HAEMAN1().isEmpty();
    auto formatted = [&](const QString& analyte, const QString& v) {
        return HaemDisplayText(v, m_defs.printFormat(analyte)).value_or(QString());
    };
    // The red cells as stored (an RDW of 0 is not shown); the LUC row only
    // with the first analyser, which alone gives it and no box takes it.
    static const QHash<QString, QString> rbcAnalytes{
        {QStringLiteral("rbc"), QStringLiteral("RBC")}, {QStringLiteral("hgb"), QStringLiteral("Hgb")},
        {QStringLiteral("hct"), QStringLiteral("Hct")}, {QStringLiteral("mcv"), QStringLiteral("MCV")},
        {QStringLiteral("hdw"), QStringLiteral("HDW")}, {QStringLiteral("mch"), QStringLiteral("MCH")},
        {QStringLiteral("mchc"), QStringLiteral("MCHC")}, {QStringLiteral("ch"), QStringLiteral("CHCM")},
        {QStringLiteral("rdwcv"), QStringLiteral("RDW")}};
    if (rbcAnalytes.contains(c)) {
        if (c == QLatin1String("rdwcv") && HaemZeroRdw(t))
            return {};
        return formatted(rbcAnalytes.value(c), t);
    }
    static const QHash<QString, QString> diffAnalytes{
        {QStringLiteral("neuta"), QStringLiteral("NeutA")}, {QStringLiteral("neutp"), QStringLiteral("NeutP")},
        {QStringLiteral("lyma"), QStringLiteral("LymA")},   {QStringLiteral("lymp"), QStringLiteral("LymP")},
        {QStringLiteral("monoa"), QStringLiteral("MonoA")}, {QStringLiteral("monop"), QStringLiteral("MonoP")},
        {QStringLiteral("eosa"), QStringLiteral("EosA")},   {QStringLiteral("eosp"), QStringLiteral("EosP")},
        {QStringLiteral("basa"), QStringLiteral("BasA")},   {QStringLiteral("basp"), QStringLiteral("BasP")},
        {QStringLiteral("luca"), QStringLiteral("LucA")},   {QStringLiteral("lucp"), QStringLiteral("LucP")}};
    if (diffAnalytes.contains(c)) {
        if ((c == QLatin1String("luca") || c == QLatin1String("lucp")) && !analyserOne)
            return {};
        return formatted(diffAnalytes.value(c), t);
    }
    if (c == QLatin1String("wbc")) {
        // The count as stored, in its print format, then to one or two places.
        const QString shown = formatted(QStringLiteral("WBC"), value);
        return shown.trimmed().isEmpty() ? shown
                                         : Format(shown, WBCDC() ? QStringLiteral("##0.0") : QStringLiteral("##0.00"));
    }
    if (c == QLatin1String("plt"))
        return formatted(QStringLiteral("Plt"), t);
    if (c == QLatin1String("mpv"))
        return formatted(QStringLiteral("MPV"), t);
    if (c == QLatin1String("esr"))
        return t.isEmpty() ? QString() : formatted(QStringLiteral("ESR"), t);
    if (c == QLatin1String("reta"))
        return t.isEmpty() ? QString() : formatted(QStringLiteral("RETA"), t);
    if (c == QLatin1String("monospot"))
        return MonospotWord(value);
    return t; // RetP, nrbcP, ho, Malaria, Sickledex, RF, ASOT, LI, MPXI
}

void EditAllHaem::bindRecord()
{
    using namespace editallhaembuttons;
    m_results = new EditRecord(m_page, QStringLiteral("Haematology Details"));
    m_results->setQuestion(QStringLiteral("Haematology Details have changed!\nSave?"));
    // A validated row is closed to the tab's saves until it is un-validated.
    m_results->lockWith(QStringLiteral("Valid"));
    // A result: shown as the tab shows it, stored trimmed as typed; the same
    // when it reads the same (a value typed back is no change).
    auto result = [this](const QString& column) {
        BoxRule r = BoxRule::text();
        r.showWith([this, column](const QVariant& v) { return shownValue(column, v); });
        const QString c = column.toLower();
        if (c == QLatin1String("hct") || c == QLatin1String("mcv") || c == QLatin1String("mch")
            || c == QLatin1String("mchc") || c == QLatin1String("hdw")) {
            // These columns keep five characters: a longer value is refused,
            // never stored cut to another number than the one on the screen.
            r.storeWith([column](const QString& state, QString* refusal) -> QVariant {
                const QString t = state.trimmed();
                if (t.size() > 5) {
                    if (refusal)
                        *refusal = QStringLiteral("%1 holds at most 5 characters: %2 was not saved.").arg(column.toUpper(), t);
                    return {};
                }
                return t;
            });
        } else if (c == QLatin1String("reta")) {
            // Stored with one decimal: a value that would round to another is refused.
            r.storeWith([](const QString& state, QString* refusal) -> QVariant {
                const QString typed = state.trimmed();
                if (typed.isEmpty())
                    return QString(QLatin1String(""));
                const QString v = Format(typed, QStringLiteral("###.0"));
                if (IsNumeric(typed) && CDbl(v) != CDbl(typed)) {
                    if (refusal)
                        *refusal = QStringLiteral("Retic A holds one decimal place: %1 was not saved.").arg(typed);
                    return {};
                }
                return v;
            });
        } else if (c == QLatin1String("monospot")) {
            r.storeWith([](const QString& state, QString*) -> QVariant { return MonospotLetter(state); });
        }
        return r;
    };
    for (const Cell& x : kRbcCells)
        m_results->bindCustom(
            QStringLiteral("gRbc_%1").arg(x.row), [this, row = x.row] { return gRbc->textMatrix(row, 1); },
            [this, row = x.row](const QString& t) { gRbc->setTextMatrix(row, 1, t); }, QLatin1String(x.column),
            result(QLatin1String(x.column)), QLatin1String(x.label));
    for (const Cell& x : kDiffCells)
        m_results->bindCustom(
            QStringLiteral("grdH_%1_%2").arg(x.row).arg(x.col),
            [this, row = x.row, col = x.col] { return grdH->textMatrix(row, col); },
            [this, row = x.row, col = x.col](const QString& t) { grdH->setTextMatrix(row, col, t); },
            QLatin1String(x.column), result(QLatin1String(x.column)), QLatin1String(x.label));
    const struct {
        QLineEdit* box;
        const char* column;
        const char* label;
    } boxes[] = {{tWBC, "wbc", "WBC"},       {tPlt, "plt", "Plt"},          {tMPV, "mpv", "MPV"},
                 {txtMPXI, "mpxi", "MPXI"},  {txtLI, "li", "LI"},           {tESR, "ESR", "ESR"},
                 {tRetA, "RetA", "Retic A"}, {tRetP, "RetP", "Retic %"},    {tMonospot, "monospot", "Monospot"},
                 {tRa, "tra", "RF"},         {tASOt, "tasot", "ASOT"}};
    for (const auto& b : boxes)
        m_results->bind(b.box, QLatin1String(b.column), result(QLatin1String(b.column)), QLatin1String(b.label));
    for (const auto& [l, column] : {std::pair<QLabel*, const char*>{lblMalaria, "Malaria"}, {lblSickledex, "Sickledex"}})
        m_results->bindCustom(
            l->objectName(), [this, l = l] { return answerOf(l); },
            [this, l = l](const QString& t) { showAnswer(l, t); },
            QLatin1String(column), result(QLatin1String(column)), QLatin1String(column));
    // The warfarin dose is not this record's: the coagulation tab, where its
    // box stands, holds it (shown by this tab's load, saved by that tab).
    const std::pair<QCheckBox*, const char*> ticks[] = {
        {cASot, "casot"},       {chkBad, "cbad"},       {cESR, "cesr"}, {cFilm, "cFilm"},     {chkMalaria, "cmalaria"},
        {cMonospot, "cmonospot"}, {cRA, "cra"},         {cRetics, "cretics"}, {chkSickledex, "csickledex"}};
    for (const auto& [t, column] : ticks)
        m_results->bind(t, QLatin1String(column), BoxRule::flag(), t->text());
    // The condition is the patient's (HaemCondition by chart), the comment the
    // sample's (Observations): saved with the tab, each by its own writer.
    m_results->watch(txtCondition, BoxRule::text(), QStringLiteral("Condition"));
    QPlainTextEdit* comment = f.txtHaemComment;
    m_results->watch(comment,
                     // Changed when it differs from the comment as read (the
                     // comments are read after the tab, and saved by the screen).
                     BoxRule::lines().compareWith([this](const QString& now, const QString&) {
                         return ShownLines(now).trimmed() == ShownLines(f.commentAsRead(f.txtHaemComment)).trimmed();
                     }),
                     QStringLiteral("Haematology Comment"));
}

void EditAllHaem::keepRowAsLoaded(const std::optional<HaemRow>& row)
{
    if (!row) {
        m_results->loadAbsent();
        return;
    }
    // The boxes show the row as the tab paints it (formats, colours); the
    // values as read are what a save writes over.
    m_results->load(db::Row());
    for (int i = 0; i < row->stored.count(); ++i)
        m_results->keepLoaded(row->stored.name(i), row->stored[i].value());
}

void EditAllHaem::watchRecords(LeaveGuard& guard)
{
    guard.watch(m_results, [this] { return storeTab(QStringLiteral("cmdHSaveH_Click")); });
}

void EditAllHaem::reloadKeepingTyped(bool overAsRead)
{
    const qint64 n = f.sampleID();
    const std::optional<HaemRow> row = n > 0 ? LoadHaemRow(n) : std::nullopt;
    m_reloadRow = &row;
    // A condition still typed is saved over the one it was typed over.
    const std::optional<QString> conditionOver = m_conditionRead;
    const QString conditionChartOver = m_conditionChart;
    const bool conditionTyped = overAsRead && m_results->boxChanged(txtCondition);
    if (overAsRead)
        m_results->readAgainKeepingTyped(row ? row->stored : db::Row(), row.has_value(), [this] { LoadHaematology(); });
    else
        m_results->reloadKeepingTyped(row ? row->stored : db::Row(), row.has_value(), [this] { LoadHaematology(); });
    m_reloadRow = nullptr;
    if (conditionTyped && m_results->boxChanged(txtCondition)) {
        m_conditionRead = conditionOver;
        m_conditionChart = conditionChartOver;
    }
    // Typing on a row validated meanwhile is kept on show but not offered for saving.
    if (m_results->changed())
        markChanged(false);
}

void EditAllHaem::doseWritten()
{
    reloadKeepingTyped(true);
}

bool EditAllHaem::lockedTyping() const
{
    if (!m_results->locked())
        return false;
    for (const EditRecord::Box& b : m_results->boxes())
        if (!b.column.isEmpty() && m_results->columnChanged(b.column))
            return true;
    return false;
}

bool EditAllHaem::saveOrTell(const QString& procedure, bool valid, bool withdraw, bool withComments)
{
    bool stored = false;
    const bool ran = SaveOrTell(
        editallhaembuttons::kModule, procedure, QStringLiteral("haematology results"), QString::number(f.sampleID()),
        [&] { stored = SaveHaematology(valid, withdraw, withComments); },
        // The stored results under what the user typed: a second save writes knowingly.
        [&] {
            reloadKeepingTyped();
            if (withComments)
                f.showStoredCommentsUnderTyped();
        },
        {m_results});
    return ran && stored;
}

bool EditAllHaem::SaveHaematology(bool valid, bool withdraw, bool withComments)
{
    const qint64 n = rewriteSample();
    if (n == 0)
        return false;
    // A typed value the row cannot keep as shown is refused with a word.
    if (const QString why = m_results->refusal(); !why.isEmpty()) {
        iMsg(why, vbExclamation);
        return false;
    }
    HaemSave s;
    s.sample = n;
    s.valid = valid;
    s.withdraw = withdraw;
    s.user = UserCode;
    s.runDate = f.dtRunDate->date();
    s.now = Clock::now();
    const bool existed = m_results->existed();
    for (const EditRecord::Box& b : m_results->boxes()) {
        if (b.column.isEmpty())
            continue;
        const bool changed = m_results->columnChanged(b.column);
        if (HaemFlagColumns().contains(b.column, Qt::CaseInsensitive)) {
            // A tick is written when it changed here (a row not yet stored: every tick).
            if (!existed || changed)
                s.flags.append({b.column, b.read() == QLatin1String("1")});
            continue;
        }
        // What the load showed is written back only when it was changed here:
        // the shown form of a value (its print format) is not the stored one.
        s.texts.append({b.column, b.rule.store(b.read()).toString()});
        if (changed)
            s.changed.insert(b.column.toLower());
    }
    if (existed) {
        QStringList names = HaemTextColumns() + HaemFlagColumns();
        for (const char* c : {"Valid", "wp", "wb", "HealthLink", "ccoag"})
            names.append(QLatin1String(c));
        QList<QVariant> values;
        for (const QString& c : names)
            values.append(m_results->loaded(c));
        s.loaded = db::Row(names, values);
    }
    s.clearWp = m_woc.isEmpty();
    s.clearWb = m_wic.isEmpty();
    s.chart = f.txtChart->text();
    s.condition = txtCondition->text().trimmed();
    s.conditionLoaded = m_conditionRead;
    // The chart was changed in the demographics after the condition was read:
    // the condition shown is the other chart's, so one typed goes only where
    // this chart holds none (a condition it holds, never shown, refuses the
    // save and is shown under the typing). One left as shown is not written.
    if (s.chart.trimmed() != m_conditionChart && m_results->boxChanged(txtCondition))
        s.conditionLoaded.reset();
    if (withComments) {
        s.commentEdits = f.commentEdits();
        // Checked before the row is written; the un-validate road opens the
        // haematology comment with the row.
        s.commentLocks = f.commentLocks();
        if (withdraw)
            s.commentLocks.removeIf([](const CommentLock& l) { return l.discipline == QLatin1String("Haematology"); });
        s.userName = UserName;
    }
    SaveHaemRow(s);
    // The condition this save wrote is the one read from now on (once the
    // request it is part of is stored).
    if (WritesHaemCondition(s))
        f.afterStored([this, written = s.condition, chart = s.chart.trimmed()] {
            m_conditionRead = written;
            m_conditionChart = chart;
        });
    f.commentsStored(s.commentEdits);
    if (withdraw) {
        // Only the validation was written: the typing stays a change to save.
        f.afterStored([this] { m_results->keepLoaded(QStringLiteral("Valid"), 0); });
        return true;
    }
    // The row as stored now is the row loaded; the tab as it stands its state.
    f.afterStored([this, row = LoadHaemRow(n)] {
        keepRowAsLoaded(row);
        m_results->takeState();
        // The row the coagulation tab stores the dose on: as this save left it
        // (added, when there was none).
        if (EditAllCoag* coag = coagTab(); coag && f.tabLoaded(TabCoagulation))
            coag->takeDoseRead(row ? std::optional<QVariant>(row->stored[QStringLiteral("Warfarin")].value())
                                   : std::nullopt);
    });
    return true;
}

qint64 EditAllHaem::rewriteSample()
{
    const qint64 n = f.sampleID();
    if (n == 0)
        return 0;
    f.txtSampleID->setText(QString::number(n));
    return n;
}

bool EditAllHaem::storeTab(const QString& procedure)
{
    f.resetInactivity();
    if (rewriteSample() == 0)
        return false;
    // A row or comment changed, or the row validated, at another workstation
    // after the tab read it is refused in one sentence, nothing stored; what
    // was typed stays on the tab.
    if (!saveOrTell(procedure, isValidated(), false, true))
        return false;
    bool stored = false;
    trap(editallhaembuttons::kModule, procedure, [&] {
        trap(editallhaembuttons::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
        markClean();
        stored = true;
    });
    return stored;
}

void EditAllHaem::nextSample(qint64 n)
{
    markClean();
    if (!f.askToSaveChanges(true))
        return;
    f.txtSampleID->setText(QString::number(n + 1));
    f.LoadAllDetails();
    f.markAllClean();
}

// ------------------------------------------------------------------ buttons

void EditAllHaem::cmdSaveHaem_Click()
{
    const qint64 n = f.sampleID();
    if (!storeTab(QStringLiteral("cmdSaveHaem_Click")))
        return;
    f.tellSaved(tab(), n, false);
    trap(editallhaembuttons::kModule, QStringLiteral("cmdSaveHaem_Click"), [&] { nextSample(n); });
}

bool EditAllHaem::cmdHSaveH_Click()
{
    if (!storeTab(QStringLiteral("cmdHSaveH_Click")))
        return false;
    trap(editallhaembuttons::kModule, QStringLiteral("cmdHSaveH_Click"), [&] {
        f.LoadAllDetails();
        f.markAllClean();
    });
    return true;
}

void EditAllHaem::bValidateHaem_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("bValidateHaem_Click"), [&] {
        f.resetInactivity();
        const qint64 n = rewriteSample();
        if (n == 0)
            return;
        if (!isValidated()) {
            if (!f.demographicsValidated()) {
                if (iMsg(QStringLiteral("Do you wish to validate demographics?"), vbYesNo + vbQuestion) != vbYes)
                    return;
                if (!f.ValidateDemographics(true))
                    return;
            }
            if (!saveOrTell(QStringLiteral("bValidateHaem_Click"), true, false, true))
                return;
            f.tellSaved(tab(), n, true);
            trap(editallhaembuttons::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
            setPanelsEnabled(false);
            if (COMMVAL())
                f.txtHaemComment->setEnabled(false);
            nextSample(n);
            f.update();
            return;
        }
        const QString typed = iBOX(QStringLiteral("Unvalidate ! Enter Password"), QStringLiteral("Quorvane"), QString(), true);
        if (typed.isEmpty() || !VerifyUserPassword(typed))
            return;
        if (!saveOrTell(QStringLiteral("bValidateHaem_Click"), false, true, true))
            return;
        setPanelsEnabled(true);
        f.txtHaemComment->setEnabled(true);
        f.txtHaemComment->setReadOnly(false);
        m_validShown = false;
        bValidateHaem->setText(QStringLiteral("&Validate"));
        lblHaemValid->hide();
        // The tab read again, open; what was typed before stays, to be saved
        // over what it was typed over.
        reloadKeepingTyped(true);
        f.update();
    });
}

void EditAllHaem::cmdPrintEsr_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("cmdPrintEsr_Click"), [&] {
        const qint64 n = rewriteSample();
        if (n == 0)
            return;
        f.resetInactivity();
        if (f.txtSex->text().trimmed().isEmpty()
            && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo) == vbYes)
            return;
        const QString ward = f.cmbWard->currentText().trimmed();
        if (ward.isEmpty()) {
            iMsg(QStringLiteral("Must have Ward entry."), vbCritical);
            return;
        }
        if (ward.compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 && f.cmbGP->currentText().trimmed().isEmpty()) {
            iMsg(QStringLiteral("Must have GP entry."), vbCritical);
            return;
        }
        if (!f.SaveDemographics())
            return;
        if (!saveOrTell(QStringLiteral("cmdPrintEsr_Click"), true))
            return;
        MarkHaemPrinted(n);
        markClean();
    });
}

bool EditAllHaem::cmdSaveComm_Click()
{
    bool saved = false;
    trap(editallhaembuttons::kModule, QStringLiteral("cmdSaveComm_Click"), [&] {
        // The sample's results go out again with the comments: the mark is
        // stored with them or neither is.
        const qint64 n = f.sampleID();
        if (!f.SaveComments({}, [&] {
                if (n > 0)
                    MarkHaemForResend(n);
            }))
            return;
        cmdSaveComm->setEnabled(false);
        saved = true;
    });
    return saved;
}

void EditAllHaem::lHaemErrors_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("lHaemErrors_Click"), [&] {
        // Nothing is opened for a sample number 0 while no sample is shown.
        if (f.sampleID() <= 0)
            return;
        if (Screen::isLoaded<frmHaemErrors>())
            Screen::instance<frmHaemErrors>().unload();
        auto& s = Screen::instance<frmHaemErrors>();
        s.ErrorNumber = lHaemErrorsTag;
        s.SampleID = QString::number(f.sampleID());
        s.showModal();
    });
}

void EditAllHaem::bFilm_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("bFilm_Click"), [&] {
        // Nothing is opened for a sample number 0 while no sample is shown.
        if (f.sampleID() <= 0)
            return;
        auto& s = Screen::instance<frmDifferentials>();
        s.LoadDiff = bFilm->property("blue").toBool();
        s.SampleID = QString::number(f.sampleID());
        s.setWBC(tWBC->text());
        s.HaemValidated = isValidated();
        s.onSaved = [this] {
            bFilm->setStyleSheet(QStringLiteral("background-color: blue; color: white"));
            bFilm->setProperty("blue", true);
        };
        s.Form_Load();
        s.showModal();
        if (Screen::isLoaded<frmDifferentials>()) {
            auto& again = Screen::instance<frmDifferentials>();
            again.LoadDiff = false;
            again.onSaved = nullptr;
        }
    });
}

void EditAllHaem::grdH_Click()
{
    if (m_grdHTwips == 360) {
        m_grdHTwips = 2000;
        grdH->setFixedHeight(m_grdHTwips / 15);
    }
}

void EditAllHaem::bViewHaemRepeat_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("bViewHaemRepeat_Click"), [&] {
        // Nothing is opened for a sample number 0 while no sample is shown.
        if (f.sampleID() <= 0)
            return;
        f.resetInactivity();
        // The tab shows the stored runs again when the viewer closes: values
        // typed here and not saved are offered for saving first.
        for (const PendingSave& p : pendingSaves())
            if (iMsg(p.message + QStringLiteral("\nSave?"), vbYesNo + vbQuestion) == vbYes && !p.save())
                return;
        auto& s = Screen::instance<frmViewHaemRep>();
        s.EditForm = &f;
        s.setSample(f.sampleID());
        s.lname->setText(f.txtName->text());
        s.showModal();
        LoadHaematology();
    });
}

void EditAllHaem::bHaemGraphs_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("bHaemGraphs_Click"), [&] {
        if (f.sampleID() > 0)
            callOpener(EntrySideScreens::haemGraphs, QString::number(f.sampleID()));
    });
}

// ------------------------------------------------------------------ print requests

bool EditAllHaem::saveForPrint(bool)
{
    const qint64 n = rewriteSample();
    if (n == 0)
        return false;
    // Validated unless it already is; nothing to write without a row or a change.
    if (m_results->changed() || (!isValidated() && AreHaemResultsPresent(QString::number(n))))
        return SaveHaematology(true);
    return true;
}

bool EditAllHaem::saveForFax()
{
    if (rewriteSample() == 0)
        return false;
    if (m_results->changed())
        return SaveHaematology(isValidated());
    return true;
}

} // namespace qv
