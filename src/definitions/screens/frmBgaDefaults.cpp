#include "definitions/screens/frmBgaDefaults.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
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
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kModule = QStringLiteral("frmBgaDefaults");

template <class W>
W* named(QWidget* parent, const QString& name)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

QCheckBox* tick(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = named<QCheckBox>(parent, QLatin1String(name));
    c->setText(caption);
    return c;
}

} // namespace

frmBgaDefaults::frmBgaDefaults(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Blood Gas Parameter Definitions"));
    auto* types = new QGroupBox(this);
    auto* tl = new QHBoxLayout(types);
    const char* captions[] = {"Serum", "Urine", "CSF/Other"};
    for (int i = 0; i < 3; ++i) {
        oSU[size_t(i)] = named<QRadioButton>(types, QStringLiteral("oSU_%1").arg(i));
        oSU[size_t(i)]->setText(QLatin1String(captions[i]));
        tl->addWidget(oSU[size_t(i)]);
        connect(oSU[size_t(i)], &QRadioButton::clicked, this, &frmBgaDefaults::FilllParameter);
    }
    oSU[0]->setChecked(true);
    lstParameter = named<QListWidget>(this, "lstParameter");
    grdAge = named<FlexGrid>(this, "grdAge");
    grdAge->setCols(3);
    grdAge->setFixedCols(0);
    grdAge->setFormatString(QStringLiteral("^Range # |^Age From        |^Age To          "));
    QFont bold = grdAge->font();
    bold.setBold(true);
    grdAge->setFont(bold);
    lblHost = named<QLabel>(this, "lblHost");
    cInUse = tick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = tick(this, "cEOD", QStringLiteral("End Of Day"));
    cmdAmendAgeRange = namedButton(this, "cmdAmendAgeRange", QStringLiteral("Amend Age Range"));
    cmdAmendAgeRange->setEnabled(false);
    cmbUnits = named<QComboBox>(this, "cmbUnits");
    lblBarCode = named<QLabel>(this, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    lblBarCode->installEventFilter(this);
    cKnown = tick(this, "cKnown", QStringLiteral("Known to Analyser"));
    oDelta = tick(this, "oDelta", QStringLiteral("Do Delta"));
    tdelta = named<QLineEdit>(this, "tdelta");
    tDP = named<QLineEdit>(this, "tDP");
    tDP->setText(QStringLiteral("1"));
    UpDown1 = named<QSpinBox>(this, "UpDown1");
    UpDown1->setRange(0, 4);
    UpDown1->setValue(1);
    tPriority = named<QLineEdit>(this, "tPriority");

    SSTab1 = named<QTabWidget>(this, "SSTab1");
    auto* normal = new QWidget;
    tMaleLow = named<QLineEdit>(normal, "tMaleLow");
    tMaleHigh = named<QLineEdit>(normal, "tMaleHigh");
    tFemaleLow = named<QLineEdit>(normal, "tFemaleLow");
    tFemaleHigh = named<QLineEdit>(normal, "tFemaleHigh");
    auto* nl = new QFormLayout(normal);
    nl->addRow(new QLabel(QStringLiteral("These are the normal range values printed on the report forms.")));
    nl->addRow(QStringLiteral("Male Low"), tMaleLow);
    nl->addRow(QStringLiteral("Male High"), tMaleHigh);
    nl->addRow(QStringLiteral("Female Low"), tFemaleLow);
    nl->addRow(QStringLiteral("Female High"), tFemaleHigh);
    SSTab1->addTab(normal, QStringLiteral("Normal Range"));
    auto* flag = new QWidget;
    auto* fl = new QFormLayout(flag);
    fl->addRow(new QLabel(QStringLiteral("Result values outside this range will be flagged as High or Low")));
    const char* flagLabels[] = {"Male High", "Male Low", "Female High", "Female Low"};
    for (size_t i = 0; i < tfr.size(); ++i) {
        tfr[i] = named<QLineEdit>(flag, QStringLiteral("tfr_%1").arg(i));
        fl->addRow(QLatin1String(flagLabels[i]), tfr[i]);
    }
    SSTab1->addTab(flag, QStringLiteral("Flag Range"));
    auto* plausible = new QWidget;
    tPlausibleLow = named<QLineEdit>(plausible, "tPlausibleLow");
    tPlausibleHigh = named<QLineEdit>(plausible, "tPlausibleHigh");
    auto* pl = new QFormLayout(plausible);
    pl->addRow(new QLabel(QStringLiteral("Results outside this range will be marked as implausible.")));
    pl->addRow(QStringLiteral("Low"), tPlausibleLow);
    pl->addRow(QStringLiteral("High"), tPlausibleHigh);
    SSTab1->addTab(plausible, QStringLiteral("Plausible"));
    SSTab1->setEnabled(false);
    cmdUpdate = namedButton(this, "cmdUpdate", QStringLiteral("Update"));
    cmdUpdate->setEnabled(false);
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("E&xit"));

    auto* ages = new QGroupBox(QStringLiteral("Age Ranges"), this);
    auto* al = new QFormLayout(ages);
    al->addRow(grdAge);
    al->addRow(QStringLiteral("Host Code"), lblHost);
    al->addRow(cInUse);
    al->addRow(cEOD);
    al->addRow(cmdAmendAgeRange);
    auto* attributes = new QFormLayout;
    attributes->addRow(QStringLiteral("Units"), cmbUnits);
    attributes->addRow(QStringLiteral("Bar Code"), lblBarCode);
    attributes->addRow(cKnown);
    auto* delta = new QHBoxLayout;
    delta->addWidget(oDelta);
    delta->addWidget(tdelta);
    attributes->addRow(QStringLiteral("Value"), delta);
    auto* dp = new QHBoxLayout;
    dp->addWidget(tDP);
    dp->addWidget(UpDown1);
    attributes->addRow(QStringLiteral("Number of Decimal Places"), dp);
    attributes->addRow(QStringLiteral("Print Priority"), tPriority);
    auto* left = new QVBoxLayout;
    left->addWidget(types);
    left->addWidget(lstParameter, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ages, 1);
    right->addLayout(attributes);
    right->addWidget(SSTab1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);
    setCancelButton(cmdCancel);

    connect(lstParameter, &QListWidget::itemClicked, this, &frmBgaDefaults::lstParameter_Click);
    connect(grdAge, &FlexGrid::clicked, this, &frmBgaDefaults::grdAge_Click);
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh})
        connect(e, &QLineEdit::textEdited, this, &frmBgaDefaults::SaveNormals);
    for (size_t i = 0; i < tfr.size(); ++i)
        connect(tfr[i], &QLineEdit::textEdited, this, [this, i] { tfr_KeyUp(int(i)); });
    connect(tPlausibleLow, &QLineEdit::textEdited, this, [this] { SavePlausible(false); });
    connect(tPlausibleHigh, &QLineEdit::textEdited, this, [this] { SavePlausible(true); });
    connect(cInUse, &QCheckBox::clicked, this, [this](bool on) { SaveSwitch(false, on); });
    connect(cEOD, &QCheckBox::clicked, this, [this](bool on) { SaveSwitch(true, on); });
    for (QLineEdit* e : {tPriority, tDP, tdelta})
        connect(e, &QLineEdit::textEdited, this, &frmBgaDefaults::pendingEdit);
    for (QCheckBox* c : {cKnown, oDelta})
        connect(c, &QCheckBox::clicked, this, &frmBgaDefaults::pendingEdit);
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        tDP->setText(QString::number(v));
        pendingEdit();
    });
    connect(cmbUnits, &QComboBox::activated, this, [this] {
        if (!m_filling)
            pendingEdit();
    });
    connect(cmdUpdate, &QPushButton::clicked, this, &frmBgaDefaults::cmdUpdate_Click);
    connect(cmdAmendAgeRange, &QPushButton::clicked, this, &frmBgaDefaults::cmdAmendAgeRange_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmBgaDefaults::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    FilllParameter();
    trap(kModule, QStringLiteral("FillUnits"), [&] {
        m_filling = true;
        cmbUnits->clear();
        for (const QString& t : ListTexts(QStringLiteral("UN"), false))
            cmbUnits->addItem(t.trimmed());
        cmbUnits->addItem(QString());
        cmbUnits->setCurrentIndex(-1);
    });
    m_filling = false;
}

BgaSample frmBgaDefaults::sample() const
{
    return oSU[1]->isChecked() ? BgaSample::Urine : oSU[2]->isChecked() ? BgaSample::Other : BgaSample::Serum;
}

QString frmBgaDefaults::testName() const
{
    QListWidgetItem* item = lstParameter->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void frmBgaDefaults::FilllParameter()
{
    trap(kModule, QStringLiteral("FilllParameter"), [&] {
        lstParameter->clear();
        lstParameter->addItems(BgaTestNames(sample()));
        lstParameter->setCurrentRow(-1);
    });
}

void frmBgaDefaults::lstParameter_Click()
{
    SSTab1->setEnabled(true);
    FillAges();
    FillAllDetails();
    cmdAmendAgeRange->setEnabled(true);
}

void frmBgaDefaults::FillAges()
{
    trap(kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        m_selected = -1;
        m_bands = BgaBands(testName(), sample());
        if (m_bands.bands.isEmpty())
            return;
        for (int i = 0; i < m_bands.bands.size(); ++i)
            grdAge->addItem(QStringLiteral("%1\t%2\t%3")
                                .arg(i)
                                .arg(dmyFromCount(m_bands.bands[i].from), dmyFromCount(m_bands.bands[i].to)));
        FixG(grdAge);
        m_selected = 0;
        paintSelected();
    });
}

void frmBgaDefaults::paintSelected()
{
    for (int r = 1; r < grdAge->rows(); ++r) {
        grdAge->setRowBackColor(r, QColor());
        grdAge->setRowForeColor(r, QColor());
    }
    if (m_selected < 0 || m_selected + 1 >= grdAge->rows())
        return;
    grdAge->setRowBackColor(m_selected + 1, colourFromStored(vbYellow));
    grdAge->setRowForeColor(m_selected + 1, colourFromStored(vbBlue));
}

void frmBgaDefaults::FillAllDetails()
{
    m_filling = true;
    for (QLineEdit* e : {tPriority, tdelta, tPlausibleLow, tPlausibleHigh, tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh,
                         tfr[0], tfr[1], tfr[2], tfr[3]})
        e->clear();
    lblBarCode->clear();
    lblHost->clear();
    tDP->setText(QStringLiteral("0"));
    for (QCheckBox* c : {cKnown, oDelta, cInUse, cEOD})
        c->setChecked(false);
    cmbUnits->setCurrentIndex(-1);
    m_filling = false;
    if (!m_bands.bands.isEmpty())
        FillDetails(0, true);
}

void frmBgaDefaults::FillDetails(int band, bool whole)
{
    trap(kModule, whole ? QStringLiteral("FillAllDetails") : QStringLiteral("FillDetails"), [&] {
        const auto row = BgaBandRow(testName(), sample(), m_bands.bands.value(band));
        if (!row)
            return;
        const db::Row& r = *row;
        m_filling = true;
        tPriority->setText(r["PrintPriority"].toString());
        cKnown->setChecked(r["KnownToAnalyser"].toBool());
        if (!r["DoDelta"].isNull())
            oDelta->setChecked(r["DoDelta"].toBool());
        tDP->setText(r["DP"].toString());
        UpDown1->setValue(qBound(0, r["DP"].toInt(), 4));
        tdelta->setText(r["DeltaLimit"].toString());
        if (!r["Units"].trimmed().isEmpty()) {
            cmbUnits->setCurrentIndex(-1);
            for (int i = 0; i < cmbUnits->count(); ++i)
                if (cmbUnits->itemText(i) == r["Units"].trimmed()) {
                    cmbUnits->setCurrentIndex(i);
                    break;
                }
        }
        lblBarCode->setText(r["BarCode"].toString());
        tMaleLow->setText(r["MaleLow"].toString());
        tMaleHigh->setText(r["MaleHigh"].toString());
        tFemaleLow->setText(r["FemaleLow"].toString());
        tFemaleHigh->setText(r["FemaleHigh"].toString());
        tfr[0]->setText(r["FlagMaleHigh"].toString());
        tfr[1]->setText(r["FlagMaleLow"].toString());
        tfr[2]->setText(r["FlagFemaleHigh"].toString());
        tfr[3]->setText(r["FlagFemaleLow"].toString());
        if (whole) {
            tPlausibleHigh->setText(r["PlausibleHigh"].toString());
            tPlausibleLow->setText(r["PlausibleLow"].toString());
            lblHost->setText(r["Code"].trimmed());
            cInUse->setChecked(r["InUse"].toBool());
            cEOD->setChecked(r["Eod"].toBool());
        }
    });
    m_filling = false;
}

void frmBgaDefaults::grdAge_Click()
{
    if (grdAge->mouseRow() < 1 || grdAge->mouseRow() - 1 >= m_bands.bands.size())
        return;
    m_selected = grdAge->mouseRow() - 1;
    paintSelected();
    FillDetails(m_selected, false);
}

void frmBgaDefaults::SaveNormals()
{
    if (m_selected < 0 || m_selected >= m_bands.bands.size()) {
        iMsg(SelectAgeRangeMessage, vbOKOnly + vbCritical);
        return;
    }
    trap(kModule, QStringLiteral("SaveNormals"), [&] {
        SaveBgaNormals(testName(), m_bands.sampleType, m_bands.bands[m_selected],
                       {tMaleLow->text(), tMaleHigh->text(), tFemaleLow->text(), tFemaleHigh->text()});
    });
}

void frmBgaDefaults::tfr_KeyUp(int index)
{
    const QString typed = tfr[size_t(index)]->text();
    const FlagRange r = TypeFlagLimit({tfr[0]->text(), tfr[1]->text(), tfr[2]->text(), tfr[3]->text()}, index, typed);
    tfr[0]->setText(r.maleHigh);
    tfr[1]->setText(r.maleLow);
    if (m_selected < 0 || m_selected >= m_bands.bands.size()) {
        iMsg(SelectAgeRangeMessage, vbOKOnly + vbCritical);
        return;
    }
    trap(kModule, QStringLiteral("tfr_KeyUp"),
         [&] { SaveBgaFlags(testName(), m_bands.sampleType, m_bands.bands[m_selected], r); });
}

void frmBgaDefaults::SavePlausible(bool high)
{
    trap(kModule, high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"),
         [&] { SaveBgaPlausible(testName(), high, (high ? tPlausibleHigh : tPlausibleLow)->text()); });
}

void frmBgaDefaults::SaveSwitch(bool endOfDay, bool on)
{
    if (m_filling || lblHost->text().trimmed().isEmpty())
        return;
    trap(kModule, QStringLiteral("SaveSwitch"), [&] { SaveBgaSwitch(lblHost->text().trimmed(), endOfDay, on); });
}

void frmBgaDefaults::pendingEdit()
{
    if (m_filling)
        return;
    cmdUpdate->setEnabled(true);
    lstParameter->setEnabled(false);
}

void frmBgaDefaults::cmdUpdate_Click()
{
    trap(kModule, QStringLiteral("SaveCommonDetails"), [&] {
        BioCommonDetails d;
        d.known = cKnown->isChecked();
        d.priority = tPriority->text();
        d.dp = tDP->text();
        d.doDelta = oDelta->isChecked();
        d.deltaLimit = tdelta->text();
        d.units = cmbUnits->currentText();
        d.barCode = lblBarCode->text();
        SaveBgaCommonDetails(testName(), d);
        cmdUpdate->setEnabled(false);
        lstParameter->setEnabled(true);
    });
}

void frmBgaDefaults::cmdAmendAgeRange_Click()
{
    if (testName().isEmpty()) {
        iMsg(PickATestMessage);
        return;
    }
    auto& f = Screen::instance<frmAges>();
    f.Analyte = testName();
    f.SampleType = m_bands.sampleType;
    f.Discipline = QStringLiteral("Blood Gas");
    f.showModal();
    FillAges();
    FillAllDetails();
}

void frmBgaDefaults::lblBarCode_Click()
{
    const auto answer = iBOXOrCancel(QStringLiteral("Scan Bar Code"), QStringLiteral("Quorvane"), lblBarCode->text());
    lblBarCode->setText(ScannedBarCode(lblBarCode->text(), answer));
    pendingEdit();
}

bool frmBgaDefaults::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease)
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

// ---- adding a test ----

frmAddBgaCode::frmAddBgaCode(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane 6.9 - Add Blood Gas Analyte"));
    cmbSampleType = named<QComboBox>(this, "cmbSampleType");
    cmbUnits = named<QComboBox>(this, "cmbUnits");
    txtCode = named<QLineEdit>(this, "txtCode");
    txtShortName = named<QLineEdit>(this, "txtShortName");
    txtLongName = named<QLineEdit>(this, "txtLongName");
    grdTest = named<FlexGrid>(this, "grdTest");
    grdTest->setCols(2);
    grdTest->setFixedCols(0);
    grdTest->setFormatString(QStringLiteral("<Name                              |<Code        "));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("SampleType"), cmbSampleType);
    form->addRow(QStringLiteral("Units"), cmbUnits);
    form->addRow(QStringLiteral("Code"), txtCode);
    form->addRow(QStringLiteral("Short Name"), txtShortName);
    form->addRow(QStringLiteral("Long Name"), txtLongName);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(grdTest, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddBgaCode::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    FillLists();
    FillTest();
}

void frmAddBgaCode::FillLists()
{
    trap(QStringLiteral("frmAddBgaCode"), QStringLiteral("FillLists"), [&] {
        cmbSampleType->clear();
        cmbUnits->clear();
        cmbSampleType->addItems(ListTexts(QStringLiteral("ST"), false));
        cmbUnits->addItems(ListTexts(QStringLiteral("UN"), false));
    });
}

void frmAddBgaCode::FillTest()
{
    trap(QStringLiteral("frmAddBgaCode"), QStringLiteral("FillTest"), [&] {
        ClearFGrid(grdTest);
        const QColor green = colourFromStored(vbGreen);
        for (const BgaListedTest& t : BgaTests()) {
            grdTest->addItem(t.longName + QLatin1Char('\t') + t.code);
            if (!t.inUse)
                grdTest->setRowBackColor(grdTest->rows() - 1, green);
        }
        FixG(grdTest);
    });
}

void frmAddBgaCode::cmdSave_Click()
{
    trap(QStringLiteral("frmAddBgaCode"), QStringLiteral("cmdSave_Click"), [&] {
        const QString problem =
            CheckNewBgaTest(cmbSampleType->currentText(), txtCode->text(), txtShortName->text(), txtLongName->text());
        if (!problem.isEmpty()) {
            iMsg(problem, vbCritical);
            return;
        }
        if (cmbUnits->currentText().isEmpty()
            && iMsg(QStringLiteral("No SELECT Units. Ok ?"), vbYesNo + vbQuestion) != vbYes)
            return;
        if (BgaCodeUsed(txtCode->text())) {
            iMsg(QStringLiteral("Code already used."), vbCritical);
            return;
        }
        AddBgaTest(ListCodeFor(QStringLiteral("ST"), cmbSampleType->currentText()), txtCode->text(),
                   txtShortName->text(), txtLongName->text(), cmbUnits->currentText());
        for (QLineEdit* e : {txtCode, txtShortName, txtLongName})
            e->clear();
        FillTest();
    });
}

} // namespace qv
