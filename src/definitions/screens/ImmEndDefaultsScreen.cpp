/*
 * Runs the parameter definition screen for immunology and endocrinology tests, with one class
 * serving both by the department given at construction. The sample type and analyser list the
 * tests; a picked test or category reads its age bands and then fills the boxes, and each group of
 * boxes becomes an EditRecord tied to the row it was shown from. Changes go to the database
 * through saveLeft or saveCommon. These write under m_shown, the key the boxes were filled for, as
 * the lists may already point elsewhere. m_filling is on while code sets the boxes, so that
 * filling them saves nothing.
 */
#include "definitions/screens/ImmEndDefaultsScreen.h"
#include "frame/core/BoxRules.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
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

namespace immenddefaultsscreen {

// An empty check time is stored as one day, as the common details always did.
BoxRule checkTimeRule()
{
    BoxRule r = BoxRule::integer();
    // Blank is judged after trimming, so "  " is stored as 1 too. Any other text goes through the
    // plain integer rule, which can refuse it by setting why.
    r.storeWith([](const QString& s, QString* why) {
        return s.trimmed().isEmpty() ? QVariant(1) : BoxRule::integer().store(s, why, QStringLiteral("Check time"));
    });
    return r;
}

QString tableOf(ImmEndDepartment d)
{
    return d == ImmEndDepartment::Immunology ? QStringLiteral("ImmTestDefinitions") : QStringLiteral("EndTestDefinitions");
}

// Takes a row as the one a record's boxes were painted from (the screen paints
// them itself, as each column's own rule for blanks says): its values are
// what a save writes over, and the boxes' states what "changed" compares with.
void takeRow(EditRecord* rec, const QString& table, const db::Row& row)
{
    // The caller paints the boxes first: takeState comes last and takes them as they stand, so a
    // box painted later would count as changed by the user.
    rec->clear();
    rec->setSource(table, {{QStringLiteral("rowguid"), row["rowguid"].value()}});
    for (int i = 0; i < row.count(); ++i)
        rec->keepLoaded(row.name(i), row[i].value());
    rec->takeState();
}

// The columns of a record's boxes as they show now, as they would be stored
// (a box whose text cannot be stored is left out: its own save refuses it).
void addShownValues(const EditRecord& rec, db::Values& out)
{
    for (const EditRecord::Box& b : rec.boxes()) {
        if (b.column.isEmpty())
            continue;
        QString why;
        // An invalid value or a reason in why both mean the text cannot be stored.
        const QVariant shown = b.rule.store(b.read(), &why);
        if (shown.isValid() && why.isEmpty())
            out.append({b.column, shown});
    }
}

} // namespace immenddefaultsscreen

// The order of the steps matters: the controls are made first, then laid out, then bound to
// records, and the signals are connected last. Some controls exist for one department only, which
// is why later loops test for null before using a box.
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
    // A button's place in optAnalyser is the number that optAnalyser_Click, analyserCode and the
    // captions set at the end work with, so the order must not change.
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

    QFormLayout* attributes = commonDetailRows(this, *this);
    tUnits = namedWidget<QLineEdit>(this, "tUnits");
    lblBarCode = AsValueBox(namedWidget<QLabel>(this, "lblBarCode"));
    // A label has no clicked signal; eventFilter turns a mouse release on it into
    // lblBarCode_Click.
    lblBarCode->installEventFilter(this);
    lblShortName = namedWidget<QLabel>(this, "lblShortName");
    lblHost = AsValueBox(namedWidget<QLabel>(this, "lblHost"));
    cInUse = namedTick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = namedTick(this, "cEOD", QStringLiteral("End Of Day"));
    if (immunology()) {
        lblSample = AsValueBox(namedWidget<QLabel>(this, "lblSample"));
        chkPrintable = namedTick(this, "chkPrintable", QStringLiteral("Printable"));
        chkVward = namedTick(this, "chkVward", QStringLiteral("View on Ward"));
        chkHaem = namedTick(this, "chkHaem", QStringLiteral("Immunohaem"));
        cRR = namedTick(this, "cRR", QStringLiteral("Print Ref Range"));
    }
    fraImmulite = namedWidget<QGroupBox>(this, "fraImmulite");
    fraImmulite->setTitle(QStringLiteral("Immulite Code"));
    tImmuliteCode = namedWidget<QLineEdit>(fraImmulite, "tImmuliteCode");
    (new QHBoxLayout(fraImmulite))->addWidget(tImmuliteCode);
    // Stays hidden until optAnalyser_Click shows it for button 1.
    fraImmulite->hide();
    bAmendAgeRange = namedButton(this, "bAmendAgeRange", QStringLiteral("Amend Age Range"));
    bAmendAgeRange->setEnabled(false);
    bexit = namedButton(this, "bexit", QStringLiteral("E&xit"));

    // A second column, so that the screen fits a small display.
    auto* attributes2 = new QFormLayout;
    auto* attributeColumns = new QHBoxLayout;
    attributeColumns->addLayout(attributes);
    attributeColumns->addLayout(attributes2);
    // The rows added from here on land in the second column.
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

    // The boxes are split into six records because the groups are shown from different rows: the
    // limits from the site's own band row, the common details, range printing and plausible range
    // from the category's row where there is one, and the Immulite code and switches from the
    // "Default" row. One record for everything would compare and write against the wrong row.
    m_limits = bandLimitsRecord(this);
    m_common = commonDetailsRecord(this);
    m_common->bind(tUnits, QStringLiteral("Units"), BoxRule::text(), QStringLiteral("Units"));
    m_common->bind(txtCheckTime, QStringLiteral("CheckTime"), immenddefaultsscreen::checkTimeRule(),
                   QStringLiteral("Check time"));
    // The bar code is a label, not an edit box, so the record is given functions to read and show
    // it.
    m_common->bindCustom(
        QStringLiteral("lblBarCode"), [this] { return lblBarCode->text(); },
        [this](const QString& v) { lblBarCode->setText(v); }, QStringLiteral("BarCode"), BoxRule::text(),
        QStringLiteral("Bar Code"));
    m_print = new EditRecord(this, QStringLiteral("The range printing"));
    // Immunology has no such ticks, so there the record stays without boxes.
    if (chkLowLess) {
        m_print->bind(chkLowLess, QStringLiteral("ShowLessThan"), BoxRule::flag());
        m_print->bind(chkHighGreater, QStringLiteral("ShowMoreThan"), BoxRule::flag());
    }
    m_plausible = new EditRecord(this, QStringLiteral("The plausible range"));
    m_plausible->bind(tPlausibleLow, QStringLiteral("PlausibleLow"), BoxRule::number(), QStringLiteral("Plausible Low"));
    m_plausible->bind(tPlausibleHigh, QStringLiteral("PlausibleHigh"), BoxRule::number(), QStringLiteral("Plausible High"));
    m_immulite = new EditRecord(this, QStringLiteral("The Immulite code"));
    m_immulite->bind(tImmuliteCode, QStringLiteral("ImmunoCode"), BoxRule::text(), QStringLiteral("Immulite Code"));
    m_switches = new EditRecord(this, QStringLiteral("The switches"));
    // A blank View on Ward or Print Ref Range shows ticked.
    BoxRule blankTicked = BoxRule::flag();
    // FillAllDetails paints these two ticks by the same rule, blank or true meaning ticked. Change
    // both together, or the record and the screen would show a blank differently.
    blankTicked.showWith([](const QVariant& v) {
        return db::Field(v).isNull() || db::Field(v).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    });
    const std::pair<QCheckBox*, const char*> switches[] = {{cInUse, "InUse"},      {cEOD, "Eod"},   {chkPrintable, "Printable"},
                                                           {chkVward, "vward"},     {chkHaem, "Haem"}, {cRR, "PrnRR"}};
    // Endocrinology makes only the first two of these boxes.
    for (const auto& [box, column] : switches)
        if (box)
            m_switches->bind(box, QLatin1String(column),
                             box == chkVward || box == cRR ? blankTicked : BoxRule::flag());
    leaveGuard().watch(m_limits, [this] { return saveLeft(m_limits, QStringLiteral("SaveNormals")); });
    leaveGuard().watch(m_plausible, [this] { return saveLeft(m_plausible, QStringLiteral("SavePlausible")); });
    leaveGuard().watch(m_immulite, [this] { return saveLeft(m_immulite, QStringLiteral("tImmuliteCode_KeyUp")); });
    leaveGuard().watch(m_switches, [this] { return saveLeft(m_switches, QStringLiteral("SaveSwitch")); });
    // The common details and the range printing have no save of their own here; saveCommon, set
    // below, writes both together.
    leaveGuard().watch(m_common);
    leaveGuard().watch(m_print);
    leaveGuard().setSave([this] { return saveCommon(); });
    // No record has a row yet, so existed() is false and there is nothing to write over until a
    // test is shown.
    for (EditRecord* r : {m_limits, m_common, m_print, m_plausible, m_immulite, m_switches})
        r->loadAbsent();
    enableDetails(false);

    // The combo boxes' activated and the ticks' clicked signals answer the user, not
    // setCurrentIndex or setChecked. The filling code can therefore set these controls without
    // calling the handlers again.
    connect(cmbSample, &QComboBox::activated, this, &ImmEndDefaultsScreen::FilllParameter);
    connect(cCat, &QComboBox::activated, this, &ImmEndDefaultsScreen::cCat_Click);
    connect(lstParameter, &QListWidget::itemClicked, this, &ImmEndDefaultsScreen::lstParameter_Click);
    connect(g, &FlexGrid::clicked, this, &ImmEndDefaultsScreen::g_Click);
    saveRangesWhenLeft(this);
    saveWhenLeft(tImmuliteCode, this, [this] { SaveImmulite(); });
    for (QCheckBox* c : {cInUse, cEOD, chkPrintable, chkVward, chkHaem, cRR})
        if (c)
            connect(c, &QCheckBox::clicked, this, &ImmEndDefaultsScreen::SaveSwitch);
    for (QLineEdit* e : {txtCheckTime, tdelta, tDP, tPriority, tUnits})
        saveWhenLeft(e, this, [this] { SaveCommonDetails(); });
    for (QCheckBox* c : {oDelta, cKnown, cH, cS, cL, cO, cG, cJ, oRM, chkLowLess, chkHighGreater})
        if (c)
            connect(c, &QCheckBox::clicked, this, &ImmEndDefaultsScreen::SaveCommonDetails);
    // valueChanged is also sent when code sets the spin box, as fillBand does, so this handler has
    // to test m_filling itself.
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
            // Setting the button by code sends no clicked signal, so no tests are listed here;
            // Form_Activate does that.
            optAnalyser[0]->setChecked(true);
        } else {
            // An analyser the laboratory has not named is no choice: a button
            // without a caption would list nothing (its code is empty).
            for (int i = 0; i < 3; ++i) {
                optAnalyser[i]->setText(GetOptionSetting(QStringLiteral("EndAn%1").arg(i + 1), QString()));
                optAnalyser[i]->setVisible(!optAnalyser[i]->text().isEmpty());
            }
            optAnalyser[3]->setText(QStringLiteral("ADM"));
            optAnalyser[3]->setChecked(true);
        }
    });
}

void ImmEndDefaultsScreen::Form_Activate()
{
    // Only the first run fills the lists. A second would throw away the sample type, test and
    // category the user has picked.
    if (m_activated)
        return;
    // Set before the reading, so a filling that fails is not tried again.
    m_activated = true;
    trap(m_module, QStringLiteral("Form_Activate"), [&] {
        cmbSample->clear();
        for (const QString& t : ListTexts(QStringLiteral("ST"), false))
            cmbSample->addItem(t.trimmed());
        if (cmbSample->count() > 0)
            cmbSample->setCurrentIndex(0);
        // Needs the sample type chosen above, because the tests are listed by its code. The
        // category plays no part in the listing and can be filled afterwards.
        FilllParameter();
        cCat->clear();
        cCat->addItems(ImmEndCategories());
        // The match ignores case. Without a "Default" entry findText gives -1 and no category is
        // chosen.
        cCat->setCurrentIndex(cCat->findText(QStringLiteral("Default"), Qt::MatchFixedString));
    });
}

QString ImmEndDefaultsScreen::analyserCode() const
{
    // The endocrinology code is worked out from the caption as well, because the first three names
    // there come from the laboratory's settings. With no button checked the code is empty.
    for (int i = 0; i < optAnalyser.size(); ++i)
        if (optAnalyser[i]->isChecked())
            return immunology() ? ImmAnalyserCode(i) : EndAnalyserCode(i, optAnalyser[i]->text());
    return {};
}

// Describes what the lists show now, while m_shown is the copy taken when the bands were read.
// When a user with unsaved edits on test A clicks test B, key() already names B, but the edits
// still belong to A, the test in m_shown. An empty longName means no test is picked.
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
        // Remembers the button the tests are listed under, so that optAnalyser_Click can go back
        // to it; -1 means none was checked.
        m_listedChoice = -1;
        for (int i = 0; i < optAnalyser.size(); ++i)
            if (optAnalyser[i]->isChecked())
                m_listedChoice = i;
        lstParameter->clear();
        lstParameter->addItems(
            ImmEndTestNames(m_department, ListCodeFor(QStringLiteral("ST"), cmbSample->currentText()), analyserCode()));
        // With no current item pickedText gives an empty name, so key() names no test until the
        // user clicks one.
        lstParameter->setCurrentRow(-1);
    });
}

// Forgetting the selected band matters as much as emptying the rows: saveLeft then asks for an age
// range instead of writing a limit to the band marked before.
void ImmEndDefaultsScreen::emptyGrid()
{
    ClearFGrid(g);
    g->show();
    m_selected = -1;
}

void ImmEndDefaultsScreen::optAnalyser_Click(int index)
{
    // The band grid is emptied: what waits on the band shown is saved or
    // given up first. Kept, the choice goes back to the one the tests shown
    // were listed under (endocrinology rows keep no analyser to find it by,
    // and two captions may give one code).
    if (!leaveGuard().mayLeave()) {
        if (m_listedChoice >= 0 && m_listedChoice < optAnalyser.size())
            optAnalyser[m_listedChoice]->setChecked(true);
        return;
    }
    FilllParameter();
    emptyGrid();
    // The Immulite code belongs to the second button, whatever caption that button carries.
    fraImmulite->setVisible(index == 1);
}

// Nothing can be typed before a test is picked: there is no row to write to.
void ImmEndDefaultsScreen::enableDetails(bool on)
{
    // Disabling the tab widget disables its pages too, so the range, flag, mask and plausible
    // boxes are missing from the list below.
    SSTab1->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{tPriority, tDP, UpDown1, oDelta, tdelta, cKnown, oRM, txtCheckTime,
                                                     tUnits, lblBarCode, cInUse, cEOD, chkPrintable, chkVward, chkHaem,
                                                     cRR, tImmuliteCode})
        if (w)
            w->setEnabled(on);
}

void ImmEndDefaultsScreen::lstParameter_Click()
{
    // The list has already moved to the clicked test by now, so staying means finding the old one
    // again by the name in m_shown.
    if (!leaveGuard().mayLeave()) {
        // The test shown stays picked.
        for (int i = 0; i < lstParameter->count(); ++i)
            if (lstParameter->item(i)->text() == m_shown.longName)
                lstParameter->setCurrentRow(i);
        return;
    }
    enableDetails(true);
    // FillAges must run first: it sets m_shown and m_bands, which FillAllDetails reads. The
    // enabling above is provisional, as offerParts narrows it at the end of the filling to what
    // can be stored.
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
    // The combo box already shows the new category, but m_shown still holds the one the boxes
    // belong to. Setting the index back sends no activated signal, so this handler does not run
    // again.
    if (!leaveGuard().mayLeave()) {
        cCat->setCurrentIndex(cCat->findText(m_shown.category, Qt::MatchFixedString));
        return;
    }
    FillAges();
    FillAllDetails();
}

void ImmEndDefaultsScreen::FillAges()
{
    trap(m_module, QStringLiteral("FillAges"), [&] {
        emptyGrid();
        // Emptied before the reading, so that if it fails the previous test's bands are not left
        // under the new key; FillAllDetails stops when it finds no bands.
        m_bands.clear();
        m_shown = key();
        m_bands = ImmEndBands(m_shown);
        // Marks band 0, or gives -1 when the test has no bands in the category.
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
    // The spin box is kept within 0 to 4 while the text box shows the stored value: with 6 stored,
    // tDP reads 6 and the spin box 4. Setting it can send valueChanged, so the callers turn
    // m_filling on first; otherwise the 4 would be copied over the 6 and saved.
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

// Ties the limit boxes to the working site's own row for the band, which need not be the row the
// other details were painted from. Without a test, with a band out of range or with no such row,
// the record is marked absent. saveLeft takes an absent limits record as a sign to add a row
// rather than update one.
void ImmEndDefaultsScreen::takeLimits(int band)
{
    const QString table = immenddefaultsscreen::tableOf(m_department);
    const auto row = m_shown.longName.isEmpty() || band < 0 || band >= m_bands.size()
                         ? std::nullopt
                         : ImmEndSiteBandRow(m_shown, m_bands[band]);
    if (row) {
        m_limits->setSource(table, {{QStringLiteral("rowguid"), (*row)["rowguid"].value()}});
        m_limits->load(*row);
    } else {
        m_limits->setSource(table, {});
        m_limits->loadAbsent();
    }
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
    // offerParts and the saves go by the host code, so a test without a row must not inherit the
    // code of the one shown before.
    m_shortName.clear();
    m_hostCode.clear();
    if (cCat->currentText().isEmpty())
        cCat->setCurrentIndex(cCat->findText(QStringLiteral("Default"), Qt::MatchFixedString));
    // Nothing shown is no row: nothing typed can be written until one is.
    for (EditRecord* r : {m_limits, m_common, m_print, m_plausible, m_immulite, m_switches})
        r->loadAbsent();
    trap(m_module, QStringLiteral("FillAllDetails"), [&] {
        // Without bands the boxes stay empty and the records absent, as set above.
        if (m_bands.isEmpty())
            return;
        const ImmEndKey& k = m_shown;
        const QString table = immenddefaultsscreen::tableOf(m_department);
        // The "Default" row comes first because the names, host code, Immulite code and switches
        // are taken from it alone. The category's row, where there is one, is then painted over
        // the details, and the limits, plausible range and check time with them.
        const auto first = ImmEndDefaultRow(k, m_bands[0]);
        if (first) {
            const db::Row& r = *first;
            fillBand(r);
            tPlausibleLow->setText(r["PlausibleLow"].toString());
            tPlausibleHigh->setText(r["PlausibleHigh"].toString());
            txtCheckTime->setText(r["CheckTime"].toString());
            m_shortName = r["ShortName"].toString();
            m_hostCode = r["Code"].toString();
            lblShortName->setText(m_shortName);
            lblHost->setText(m_hostCode);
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
        const auto category = ImmEndCategoryRow(k, m_bands[0]);
        if (category) {
            const db::Row& r = *category;
            // The test's details (units, decimals, print priority, delta,
            // flags, check time, bar code) are written to the chosen
            // category's rows: they are shown as that category holds them,
            // not as the "Default" rows do.
            fillBand(r);
            txtCheckTime->setText(r["CheckTime"].toString());
            tPlausibleLow->setText(r["PlausibleLow"].toString());
            tPlausibleHigh->setText(r["PlausibleHigh"].toString());
            if (!immunology()) {
                chkLowLess->setChecked(r["ShowLessThan"].toBool());
                chkHighGreater->setChecked(r["ShowMoreThan"].toBool());
            }
        }
        // Each part of the boxes is written over the row it was shown from.
        if (const auto& common = category ? category : first)
            immenddefaultsscreen::takeRow(m_common, table, *common);
        // The Immulite code and switches were painted from the "Default" row alone, so that is the
        // row they are compared with. Taking the rows waits until both fillings are done, because
        // the boxes' state at that moment becomes the starting point for later changes.
        if (first)
            for (EditRecord* rec : {m_immulite, m_switches})
                immenddefaultsscreen::takeRow(rec, table, *first);
        if (const auto& ranges = category ? category : first)
            for (EditRecord* rec : {m_print, m_plausible})
                immenddefaultsscreen::takeRow(rec, table, *ranges);
        // Band 0 is the one FillAges marked in the grid.
        takeLimits(0);
    });
    // Stands after the trapped block, so the early return for a test without bands also passes
    // here and saving is turned on again.
    m_filling = false;
    // Comes last because it needs the host code and the bands read above.
    offerParts();
}

// Only what can be stored is offered. Without a band nothing is (a limit needs
// one, and the test has no row in the category); the common details, the
// plausible range and the Immulite code go to the working site's rows, which a
// category kept only at other sites lacks until a limit typed on a band adds
// one; the switches go by the test's code.
void ImmEndDefaultsScreen::offerParts()
{
    const bool banded = !m_shown.longName.isEmpty() && !m_bands.isEmpty();
    const QString code = m_hostCode.trimmed();
    // Switches the whole set on or off first; the steps below then turn off single parts the site
    // has no rows for.
    enableDetails(banded);
    if (!banded)
        return;
    // Nothing is offered when the rows cannot be read.
    bool common = false, plausible = false, immunoCode = false;
    trap(m_module, QStringLiteral("FillAllDetails"), [&] {
        // One reading answers for the three parts. If it fails, the flags keep their false and
        // those parts are turned off.
        const ImmEndSiteParts at = ImmEndRowsAtSite(m_shown, code);
        common = at.common;
        plausible = at.plausible;
        immunoCode = at.immunoCode;
    });
    // The masks and the range printing ticks sit on tab pages that stay on for the limits, so they
    // have to be turned off one by one.
    for (QWidget* w : std::initializer_list<QWidget*>{tPriority, tDP, UpDown1, oDelta, tdelta, cKnown, oRM, txtCheckTime,
                                                     tUnits, lblBarCode, cH, cS, cL, cO, cG, cJ, chkLowLess,
                                                     chkHighGreater})
        if (w)
            w->setEnabled(common);
    tPlausibleLow->setEnabled(plausible);
    tPlausibleHigh->setEnabled(plausible);
    tImmuliteCode->setEnabled(immunoCode);
    for (QCheckBox* c : {cInUse, cEOD, chkPrintable, chkVward, chkHaem, cRR})
        if (c)
            c->setEnabled(!code.isEmpty());
}

// Shows another band of the same test. The common details move to that band's row and the limits
// to the site's row for it; the plausible range, range printing, Immulite code and switches stay
// tied to the rows FillAllDetails took. When the band has no row, the other boxes keep what they
// show and just the limits are looked up again.
void ImmEndDefaultsScreen::FillDetails(int band)
{
    trap(m_module, QStringLiteral("FillDetails"), [&] {
        m_filling = true;
        if (const auto row = ImmEndBandRow(m_shown, m_bands.value(band))) {
            fillBand(*row);
            immenddefaultsscreen::takeRow(m_common, immenddefaultsscreen::tableOf(m_department), *row);
        }
        takeLimits(band);
    });
    m_filling = false;
}

void ImmEndDefaultsScreen::g_Click()
{
    const int band = clickedBand(g, m_bands.size());
    if (band < 0 || g->textMatrix(band + 1, 0).isEmpty())
        return;
    // The guard is asked while m_selected still names the old band, because saveLeft writes limits
    // to m_bands[m_selected]. With a limit typed on band 0 and a click on band 2, the limit goes
    // to band 0 before the selection moves.
    if (band != m_selected && !leaveGuard().mayLeave())
        return;
    m_selected = band;
    paintRangeBand(g, m_selected, false);
    FillDetails(m_selected);
}

// Saves one record and tells whether the user may go on. True means it was saved or there was
// nothing to write; false means it was refused or failed, and the typed text stays in the boxes.
// The guard uses it when the user leaves, and the single Save methods use it for their own record.
bool ImmEndDefaultsScreen::saveLeft(EditRecord* rec, const QString& procedure)
{
    if (m_filling || !rec->changed())
        return true;
    const bool limits = rec == m_limits;
    // Also protects the index into m_bands further down, as the limits are written to the selected
    // band.
    if (limits && !bandSelected(m_selected, m_bands.size()))
        return false;
    // Nothing shown: no row to write over (a limit of a band the site lacks adds one).
    if (m_shown.longName.isEmpty() || (!limits && !rec->existed()))
        return true;
    // A text that cannot be stored is refused here, before the database is touched.
    if (const QString why = rec->refusal(); !why.isEmpty()) {
        iMsg(why);
        return false;
    }
    const QString code = m_hostCode.trimmed();
    // The switches are written by the test's code. Without one there is no row to find, so true is
    // returned and leaving is not held up.
    if (rec == m_switches && code.isEmpty())
        return true;
    // A band row the site lacks is added with the limits as shown.
    const db::RowEdit e = RowEditOf(*rec, limits && !rec->existed());
    // Limits without a row of their own are an addition, and that calls for a fresh reading
    // afterwards instead of takeWritten.
    const bool added = limits && !e.existed;
    // The limits go to a single band; the other three records are written by the test's key and
    // code. The reload function is handed over for the case where the stored row has changed
    // meanwhile.
    const bool saved = SaveOrTell(
        m_module, procedure, QStringLiteral("definition of %1").arg(m_shown.longName), {},
        [&] {
            if (limits)
                SaveImmEndBandEdit(m_shown, m_bands[m_selected], e, newRow());
            else if (rec == m_plausible)
                SaveImmEndPlausibleEdit(m_shown, code, e);
            else if (rec == m_immulite)
                SaveImmEndImmunoCodeEdit(m_shown, code, e);
            else
                SaveImmEndSwitchEdit(m_shown, code, e);
        },
        [this, rec] { reloadKeepingTyped({rec}); }, {rec});
    if (!saved)
        return false;
    if (added) {
        // The added row has a rowguid the record does not know yet. Reading it back makes the next
        // save an update; otherwise it would add the band a second time.
        takeLimits(m_selected);
        // The site now keeps a row of the category: its common details are offered.
        offerParts();
    } else {
        rec->takeWritten(e);
    }
    return true;
}

// Saves the common details and the range printing together, so that they are written or refused as
// one. Like saveLeft it gives true when there is nothing to write.
bool ImmEndDefaultsScreen::saveCommon()
{
    if (m_filling || (!m_common->changed() && !m_print->changed()) || m_shown.longName.isEmpty())
        return true;
    // The two lists run in step: from[i] is the record that edits[i] was taken from.
    QList<db::RowEdit> edits;
    QList<EditRecord*> from;
    for (EditRecord* rec : {m_common, m_print}) {
        // A record without a row has nothing to write over and is passed over.
        if (!rec->changed() || !rec->existed())
            continue;
        // A refusal in either record returns before anything is written, so a good edit in the
        // first is not stored without the second.
        if (const QString why = rec->refusal(); !why.isEmpty()) {
            iMsg(why);
            return false;
        }
        edits.append(rec->edit());
        from.append(rec);
    }
    if (edits.isEmpty())
        return true;
    const bool saved = SaveOrTell(
        m_module, QStringLiteral("SaveCommonDetails"), QStringLiteral("definition of %1").arg(m_shown.longName), {},
        [&] { SaveImmEndCommonEdits(m_shown, edits); }, [this] { reloadKeepingTyped({m_common, m_print}); }, {m_common, m_print});
    // The records take the written values as stored only after the save succeeded; after a failure
    // they still count as changed and can be saved again.
    if (saved)
        for (qsizetype i = 0; i < edits.size(); ++i)
            from[i]->takeWritten(edits[i]);
    return saved;
}

// A save refused because another workstation changed the test: the boxes
// nobody touched show what is stored now, the typed ones keep their text.
// The records of the refused save take the stored row as loaded; one typed
// beside them was no part of it and stays over what it was typed over.
void ImmEndDefaultsScreen::reloadKeepingTyped(const QList<EditRecord*>& refused)
{
    const auto reread = [&refused](EditRecord* rec, const db::Row& row) {
        if (refused.contains(rec))
            rec->reloadKeepingTyped(row);
        else
            rec->readAgainKeepingTyped(row);
    };
    if (m_bands.isEmpty())
        return;
    m_filling = true;
    // Reads the row a record is tied to by its rowguid, the one key takeRow gave it. A record
    // without a table or key gives nothing and is left as it is.
    const auto stored = [this](EditRecord* rec) -> std::optional<db::Row> {
        const db::Values& key = rec->key();
        if (rec->table().isEmpty() || key.isEmpty())
            return std::nullopt;
        return ImmEndRowByGuid(m_shown, key.first().second);
    };
    for (EditRecord* rec : {m_common, m_print, m_plausible, m_immulite, m_switches})
        if (const auto row = stored(rec))
            reread(rec, *row);
    // The limits are looked up by band, not by the old rowguid: a band that had no row at this
    // site when it was shown may have one by now. The record is tied to the row found before its
    // values are read.
    if (m_selected >= 0 && m_selected < m_bands.size()) {
        if (const auto row = ImmEndSiteBandRow(m_shown, m_bands[m_selected])) {
            m_limits->setSource(immenddefaultsscreen::tableOf(m_department),
                                {{QStringLiteral("rowguid"), (*row)["rowguid"].value()}});
            reread(m_limits, *row);
        }
    }
    m_filling = false;
}

void ImmEndDefaultsScreen::SaveNormals()
{
    if (!m_limits->changed())
        return;
    // The common details follow only when the limits went through, so a refused limit does not
    // bring a second message. The order also lets a band the site lacks get its row first.
    if (saveLeft(m_limits, QStringLiteral("SaveNormals")))
        saveCommon();
}

// Gives what a row added for a band needs beyond the limits, taken from the boxes as they show
// now: the masks, names, codes and common details. The limits themselves travel in the RowEdit
// that saveLeft passes beside it.
ImmEndNewRow ImmEndDefaultsScreen::newRow() const
{
    ImmEndNewRow added;
    added.h = cH->isChecked();
    added.s = cS->isChecked();
    added.l = cL->isChecked();
    added.o = cO->isChecked();
    added.g = cG->isChecked();
    added.j = cJ->isChecked();
    added.shortName = m_shortName;
    added.code = m_hostCode;
    added.immunoCode = tImmuliteCode->text();
    // Values that cannot be stored are left out, so the row can be added without them.
    for (const EditRecord* rec : {m_common, m_print})
        immenddefaultsscreen::addShownValues(*rec, added.details);
    return added;
}

// The range handed back is not needed: the flag boxes are already set, and SaveFlags stores them
// through m_limits. Numbers only, so another text is refused with a message.
void ImmEndDefaultsScreen::tfr_KeyUp(int index) { typeFlagLimit(tfr, index, true); }

void ImmEndDefaultsScreen::SaveFlags()
{
    if (m_limits->changed())
        saveLeft(m_limits, QStringLiteral("tfr_KeyUp"));
}

// Either box saves the plausible range as one record; high only chooses the procedure name to
// report.
void ImmEndDefaultsScreen::SavePlausible(bool high)
{
    saveLeft(m_plausible, high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"));
}

void ImmEndDefaultsScreen::SaveSwitch() { saveLeft(m_switches, QStringLiteral("SaveSwitch")); }

void ImmEndDefaultsScreen::SaveImmulite() { saveLeft(m_immulite, QStringLiteral("tImmuliteCode_KeyUp")); }

// Handles the common boxes, ticks, decimals spin box and bar code alike. Number boxes are tested
// before saveCommon, but only when changed and not blank: "2OO" is refused, an empty box goes on
// to its own rule, and an odd value already stored does not block a change elsewhere.
void ImmEndDefaultsScreen::SaveCommonDetails()
{
    if (m_filling)
        return;
    // A number box holding a text is refused with a word, never stored as
    // the number it begins with or as 0.
    for (QLineEdit* e : {tPriority, tDP, tdelta, txtCheckTime})
        if (m_common->boxChanged(e) && !e->text().trimmed().isEmpty() && !IsPlainNumber(e->text())) {
            iMsg(QStringLiteral("%1 is not a number").arg(e->text().trimmed()));
            return;
        }
    saveCommon();
}

void ImmEndDefaultsScreen::bAmendAgeRange_Click()
{
    // The editor's bands replace the ones shown: what waits is saved or
    // given up first.
    if (!leaveGuard().mayLeave())
        return;
    // Taken after the guard has agreed, and handed to the age editor field by field.
    const ImmEndKey k = key();
    auto& f = Screen::instance<frmAges>();
    f.Analyte = k.longName;
    f.SampleType = k.sampleType;
    f.Discipline = immunology() ? QStringLiteral("Immunology") : QStringLiteral("Endocrinology");
    if (immunology()) {
        f.Analyser = k.analyser;
        // Immunology passes "Default", in any case of letters, as an empty category; endocrinology
        // passes the category as it stands.
        f.Cat = k.category.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : k.category;
    } else {
        f.Cat = k.category;
    }
    // Returns once the editor is closed. The bands may be different by then, so they are read
    // again before the details, which depend on them.
    f.showModal();
    FillAges();
    FillAllDetails();
}

void ImmEndDefaultsScreen::lblBarCode_Click()
{
    // A label is never left like a box, so the save follows at once. After Cancel the text is the
    // same and the bar code does not count as changed.
    scanBarCode(lblBarCode);
    SaveCommonDetails();
}

bool ImmEndDefaultsScreen::eventFilter(QObject* o, QEvent* e)
{
    // The filter sees the release before the label does, even when the label is disabled, so
    // isEnabled has to be tested here. The event still goes on to the base class.
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease && lblBarCode->isEnabled())
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

// The two forms differ just in the department they pass; the base class chooses the controls,
// table and captions from it.
frmImmDefaults::frmImmDefaults(QWidget* parent) : ImmEndDefaultsScreen(ImmEndDepartment::Immunology, parent) {}

frmEndDefaults::frmEndDefaults(QWidget* parent) : ImmEndDefaultsScreen(ImmEndDepartment::Endocrinology, parent) {}

} // namespace qv

#include "moc_ImmEndDefaultsScreen.cpp"
