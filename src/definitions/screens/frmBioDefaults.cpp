#include "definitions/screens/frmBioDefaults.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace frmBioDefaultsFile {

const QString kModule = QStringLiteral("frmBioDefaults");

} // namespace frmBioDefaultsFile

frmBioDefaults::frmBioDefaults(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Parameter Definitions"));
    cmbAnalyser = namedWidget<QComboBox>(this, "cmbAnalyser");
    cmbSample = namedWidget<QComboBox>(this, "cmbSample");
    lstParameter = namedWidget<QListWidget>(this, "lstParameter");
    grdAge = rangeGrid(this, "grdAge", true);
    SSTab1 = namedWidget<QTabWidget>(this, "SSTab1");

    QWidget* normal = normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh);
    addOpenRangeTicks(normal, chkLowLess, chkHighGreater);
    SSTab1->addTab(normal, QStringLiteral("Normal Range"));
    SSTab1->addTab(flagLimitPage(tfr), QStringLiteral("Flag Range"));
    SSTab1->addTab(maskPage(*this, QStringLiteral("Icteric")), QStringLiteral("Masks"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible"));
    SSTab1->setEnabled(false);

    QFormLayout* attributes = commonDetailRows(this, *this);
    cmbUnits = namedWidget<QComboBox>(this, "cmbUnits");
    lblBarCode = namedWidget<QLabel>(this, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    lblBarCode->installEventFilter(this);
    lblHost = namedWidget<QLabel>(this, "lblHost");
    cInUse = namedTick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = namedTick(this, "cEOD", QStringLiteral("End Of Day"));
    chkPrintable = namedTick(this, "chkPrintable", QStringLiteral("Printable"));
    fraImmulite = namedWidget<QGroupBox>(this, "fraImmulite");
    fraImmulite->setTitle(QStringLiteral("Immulite Code"));
    tImmuliteCode = namedWidget<QLineEdit>(fraImmulite, "tImmuliteCode");
    (new QHBoxLayout(fraImmulite))->addWidget(tImmuliteCode);
    fraImmulite->hide();
    cmdUpdate = namedButton(this, "cmdUpdate", QStringLiteral("Update"));
    cmdAmendAgeRange = namedButton(this, "cmdAmendAgeRange", QStringLiteral("Amend Age Range"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("E&xit"));
    cmdUpdate->setEnabled(false);
    cmdAmendAgeRange->setEnabled(false);

    attributes->addRow(QStringLiteral("Check time, day(s)"), txtCheckTime);
    attributes->addRow(QStringLiteral("Units"), cmbUnits);
    attributes->addRow(QStringLiteral("Bar Code"), lblBarCode);
    attributes->addRow(QStringLiteral("Host Code"), lblHost);
    attributes->addRow(fraImmulite);
    QGroupBox* ages = ageRangesBox(this, grdAge, {cInUse, cEOD, chkPrintable, cmdAmendAgeRange});
    auto* left = new QVBoxLayout;
    left->addWidget(cmbAnalyser);
    left->addWidget(cmbSample);
    left->addWidget(lstParameter, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ages, 1);
    right->addWidget(SSTab1);
    right->addLayout(attributes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);
    setCancelButton(cmdCancel);

    connect(cmbAnalyser, &QComboBox::activated, this, &frmBioDefaults::cmbAnalyser_Click);
    connect(cmbSample, &QComboBox::activated, this, &frmBioDefaults::FillParameters);
    connect(lstParameter, &QListWidget::itemClicked, this, &frmBioDefaults::lstParameter_Click);
    connect(grdAge, &FlexGrid::clicked, this, &frmBioDefaults::grdAge_Click);
    saveRangesAsTyped(this);
    connect(tImmuliteCode, &QLineEdit::textEdited, this, &frmBioDefaults::SaveImmulite);
    connect(cInUse, &QCheckBox::clicked, this, [this](bool on) { SaveSwitch(BioCodeSwitch::InUse, on); });
    connect(cEOD, &QCheckBox::clicked, this, [this](bool on) { SaveSwitch(BioCodeSwitch::EndOfDay, on); });
    connect(chkPrintable, &QCheckBox::clicked, this, [this](bool on) { SaveSwitch(BioCodeSwitch::Printable, on); });
    for (QLineEdit* e : {tPriority, tDP, tdelta, txtCheckTime})
        connect(e, &QLineEdit::textEdited, this, &frmBioDefaults::pendingEdit);
    for (QCheckBox* c : {cH, cS, cL, cO, cG, cJ, cKnown, oDelta, oRM, chkLowLess, chkHighGreater})
        connect(c, &QCheckBox::clicked, this, &frmBioDefaults::pendingEdit);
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
    connect(cmdUpdate, &QPushButton::clicked, this, &frmBioDefaults::cmdUpdate_Click);
    connect(cmdAmendAgeRange, &QPushButton::clicked, this, &frmBioDefaults::cmdAmendAgeRange_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    trap(frmBioDefaultsFile::kModule, QStringLiteral("Form_Load"), [&] {
        FillGenericList(cmbAnalyser, QStringLiteral("BioAnalysers"), false);
        if (cmbAnalyser->count() > 0)
            cmbAnalyser->setCurrentIndex(0);
    });
}

void frmBioDefaults::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    trap(frmBioDefaultsFile::kModule, QStringLiteral("Form_Activate"), [&] {
        cmbSample->clear();
        cmbSample->addItems(ListTexts(QStringLiteral("ST"), false));
        if (cmbSample->count() > 0)
            cmbSample->setCurrentIndex(0);
        cmbAnalyser_Click();
        cmbUnits->clear();
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'UN'")))
            cmbUnits->addItem(r["Text"].trimmed());
        cmbUnits->addItem(QString());
        cmbUnits->setCurrentIndex(-1);
    });
}

bool frmBioDefaults::Form_QueryUnload() { return leaveUnsavedDetails(cmdUpdate); }

BioTestKey frmBioDefaults::pickedKey() const
{
    BioTestKey k;
    k.longName = pickedText(lstParameter);
    k.sampleType = ListCodeFor(QStringLiteral("ST"), cmbSample->currentText());
    return k;
}

void frmBioDefaults::FillParameters()
{
    trap(frmBioDefaultsFile::kModule, QStringLiteral("FillParameters"), [&] {
        lstParameter->clear();
        lstParameter->addItems(BioTestNames(ListCodeFor(QStringLiteral("ST"), cmbSample->currentText()),
                                            ListCodeFor(QStringLiteral("BioAnalysers"), cmbAnalyser->currentText())));
        lstParameter->setCurrentRow(-1);
    });
}

void frmBioDefaults::cmbAnalyser_Click()
{
    FillParameters();
    ClearFGrid(grdAge);
    grdAge->show();
    m_bands.clear();
    m_selected = -1;
    fraImmulite->setVisible(cmbAnalyser->currentText() == QLatin1String("Immulite"));
}

void frmBioDefaults::lstParameter_Click()
{
    m_shown = pickedKey();
    SSTab1->setEnabled(true);
    FillAges();
    FillAllDetails();
    cmdAmendAgeRange->setEnabled(true);
}

void frmBioDefaults::FillAges()
{
    trap(frmBioDefaultsFile::kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        m_bands = BioTestBands(key());
        m_selected = showRangeBands(grdAge, m_bands, false);
    });
}

void frmBioDefaults::FillAllDetails()
{
    m_filling = true;
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tfr[0], tfr[1], tfr[2], tfr[3], tPlausibleLow,
                         tPlausibleHigh, tPriority, tdelta, txtCheckTime, tImmuliteCode})
        e->clear();
    tDP->setText(QStringLiteral("0"));
    for (QCheckBox* c : {chkLowLess, chkHighGreater, cH, cS, cL, cO, cG, cJ, oDelta, cKnown, cInUse, cEOD, chkPrintable})
        c->setChecked(false);
    cmbUnits->setCurrentIndex(-1);
    lblBarCode->clear();
    lblHost->clear();
    m_filling = false;
    if (!m_bands.isEmpty())
        FillDetails(0, true);
}

void frmBioDefaults::FillDetails(int band, bool whole)
{
    trap(frmBioDefaultsFile::kModule, whole ? QStringLiteral("FillAllDetails") : QStringLiteral("FillDetails"), [&] {
        const auto row = BioBandRow(key(), m_bands.value(band));
        if (!row)
            return;
        const db::Row& r = *row;
        m_filling = true;
        auto text = [&](QLineEdit* e, const char* column) { e->setText(r[column].toString()); };
        showBandRanges(*this, r);
        text(tPriority, "PrintPriority");
        text(tDP, "DP");
        UpDown1->setValue(qBound(0, r["DP"].toInt(), 4));
        text(tdelta, "DeltaLimit");
        const std::pair<QCheckBox*, const char*> ticks[] = {{cH, "H"}, {cS, "S"}, {cL, "L"}, {cO, "O"}, {cG, "G"},
                                                            {cJ, "J"}, {oDelta, "DoDelta"}, {cKnown, "KnownToAnalyser"}};
        for (const auto& [box, column] : ticks)
            box->setChecked(r[column].toBool());
        lblBarCode->setText(r["BarCode"].toString());
        if (!r["Units"].trimmed().isEmpty()) {
            for (int i = cmbUnits->count() - 1; i >= 0; --i)
                if (cmbUnits->itemText(i) == r["Units"].toString()) {
                    cmbUnits->setCurrentIndex(i);
                    break;
                }
        }
        if (whole) {
            text(tPlausibleLow, "PlausibleLow");
            text(tPlausibleHigh, "PlausibleHigh");
            chkLowLess->setChecked(r["ShowLessThan"].toBool());
            chkHighGreater->setChecked(r["ShowMoreThan"].toBool());
            text(txtCheckTime, "CheckTime");
            lblHost->setText(r["Code"].toString());
            cInUse->setChecked(r["InUse"].toBool());
            cEOD->setChecked(r["Eod"].toBool());
            chkPrintable->setChecked(r["Printable"].toBool());
            tImmuliteCode->setText(r["ImmunoCode"].trimmed());
        }
        m_filling = false;
    });
    m_filling = false;
}

void frmBioDefaults::grdAge_Click()
{
    const int band = clickedBand(grdAge, m_bands.size());
    if (band < 0)
        return;
    m_selected = band;
    paintRangeBand(grdAge, m_selected, false);
    FillDetails(m_selected, false);
}

void frmBioDefaults::SaveNormals()
{
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    trap(frmBioDefaultsFile::kModule, QStringLiteral("SaveNormals"), [&] {
        SaveBioNormals(key(), m_bands[m_selected], tMaleLow->text(), tMaleHigh->text(), tFemaleLow->text(),
                       tFemaleHigh->text());
    });
}

void frmBioDefaults::tfr_KeyUp(int index)
{
    const auto r = typeFlagLimit(tfr, index, true);
    if (!r)
        return;
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    trap(frmBioDefaultsFile::kModule, QStringLiteral("tfr_KeyUp"),
         [&] { SaveBioFlags(key(), m_bands[m_selected], *r); });
}

void frmBioDefaults::SavePlausible(bool high)
{
    trap(frmBioDefaultsFile::kModule,
         high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"),
         [&] { SaveBioPlausible(key(), high, (high ? tPlausibleHigh : tPlausibleLow)->text()); });
}

void frmBioDefaults::SaveSwitch(BioCodeSwitch which, bool on)
{
    if (m_filling || lblHost->text().trimmed().isEmpty())
        return;
    trap(frmBioDefaultsFile::kModule, QStringLiteral("SaveSwitch"),
         [&] { SaveBioSwitch(lblHost->text().trimmed(), which, on); });
}

void frmBioDefaults::SaveImmulite()
{
    trap(frmBioDefaultsFile::kModule, QStringLiteral("tImmuliteCode_KeyUp"),
         [&] { SaveBioImmunoCode(key(), tImmuliteCode->text()); });
}

void frmBioDefaults::pendingEdit()
{
    if (m_filling)
        return;
    cmdUpdate->setEnabled(true);
    lstParameter->setEnabled(false);
}

void frmBioDefaults::cmdUpdate_Click()
{
    trap(frmBioDefaultsFile::kModule, QStringLiteral("SaveCommonDetails"), [&] {
        SaveBioCommonDetails(key(), shownCommonDetails(*this, cmbUnits->currentText()));
        cmdUpdate->setEnabled(false);
        lstParameter->setEnabled(true);
    });
}

void frmBioDefaults::cmdAmendAgeRange_Click()
{
    if (pickedKey().longName.isEmpty()) {
        iMsg(PickATestMessage);
        return;
    }
    auto& f = Screen::instance<frmAges>();
    f.Analyte = key().longName;
    f.SampleType = key().sampleType;
    f.Discipline = QStringLiteral("Biochemistry");
    f.Cat = QString();
    f.showModal();
    FillAges();
    FillAllDetails();
}

void frmBioDefaults::lblBarCode_Click()
{
    scanBarCode(lblBarCode);
    pendingEdit();
}

bool frmBioDefaults::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease)
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

} // namespace qv

#include "moc_frmBioDefaults.cpp"
