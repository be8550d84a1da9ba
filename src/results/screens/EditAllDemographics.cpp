// The general entry screen: the demographics panel (patient details and the
// demographics tab), its save and validation, and the comment boxes.
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/Pickers.h"
#include "frame/core/SiteRoles.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "results/ChemistryView.h"
#include "results/DemographicsStore.h"
#include "results/screens/EditAllHooks.h"
#include "frame/core/UserStore.h"
#include "frame/core/basLibrary.h"
#include "frame/core/basShared.h"
#include "results/SampleNumber.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/core/TextWidths.h"
#include "frame/widgets/basDatesScreen.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/basLibraryScreen.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace editalldemographics {
// Passed as the module name to each trap, SaveOrTell and writeOrTell call below, beside the name
// of the procedure. It sits in its own named namespace, as do the helpers whose short names could
// meet others.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editalldemographics

// The seven comment disciplines, in the order they are stored.
const QStringList& commentDisciplines()
{
    // The position in this list is a key of its own: commentBox(i), m_commentsAsStored[i] and this
    // entry i belong together, and LoadComments takes index 1 as the demographic comment.
    // Reordering the names without reordering the boxes would store one department's comment under
    // another.
    static const QStringList d{QStringLiteral("Biochemistry"), QStringLiteral("Demographic"),
                               QStringLiteral("Haematology"),  QStringLiteral("Coagulation"),
                               QStringLiteral("Immunology"),   QStringLiteral("Endocrinology"),
                               QStringLiteral("BloodGas")};
    return d;
}

// The button comes back without a parent. The date grid takes it over when it is added there, so
// an arrow that is created and not placed would belong to nobody.
QToolButton* arrow(const QString& name, Qt::ArrowType a, const QString& tip)
{
    auto* b = named(new QToolButton, name);
    b->setArrowType(a);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

namespace editalldemographics {
// NoInsert matters for the editable boxes: by default Qt adds the typed text to the drop-down list
// when Enter is pressed, and the lists here are meant to hold just what was read from the
// database.
QComboBox* combo(const QString& name, bool editable = true)
{
    auto* c = named(new QComboBox, name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

bool isSecretary()
{
    return SameGroup(UserMemberOf, GroupSecretarys);
}

// The details as the user saw them (UntouchedAsRead) but for the dates, the
// urgency and the category, which the department tabs write on the row
// themselves while the screen is open.
db::Values shownAsRead(const EditRecord& r)
{
    // Column names are matched without regard to case. A column listed here is left out of the
    // comparison that ValidateDemographicsAsShown gets, so a run date or category stored by a tab
    // in the meantime does not block the validation of the patient details. A column that a tab
    // starts to write on this row belongs in this list too.
    static const QStringList tabs{QStringLiteral("RunDate"), QStringLiteral("RooH"), QStringLiteral("Urgent"),
                                  QStringLiteral("Category")};
    db::Values shown;
    for (const auto& [column, value] : UntouchedAsRead(r))
        if (!tabs.contains(column, Qt::CaseInsensitive))
            shown.append({column, value});
    return shown;
}
} // namespace editalldemographics

// The seven comment boxes' texts under their disciplines.
QList<QPair<QString, QString>> commentPairs(const std::function<QPlainTextEdit*(int)>& box)
{
    // The texts are trimmed here, and m_commentsAsStored is filled from this same function.
    // Whatever is compared with that list has to be trimmed as well, or a trailing line break
    // would count as typing.
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < commentDisciplines().size(); ++i)
        pairs.append({commentDisciplines()[i], box(i)->toPlainText().trimmed()});
    return pairs;
}

} // namespace

// ------------------------------------------------------------------ layout

QWidget* frmEditAll::buildDemographicsPage()
{
    // Most widgets are created without a parent. Qt gives them one when their layout is set on a
    // widget or joined to the grid, so a control that is left out of the layouts would neither
    // appear on the page nor be deleted with it. The patient boxes at the top of the screen, such
    // as txtChart, txtName and txtSex, are wired further down but not created here, so they must
    // exist before this runs.
    auto* page = named(new QWidget, QStringLiteral("ssTabAll_Page0"));
    auto* grid = new QGridLayout(page);

    Frame4 = named(new QGroupBox, QStringLiteral("Frame4"));
    auto* sg = new QGridLayout(Frame4);
    cmbHospital = editalldemographics::combo(QStringLiteral("cmbHospital"));
    cmbWard = editalldemographics::combo(QStringLiteral("cmbWard"));
    cmbClinician = editalldemographics::combo(QStringLiteral("cmbClinician"));
    cmbGP = editalldemographics::combo(QStringLiteral("cmbGP"));
    txtGpId = named(new QLineEdit, QStringLiteral("txtGpId"));
    // Shown only: nothing reads or stores it, so nothing can be typed there.
    txtGpId->setReadOnly(true);
    cClDetails = editalldemographics::combo(QStringLiteral("cClDetails"));
    cClDetails->setToolTip(QStringLiteral("Clinical Details"));
    // Typing keeps within this many characters; a longer stored text is
    // shown whole and stored again as it is while nobody changes it.
    LimitTyping(cClDetails->lineEdit(), DemographicsClDetailsWidth);
    sg->addWidget(new QLabel(QStringLiteral("Hospital")), 0, 0);
    sg->addWidget(cmbHospital, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Ward")), 1, 0);
    sg->addWidget(cmbWard, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("Clinician")), 2, 0);
    sg->addWidget(cmbClinician, 2, 1);
    sg->addWidget(new QLabel(QStringLiteral("GP")), 3, 0);
    sg->addWidget(cmbGP, 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("GpID")), 4, 0);
    sg->addWidget(txtGpId, 4, 1);
    sg->addWidget(new QLabel(QStringLiteral("Cl Details")), 5, 0);
    sg->addWidget(cClDetails, 5, 1);
    sg->setColumnStretch(1, 1);

    auto* ag = new QGridLayout;
    taddress[0] = named(new QLineEdit, QStringLiteral("taddress_0"));
    taddress[0]->setToolTip(QStringLiteral("Address Line 1"));
    taddress[1] = named(new QLineEdit, QStringLiteral("taddress_1"));
    taddress[1]->setToolTip(QStringLiteral("Address Line 2"));
    txtDemographicComment = named(new QPlainTextEdit, QStringLiteral("txtDemographicComment"));
    txtDemographicComment->setTabChangesFocus(true);
    txtDemographicComment->setMaximumHeight(70);
    cmdCopyTo = named(new QPushButton(QStringLiteral("cc")), QStringLiteral("cmdCopyTo"));
    cmdCopyTo->setAutoDefault(false);
    ag->addWidget(new QLabel(QStringLiteral("Address")), 0, 0);
    ag->addWidget(taddress[0], 0, 1);
    ag->addWidget(taddress[1], 1, 1);
    ag->addWidget(new QLabel(QStringLiteral("Comments")), 2, 0);
    ag->addWidget(txtDemographicComment, 2, 1);
    ag->addWidget(cmdCopyTo, 0, 2);

    // Copies of the patient boxes.
    auto* copies = new QHBoxLayout;
    lChart = named(new QLabel, QStringLiteral("lChart"));
    lName = named(new QLabel, QStringLiteral("lName"));
    lDoB = named(new QLabel, QStringLiteral("lDoB"));
    lAge = named(new QLabel, QStringLiteral("lAge"));
    lSex = named(new QLabel, QStringLiteral("lSex"));
    // They carry what the save stores; the boxes above show it.
    for (QLabel* l : {lChart, lName, lDoB, lAge, lSex}) {
        copies->addWidget(l);
        l->hide();
    }
    copies->addStretch();

    fraDate = named(new QGroupBox(QStringLiteral("Sample Date")), QStringLiteral("fraDate"));
    auto* dg = new QGridLayout(fraDate);
    dtRunDate = DatePickerBox(QStringLiteral("dtRunDate"));
    dtSampleDate = DatePickerBox(QStringLiteral("dtSampleDate"));
    dtRecDate = DatePickerBox(QStringLiteral("dtRecDate"));
    tSampleTime = TimeBox(QStringLiteral("tSampleTime"));
    tRecTime = TimeBox(QStringLiteral("tRecTime"));
    const QString prev = QStringLiteral("Previous Day"), next = QStringLiteral("Next Day");
    iRunDate = {arrow(QStringLiteral("iRunDate_0"), Qt::LeftArrow, prev), arrow(QStringLiteral("iRunDate_1"), Qt::RightArrow, next)};
    iSampleDate = {arrow(QStringLiteral("iSampleDate_0"), Qt::LeftArrow, prev),
                   arrow(QStringLiteral("iSampleDate_1"), Qt::RightArrow, next)};
    iRecDate = {arrow(QStringLiteral("iRecDate_0"), Qt::LeftArrow, prev), arrow(QStringLiteral("iRecDate_1"), Qt::RightArrow, next)};
    for (int i = 0; i < 3; ++i) {
        iToday[size_t(i)] = named(new QToolButton, QStringLiteral("iToday_%1").arg(i));
        iToday[size_t(i)]->setText(QStringLiteral("T"));
        iToday[size_t(i)]->setToolTip(QStringLiteral("Set to Today"));
        iToday[size_t(i)]->setAutoRaise(true);
    }
    auto* lblRun = new QLabel(QStringLiteral("Run Date"));
    lblDate[0] = named(new QLabel(QStringLiteral("Sample Date")), QStringLiteral("lblDate_0"));
    lblDate[1] = named(new QLabel(QStringLiteral("Received in Lab")), QStringLiteral("lblDate_1"));
    lblDateError = named(new QLabel(QStringLiteral("Date Sequence Error")), QStringLiteral("lblDateError"));
    lblDateError->setStyleSheet(QStringLiteral("color: red"));
    lblDateError->hide();
    dg->addWidget(lblRun, 0, 0);
    dg->addWidget(iRunDate[0], 0, 1);
    dg->addWidget(dtRunDate, 0, 2);
    dg->addWidget(iRunDate[1], 0, 3);
    dg->addWidget(iToday[0], 0, 5);
    dg->addWidget(lblDate[0], 1, 0);
    dg->addWidget(iSampleDate[0], 1, 1);
    dg->addWidget(dtSampleDate, 1, 2);
    dg->addWidget(iSampleDate[1], 1, 3);
    dg->addWidget(tSampleTime, 1, 4);
    dg->addWidget(iToday[1], 1, 5);
    dg->addWidget(lblDate[1], 2, 0);
    dg->addWidget(iRecDate[0], 2, 1);
    dg->addWidget(dtRecDate, 2, 2);
    dg->addWidget(iRecDate[1], 2, 3);
    dg->addWidget(tRecTime, 2, 4);
    dg->addWidget(iToday[2], 2, 5);
    dg->addWidget(lblDateError, 3, 0, 1, 6);

    Frame5 = named(new QGroupBox, QStringLiteral("Frame5"));
    auto* ug = new QVBoxLayout(Frame5);
    chkUrgent = named(new QCheckBox(QStringLiteral("Urgent")), QStringLiteral("chkUrgent"));
    chkUrgent->setVisible(URGENT());
    cRooH = {named(new QRadioButton(QStringLiteral("Routine")), QStringLiteral("cRooH_0")),
             named(new QRadioButton(QStringLiteral("Out of Hours")), QStringLiteral("cRooH_1"))};
    ug->addWidget(chkUrgent);
    ug->addWidget(cRooH[0]);
    ug->addWidget(cRooH[1]);

    Frame10_0 = named(new QGroupBox(QStringLiteral("Category")), QStringLiteral("Frame10_0"));
    auto* cg = new QVBoxLayout(Frame10_0);
    cCat_0 = editalldemographics::combo(QStringLiteral("cCat_0"));
    cg->addWidget(cCat_0);

    auto* saves = new QHBoxLayout;
    cmdSaveDemographics = named(new QPushButton(QStringLiteral("Save && &Hold")), QStringLiteral("cmdSaveDemographics"));
    cmdSaveInc = named(new QPushButton(QStringLiteral("&Save")), QStringLiteral("cmdSaveInc"));
    cmdDemoVal = named(new QPushButton(QStringLiteral("&Validate")), QStringLiteral("cmdDemoVal"));
    // In a dialog Qt lets Enter press an auto-default button. It is switched off for these three
    // so that Enter in a field does not save or validate the patient details.
    for (QPushButton* b : {cmdSaveDemographics, cmdSaveInc, cmdDemoVal}) {
        b->setAutoDefault(false);
        saves->addWidget(b);
    }
    saves->addStretch();

    grid->addWidget(Frame4, 0, 0, 2, 1);
    grid->addLayout(ag, 0, 1);
    grid->addLayout(copies, 1, 1);
    grid->addWidget(fraDate, 2, 0);
    auto* right = new QHBoxLayout;
    right->addWidget(Frame5);
    right->addWidget(Frame10_0);
    grid->addLayout(right, 2, 1);
    grid->addLayout(saves, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    // ---- handlers
    auto marking = [this] {
        // Connected mostly to textEdited, which Qt sends for the user's typing and not for
        // setText. Painting the boxes from a stored row therefore does not offer Save, and the
        // m_loading test covers whatever still arrives during a load.
        if (!m_loading)
            markDemographicsChanged();
    };

    // Patient boxes.
    new EventHook(txtChart, [this](QEvent* e) {
        // Returning true keeps the key from the box, returning false lets it through. Keys that
        // carry no text, such as the arrows, pass without marking a change; Backspace and Delete
        // are tested by key as well, because they change the text whether or not the event carries
        // a character.
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool typing = !k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        if (!typing)
            return false;
        // A chart number is typed before a name, never after.
        if (!txtName->text().isEmpty())
            return true;
        markDemographicsChanged();
        return false;
    });
    onLostFocus(txtChart, [this] { txtChart_LostFocus(); });
    // textChanged is used for the label copies, unlike textEdited for the marking, because it also
    // fires when the program sets the text. A loaded patient therefore reaches the labels without
    // any further call.
    connect(txtChart, &QLineEdit::textChanged, lChart, &QLabel::setText);
    new EventHook(txtAandE, [this](QEvent* e) {
        // The number as it stood on entry is what txtAandE_LostFocus compares with on leaving, to
        // decide whether a change is to be marked.
        if (e->type() == QEvent::FocusIn)
            m_aandeAtFocus = txtAandE->text();
        return false;
    });
    onLostFocus(txtAandE, [this] { txtAandE_LostFocus(); });
    installKeyFilter(txtName, 6, false);
    connect(txtName, &QLineEdit::textEdited, this, marking);
    connect(txtName, &QLineEdit::textChanged, lName, &QLabel::setText);
    onLostFocus(txtName, [this] { txtName_LostFocus(); });
    connect(txtDoB, &QLineEdit::textEdited, this, marking);
    connect(txtDoB, &QLineEdit::textChanged, lDoB, &QLabel::setText);
    onLostFocus(txtDoB, [this] { txtDoB_LostFocus(); });
    connect(txtAge, &QLineEdit::textEdited, this, marking);
    connect(txtAge, &QLineEdit::textChanged, lAge, &QLabel::setText);
    connect(txtSex, &QLineEdit::textChanged, lSex, &QLabel::setText);
    new EventHook(txtSex, [this](QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Tab and Shift+Tab have to pass, otherwise the keyboard user could not leave the box:
            // every other key press is consumed here.
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                return false;
            // No key types into the sex box: each one moves it on, and the
            // tabs whose ranges depend on the sex load again.
            trap(editalldemographics::kModule, QStringLiteral("txtSex_KeyPress"), [&] {
                txtSex_Click();
                for (const auto& t : m_tabs)
                    t->sexChanged();
            });
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            // A click moves the sex on as a key does, and the ranges shown
            // follow it, so no result is judged against the other sex.
            trap(editalldemographics::kModule, QStringLiteral("txtSex_Click"), [&] {
                txtSex_Click();
                for (const auto& t : m_tabs)
                    t->sexChanged();
            });
            return true;
        }
        return false;
    });
    onLostFocus(txtSex, [this] { txtSex_LostFocus(); });
    onClick(lblChartNumber, [this] { lblChartNumber_Click(); });
    onClick(lblUrgent, [this] { lblUrgent_Click(); });

    // Sources.
    connect(cmbHospital, qOverload<int>(&QComboBox::activated), this, [this] { cmbHospital_Click(); });
    onLostFocus(cmbHospital, [this] { cmbHospital_LostFocus(); });
    // Two signals with two jobs: editTextChanged also follows text set by the program and keeps
    // the address line in step, while textEdited and activated stand for the user and offer Save.
    // During a load the address line is skipped here, as LoadDemographics writes it once at the
    // end.
    connect(cmbWard, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            SetWardClinGP();
    });
    connect(cmbWard, qOverload<int>(&QComboBox::activated), this, [this] {
        SetWardClinGP();
        markDemographicsChanged();
    });
    connect(cmbWard->lineEdit(), &QLineEdit::textEdited, this, marking);
    onLostFocus(cmbWard, [this] { cmbWard_LostFocus(); });
    connect(cmbClinician, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            SetWardClinGP();
    });
    connect(cmbClinician, qOverload<int>(&QComboBox::activated), this, [this] { markDemographicsChanged(); });
    connect(cmbClinician->lineEdit(), &QLineEdit::textEdited, this, marking);
    onLostFocus(cmbClinician, [this] { cmbClinician_LostFocus(); });
    // Typing a GP makes the ward "GP", the value under which cmdSaveDemographics_Click insists on
    // a GP entry. Setting the ward text fires its editTextChanged, so the address line is built
    // again with the new ward after the first call.
    connect(cmbGP->lineEdit(), &QLineEdit::textEdited, this, [this] {
        SetWardClinGP();
        cmbWard->setEditText(QStringLiteral("GP"));
        markDemographicsChanged();
    });
    connect(cmbGP, qOverload<int>(&QComboBox::activated), this, [this] { cmbGP_Click(); });
    onLostFocus(cmbGP, [this] { cmbGP_LostFocus(); });
    for (int i = 0; i < 2; ++i) {
        installKeyFilter(taddress[size_t(i)], 3, false);
        connect(taddress[size_t(i)], &QLineEdit::textEdited, this, marking);
        connect(taddress[size_t(i)], &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                SetWardClinGP();
        });
        onLostFocus(taddress[size_t(i)], [this, i] { taddress_LostFocus(i); });
    }
    connect(cClDetails, qOverload<int>(&QComboBox::activated), this, [this] { markDemographicsChanged(); });
    connect(cClDetails->lineEdit(), &QLineEdit::textEdited, this, marking);
    onLostFocus(cClDetails, [this] { cClDetails_LostFocus(); });

    // Comment.
    new EventHook(txtDemographicComment, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // F2 and F3 are commands, not text, so they are consumed here. Whether they mark a change
        // is left to txtDemographicComment_KeyDown, since F2 on something that does not expand
        // leaves the comment as it was.
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
            txtDemographicComment_KeyDown(k->key());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace
            || k->key() == Qt::Key_Delete) {
            markDemographicsChanged();
            return false;
        }
        // Keys without text and control characters go to the box unfiltered and unmarked. The
        // editing keys that do alter the comment were already dealt with above, so they do not
        // fall into this exit.
        if (k->text().isEmpty() || k->text().at(0).unicode() < 32)
            return false;
        // FilterKeyAscii answers with the character code to keep. Zero drops the key, the same
        // code lets the box insert it as usual, and a different code is inserted by hand while the
        // original key is consumed; without that the box would receive both characters.
        const int kept = FilterKeyAscii(k->text().at(0).unicode(), 3, false);
        if (kept == 0)
            return true;
        markDemographicsChanged();
        if (kept != k->text().at(0).unicode()) {
            txtDemographicComment->insertPlainText(QString(QChar(kept)));
            return true;
        }
        return false;
    });
    onLostFocus(txtDemographicComment, [this] { txtDemographicComment_LostFocus(); });

    // Dates.
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate}) {
        connect(d, &QDateEdit::dateChanged, this, [this, d](const QDate& date) {
            // The guard keeps a load from offering Save, but it also skips the two date labels.
            // Code that sets the dates under m_loading, as ClearDemographics and LoadDemographics
            // do, has to write lblSampledate and lblRundate itself.
            if (m_loading)
                return;
            resetInactivity();
            markDemographicsChanged();
            if (d == dtSampleDate)
                lblSampledate->setText(Format(date, QStringLiteral("dd/mm/yyyy")));
            if (d == dtRunDate)
                lblRundate->setText(Format(date, QStringLiteral("dd/mm/yyyy")));
        });
        // The date order is checked whenever a date changes: typed, picked,
        // stepped by an arrow or "Today", or shown by a load.
        connect(d, &QDateEdit::dateChanged, this, [this] { SetDatesColour(this); });
    }
    // The marking follows typing alone, while the colour check follows every change of the text,
    // so times painted by a load are also checked against the dates.
    for (QLineEdit* t : {tSampleTime, tRecTime}) {
        connect(t, &QLineEdit::textEdited, this, marking);
        connect(t, &QLineEdit::textChanged, this, [this] { SetDatesColour(this); });
    }
    for (int i = 0; i < 2; ++i) {
        connect(iRunDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtRunDate, i); });
        connect(iSampleDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtSampleDate, i); });
        connect(iRecDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtRecDate, i); });
    }
    for (int i = 0; i < 3; ++i)
        connect(iToday[size_t(i)], &QToolButton::clicked, this, [this, i] { iToday_Click(i); });
    for (QRadioButton* r : cRooH)
        connect(r, &QRadioButton::clicked, this, [this] { markDemographicsChanged(); });
    connect(chkUrgent, &QCheckBox::clicked, this, [this] { markDemographicsChanged(); });
    connect(cCat_0, qOverload<int>(&QComboBox::activated), this, [this] { markDemographicsChanged(); });
    connect(cCat_0->lineEdit(), &QLineEdit::textEdited, this, marking);

    connect(cmdSaveDemographics, &QPushButton::clicked, this, [this] { cmdSaveDemographics_Click(); });
    connect(cmdSaveInc, &QPushButton::clicked, this, [this] { cmdSaveInc_Click(); });
    connect(cmdDemoVal, &QPushButton::clicked, this, [this] { cmdDemoVal_Click(); });
    return page;
}

PatientControls frmEditAll::patientControls()
{
    return PatientControlsOf(*this);
}

void frmEditAll::bindDemographics()
{
    // The demographics: the patient's boxes, the sources, the dates and
    // times, the urgency, the category and the demographic comment, each box
    // under its column's rule. The screen paints them itself (the name with
    // its initials raised, a missing age worked out); the record compares
    // what is shown with that, so only what the user changes is written.
    m_demo = new EditRecord(this, QStringLiteral("Demographic Details"));
    m_demo->setQuestion(QStringLiteral("Demographic Details have changed!\nSave?"));
    const BoxRule routine = RoutineRule();
    const BoxRule runDate = RunDateRule();
    // The name is shown with its initials raised; what is typed is stored as typed.
    BoxRule name = BoxRule::text(PatNameWidth);
    // The display form is given to the record as a rule, so that a stored name is compared in the
    // same form as LoadDemographics paints it. Without it, a name whose capitals were raised for
    // display would count as changed by the user.
    name.showWith([](const QVariant& stored) { return initial2upper(db::Field(stored).trimmed()); });
    // The ward's proper case and the sources' and clinical details' widths
    // apply to what the user types; an untouched box is never written.
    BoxRule ward = BoxRule::text();
    // The text is trimmed before it is cut, so leading blanks do not use up the width, and the
    // proper case is applied to what is left. The clinician and GP rule below does the same
    // without touching the case.
    ward.storeWith([](const QString& state, QString*) -> QVariant {
        return ProperCase(state.trimmed().left(DemographicsSourceWidth));
    });
    BoxRule source = BoxRule::text();
    source.storeWith([](const QString& state, QString*) -> QVariant {
        return state.trimmed().left(DemographicsSourceWidth);
    });
    BoxRule details = BoxRule::text();
    details.storeWith([](const QString& state, QString*) -> QVariant {
        return state.trimmed().left(DemographicsClDetailsWidth);
    });
    // The sample and received date and time boxes are only watched, because two boxes make one
    // column; demographicsEdit joins them. The radio buttons run opposite to their index: button
    // 0, "Routine", gives state "1" and button 1 gives "0", and the setter turns "1" back into
    // index 0. The urgency reads as "0" wherever URGENT() is off, whatever the box holds, so a
    // tick nobody can see is not stored.
    m_demo->bind(txtChart, QStringLiteral("Chart"), BoxRule::text(ChartWidth), QStringLiteral("Chart"))
        .bind(txtAandE, QStringLiteral("AandE"), BoxRule::text(AandEWidth), QStringLiteral("A and E"))
        .bind(txtName, QStringLiteral("PatName"), name, QStringLiteral("Name"))
        .bind(txtDoB, QStringLiteral("DoB"), BirthDateRule(), QStringLiteral("D.o.B."))
        .bind(txtAge, QStringLiteral("Age"), BoxRule::text(), QStringLiteral("Age"))
        .bind(txtSex, QStringLiteral("Sex"), SexRule(), QStringLiteral("Sex"))
        .bind(taddress[0], QStringLiteral("Addr0"), BoxRule::text(), QStringLiteral("Address"))
        .bind(taddress[1], QStringLiteral("Addr1"), BoxRule::text(), QStringLiteral("Address"))
        .bind(dtRunDate, QStringLiteral("RunDate"), runDate, QStringLiteral("Run Date"))
        // The date and time boxes of one column each: written by the save.
        .watch(dtSampleDate, BoxRule::date(), QStringLiteral("Sample Date"))
        .watch(tSampleTime, BoxRule::text(), QStringLiteral("Sample Date"))
        .watch(dtRecDate, BoxRule::date(), QStringLiteral("Received in Lab"))
        .watch(tRecTime, BoxRule::text(), QStringLiteral("Received in Lab"))
        .bindCustom(
            QStringLiteral("cRooH"), [this] { return cRooH[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
            [this](const QString& s) { cRooH[s == QLatin1String("1") ? 0 : 1]->setChecked(true); }, QStringLiteral("RooH"),
            routine, QStringLiteral("Routine"))
        // Shown and stored only where the laboratory marks urgent samples.
        .bindCustom(
            QStringLiteral("chkUrgent"),
            [this] { return URGENT() && chkUrgent->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
            [this](const QString& s) { chkUrgent->setChecked(URGENT() && s == QLatin1String("1")); },
            QStringLiteral("Urgent"), BoxRule::flag(), QStringLiteral("Urgent"));
    BindList(*m_demo, cmbHospital, QStringLiteral("Hospital"), BoxRule::text(), QStringLiteral("Hospital"));
    BindList(*m_demo, cmbWard, QStringLiteral("Ward"), ward, QStringLiteral("Ward"));
    BindList(*m_demo, cmbClinician, QStringLiteral("Clinician"), source, QStringLiteral("Clinician"));
    BindList(*m_demo, cmbGP, QStringLiteral("GP"), source, QStringLiteral("GP"));
    BindList(*m_demo, cClDetails, QStringLiteral("ClDetails"), details, QStringLiteral("Clinical Details"));
    // The boxes are limited to the same width that the store rules above cut to, so the user sees
    // the limit while typing instead of losing the end of the text at the save.
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP})
        LimitTyping(c->lineEdit(), DemographicsSourceWidth);
    // The category: a tab stores one chosen there at once, so the box differs
    // only from the category stored; "Default" is stored as none.
    BoxRule category = BoxRule::text();
    // The comparison ignores the value the record hands over as its second argument and uses
    // m_categoryStored, without regard to case or outer blanks. On storing, "Default" becomes an
    // empty text, which LoadDemographics shows as "Default" again, so the word itself does not
    // reach the column.
    category
        .compareWith([this](const QString& now, const QString&) {
            return now.trimmed().compare(m_categoryStored.trimmed(), Qt::CaseInsensitive) == 0;
        })
        .storeWith([](const QString& state, QString*) -> QVariant {
            return state.trimmed() == QLatin1String("Default") ? QString() : state;
        });
    m_demo->bindCustom(
        QStringLiteral("cCat_0"), [this] { return cCat_0->currentText(); },
        [this](const QString&) { cCat_0->setEditText(m_categoryStored); }, QStringLiteral("Category"), category,
        QStringLiteral("Category"));
    // The comment is watched so that typing in it counts as a change of the demographics. It is
    // stored in rows of its own, through commentsToSave and commentEdits, and not as a column of
    // this record.
    m_demo->watch(txtDemographicComment, BoxRule::lines(), QStringLiteral("Demographic Comment"));
}

db::RowEdit frmEditAll::demographicsEdit() const
{
    // Without a stored row the edit is a whole first save: both date columns are set even if
    // nobody touched their boxes. With a row, a date column is written only when its date or its
    // time box was changed.
    const bool whole = !m_demo->existed();
    db::RowEdit e = RowEditOf(*m_demo, true);
    e.table = QStringLiteral("Demographics");
    e.key = {{QStringLiteral("SampleID"), sampleID()}};
    const auto dateTime = [&](const QString& column, QDateEdit* date, QLineEdit* time, bool nowWhenEmpty) {
        if (!whole && !m_demo->boxChanged(date) && !m_demo->boxChanged(time))
            return;
        // An empty sample time is stored as 00:00, an empty received time as the present hour and
        // minute: at 14:37:52 it becomes 14:37:00. An unreadable time is not checked here;
        // SaveDemographics turns it away before it asks for the edit, and another caller would
        // have to do the same.
        const TypedTime t = ReadTimeBox(time->displayText());
        const QTime clock = Clock::now().time();
        const QTime at = !t.empty ? t.time : nowWhenEmpty ? QTime(clock.hour(), clock.minute()) : QTime(0, 0);
        // The value as loaded goes along with the new one, so the write can tell whether the
        // column was changed elsewhere since it was read.
        e.set(column, m_demo->loaded(column), QDateTime(date->date(), at));
    };
    dateTime(QStringLiteral("SampleDate"), dtSampleDate, tSampleTime, false);
    dateTime(QStringLiteral("RecDate"), dtRecDate, tRecTime, true);
    if (whole) {
        // The chemistry tabs own the fasting mark; a first save stores the screen's.
        e.set(QStringLiteral("Fasting"), QVariant(), m_fasting ? 1 : 0);
        // The record found no row, but a department tab has added one since. The edit is turned
        // from a first save into a change of that row, and the expected old value of each column
        // is taken from the row as the tab added it; a column it does not hold is expected to be
        // null.
        if (m_rowAddedByTab) {
            // Written over the row a tab added meanwhile, as it was added.
            e.existed = true;
            for (db::ColumnChange& c : e.changes)
                c.loaded = m_rowAddedByTab->has(c.column) ? (*m_rowAddedByTab)[c.column].value() : QVariant();
        }
    }
    return e;
}

// ------------------------------------------------------------------ state

QDate frmEditAll::today() const
{
    return Clock::now().date();
}

QString frmEditAll::runDateText() const
{
    return Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"));
}

bool frmEditAll::demographicsChanged() const
{
    // False as well before bindDemographics has created the record, so the question can be asked
    // while the screen is still being built.
    return m_demo && m_demo->changed();
}

void frmEditAll::markDemographicsChanged()
{
    setDemographicsSaveEnabled(true);
}

void frmEditAll::setDemographicsSaveEnabled(bool on)
{
    // The flag outlives the button states as a question others can ask: ValidateDemographics saves
    // first when it is set. Enabling the two buttons directly would let the flag and the buttons
    // drift apart.
    m_demoSaveOffered = on;
    cmdSaveDemographics->setEnabled(on);
    cmdSaveInc->setEnabled(on);
}

void frmEditAll::setDemoValidCaption(bool valid)
{
    // The caption and m_demoValid change together here. cmdDemoVal_Click takes its direction from
    // the flag, and the chart, A and E and name handlers use it to leave a validated patient
    // alone.
    m_demoValid = valid;
    cmdDemoVal->setText(valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
}

void frmEditAll::setChartLabel(const QString& caption, bool foreign)
{
    // An empty caption keeps the text already shown and changes only the colouring, which is how
    // lblChartNumber_Click uses it. The foreign mark is more than colour: cmdSaveInc_Click asks
    // for confirmation of a chart number while it is set.
    m_chartForeign = foreign;
    if (!caption.isEmpty())
        m_chartCaption = caption;
    lblChartNumber->setText(m_chartCaption);
    lblChartNumber->setStyleSheet(foreign ? QStringLiteral("background-color: red; color: yellow") : QString());
}

// ------------------------------------------------------------------ clearing and loading

void frmEditAll::ClearDemographics()
{
    trap(editalldemographics::kModule, QStringLiteral("ClearDemographics"), [&] {
        // Emptying the boxes fires their change handlers. The flag keeps these from offering Save
        // and from rebuilding the address line for each box; it is lowered before the hospital is
        // chosen, and the address line is then built once.
        m_loading = true;
        lblUrgent->hide();
        showUrgentBox();
        // Stays set until LoadDemographics paints a stored row, so it tells a blank sample from
        // one whose details were found.
        m_demographicsCleared = true;
        dtRunDate->setDate(today());
        dtSampleDate->setDate(today());
        dtRecDate->setDate(today());
        // Written by hand, because the date handlers that normally keep these labels in step
        // return early while m_loading is set.
        lblRundate->setText(runDateText());
        lblSampledate->setText(Format(dtSampleDate->date(), QStringLiteral("dd/mm/yyyy")));
        if (DEMOVAL())
            setDemoValidCaption(false);
        for (QLineEdit* b : {txtChart, txtName, taddress[0], taddress[1], txtAandE, txtSex, txtDoB, txtAge})
            b->clear();
        statusPanel[4]->clear();
        lDoB->clear();
        lAge->clear();
        lSex->clear();
        cmbWard->setEditText(QStringLiteral("GP"));
        cmbClinician->setEditText(QString());
        cmbGP->setEditText(QString());
        cClDetails->setEditText(QString());
        txtDemographicComment->clear();
        EmptyTimeBox(tSampleTime);
        EmptyTimeBox(tRecTime);
        // A new sample is offered the present time as received, while the sample time stays empty.
        // Left that way, the sample time is stored as midnight by demographicsEdit.
        tRecTime->setText(Format(Clock::now().time(), QStringLiteral("HH:nn")));
        setChartLabel(HospName[0] + QStringLiteral(" Chart #"), false);
        cCat_0->setCurrentIndex(-1);
        cCat_0->setEditText(QString());
        m_loading = false;
        // The hospital is not among the boxes emptied above, so one already chosen stays for the
        // next sample. Only an empty box takes the laboratory's own hospital, found without regard
        // to case, and cmbHospital_Click then fills the ward, clinician and GP lists for it.
        if (cmbHospital->currentText().trimmed().isEmpty()) {
            for (int i = 0; i < cmbHospital->count(); ++i) {
                if (cmbHospital->itemText(i).toUpper() == HospName[0].toUpper()) {
                    cmbHospital->setCurrentIndex(i);
                    cmbHospital_Click();
                    break;
                }
            }
        }
        SetWardClinGP();
        EnableDemographicEntry(true);
    });
    // Repeated outside the trap: an error in one of the steps skips the line that lowers the flag,
    // and a flag left up would silence the change handlers for the rest of the session.
    m_loading = false;
    // No mark of the sample shown before stays on the boxes just emptied.
    SetDatesColour(this);
}

void frmEditAll::EnableDemographicEntry(bool enabled)
{
    trap(editalldemographics::kModule, QStringLiteral("EnableDemographicEntry"), [&] {
        for (QWidget* w : {static_cast<QWidget*>(Frame4), static_cast<QWidget*>(Frame5),
                           static_cast<QWidget*>(fraDate), static_cast<QWidget*>(Frame10_0)})
            w->setEnabled(enabled);
        // The chart box stays open to input even when the details are validated. The protection
        // there lies in the handlers, which look up no patient while m_demoValid is set, and in
        // the record's own lock.
        txtChart->setReadOnly(false);
        // The address lines too: validated details take no save of them.
        for (QLineEdit* b : {txtAandE, txtName, txtDoB, txtAge, txtSex, taddress[0], taddress[1]})
            b->setReadOnly(!enabled);
        m_demoPanelShown = true;
        statusPanel[3]->setText(enabled ? QStringLiteral("Check Demographics") : QStringLiteral("Demographics Validated"));
        statusPanel[3]->setFrameShadow(enabled ? QFrame::Raised : QFrame::Sunken);
    });
}

void frmEditAll::FillLists()
{
    trap(editalldemographics::kModule, QStringLiteral("FillLists"), [&] {
        FillGPsClinWard(this, HospName[0]);
        cClDetails->clear();
        cmbHospital->clear();
        // Both lists come from one query, in their common order. The query admits just the two
        // types, so whatever is not 'CD' in the loop is a hospital; a third type added to the
        // query would land in the hospital list unless the loop is changed too.
        const QList<db::Row> rs = db::rows(
            0, QStringLiteral("SELECT ListType, Text FROM Lists WHERE ListType IN ('CD', 'HO') "
                              "ORDER BY ListOrder, Text"));
        for (const db::Row& r : rs) {
            if (r["ListType"].trimmed().compare(QLatin1String("CD"), Qt::CaseInsensitive) == 0)
                cClDetails->addItem(r["Text"].trimmed());
            else
                cmbHospital->addItem(r["Text"].trimmed());
        }
        // Qt selects the first item added to an empty combo box. Without these lines a fresh
        // screen would show the first hospital and the first clinical detail as if they had been
        // entered, and ClearDemographics would no longer find the hospital empty.
        cClDetails->setCurrentIndex(-1);
        cmbHospital->setCurrentIndex(-1);
        cClDetails->setEditText(QString());
        cmbHospital->setEditText(QString());
    });
}

void frmEditAll::FillCats()
{
    trap(editalldemographics::kModule, QStringLiteral("FillCats"), [&] {
        cCat_0->clear();
        const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT Cat FROM Categorys ORDER BY ListOrder, Cat"));
        for (const db::Row& r : rs)
            cCat_0->addItem(r["Cat"].trimmed());
        // Unlike the hospital and the clinical details, the category does start on its first
        // entry. The test keeps the index off an empty list.
        if (cCat_0->count() > 0)
            cCat_0->setCurrentIndex(0);
    });
}

void frmEditAll::SetWardClinGP()
{
    trap(editalldemographics::kModule, QStringLiteral("SetWardClinGP"), [&] {
        lblAddWardGP->setText(AddressWardGPLine(taddress[0]->text(), taddress[1]->text(), cmbWard->currentText(),
                                                cmbGP->currentText(), cmbClinician->currentText()));
    });
}

void frmEditAll::LoadDemographics()
{
    trap(editalldemographics::kModule, QStringLiteral("LoadDemographics"), [&] {
        // From here to the end of the painting the change handlers are quiet. What they would have
        // done for the user's input, the labels, the address line and the state of the Save
        // buttons, is done once by hand below.
        m_loading = true;
        SampleUrgent = false;
        showUrgentBox();
        (IsRoutine(Clock::now()) ? cRooH[0] : cRooH[1])->setChecked(true);
        bViewBB->setEnabled(false);
        txtAge->clear();
        lAge->clear();
        if (txtSampleID->text().trimmed().isEmpty()) {
            m_loading = false;
            demographicsLoaded();
            return;
        }
        m_fasting = false;
        // The row as stored is what the record keeps as loaded; the boxes are
        // then painted as the screen shows them.
        m_rowAddedByTab.reset();
        // The sample is read twice: the raw row is what the record compares with later, the
        // interpreted record supplies typed dates and flags for painting. The boxes are painted
        // only when both were found; otherwise the texts stay as they are, apart from the age
        // emptied above, so a caller switching samples has to clear first.
        const std::optional<db::Row> stored = LoadDemographicsRow(sampleID());
        const std::optional<DemographicsRecord> row = LoadDemographicsRecord(sampleID());
        m_demo->setSource(QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), sampleID()}});
        // Where the laboratory validates demographics, validated details are
        // closed to every save but the un-validation's, also when another
        // workstation validated them after this one read them.
        if (DEMOVAL())
            m_demo->lockWith(QStringLiteral("Valid"));
        // The lock column and the source are set before the row is handed over. With no row the
        // record is told so, and existed() is then false, which makes demographicsEdit build a
        // whole first save.
        stored ? m_demo->load(*stored) : m_demo->loadAbsent();
        if (row && stored) {
            const DemographicsRecord& d = *row;
            // The label turns red when the stored hospital differs from the laboratory's own by
            // more than case. A row without a hospital counts as the laboratory's own.
            if (!d.Hospital.isEmpty()) {
                setChartLabel(d.Hospital.toUpper() + QStringLiteral(" Chart #"),
                              d.Hospital.toUpper() != HospName[0].toUpper());
            } else {
                setChartLabel(HospName[0] + QStringLiteral(" Chart #"), false);
            }
            // The dates have to come before the age: a missing age is worked out below from the
            // run date shown in dtRunDate, so painting them later would reckon it at the previous
            // sample's run date.
            dtSampleDate->setDate(d.SampleDate.isValid() ? d.SampleDate.date() : today());
            lblSampledate->setText(Format(dtSampleDate->date(), QStringLiteral("dd/mm/yyyy")));
            dtRunDate->setDate(d.RunDate.isValid() ? d.RunDate.date() : today());
            lblRundate->setText(runDateText());
            statusPanel[4]->setText(runDateText());
            m_demographicsCleared = false;
            if (d.RooH)
                (*d.RooH ? cRooH[0] : cRooH[1])->setChecked(true);
            // Shown as stored: what a save would read back is what was stored.
            const db::Row& raw = *stored;
            txtChart->setText(raw["Chart"].toString());
            txtName->setText(initial2upper(d.PatName));
            txtAandE->setText(raw["AandE"].toString());
            taddress[0]->setText(d.Addr0);
            taddress[1]->setText(d.Addr1);
            // Only the first letter counts, without regard to case: "f", "F" and "Female" are all
            // shown as "Female". Anything that begins with neither M nor F is shown as empty.
            const QString sex = d.Sex.toUpper().left(1);
            txtSex->setText(sex == QLatin1String("M")   ? QStringLiteral("Male")
                            : sex == QLatin1String("F") ? QStringLiteral("Female")
                                                        : QString());
            txtDoB->setText(d.DoB.isValid() ? Format(d.DoB.date(), QStringLiteral("dd/mm/yyyy")) : QString());
            // A stored age is shown as it stands. A missing one is worked out from the date of
            // birth at the run date, not at today's date, which is why both boxes are painted
            // before this line.
            txtAge->setText(!d.Age.isEmpty() ? raw["Age"].toString() : CalcOldAge(txtDoB->text(), runDateText()));
            cmbHospital->setEditText(d.Hospital.isEmpty() ? HospName[0] : d.Hospital);
            cmbClinician->setEditText(d.Clinician);
            cmbGP->setEditText(d.GP);
            cmbWard->setEditText(d.Ward);
            cClDetails->setEditText(d.ClDetails);
            cCat_0->setEditText(d.Category.isEmpty() ? QStringLiteral("Default") : d.Category);
            lAge->setText(txtAge->text());
            lDoB->setText(txtDoB->text());
            if (d.SampleDate.isValid()) {
                dtSampleDate->setDate(d.SampleDate.date());
                ShowTimeInBox(tSampleTime, d.SampleDate);
            } else {
                // Without a stored sample date the box falls back to the received date, then to
                // the run date, and failing both stays on today as set above. The time box is
                // emptied, so the date shown does not pass for a recorded time.
                if (d.RecDate.isValid())
                    dtSampleDate->setDate(d.RecDate.date());
                else if (d.RunDate.isValid())
                    dtSampleDate->setDate(d.RunDate.date());
                EmptyTimeBox(tSampleTime);
            }
            if (DEMOVAL()) {
                // Only where the laboratory validates demographics do these fields close and open
                // with the row. Elsewhere the stored mark has no effect on the entry.
                setDemoValidCaption(d.Valid);
                EnableDemographicEntry(!d.Valid);
            }
            if (d.RecDate.isValid()) {
                dtRecDate->setDate(d.RecDate.date());
                ShowTimeInBox(tRecTime, d.RecDate);
            } else {
                if (d.RunDate.isValid())
                    dtRecDate->setDate(d.RunDate.date());
                EmptyTimeBox(tRecTime);
            }
            m_fasting = d.Fasting;
            if (URGENT()) {
                SampleUrgent = d.Urgent == 1;
                lblUrgent->setVisible(SampleUrgent);
                chkUrgent->setChecked(SampleUrgent);
            }
        }
        m_loading = false;
        // The handlers skipped the address line during the painting, so it is built here from the
        // finished boxes. Save is withdrawn after that, as what is shown now comes from storage.
        SetWardClinGP();
        setDemographicsSaveEnabled(false);
        demographicsLoaded();
        bViewBB->setVisible(VIEWBLOOD());
        CheckCC();
        CheckAuditTrail();
        EnableBarCodePrinting();
        CheckCorvexStatus();
    });
    // Covers an error raised halfway through the painting, after which the line inside the trap is
    // not reached. The date check after it has to run on such a path too.
    m_loading = false;
    // The dates as loaded are checked, whether or not a box changed.
    SetDatesColour(this);
}

// ------------------------------------------------------------------ saving

bool frmEditAll::SaveDemographics()
{
    // Stays false on each early exit below and when an error is trapped, so true means that
    // SaveOrTell reported the write as done. The callers rely on this before they load another
    // sample or validate.
    bool saved = false;
    trap(editalldemographics::kModule, QStringLiteral("SaveDemographics"), [&] {
        const qint64 n = sampleID();
        if (n == 0)
            return;
        // The number is written back as sampleID() read it, so the box shows exactly the sample
        // that is about to be written.
        txtSampleID->setText(QString::number(n));
        const TypedTime sampleTime = ReadTimeBox(tSampleTime->displayText());
        const TypedTime recTime = ReadTimeBox(tRecTime->displayText());
        // Checked before the edit is built, because demographicsEdit uses the time it reads
        // without asking whether it is a valid one.
        if (sampleTime.invalid() || recTime.invalid()) {
            iMsg(QStringLiteral("Invalid Time"), vbExclamation);
            return;
        }
        // A date of birth typed and saved without leaving its box (an Alt key)
        // is read as leaving the box reads it; one that is no date is refused
        // rather than stored as none beside the date still shown, and so is a
        // birth after today, for which no range of any age holds.
        if (!txtDoB->isReadOnly() && !txtDoB->text().trimmed().isEmpty()) {
            const QString dob = Convert62Date(txtDoB->text().trimmed(), 2, Clock::now());
            if (!IsDate(dob) || CDate(dob).date() > Clock::now().date()) {
                iMsg(QStringLiteral("Invalid Date of Birth"), vbExclamation);
                return;
            }
            // The box is rewritten only when its text was no date until Convert62Date read it.
            // txtDoB_LostFocus then puts the converted date in and works out the age from it. It
            // would empty a box that holds no date, which is why the refusal above has to come
            // first.
            if (!IsDate(txtDoB->text().trimmed()))
                txtDoB_LostFocus();
        }
        if (const QString why = m_demo->refusal(); !why.isEmpty()) {
            iMsg(why, vbExclamation);
            return;
        }
        // Everything to be written is gathered before the write starts: the row edit, the changed
        // comments with the rows they were typed over, and the locks of the loaded tabs. The
        // callback therefore works on a fixed picture of the screen and not on boxes that might
        // still change.
        DemographicsSave save;
        save.sample = n;
        save.user = UserName;
        save.fasting = m_fasting;
        save.row = demographicsEdit();
        save.comments = commentsToSave();
        save.commentEdits = commentEdits();
        save.commentLocks = commentLocks();
        QStringList lockedComments;
        // The first callback writes; the second runs when the row was changed elsewhere and brings
        // the screen up to date under the typing. SaveDemographicsEdit returns the disciplines it
        // left out because they were closed, which are needed below to keep their text marked as
        // typed.
        saved = SaveOrTell(editalldemographics::kModule, QStringLiteral("SaveDemographics"),
                           QStringLiteral("patient details"), QString::number(n),
                           [&] { lockedComments = SaveDemographicsEdit(save); },
                           [this] {
                               // The boxes nobody touched show the stored details; the typed
                               // ones stay, and a second save writes them knowingly.
                               const std::optional<db::Row> now = LoadDemographicsRow(sampleID());
                               m_demo->reloadKeepingTyped(now.value_or(db::Row()), now.has_value(),
                                                          [this] { LoadDemographics(); });
                               showStoredCommentsUnderTyped();
                               // Details validated meanwhile take no save until un-validated.
                               setDemographicsSaveEnabled(demographicsChanged() && !m_demo->locked());
                           },
                           {m_demo});
        if (!saved)
            return;
        // What is shown is stored: the next road has nothing to ask about, and
        // a tab keeping the sample's row takes what was written.
        if (m_demo->existed())
            m_demo->takeWritten(save.row);
        else
            m_demo->load(LoadDemographicsRow(n).value_or(db::Row()));
        m_rowAddedByTab.reset();
        // A comment a validation closed meanwhile was left out: it stays typed.
        const QStringList asStoredBefore = m_commentsAsStored;
        rememberStoredComments();
        for (const QString& d : lockedComments)
            if (const qsizetype i = commentDisciplines().indexOf(d); i >= 0 && i < asStoredBefore.size())
                m_commentsAsStored[i] = asStoredBefore[i];
        // Removed here as well, because commentsStored would otherwise record the unsaved text of
        // a closed comment as the stored one and undo the step above.
        save.comments.removeIf([&](const QPair<QString, QString>& c) { return lockedComments.contains(c.first); });
        commentsStored(save.comments);
        // Gives the written columns to the rest of the screen, so that a tab holding its own copy
        // of the row does not meet this save as a change made elsewhere.
        sampleRowWritten(save.row);
        demographicsLoaded();
    });
    return saved;
}

bool frmEditAll::cmdSaveDemographics_Click()
{
    bool saved = false;
    trap(editalldemographics::kModule, QStringLiteral("cmdSaveDemographics_Click"), [&] {
        resetInactivity();
        const qint64 n = sampleID();
        if (n == 0)
            return;
        txtSampleID->setText(QString::number(n));
        if (txtSex->text().trimmed().isEmpty()
            && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
            return;
        // Ward and GP are demanded only once a name has been entered, so a sample can be held with
        // its number and dates alone. A ward of "GP" needs the GP's name as well.
        if (!txtName->text().trimmed().isEmpty()) {
            if (cmbWard->currentText().trimmed().isEmpty()) {
                iMsg(QStringLiteral("Must have Ward entry."), vbCritical);
                return;
            }
            if (cmbWard->currentText().trimmed() == QLatin1String("GP") && cmbGP->currentText().trimmed().isEmpty()) {
                iMsg(QStringLiteral("Must have GP entry."), vbCritical);
                return;
            }
        }
        const QString order = DateOrderRefusal(dtSampleDate->date(), dtRecDate->date(), dtRunDate->date());
        if (!order.isEmpty()) {
            iMsg(order);
            return;
        }
        // A run date other than today is allowed but has to be confirmed. The question comes after
        // the order check, so a sequence that is refused anyway is not asked about first.
        if (dtRunDate->date() != today()
            && iMsg(QStringLiteral("Rundate not today. Proceed ?"), vbYesNo + vbQuestion) == vbNo)
            return;
        cmdSaveDemographics->setText(QStringLiteral("Saving"));
        const bool ok = SaveDemographics();
        // Restored before the result is looked at, so a refused save does not leave the button
        // reading "Saving". The doubled ampersand is Qt's way of showing one, and the text has to
        // match the one given when the page was built.
        cmdSaveDemographics->setText(QStringLiteral("Save && &Hold"));
        if (!ok)
            return;
        // Trapped on its own: the details are stored by now, and trouble with the list of recent
        // samples must not keep the screen from loading them again or make the save look failed.
        trap(editalldemographics::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(txtSampleID->text(), cMRU); });
        // Shows the sample as it now stands in storage, including what the store rules trimmed or
        // cut. It also replaces the values the record compares with, which is why cmdDemoVal_Click
        // takes its snapshot before calling this method.
        LoadDemographics();
        setDemographicsSaveEnabled(false);
        if (txtSampleID->isVisible() && txtSampleID->isEnabled())
            txtSampleID->setFocus();
        saved = true;
    });
    return saved;
}

void frmEditAll::cmdSaveInc_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("cmdSaveInc_Click"), [&] {
        resetInactivity();
        const qint64 n = sampleID();
        if (n > 0)
            txtSampleID->setText(QString::number(n));
        // An empty or unreadable number is refused as no number at all.
        if (!EntriesOK(n > 0 ? QString::number(n) : QString(), txtName->text(), txtSex->text(),
                       cmbWard->currentText(), cmbGP->currentText()))
            return;
        // Asked only when there is a chart number and the label is marked foreign. The warning
        // shows the caption, as the same number could belong to a different patient in another
        // hospital.
        if (!txtChart->text().trimmed().isEmpty() && m_chartForeign
            && iMsg(QStringLiteral("Confirm this Patient has\n") + m_chartCaption, vbYesNo + vbQuestion,
                    QStringLiteral("Quorvane"), WarningColour, 12)
                   == vbNo)
            return;
        const QString order = DateOrderRefusal(dtSampleDate->date(), dtRecDate->date(), dtRunDate->date());
        if (!order.isEmpty()) {
            iMsg(order);
            return;
        }
        if (dtRunDate->date() != today()
            && iMsg(QStringLiteral("Rundate not today. Proceed ?"), vbYesNo + vbQuestion) == vbNo)
            return;
        cmdSaveDemographics->setText(QStringLiteral("Saving"));
        const bool ok = SaveDemographics();
        cmdSaveDemographics->setText(QStringLiteral("Save && &Hold"));
        if (!ok)
            return;
        trap(editalldemographics::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(txtSampleID->text(), cMRU); });
        setDemographicsSaveEnabled(false);
        // The patient details are stored, but the tabs may still hold typed results. If the user
        // does not settle those, the number is not moved on and the sample stays on show.
        if (!askToSaveChanges(false))
            return;
        // The next number is taken from the one read at the start: after saving 1200 the screen
        // loads 1201. Loading comes before markAllClean, so the clean state refers to the new
        // sample.
        txtSampleID->setText(QString::number(n + 1));
        LoadAllDetails();
        markAllClean();
        txtSampleID->selectAll();
        txtSampleID->setFocus();
    });
}

// ------------------------------------------------------------------ validation

void frmEditAll::cmdDemoVal_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("cmdDemoVal_Click"), [&] {
        if (!EntriesOK(sampleID() > 0 ? QString::number(sampleID()) : QString(), txtName->text(), txtSex->text(), cmbWard->currentText(),
                       cmbGP->currentText()))
            return;
        // The one button serves both ways, and the direction is fixed here before anything is
        // saved. The save below loads the sample again and may change m_demoValid, which must not
        // turn a validation into its withdrawal halfway.
        const bool validate = !m_demoValid;
        // Secretaries are kept from withdrawing a validation only where the option DEMOUNVALIDATE
        // is "1". Validating is open to them either way, and they also get a different next number
        // below.
        if (!validate && editalldemographics::isSecretary()
            && GetOptionSetting(QStringLiteral("DEMOUNVALIDATE"), QStringLiteral("0")).trimmed() == QLatin1String("1")) {
            iMsg(QStringLiteral("You do not have permissions to unvalidate this record"));
            return;
        }
        // What is validated is what was shown before the save read the row again.
        std::optional<db::Values> shown;
        // Without a stored row there is nothing shown that another workstation could have altered,
        // so the snapshot stays unset, and ValidateDemographics takes one itself if the save has
        // created the row by then.
        if (validate && m_demo->existed())
            shown = editalldemographics::shownAsRead(*m_demo);
        // Nothing is validated when the save before it was refused.
        if (validate && !cmdSaveDemographics_Click())
            return;
        if (!ValidateDemographics(validate, shown))
            return;
        const qint64 n = sampleID();
        // The validation is already stored at this point. Leaving here keeps the user on the
        // sample with the results still unsaved.
        if (!askToSaveChanges(false))
            return;
        if (!validate && demographicsChanged()) {
            // Un-validated to correct them: what was typed while they were
            // validated stays on the screen, for the next save to store,
            // over the values it was typed over.
            const std::optional<db::Row> now = LoadDemographicsRow(n);
            // Loads everything again while the record keeps the typed boxes and the values they
            // were typed over, so a change made elsewhere is still noticed by the next save. Save
            // is offered afterwards, because the load inside withdraws it.
            m_demo->readAgainKeepingTyped(now.value_or(db::Row()), now.has_value(), [this] { LoadAllDetails(); });
            setDemographicsSaveEnabled(true);
            for (const auto& t : m_tabs)
                t->markClean();
            return;
        }
        if (validate) {
            // The number moves on only after a validation; after a withdrawal the same sample is
            // loaded again for correction. With RollForward at "1", 1200 is followed by 1201 with
            // the number selected. Otherwise a secretary gets an empty number box and others still
            // get 1201, without the focus moving.
            if (GetOptionSetting(QStringLiteral("RollForward"), QStringLiteral("0")) == QLatin1String("1")) {
                txtSampleID->setText(QString::number(n + 1));
                txtSampleID->selectAll();
                txtSampleID->setFocus();
            } else {
                txtSampleID->setText(editalldemographics::isSecretary() ? QString() : QString::number(n + 1));
            }
        }
        LoadAllDetails();
        for (const auto& t : m_tabs)
            t->markClean();
    });
}

// Returns false only when the save before the validation, or the validation itself, was refused
// and told to the user. `shown` holds the details the user had in view; a caller that saves and
// reloads first must pass its own snapshot, since one taken here would be that of the reloaded
// row.
bool frmEditAll::ValidateDemographics(bool validate, std::optional<db::Values> shown)
{
    bool saveRefused = false;
    trap(editalldemographics::kModule, QStringLiteral("ValidateDemographics"), [&] {
        const qint64 n = sampleID();
        if (validate) {
            if (!shown && m_demo->existed())
                shown = editalldemographics::shownAsRead(*m_demo);
            // Coming from cmdDemoVal_Click the details have just been saved and the flag is down,
            // so no second save takes place. The line serves a caller that validates with typing
            // still on the screen.
            if (m_demoSaveOffered && !SaveDemographics()) {
                saveRefused = true;
                return;
            }
            bool validated = false;
            // Two outcomes are kept apart: `told` means the write was refused and the user has
            // been informed, `validated` says whether the mark was actually set. If neither holds,
            // the method ends without showing the details as valid.
            const bool told = !SaveOrTell(
                editalldemographics::kModule, QStringLiteral("ValidateDemographics"), QStringLiteral("patient details"),
                QString::number(n), [&] { validated = ValidateDemographicsAsShown(n, shown.value_or(db::Values()), UserName); },
                [this] {
                    // The row differs from what was on show, so the stored values are displayed
                    // for the user to look at before validating again, and typed boxes keep their
                    // text. Save is offered only if some typing is left.
                    const std::optional<db::Row> now = LoadDemographicsRow(sampleID());
                    m_demo->reloadKeepingTyped(now.value_or(db::Row()), now.has_value(), [this] { LoadDemographics(); });
                    setDemographicsSaveEnabled(demographicsChanged());
                },
                {m_demo});
            if (told) {
                saveRefused = true;
                return;
            }
            if (!validated)
                return;
            // The record's copy of the row must follow the mark just stored. With the old value,
            // its lock and its comparison would still go by the state before the validation.
            m_demo->keepLoaded(QStringLiteral("Valid"), 1);
            EnableDemographicEntry(false);
            setDemoValidCaption(true);
            setDemographicsSaveEnabled(false);
            return;
        }
        const QString typed = iBOX(QStringLiteral("Enter password to unValidate ?"), QStringLiteral("Quorvane"),
                                   QString(), true);
        if (typed.isEmpty() || !VerifyUserPassword(typed))
            return;
        if (!SetDemographicsValid(n, false, UserName))
            return;
        // The un-validation opens the details; what was typed meanwhile stays
        // the user's change, which the next save stores.
        m_demo->keepLoaded(QStringLiteral("Valid"), 0);
        EnableDemographicEntry(true);
        setDemoValidCaption(false);
    });
    return !saveRefused;
}

// The Urgent box is offered only where the laboratory marks urgent samples
// (option URGENT): elsewhere a tick would be stored nowhere, and no sample is
// shown ticked.
void frmEditAll::showUrgentBox()
{
    chkUrgent->setVisible(URGENT());
    if (!URGENT())
        chkUrgent->setChecked(false);
}

void frmEditAll::lblUrgent_Click()
{
    // The mark goes from the screen once it is gone from the sample: a write
    // that fails is told and leaves it on show.
    const qint64 sample = sampleID();
    if (!writeOrTell(editalldemographics::kModule, QStringLiteral("lblUrgent_Click"), lblUrgent->text(),
                     [&] { ClearDemographicsUrgent(sample); }))
        return;
    trap(editalldemographics::kModule, QStringLiteral("lblUrgent_Click"), [&] {
        lblUrgent->hide();
        m_demo->keepLoaded(QStringLiteral("Urgent"), 0);
        // The box follows, so that the next save does not mark the sample
        // urgent again; the mark is stored, so it is no change of the screen's.
        const bool typed = demographicsChanged();
        chkUrgent->setChecked(false);
        SampleUrgent = false;
        if (!typed)
            demographicsLoaded();
    });
}

// ------------------------------------------------------------------ patient boxes

void frmEditAll::lblChartNumber_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("lblChartNumber_Click"), [&] {
        // The empty caption keeps the wording; only the foreign mark is worked out again, from
        // whether the laboratory's own name occurs in the caption.
        setChartLabel(QString(), !m_chartCaption.contains(HospName[0]));
        // Validated details are the patient as checked: nobody is looked up over them.
        if (!m_demoValid && !txtChart->text().trimmed().isEmpty()) {
            LoadPatientFromChart(*this, true);
            markDemographicsChanged();
        }
    });
}

void frmEditAll::txtChart_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("txtChart_LostFocus"), [&] {
        // What was typed is upper-cased; a chart as stored stays as it is.
        if (m_demo->boxChanged(txtChart))
            txtChart->setText(txtChart->text().trimmed().toUpper());
        // Validated details are the patient as checked: nobody is looked up over them.
        if (!m_demoValid && !txtChart->text().isEmpty() && txtName->text().isEmpty())
            LoadPatientFromChart(*this, true);
    });
}

void frmEditAll::txtAandE_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("txtAandE_LostFocus"), [&] {
        const QString before = m_aandeAtFocus;
        if (m_demo->boxChanged(txtAandE))
            txtAandE->setText(txtAandE->text().trimmed().toUpper());
        // The lookup by this number is tied to one site; elsewhere the box is just tidied. It
        // comes before the comparison below, so a number it alters is marked as a change too.
        if (!m_demoValid && SiteIs(QStringLiteral("Dranwick")))
            LoadPatientFromAandE(*this, true);
        if (txtAandE->text() != before.trimmed().toUpper())
            markDemographicsChanged();
        // The comparison value moves on at once, so leaving the box again without new typing
        // starts from the number now shown.
        m_aandeAtFocus = txtAandE->text();
    });
}

void frmEditAll::txtName_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("txtName_LostFocus"), [&] {
        // A name as stored is kept as it is (and the sex with it).
        if (m_demoValid || !m_demo->boxChanged(txtName))
            return;
        // NameLostFocus works on copies and may alter both. An empty result is not taken over, so
        // a name or sex on the screen is not wiped by it.
        QString name = txtName->text();
        QString sex = txtSex->text();
        NameLostFocus(name, sex);
        if (!name.isEmpty())
            txtName->setText(name);
        if (!sex.isEmpty())
            txtSex->setText(sex);
    });
}

void frmEditAll::txtDoB_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("txtDoB_LostFocus"), [&] {
        if (txtDoB->isReadOnly())
            return;
        const QString typed = txtDoB->text().trimmed();
        // The typed text may be a short form that Convert62Date turns into a full date. The box is
        // set only if the result differs, and what is still no date afterwards empties the box
        // instead of staying on show.
        const QString dob = Convert62Date(typed, 2, Clock::now());
        if (dob != txtDoB->text())
            txtDoB->setText(dob);
        if (IsDate(dob)) {
            // The age is reckoned at the run date, in line with LoadDemographics. A date for which
            // CalcAge gives nothing stays in the box on a red ground, so the user sees that it was
            // read but yields no age.
            txtAge->setText(CalcAge(dob, runDateText()));
            txtDoB->setStyleSheet(txtAge->text().isEmpty() ? QStringLiteral("background-color: red") : QString());
        } else {
            txtDoB->clear();
            txtDoB->setStyleSheet(QString());
        }
    });
}

void frmEditAll::txtSex_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("txtSex_Click"), [&] {
        if (txtName->isReadOnly())
            return;
        const QString s = txtSex->text();
        // The sex goes round in a fixed order: empty, Male, Female, empty. Any other text also
        // leads to empty. The tabs are told by the event hook that calls this, so another caller
        // has to call their sexChanged itself, or the result ranges would stay those of the former
        // sex.
        txtSex->setText(s.isEmpty()                      ? QStringLiteral("Male")
                        : s == QLatin1String("Male")     ? QStringLiteral("Female")
                                                         : QString());
        markDemographicsChanged();
    });
}

void frmEditAll::txtSex_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("txtSex_LostFocus"), [&] {
        if (!txtName->isReadOnly())
            SexLostFocus(txtSex->text(), txtName->text());
    });
}

// ------------------------------------------------------------------ sources

void frmEditAll::cmbHospital_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("cmbHospital_Click"), [&] {
        // FillGPsClinWard refills the three lists for the chosen hospital, which would lose what
        // the boxes show. The texts are kept and put back, even if the new hospital's lists do not
        // contain them.
        const QString ward = cmbWard->currentText();
        const QString clin = cmbClinician->currentText();
        const QString gp = cmbGP->currentText();
        // The former state is restored, not simply set to false: when called in the middle of a
        // load, the handlers must stay quiet until that load is over, and the change is not marked
        // as the user's.
        const bool loading = m_loading;
        m_loading = true;
        FillGPsClinWard(this, cmbHospital->currentText());
        cmbWard->setEditText(ward);
        cmbClinician->setEditText(clin);
        cmbGP->setEditText(gp);
        m_loading = loading;
        if (!m_loading)
            markDemographicsChanged();
    });
}

void frmEditAll::cmbHospital_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("cmbHospital_LostFocus"), [&] {
        if (!m_demo->boxChanged(cmbHospital))
            return;
        const QString typed = cmbHospital->currentText();
        int found = -1;
        // The typed text is compared with the beginning of each entry, without regard to case. The
        // loop runs to the end, so with "North" and "Northgate" in that order, typing "nor"
        // selects "Northgate". Without a match the text stays as typed.
        for (int i = 0; i < cmbHospital->count(); ++i)
            if (cmbHospital->itemText(i).left(typed.size()).compare(typed, Qt::CaseInsensitive) == 0)
                found = i;
        if (found >= 0) {
            cmbHospital->setCurrentIndex(found);
            cmbHospital_Click();
        }
    });
}

void frmEditAll::cmbWard_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("cmbWard_LostFocus"), [&] {
        // A ward as stored is kept as it is, known or not.
        if (!m_demo->boxChanged(cmbWard))
            return;
        const QString typed = cmbWard->currentText().trimmed();
        if (typed.isEmpty()) {
            cmbWard->setEditText(QStringLiteral("GP"));
            return;
        }
        // The typed text may be a ward's name or its code, so a code is replaced by the name. Only
        // wards in use at the chosen hospital count; if several fit, the list order decides.
        // Anything unknown becomes "GP", the same as an empty box, and the save then asks for a
        // GP.
        const db::Field known = db::scalar(
            0,
            QStringLiteral("SELECT Text FROM Wards WHERE (Text = ? OR Code = ?) AND HospitalCode = ? AND InUse = 1 "
                           "ORDER BY ListOrder LIMIT 1"),
            {typed, typed, ListCodeFor(QStringLiteral("HO"), cmbHospital->currentText())});
        cmbWard->setEditText(known.isNull() ? QStringLiteral("GP") : known.trimmed());
    });
}

void frmEditAll::cmbClinician_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("cmbClinician_LostFocus"), [&] {
        resetInactivity();
        if (!m_demo->boxChanged(cmbClinician))
            return;
        cmbClinician->setEditText(
            QueryKnown(QStringLiteral("Clin"), cmbClinician->currentText(), cmbHospital->currentText().toUpper()));
    });
}

void frmEditAll::cmbGP_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("cmbGP_LostFocus"), [&] {
        if (!m_demo->boxChanged(cmbGP))
            return;
        cmbGP->setEditText(QueryKnown(QStringLiteral("GP"), cmbGP->currentText(), cmbHospital->currentText()));
    });
}

void frmEditAll::cmbGP_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("cmbGP_Click"), [&] {
        resetInactivity();
        SetWardClinGP();
        cmbWard->setEditText(QStringLiteral("GP"));
        markDemographicsChanged();
    });
}

void frmEditAll::cClDetails_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("cClDetails_LostFocus"), [&] {
        resetInactivity();
        if (!m_demo->boxChanged(cClDetails))
            return;
        const QString t = cClDetails->currentText().trimmed();
        if (t.isEmpty())
            return;
        // The text is tried as a code of the clinical details list. If there is no entry for it,
        // it is free text and stays as typed.
        const QString text = ListText(QStringLiteral("CD"), t);
        if (!text.isEmpty())
            cClDetails->setEditText(text);
    });
}

void frmEditAll::taddress_LostFocus(int index)
{
    trap(editalldemographics::kModule, QStringLiteral("taddress_LostFocus"), [&] {
        QLineEdit* a = taddress[size_t(index)];
        if (!m_demo->boxChanged(a))
            return;
        const QString p = ProperCase(a->text());
        if (p != a->text())
            a->setText(p);
    });
}

// ------------------------------------------------------------------ dates

void frmEditAll::DateArrow_Click(QDateEdit* d, int index)
{
    trap(editalldemographics::kModule, QStringLiteral("DateArrow_Click"), [&] {
        if (index == 0)
            d->setDate(d->date().addDays(-1));
        else if (d->date() < today())
            d->setDate(d->date().addDays(1));
        SetDatesColour(this);
        markDemographicsChanged();
    });
}

void frmEditAll::iToday_Click(int index)
{
    trap(editalldemographics::kModule, QStringLiteral("iToday_Click"), [&] {
        // The earlier of run date and today. With a run date of 3 May and today the 5th, the
        // button sets the sample or received date to 3 May, so it cannot place either after the
        // run. The run date itself always goes to the real today.
        const QDate day = dtRunDate->date() < today() ? dtRunDate->date() : today();
        if (index == 0)
            dtRunDate->setDate(today());
        else if (index == 1)
            dtSampleDate->setDate(day);
        else
            dtRecDate->setDate(day);
        SetDatesColour(this);
        markDemographicsChanged();
    });
}

// ------------------------------------------------------------------ comments

void frmEditAll::txtDemographicComment_LostFocus()
{
    trap(editalldemographics::kModule, QStringLiteral("txtDemographicComment_LostFocus"), [&] {
        // Only what the user typed takes the capitals; a comment as stored stays as it is.
        if (txtDemographicComment->toPlainText().trimmed() == commentAsRead(txtDemographicComment))
            return;
        const QString p = initial2upper(txtDemographicComment->toPlainText());
        // Set only when the capitals changed something, because setPlainText moves the cursor to
        // the start and clears the undo history. The label copy is refreshed in either case.
        if (p != txtDemographicComment->toPlainText())
            txtDemographicComment->setPlainText(p);
        lblDemographicComment->setText(p);
    });
}

void frmEditAll::txtDemographicComment_KeyDown(int key)
{
    trap(editalldemographics::kModule, QStringLiteral("txtDemographicComment_KeyDown"), [&] {
        if (key == Qt::Key_F2) {
            const QString text = txtDemographicComment->toPlainText();
            // The caret decides which code is expanded. The new text resets it, so the position
            // returned with the expansion is set again afterwards and the user can go on typing.
            // Without an expansion the comment and the Save buttons stay as they were.
            const int p = txtDemographicComment->textCursor().position();
            const auto e = ExpandDemographicComment(
                text, p, [](const QString& code) { return ListText(QStringLiteral("DE"), code); });
            if (!e)
                return;
            txtDemographicComment->setPlainText(e->text);
            placeCaret(txtDemographicComment, e->caret);
            markDemographicsChanged();
            return;
        }
        if (key == Qt::Key_F3) {
            // The window lives on the stack and holds plain pointers to this screen and to the
            // comment box, which works because showModal returns only when it is closed. Opening
            // it without waiting would destroy it at once.
            frmMessages box;
            const QList<db::Row> rs = db::rows(
                0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'DE' ORDER BY ListOrder, Text"));
            for (const db::Row& r : rs)
                box.lstComm->addItem(r["Text"].trimmed());
            box.f = this;
            box.T = txtDemographicComment;
            box.showModal();
            markDemographicsChanged();
        }
    });
}

void frmEditAll::LoadComments()
{
    // Emptied ahead of the trap, so that after a failed read no row of the former sample is left
    // for commentEdits to compare with.
    m_commentRows.clear();
    trap(editalldemographics::kModule, QStringLiteral("LoadComments"), [&] {
        for (int i = 0; i < commentDisciplines().size(); ++i)
            commentBox(i)->clear();
        lblDemographicComment->clear();
        if (txtSampleID->text().trimmed().isEmpty())
            return;
        m_commentRows = LoadCommentRows(sampleID(), commentDisciplines());
        for (int i = 0; i < commentDisciplines().size(); ++i) {
            // The rows are kept under the discipline in lower case, so every lookup has to lower
            // the name first. A discipline without a row leaves its box empty, as cleared above.
            const auto it = m_commentRows.constFind(commentDisciplines()[i].toLower());
            if (it == m_commentRows.cend())
                continue;
            QString comment = (*it)["Comment"].toString();
            commentBox(i)->setPlainText(Split_Comm(RemoveLeadingCrLf(comment)));
            if (i == 1)
                lblDemographicComment->setText(commentBox(i)->toPlainText());
        }
    });
    // Remembered from the boxes after painting, not from the rows: line breaks are removed and the
    // text is split for display, so a comparison with the raw comment would take untouched boxes
    // for changed ones. It also runs after the early exit, when the texts are empty.
    rememberStoredComments();
}

QList<QPair<QString, QString>> frmEditAll::commentsToSave() const
{
    QList<QPair<QString, QString>> changed;
    const QList<QPair<QString, QString>> all = commentPairs([this](int i) { return commentBox(i); });
    // A box for which no stored text has been remembered yet counts as changed, so its text is
    // written and not silently passed over.
    for (int i = 0; i < all.size(); ++i)
        if (i >= m_commentsAsStored.size() || all[i].second != m_commentsAsStored[i])
            changed.append(all[i]);
    return changed;
}

QString frmEditAll::commentAsRead(const QPlainTextEdit* box) const
{
    // The box is found by its pointer, and its position leads to the remembered text. A box that
    // is not one of the comment boxes, or one asked for before any comments were read, gives an
    // empty text.
    for (int i = 0; i < m_commentsAsStored.size(); ++i)
        if (commentBox(i) == box)
            return m_commentsAsStored[i];
    return QString();
}

void frmEditAll::rememberStoredComments()
{
    m_commentsAsStored.clear();
    for (const auto& [discipline, text] : commentPairs([this](int i) { return commentBox(i); }))
        m_commentsAsStored.append(text);
}

namespace {
namespace editalldemographics {
// Names a comment box in the one sentence of a refusal.
QString commentLabel(const QString& discipline)
{
    // Lower-casing alone would turn this one into "bloodgas comment"; the others read correctly
    // that way, as in "haematology comment".
    if (discipline == QLatin1String("BloodGas"))
        return QStringLiteral("blood gas comment");
    return discipline.toLower() + QStringLiteral(" comment");
}
} // namespace editalldemographics
} // namespace

QList<CommentEdit> frmEditAll::commentEdits() const
{
    QList<CommentEdit> out;
    for (int i = 0; i < commentDisciplines().size(); ++i) {
        const QString& d = commentDisciplines()[i];
        const QString now = commentBox(i)->toPlainText();
        // The same test as in commentsToSave, but each entry here also carries the row it was
        // typed over, or none where no comment existed. This lets the write notice a comment that
        // was changed or added elsewhere in the meantime. The text goes along untrimmed.
        if (i < m_commentsAsStored.size() && now.trimmed() == m_commentsAsStored[i])
            continue;
        const auto it = m_commentRows.constFind(d.toLower());
        out.append({d, it == m_commentRows.cend() ? std::nullopt : std::optional<db::Row>(*it), now,
                    editalldemographics::commentLabel(d)});
    }
    return out;
}

QList<CommentLock> frmEditAll::commentLocks() const
{
    QList<CommentLock> out;
    // A tab that was not loaded for this sample has no say: its validation state would be that of
    // nothing, or of an earlier sample. A loaded tab may also answer that it has no lock.
    for (const auto& t : m_tabs)
        if (tabLoaded(t->tab()))
            if (const std::optional<CommentLock> l = t->commentLock())
                out.append(*l);
    return out;
}

void frmEditAll::commentsStored(const QList<QPair<QString, QString>>& written)
{
    if (written.isEmpty())
        return;
    QStringList disciplines;
    for (const auto& [discipline, text] : written)
        disciplines.append(discipline);
    // Read again after the write, so the next edit is compared with the row as it now stands. With
    // the old row, the user's own save would look like a change from another workstation. The
    // callback below takes copies of the list and the rows, so it does not depend on these locals.
    const QHash<QString, db::Row> now = LoadCommentRows(sampleID(), disciplines);
    afterStored([this, written, now] {
        for (const auto& [d, text] : written) {
            const auto it = now.constFind(d.toLower());
            // A discipline that has no row after the write is dropped, so a later comment for it
            // is treated as a new one.
            if (it == now.cend())
                m_commentRows.remove(d.toLower());
            else
                m_commentRows.insert(d.toLower(), *it);
            // What the box showed is stored: no later save takes it for typing.
            const qsizetype i = commentDisciplines().indexOf(d);
            if (i >= 0 && i < m_commentsAsStored.size())
                m_commentsAsStored[i] = text.trimmed();
        }
    });
}

void frmEditAll::commentsStored(const QList<CommentEdit>& written)
{
    QList<QPair<QString, QString>> pairs;
    for (const CommentEdit& e : written)
        pairs.append({e.discipline, e.now});
    commentsStored(pairs);
    // The boxes written are as stored now: a save of the comments after it
    // (the tab's save button stores them with the tab) has nothing to write.
    afterStored([this, written] {
        for (const CommentEdit& e : written)
            if (const qsizetype i = commentDisciplines().indexOf(e.discipline); i >= 0 && i < m_commentsAsStored.size())
                m_commentsAsStored[i] = e.now.trimmed();
    });
}

void frmEditAll::showStoredCommentsUnderTyped()
{
    // The boxes nobody touched show the stored comments; the typed ones stay,
    // and a second save writes them over what is stored now.
    const QHash<QString, db::Row> rows = LoadCommentRows(sampleID(), commentDisciplines());
    for (int i = 0; i < commentDisciplines().size(); ++i) {
        QPlainTextEdit* box = commentBox(i);
        const auto it = rows.constFind(commentDisciplines()[i].toLower());
        QString stored = it == rows.cend() ? QString() : (*it)["Comment"].toString();
        const QString shown = Split_Comm(RemoveLeadingCrLf(stored));
        // Decided before the remembered text is replaced further down. Say "A" was read, "AB"
        // typed and "C" is stored now: the box keeps "AB", the remembered text becomes "C", and
        // the comment still counts as changed. An untouched "A" is simply replaced by "C".
        const bool typed = i < m_commentsAsStored.size() && box->toPlainText().trimmed() != m_commentsAsStored[i];
        if (!typed && box->toPlainText() != shown)
            box->setPlainText(shown);
        if (i < m_commentsAsStored.size())
            m_commentsAsStored[i] = shown.trimmed();
    }
    // With the present rows as the ones typed over, the next save of a typed comment is accepted.
    // A caller that wants it refused instead has to put the old rows back, as
    // commentsStoredElsewhereTaken does.
    m_commentRows = rows;
}

void frmEditAll::commentAppended(QPlainTextEdit* box, const std::function<QString(const QString&)>& typedWith)
{
    int i = 0;
    // The loop looks for the position of the box. If it is not one of the comment boxes, or no
    // sample is on show, there is no stored comment to follow and nothing is touched.
    while (i < commentDisciplines().size() && commentBox(i) != box)
        ++i;
    if (i >= commentDisciplines().size() || sampleID() == 0)
        return;
    const QString& discipline = commentDisciplines()[i];
    const QHash<QString, db::Row> rows = LoadCommentRows(sampleID(), {discipline});
    const auto it = rows.constFind(discipline.toLower());
    QString stored = it == rows.cend() ? QString() : (*it)["Comment"].toString();
    const QString shown = Split_Comm(RemoveLeadingCrLf(stored));
    const QString now = box->toPlainText();
    const bool typed = i < m_commentsAsStored.size() && now.trimmed() != m_commentsAsStored[i];
    // An untouched box shows the stored comment; a typed one gets the addition behind the typing.
    // With "A" read, "AB" typed and "A X" stored after adding "X", autoCommentsAdded gives "AB X".
    // The remembered text becomes "A X", so the typing still counts as unsaved, but the addition
    // is not lost by saving it.
    box->setPlainText(typed ? typedWith(now) : shown);
    if (i < m_commentsAsStored.size())
        m_commentsAsStored[i] = shown.trimmed();
    if (it == rows.cend())
        m_commentRows.remove(discipline.toLower());
    else
        m_commentRows.insert(discipline.toLower(), *it);
    // The tabs keep their own note of the stored comment, so they are told too; otherwise a tab
    // would go on taking the addition for something typed.
    for (const auto& t : m_tabs)
        t->commentTakenAsStored(box);
}

void frmEditAll::commentsStoredElsewhereTaken()
{
    if (sampleID() == 0)
        return;
    // A box still typed into keeps the comment it was typed over: one changed
    // meanwhile at another workstation is refused by the save of the typing.
    const QHash<QString, db::Row> before = m_commentRows;
    QList<int> typed;
    for (int i = 0; i < commentDisciplines().size() && i < m_commentsAsStored.size(); ++i)
        if (commentBox(i)->toPlainText().trimmed() != m_commentsAsStored[i])
            typed.append(i);
    showStoredCommentsUnderTyped();
    for (int i : std::as_const(typed)) {
        // If the typed text is the same as the one now stored, there is nothing left to save, and
        // the new row may stay. Otherwise the old row goes back, or is removed if there was none,
        // so the save meets the other workstation's change.
        if (commentBox(i)->toPlainText().trimmed() == m_commentsAsStored[i])
            continue;
        const QString key = commentDisciplines()[i].toLower();
        if (const auto it = before.constFind(key); it != before.cend())
            m_commentRows.insert(key, *it);
        else
            m_commentRows.remove(key);
    }
    for (int i = 0; i < commentDisciplines().size(); ++i)
        for (const auto& t : m_tabs)
            t->commentTakenAsStored(commentBox(i));
}

void frmEditAll::autoCommentsAdded(QPlainTextEdit* box, const QString& added)
{
    if (added.isEmpty())
        return;
    commentAppended(box, [added](const QString& typed) {
        // With nothing typed, the addition stands alone and gets no leading blank. This is used
        // only for a box that differs from the stored comment; an untouched one shows the stored
        // text.
        return typed.trimmed().isEmpty() ? added : typed + QLatin1Char(' ') + added;
    });
}

bool frmEditAll::SaveComments(const QString& movedHere, const std::function<void()>& with)
{
    const qint64 n = sampleID();
    if (n == 0)
        return true;
    txtSampleID->setText(QString::number(n));
    const QList<CommentEdit> edits = commentEdits();
    // `with` is further work to be done together with the comments, so it goes ahead even when no
    // comment was changed. With neither there is nothing to write, and that counts as success, as
    // does a missing sample number.
    if (edits.isEmpty() && !with)
        return true;
    const bool saved = SaveOrTell(
        editalldemographics::kModule, QStringLiteral("SaveComments"), QStringLiteral("comment"), QString::number(n),
        [&] {
            // The locks are collected when the write runs. The one for `movedHere` is taken out,
            // so a comment of that discipline is written although its tab reports it as closed;
            // the other locks stay in force.
            QList<CommentLock> locks = commentLocks();
            locks.removeIf([&](const CommentLock& l) { return l.discipline.compare(movedHere, Qt::CaseInsensitive) == 0; });
            WriteEntryComments(n, edits, UserName, locks, with);
        },
        [this] { showStoredCommentsUnderTyped(); });
    if (!saved)
        return false;
    commentsStored(edits);
    for (int i = 0; i < commentDisciplines().size() && i < m_commentsAsStored.size(); ++i)
        m_commentsAsStored[i] = commentBox(i)->toPlainText().trimmed();
    return true;
}

// ------------------------------------------------------------------ patient search

// The search runs before it shows: only when it finds earlier details does
// the user see it; otherwise "No Previous Details" blinks here.
void frmEditAll::bsearch_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("bsearch_Click"), [&] {
        resetInactivity();
        // The search function is set from elsewhere and may be absent; the click then does nothing
        // beyond resetting the inactivity time. A false answer means no earlier details were
        // found, and only then does the label blink.
        if (EntrySideScreens::patientSearch && !EntrySideScreens::patientSearch(*this, 0, txtName->text().trimmed()))
            FlashNoPrevious(lNoPrevious);
    });
}

void frmEditAll::bDoB_Click()
{
    trap(editalldemographics::kModule, QStringLiteral("bDoB_Click"), [&] {
        resetInactivity();
        // The same search as bsearch_Click, here by the date of birth. The text goes along as it
        // stands in the box, trimmed but not converted or checked.
        if (EntrySideScreens::patientSearch && !EntrySideScreens::patientSearch(*this, 2, txtDoB->text().trimmed()))
            FlashNoPrevious(lNoPrevious);
    });
}

} // namespace qv
