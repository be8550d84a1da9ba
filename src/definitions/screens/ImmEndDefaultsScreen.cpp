#include "definitions/screens/ImmEndDefaultsScreen.h"
#include "frame/core/BoxRules.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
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

ImmEndDefaultsScreen::ImmEndDefaultsScreen(ImmEndDepartment department, QWidget* parent)
    : Screen(parent), m_department(department),
      m_module(department == ImmEndDepartment::Immunology ? QStringLiteral("frmImmDefaults")
                                                           : QStringLiteral("frmEndDefaults"))
{
    setWindowTitle(immunology() ? QStringLiteral("Quorvane - Immunology Parameter Definitions")
                                : QStringLiteral("Quorvane - Endocrinology Parameter Definitions"));
    cmbSample = namedWidget<QComboBox>(this, "cmbSample");
    lstParameter = namedWidget<QListWidget>(this, "lstParameter");
    cCat = namedWidget<QComboBox>(this, "cCat");
    auto* fraAnalyser = namedWidget<QGroupBox>(this, "fraAnalyser");
    fraAnalyser->setTitle(QStringLiteral("Analyser"));
    auto* anl = new QVBoxLayout(fraAnalyser);
    const int choices = immunology() ? 5 : 4;
    for (int i = 0; i < choices; ++i) {
        auto* o = namedWidget<QRadioButton>(fraAnalyser, QStringLiteral("optAnalyser_%1").arg(i));
        optAnalyser.append(o);
        anl->addWidget(o);
        connect(o, &QRadioButton::clicked, this, [this, i] { optAnalyser_Click(i); });
    }
    g = rangeGrid(this, "g", true);
    SSTab1 = namedWidget<QTabWidget>(this, "SSTab1");

    QWidget* normal = normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh);
    if (!immunology())
        addOpenRangeTicks(normal, chkLowLess, chkHighGreater);
    SSTab1->addTab(normal, QStringLiteral("Normal Range"));
    SSTab1->addTab(flagLimitPage(tfr), QStringLiteral("Flag Range"));
    SSTab1->addTab(maskPage(*this, QStringLiteral("Jaundiced")), QStringLiteral("Masks"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible"));
    SSTab1->setEnabled(false);

    QFormLayout* attributes = commonDetailRows(this, *this);
    tUnits = namedWidget<QLineEdit>(this, "tUnits");
    lblBarCode = namedWidget<QLabel>(this, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    lblBarCode->installEventFilter(this);
    lblShortName = namedWidget<QLabel>(this, "lblShortName");
    lblHost = namedWidget<QLabel>(this, "lblHost");
    cInUse = namedTick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = namedTick(this, "cEOD", QStringLiteral("End Of Day"));
    if (immunology()) {
        lblSample = namedWidget<QLabel>(this, "lblSample");
        chkPrintable = namedTick(this, "chkPrintable", QStringLiteral("Printable"));
        chkVward = namedTick(this, "chkVward", QStringLiteral("View on Ward"));
        chkHaem = namedTick(this, "chkHaem", QStringLiteral("Immunohaem"));
        cRR = namedTick(this, "cRR", QStringLiteral("Print Ref Range"));
    }
    fraImmulite = namedWidget<QGroupBox>(this, "fraImmulite");
    fraImmulite->setTitle(QStringLiteral("Immulite Code"));
    tImmuliteCode = namedWidget<QLineEdit>(fraImmulite, "tImmuliteCode");
    (new QHBoxLayout(fraImmulite))->addWidget(tImmuliteCode);
    fraImmulite->hide();
    bAmendAgeRange = namedButton(this, "bAmendAgeRange", QStringLiteral("Amend Age Range"));
    bAmendAgeRange->setEnabled(false);
    bexit = namedButton(this, "bexit", QStringLiteral("E&xit"));

    // A second column, so that the screen fits a small display.
    auto* attributes2 = new QFormLayout;
    auto* attributeColumns = new QHBoxLayout;
    attributeColumns->addLayout(attributes);
    attributeColumns->addLayout(attributes2);
    attributes = attributes2;
    attributes->addRow(QStringLiteral("Check Time, day(s)"), txtCheckTime);
    attributes->addRow(QStringLiteral("Units"), tUnits);
    attributes->addRow(QStringLiteral("Bar Code"), lblBarCode);
    attributes->addRow(QString(), lblShortName);
    if (lblSample)
        attributes->addRow(QStringLiteral("Sampletype"), lblSample);
    attributes->addRow(QStringLiteral("Host Code"), lblHost);
    attributes->addRow(fraImmulite);
    QGroupBox* ages = ageRangesBox(this, g, {cInUse, cEOD, chkPrintable, chkVward, chkHaem, cRR, bAmendAgeRange});
    auto* left = new QVBoxLayout;
    left->addWidget(cmbSample);
    left->addWidget(fraAnalyser);
    left->addWidget(lstParameter, 1);
    left->addWidget(cCat);
    auto* right = new QVBoxLayout;
    right->addWidget(ages, 1);
    right->addWidget(SSTab1);
    right->addLayout(attributeColumns);
    right->addWidget(bexit);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);
    setCancelButton(bexit);

    connect(cmbSample, &QComboBox::activated, this, &ImmEndDefaultsScreen::FilllParameter);
    connect(cCat, &QComboBox::activated, this, &ImmEndDefaultsScreen::cCat_Click);
    connect(lstParameter, &QListWidget::itemClicked, this, &ImmEndDefaultsScreen::lstParameter_Click);
    connect(g, &FlexGrid::clicked, this, &ImmEndDefaultsScreen::g_Click);
    saveRangesAsTyped(this);
    connect(tImmuliteCode, &QLineEdit::textEdited, this, &ImmEndDefaultsScreen::SaveImmulite);
    const std::pair<QCheckBox*, ImmEndSwitch> switches[] = {
        {cInUse, ImmEndSwitch::InUse},        {cEOD, ImmEndSwitch::EndOfDay},         {chkPrintable, ImmEndSwitch::Printable},
        {chkVward, ImmEndSwitch::ViewOnWard}, {chkHaem, ImmEndSwitch::Immunohaem}, {cRR, ImmEndSwitch::PrintRefRange}};
    for (const auto& [box, which] : switches)
        if (box)
            connect(box, &QCheckBox::clicked, this, [this, w = which](bool on) { SaveSwitch(w, on); });
    for (QLineEdit* e : {txtCheckTime, tdelta, tDP, tPriority, tUnits})
        connect(e, &QLineEdit::textEdited, this, &ImmEndDefaultsScreen::SaveCommonDetails);
    for (QCheckBox* c : {oDelta, cKnown, cH, cS, cL, cO, cG, cJ, oRM, chkLowLess, chkHighGreater})
        if (c)
            connect(c, &QCheckBox::clicked, this, &ImmEndDefaultsScreen::SaveCommonDetails);
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        tDP->setText(QString::number(v));
        SaveCommonDetails();
    });
    connect(bAmendAgeRange, &QPushButton::clicked, this, &ImmEndDefaultsScreen::bAmendAgeRange_Click);
    connect(bexit, &QPushButton::clicked, this, [this] { unload(); });

    // Load: the analyser captions.
    trap(m_module, QStringLiteral("Form_Load"), [&] {
        if (immunology()) {
            const char* captions[] = {"Immage", "Best", "Prospec", "None", "ImmunoCAP"};
            for (int i = 0; i < 5; ++i)
                optAnalyser[i]->setText(QLatin1String(captions[i]));
            optAnalyser[0]->setChecked(true);
        } else {
            for (int i = 0; i < 3; ++i)
                optAnalyser[i]->setText(GetOptionSetting(QStringLiteral("EndAn%1").arg(i + 1), QString()));
            optAnalyser[3]->setText(QStringLiteral("ADM"));
            optAnalyser[3]->setChecked(true);
        }
    });
}

void ImmEndDefaultsScreen::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    trap(m_module, QStringLiteral("Form_Activate"), [&] {
        cmbSample->clear();
        for (const QString& t : ListTexts(QStringLiteral("ST"), false))
            cmbSample->addItem(t.trimmed());
        if (cmbSample->count() > 0)
            cmbSample->setCurrentIndex(0);
        FilllParameter();
        cCat->clear();
        cCat->addItems(ImmEndCategories());
        cCat->setCurrentIndex(cCat->findText(QStringLiteral("Default"), Qt::MatchFixedString));
    });
}

QString ImmEndDefaultsScreen::analyserCode() const
{
    for (int i = 0; i < optAnalyser.size(); ++i)
        if (optAnalyser[i]->isChecked())
            return immunology() ? ImmAnalyserCode(i) : EndAnalyserCode(i, optAnalyser[i]->text());
    return {};
}

ImmEndKey ImmEndDefaultsScreen::key() const
{
    ImmEndKey k;
    k.department = m_department;
    k.longName = pickedText(lstParameter);
    k.sampleType = ListCodeFor(QStringLiteral("ST"), cmbSample->currentText());
    k.category = cCat->currentText();
    k.analyser = immunology() ? analyserCode() : QString();
    return k;
}

void ImmEndDefaultsScreen::FilllParameter()
{
    trap(m_module, QStringLiteral("FilllParameter"), [&] {
        lstParameter->clear();
        lstParameter->addItems(
            ImmEndTestNames(m_department, ListCodeFor(QStringLiteral("ST"), cmbSample->currentText()), analyserCode()));
        lstParameter->setCurrentRow(-1);
    });
}

void ImmEndDefaultsScreen::emptyGrid()
{
    ClearFGrid(g);
    g->show();
    m_selected = -1;
}

void ImmEndDefaultsScreen::optAnalyser_Click(int index)
{
    FilllParameter();
    emptyGrid();
    fraImmulite->setVisible(index == 1);
}

void ImmEndDefaultsScreen::lstParameter_Click()
{
    SSTab1->setEnabled(true);
    FillAges();
    FillAllDetails();
    bAmendAgeRange->setEnabled(true);
}

void ImmEndDefaultsScreen::cCat_Click()
{
    // Only a picked test has details; the new category's bands come first, so a
    // typed limit lands on that category's band.
    if (key().longName.isEmpty())
        return;
    FillAges();
    FillAllDetails();
}

void ImmEndDefaultsScreen::FillAges()
{
    trap(m_module, QStringLiteral("FillAges"), [&] {
        emptyGrid();
        m_bands.clear();
        m_bands = ImmEndBands(key());
        m_selected = showRangeBands(g, m_bands, false);
    });
}

// The band's own details: ranges, masks and print attributes. A missing value
// shows empty or unticked; the filling goes on.
void ImmEndDefaultsScreen::fillBand(const db::Row& r)
{
    showBandRanges(*this, r);
    tPriority->setText(r["PrintPriority"].toString());
    tDP->setText(r["DP"].toString());
    UpDown1->setValue(qBound(0, r["DP"].toInt(), 4));
    tdelta->setText(r["DeltaLimit"].toString());
    const std::pair<QCheckBox*, const char*> ticks[] = {{cH, "H"}, {cS, "S"}, {cL, "L"}, {cO, "O"},
                                                        {cG, "G"}, {cJ, "J"}, {oDelta, "DoDelta"}};
    for (const auto& [box, column] : ticks)
        box->setChecked(r[column].toBool());
    // A blank Known to Analyser leaves the box as it is on the immunology screen.
    if (!immunology() || !r["KnownToAnalyser"].isNull())
        cKnown->setChecked(r["KnownToAnalyser"].toBool());
    tUnits->setText(r["Units"].toString());
    lblBarCode->setText(r["BarCode"].toString());
}

void ImmEndDefaultsScreen::FillAllDetails()
{
    m_filling = true;
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tfr[0], tfr[1], tfr[2], tfr[3], tPlausibleLow,
                         tPlausibleHigh, tPriority, txtCheckTime, tImmuliteCode, tUnits})
        e->clear();
    tDP->setText(QStringLiteral("0"));
    tdelta->setText(QStringLiteral("0"));
    for (QCheckBox* c : {cH, cS, cL, cO, cG, cJ, oDelta, cKnown, cInUse, cEOD, chkHaem, chkLowLess, chkHighGreater})
        if (c)
            c->setChecked(false);
    for (QLabel* l : {lblBarCode, lblShortName, lblSample, lblHost})
        if (l)
            l->clear();
    if (cCat->currentText().isEmpty())
        cCat->setCurrentIndex(cCat->findText(QStringLiteral("Default"), Qt::MatchFixedString));
    trap(m_module, QStringLiteral("FillAllDetails"), [&] {
        if (m_bands.isEmpty())
            return;
        const ImmEndKey k = key();
        if (const auto row = ImmEndDefaultRow(k, m_bands[0])) {
            const db::Row& r = *row;
            fillBand(r);
            tPlausibleLow->setText(r["PlausibleLow"].toString());
            tPlausibleHigh->setText(r["PlausibleHigh"].toString());
            txtCheckTime->setText(r["CheckTime"].toString());
            lblShortName->setText(r["ShortName"].toString());
            lblHost->setText(r["Code"].toString());
            cInUse->setChecked(r["InUse"].toBool());
            cEOD->setChecked(r["Eod"].toBool());
            tImmuliteCode->setText(r["ImmunoCode"].trimmed());
            if (immunology()) {
                lblSample->setText(ListText(QStringLiteral("ST"), r["SampleType"].toString()));
                chkPrintable->setChecked(r["Printable"].toBool());
                chkVward->setChecked(r["vward"].isNull() || r["vward"].toBool());
                chkHaem->setChecked(r["Haem"].toBool());
                cRR->setChecked(r["PrnRR"].isNull() || r["PrnRR"].toBool());
            } else {
                chkLowLess->setChecked(r["ShowLessThan"].toBool());
                chkHighGreater->setChecked(r["ShowMoreThan"].toBool());
            }
        }
        if (const auto row = ImmEndCategoryRow(k, m_bands[0])) {
            const db::Row& r = *row;
            showBandRanges(*this, r);
            tPlausibleLow->setText(r["PlausibleLow"].toString());
            tPlausibleHigh->setText(r["PlausibleHigh"].toString());
            if (!immunology()) {
                chkLowLess->setChecked(r["ShowLessThan"].toBool());
                chkHighGreater->setChecked(r["ShowMoreThan"].toBool());
            }
        }
    });
    m_filling = false;
}

void ImmEndDefaultsScreen::FillDetails(int band)
{
    trap(m_module, QStringLiteral("FillDetails"), [&] {
        const auto row = ImmEndBandRow(key(), m_bands.value(band));
        if (!row)
            return;
        m_filling = true;
        fillBand(*row);
    });
    m_filling = false;
}

void ImmEndDefaultsScreen::g_Click()
{
    const int band = clickedBand(g, m_bands.size());
    if (band < 0 || g->textMatrix(band + 1, 0).isEmpty())
        return;
    m_selected = band;
    paintRangeBand(g, m_selected, false);
    FillDetails(m_selected);
}

void ImmEndDefaultsScreen::SaveNormals()
{
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    trap(m_module, QStringLiteral("SaveNormals"), [&] {
        SaveImmEndNormals(key(), m_bands[m_selected],
                          {tMaleLow->text(), tMaleHigh->text(), tFemaleLow->text(), tFemaleHigh->text()}, newRow());
    });
    SaveCommonDetails();
}

ImmEndNewRow ImmEndDefaultsScreen::newRow() const
{
    ImmEndNewRow added;
    added.h = cH->isChecked();
    added.s = cS->isChecked();
    added.l = cL->isChecked();
    added.o = cO->isChecked();
    added.g = cG->isChecked();
    added.j = cJ->isChecked();
    added.shortName = lblShortName->text();
    added.code = lblHost->text();
    added.immunoCode = tImmuliteCode->text();
    return added;
}

void ImmEndDefaultsScreen::tfr_KeyUp(int index)
{
    const auto r = typeFlagLimit(tfr, index, true);
    if (!r)
        return;
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    trap(m_module, QStringLiteral("tfr_KeyUp"), [&] { SaveImmEndFlags(key(), m_bands[m_selected], *r, newRow()); });
}

void ImmEndDefaultsScreen::SavePlausible(bool high)
{
    trap(m_module, high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"), [&] {
        QString why;
        if (!SaveImmEndPlausible(key(), lblHost->text().trimmed(), high, (high ? tPlausibleHigh : tPlausibleLow)->text(),
                                 &why))
            iMsg(why);
    });
}

void ImmEndDefaultsScreen::SaveSwitch(ImmEndSwitch which, bool on)
{
    if (m_filling || lblHost->text().trimmed().isEmpty())
        return;
    trap(m_module, QStringLiteral("SaveSwitch"), [&] { SaveImmEndSwitch(key(), lblHost->text().trimmed(), which, on); });
}

void ImmEndDefaultsScreen::SaveImmulite()
{
    trap(m_module, QStringLiteral("tImmuliteCode_KeyUp"),
         [&] { SaveImmEndImmunoCode(key(), lblHost->text().trimmed(), tImmuliteCode->text()); });
}

void ImmEndDefaultsScreen::SaveCommonDetails()
{
    if (m_filling)
        return;
    trap(m_module, QStringLiteral("SaveCommonDetails"), [&] {
        const BioCommonDetails d = shownCommonDetails(*this, tUnits->text());
        // A number box holding a text is refused with a word, never stored as
        // the number it begins with or as 0.
        for (const QString& typed : {d.priority, d.dp, d.deltaLimit, d.checkTime})
            if (!typed.trimmed().isEmpty() && !IsPlainNumber(typed)) {
                iMsg(QStringLiteral("%1 is not a number").arg(typed.trimmed()));
                return;
            }
        SaveImmEndCommonDetails(key(), d, lblShortName->text());
    });
}

void ImmEndDefaultsScreen::bAmendAgeRange_Click()
{
    const ImmEndKey k = key();
    auto& f = Screen::instance<frmAges>();
    f.Analyte = k.longName;
    f.SampleType = k.sampleType;
    f.Discipline = immunology() ? QStringLiteral("Immunology") : QStringLiteral("Endocrinology");
    if (immunology()) {
        f.Analyser = k.analyser;
        f.Cat = k.category.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : k.category;
    } else {
        f.Cat = k.category;
    }
    f.showModal();
    FillAges();
    FillAllDetails();
}

void ImmEndDefaultsScreen::lblBarCode_Click()
{
    scanBarCode(lblBarCode);
    SaveCommonDetails();
}

bool ImmEndDefaultsScreen::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease)
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

frmImmDefaults::frmImmDefaults(QWidget* parent) : ImmEndDefaultsScreen(ImmEndDepartment::Immunology, parent) {}

frmEndDefaults::frmEndDefaults(QWidget* parent) : ImmEndDefaultsScreen(ImmEndDepartment::Endocrinology, parent) {}

} // namespace qv

#include "moc_ImmEndDefaultsScreen.cpp"
