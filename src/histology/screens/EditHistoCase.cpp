// The histology and cytology case screen: the demographics of a case, its
// report and comments, and the save buttons.
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basDates.h"
#include "frame/core/basLibrary.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/frmDemogCheck.h"
#include "histology/CaseFeed.h"
#include "frame/widgets/RecordEdits.h"
#include "db/TextAsTyped.h"
#include "frame/core/BoxRules.h"
#include "frame/core/TextWidths.h"
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/RecentList.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>

namespace qv {

namespace {

namespace edithistocase {
const QString kModule = QStringLiteral("frmEditHisto");
} // namespace edithistocase
// Fallback text of store(): shown when a save fails and its caller passed an empty message of its
// own.
const QString kSaveFailed = QStringLiteral("The case could not be saved. Nothing was stored.");

namespace edithistocase {
// Sets the Window and the Button roles alike, because the callers hand it both a label (the chart
// caption) and a push button (the cc button), and the two paint their background from different
// roles.
void setColours(QWidget* w, const QColor& back, const QColor& fore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::ButtonText, fore);
    w->setPalette(p);
}

// A default-constructed palette sets no role of its own, so the widget goes back to inheriting its
// colours. Remembering and restoring the earlier ones is not needed.
void normalColours(QWidget* w)
{
    w->setPalette(QPalette());
}
} // namespace edithistocase

// The home site, HospName[0], put through initial2upper for display. The comparisons in
// setChartLabel and lblChartNumber_Click use HospName[0] itself.
QString siteName()
{
    return initial2upper(HospName[0]);
}

} // namespace

// ------------------------------------------------------------------ wiring

void frmEditHisto::wire()
{
    // eventFilter picks its handler by comparing the watched pointer, so a box needs the filter
    // installed, here or elsewhere, before its branch there can run. A new box with a lost-focus,
    // click or key rule has to be added both here and in eventFilter.
    for (QObject* o : std::initializer_list<QObject*>{txtSampleID, txtYear, lblDisp, lblChartNumber, txtChart, txtAandE,
                                                       txtNOPAS, txtName, txtDoB, txtSex, cmbWard, cmbGP, cmbClinician,
                                                       cClDetails, taddress[0], taddress[1], txtDemographicComment,
                                                       t, txtHistoComment, txtCyto, txtCytoComment, cmbHospital})
        o->installEventFilter(this);
    // Of the combo array, 0 to 5 are the histology natures of specimen, 6 to 9 the cytology ones
    // and 13 the cytology case comment. The same split is used wherever the array is walked by
    // index, so these numbers must stay in step with FillLists and bindRecords.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13})
        c[size_t(i)]->installEventFilter(this);
    ChooseByClickOnly(cMRU);

    connect(UpDown1_up, &QToolButton::clicked, this, [this] { UpDown1_Click(true); });
    connect(UpDown1_down, &QToolButton::clicked, this, [this] { UpDown1_Click(false); });
    for (int i = 0; i < 2; ++i)
        connect(iRelevant[size_t(i)], &QToolButton::clicked, this, [this, i] { iRelevant_Click(i); });
    connect(imgLast, &QToolButton::clicked, this, [this] { imgLast_Click(); });
    connect(cMRU, qOverload<int>(&QComboBox::activated), this, [this](int i) { cMRU_Click(i); });
    connect(ssTab1, &QTabWidget::currentChanged, this, [this](int tab) { ssTab1_Click(tab); });

    // Demographics.
    connect(bSave, &QPushButton::clicked, this, [this] { bSave_Click(); });
    connect(bSaveHold, &QPushButton::clicked, this, [this] { bSaveHold_Click(); });
    connect(cmdDemoVal, &QPushButton::clicked, this, [this] { cmdDemoVal_Click(); });
    // The lambda takes no argument, which lets Qt connect it to signals with different parameters:
    // activated(int), clicked(bool) and textEdited(QString).
    const auto markDemo = [this] { enableDemographicSaves(true); };
    for (QComboBox* b : {cmbWard, cmbClinician, cClDetails})
        connect(b, qOverload<int>(&QComboBox::activated), this, markDemo);
    // Choosing a GP from the list implies that the request came from a GP, so the ward is set to
    // "GP" along with it. The save checks rely on the same pairing: a ward of "GP" with no GP is
    // refused in SaveInc_Click.
    connect(cmbGP, qOverload<int>(&QComboBox::activated), this, [this] {
        resetInactivity();
        cmbWard->setCurrentText(QStringLiteral("GP"));
        enableDemographicSaves(true);
    });
    // editTextChanged also fires when code sets the text. Without the m_loading test, showing a
    // stored case that has both a hospital ward and a GP would overwrite its ward with "GP".
    // Emptying the GP box leaves the ward alone.
    connect(cmbGP, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_loading && !text.trimmed().isEmpty())
            cmbWard->setCurrentText(QStringLiteral("GP"));
    });
    connect(cmbHospital, qOverload<int>(&QComboBox::activated), this, [this] { cmbHospital_Click(); });
    for (QRadioButton* r : cRooH)
        connect(r, &QRadioButton::clicked, this, markDemo);
    // textEdited fires for typing only, not for setText, so filling the time boxes from a stored
    // row does not light the Save buttons through this connection.
    for (QLineEdit* tm : {tSampleTime, tRecTime})
        connect(tm, &QLineEdit::textEdited, this, markDemo);
    // dateChanged fires for setDate as well as for the user. Code that moves a date without
    // meaning a change therefore has to switch the buttons off again afterwards, as
    // LoadDemographics does at its end and DateArrow_Click does for the received date.
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            resetInactivity();
            enableDemographicSaves(true);
        });
    for (int i = 0; i < 2; ++i) {
        connect(iRunDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtRunDate, i); });
        connect(iSampleDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtSampleDate, i); });
        connect(iRecDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtRecDate, i); });
    }
    for (int i = 0; i < 3; ++i)
        connect(iToday[size_t(i)], &QPushButton::clicked, this, [this, i] { iToday_Click(i); });
    connect(txtChart, &QLineEdit::textChanged, lChart, &QLabel::setText);
    connect(txtName, &QLineEdit::textChanged, lName, &QLabel::setText);
    connect(txtDoB, &QLineEdit::textChanged, lDoB, &QLabel::setText);
    connect(txtAge, &QLineEdit::textChanged, lAge, &QLabel::setText);
    connect(txtSex, &QLineEdit::textChanged, this, [this](const QString& s) {
        if (!txtSex->isReadOnly())
            lSex->setText(s);
    });
    for (QLineEdit* b : {txtAge, txtChart})
        connect(b, &QLineEdit::textEdited, this, markDemo);
    for (QComboBox* b : {cmbWard, cmbClinician, cmbGP})
        connect(b, &QComboBox::editTextChanged, this, [this] { SetWardClinGP(); });

    // Side screens.
    enableForOpener(cmdCopyTo, HistologySideScreens::copyTo);
    connect(cmdCopyTo, &QPushButton::clicked, this, [this] {
        trap(edithistocase::kModule, QStringLiteral("cmdCopyTo_Click"), [&] {
            if (noCaseShown())
                return;
            // Ward, clinician and GP joined by blanks, with only the ends trimmed. With ward "GP",
            // no clinician and GP "X" the text is "GP  X", the two blanks inside staying.
            const QString original = QString(cmbWard->currentText() + QLatin1Char(' ') + cmbClinician->currentText() +
                                             QLatin1Char(' ') + cmbGP->currentText())
                                         .trimmed();
            // CheckCC runs after the call so that the cc button's caption follows a recipient list
            // changed by the copy screen.
            callOpener(HistologySideScreens::copyTo, *this, shownStored(m_shownDept), original);
            CheckCC();
        });
    });
    // One handler serves both search buttons: the button captured as b decides whether the name or
    // the date of birth is searched. When no search screen is registered, found stays false and
    // the "no previous" label flashes just as for a search without a hit.
    for (QPushButton* b : {bsearch, bDoB}) {
        enableForOpener(b, HistologySideScreens::patientSearch);
        connect(b, &QPushButton::clicked, this, [this, b] {
            trap(edithistocase::kModule, QStringLiteral("bsearch_Click"), [&] {
                resetInactivity();
                const bool byName = b == bsearch;
                bool found = false;
                if (HistologySideScreens::patientSearch)
                    found = HistologySideScreens::patientSearch(*this, byName ? QStringLiteral("Name") : QStringLiteral("D.o.B."),
                                                                byName ? txtName->text() : txtDoB->text());
                if (!found)
                    FlashNoPrevious(lNoPrevious);
            });
        });
    }
    enableForOpener(cmdViewMicroRep, HistologySideScreens::storedReports);
    // The number is asked for under Cytology whatever m_shownDept is, so the button goes by the
    // kind of report wanted and not by the department on show. The histology button below does the
    // same with its own department.
    connect(cmdViewMicroRep, &QPushButton::clicked, this, [this] {
        if (!noCaseShown())
            callOpener(HistologySideScreens::storedReports, shownStored(CaseDept::Cytology), QStringLiteral("Y"));
    });
    enableForOpener(cmdViewHistoRep, HistologySideScreens::storedReports);
    connect(cmdViewHistoRep, &QPushButton::clicked, this, [this] {
        if (!noCaseShown())
            callOpener(HistologySideScreens::storedReports, shownStored(CaseDept::Histology), QStringLiteral("P"));
    });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bPrintHold, &QPushButton::clicked, this, [this] { bPrintHold_Click(); });
    connect(udNoCopies_up, &QToolButton::clicked, this, [this] { udNoCopies_Click(true); });
    connect(udNoCopies_down, &QToolButton::clicked, this, [this] { udNoCopies_Click(false); });
    bViewBB->setEnabled(false);

    // Reports.
    for (int i = 0; i < 2; ++i) {
        // Both buttons of a pair run the same handler. The index is captured by value because the
        // loop variable is gone by the time a click arrives.
        connect(cmdSaveHisto[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdSaveHisto_Click(i); });
        connect(cmdSaveHHold[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdSaveHHold_Click(i); });
    }
    connect(cmdSaveCyto, &QPushButton::clicked, this, [this] { cmdSaveCyto_Click(); });
    connect(cmdSaveCHold, &QPushButton::clicked, this, [this] { cmdSaveCHold_Click(); });
    connect(chkNCRI[0], &QCheckBox::clicked, this, [this] { enableHistoSaves(true); });
    connect(chkNCRI[1], &QCheckBox::clicked, this, [this] { enableCytoSaves(true); });
    for (int i = 0; i < 6; ++i)
        connect(c[size_t(i)], &QComboBox::editTextChanged, this, [this] { enableHistoSaves(true); });
    for (int i = 6; i <= 9; ++i)
        connect(c[size_t(i)], &QComboBox::editTextChanged, this, [this] { enableCytoSaves(true); });
    connect(c[13], &QComboBox::editTextChanged, this, [this] { enableCytoSaves(true); });
    for (QPlainTextEdit* b : {txtHistoComment, txtCytoComment})
        connect(b, &QPlainTextEdit::textChanged, this, [this] { resetInactivity(); });

    // Frame buttons.
    connect(bCancel, &QPushButton::clicked, this, [this] {
        resetInactivity();
        unload();
    });
    connect(bHistory, &QPushButton::clicked, this, [this] {
        resetInactivity();
        iMsg(QStringLiteral("Under Development"));
    });
    connect(bFAX, &QPushButton::clicked, this, [this] { resetInactivity(); });
}

// Runs the boxes' lost-focus, click and key rules in one place. Focus leaving a box calls its
// _LostFocus method, a mouse release on a label acts as a click, and a key press goes first to the
// report shortcuts and then to the rule of its box. Returning true swallows the event, so the box
// never sees it; whatever is not swallowed goes on to Screen::eventFilter.
bool frmEditHisto::eventFilter(QObject* watched, QEvent* e)
{
    const bool key = e->type() == QEvent::KeyPress;
    auto* k = key ? static_cast<QKeyEvent*>(e) : nullptr;
    // A key counts as typing when it yields text and Alt is not held. Backspace and Delete carry a
    // control character as their text in Qt, so erasing counts too, while arrow and function keys
    // have none and do not light a Save button by this test.
    const bool typed = k && !k->text().isEmpty() && !(k->modifiers() & Qt::AltModifier);
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening a popup, such as a combo's list, takes the focus
        // only for a while. Running the look-ups and rewrites then would change a half-typed box,
        // so these two reasons are passed over, as are focus changes during a load.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_loading) {
            if (watched == txtSampleID)
                txtSampleID_LostFocus();
            else if (watched == txtYear)
                txtYear_LostFocus();
            else if (watched == txtChart)
                txtChart_LostFocus();
            else if (watched == txtAandE)
                txtAandE_LostFocus();
            else if (watched == txtNOPAS)
                txtNOPAS_LostFocus();
            else if (watched == txtName)
                txtName_LostFocus();
            else if (watched == txtDoB)
                txtDoB_LostFocus();
            else if (watched == cmbWard)
                cmbWard_LostFocus();
            else if (watched == cmbGP)
                cmbGP_LostFocus();
            else if (watched == cmbClinician)
                cmbClinician_LostFocus();
            else if (watched == cClDetails)
                cClDetails_LostFocus();
            else if (watched == taddress[0])
                taddress_LostFocus(0);
            else if (watched == taddress[1])
                taddress_LostFocus(1);
            else if (watched == txtDemographicComment)
                txtDemographicComment_LostFocus();
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        // Labels have no clicked signal, so the release of the mouse button stands in for it. The
        // sex box is treated alike: a click steps to the next value instead of placing the caret.
        if (watched == lblDisp) {
            lblDisp_Click();
            return true;
        }
        if (watched == lblChartNumber) {
            lblChartNumber_Click();
            return true;
        }
        if (watched == txtSex) {
            txtSex_Click();
            return true;
        }
        if (watched == lblStatus) {
            lblStatus_Click();
            return true;
        }
    } else if (key) {
        resetInactivity();
        // The report shortcuts come before the rules of the single boxes, so they also work while
        // the focus is in a read-only report, whose own branch below swallows the keys.
        if (reportShortcut(k))
            return true;
        for (int i = 0; i < 6; ++i)
            if (watched == tInput[size_t(i)]) {
                // The handler is told of every key pressed in these boxes, but only F2, F6 and F7
                // are swallowed; other keys go on and are typed as usual.
                tInput_KeyDown(i, k->key());
                if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F6 || k->key() == Qt::Key_F7)
                    return true;
            }
        // A character typed in the sex box acts as a click; Escape, Tab and Enter go on.
        if (watched == txtSex && typed && k->text().at(0).isPrint()) {
            txtSex_Click();
            return true;
        }
        if (watched == txtDemographicComment) {
            // F2 and F3 are swallowed even when the comment is read-only; the handler itself then
            // returns without doing anything.
            if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
                txtDemographicComment_KeyDown(k->key());
                return true;
            }
            if (typed)
                enableDemographicSaves(true);
        } else if ((watched == txtName || watched == txtDoB || watched == taddress[0] || watched == taddress[1])
                   && typed && !static_cast<QLineEdit*>(watched)->isReadOnly()) {
            enableDemographicSaves(true);
        } else if (watched == cmbWard || watched == cmbGP || watched == cmbClinician) {
            if (typed)
                enableDemographicSaves(true);
        } else if (watched == t || watched == txtCyto) {
            auto* box = static_cast<QPlainTextEdit*>(watched);
            if (box->isReadOnly())
                return true;
            if (typed)
                (box == t ? enableHistoSaves(true) : enableCytoSaves(true));
            // A plain space triggers the phrase expansion at the caret. When a phrase is found,
            // the expanded text replaces the whole content and the space itself is swallowed; when
            // none is found, the space is typed normally. setPlainText sends the caret to the
            // start of the text, so it has to be put back at the place the expansion returns.
            if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
                if (const auto x = ExpandPhrase(box->toPlainText(), box->textCursor().position())) {
                    box->setPlainText(x->text);
                    QTextCursor cur = box->textCursor();
                    cur.setPosition(x->caret);
                    box->setTextCursor(cur);
                    return true;
                }
            }
        } else if (watched == txtHistoComment || watched == txtCytoComment) {
            auto* box = static_cast<QPlainTextEdit*>(watched);
            // A read-only comment still lets keys through, so the text can be walked and copied.
            // F2 and F3 are held back because their branches below would write into the box from
            // code, which read-only does not prevent.
            if (box->isReadOnly())
                return k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3;
            const bool histo = box == txtHistoComment;
            if (typed || k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3)
                (histo ? enableHistoSaves(true) : enableCytoSaves(true));
            // The canned texts come from list "HI" for histology and "CI" for cytology. F2
            // replaces the code at the caret with its text, F3 lets the user pick from the same
            // list. "CI" also fills the case comment combo in FillLists.
            const QString list = histo ? QStringLiteral("HI") : QStringLiteral("CI");
            if (k->key() == Qt::Key_F2) {
                if (const auto x = ExpandCommentCode(box->toPlainText(), box->textCursor().position(), list)) {
                    box->setPlainText(x->text);
                    QTextCursor cur = box->textCursor();
                    cur.setPosition(x->caret);
                    box->setTextCursor(cur);
                }
                return true;
            }
            if (k->key() == Qt::Key_F3) {
                PickCannedComment(this, box, ListTexts(list, false));
                return true;
            }
        } else if (watched == c[13] && typed) {
            enableHistoSaves(true);
        } else if (watched == c[6] || watched == c[7] || watched == c[8] || watched == c[9]) {
            if (typed) {
                enableHistoSaves(true);
                enableCytoSaves(true);
            }
        }
    }
    return Screen::eventFilter(watched, e);
}

// ------------------------------------------------------------------ lists and look-ups

void frmEditHisto::FillLists()
{
    // Starts with the wards, clinicians and GPs of the home site. cmbHospital_Click fills them
    // again when another hospital is chosen.
    FillGPsClinWard(this, HospName[0]);
    cmbHospital->clear();
    for (const QString& h : ListTexts(QStringLiteral("HO"), false))
        cmbHospital->addItem(h.trimmed());
    cClDetails->clear();
    for (const QString& d : ListTexts(QStringLiteral("CD"), false))
        cClDetails->addItem(d.trimmed());
    c[13]->clear();
    for (const QString& d : ListTexts(QStringLiteral("CI"), false))
        c[13]->addItem(d.trimmed());
    const QStringList histoNatures = NatureOfSpecimenEntries(true), cytoNatures = NatureOfSpecimenEntries(false);
    // Combos 0 to 5 take the histology natures and 6 to 9 the cytology ones; the case comment
    // combo, 13, was filled separately above.
    for (int i = 0; i <= 9; ++i) {
        c[size_t(i)]->clear();
        c[size_t(i)]->addItems(i <= 5 ? histoNatures : cytoNatures);
    }
    // Adding entries to an empty combo makes Qt select the first one. Index -1 clears that choice;
    // otherwise a new case would start with a hospital, a nature and clinical details nobody
    // picked.
    for (QComboBox* b : {cmbHospital, cClDetails, c[13], c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]})
        b->setCurrentIndex(-1);
}

PatientControls frmEditHisto::patientControls()
{
    return PatientControlsOf(*this);
}

// Names the hospital the chart number belongs to and warns when it is not the home site. A blank
// hospital counts as the home site. One equal to HospName[0], ignoring case and outer blanks, gets
// normal colours, and any other gets yellow on red. The caption is kept in m_chartCaption, which
// lblChartNumber_Click tests later.
void frmEditHisto::setChartLabel(const QString& hospital)
{
    if (hospital.trimmed().isEmpty()) {
        m_chartCaption = siteName() + QStringLiteral(" Chart #");
        lblChartNumber->setText(m_chartCaption);
        edithistocase::normalColours(lblChartNumber);
        return;
    }
    m_chartCaption = hospital.trimmed() + QStringLiteral(" Chart #");
    lblChartNumber->setText(m_chartCaption);
    if (hospital.trimmed().compare(HospName[0].trimmed(), Qt::CaseInsensitive) == 0)
        edithistocase::normalColours(lblChartNumber);
    else
        edithistocase::setColours(lblChartNumber, Qt::red, Qt::yellow);
}

// A click on the label is an explicit request for a look-up. Unlike leaving the chart box, it runs
// even when a name is already filled in, so it can replace the patient on the screen; the Save
// buttons are lit for that reason.
void frmEditHisto::lblChartNumber_Click()
{
    trap(edithistocase::kModule, QStringLiteral("lblChartNumber_Click"), [&] {
        if (m_chartCaption.contains(HospName[0]))
            edithistocase::normalColours(lblChartNumber);
        else
            edithistocase::setColours(lblChartNumber, Qt::red, Qt::yellow);
        // Validated details are the patient as checked: nobody is looked up over them.
        if (!m_demoValidated && !txtChart->text().trimmed().isEmpty()) {
            LoadPatientFromChart(*this);
            enableDemographicSaves(true);
        }
    });
}

// Fills in a patient only while the case has no name yet, so leaving the box never overwrites one
// already entered. LoadPatientFromChart is tried first, and LoadDemo with the same number only
// when that left the name empty.
void frmEditHisto::txtChart_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtChart_LostFocus"), [&] {
        // Validated details are the patient as checked: nobody is looked up over them.
        if (m_demoValidated || txtChart->text().trimmed().isEmpty() || !txtName->text().trimmed().isEmpty())
            return;
        LoadPatientFromChart(*this);
        bViewBB->setEnabled(false);
        if (txtName->text().trimmed().isEmpty())
            LoadDemo(txtChart->text());
    });
}

// The same rule as for the chart number, but looked up through LoadDemo alone: nothing happens
// once the case has a name or its details are validated.
void frmEditHisto::txtAandE_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtAandE_LostFocus"), [&] {
        if (!m_demoValidated && txtName->text().trimmed().isEmpty())
            LoadDemo(txtAandE->text().trimmed());
    });
}

void frmEditHisto::txtNOPAS_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtNOPAS_LostFocus"), [&] {
        if (!m_demoValidated && txtName->text().trimmed().isEmpty())
            LoadDemo(txtNOPAS->text());
    });
}

// Fills the patient's boxes from the feed by a chart, A and E, NOPAS or MRN number. FindFeedKinds
// tells under which kinds the number occurs. No row leaves the screen untouched, a single kind is
// taken directly, and otherwise the user or the fixed order below decides.
void frmEditHisto::LoadDemo(const QString& number)
{
    const FeedKindMatches m = FindFeedKinds(number);
    if (m.rows == 0)
        return;
    std::optional<FeedKind> kind = m.single();
    if (!kind) {
        // The chooser offers the chart and A and E rows; a NOPAS or MRN row
        // alone is taken as it is.
        const auto& chart = m.kind[size_t(FeedKind::Chart)];
        const auto& aande = m.kind[size_t(FeedKind::AandE)];
        // With a chart or an A and E match the user chooses, and closing the chooser without a
        // choice changes nothing. Without either, NOPAS goes before MRN. For example, a number
        // found under Chart and NOPAS brings up the chooser with the A and E side marked as not
        // matched, while one found under NOPAS and MRN is read as NOPAS at once.
        if (chart.matched || aande.matched) {
            const QString chosen = ChooseDemographics({chart.matched, chart.name, chart.address, chart.dob},
                                                      {aande.matched, aande.name, aande.address, aande.dob});
            if (chosen.isEmpty())
                return;
            kind = chosen == QLatin1String("CHART") ? FeedKind::Chart : FeedKind::AandE;
        } else {
            kind = m.kind[size_t(FeedKind::NOPAS)].matched ? FeedKind::NOPAS : FeedKind::MRN;
        }
    }
    const auto p = ReadFeedPatient(*kind, number);
    if (!p)
        return;
    // These are ordinary changes to the record's boxes, made outside a load, so they light the
    // Save buttons and count as typed until they are saved. The GP and the clinical details are
    // not filled from the feed.
    txtChart->setText(p->Chart);
    txtAandE->setText(p->AandE);
    txtNOPAS->setText(p->NOPAS);
    txtName->setText(p->PatName);
    txtDoB->setText(p->DoB);
    // The age is the one on the run date, not today's, so looking a patient up in an older case
    // gives the age that fits that case. txtDoB_LostFocus works it out the same way.
    txtAge->setText(CalcAge(p->DoB, Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
    txtSex->setText(p->Sex);
    taddress[0]->setText(p->Addr0);
    taddress[1]->setText(p->Addr1);
    cmbWard->setCurrentText(p->Ward);
    cmbClinician->setCurrentText(p->Clinician);
}

void frmEditHisto::txtName_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtName_LostFocus"), [&] {
        // The case of what was typed; a stored name stays as it is.
        if (txtName->isReadOnly() || !m_demo->boxChanged(txtName))
            return;
        // NameLostFocus is given copies of both the name and the sex, and both are written back,
        // so the sex box can change along with the name.
        QString name = txtName->text(), sex = txtSex->text();
        NameLostFocus(name, sex);
        txtName->setText(name);
        txtSex->setText(sex);
    });
}

// Tidies a typed birth date and works out the age again. A text that can be read as a date is
// shown as dd/mm/yyyy; one that cannot stays visible for the user to correct instead of being
// cleared. A stored date nobody touched is left alone, so merely passing through the box does not
// make the case look changed.
void frmEditHisto::txtDoB_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtDoB_LostFocus"), [&] {
        if (txtDoB->isReadOnly() || !m_demo->boxChanged(txtDoB))
            return;
        const QString d = Convert62Date(txtDoB->text(), 2, Clock::now());
        if (IsDate(d))
            txtDoB->setText(Format(CDate(d), QStringLiteral("dd/mm/yyyy")));
        else
            txtDoB->setText(d);
        txtAge->setText(CalcAge(txtDoB->text(), Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
    });
}

// Reached by a mouse click and, through eventFilter, by any printable key, so the box steps
// through the values of NextSex and never holds free typing. The read-only test is needed here
// because the event filter calls in whatever the state of the box.
void frmEditHisto::txtSex_Click()
{
    trap(edithistocase::kModule, QStringLiteral("txtSex_Click"), [&] {
        if (txtSex->isReadOnly())
            return;
        txtSex->setText(NextSex(txtSex->text()));
        enableDemographicSaves(true);
    });
}

void frmEditHisto::cmbWard_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("cmbWard_LostFocus"), [&] {
        // A stored ward, in or out of the lists, stays as it is.
        if (!m_demo->boxChanged(cmbWard))
            return;
        // A ward emptied by the user becomes "GP". Any other typed ward goes through KnownWard
        // together with the hospital on show, so changing the hospital first can change what a
        // typed ward turns into.
        if (cmbWard->currentText().trimmed().isEmpty())
            cmbWard->setCurrentText(QStringLiteral("GP"));
        else
            cmbWard->setCurrentText(KnownWard(cmbWard->currentText(), cmbHospital->currentText()));
    });
}

// Turns what was typed into the known name of a GP at the chosen hospital. The boxChanged test
// protects stored values: without it, leaving the box could replace a GP who is no longer in the
// lists. The clinician box follows the same rule.
void frmEditHisto::cmbGP_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("cmbGP_LostFocus"), [&] {
        if (!m_demo->boxChanged(cmbGP))
            return;
        cmbGP->setCurrentText(QueryKnown(QStringLiteral("GP"), cmbGP->currentText(), cmbHospital->currentText()));
    });
}

void frmEditHisto::cmbClinician_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("cmbClinician_LostFocus"), [&] {
        resetInactivity();
        if (!m_demo->boxChanged(cmbClinician))
            return;
        cmbClinician->setCurrentText(
            QueryKnown(QStringLiteral("Clin"), cmbClinician->currentText(), cmbHospital->currentText()));
    });
}

// The ward, clinician and GP lists belong to a hospital, so they are filled again for the one
// chosen.
void frmEditHisto::cmbHospital_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmbHospital_Click"), [&] {
        FillGPsClinWard(this, cmbHospital->currentText());
        enableDemographicSaves(true);
    });
}

void frmEditHisto::cClDetails_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("cClDetails_LostFocus"), [&] {
        resetInactivity();
        // ListCodeFor looks the typed text up in list "CD". When it gives a code, the box takes
        // the list's own wording for it; when it gives none, the free text stays as typed.
        const QString typed = cClDetails->currentText().trimmed();
        if (typed.isEmpty() || !m_demo->boxChanged(cClDetails))
            return;
        const QString code = ListCodeFor(QStringLiteral("CD"), typed);
        if (!code.isEmpty())
            cClDetails->setCurrentText(ListText(QStringLiteral("CD"), code));
    });
}

// Only an address line that was changed is put in proper case, so a stored one keeps its spelling.
// The summary line is rebuilt either way.
void frmEditHisto::taddress_LostFocus(int index)
{
    if (m_demo->boxChanged(taddress[size_t(index)]))
        taddress[size_t(index)]->setText(ProperCase(taddress[size_t(index)]->text()));
    SetWardClinGP();
}

// Rebuilds the one-line summary of address, ward, GP and clinician from the boxes as they stand.
// It runs whenever the text of one of the three combos changes and when an address line is left.
void frmEditHisto::SetWardClinGP()
{
    trap(edithistocase::kModule, QStringLiteral("SetWardClinGP"), [&] {
        lAddWardGP->setText(AddressWardGPLine(taddress[0]->text(), taddress[1]->text(), cmbWard->currentText(),
                                              cmbGP->currentText(), cmbClinician->currentText()));
    });
}

// F2 expands the list "DE" code at the caret and F3 picks from the same list. When F2 finds no
// code it returns before the Save buttons are touched. As in the report boxes, the caret has to be
// restored after setPlainText.
void frmEditHisto::txtDemographicComment_KeyDown(int key)
{
    trap(edithistocase::kModule, QStringLiteral("txtDemographicComment_KeyDown"), [&] {
        if (txtDemographicComment->isReadOnly())
            return;
        if (key == Qt::Key_F2) {
            const auto x = ExpandListCodeAtCaret(txtDemographicComment->toPlainText(),
                                                 txtDemographicComment->textCursor().position(), QStringLiteral("DE"));
            if (!x)
                return;
            txtDemographicComment->setPlainText(x->text);
            QTextCursor cur = txtDemographicComment->textCursor();
            cur.setPosition(x->caret);
            txtDemographicComment->setTextCursor(cur);
            enableDemographicSaves(true);
        } else if (key == Qt::Key_F3) {
            PickCannedComment(this, txtDemographicComment, ListTexts(QStringLiteral("DE"), false));
            enableDemographicSaves(true);
        }
    });
}

void frmEditHisto::txtDemographicComment_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtDemographicComment_LostFocus"), [&] {
        if (txtDemographicComment->toPlainText().trimmed().isEmpty() || !m_demo->boxChanged(txtDemographicComment))
            return;
        // Runs the changed comment through list "DE" once more on leaving, and copies the result
        // to the label that repeats the comment elsewhere on the screen.
        const QString text = NormaliseListWords(txtDemographicComment->toPlainText(), QStringLiteral("DE"));
        txtDemographicComment->setPlainText(text);
        lblDemographicComment->setText(text);
    });
}

// Moves a date by one day: index 0 goes back, the other arrow forward but never past today. A run
// or received date that falls before the sample date is put back to it with a message. With the
// sample date on the 5th and the run date also on the 5th, the back arrow gives the 4th, which is
// corrected to the 5th.
void frmEditHisto::DateArrow_Click(QDateEdit* d, int index)
{
    trap(edithistocase::kModule, QStringLiteral("DateArrow_Click"), [&] {
        resetInactivity();
        const QDate today = Clock::now().date();
        if (index == 0)
            d->setDate(d->date().addDays(-1));
        else if (d->date() < today)
            d->setDate(d->date().addDays(1));
        if ((d == dtRunDate || d == dtRecDate) && d->date() < dtSampleDate->date()) {
            d->setDate(dtSampleDate->date());
            iMsg(QStringLiteral("Rundate less than sampledate!"));
        }
        // Setting the date above has already lit the Save buttons through dateChanged. They are
        // put out again only when they were not on offer before, so an earlier real change keeps
        // its buttons.
        if (d == dtRecDate && !m_demoSaveOffered) {
            // The received-date arrows do not count as a change.
            enableDemographicSaves(false);
        }
    });
}

void frmEditHisto::iToday_Click(int index)
{
    trap(edithistocase::kModule, QStringLiteral("iToday_Click"), [&] {
        const QDate today = Clock::now().date();
        if (index == 0)
            dtRunDate->setDate(today);
        else {
            // The sample and received dates take the earlier of the run date and today. With today
            // the 10th and a run date of the 8th, the Today button sets them to the 8th, so they
            // do not land after the run date.
            const QDate d = dtRunDate->date() < today ? dtRunDate->date() : today;
            (index == 1 ? dtSampleDate : dtRecDate)->setDate(d);
        }
        enableDemographicSaves(true);
    });
}

// Shows on the cc button whether the case has copy recipients. The plain look is set first and
// marked up afterwards, so a screen without a case, or a case that lost its recipients, does not
// keep the bold coloured caption of the one before.
void frmEditHisto::CheckCC()
{
    trap(edithistocase::kModule, QStringLiteral("CheckCC"), [&] {
        QFont f = cmdCopyTo->font();
        cmdCopyTo->setText(QStringLiteral("cc"));
        f.setBold(false);
        cmdCopyTo->setFont(f);
        edithistocase::normalColours(cmdCopyTo);
        if (noCaseShown())
            return;
        if (HasCopyRecipients(shownStored(m_shownDept))) {
            cmdCopyTo->setText(QStringLiteral("++ cc ++"));
            f.setBold(true);
            cmdCopyTo->setFont(f);
            edithistocase::setColours(cmdCopyTo, QColor(255, 128, 128), Qt::black);
        }
    });
}

// ------------------------------------------------------------------ the records

void frmEditHisto::bindRecords()
{
    // Sets up the three records behind the screen: demographics, histology and cytology. A box
    // joined with bind is stored in the column named; one joined with watch is only compared with
    // what was loaded, and caseSave writes it by its own path. The records decide what counts as
    // changed, which drives the Save buttons, the question on leaving and the columns sent to the
    // store.
    m_demo = new EditRecord(this, QStringLiteral("Demographic Details"));
    m_demo->setQuestion(QStringLiteral("Demographic Details have changed!\nSave?"));
    // The record holds the two radio buttons as one state: "1" for the first and "0" for the
    // second. A column without a value reads back as whatever is selected now.
    BoxRule routine = BoxRule::flag();
    // Not stored: the choice stays as it was.
    routine.showWith([this](const QVariant& stored) {
        if (!stored.isValid() || stored.isNull())
            return cRooH[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return db::Field(stored).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    });
    BoxRule runDate = BoxRule::date();
    // The run date is stored as the start of its day, without a time. A state that is no ISO date
    // becomes a null date and not an error.
    runDate.storeWith([](const QString& state, QString*) -> QVariant {
        const QDate d = QDate::fromString(state.trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(d.startOfDay()) : db::nullDateTime();
    });
    // The ward typed is stored in proper case.
    BoxRule ward = BoxRule::text(SourceWidth);
    // The length is checked after trimming, so outer blanks do not count against the limit. The
    // refusal pointer may be null when a caller wants only the value. storable() shows the text to
    // the user and puts the focus in the box.
    ward.storeWith([](const QString& state, QString* refusal) -> QVariant {
        const QString t = state.trimmed();
        if (t.size() > SourceWidth) {
            if (refusal)
                *refusal = QStringLiteral("Ward holds at most %1 characters: this one has %2. Please shorten it.")
                               .arg(SourceWidth)
                               .arg(t.size());
            return {};
        }
        return ProperCase(t);
    });
    // A case stored without a hospital shows the site's.
    BoxRule hospital = BoxRule::text();
    // Display only: an empty Hospital column is shown as the home site, in line with
    // setChartLabel, which treats a blank hospital the same way.
    hospital.showWith([](const QVariant& stored) {
        const QString h = db::Field(stored).toString();
        return h.trimmed().isEmpty() ? siteName() : h;
    });
    m_demo->bind(txtChart, QStringLiteral("Chart"), BoxRule::text(ChartWidth), QStringLiteral("Chart"))
        .bind(txtAandE, QStringLiteral("AandE"), BoxRule::text(AandEWidth), QStringLiteral("A and E"))
        // A look-up number only: no column of the case keeps it.
        .watch(txtNOPAS, BoxRule::text(), QStringLiteral("NOPAS"))
        .bind(txtName, QStringLiteral("PatName"), BoxRule::text(PatNameWidth), QStringLiteral("Name"))
        .bind(txtDoB, QStringLiteral("DoB"), BirthDateRule(), QStringLiteral("D.o.B."))
        .bind(txtAge, QStringLiteral("Age"), BoxRule::text(), QStringLiteral("Age"))
        .bind(txtSex, QStringLiteral("Sex"), SexRule(), QStringLiteral("Sex"))
        .bind(taddress[0], QStringLiteral("Addr0"), BoxRule::text(), QStringLiteral("Address"))
        .bind(taddress[1], QStringLiteral("Addr1"), BoxRule::text(), QStringLiteral("Address"))
        .bindCustom(
            QStringLiteral("cRooH"), [this] { return cRooH[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
            [this](const QString& st) { cRooH[st == QLatin1String("1") ? 0 : 1]->setChecked(true); }, QStringLiteral("RooH"),
            routine, QStringLiteral("Routine"))
        .bind(dtRunDate, QStringLiteral("RunDate"), runDate, QStringLiteral("Run Date"))
        // The date and time boxes of one column each: written by the save.
        .watch(dtSampleDate, BoxRule::date(), QStringLiteral("Sample Date"))
        .watch(tSampleTime, BoxRule::text(), QStringLiteral("Sample Date"))
        .watch(dtRecDate, BoxRule::date(), QStringLiteral("Received Date"))
        .watch(tRecTime, BoxRule::text(), QStringLiteral("Received Date"))
        .watch(txtDemographicComment, BoxRule::lines(), QStringLiteral("Demographic Comment"));
    BindList(*m_demo, cmbHospital, QStringLiteral("Hospital"), hospital, QStringLiteral("Hospital"));
    BindList(*m_demo, cmbWard, QStringLiteral("Ward"), ward, QStringLiteral("Ward"));
    BindList(*m_demo, cmbClinician, QStringLiteral("Clinician"), BoxRule::text(SourceWidth), QStringLiteral("Clinician"));
    BindList(*m_demo, cmbGP, QStringLiteral("GP"), BoxRule::text(SourceWidth), QStringLiteral("GP"));
    BindList(*m_demo, cClDetails, QStringLiteral("ClDetails"), BoxRule::text(SourceWidth), QStringLiteral("Clinical Details"));

    m_histo = new EditRecord(this, QStringLiteral("Histology Details"));
    m_histo->setQuestion(QStringLiteral("Histology Details have changed!\nSave?"));
    // A report is closed by its case's mark on the Demographics row: the
    // record carries the mark as read (markReportAsRead), the store holds it
    // in the save's transaction.
    m_histo->lockWith(QStringLiteral("histovalid"));
    // Column names for natures A to F, in the order of combos 0 to 5. The cytology record further
    // down uses the first four for combos 6 to 9, so the order of this list matters to both
    // reports.
    static const char* const natures[] = {"NatureOfSpecimen",  "natureofspecimenB", "natureofspecimenC",
                                          "natureofspecimenD", "natureofspecimene", "natureofspecimenf"};
    for (int i = 0; i < 6; ++i)
        BindList(*m_histo, c[size_t(i)], QLatin1String(natures[i]), BoxRule::text(),
                 QStringLiteral("Nature of Specimen %1").arg(QChar('A' + i)));
    m_histo->bind(t, QStringLiteral("historeport"), BoxRule::lines(), QStringLiteral("Report"))
        .bind(chkNCRI[0], QStringLiteral("ncri"), BoxRule::flag(), QStringLiteral("Report to NCRI"))
        .watch(txtHistoComment, BoxRule::lines(), QStringLiteral("Histology Comment"))
        // The bench work, kept as data: after the natures, so that putting
        // the natures back does not start their blocks afresh.
        .bindCustom(
            QStringLiteral("work"), [this] { return HistoWorkState(m_work); },
            [this](const QString& state) {
                m_work = HistoWorkFromState(state);
                // showSpecimen and the status label change widgets from code, and m_loading keeps
                // that from looking like typing. The earlier value is put back instead of false,
                // because this setter can run inside a load that still needs the flag set.
                const bool loading = m_loading;
                m_loading = true;
                for (int i = 0; i < 6; ++i)
                    showSpecimen(i);
                lblStatus->setText(m_work.status);
                m_loading = loading;
            },
            QString(), BoxRule::asTyped(), QStringLiteral("Histology Work"));

    m_cyto = new EditRecord(this, QStringLiteral("Cytology Details"));
    m_cyto->setQuestion(QStringLiteral("Cytology Details have changed!\nSave?"));
    m_cyto->lockWith(QStringLiteral("cytovalid"));
    for (int i = 0; i < 4; ++i)
        BindList(*m_cyto, c[size_t(6 + i)], QLatin1String(natures[i]), BoxRule::text(),
                 QStringLiteral("Nature of Specimen [%1]").arg(QChar('A' + i)));
    // The cytology report keeps its layout: stored as typed, blanks and all.
    BoxRule asTyped = BoxRule::asTyped();
    // Text is converted on the way in and out, and compared in its shown form. A stored report
    // whose line ends differ only in a way ShownLines evens out is therefore not taken for a
    // changed one.
    asTyped.showWith([](const QVariant& stored) { return ShownLines(db::Field(stored).toString()); })
        .storeWith([](const QString& state, QString*) -> QVariant { return db::asTyped(StoredLines(state)); })
        .compareWith([](const QString& a, const QString& b) { return ShownLines(a) == ShownLines(b); });
    m_cyto->bind(txtCyto, QStringLiteral("cytoreport"), asTyped, QStringLiteral("Report"));
    BindList(*m_cyto, c[13], QStringLiteral("cytocomment"), BoxRule::text(), QStringLiteral("Case Comment"));
    m_cyto->bind(chkNCRI[1], QStringLiteral("ncri"), BoxRule::flag(), QStringLiteral("Report to NCRI"))
        .watch(txtCytoComment, BoxRule::lines(), QStringLiteral("Cytology Comment"));

    // The reports' records are watched once loaded (LoadHisto, LoadCyto).
    leaveGuard().watch(m_demo);
    // Answering the leave question with a save goes through saveChanged, which stores the changes
    // of the three records together. A false result means the case has to stay on show.
    leaveGuard().setSave([this] { return saveChanged(); });

    // Any change lights its tab's Save buttons, for the user's sake.
    const auto light = [this](EditRecord* r) {
        // Filling the boxes from a row raises the same signals as typing does; during a load they
        // must not light anything.
        if (m_loading)
            return;
        if (r == m_demo)
            enableDemographicSaves(true);
        else if (r == m_histo)
            enableHistoSaves(true);
        else
            enableCytoSaves(true);
    };
    // Connects the change signal of each bound or watched box by its widget type. This must come
    // after the bindings above, because a box bound later would not be in boxes(). Date boxes and
    // the radio buttons match none of the four types; wire() connects those.
    for (EditRecord* r : {m_demo, m_histo, m_cyto})
        for (const EditRecord::Box& b : r->boxes()) {
            const auto lit = [light, r] { light(r); };
            if (auto* e = qobject_cast<QLineEdit*>(b.widget.data()))
                connect(e, &QLineEdit::textChanged, this, lit);
            else if (auto* p = qobject_cast<QPlainTextEdit*>(b.widget.data()))
                connect(p, &QPlainTextEdit::textChanged, this, lit);
            else if (auto* cb = qobject_cast<QComboBox*>(b.widget.data()))
                connect(cb, &QComboBox::currentTextChanged, this, lit);
            else if (auto* k = qobject_cast<QCheckBox*>(b.widget.data()))
                connect(k, &QCheckBox::toggled, this, lit);
        }
}

// Asks each record in turn whether its boxes can be stored and stops at the first refusal, showing
// its text and moving the focus to the box concerned. The save methods call it before store(), so
// an over-long ward, for example, is turned away before anything is sent.
bool frmEditHisto::storable(std::initializer_list<EditRecord*> records)
{
    QWidget* box = nullptr;
    for (EditRecord* r : records)
        if (const QString why = r->refusal(&box); !why.isEmpty()) {
            iMsg(why, vbExclamation);
            if (box)
                box->setFocus();
            return false;
        }
    return true;
}

// Collects what a save has to write, from the boxes and the rows as read, and writes nothing
// itself. The SaveWhat flags choose the parts, and a record never loaded is left out even when its
// flag is set. The result goes to store(), which also keeps it for the refresh that follows.
CaseSave frmEditHisto::caseSave(const SaveWhat& w) const
{
    CaseSave s;
    s.dept = m_shownDept;
    s.stored = shownStored(m_shownDept);
    s.year = m_shownYear;
    s.user = UserName;
    s.userCode = UserCode;
    s.recordRecent = w.recordRecent;
    // Adds a comment only when its record was loaded and its box changed, together with the
    // comment row as read, or none when there was none. The rows are kept under the lower-case
    // discipline, hence toLower on each look-up.
    const auto comment = [&](const EditRecord* r, QPlainTextEdit* box, const QString& discipline, const QString& label) {
        if (r->loadedOnce() && r->boxChanged(box))
            s.comments.append({discipline, m_rows.comments.contains(discipline.toLower())
                                               ? std::optional<db::Row>(m_rows.comments.value(discipline.toLower()))
                                               : std::nullopt,
                               box->toPlainText(), label});
    };

    // The demographics, their dates and times, and the validation marks.
    const bool marks = w.demographicsValid || w.reportValid;
    if ((w.demographics || marks) && m_demo->loadedOnce()) {
        // Marks alone write nothing typed on the demographics.
        const bool whole = !m_demo->existed() && (m_demo->changed() || w.wholeDemographics || marks);
        // Without the demographics flag the edit starts with table and key only, so a validation
        // of the report carries no typed patient details along with it.
        db::RowEdit d = w.demographics ? RowEditOf(*m_demo, whole) : db::RowEdit{m_demo->table(), m_demo->key()};
        d.existed = m_demo->existed();
        // A mark needs a Demographics row to sit on. When none is stored, the full row is built
        // even though only the mark was asked for.
        if (!w.demographics && !d.existed)
            d = RowEditOf(*m_demo, true);
        const CaseDemographics e = demographicsEntry();
        const auto changedBox = [&](QWidget* box) { return BoxNamedChanged(*m_demo, box->objectName()); };
        const auto dateValue = [](const QDateTime& v) { return v.isValid() ? QVariant(v) : db::nullDateTime(); };
        const bool dates = w.demographics || whole;
        // Two boxes feed one column, so a change to either the date or the time writes the
        // combined value. For instance, correcting only the time from 09:10 to 09:40 sends
        // SampleDate with the same day and the new time. A save of marks alone on an existing row
        // leaves both date columns out.
        if (whole || (dates && (changedBox(dtSampleDate) || changedBox(tSampleTime))))
            d.set(QStringLiteral("SampleDate"), m_demo->loaded(QStringLiteral("SampleDate")),
                  dateValue(CaseSampleDateTime(e)));
        if (whole || (dates && (changedBox(dtRecDate) || changedBox(tRecTime))))
            d.set(QStringLiteral("RecDate"), m_demo->loaded(QStringLiteral("RecDate")),
                  dateValue(CaseRecDateTime(e, Clock::now())));
        // Writes a mark only when it differs from the one read, or when the row is new. With Valid
        // read as 1, validating again adds no change, while un-validating adds the change from 1
        // to 0.
        const auto mark = [&](const QString& column, bool on) {
            if (!m_demo->existed() || m_demo->loaded(column).toInt() != int(on))
                d.set(column, m_demo->loaded(column), on ? 1 : 0);
        };
        if (w.demographicsValid) {
            mark(QStringLiteral("Valid"), *w.demographicsValid);
            d.set(QStringLiteral("UserName"), m_demo->loaded(QStringLiteral("UserName")), UserName);
        }
        // The mark of a report sits on the Demographics row, in a column of its own for each
        // department; the department on show decides which one is written.
        if (w.reportValid)
            mark(m_shownDept == CaseDept::Cytology ? QStringLiteral("cytovalid") : QStringLiteral("histovalid"),
                 *w.reportValid);
        // Validated details close the row to what was typed on them, not to
        // the report's marks written beside them.
        if (!m_demo->changed())
            d.lock.clear();
        // A validation of the details validates them as they were shown: each
        // one nobody typed into only while it still holds what was read.
        if (w.demographicsValid && *w.demographicsValid && m_demo->existed())
            d.unchanged = UntouchedAsRead(*m_demo);
        s.demographics = d;
    }
    // The demographic comment can travel without the demographics: the report saves set only
    // demographicComment, and it is then stored while the patient's typed details stay unsaved
    // unless their own flag is set too.
    if (w.demographics || w.demographicComment)
        comment(m_demo, txtDemographicComment, QStringLiteral("Demographic"), QStringLiteral("Demographic Comment"));

    // The report of a department: its changed columns, its validation stamps
    // held as loaded unless this save sets them.
    s.histologyLocked = m_histoLocked;
    s.cytologyLocked = m_cytoLocked;
    // The un-validation of a report writes its marks only; what was typed on
    // it waits for a save. Any other save of a validated report sends what
    // was typed, which the store refuses while the report is validated.
    const auto marksOnly = [&](CaseDept dept) {
        // True when the department on show is locked and this save touches its mark, which is the
        // un-validation. With a locked histology report and reportValid false, the report edit
        // holds just the UserName stamp, and neither the bench work nor the comment is added.
        return w.reportValid && dept == m_shownDept && (dept == CaseDept::Cytology ? m_cytoLocked : m_histoLocked);
    };
    const auto report = [&](EditRecord* r, CaseDept dept) {
        const bool stamping = w.reportValid && dept == m_shownDept;
        // Outside an un-validation the changed columns are sent. A report not stored yet goes in
        // whole, but only when something was typed or it is being validated; an untouched empty
        // report does not create a row.
        db::RowEdit e = marksOnly(dept) ? db::RowEdit{r->table(), r->key()}
                                        : RowEditOf(*r, !r->existed() && (r->changed() || stamping));
        e.existed = r->existed();
        // The mark the record carries lives on the case's Demographics row,
        // not in the report's table: the store holds it (histologyLocked).
        e.lock.clear();
        if (stamping) {
            if (*w.reportValid) {
                // The validation time is cut to the minute: 14:35:42 is stored as 14:35:00.
                QDateTime now = Clock::now();
                now.setTime(QTime(now.time().hour(), now.time().minute()));
                e.set(QStringLiteral("ValidDate"), r->loaded(QStringLiteral("ValidDate")), now);
                e.set(QStringLiteral("UserName"), r->loaded(QStringLiteral("UserName")), UserCode);
                // The report validated is the one shown.
                if (r->existed())
                    e.unchanged = UntouchedAsRead(*r);
            } else {
                // Histology un-validation empties who validated; cytology names who un-validated.
                e.set(QStringLiteral("UserName"), r->loaded(QStringLiteral("UserName")),
                      dept == CaseDept::Cytology ? UserCode : QString());
            }
        } else if (r->existed()) {
            // An ordinary save sets neither stamp but names both as they were read. Should another
            // workstation validate the report in between, the stamps no longer agree and the save
            // is refused instead of altering a validated report.
            e.unchanged = {{QStringLiteral("ValidDate"), r->loaded(QStringLiteral("ValidDate"))},
                           {QStringLiteral("UserName"), r->loaded(QStringLiteral("UserName"))}};
        }
        return e;
    };
    if (w.histology && m_histo->loadedOnce()) {
        s.histology = report(m_histo, CaseDept::Histology);
        const HistoWork now = workNow();
        // The bench work is compared as a whole with the copy kept at load. Both versions are
        // passed on, so the store has the earlier state as well as the new one.
        if (!marksOnly(CaseDept::Histology) && !(now == m_workAtLoad))
            s.work = HistoWorkEdit{m_workAtLoad, now};
        if (!marksOnly(CaseDept::Histology))
            comment(m_histo, txtHistoComment, QStringLiteral("Histology"), QStringLiteral("Histology Comment"));
    }
    if (w.cytology && m_cyto->loadedOnce()) {
        s.cytology = report(m_cyto, CaseDept::Cytology);
        if (!marksOnly(CaseDept::Cytology))
            comment(m_cyto, txtCytoComment, QStringLiteral("Cytology"), QStringLiteral("Cytology Comment"));
    }
    // The demographic saves take the comment of the department on show with them, without the rest
    // of its report. The test on the report's own flag keeps the comment from being added twice,
    // since a report save has already appended it above.
    if (w.departmentComment) {
        if (m_shownDept == CaseDept::Cytology && !w.cytology && !marksOnly(CaseDept::Cytology))
            comment(m_cyto, txtCytoComment, QStringLiteral("Cytology"), QStringLiteral("Cytology Comment"));
        else if (m_shownDept == CaseDept::Histology && !w.histology && !marksOnly(CaseDept::Histology))
            comment(m_histo, txtHistoComment, QStringLiteral("Histology"), QStringLiteral("Histology Comment"));
    }
    return s;
}

// Runs a save and tells the user when it fails or is refused; true means it was stored. The caller
// can pass its own write to be used in place of SaveCase. After a refusal refreshAfterRefusal
// reads the affected rows again, with the typing kept. After a success the caller still has to
// call refreshShown, so that the records compare against what is now stored.
bool frmEditHisto::store(const CaseSave& s, const QString& procedure, const QString& failed,
                         const std::function<void()>& write)
{
    const bool ok = SaveOrTell(
        edithistocase::kModule, procedure, QStringLiteral("case"),
        CaseLabel(s.year, CaseNumberOf(s.stored, s.year, s.dept), s.dept),
        [&] {
            try {
                if (write)
                    write();
                else
                    SaveCase(s);
            } catch (const db::ChangedElsewhere& e) {
                // The date and time boxes by their captions.
                QStringList names;
                // Replaces two column names with the captions the user sees, for example
                // "SampleDate" with "Sample Date", whatever their letter case; other names pass
                // through. The list keeps the order of e.columns().
                for (const QString& col : e.columns())
                    names.append(col.compare(QLatin1String("SampleDate"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Sample Date")
                                 : col.compare(QLatin1String("RecDate"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("Received Date")
                                     : col);
                RefuseAs(e, names);
            }
        },
        [&] { refreshAfterRefusal(s); }, {m_demo, m_histo, m_cyto}, failed.isEmpty() ? kSaveFailed : failed);
    // Must be set before the caller's refreshShown: reread lays these writes over the rows of the
    // records it does not read afresh.
    if (ok)
        m_written = s;
    if (ok && s.recordRecent)
        FillMRU();
    return ok;
}

// The save behind the question on leaving. It stores the changed records among the three in one
// CaseSave, so they go to the store together, and false from a failed check or a refused save
// keeps the case on the screen. The patient checks run only when the details changed, so leaving
// after report typing alone does not ask for the sex.
bool frmEditHisto::saveChanged()
{
    const bool demo = m_demo->changed(), histo = m_histo->changed(), cyto = m_cyto->changed();
    if (demo && !demographicsChecksPass())
        return false;
    if (histo && !workAccepted())
        return false;
    if (!storable({m_demo, m_histo, m_cyto}))
        return false;
    SaveWhat w;
    w.demographics = demo;
    w.histology = histo;
    w.cytology = cyto;
    w.recordRecent = demo;
    if (!store(caseSave(w), QStringLiteral("Form_QueryUnload")))
        return false;
    refreshShown({m_demo, m_histo, m_cyto});
    return true;
}

namespace {
namespace edithistocase {
// A row as read with the columns a save wrote over it.
db::Row withWrites(const std::optional<db::Row>& row, const db::RowEdit& written)
{
    QStringList names;
    QList<QVariant> values;
    if (row) {
        for (int i = 0; i < row->count(); ++i)
            names.append(row->name(i));
        values = row->values();
    }
    // Column names are matched without regard to case, and the written value replaces the old one
    // in place. A row with Chart "12" and Ward "A", over which Ward "B" was written, becomes Chart
    // "12", Ward "B"; a written column the row lacks is appended. With no row to start from, the
    // result holds just the written columns.
    for (const db::ColumnChange& c : written.changes) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < names.size() && at < 0; ++i)
            if (names.at(i).compare(c.column, Qt::CaseInsensitive) == 0)
                at = i;
        if (at >= 0) {
            values[at] = c.now;
        } else {
            names.append(c.column);
            values.append(c.now);
        }
    }
    return db::Row(names, values);
}
} // namespace edithistocase
} // namespace

// Call after a successful store() with the records that save covered. They are loaded afresh and
// then count as unchanged; records not named keep their typing and their question on leaving.
void frmEditHisto::refreshShown(std::initializer_list<EditRecord*> saved)
{
    reread(QList<EditRecord*>(saved), {});
}

void frmEditHisto::refreshAfterRefusal(const CaseSave& refused)
{
    // Nothing was written; the records the refused save would have written
    // are read again under the typing, the others keep the rows they read.
    m_written = CaseSave();
    const auto comment = [&](const QString& discipline) {
        return std::any_of(refused.comments.cbegin(), refused.comments.cend(), [&](const CommentEdit& e) {
            return e.discipline.compare(discipline, Qt::CaseInsensitive) == 0;
        });
    };
    // A record is read again when its row was part of the refused save, or when just its comment
    // was. The bench work belongs to the histology record and counts for it.
    QList<EditRecord*> records;
    if (refused.demographics.changed() || comment(QStringLiteral("Demographic")))
        records.append(m_demo);
    if (refused.histology.changed() || refused.work || comment(QStringLiteral("Histology")))
        records.append(m_histo);
    if (refused.cytology.changed() || comment(QStringLiteral("Cytology")))
        records.append(m_cyto);
    reread({}, records);
}

// Brings the records up to date after a save or a refusal and treats them in three ways. Saved
// ones are loaded from the fresh rows, refused ones get the fresh rows under the user's typing,
// and the rest keep the row they were read with plus this save's own writes. Keeping the old row
// matters: with a fresh one, a change made elsewhere would pass as already seen and the next save
// would overwrite it.
void frmEditHisto::reread(const QList<EditRecord*>& saved, const QList<EditRecord*>& refused)
{
    const bool loading = m_loading;
    m_loading = true;
    trap(edithistocase::kModule, QStringLiteral("refreshShown"), [&] {
        if (m_shownNumber.trimmed().isEmpty())
            return;
        const auto plain = [&](EditRecord* r) { return saved.contains(r); };
        // A record neither saved nor refused keeps the row it read, with
        // this save's own writes over it.
        const auto kept = [&](EditRecord* r) { return !plain(r) && !refused.contains(r); };
        const qint64 n = shownStored(m_shownDept);
        const CaseRows before = m_rows;
        m_rows = LoadCaseRows(n);
        // Copied before m_rows.demographics may be set back to the row as read. The validation
        // marks further down need the state stored now, even when the details record itself keeps
        // its old row.
        const std::optional<db::Row> freshDemographics = m_rows.demographics;
        // A kept record's comment stays as read, unless this save wrote it.
        const auto keepComment = [&](EditRecord* r, const QString& discipline) {
            if (!kept(r))
                return;
            const bool written = std::any_of(m_written.comments.cbegin(), m_written.comments.cend(), [&](const CommentEdit& e) {
                return e.discipline.compare(discipline, Qt::CaseInsensitive) == 0;
            });
            if (written)
                return;
            const QString key = discipline.toLower();
            // Puts back the comment as it was read, or takes it out when there was none. A comment
            // added elsewhere in the meantime thus stays unknown to this record, and saving over
            // it can still be noticed.
            if (before.comments.contains(key))
                m_rows.comments.insert(key, before.comments.value(key));
            else
                m_rows.comments.remove(key);
        };
        keepComment(m_demo, QStringLiteral("Demographic"));
        keepComment(m_histo, QStringLiteral("Histology"));
        keepComment(m_cyto, QStringLiteral("Cytology"));
        // The details were neither saved nor refused, so their old row stays the basis for
        // comparison. The writes laid over it cover the case where a report save set a mark on
        // that same row.
        if (kept(m_demo) && m_demo->loadedOnce()) {
            if (m_demo->existed())
                m_rows.demographics = edithistocase::withWrites(before.demographics, m_written.demographics);
            else if (!m_written.demographics.changed() && !m_written.cytology.changed())
                m_rows.demographics = std::nullopt; // none was read, and this save stored none
            // Otherwise the row this save stored (a cytology report's bare row).
        }
        const std::optional<db::Row>& demo = m_rows.demographics;
        if (m_demo->loadedOnce()) {
            const auto own = [&] {
                paintDemographics(demo);
                paintComment(txtDemographicComment, QStringLiteral("Demographic"));
            };
            // The painting comes before load here, as in LoadDemographics. The refused variant
            // hands the painting to reloadKeepingTyped instead, so that the fresh row is shown
            // without losing what the user typed.
            if (plain(m_demo)) {
                own();
                demo ? m_demo->load(*demo) : m_demo->loadAbsent();
            } else {
                m_demo->reloadKeepingTyped(demo.value_or(db::Row()), demo.has_value(), own);
            }
            // Another workstation may have validated the details or opened them again since they
            // were read, so the button and the boxes follow the row now held.
            if (DEMOVAL() && demo) {
                m_demoValidated = (*demo)["Valid"].toBool();
                cmdDemoVal->setText(m_demoValidated ? QStringLiteral("VALID") : QStringLiteral("Validate"));
                Set_Demo(!m_demoValidated);
            }
        }
        // The same refresh for either report. held is the row member of that report and is
        // replaced here, written is what this save stored in its table, and paint fills the parts
        // of the screen the record does not.
        const auto report = [&](EditRecord* r, CaseDept d, std::optional<db::Row>& held, const db::RowEdit& written,
                                const std::function<void(const std::optional<db::Row>&)>& paint) {
            // A report whose tab was never opened has nothing on the screen to refresh, and it
            // will be read when it is first loaded.
            if (!r->loadedOnce())
                return;
            std::optional<db::Row> row;
            // A kept report shows its earlier row with this save's writes over it. It counts as
            // stored if it existed when read or if this save wrote to it; otherwise it stays
            // absent.
            if (kept(r))
                row = r->existed() || written.changed() ? std::optional<db::Row>(edithistocase::withWrites(held, written))
                                                        : std::nullopt;
            else
                row = LoadCaseReportRow(d, shownStored(d), m_shownYear);
            held = row;
            r->setSource(CaseReportTable(d), {{QStringLiteral("SampleID"), shownStored(d)}, {QStringLiteral("Hyear"), m_shownYear}});
            // takeState comes after the painting because paint changes watched boxes, such as the
            // comment, once the row has been loaded. Without it those fills would count as typing.
            if (plain(r)) {
                row ? r->load(*row) : r->loadAbsent();
                paint(row);
                r->takeState();
            } else {
                r->reloadKeepingTyped(row.value_or(db::Row()), row.has_value(), [&] { paint(row); });
            }
            // The report's mark lives on the Demographics row: read again
            // with the report, it is the one the details' record writes over
            // too (an un-validation), though the details keep their row.
            if (!kept(r) && kept(m_demo) && m_demo->loadedOnce() && freshDemographics) {
                const QString column = d == CaseDept::Cytology ? QStringLiteral("cytovalid") : QStringLiteral("histovalid");
                m_demo->keepLoaded(column, (*freshDemographics)[column].value());
            }
        };
        // A kept report's validation mark: as read, or as this save wrote it.
        const auto mark = [&](EditRecord* r, const QString& column, bool asRead, bool readNow) {
            if (!kept(r))
                return readNow;
            // For a kept report, a mark written by this save wins over the one read. With
            // histovalid read as 1 and a save that wrote 0, the report opens; when the save wrote
            // no such mark, it stays as it was.
            const db::ColumnChange* c = m_written.demographics.change(column);
            return c ? c->now.toInt() != 0 : asRead;
        };
        report(m_histo, CaseDept::Histology, m_histoRow, m_written.histology, [&](const std::optional<db::Row>& row) {
            if (!row) {
                // No report stored: its boxes as for a new one.
                t->clear();
                chkNCRI[0]->setChecked(false);
                for (int i = 0; i < 6; ++i)
                    c[size_t(i)]->setCurrentText(QString());
            }
            // A kept record's bench work stays the one read.
            if (!kept(m_histo))
                m_workAtLoad = LoadHistoWork(shownStored(CaseDept::Histology), m_shownYear);
            // The work shown starts again from the loaded state, which paintHistology then
            // displays, so it has to be assigned before that call.
            m_work = m_workAtLoad;
            const bool asRead = m_histoLocked;
            LockRecord(mark(m_histo, QStringLiteral("histovalid"), asRead,
                            !kept(m_histo) && CaseValidityOf(freshDemographics, shownStored(CaseDept::Histology), m_shownYear).histovalid));
            // Has to follow LockRecord: paintHistology reads m_histoLocked to decide whether to
            // name who validated the report.
            paintHistology(row);
            paintComment(txtHistoComment, QStringLiteral("Histology"));
        });
        report(m_cyto, CaseDept::Cytology, m_cytoRow, m_written.cytology, [&](const std::optional<db::Row>& row) {
            if (!row) {
                txtCyto->clear();
                chkNCRI[1]->setChecked(false);
                for (int i : {6, 7, 8, 9, 13})
                    c[size_t(i)]->setCurrentText(QString());
            }
            const bool asRead = m_cytoLocked;
            LockCRecord(mark(m_cyto, QStringLiteral("cytovalid"), asRead,
                             !kept(m_cyto) && CaseValidityOf(freshDemographics, shownStored(CaseDept::Cytology), m_shownYear).cytovalid));
            paintCytology(row);
            paintComment(txtCytoComment, QStringLiteral("Cytology"));
        });
        CheckCC();
    });
    // Put back after trap has returned, so that the flag does not depend on the steps inside
    // having run to their end. The earlier value is restored because a caller may be loading too.
    m_loading = loading;
}

// Shows the comment held in m_rows for a discipline, or empties the box when there is none. It
// reads nothing from the database, so m_rows must be current. The demographic comment is repeated
// in its label.
void frmEditHisto::paintComment(QPlainTextEdit* box, const QString& discipline)
{
    const QString key = discipline.toLower();
    box->setPlainText(m_rows.comments.contains(key) ? ShownLines(m_rows.comments.value(key)["Comment"].toString())
                                                    : QString());
    if (box == txtDemographicComment)
        lblDemographicComment->setText(box->toPlainText());
}

// ------------------------------------------------------------------ demographics

void frmEditHisto::Set_Demo(bool enabled)
{
    // Opens or closes the patient's details; callers pass the opposite of "validated". Disabling a
    // group box disables what it contains, while the single boxes listed below are made read-only,
    // which leaves their text selectable.
    for (QGroupBox* g : {Frame4, Frame5, Frame7})
        g->setEnabled(enabled);
    for (QLineEdit* b : {txtAandE, txtNOPAS, txtName, txtDoB, txtAge, txtSex})
        b->setReadOnly(!enabled);
    statusPanel[3]->setText(enabled ? QStringLiteral("Check Demographics") : QStringLiteral("Demographics Validated"));
    statusPanel[3]->setFrameShadow(enabled ? QFrame::Raised : QFrame::Sunken);
}

// Fills what the record cannot fill by itself: the dates, the time boxes that share a column with
// a date, the chart caption and the status panels. For a new case it also empties the patient's
// boxes, sets the three dates to today and the ward to "GP". The columns of a stored row reach
// their boxes through m_demo.
void frmEditHisto::paintDemographics(const std::optional<db::Row>& row)
{
    const QDate today = Clock::now().date();
    if (!row) {
        // A new case.
        for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
            d->setDate(today);
        for (QLineEdit* b : {txtChart, txtName, taddress[0], taddress[1], txtSex, txtDoB, txtAge, txtAandE, txtNOPAS})
            b->clear();
        for (QComboBox* b : {cmbClinician, cmbGP, cClDetails, cmbHospital})
            b->setCurrentText(QString());
        for (QLabel* l : {lDoB, lAge, lSex})
            l->clear();
        cmbWard->setCurrentText(QStringLiteral("GP"));
        EmptyTimeBox(tSampleTime);
        EmptyTimeBox(tRecTime);
        setChartLabel(QString());
        statusPanel[4]->clear();
        return;
    }
    const db::Row& d = *row;
    setChartLabel(d["Hospital"].toString());
    const QDateTime run = d["RunDate"].isNull() ? QDateTime() : d["RunDate"].toDateTime();
    dtRunDate->setDate(run.isValid() ? run.date() : today);
    statusPanel[4]->setText(Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy")));
    const QDateTime sample = d["SampleDate"].isNull() ? QDateTime() : d["SampleDate"].toDateTime();
    dtSampleDate->setDate(sample.isValid() ? sample.date() : today);
    // A missing sample date leaves today in the date box and an empty time box, so no time is
    // shown that was never stored.
    if (sample.isValid())
        ShowTimeInBox(tSampleTime, sample);
    else
        EmptyTimeBox(tSampleTime);
    const QDateTime rec = d["RecDate"].isNull() ? QDateTime() : d["RecDate"].toDateTime();
    if (rec.isValid()) {
        dtRecDate->setDate(rec.date());
        ShowTimeInBox(tRecTime, rec);
    } else {
        // Without a stored received date the box follows the run date, not today: a case run on
        // the 8th and opened on the 10th shows the 8th, with an empty time.
        dtRecDate->setDate(dtRunDate->date());
        EmptyTimeBox(tRecTime);
    }
    // The NOPAS number is no column of the case: the box is for looking up.
    txtNOPAS->clear();
}

// Reads the case for the number typed and shows its details; a blank number leaves the screen as
// it is. The rows go into m_rows, from which the comments are painted and, for a case just read,
// the report loads take their validation marks. It therefore has to run before those.
void frmEditHisto::LoadDemographics()
{
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    // Start from "not validated", so that a validated case shown before does not pass its state to
    // a new case or to a site that does not validate demographics.
    cmdDemoVal->setText(QStringLiteral("Validate"));
    m_demoValidated = false;
    const qint64 n = storedNumber();
    m_rows = LoadCaseRows(n);
    const std::optional<db::Row>& row = m_rows.demographics;
    m_demo->setSource(QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), n}});
    // Where the laboratory validates demographics, validated details are
    // closed to every save but the un-validation's, also when another
    // workstation validated them after this one read them.
    if (DEMOVAL())
        m_demo->lockWith(QStringLiteral("Valid"));
    // A new case has no mark to go by, so boxes closed by an earlier validated case are opened
    // explicitly.
    if (!row)
        Set_Demo(true);
    paintDemographics(row);
    if (row) {
        // A row without a case year keeps the year typed, so the case stays the one asked for.
        const QString year = (*row)["HYear"].trimmed();
        if (!year.isEmpty())
            txtYear->setText(year);
        m_demo->load(*row);
        if (DEMOVAL()) {
            m_demoValidated = (*row)["Valid"].toBool();
            cmdDemoVal->setText(m_demoValidated ? QStringLiteral("VALID") : QStringLiteral("Validate"));
            Set_Demo(!m_demoValidated);
        }
    } else {
        m_demo->loadAbsent();
    }
    // Done last because painting the dates has lit the buttons through dateChanged, although
    // nobody changed anything.
    m_demoSaveOffered = false;
    bSave->setEnabled(false);
    bSaveHold->setEnabled(false);
}

// The details as the boxes hold them, for the checks and for the combined dates. The number and
// year are those of the case on show, not what stands in the number box, so typing a new number
// without loading it does not redirect a save.
CaseDemographics frmEditHisto::demographicsEntry() const
{
    CaseDemographics e;
    e.SampleID = shownStored(m_shownDept);
    e.HYear = m_shownYear;
    e.PatName = txtName->text();
    e.Age = txtAge->text();
    // Reduced to one capital letter: " male" gives "M", and an empty box gives an empty text.
    e.Sex = txtSex->text().trimmed().left(1).toUpper();
    e.RunDate = dtRunDate->date();
    // A birth date that cannot be read leaves DoB unset in the entry; CDate is not called on it.
    if (IsDate(txtDoB->text()))
        e.DoB = CDate(txtDoB->text()).date();
    e.Addr0 = taddress[0]->text();
    e.Addr1 = taddress[1]->text();
    e.Ward = cmbWard->currentText();
    e.Clinician = cmbClinician->currentText();
    e.GP = cmbGP->currentText();
    e.ClDetails = cClDetails->currentText();
    e.Hospital = cmbHospital->currentText();
    e.Chart = txtChart->text();
    e.RooH = cRooH[0]->isChecked();
    e.SampleDate = dtSampleDate->date();
    e.SampleTime = tSampleTime->text();
    e.RecDate = dtRecDate->date();
    e.RecTime = tRecTime->text();
    return e;
}

// The checks before the details are stored, in this order: the question about a missing sex, the
// required entries, the sample time, and what the columns can hold. Answering Yes to the question
// returns false, so the user can go and enter the sex; No lets the save go on without it. Nothing
// has been written when it returns false.
bool frmEditHisto::demographicsChecksPass(bool askSex)
{
    resetInactivity();
    if (askSex && txtSex->text().trimmed().isEmpty()
        && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
        return false;
    const CaseDemographics e = demographicsEntry();
    const QString refusal = CaseDemographicsRefusal(m_shownNumber, e);
    if (!refusal.isEmpty()) {
        iMsg(refusal, refusal.startsWith(QLatin1String("Must")) ? vbCritical : vbOKOnly);
        return false;
    }
    if (ClassifyTime(e.SampleTime) == TimeBoxState::Invalid) {
        iMsg(QStringLiteral("Invalid Time"), vbExclamation);
        return false;
    }
    return storable({m_demo});
}

// Saves the details and stays on the case. The result is kept outside the trapped block and starts
// as false, so a failed check or an error that ends the block early is reported to the caller as
// not saved.
bool frmEditHisto::SaveDemographics_Click()
{
    bool saved = false;
    trap(edithistocase::kModule, QStringLiteral("SaveDemographics_Click"), [&] {
        if (!demographicsChecksPass())
            return;
        SaveWhat w;
        w.demographics = true;
        w.recordRecent = true;
        saved = store(caseSave(w), QStringLiteral("SaveDemographics_Click"));
        if (saved)
            refreshShown({m_demo});
    });
    return saved;
}

// Turns the validation of the details on or off, depending on the present state. Taking it off
// asks for the user's password first and changes nothing when that fails. Both directions store
// the typed details together with the mark, so what is marked valid is what the screen shows.
void frmEditHisto::cmdDemoVal_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmdDemoVal_Click"), [&] {
        const bool validate = !m_demoValidated;
        if (!validate) {
            const QString typed = iBOX(QStringLiteral("Enter password to unValidate ?"), QStringLiteral("Quorvane"),
                                       QString(), true);
            if (!VerifyUserPassword(typed.toUpper()))
                return;
        }
        // The details are stored, with their checks, with the mark.
        if (!demographicsChecksPass())
            return;
        SaveWhat w;
        w.demographics = true;
        w.demographicsValid = validate;
        w.recordRecent = true;
        if (!store(caseSave(w), QStringLiteral("cmdDemoVal_Click")))
            return;
        refreshShown({m_demo});
        // reread sets the caption and the lock only where DEMOVAL() is on; setting them here as
        // well keeps the button in step with the mark just written in either case.
        cmdDemoVal->setText(validate ? QStringLiteral("VALID") : QStringLiteral("Validate"));
        m_demoValidated = validate;
        Set_Demo(!validate);
        enableDemographicSaves(false);
    });
}

// ------------------------------------------------------------------ reports and comments

void frmEditHisto::LockRecord(bool locked)
{
    // Closes or opens the histology boxes for a validated report and passes the mark to the
    // record. m_histoLocked is also what caseSave hands to the store, and paintHistology reads it,
    // so the flag should be changed through here and not directly.
    m_histoLocked = locked;
    fraNature->setEnabled(!locked);
    for (QGroupBox* g : fraSpec)
        g->setEnabled(!locked);
    txtHistoComment->setReadOnly(locked);
    t->setReadOnly(locked);
    chkNCRI[0]->setEnabled(!locked);
    cmdHVal->setText(locked ? QStringLiteral("VALID") : QStringLiteral("Validate"));
    // Typing left on a report validated since it was read (its save refused)
    // is asked about too: leaving only offers to give it up.
    if (m_histo->loadedOnce()) {
        markReportAsRead(m_histo, QStringLiteral("histovalid"), locked);
        leaveGuard().watch(m_histo);
    }
}

// The case's mark as read goes with the report's record (its lock), whatever
// row of the report's table the record was loaded or read again with.
void frmEditHisto::markReportAsRead(EditRecord* report, const QString& mark, bool locked)
{
    report->keepLoaded(mark, locked ? 1 : 0);
}

void frmEditHisto::LockCRecord(bool locked)
{
    // The cytology counterpart of LockRecord: sets the flag caseSave uses and closes the report,
    // its comment and the case comment. The record takes the mark only once it has been loaded,
    // which is why LoadCyto calls this both before and after loading.
    m_cytoLocked = locked;
    txtCyto->setReadOnly(locked);
    cmdCVal->setText(locked ? QStringLiteral("VALID") : QStringLiteral("Validate"));
    c[13]->setEnabled(!locked);
    Frame3->setEnabled(!locked);
    chkNCRI[1]->setEnabled(!locked);
    txtCytoComment->setReadOnly(locked);
    for (int i = 6; i <= 9; ++i)
        c[size_t(i)]->setEnabled(true);
    if (m_cyto->loadedOnce()) {
        markReportAsRead(m_cyto, QStringLiteral("cytovalid"), locked);
        leaveGuard().watch(m_cyto);
    }
}

void frmEditHisto::paintHistology(const std::optional<db::Row>& row)
{
    // The labels and marks of the report; the bench work as stored.
    QLabel* labels[] = {lblA, lblB, lblC, lblD};
    for (int i = 0; i < 4; ++i)
        labels[i]->clear();
    lblVal->clear();
    statusPanel[5]->clear();
    ssTab1->setTabText(1, QStringLiteral("Histology Work Screen"));
    ssTab1->setTabText(2, QStringLiteral("Histology Report"));
    if (!row) {
        // With no report stored yet, a nature entered with the bench work is offered as the
        // report's nature. A box that already holds text is left alone.
        for (int i = 0; i < 6; ++i)
            if (c[size_t(i)]->currentText().isEmpty() && !m_work.specimens[size_t(i)].nature.isEmpty())
                c[size_t(i)]->setCurrentText(m_work.specimens[size_t(i)].nature);
    } else {
        const db::Row& r = *row;
        static const char* const natures[] = {"NatureOfSpecimen", "natureofspecimenB", "natureofspecimenC",
                                              "natureofspecimenD"};
        for (int i = 0; i < 4; ++i)
            labels[i]->setText(QStringLiteral("%1: ").arg(QChar('A' + i)) + r[QLatin1String(natures[i])].toString());
        if (!r["ValidDate"].isNull())
            statusPanel[5]->setText(QStringLiteral("Validated on ") +
                                    Format(r["ValidDate"].toDateTime(), QStringLiteral("dd/mmm/yyyy hh:mm")));
        // The angle brackets on a tab tell the user that something is stored behind it; here it is
        // the report row, further down the bench work.
        ssTab1->setTabText(2, QStringLiteral("<< Histology Report >>"));
        if (m_histoLocked)
            lblVal->setText(QStringLiteral("Validated by ") + r["UserName"].toString());
    }
    bool stored = false;
    for (int i = 0; i < 6; ++i) {
        // The bench work counts as present as soon as one of the six specimens has a nature. The
        // loop still visits them all, since each specimen has to be shown.
        stored = stored || !m_work.specimens[size_t(i)].nature.isEmpty();
        showSpecimen(i);
    }
    lblStatus->setText(m_work.status);
    if (stored)
        ssTab1->setTabText(1, QStringLiteral("<< Histology Work Screen >>"));
}

// Reads and shows the histology report of the case on show. The boxes are cleared first, so a
// screen without a case ends up empty. Order matters from there on: the mark, the bench work, the
// row, the painting, and finally takeState.
void frmEditHisto::LoadHisto(bool caseJustRead)
{
    ssTab1->setTabText(1, QStringLiteral("Histology Work Screen"));
    ssTab1->setTabText(2, QStringLiteral("Histology Report"));
    chkNCRI[0]->setChecked(false);
    ClearAll();
    for (int i = 0; i < 3; ++i)
        c[size_t(i)]->setCurrentText(QString());
    Clear_HistoWork();
    if (noCaseShown())
        return;
    const qint64 n = shownStored(CaseDept::Histology);
    const QString y = m_shownYear;
    // Right after the case was read, its row in m_rows gives the mark without another query. When
    // the report is opened later, the mark is read afresh, because the report may have been
    // validated since.
    LockRecord((caseJustRead ? CaseValidityOf(m_rows.demographics, n, y) : LoadCaseValidity(n, y)).histovalid);
    m_workAtLoad = LoadHistoWork(n, y);
    m_work = m_workAtLoad;
    const std::optional<db::Row> row = LoadCaseReportRow(CaseDept::Histology, n, y);
    m_histoRow = row;
    m_histo->setSource(QStringLiteral("HistoResults"), {{QStringLiteral("SampleID"), n}, {QStringLiteral("Hyear"), y}});
    row ? m_histo->load(*row) : m_histo->loadAbsent();
    // Called a second time because the record was not loaded at the first call. Now the mark from
    // the Demographics row can be added to it, which the HistoResults row just loaded does not
    // supply.
    LockRecord(m_histoLocked); // watched unless validated
    paintHistology(row);
    paintComment(txtHistoComment, QStringLiteral("Histology"));
    // Makes what is shown now the state to compare with. The painting may have filled natures from
    // the bench work and has set the comment, and neither should count as a change by the user.
    m_histo->takeState();
    enableHistoSaves(false);
}

void frmEditHisto::paintCytology(const std::optional<db::Row>& row)
{
    statusPanel[5]->clear();
    if (row && !(*row)["ValidDate"].isNull())
        statusPanel[5]->setText(Format((*row)["ValidDate"].toDateTime(), QStringLiteral("dd/mmm/yyyy hh:mm")));
}

// Follows the same order as LoadHisto, without bench work: clear, read the mark, load the row,
// apply the lock again, paint, and take the state last so that the painted comment does not count
// as typing.
void frmEditHisto::LoadCyto(bool caseJustRead)
{
    statusPanel[5]->clear();
    ssTab1->setTabText(1, QStringLiteral("Histology Work Screen"));
    chkNCRI[1]->setChecked(false);
    ClearAll();
    c[13]->setCurrentText(QString());
    if (noCaseShown())
        return;
    const qint64 n = shownStored(CaseDept::Cytology);
    const QString y = m_shownYear;
    LockCRecord((caseJustRead ? CaseValidityOf(m_rows.demographics, n, y) : LoadCaseValidity(n, y)).cytovalid);
    const std::optional<db::Row> row = LoadCaseReportRow(CaseDept::Cytology, n, y);
    m_cytoRow = row;
    // The case's load looked for no cytology report before this read.
    if (caseJustRead && row && !y.trimmed().isEmpty() && DEPTCYTO() && mode() == CaseDept::Cytology)
        markCytologyReport();
    m_cyto->setSource(QStringLiteral("CytoResults"), {{QStringLiteral("SampleID"), n}, {QStringLiteral("Hyear"), y}});
    row ? m_cyto->load(*row) : m_cyto->loadAbsent();
    LockCRecord(m_cytoLocked);
    paintCytology(row);
    paintComment(txtCytoComment, QStringLiteral("Cytology"));
    m_cyto->takeState();
}

// Shows the three comments from the rows already in m_rows. They are emptied beforehand so that a
// screen without a case keeps nothing from the one before.
void frmEditHisto::LoadComments()
{
    for (QPlainTextEdit* b : {txtDemographicComment, txtHistoComment, txtCytoComment})
        b->clear();
    lblDemographicComment->clear();
    if (noCaseShown())
        return;
    // Shown whole, as stored.
    paintComment(txtDemographicComment, QStringLiteral("Demographic"));
    paintComment(txtHistoComment, QStringLiteral("Histology"));
    paintComment(txtCytoComment, QStringLiteral("Cytology"));
}

void frmEditHisto::FillMRU()
{
    const QStringList keys = ReadRecentCases(UserCode);
    cMRU->clear();
    cMRU->addItems(keys);
    // Adding entries selects the first one by itself. Taking the choice away keeps the box from
    // naming a case that is not the one on show.
    if (!keys.isEmpty())
        cMRU->setCurrentIndex(-1);
}

// Moves on to the next number and loads it. True means the screen has moved, false that the user
// chose to stay or the save offered by the question was refused; callers use this to leave the
// screen as it is.
bool frmEditHisto::nextCase(bool ask)
{
    // What the save that moves on did not store (a report typed on another
    // tab, the patient's details) is asked about first; a refused save keeps
    // the case on show.
    if (ask && !leaveGuard().mayLeave())
        return false;
    // Counts on from the case on show and not from the text in the number box: after case "1204"
    // the box gets "1205", even if something else was typed there in the meantime.
    txtSampleID->setText(QString::number(qint64(Val(m_shownNumber)) + 1));
    LoadAllDetails();
    return true;
}

// Stores the histology report, with the patient's details if they changed, and goes on to the next
// case. The two buttons wired to it behave the same, so the index is not used.
void frmEditHisto::cmdSaveHisto_Click(int index)
{
    Q_UNUSED(index);
    trap(edithistocase::kModule, QStringLiteral("cmdSaveHisto_Click"), [&] {
        const bool demo = m_demo->changed();
        if (demo && ClassifyTime(tSampleTime->text()) == TimeBoxState::Invalid) {
            iMsg(QStringLiteral("Invalid Time"), vbExclamation);
            return;
        }
        if (!workAccepted() || !storable({m_demo, m_histo}))
            return;
        SaveWhat w;
        w.demographics = demo;
        w.histology = true;
        w.demographicComment = true;
        if (!store(caseSave(w), QStringLiteral("cmdSaveHisto_Click")))
            return;
        enableDemographicSaves(false);
        enableHistoSaves(false);
        // Has to come before nextCase: the question on leaving looks at the records, and without
        // the refresh the changes just stored would still count as unsaved.
        refreshShown({m_demo, m_histo});
        // If the user stays on the case, the tab and the Save buttons are left alone, so whatever
        // is still unsaved can be stored. The focus goes to the number box in both cases.
        if (nextCase()) {
            ssTab1->setCurrentIndex(0);
            disableAllSaves();
        }
        txtSampleID->setFocus();
    });
}

// Stores the report and stays on the case. Patient details typed meanwhile are not stored with it
// and remain marked as changed.
void frmEditHisto::cmdSaveHHold_Click(int index)
{
    Q_UNUSED(index);
    trap(edithistocase::kModule, QStringLiteral("cmdSaveHHold_Click"), [&] {
        if (!workAccepted() || !storable({m_histo}))
            return;
        SaveWhat w;
        w.histology = true;
        // The demographic comment goes with the report's, as the comments' save stores both.
        w.demographicComment = true;
        if (!store(caseSave(w), QStringLiteral("cmdSaveHHold_Click")))
            return;
        // Only the histology record is loaded afresh. The demographic comment this save may have
        // written is still picked up, because reread leaves a comment found in m_written as it was
        // read just now.
        refreshShown({m_histo});
        enableHistoSaves(false);
        txtSampleID->setFocus();
    });
}

// Stores the cytology report, with the patient's details if they changed, and moves on to the next
// case. The case joins the recent list only when its details were part of the save.
void frmEditHisto::cmdSaveCyto_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmdSaveCyto_Click"), [&] {
        // The patient's details typed with the report are stored with it, as
        // the histology save does: a report never goes in beside a name lost.
        const bool demo = m_demo->changed();
        if (demo && ClassifyTime(tSampleTime->text()) == TimeBoxState::Invalid) {
            iMsg(QStringLiteral("Invalid Time"), vbExclamation);
            return;
        }
        if (!storable({m_demo, m_cyto}))
            return;
        SaveWhat w;
        w.demographics = demo;
        w.cytology = true;
        w.demographicComment = true;
        w.recordRecent = demo;
        if (!store(caseSave(w), QStringLiteral("cmdSaveCyto_Click")))
            return;
        enableDemographicSaves(false);
        enableCytoSaves(false);
        refreshShown({m_demo, m_cyto});
        nextCase();
    });
}

// Stores the cytology report without leaving the case or touching the patient's typed details;
// only the cytology record is refreshed, so other unsaved typing survives.
void frmEditHisto::cmdSaveCHold_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmdSaveCHold_Click"), [&] {
        if (!storable({m_cyto}))
            return;
        SaveWhat w;
        w.cytology = true;
        w.demographicComment = true;
        if (!store(caseSave(w), QStringLiteral("cmdSaveCHold_Click")))
            return;
        refreshShown({m_cyto});
        enableCytoSaves(false);
    });
}

void frmEditHisto::bSave_Click()
{
    trap(edithistocase::kModule, QStringLiteral("bSave_Click"), [&] {
        SaveInc_Click();
    });
}

// Saves the details and moves on to the next number. On top of the shared checks, a case with a
// name needs a ward, and a ward of "GP" in any letter case needs a GP. A case without a name
// passes this block and is left to demographicsChecksPass.
void frmEditHisto::SaveInc_Click()
{
    resetInactivity();
    if (txtSex->text().trimmed().isEmpty()
        && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
        return;
    if (noCaseShown()) {
        iMsg(QStringLiteral("Must have Lab Number."), vbCritical);
        return;
    }
    if (!txtName->text().trimmed().isEmpty()) {
        if (cmbWard->currentText().trimmed().isEmpty()) {
            iMsg(QStringLiteral("Must have Ward entry."), vbCritical);
            return;
        }
        if (cmbWard->currentText().trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0
            && cmbGP->currentText().trimmed().isEmpty()) {
            iMsg(QStringLiteral("Must have GP entry."), vbCritical);
            return;
        }
    }
    if (!demographicsChecksPass())
        return;
    SaveWhat w;
    w.demographics = true;
    // The comment of the department on show is stored with the details; its report is not. If
    // report text is still unsaved, nextCase asks about it before the screen moves on.
    w.departmentComment = true;
    w.recordRecent = true;
    if (!store(caseSave(w), QStringLiteral("SaveInc_Click")))
        return;
    enableDemographicSaves(false);
    refreshShown({m_demo});
    nextCase();
    txtSampleID->setFocus();
}

// Like SaveInc_Click, but the case stays on the screen and the name, ward and GP block of that
// method is not run; the checks are those of demographicsChecksPass.
void frmEditHisto::bSaveHold_Click()
{
    trap(edithistocase::kModule, QStringLiteral("bSaveHold_Click"), [&] {
        if (!demographicsChecksPass())
            return;
        SaveWhat w;
        w.demographics = true;
        w.departmentComment = true;
        w.recordRecent = true;
        if (!store(caseSave(w), QStringLiteral("bSaveHold_Click")))
            return;
        enableDemographicSaves(false);
        refreshShown({m_demo});
        txtSampleID->setFocus();
    });
}

} // namespace qv
