#include "definitions/screens/frmHaemDefinitions.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kModule = QStringLiteral("frmHaemDefinitions");

} // namespace

frmHaemDefinitions::frmHaemDefinitions(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Haematology Definitions"));
    lstParameter = new QListWidget(this);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    g = rangeGrid(this, "g", false);
    bAmendAgeRange = namedButton(this, "bAmendAgeRange", QStringLiteral("Amend Age Range"));
    auto* ages = new QGroupBox(QStringLiteral("Age Ranges"), this);
    auto* al = new QVBoxLayout(ages);
    al->addWidget(g, 1);
    al->addWidget(bAmendAgeRange);

    auto* specifics = new QGroupBox(QStringLiteral("Specifics (Applies to all age ranges)"), this);
    tTestName = namedWidget<QLineEdit>(specifics, "tTestName");
    tTestName->setReadOnly(true);
    lDP = namedLabel(specifics, "lDP");
    lDP->setFrameShape(QFrame::Box);
    lDP->setText(QStringLiteral("0"));
    lDP->installEventFilter(this);
    chkWard = new QCheckBox(QStringLiteral("View on Ward"), specifics);
    chkWard->setObjectName(QStringLiteral("chkWard"));
    auto* sl = new QFormLayout(specifics);
    sl->addRow(QStringLiteral("Test Name"), tTestName);
    sl->addRow(QStringLiteral("Decimal Points"), lDP);
    sl->addRow(chkWard);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* normal = new QWidget;
    tMaleLow = namedWidget<QLineEdit>(normal, "tMaleLow");
    tMaleHigh = namedWidget<QLineEdit>(normal, "tMaleHigh");
    tFemaleLow = namedWidget<QLineEdit>(normal, "tFemaleLow");
    tFemaleHigh = namedWidget<QLineEdit>(normal, "tFemaleHigh");
    auto* nl = new QFormLayout(normal);
    nl->addRow(new QLabel(QStringLiteral("These are the normal range values printed on the report forms.")));
    nl->addRow(QStringLiteral("Male Low"), tMaleLow);
    nl->addRow(QStringLiteral("Male High"), tMaleHigh);
    nl->addRow(QStringLiteral("Female Low"), tFemaleLow);
    nl->addRow(QStringLiteral("Female High"), tFemaleHigh);
    SSTab1->addTab(normal, QStringLiteral("Normal Range"));
    // Haematology keeps no flag ranges: its flags come from the normal range.
    SSTab1->addTab(new QWidget, QStringLiteral("Flag Range"));
    auto* plausible = new QWidget;
    tPlausibleLow = namedWidget<QLineEdit>(plausible, "tPlausibleLow");
    tPlausibleHigh = namedWidget<QLineEdit>(plausible, "tPlausibleHigh");
    auto* pl = new QFormLayout(plausible);
    pl->addRow(new QLabel(QStringLiteral("Results outside this range will be marked as implausible.")));
    pl->addRow(QStringLiteral("Low"), tPlausibleLow);
    pl->addRow(QStringLiteral("High"), tPlausibleHigh);
    SSTab1->addTab(plausible, QStringLiteral("Plausible Range"));
    auto* delta = new QWidget;
    oDelta = new QCheckBox(QStringLiteral("Enabled"), delta);
    oDelta->setObjectName(QStringLiteral("oDelta"));
    tdelta = namedWidget<QLineEdit>(delta, "tdelta");
    txtCheckTime = namedWidget<QLineEdit>(delta, "txtCheckTime");
    txtCheckTime->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), txtCheckTime));
    auto* dl = new QFormLayout(delta);
    dl->addRow(oDelta);
    dl->addRow(QStringLiteral("Value"), tdelta);
    dl->addRow(QStringLiteral("Check Time, day(s)"), txtCheckTime);
    SSTab1->addTab(delta, QStringLiteral("Delta Check"));
    SSTab1->setTabVisible(1, false);
    bCancel = namedButton(this, "bCancel", QStringLiteral("Exit"));

    auto* right = new QVBoxLayout;
    right->addWidget(ages, 1);
    right->addWidget(specifics);
    right->addWidget(SSTab1);
    right->addWidget(bCancel);
    auto* main = new QHBoxLayout(this);
    main->addWidget(lstParameter);
    main->addLayout(right, 1);
    setCancelButton(bCancel);

    connect(lstParameter, &QListWidget::itemClicked, this, [this] {
        FillAges();
        FillDetails();
    });
    connect(g, &FlexGrid::clicked, this, &frmHaemDefinitions::g_Click);
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta, txtCheckTime})
        connect(e, &QLineEdit::textEdited, this, &frmHaemDefinitions::SaveDetails);
    for (QCheckBox* c : {oDelta, chkWard})
        connect(c, &QCheckBox::clicked, this, &frmHaemDefinitions::SaveDetails);
    connect(bAmendAgeRange, &QPushButton::clicked, this, &frmHaemDefinitions::bAmendAgeRange_Click);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmHaemDefinitions::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    FillParameters();
    FillAges();
    FillDetails();
}

QString frmHaemDefinitions::analyte() const
{
    return pickedText(lstParameter);
}

void frmHaemDefinitions::FillParameters()
{
    trap(kModule, QStringLiteral("FillParameters"), [&] {
        lstParameter->clear();
        lstParameter->addItems(HaemAnalytes());
        if (lstParameter->count() > 0)
            lstParameter->setCurrentRow(0);
    });
}

void frmHaemDefinitions::FillAges()
{
    trap(kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(g);
        m_selected = -1;
        m_bands = HaemBands(analyte());
        m_selected = showRangeBands(g, m_bands, true);
    });
}

void frmHaemDefinitions::FillDetails()
{
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    m_filling = true;
    trap(kModule, QStringLiteral("FillDetails"), [&] {
        for (QLineEdit* e : {tTestName, tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta,
                             txtCheckTime})
            e->clear();
        lDP->setText(QStringLiteral("0"));
        oDelta->setChecked(false);
        chkWard->setChecked(false);
        const auto row = HaemBandRow(analyte(), m_bands[m_selected]);
        if (!row)
            return;
        const db::Row& r = *row;
        tTestName->setText(r["AnalyteName"].toString());
        oDelta->setChecked(r["DoDelta"].toBool());
        tdelta->setText(r["DeltaValue"].toString());
        lDP->setText(r["Printformat"].trimmed().isEmpty() ? QStringLiteral("1") : r["Printformat"].trimmed());
        tPlausibleLow->setText(r["PlausibleLow"].isNull() ? QStringLiteral("0") : r["PlausibleLow"].toString());
        tPlausibleHigh->setText(r["PlausibleHigh"].isNull() ? QStringLiteral("9999") : r["PlausibleHigh"].toString());
        tMaleLow->setText(r["MaleLow"].toString());
        tMaleHigh->setText(r["MaleHigh"].toString());
        tFemaleLow->setText(r["FemaleLow"].toString());
        tFemaleHigh->setText(r["FemaleHigh"].toString());
        chkWard->setChecked(r["vward"].toBool());
        txtCheckTime->setText(r["CheckTime"].toString());
    });
    m_filling = false;
}

void frmHaemDefinitions::g_Click()
{
    const int band = clickedBand(g, m_bands.size());
    if (band < 0)
        return;
    m_selected = band;
    paintRangeBand(g, m_selected, true);
    FillDetails();
}

void frmHaemDefinitions::SaveDetails()
{
    if (m_filling)
        return;
    trap(kModule, QStringLiteral("SaveDetails"), [&] {
        HaemDetails d;
        d.doDelta = oDelta->isChecked();
        d.deltaValue = tdelta->text();
        d.maleLow = tMaleLow->text();
        d.maleHigh = tMaleHigh->text();
        d.femaleLow = tFemaleLow->text();
        d.femaleHigh = tFemaleHigh->text();
        d.plausibleLow = tPlausibleLow->text();
        d.plausibleHigh = tPlausibleHigh->text();
        d.checkTime = txtCheckTime->text();
        d.printFormat = lDP->text();
        d.viewOnWard = chkWard->isChecked();
        std::optional<AgeBand> band;
        if (m_selected >= 0 && m_selected < m_bands.size() && !analyte().isEmpty())
            band = m_bands[m_selected];
        SaveHaemDetails(analyte(), band, d);
    });
}

void frmHaemDefinitions::lDP_Click()
{
    lDP->setText(QString::number((lDP->text().toInt() + 1) % 4));
    SaveDetails();
}

void frmHaemDefinitions::bAmendAgeRange_Click()
{
    if (analyte().isEmpty()) {
        iMsg(QStringLiteral("SELECT Parameter"), vbCritical);
        return;
    }
    auto& f = Screen::instance<frmAges>();
    f.Analyte = analyte();
    f.SampleType = QStringLiteral("Haematology");
    f.Discipline = QStringLiteral("Haematology");
    f.showModal();
    FillAges();
    FillDetails();
}

bool frmHaemDefinitions::eventFilter(QObject* o, QEvent* e)
{
    if (o == lDP && e->type() == QEvent::MouseButtonRelease)
        lDP_Click();
    return Screen::eventFilter(o, e);
}

} // namespace qv
