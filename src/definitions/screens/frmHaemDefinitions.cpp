#include "definitions/screens/frmHaemDefinitions.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace frmHaemDefinitionsFile {

const QString kModule = QStringLiteral("frmHaemDefinitions");

} // namespace frmHaemDefinitionsFile

frmHaemDefinitions::frmHaemDefinitions(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Haematology Definitions"));
    lstParameter = new QListWidget(this);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    g = rangeGrid(this, "g", false);
    bAmendAgeRange = namedButton(this, "bAmendAgeRange", QStringLiteral("Amend Age Range"));
    QGroupBox* ages = ageRangesBox(this, g, {bAmendAgeRange});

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
    SSTab1->addTab(normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh), QStringLiteral("Normal Range"));
    // Haematology keeps no flag ranges: its flags come from the normal range.
    SSTab1->addTab(new QWidget, QStringLiteral("Flag Range"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible Range"));
    SSTab1->addTab(deltaCheckPage(oDelta, tdelta, txtCheckTime), QStringLiteral("Delta Check"));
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
    trap(frmHaemDefinitionsFile::kModule, QStringLiteral("FillParameters"), [&] {
        lstParameter->clear();
        lstParameter->addItems(HaemAnalytes());
        if (lstParameter->count() > 0)
            lstParameter->setCurrentRow(0);
    });
}

void frmHaemDefinitions::FillAges()
{
    trap(frmHaemDefinitionsFile::kModule, QStringLiteral("FillAges"), [&] {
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
    trap(frmHaemDefinitionsFile::kModule, QStringLiteral("FillDetails"), [&] {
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
    trap(frmHaemDefinitionsFile::kModule, QStringLiteral("SaveDetails"), [&] {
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
    nextDecimals(lDP);
    SaveDetails();
}

void frmHaemDefinitions::bAmendAgeRange_Click()
{
    if (!amendNamedTestBands(analyte(), QStringLiteral("Haematology")))
        return;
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

#include "moc_frmHaemDefinitions.cpp"
