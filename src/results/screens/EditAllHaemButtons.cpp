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

QList<QPair<QString, QString>> EditAllHaem::screenTexts() const
{
    auto rbc = [&](int row) { return gRbc->textMatrix(row, 1); };
    auto diff = [&](int row, int col) { return grdH->textMatrix(row, col); };
    QList<QPair<QString, QString>> t{
        {QStringLiteral("basa"), diff(5, 0)},      {QStringLiteral("basp"), diff(5, 3)},
        {QStringLiteral("ch"), rbc(8)},            {QStringLiteral("eosa"), diff(4, 0)},
        {QStringLiteral("eosp"), diff(4, 3)},      {QStringLiteral("ESR"), tESR->text()},
        {QStringLiteral("hct"), rbc(3)},           {QStringLiteral("hdw"), rbc(5)},
        {QStringLiteral("hgb"), rbc(2)},           {QStringLiteral("ho"), rbc(11)},
        {QStringLiteral("li"), txtLI->text()},     {QStringLiteral("luca"), diff(6, 0)},
        {QStringLiteral("lucp"), diff(6, 3)},      {QStringLiteral("lyma"), diff(2, 0)},
        {QStringLiteral("lymp"), diff(2, 3)},      {QStringLiteral("mch"), rbc(6)},
        {QStringLiteral("mchc"), rbc(7)},          {QStringLiteral("mcv"), rbc(4)},
        {QStringLiteral("monoa"), diff(3, 0)},     {QStringLiteral("monop"), diff(3, 3)},
        {QStringLiteral("monospot"), tMonospot->text()}, {QStringLiteral("mpv"), tMPV->text()},
        {QStringLiteral("mpxi"), txtMPXI->text()}, {QStringLiteral("neuta"), diff(1, 0)},
        {QStringLiteral("neutP"), diff(1, 3)},     {QStringLiteral("nrbcP"), rbc(10)},
        {QStringLiteral("plt"), tPlt->text()},     {QStringLiteral("rbc"), rbc(1)},
        {QStringLiteral("rdwcv"), rbc(9)},         {QStringLiteral("RetA"), tRetA->text()},
        {QStringLiteral("RetP"), tRetP->text()},   {QStringLiteral("tasot"), tASOt->text()},
        {QStringLiteral("tra"), tRa->text()},      {QStringLiteral("Malaria"), lblMalaria->text()},
        {QStringLiteral("Sickledex"), lblSickledex->text()}, {QStringLiteral("wbc"), tWBC->text()}};
    if (QLineEdit* w = warfarinBox())
        t.append({QStringLiteral("Warfarin"), w->text()});
    return t;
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
    SaveHaemRow(s);
    // The stored texts now are what the tab shows.
    for (const auto& [col, shown] : screenTexts())
        m_shown.insert(col.toLower(), shown);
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
    bool stored = false, validatedElsewhere = false;
    trap(editallhaembuttons::kModule, procedure, [&] {
        f.resetInactivity();
        if (rewriteSample() == 0)
            return;
        try {
            if (!SaveHaematology(isValidated()))
                return;
        } catch (const db::ConcurrencyError&) {
            validatedElsewhere = true;
            return;
        }
        f.SaveComments();
        trap(editallhaembuttons::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
        markClean();
        stored = true;
    });
    // A save from the unvalidated screen would withdraw that validation unseen.
    if (validatedElsewhere) {
        iMsg(QStringLiteral("The haematology results of this sample were validated at another workstation after you "
                            "opened it.\nNothing was saved: the stored results are shown now."),
             vbExclamation);
        LoadHaematology();
        markClean();
    }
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
            if (!SaveHaematology(true))
                return;
            f.SaveComments();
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
        if (!SaveHaematology(false, true))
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
        if (!SaveHaematology(true))
            return;
        MarkHaemValidPrinted(n);
        markClean();
    });
}

bool EditAllHaem::cmdSaveComm_Click()
{
    bool saved = false;
    trap(editallhaembuttons::kModule, QStringLiteral("cmdSaveComm_Click"), [&] {
        const qint64 n = f.sampleID();
        if (n > 0)
            MarkHaemForResend(n);
        f.SaveComments();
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
