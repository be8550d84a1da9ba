#include "definitions/screens/frmBioDefaults.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basDates.h"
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
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kModule = QStringLiteral("frmBioDefaults");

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

frmBioDefaults::frmBioDefaults(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Parameter Definitions"));
    cmbAnalyser = named<QComboBox>(this, "cmbAnalyser");
    cmbSample = named<QComboBox>(this, "cmbSample");
    lstParameter = named<QListWidget>(this, "lstParameter");
    grdAge = named<FlexGrid>(this, "grdAge");
    grdAge->setCols(3);
    grdAge->setFixedCols(0);
    grdAge->setFormatString(QStringLiteral("^Range # |^Age From        |^Age To          "));
    QFont bold = grdAge->font();
    bold.setBold(true);
    grdAge->setFont(bold);
    SSTab1 = named<QTabWidget>(this, "SSTab1");

    auto* normal = new QWidget;
    tMaleLow = named<QLineEdit>(normal, "tMaleLow");
    tMaleHigh = named<QLineEdit>(normal, "tMaleHigh");
    tFemaleLow = named<QLineEdit>(normal, "tFemaleLow");
    tFemaleHigh = named<QLineEdit>(normal, "tFemaleHigh");
    chkLowLess = tick(normal, "chkLowLess", QStringLiteral("Report range as \"< high\" if low range is 0.0"));
    chkHighGreater = tick(normal, "chkHighGreater", QStringLiteral("Report range as \"> low\" if high range is 9999"));
    auto* nl = new QFormLayout(normal);
    nl->addRow(new QLabel(QStringLiteral("These are the normal range values printed on the report forms.")));
    nl->addRow(QStringLiteral("Male Low"), tMaleLow);
    nl->addRow(QStringLiteral("Male High"), tMaleHigh);
    nl->addRow(QStringLiteral("Female Low"), tFemaleLow);
    nl->addRow(QStringLiteral("Female High"), tFemaleHigh);
    nl->addRow(chkLowLess);
    nl->addRow(chkHighGreater);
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

    auto* masks = new QWidget;
    auto* ml = new QVBoxLayout(masks);
    ml->addWidget(new QLabel(QStringLiteral("Do not print the result if the sample is :-")));
    cH = tick(masks, "cH", QStringLiteral("Haemolysed"));
    cS = tick(masks, "cS", QStringLiteral("Slightly Haemolysed"));
    cL = tick(masks, "cL", QStringLiteral("Lipaemic"));
    cO = tick(masks, "cO", QStringLiteral("Old"));
    cG = tick(masks, "cG", QStringLiteral("Grossly Haemolysed"));
    cJ = tick(masks, "cJ", QStringLiteral("Icteric"));
    for (QCheckBox* c : {cH, cS, cL, cO, cG, cJ})
        ml->addWidget(c);
    SSTab1->addTab(masks, QStringLiteral("Masks"));

    auto* plausible = new QWidget;
    tPlausibleLow = named<QLineEdit>(plausible, "tPlausibleLow");
    tPlausibleHigh = named<QLineEdit>(plausible, "tPlausibleHigh");
    auto* pl = new QFormLayout(plausible);
    pl->addRow(new QLabel(QStringLiteral("Results outside this range will be marked as implausible.")));
    pl->addRow(QStringLiteral("Low"), tPlausibleLow);
    pl->addRow(QStringLiteral("High"), tPlausibleHigh);
    SSTab1->addTab(plausible, QStringLiteral("Plausible"));
    SSTab1->setEnabled(false);

    tPriority = named<QLineEdit>(this, "tPriority");
    tDP = named<QLineEdit>(this, "tDP");
    tDP->setText(QStringLiteral("1"));
    UpDown1 = named<QSpinBox>(this, "UpDown1");
    UpDown1->setRange(0, 4);
    UpDown1->setValue(1);
    oDelta = tick(this, "oDelta", QStringLiteral("Do Delta"));
    tdelta = named<QLineEdit>(this, "tdelta");
    cKnown = tick(this, "cKnown", QStringLiteral("Known to Analyser"));
    oRM = tick(this, "oRM", QStringLiteral("Include in Running Mean"));
    txtCheckTime = named<QLineEdit>(this, "txtCheckTime");
    txtCheckTime->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), txtCheckTime));
    cmbUnits = named<QComboBox>(this, "cmbUnits");
    lblBarCode = named<QLabel>(this, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    lblBarCode->installEventFilter(this);
    lblHost = named<QLabel>(this, "lblHost");
    cInUse = tick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = tick(this, "cEOD", QStringLiteral("End Of Day"));
    chkPrintable = tick(this, "chkPrintable", QStringLiteral("Printable"));
    fraImmulite = named<QGroupBox>(this, "fraImmulite");
    fraImmulite->setTitle(QStringLiteral("Immulite Code"));
    tImmuliteCode = named<QLineEdit>(fraImmulite, "tImmuliteCode");
    (new QHBoxLayout(fraImmulite))->addWidget(tImmuliteCode);
    fraImmulite->hide();
    cmdUpdate = namedButton(this, "cmdUpdate", QStringLiteral("Update"));
    cmdAmendAgeRange = namedButton(this, "cmdAmendAgeRange", QStringLiteral("Amend Age Range"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("E&xit"));
    cmdUpdate->setEnabled(false);
    cmdAmendAgeRange->setEnabled(false);

    auto* attributes = new QFormLayout;
    attributes->addRow(QStringLiteral("Print Priority"), tPriority);
    auto* dp = new QHBoxLayout;
    dp->addWidget(tDP);
    dp->addWidget(UpDown1);
    attributes->addRow(QStringLiteral("Number of Decimal Places"), dp);
    auto* delta = new QHBoxLayout;
    delta->addWidget(oDelta);
    delta->addWidget(tdelta);
    attributes->addRow(QStringLiteral("Value"), delta);
    attributes->addRow(cKnown);
    attributes->addRow(oRM);
    attributes->addRow(QStringLiteral("Check time, day(s)"), txtCheckTime);
    attributes->addRow(QStringLiteral("Units"), cmbUnits);
    attributes->addRow(QStringLiteral("Bar Code"), lblBarCode);
    attributes->addRow(QStringLiteral("Host Code"), lblHost);
    attributes->addRow(fraImmulite);
    auto* ages = new QGroupBox(QStringLiteral("Age Ranges"), this);
    auto* al = new QVBoxLayout(ages);
    al->addWidget(grdAge, 1);
    for (QWidget* w : {static_cast<QWidget*>(cInUse), static_cast<QWidget*>(cEOD), static_cast<QWidget*>(chkPrintable),
                       static_cast<QWidget*>(cmdAmendAgeRange)})
        al->addWidget(w);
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
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh})
        connect(e, &QLineEdit::textEdited, this, &frmBioDefaults::SaveNormals);
    for (size_t i = 0; i < tfr.size(); ++i)
        connect(tfr[i], &QLineEdit::textEdited, this, [this, i] { tfr_KeyUp(int(i)); });
    connect(tPlausibleLow, &QLineEdit::textEdited, this, [this] { SavePlausible(false); });
    connect(tPlausibleHigh, &QLineEdit::textEdited, this, [this] { SavePlausible(true); });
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

    trap(kModule, QStringLiteral("Form_Load"), [&] {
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
    trap(kModule, QStringLiteral("Form_Activate"), [&] {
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

BioTestKey frmBioDefaults::key() const
{
    BioTestKey k;
    if (QListWidgetItem* item = lstParameter->currentItem(); item && item->isSelected())
        k.longName = item->text();
    k.sampleType = ListCodeFor(QStringLiteral("ST"), cmbSample->currentText());
    return k;
}

void frmBioDefaults::FillParameters()
{
    trap(kModule, QStringLiteral("FillParameters"), [&] {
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
    SSTab1->setEnabled(true);
    FillAges();
    FillAllDetails();
    cmdAmendAgeRange->setEnabled(true);
}

void frmBioDefaults::FillAges()
{
    trap(kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        m_bands = BioTestBands(key());
        m_selected = -1;
        if (m_bands.isEmpty())
            return;
        for (int i = 0; i < m_bands.size(); ++i)
            grdAge->addItem(QStringLiteral("%1\t%2\t%3")
                                .arg(i)
                                .arg(dmyFromCount(m_bands[i].from), dmyFromCount(m_bands[i].to)));
        FixG(grdAge);
        m_selected = 0;
        paintSelected();
    });
}

void frmBioDefaults::paintSelected()
{
    for (int r = 1; r < grdAge->rows(); ++r) {
        grdAge->setCellBackColor(r, 0, QColor());
        grdAge->setCellForeColor(r, 0, QColor());
    }
    if (m_selected < 0 || m_selected + 1 >= grdAge->rows())
        return;
    grdAge->setCellBackColor(m_selected + 1, 0, colourFromStored(vbYellow));
    grdAge->setCellForeColor(m_selected + 1, 0, colourFromStored(vbBlue));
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
    trap(kModule, whole ? QStringLiteral("FillAllDetails") : QStringLiteral("FillDetails"), [&] {
        const auto row = BioBandRow(key(), m_bands.value(band));
        if (!row)
            return;
        const db::Row& r = *row;
        m_filling = true;
        auto text = [&](QLineEdit* e, const char* column) { e->setText(r[column].toString()); };
        text(tMaleLow, "MaleLow");
        text(tMaleHigh, "MaleHigh");
        text(tFemaleLow, "FemaleLow");
        text(tFemaleHigh, "FemaleHigh");
        text(tfr[0], "FlagMaleHigh");
        text(tfr[1], "FlagMaleLow");
        text(tfr[2], "FlagFemaleHigh");
        text(tfr[3], "FlagFemaleLow");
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
    if (grdAge->mouseRow() < 1 || grdAge->mouseRow() - 1 >= m_bands.size())
        return;
    m_selected = grdAge->mouseRow() - 1;
    paintSelected();
    FillDetails(m_selected, false);
}

void frmBioDefaults::SaveNormals()
{
    if (m_selected < 0 || m_selected >= m_bands.size()) {
        iMsg(SelectAgeRangeMessage, vbOKOnly + vbCritical);
        return;
    }
    trap(kModule, QStringLiteral("SaveNormals"), [&] {
        SaveBioNormals(key(), m_bands[m_selected], tMaleLow->text(), tMaleHigh->text(), tFemaleLow->text(),
                       tFemaleHigh->text());
    });
}

void frmBioDefaults::tfr_KeyUp(int index)
{
    const QString typed = tfr[size_t(index)]->text();
    if (!typed.isEmpty() && !IsNumeric(typed)) {
        iMsg(WrongInputMessage);
        return;
    }
    const FlagRange r = TypeFlagLimit({tfr[0]->text(), tfr[1]->text(), tfr[2]->text(), tfr[3]->text()}, index, typed);
    tfr[0]->setText(r.maleHigh);
    tfr[1]->setText(r.maleLow);
    if (m_selected < 0 || m_selected >= m_bands.size()) {
        iMsg(SelectAgeRangeMessage, vbOKOnly + vbCritical);
        return;
    }
    trap(kModule, QStringLiteral("tfr_KeyUp"), [&] { SaveBioFlags(key(), m_bands[m_selected], r); });
}

void frmBioDefaults::SavePlausible(bool high)
{
    trap(kModule, high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"), [&] {
        SaveBioPlausible(key(), high, (high ? tPlausibleHigh : tPlausibleLow)->text());
    });
}

void frmBioDefaults::SaveSwitch(BioCodeSwitch which, bool on)
{
    if (m_filling || lblHost->text().trimmed().isEmpty())
        return;
    trap(kModule, QStringLiteral("SaveSwitch"), [&] { SaveBioSwitch(lblHost->text().trimmed(), which, on); });
}

void frmBioDefaults::SaveImmulite()
{
    trap(kModule, QStringLiteral("tImmuliteCode_KeyUp"), [&] { SaveBioImmunoCode(key(), tImmuliteCode->text()); });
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
    trap(kModule, QStringLiteral("SaveCommonDetails"), [&] {
        BioCommonDetails d;
        d.h = cH->isChecked();
        d.s = cS->isChecked();
        d.l = cL->isChecked();
        d.o = cO->isChecked();
        d.g = cG->isChecked();
        d.j = cJ->isChecked();
        d.known = cKnown->isChecked();
        d.priority = tPriority->text();
        d.dp = tDP->text();
        d.deltaLimit = tdelta->text();
        d.doDelta = oDelta->isChecked();
        d.units = cmbUnits->currentText();
        d.barCode = lblBarCode->text();
        d.checkTime = txtCheckTime->text();
        d.showLessThan = chkLowLess->isChecked();
        d.showMoreThan = chkHighGreater->isChecked();
        SaveBioCommonDetails(key(), d);
        cmdUpdate->setEnabled(false);
        lstParameter->setEnabled(true);
    });
}

void frmBioDefaults::cmdAmendAgeRange_Click()
{
    if (key().longName.isEmpty()) {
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
    const auto answer = iBOXOrCancel(QStringLiteral("Scan Bar Code"), QStringLiteral("Quorvane"), lblBarCode->text());
    lblBarCode->setText(ScannedBarCode(lblBarCode->text(), answer));
    pendingEdit();
}

bool frmBioDefaults::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease)
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

} // namespace qv
