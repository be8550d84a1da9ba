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
#include "frame/widgets/Openers.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/frmDemogCheck.h"
#include "histology/CaseFeed.h"
#include "histology/screens/frmEditHisto.h"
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
const QString kSaveFailed = QStringLiteral("The case could not be saved. Nothing was stored.");

namespace edithistocase {
void setColours(QWidget* w, const QColor& back, const QColor& fore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::ButtonText, fore);
    w->setPalette(p);
}

void normalColours(QWidget* w)
{
    w->setPalette(QPalette());
}
} // namespace edithistocase

QString siteName()
{
    return initial2upper(HospName[0]);
}

} // namespace

// ------------------------------------------------------------------ wiring

void frmEditHisto::wire()
{
    for (QObject* o : std::initializer_list<QObject*>{txtSampleID, txtYear, lblDisp, lblChartNumber, txtChart, txtAandE,
                                                       txtNOPAS, txtName, txtDoB, txtSex, cmbWard, cmbGP, cmbClinician,
                                                       cClDetails, taddress[0], taddress[1], txtDemographicComment,
                                                       t, txtHistoComment, txtCyto, txtCytoComment, cmbHospital})
        o->installEventFilter(this);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13})
        c[size_t(i)]->installEventFilter(this);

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
    const auto markDemo = [this] { enableDemographicSaves(true); };
    for (QComboBox* b : {cmbWard, cmbClinician, cClDetails})
        connect(b, qOverload<int>(&QComboBox::activated), this, markDemo);
    connect(cmbGP, qOverload<int>(&QComboBox::activated), this, [this] {
        resetInactivity();
        cmbWard->setCurrentText(QStringLiteral("GP"));
        enableDemographicSaves(true);
    });
    connect(cmbGP, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_loading && !text.trimmed().isEmpty())
            cmbWard->setCurrentText(QStringLiteral("GP"));
    });
    connect(cmbHospital, qOverload<int>(&QComboBox::activated), this, [this] { cmbHospital_Click(); });
    for (QRadioButton* r : cRooH)
        connect(r, &QRadioButton::clicked, this, markDemo);
    for (QLineEdit* tm : {tSampleTime, tRecTime})
        connect(tm, &QLineEdit::textEdited, this, markDemo);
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
            const QString original = QString(cmbWard->currentText() + QLatin1Char(' ') + cmbClinician->currentText() +
                                             QLatin1Char(' ') + cmbGP->currentText())
                                         .trimmed();
            callOpener(HistologySideScreens::copyTo, *this, storedNumber(), original);
            CheckCC();
        });
    });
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
    connect(cmdViewMicroRep, &QPushButton::clicked, this, [this] {
        callOpener(HistologySideScreens::storedReports, storedNumber(CaseDept::Cytology), QStringLiteral("Y"));
    });
    enableForOpener(cmdViewHistoRep, HistologySideScreens::storedReports);
    connect(cmdViewHistoRep, &QPushButton::clicked, this, [this] {
        callOpener(HistologySideScreens::storedReports, storedNumber(CaseDept::Histology), QStringLiteral("P"));
    });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bPrintHold, &QPushButton::clicked, this, [this] { bPrintHold_Click(); });
    connect(udNoCopies_up, &QToolButton::clicked, this, [this] { udNoCopies_Click(true); });
    connect(udNoCopies_down, &QToolButton::clicked, this, [this] { udNoCopies_Click(false); });
    bViewBB->setEnabled(false);

    // Reports.
    for (int i = 0; i < 2; ++i) {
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

bool frmEditHisto::eventFilter(QObject* watched, QEvent* e)
{
    const bool key = e->type() == QEvent::KeyPress;
    auto* k = key ? static_cast<QKeyEvent*>(e) : nullptr;
    const bool typed = k && !k->text().isEmpty() && !(k->modifiers() & Qt::AltModifier);
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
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
        if (reportShortcut(k))
            return true;
        for (int i = 0; i < 6; ++i)
            if (watched == tInput[size_t(i)]) {
                tInput_KeyDown(i, k->key());
                if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F6 || k->key() == Qt::Key_F7)
                    return true;
            }
        if (watched == txtSex && typed) {
            txtSex_Click();
            return true;
        }
        if (watched == txtDemographicComment) {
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
            if (box->isReadOnly())
                return k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3;
            const bool histo = box == txtHistoComment;
            if (typed || k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3)
                (histo ? enableHistoSaves(true) : enableCytoSaves(true));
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
        } else if (watched == cMRU) {
            return true;
        }
    }
    return Screen::eventFilter(watched, e);
}

// ------------------------------------------------------------------ lists and look-ups

void frmEditHisto::FillLists()
{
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
    for (int i = 0; i <= 9; ++i) {
        c[size_t(i)]->clear();
        c[size_t(i)]->addItems(i <= 5 ? histoNatures : cytoNatures);
    }
    for (QComboBox* b : {cmbHospital, cClDetails, c[13], c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]})
        b->setCurrentIndex(-1);
}

PatientControls frmEditHisto::patientControls()
{
    return PatientControlsOf(*this);
}

void frmEditHisto::setChartLabel(const QString& hospital)
{
    if (hospital.trimmed().isEmpty()) {
        lblChartNumber->setText(siteName() + QStringLiteral(" Chart #"));
        edithistocase::normalColours(lblChartNumber);
        return;
    }
    lblChartNumber->setText(hospital.trimmed() + QStringLiteral(" Chart #"));
    if (hospital.trimmed().compare(HospName[0].trimmed(), Qt::CaseInsensitive) == 0)
        edithistocase::normalColours(lblChartNumber);
    else
        edithistocase::setColours(lblChartNumber, Qt::red, Qt::yellow);
}

void frmEditHisto::lblChartNumber_Click()
{
    trap(edithistocase::kModule, QStringLiteral("lblChartNumber_Click"), [&] {
        if (lblChartNumber->text().contains(HospName[0]))
            edithistocase::normalColours(lblChartNumber);
        else
            edithistocase::setColours(lblChartNumber, Qt::red, Qt::yellow);
        if (!txtChart->text().trimmed().isEmpty()) {
            LoadPatientFromChart(*this);
            enableDemographicSaves(true);
        }
    });
}

void frmEditHisto::txtChart_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtChart_LostFocus"), [&] {
        if (txtChart->text().trimmed().isEmpty() || !txtName->text().trimmed().isEmpty())
            return;
        LoadPatientFromChart(*this);
        bViewBB->setEnabled(false);
        if (txtName->text().trimmed().isEmpty())
            LoadDemo(txtChart->text());
    });
}

void frmEditHisto::txtAandE_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtAandE_LostFocus"), [&] {
        if (txtName->text().trimmed().isEmpty())
            LoadDemo(txtAandE->text().trimmed());
    });
}

void frmEditHisto::txtNOPAS_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtNOPAS_LostFocus"), [&] {
        if (txtName->text().trimmed().isEmpty())
            LoadDemo(txtNOPAS->text());
    });
}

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
    txtChart->setText(p->Chart);
    txtAandE->setText(p->AandE);
    txtNOPAS->setText(p->NOPAS);
    txtName->setText(p->PatName);
    txtDoB->setText(p->DoB);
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
        if (txtName->isReadOnly())
            return;
        QString name = txtName->text(), sex = txtSex->text();
        NameLostFocus(name, sex);
        txtName->setText(name);
        txtSex->setText(sex);
    });
}

void frmEditHisto::txtDoB_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("txtDoB_LostFocus"), [&] {
        if (txtDoB->isReadOnly())
            return;
        const QString d = Convert62Date(txtDoB->text(), 2, Clock::now());
        if (IsDate(d))
            txtDoB->setText(Format(CDate(d), QStringLiteral("dd/mm/yyyy")));
        else
            txtDoB->setText(d);
        txtAge->setText(CalcAge(txtDoB->text(), Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
    });
}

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
        if (cmbWard->currentText().trimmed().isEmpty())
            cmbWard->setCurrentText(QStringLiteral("GP"));
        else
            cmbWard->setCurrentText(KnownWard(cmbWard->currentText(), cmbHospital->currentText()));
    });
}

void frmEditHisto::cmbGP_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("cmbGP_LostFocus"), [&] {
        cmbGP->setCurrentText(QueryKnown(QStringLiteral("GP"), cmbGP->currentText(), cmbHospital->currentText()));
    });
}

void frmEditHisto::cmbClinician_LostFocus()
{
    trap(edithistocase::kModule, QStringLiteral("cmbClinician_LostFocus"), [&] {
        resetInactivity();
        cmbClinician->setCurrentText(
            QueryKnown(QStringLiteral("Clin"), cmbClinician->currentText(), cmbHospital->currentText()));
    });
}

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
        const QString typed = cClDetails->currentText().trimmed();
        if (typed.isEmpty())
            return;
        const QString code = ListCodeFor(QStringLiteral("CD"), typed);
        if (!code.isEmpty())
            cClDetails->setCurrentText(ListText(QStringLiteral("CD"), code));
    });
}

void frmEditHisto::taddress_LostFocus(int index)
{
    taddress[size_t(index)]->setText(ProperCase(taddress[size_t(index)]->text()));
    SetWardClinGP();
}

void frmEditHisto::SetWardClinGP()
{
    trap(edithistocase::kModule, QStringLiteral("SetWardClinGP"), [&] {
        lAddWardGP->setText(AddressWardGPLine(taddress[0]->text(), taddress[1]->text(), cmbWard->currentText(),
                                              cmbGP->currentText(), cmbClinician->currentText()));
    });
}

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
        if (txtDemographicComment->toPlainText().trimmed().isEmpty())
            return;
        const QString text = NormaliseListWords(txtDemographicComment->toPlainText(), QStringLiteral("DE"));
        const bool dirty = bSave->isEnabled();
        txtDemographicComment->setPlainText(text);
        lblDemographicComment->setText(text);
        enableDemographicSaves(dirty);
    });
}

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
        if (d == dtRecDate && !bSave->isEnabled()) {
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
            const QDate d = dtRunDate->date() < today ? dtRunDate->date() : today;
            (index == 1 ? dtSampleDate : dtRecDate)->setDate(d);
        }
        enableDemographicSaves(true);
    });
}

void frmEditHisto::CheckCC()
{
    trap(edithistocase::kModule, QStringLiteral("CheckCC"), [&] {
        QFont f = cmdCopyTo->font();
        cmdCopyTo->setText(QStringLiteral("cc"));
        f.setBold(false);
        cmdCopyTo->setFont(f);
        edithistocase::normalColours(cmdCopyTo);
        if (txtSampleID->text().trimmed().isEmpty())
            return;
        if (HasCopyRecipients(storedNumber())) {
            cmdCopyTo->setText(QStringLiteral("++ cc ++"));
            f.setBold(true);
            cmdCopyTo->setFont(f);
            edithistocase::setColours(cmdCopyTo, QColor(255, 128, 128), Qt::black);
        }
    });
}

// ------------------------------------------------------------------ demographics

void frmEditHisto::Set_Demo(bool enabled)
{
    for (QGroupBox* g : {Frame4, Frame5, Frame7})
        g->setEnabled(enabled);
    for (QLineEdit* b : {txtAandE, txtNOPAS, txtName, txtDoB, txtAge, txtSex})
        b->setReadOnly(!enabled);
    statusPanel[3]->setText(enabled ? QStringLiteral("Check Demographics") : QStringLiteral("Demographics Validated"));
    statusPanel[3]->setFrameShadow(enabled ? QFrame::Raised : QFrame::Sunken);
}

void frmEditHisto::LoadDemographics()
{
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    cmdDemoVal->setText(QStringLiteral("Validate"));
    m_demoValidated = false;
    const QDate today = Clock::now().date();
    const auto row = LoadCaseDemographics(storedNumber());
    if (!row) {
        Set_Demo(true);
        for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
            d->setDate(today);
        for (QLineEdit* b : {txtChart, txtName, taddress[0], taddress[1], txtSex, txtDoB, txtAge, txtAandE, txtNOPAS})
            b->clear();
        for (QComboBox* b : {cmbClinician, cmbGP, cClDetails, cmbHospital})
            b->setCurrentText(QString());
        txtDemographicComment->clear();
        for (QLabel* l : {lDoB, lAge, lSex})
            l->clear();
        cmbWard->setCurrentText(QStringLiteral("GP"));
        EmptyTimeBox(tSampleTime);
        EmptyTimeBox(tRecTime);
        setChartLabel(QString());
        statusPanel[4]->clear();
    } else {
        const CaseDemographicsRow& d = *row;
        setChartLabel(d.Hospital);
        dtRunDate->setDate(d.RunDate.isValid() ? d.RunDate.date() : today);
        statusPanel[4]->setText(Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy")));
        // A row without a case year keeps the year typed, so the case stays the one asked for.
        if (!d.HYear.isEmpty())
            txtYear->setText(d.HYear);
        if (d.RooH)
            cRooH[*d.RooH ? 0 : 1]->setChecked(true);
        txtChart->setText(d.Chart);
        txtName->setText(d.PatName);
        taddress[0]->setText(d.Addr0);
        taddress[1]->setText(d.Addr1);
        cmbHospital->setCurrentText(d.Hospital.trimmed().isEmpty() ? siteName() : d.Hospital);
        const QString sex = d.Sex.trimmed().toUpper().left(1);
        txtSex->setText(sex == QLatin1String("M")   ? QStringLiteral("Male")
                        : sex == QLatin1String("F") ? QStringLiteral("Female")
                                                    : QString());
        txtDoB->setText(d.DoB.isValid() ? Format(d.DoB, QStringLiteral("dd/mm/yyyy")) : QString());
        txtAge->setText(d.Age);
        cmbClinician->setCurrentText(d.Clinician);
        cmbGP->setCurrentText(d.GP);
        cmbWard->setCurrentText(d.Ward);
        cClDetails->setCurrentText(d.ClDetails);
        dtSampleDate->setDate(d.SampleDate.isValid() ? d.SampleDate.date() : today);
        if (d.SampleDate.isValid())
            ShowTimeInBox(tSampleTime, d.SampleDate);
        else
            EmptyTimeBox(tSampleTime);
        if (d.RecDate.isValid()) {
            dtRecDate->setDate(d.RecDate.date());
            ShowTimeInBox(tRecTime, d.RecDate);
        } else {
            dtRecDate->setDate(dtRunDate->date());
            EmptyTimeBox(tRecTime);
        }
        if (DEMOVAL()) {
            cmdDemoVal->setText(d.Valid ? QStringLiteral("VALID") : QStringLiteral("Validate"));
            m_demoValidated = d.Valid;
            Set_Demo(!d.Valid);
        }
    }
    bSave->setEnabled(false);
    bSaveHold->setEnabled(false);
    CheckCC();
}

CaseDemographics frmEditHisto::demographicsEntry() const
{
    CaseDemographics e;
    e.SampleID = storedNumber();
    e.HYear = txtYear->text();
    e.PatName = txtName->text();
    e.Age = txtAge->text();
    e.Sex = txtSex->text().trimmed().left(1).toUpper();
    e.RunDate = dtRunDate->date();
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

bool frmEditHisto::demographicsChecksPass(bool askSex)
{
    resetInactivity();
    if (askSex && txtSex->text().trimmed().isEmpty()
        && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
        return false;
    const CaseDemographics e = demographicsEntry();
    const QString refusal = CaseDemographicsRefusal(txtSampleID->text(), e);
    if (!refusal.isEmpty()) {
        iMsg(refusal, refusal.startsWith(QLatin1String("Must")) ? vbCritical : vbOKOnly);
        return false;
    }
    if (ClassifyTime(e.SampleTime) == TimeBoxState::Invalid) {
        iMsg(QStringLiteral("Invalid Time"), vbExclamation);
        return false;
    }
    return true;
}

bool frmEditHisto::SaveDemographics_Click()
{
    bool saved = false;
    trap(edithistocase::kModule, QStringLiteral("SaveDemographics_Click"), [&] {
        if (!demographicsChecksPass())
            return;
        CaseSave s = caseSave(mode());
        s.demographics = demographicsEntry();
        s.recordRecent = true;
        saved = runSave(s);
    });
    return saved;
}

void frmEditHisto::cmdDemoVal_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmdDemoVal_Click"), [&] {
        const bool validate = cmdDemoVal->text() != QLatin1String("VALID");
        if (!validate) {
            const QString typed = iBOX(QStringLiteral("Enter password to unValidate ?"), QStringLiteral("Quorvane"),
                                       QString(), true);
            if (!VerifyUserPassword(typed.toUpper()))
                return;
        }
        // The details are stored, with their checks, before the mark changes.
        if (!demographicsChecksPass())
            return;
        CaseSave s = caseSave(mode());
        s.demographics = demographicsEntry();
        s.demographicsValid = validate;
        s.recordRecent = true;
        if (!runSave(s))
            return;
        cmdDemoVal->setText(validate ? QStringLiteral("VALID") : QStringLiteral("Validate"));
        m_demoValidated = validate;
        Set_Demo(!validate);
        enableDemographicSaves(false);
    });
}

// ------------------------------------------------------------------ reports and comments

void frmEditHisto::LockRecord(bool locked)
{
    m_histoLocked = locked;
    fraNature->setEnabled(!locked);
    for (QGroupBox* g : fraSpec)
        g->setEnabled(!locked);
    txtHistoComment->setReadOnly(locked);
    t->setReadOnly(locked);
    chkNCRI[0]->setEnabled(!locked);
    cmdHVal->setText(locked ? QStringLiteral("VALID") : QStringLiteral("Validate"));
}

void frmEditHisto::LockCRecord(bool locked)
{
    m_cytoLocked = locked;
    txtCyto->setReadOnly(locked);
    cmdCVal->setText(locked ? QStringLiteral("VALID") : QStringLiteral("Validate"));
    c[13]->setEnabled(!locked);
    Frame3->setEnabled(!locked);
    chkNCRI[1]->setEnabled(!locked);
    txtCytoComment->setReadOnly(locked);
    for (int i = 6; i <= 9; ++i)
        c[size_t(i)]->setEnabled(true);
}

void frmEditHisto::LoadHisto()
{
    ssTab1->setTabText(1, QStringLiteral("Histology Work Screen"));
    ssTab1->setTabText(2, QStringLiteral("Histology Report"));
    chkNCRI[0]->setChecked(false);
    ClearAll();
    m_histocomment.clear();
    for (int i = 0; i < 3; ++i)
        c[size_t(i)]->setCurrentText(QString());
    if (!txtSampleID->text().trimmed().isEmpty()) {
        const qint64 n = storedNumber(CaseDept::Histology);
        const QString y = txtYear->text();
        const bool valid = LoadCaseValidity(n, y).histovalid;
        LockRecord(valid);
        Clear_HistoWork();
        if (const auto r = LoadHistoReport(n, y)) {
            m_histocomment = r->histocomment;
            for (int i = 0; i < 6; ++i)
                c[size_t(i)]->setCurrentText(r->nature[size_t(i)]);
            QLabel* labels[] = {lblA, lblB, lblC, lblD};
            for (int i = 0; i < 4; ++i)
                labels[i]->setText(QStringLiteral("%1: ").arg(QChar('A' + i)) + r->nature[size_t(i)]);
            t->setPlainText(r->historeport);
            if (r->ValidDate.isValid())
                statusPanel[5]->setText(QStringLiteral("Validated on ") +
                                        Format(r->ValidDate, QStringLiteral("dd/mmm/yyyy hh:mm")));
            chkNCRI[0]->setChecked(r->ncri);
            ssTab1->setTabText(2, QStringLiteral("<< Histology Report >>"));
            if (valid)
                lblVal->setText(QStringLiteral("Validated by ") + r->UserName);
        }
        LoadHistoWorkTab();
    } else {
        Clear_HistoWork();
    }
    enableHistoSaves(false);
}

void frmEditHisto::LoadCyto()
{
    statusPanel[5]->clear();
    ssTab1->setTabText(1, QStringLiteral("Histology Work Screen"));
    chkNCRI[1]->setChecked(false);
    ClearAll();
    c[13]->setCurrentText(QString());
    const qint64 n = storedNumber(CaseDept::Cytology);
    const QString y = txtYear->text();
    LockCRecord(LoadCaseValidity(n, y).cytovalid);
    if (const auto r = LoadCytoReport(n, y)) {
        c[13]->setCurrentText(r->cytocomment);
        for (int i = 0; i < 4; ++i)
            c[size_t(6 + i)]->setCurrentText(r->nature[size_t(i)]);
        txtCyto->setPlainText(r->cytoreport);
        if (r->ValidDate.isValid())
            statusPanel[5]->setText(Format(r->ValidDate, QStringLiteral("dd/mmm/yyyy hh:mm")));
        if (r->ncri)
            chkNCRI[1]->setChecked(*r->ncri);
    }
}

void frmEditHisto::LoadComments()
{
    txtDemographicComment->clear();
    lblDemographicComment->clear();
    txtHistoComment->clear();
    txtCytoComment->clear();
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    const CaseComments cc = LoadCaseComments(storedNumber());
    txtDemographicComment->setPlainText(cc.demographic);
    lblDemographicComment->setText(cc.demographic);
    txtHistoComment->setPlainText(cc.histology);
    txtCytoComment->setPlainText(cc.cytology);
}

HistoReport frmEditHisto::histoReportEntry() const
{
    HistoReport r;
    r.histocomment = m_histocomment;
    for (int i = 0; i < 6; ++i)
        r.nature[size_t(i)] = c[size_t(i)]->currentText();
    r.historeport = t->toPlainText();
    r.ncri = chkNCRI[0]->isChecked();
    return r;
}

CytoReport frmEditHisto::cytoReportEntry() const
{
    CytoReport r;
    r.cytocomment = c[13]->currentText();
    for (int i = 0; i < 4; ++i)
        r.nature[size_t(i)] = c[size_t(6 + i)]->currentText();
    r.cytoreport = txtCyto->toPlainText();
    r.ncri = chkNCRI[1]->isChecked();
    return r;
}

std::optional<std::pair<QString, QString>> frmEditHisto::commentPair() const
{
    if (qint64(Val(txtSampleID->text())) == 0)
        return std::nullopt;
    const QString own = mode() == CaseDept::Cytology ? txtCytoComment->toPlainText() : txtHistoComment->toPlainText();
    return std::pair{txtDemographicComment->toPlainText(), own};
}

CaseSave frmEditHisto::caseSave(CaseDept d) const
{
    CaseSave s;
    s.dept = d;
    s.stored = storedNumber(d);
    s.year = txtYear->text();
    s.user = UserName;
    s.userCode = UserCode;
    return s;
}

bool frmEditHisto::runSave(const CaseSave& s)
{
    const bool ok = trap(edithistocase::kModule, QStringLiteral("SaveCase"), [&] { SaveCase(s); });
    if (!ok) {
        iMsg(kSaveFailed, vbExclamation);
        return false;
    }
    if (s.recordRecent)
        FillMRU();
    return true;
}

void frmEditHisto::FillMRU()
{
    const QStringList keys = ReadRecentCases(UserCode);
    cMRU->clear();
    cMRU->addItems(keys);
    if (!keys.isEmpty())
        cMRU->setCurrentIndex(-1);
}

bool frmEditHisto::nextCase()
{
    // A save moves on to the next case: whatever that save did not store
    // (a report typed on another tab, the patient's details) is asked about
    // first, and a refused save keeps the case on show.
    if (!leaveCase())
        return false;
    txtSampleID->setText(QString::number(qint64(Val(txtSampleID->text())) + 1));
    LoadAllDetails();
    return true;
}

void frmEditHisto::cmdSaveHisto_Click(int index)
{
    Q_UNUSED(index);
    trap(edithistocase::kModule, QStringLiteral("cmdSaveHisto_Click"), [&] {
        CaseSave s = caseSave(CaseDept::Histology);
        if (bSave->isEnabled()) {
            if (ClassifyTime(tSampleTime->text()) == TimeBoxState::Invalid) {
                iMsg(QStringLiteral("Invalid Time"), vbExclamation);
                return;
            }
            s.demographics = demographicsEntry();
        }
        s.histology = histoReportEntry();
        s.work = workStep(s);
        s.comments = commentPair();
        if (!workAccepted() || !runSave(s))
            return;
        enableDemographicSaves(false);
        enableHistoSaves(false);
        if (nextCase()) {
            ssTab1->setCurrentIndex(0);
            disableAllSaves();
        }
        txtSampleID->setFocus();
    });
}

void frmEditHisto::cmdSaveHHold_Click(int index)
{
    Q_UNUSED(index);
    trap(edithistocase::kModule, QStringLiteral("cmdSaveHHold_Click"), [&] {
        CaseSave s = caseSave(CaseDept::Histology);
        s.histology = histoReportEntry();
        s.work = workStep(s);
        s.comments = commentPair();
        if (!workAccepted() || !runSave(s))
            return;
        enableHistoSaves(false);
        txtSampleID->setFocus();
    });
}

void frmEditHisto::cmdSaveCyto_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmdSaveCyto_Click"), [&] {
        CaseSave s = caseSave(CaseDept::Cytology);
        // The patient's details typed with the report are stored with it, as
        // the histology save does: a report never goes in beside a name lost.
        if (bSave->isEnabled()) {
            if (ClassifyTime(tSampleTime->text()) == TimeBoxState::Invalid) {
                iMsg(QStringLiteral("Invalid Time"), vbExclamation);
                return;
            }
            s.demographics = demographicsEntry();
            s.recordRecent = true;
        }
        s.cytology = cytoReportEntry();
        s.comments = commentPair();
        if (!runSave(s))
            return;
        if (s.demographics)
            enableDemographicSaves(false);
        enableCytoSaves(false);
        nextCase();
    });
}

void frmEditHisto::cmdSaveCHold_Click()
{
    trap(edithistocase::kModule, QStringLiteral("cmdSaveCHold_Click"), [&] {
        CaseSave s = caseSave(CaseDept::Cytology);
        s.cytology = cytoReportEntry();
        s.comments = commentPair();
        if (runSave(s))
            enableCytoSaves(false);
    });
}

void frmEditHisto::bSave_Click()
{
    trap(edithistocase::kModule, QStringLiteral("bSave_Click"), [&] {
        SaveInc_Click();
    });
}

void frmEditHisto::SaveInc_Click()
{
    resetInactivity();
    if (txtSex->text().trimmed().isEmpty()
        && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
        return;
    if (txtSampleID->text().trimmed().isEmpty()) {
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
    CaseSave s = caseSave(mode());
    s.demographics = demographicsEntry();
    s.comments = commentPair();
    s.recordRecent = true;
    if (!runSave(s))
        return;
    enableDemographicSaves(false);
    nextCase();
    txtSampleID->setFocus();
}

void frmEditHisto::bSaveHold_Click()
{
    trap(edithistocase::kModule, QStringLiteral("bSaveHold_Click"), [&] {
        if (!demographicsChecksPass())
            return;
        CaseSave s = caseSave(mode());
        s.demographics = demographicsEntry();
        s.comments = commentPair();
        s.recordRecent = true;
        if (!runSave(s))
            return;
        enableDemographicSaves(false);
        rememberShownCase();
        txtSampleID->setFocus();
    });
}

} // namespace qv
