#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmLists.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace frmCoagDefinitionsFile {

const QString kModule = QStringLiteral("frmCoagDefinitions");

QStringList unitTexts()
{
    QStringList out;
    for (const QString& t : ListTexts(QStringLiteral("UN"), false))
        out << t.trimmed();
    return out;
}

} // namespace frmCoagDefinitionsFile

frmCoagDefinitions::frmCoagDefinitions(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Coagulation Definitions"));
    lstParameter = new QListWidget(this);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    grdAge = rangeGrid(this, "grdAge", false);
    cmdAmendAgeRange = namedButton(this, "cmdAmendAgeRange", QStringLiteral("Amend Age Range"));
    QGroupBox* ages = ageRangesBox(this, grdAge, {cmdAmendAgeRange});

    auto* specifics = new QGroupBox(QStringLiteral("Specifics (Applies to all age ranges)"), this);
    tCode = namedWidget<QLineEdit>(specifics, "tCode");
    tTestName = namedWidget<QLineEdit>(specifics, "tTestName");
    tTestName->setReadOnly(true);
    cmbUnits = new QComboBox(specifics);
    cmbUnits->setObjectName(QStringLiteral("cmbUnits"));
    cmbUnits->setEditable(true);
    lDP = namedLabel(specifics, "lDP");
    lDP->setFrameShape(QFrame::Box);
    lDP->setText(QStringLiteral("0"));
    lDP->installEventFilter(this);
    lblPrint = namedWidget<QLineEdit>(specifics, "lblPrint");
    upPP = new QSpinBox(specifics);
    upPP->setObjectName(QStringLiteral("upPP"));
    upPP->setRange(0, 9999);
    lblBarCode = namedLabel(specifics, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    lblBarCode->installEventFilter(this);
    cPrintable = namedTick(specifics, "cPrintable", QStringLiteral("Printable"));
    chkInuse = namedTick(specifics, "chkInuse", QStringLiteral("In Use"));
    auto* sl = new QFormLayout(specifics);
    sl->addRow(QStringLiteral("Code"), tCode);
    sl->addRow(QStringLiteral("Test Name"), tTestName);
    sl->addRow(QStringLiteral("Units"), cmbUnits);
    sl->addRow(QStringLiteral("Decimal Points"), lDP);
    auto* pp = new QHBoxLayout;
    pp->addWidget(lblPrint);
    pp->addWidget(upPP);
    sl->addRow(QStringLiteral("Print Priority"), pp);
    sl->addRow(QStringLiteral("BarCode"), lblBarCode);
    sl->addRow(cPrintable);
    sl->addRow(chkInuse);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh), QStringLiteral("Normal Range"));
    SSTab1->addTab(flagRangePage(tFlagMaleLow, tFlagMaleHigh, tFlagFemaleLow, tFlagFemaleHigh),
                   QStringLiteral("Flag Range"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible"));
    SSTab1->addTab(deltaCheckPage(oDelta, tdelta, txtCheckTime), QStringLiteral("Delta Check"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));

    auto* right = new QVBoxLayout;
    right->addWidget(ages, 1);
    right->addWidget(specifics);
    right->addWidget(SSTab1);
    right->addWidget(cmdCancel);
    auto* main = new QHBoxLayout(this);
    main->addWidget(lstParameter);
    main->addLayout(right, 1);
    setCancelButton(cmdCancel);

    connect(lstParameter, &QListWidget::itemClicked, this, [this] {
        FillAges();
        FillDetails();
    });
    connect(grdAge, &FlexGrid::clicked, this, &frmCoagDefinitions::grdAge_Click);
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tFlagMaleLow, tFlagMaleHigh, tFlagFemaleLow,
                         tFlagFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta, txtCheckTime, tCode})
        connect(e, &QLineEdit::textEdited, this, &frmCoagDefinitions::SaveDetails);
    // Typed or chosen from the list, units are saved at once: every change on
    // this screen is, and nothing else would save a choice before Exit.
    connect(cmbUnits->lineEdit(), &QLineEdit::textEdited, this, &frmCoagDefinitions::SaveDetails);
    connect(cmbUnits, &QComboBox::activated, this, &frmCoagDefinitions::SaveDetails);
    for (QCheckBox* c : {oDelta, cPrintable, chkInuse})
        connect(c, &QCheckBox::clicked, this, &frmCoagDefinitions::SaveDetails);
    connect(upPP, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        lblPrint->setText(QString::number(v));
        SaveDetails();
    });
    // Each key saves the print priority as it does every box here, so Exit or
    // Escape straight from the box loses nothing.
    connect(lblPrint, &QLineEdit::textEdited, this, &frmCoagDefinitions::SaveDetails);
    connect(lblPrint, &QLineEdit::editingFinished, this, [this] {
        if (lblPrint->text().trimmed().isEmpty())
            lblPrint->setText(QStringLiteral("0"));
        SaveDetails();
    });
    connect(cmdAmendAgeRange, &QPushButton::clicked, this, &frmCoagDefinitions::cmdAmendAgeRange_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmCoagDefinitions::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillScreen"), [&] {
        cmbUnits->clear();
        cmbUnits->addItems(frmCoagDefinitionsFile::unitTexts());
        if (cmbUnits->count() > 0)
            cmbUnits->setCurrentIndex(0);
    });
    FillParameters();
    FillAges();
    FillDetails();
}

QString frmCoagDefinitions::testName() const
{
    return pickedText(lstParameter);
}

void frmCoagDefinitions::FillParameters()
{
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillParameters"), [&] {
        lstParameter->clear();
        lstParameter->addItems(CoagTestNames());
        if (lstParameter->count() > 0)
            lstParameter->setCurrentRow(0);
    });
}

void frmCoagDefinitions::FillAges()
{
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        m_selected = -1;
        m_bands = CoagBands(testName());
        m_selected = showRangeBands(grdAge, m_bands, true);
    });
}

void frmCoagDefinitions::FillDetails()
{
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    m_filling = true;
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillDetails"), [&] {
        for (QLineEdit* e : {tCode, tTestName, tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tFlagMaleLow, tFlagMaleHigh,
                             tFlagFemaleLow, tFlagFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta, txtCheckTime, lblPrint})
            e->clear();
        lDP->setText(QStringLiteral("0"));
        lblBarCode->clear();
        for (QCheckBox* c : {oDelta, cPrintable, chkInuse})
            c->setChecked(false);
        m_ownCode.clear();
        const auto row = CoagBandRow(testName(), m_bands[m_selected]);
        if (!row)
            return;
        const db::Row& r = *row;
        m_ownCode = r["Code"].trimmed();
        tCode->setText(m_ownCode);
        tTestName->setText(r["TestName"].trimmed());
        oDelta->setChecked(r["DoDelta"].toBool());
        tdelta->setText(r["DeltaLimit"].toString());
        lDP->setText(QString::number(r["DP"].toInt()));
        cmbUnits->setEditText(r["Units"].toString());
        cPrintable->setChecked(r["Printable"].toBool());
        chkInuse->setChecked(r["InUse"].toBool());
        tPlausibleLow->setText(r["PlausibleLow"].toString());
        tPlausibleHigh->setText(r["PlausibleHigh"].toString());
        tMaleLow->setText(r["MaleLow"].toString());
        tMaleHigh->setText(r["MaleHigh"].toString());
        tFemaleLow->setText(r["FemaleLow"].toString());
        tFemaleHigh->setText(r["FemaleHigh"].toString());
        tFlagMaleLow->setText(r["FlagMaleLow"].toString());
        tFlagMaleHigh->setText(r["FlagMaleHigh"].toString());
        tFlagFemaleLow->setText(r["FlagFemaleLow"].toString());
        tFlagFemaleHigh->setText(r["FlagFemaleHigh"].toString());
        lblBarCode->setText(r["BarCode"].toString());
        lblPrint->setText(r["PrintPriority"].toString());
        upPP->setValue(r["PrintPriority"].toInt());
        txtCheckTime->setText(r["CheckTime"].toString());
    });
    m_filling = false;
}

void frmCoagDefinitions::grdAge_Click()
{
    const int band = clickedBand(grdAge, m_bands.size());
    if (band < 0)
        return;
    m_selected = band;
    paintRangeBand(grdAge, m_selected, true);
    FillDetails();
}

void frmCoagDefinitions::SaveDetails()
{
    if (m_filling || m_selected < 0 || m_selected >= m_bands.size())
        return;
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("SaveDetails"), [&] {
        CoagDetails d;
        d.maleLow = tMaleLow->text();
        d.maleHigh = tMaleHigh->text();
        d.femaleLow = tFemaleLow->text();
        d.femaleHigh = tFemaleHigh->text();
        d.flagMaleLow = tFlagMaleLow->text();
        d.flagMaleHigh = tFlagMaleHigh->text();
        d.flagFemaleLow = tFlagFemaleLow->text();
        d.flagFemaleHigh = tFlagFemaleHigh->text();
        d.plausibleLow = tPlausibleLow->text();
        d.plausibleHigh = tPlausibleHigh->text();
        d.checkTime = txtCheckTime->text();
        d.code = tCode->text();
        d.doDelta = oDelta->isChecked();
        d.deltaLimit = tdelta->text();
        d.dp = lDP->text().toInt();
        d.units = cmbUnits->currentText();
        d.printable = cPrintable->isChecked();
        d.inUse = chkInuse->isChecked();
        d.barCode = lblBarCode->text();
        d.printPriority = lblPrint->text();
        SaveCoagDetails(testName(), m_bands[m_selected], m_ownCode, d);
    });
}

void frmCoagDefinitions::lDP_Click()
{
    nextDecimals(lDP);
    SaveDetails();
}

void frmCoagDefinitions::lblBarCode_Click()
{
    const auto answer = iBOXOrCancel(QStringLiteral("Scan in Bar Code"), QStringLiteral("Quorvane"), lblBarCode->text());
    if (answer)
        lblBarCode->setText(*answer);
    SaveDetails();
}

void frmCoagDefinitions::cmdAmendAgeRange_Click()
{
    if (!amendNamedTestBands(testName(), QStringLiteral("Coagulation")))
        return;
    FillAges();
    FillDetails();
}

bool frmCoagDefinitions::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == lDP)
            lDP_Click();
        else if (o == lblBarCode)
            lblBarCode_Click();
    }
    return Screen::eventFilter(o, e);
}

// ---- adding a test ----

frmAddCoagTest::frmAddCoagTest(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Add Coagulation Test"));
    cmbUnits = new QComboBox(this);
    cmbUnits->setObjectName(QStringLiteral("cmbUnits"));
    cmbUnits->setEditable(true);
    // Opens empty: a word left in the box would be saved as the test's units
    // by a user who never chose any.
    cmbUnits->setEditText(QString());
    txtCode = namedWidget<QLineEdit>(this, "txtCode");
    txtTestName = namedWidget<QLineEdit>(this, "txtTestName");
    txtAnalyser = namedWidget<QLineEdit>(this, "txtAnalyser");
    cmdAddUnit = namedButton(this, "cmdAddUnit", QStringLiteral("Add New Unit"));
    grdCoag = new FlexGrid(this);
    grdCoag->setObjectName(QStringLiteral("grdCoag"));
    grdCoag->setCols(3);
    grdCoag->setFixedCols(0);
    grdCoag->setFormatString(QStringLiteral("<Test Name                |<Code      |<Units      "));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));
    auto* form = new QFormLayout;
    auto* units = new QHBoxLayout;
    units->addWidget(cmbUnits, 1);
    units->addWidget(cmdAddUnit);
    form->addRow(QStringLiteral("Units"), units);
    form->addRow(QStringLiteral("Code"), txtCode);
    form->addRow(QStringLiteral("Test Name"), txtTestName);
    form->addRow(QStringLiteral("Analyser Code"), txtAnalyser);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(grdCoag, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    connect(txtCode, &QLineEdit::editingFinished, this, &frmAddCoagTest::txtCode_LostFocus);
    connect(cmdAddUnit, &QPushButton::clicked, this, &frmAddCoagTest::cmdAddUnit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddCoagTest::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    FillLists();
    FillG();
}

void frmAddCoagTest::FillLists()
{
    trap(QStringLiteral("frmAddCoagTest"), QStringLiteral("FillLists"), [&] {
        const QString typed = cmbUnits->currentText();
        cmbUnits->clear();
        cmbUnits->addItems(frmCoagDefinitionsFile::unitTexts());
        cmbUnits->setEditText(typed);
    });
}

void frmAddCoagTest::FillG()
{
    trap(QStringLiteral("frmAddCoagTest"), QStringLiteral("FillG"), [&] {
        ClearFGrid(grdCoag);
        for (const db::Row& r : db::rows(0, "SELECT TestName, Code, Units FROM CoagTestDefinitions "
                                            "ORDER BY COALESCE(PrintPriority, 0), TestName"))
            grdCoag->addItem(r["TestName"].trimmed() + QLatin1Char('\t') + r["Code"].trimmed() + QLatin1Char('\t')
                             + r["Units"].trimmed());
        FixG(grdCoag);
    });
}

void frmAddCoagTest::txtCode_LostFocus()
{
    const QString code = txtCode->text().trimmed();
    if (!code.isEmpty() && !IsNumeric(code)) {
        iMsg(QStringLiteral("Code must be Numeric"));
        txtCode->clear();
    }
}

void frmAddCoagTest::cmdAddUnit_Click()
{
    auto& f = Screen::instance<frmLists>();
    // The units list is chosen, not clicked: the add frame is captioned when the user clicks an option.
    f.optList[5]->setChecked(true);
    f.showModal();
    FillLists();
}

void frmAddCoagTest::cmdSave_Click()
{
    trap(QStringLiteral("frmAddCoagTest"), QStringLiteral("cmdSave_Click"), [&] {
        txtCode_LostFocus();
        const QString problem = CheckNewCoagTest(txtCode->text(), txtTestName->text(), cmbUnits->currentText());
        if (!problem.isEmpty()) {
            iMsg(problem, vbCritical);
            return;
        }
        if (!AddCoagTest(txtCode->text(), txtTestName->text(), cmbUnits->currentText(), txtAnalyser->text())) {
            // Added at another workstation since the check above: the same words.
            iMsg(QStringLiteral("Code already used."), vbCritical);
            return;
        }
        unload();
    });
}

} // namespace qv

#include "moc_frmCoagDefinitions.cpp"
