// The haematology tab's buttons: save, save and hold, validation and its
// withdrawal, the ESR button, the comment save and the side screens; and the
// tab's part of the frame's print requests.
#include "db/SqlError.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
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

namespace qv {

namespace {
namespace editallhaembuttons {
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallhaembuttons
}

// ------------------------------------------------------------------ the row

QList<EditAllHaem::ScreenCell> EditAllHaem::screenCells() const
{
    auto rbc = [&](const char* column, int row) {
        return ScreenCell{QLatin1String(column), [this, row] { return gRbc->textMatrix(row, 1); },
                          [this, row](const QString& t) { gRbc->setTextMatrix(row, 1, t); }};
    };
    auto diff = [&](const char* column, int row, int col) {
        return ScreenCell{QLatin1String(column), [this, row, col] { return grdH->textMatrix(row, col); },
                          [this, row, col](const QString& t) { grdH->setTextMatrix(row, col, t); }};
    };
    auto box = [&](const char* column, QLineEdit* b) {
        return ScreenCell{QLatin1String(column), [b] { return b->text(); }, [b](const QString& t) { b->setText(t); }};
    };
    auto label = [&](const char* column, QLabel* l) {
        return ScreenCell{QLatin1String(column), [l] { return l->text(); }, [l](const QString& t) { l->setText(t); }};
    };
    QList<ScreenCell> t{diff("basa", 5, 0),      diff("basp", 5, 3),       rbc("ch", 8),           diff("eosa", 4, 0),
                        diff("eosp", 4, 3),      box("ESR", tESR),         rbc("hct", 3),          rbc("hdw", 5),
                        rbc("hgb", 2),           rbc("ho", 11),            box("li", txtLI),       diff("luca", 6, 0),
                        diff("lucp", 6, 3),      diff("lyma", 2, 0),       diff("lymp", 2, 3),     rbc("mch", 6),
                        rbc("mchc", 7),          rbc("mcv", 4),            diff("monoa", 3, 0),    diff("monop", 3, 3),
                        box("monospot", tMonospot), box("mpv", tMPV),      box("mpxi", txtMPXI),   diff("neuta", 1, 0),
                        diff("neutP", 1, 3),     rbc("nrbcP", 10),         box("plt", tPlt),       rbc("rbc", 1),
                        rbc("rdwcv", 9),         box("RetA", tRetA),       box("RetP", tRetP),     box("tasot", tASOt),
                        box("tra", tRa),         label("Malaria", lblMalaria), label("Sickledex", lblSickledex),
                        box("wbc", tWBC)};
    if (QLineEdit* w = warfarinBox())
        t.append(box("Warfarin", w));
    return t;
}

QList<QPair<QString, QString>> EditAllHaem::screenTexts() const
{
    QList<QPair<QString, QString>> t;
    for (const ScreenCell& c : screenCells())
        t.append({c.column, c.get()});
    return t;
}

QList<QPair<QCheckBox*, QString>> EditAllHaem::ticks() const
{
    return {{cASot, QStringLiteral("casot")},       {chkBad, QStringLiteral("cbad")},
            {cESR, QStringLiteral("cesr")},         {cFilm, QStringLiteral("cFilm")},
            {chkMalaria, QStringLiteral("cmalaria")}, {cMonospot, QStringLiteral("cmonospot")},
            {cRA, QStringLiteral("cra")},           {cRetics, QStringLiteral("cretics")},
            {chkSickledex, QStringLiteral("csickledex")}};
}

void EditAllHaem::takeShownAsLoaded()
{
    m_shown.clear();
    for (const auto& [col, text] : screenTexts())
        m_shown.insert(col.toLower(), text);
    m_ticksAtLoad.clear();
    for (const auto& [tick, col] : ticks())
        m_ticksAtLoad.insert(tick, tick->isChecked());
    m_conditionAtLoad = txtCondition->text();
}

void EditAllHaem::reloadKeepingTyped()
{
    QList<QPair<ScreenCell, QString>> typed;
    for (const ScreenCell& c : screenCells())
        if (const QString now = c.get(); m_shown.value(c.column.toLower()) != now)
            typed.append({c, now});
    QList<QPair<QCheckBox*, bool>> ticked;
    for (const auto& [tick, col] : ticks())
        if (m_ticksAtLoad.value(tick) != tick->isChecked())
            ticked.append({tick, tick->isChecked()});
    const QString condition = txtCondition->text();
    const bool conditionTyped = condition != m_conditionAtLoad;
    LoadHaematology();
    m_loading = true;
    for (const auto& [cell, text] : typed)
        cell.set(text);
    for (const auto& [tick, on] : ticked)
        tick->setChecked(on);
    if (conditionTyped)
        txtCondition->setText(condition);
    m_loading = false;
    if (!typed.isEmpty() || !ticked.isEmpty() || conditionTyped)
        markChanged(false);
}

bool EditAllHaem::saveOrTell(const QString& procedure, bool valid, bool withdraw)
{
    bool stored = false;
    const bool ran = SaveOrTell(
        editallhaembuttons::kModule, procedure, QStringLiteral("haematology results"), QString::number(f.sampleID()),
        [&] { stored = SaveHaematology(valid, withdraw); },
        // The stored results under what the user typed: a second save writes knowingly.
        [this] { reloadKeepingTyped(); });
    return ran && stored;
}

bool EditAllHaem::SaveHaematology(bool valid, bool withdraw)
{
    const qint64 n = rewriteSample();
    if (n == 0)
        return false;
    HaemSave s;
    s.sample = n;
    s.valid = valid;
    s.withdraw = withdraw;
    s.user = UserCode;
    s.runDate = f.dtRunDate->date();
    s.now = Clock::now();
    QString refused;
    for (const auto& [col, shown] : screenTexts()) {
        QString v = shown;
        const QString c = col.toLower();
        // What the load showed is written back only when it was changed here:
        // the shown form of a value (its print format) is not the stored one.
        const bool changed = !m_shown.contains(c) || m_shown.value(c) != shown;
        if (c == QLatin1String("hct") || c == QLatin1String("mcv") || c == QLatin1String("mch")
            || c == QLatin1String("mchc") || c == QLatin1String("hdw")) {
            // These columns keep five characters: a longer typed value is refused,
            // never stored cut to another number than the one on the screen.
            if (changed && v.size() > 5 && refused.isEmpty())
                refused = QStringLiteral("%1 holds at most 5 characters: %2 was not saved.").arg(col.toUpper(), v);
            v = v.left(5);
        } else if (c == QLatin1String("reta")) {
            const QString typed = v.trimmed();
            v = typed.isEmpty() ? QString() : Format(typed, QStringLiteral("###.0"));
            // Stored with one decimal: a value that would round to another is refused.
            if (changed && !typed.isEmpty() && IsNumeric(typed) && CDbl(v) != CDbl(typed) && refused.isEmpty())
                refused = QStringLiteral("Retic A holds one decimal place: %1 was not saved.").arg(typed);
        } else if (c == QLatin1String("retp"))
            v = v.trimmed();
        else if (c == QLatin1String("monospot"))
            v = MonospotLetter(v);
        s.texts.append({col, v});
        if (changed)
            s.changed.insert(c);
    }
    if (!refused.isEmpty()) {
        iMsg(refused, vbExclamation);
        return false;
    }
    s.flags = {{QStringLiteral("casot"), cASot->isChecked()},         {QStringLiteral("cbad"), chkBad->isChecked()},
               {QStringLiteral("cesr"), cESR->isChecked()},           {QStringLiteral("cFilm"), cFilm->isChecked()},
               {QStringLiteral("cmalaria"), chkMalaria->isChecked()}, {QStringLiteral("cmonospot"), cMonospot->isChecked()},
               {QStringLiteral("cra"), cRA->isChecked()},             {QStringLiteral("cretics"), cRetics->isChecked()},
               {QStringLiteral("csickledex"), chkSickledex->isChecked()}};
    s.clearWp = lWOC->text().isEmpty();
    s.clearWb = lWIC->text().isEmpty();
    s.chart = f.txtChart->text();
    s.condition = txtCondition->text().trimmed();
    s.conditionLoaded = m_conditionAtLoad;
    s.loaded = m_loadedRow;
    SaveHaemRow(s);
    // The stored texts now are what the tab shows, over the row as stored.
    takeShownAsLoaded();
    const std::optional<HaemRow> now = LoadHaemRow(n);
    m_loadedRow = now ? std::optional<db::Row>(now->stored) : std::nullopt;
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
    // A row changed or validated at another workstation after the tab read it
    // is refused in one sentence; what was typed stays on the tab.
    if (!saveOrTell(procedure, isValidated()))
        return false;
    bool stored = false;
    trap(editallhaembuttons::kModule, procedure, [&] {
        // A comment changed at another workstation is told and stays typed.
        if (!f.SaveComments())
            return;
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
            if (f.cmdDemoVal->text() == QLatin1String("&Validate")) {
                if (iMsg(QStringLiteral("Do you wish to validate demographics?"), vbYesNo + vbQuestion) != vbYes)
                    return;
                if (!f.ValidateDemographics(true))
                    return;
            }
            if (!saveOrTell(QStringLiteral("bValidateHaem_Click"), true))
                return;
            if (!f.SaveComments())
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
        if (!saveOrTell(QStringLiteral("bValidateHaem_Click"), false, true))
            return;
        f.SaveComments();
        setPanelsEnabled(true);
        f.txtHaemComment->setEnabled(true);
        f.txtHaemComment->setReadOnly(false);
        bValidateHaem->setText(QStringLiteral("&Validate"));
        lblHaemValid->hide();
        LoadHaematology();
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
        MarkHaemValidPrinted(n);
        markClean();
    });
}

bool EditAllHaem::cmdSaveComm_Click()
{
    bool saved = false;
    trap(editallhaembuttons::kModule, QStringLiteral("cmdSaveComm_Click"), [&] {
        if (!f.SaveComments())
            return;
        const qint64 n = f.sampleID();
        if (n > 0)
            MarkHaemForResend(n);
        cmdSaveComm->setEnabled(false);
        saved = true;
    });
    return saved;
}

void EditAllHaem::lHaemErrors_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("lHaemErrors_Click"), [&] {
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
        auto& s = Screen::instance<frmDifferentials>();
        s.LoadDiff = bFilm->property("blue").toBool();
        s.SampleID = QString::number(f.sampleID());
        s.lWBC->setText(tWBC->text());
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
        f.resetInactivity();
        // The tab shows the stored runs again when the viewer closes: values
        // typed here and not saved are offered for saving first.
        for (const PendingSave& p : pendingSaves())
            if (iMsg(p.message + QStringLiteral("\nSave?"), vbYesNo + vbQuestion) == vbYes && !p.save())
                return;
        auto& s = Screen::instance<frmViewHaemRep>();
        s.EditForm = &f;
        s.lSampleID->setText(QString::number(f.sampleID()));
        s.lname->setText(f.txtName->text());
        s.showModal();
        LoadHaematology();
    });
}

void EditAllHaem::bHaemGraphs_Click()
{
    trap(editallhaembuttons::kModule, QStringLiteral("bHaemGraphs_Click"),
         [&] { callOpener(EntrySideScreens::haemGraphs, QString::number(f.sampleID())); });
}

// ------------------------------------------------------------------ print requests

bool EditAllHaem::saveForPrint(bool)
{
    const qint64 n = rewriteSample();
    if (n == 0)
        return false;
    // Validated unless it already is; nothing to write without a row or a change.
    if (cmdSaveHaem->isEnabled() || (!isValidated() && AreHaemResultsPresent(QString::number(n))))
        return SaveHaematology(true);
    return true;
}

bool EditAllHaem::saveForFax()
{
    if (rewriteSample() == 0)
        return false;
    if (cmdSaveHaem->isEnabled())
        return SaveHaematology(isValidated());
    return true;
}

} // namespace qv
