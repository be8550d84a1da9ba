/*
 * Edits the haematology definitions, one analyte and one age band at a time. Picking an analyte
 * runs FillAges, which finds its bands, and then FillDetails, which reads the selected band's row
 * into two EditRecords; the order matters, because FillDetails goes by m_selected and m_bands.
 * Leaving a box, or clicking a tick box or the decimals label, goes through SaveDetails to
 * saveChanged, which writes both records in one call. The leave guard saves through saveChanged
 * too. m_filling keeps the screen's own filling of the boxes from being saved as typing.
 */
#include "definitions/screens/frmHaemDefinitions.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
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

// A range limit, the delta value: an emptied box is 0, as the laboratory's
// haematology limits always were.
BoxRule zeroWhenEmpty()
{
    BoxRule r = BoxRule::number();
    // Blanks count as empty: "" and "  " both store 0.0, while "12.5" goes on to the ordinary
    // number rule, which is handed why for a refusal.
    r.storeWith([](const QString& s, QString* why) {
        return s.trimmed().isEmpty() ? QVariant(0.0) : BoxRule::number().store(s, why);
    });
    return r;
}

// A plausible limit not stored shows as the open limit it is read as (0 or
// 9999); an emptied box is none.
BoxRule plausibleRule(const QString& open)
{
    BoxRule r = BoxRule::number();
    // Only showing is changed; storing stays with the number rule. With open as "9999", a null
    // PlausibleHigh shows 9999 and a stored 50 shows as the number rule writes it. open is
    // captured by value because the rule is used after this call has returned.
    r.showWith([open](const QVariant& v) { return v.isNull() || !v.isValid() ? open : BoxRule::number().show(v); });
    return r;
}

// An emptied check time is one day.
BoxRule checkTimeRule()
{
    BoxRule r = BoxRule::integer();
    // An empty box gives 1; "3" goes to the integer rule under the caption Check Time.
    r.storeWith([](const QString& s, QString* why) {
        return s.trimmed().isEmpty() ? QVariant(1) : BoxRule::integer().store(s, why, QStringLiteral("Check Time"));
    });
    return r;
}
} // namespace frmHaemDefinitionsFile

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
    // Hidden, not removed, so the tabs after it keep their indexes: Plausible Range is 2 and Delta
    // Check 3.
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

    m_band = new EditRecord(this, QStringLiteral("The age band's ranges"));
    const std::pair<QLineEdit*, const char*> limits[] = {
        {tMaleLow, "MaleLow"}, {tMaleHigh, "MaleHigh"}, {tFemaleLow, "FemaleLow"}, {tFemaleHigh, "FemaleHigh"}};
    for (const auto& [box, column] : limits)
        m_band->bind(box, QLatin1String(column), frmHaemDefinitionsFile::zeroWhenEmpty(), QLatin1String(column));
    m_band->bind(tPlausibleLow, QStringLiteral("PlausibleLow"), frmHaemDefinitionsFile::plausibleRule(QStringLiteral("0")),
                 QStringLiteral("Plausible Low"));
    m_band->bind(tPlausibleHigh, QStringLiteral("PlausibleHigh"),
                 frmHaemDefinitionsFile::plausibleRule(QStringLiteral("9999")), QStringLiteral("Plausible High"));
    m_band->bind(oDelta, QStringLiteral("DoDelta"), BoxRule::flag());
    m_band->bind(tdelta, QStringLiteral("DeltaValue"), frmHaemDefinitionsFile::zeroWhenEmpty(), QStringLiteral("Delta Value"));
    m_band->bind(txtCheckTime, QStringLiteral("CheckTime"), frmHaemDefinitionsFile::checkTimeRule(),
                 QStringLiteral("Check Time"));
    m_analyte = new EditRecord(this, QStringLiteral("The analyte's decimals and View on Ward"));
    // lDP is a label, so the record is told how to read and show it. A blank Printformat shows as
    // 1; other text loses its outer spaces.
    m_analyte->bindCustom(
        QStringLiteral("lDP"), [this] { return lDP->text(); },
        [this](const QString& v) { lDP->setText(v.trimmed().isEmpty() ? QStringLiteral("1") : v.trimmed()); },
        QStringLiteral("Printformat"), BoxRule::text(), QStringLiteral("Decimal Points"));
    m_analyte->bind(chkWard, QStringLiteral("vward"), BoxRule::flag());
    m_band->loadAbsent();
    m_analyte->loadAbsent();
    leaveGuard().watch(m_band);
    leaveGuard().watch(m_analyte);
    leaveGuard().setSave([this] { return saveChanged(); });

    connect(lstParameter, &QListWidget::itemClicked, this, [this] {
        // The list has already moved when itemClicked arrives: analyte() is the row clicked,
        // m_shownAnalyte the one whose values are still in the boxes. When the user stays, the old
        // row is found by its text and picked again; setCurrentRow sends no itemClicked, so this
        // handler is not entered a second time.
        if (analyte() != m_shownAnalyte && !leaveGuard().mayLeave()) {
            for (int i = 0; i < lstParameter->count(); ++i)
                if (lstParameter->item(i)->text() == m_shownAnalyte)
                    lstParameter->setCurrentRow(i);
            return;
        }
        FillAges();
        FillDetails();
    });
    connect(g, &FlexGrid::clicked, this, &frmHaemDefinitions::g_Click);
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta, txtCheckTime})
        saveWhenLeft(e, this, [this] { SaveDetails(); });
    // setChecked does not send clicked, so ticking these from a loaded row starts no save.
    for (QCheckBox* c : {oDelta, chkWard})
        connect(c, &QCheckBox::clicked, this, &frmHaemDefinitions::SaveDetails);
    connect(bAmendAgeRange, &QPushButton::clicked, this, &frmHaemDefinitions::bAmendAgeRange_Click);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmHaemDefinitions::Form_Activate()
{
    // A second fill on a later activation would put the list back on its first analyte.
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
        // Unselected before the read: if HaemBands throws, m_selected stays -1 and no old band is
        // taken for the new analyte's.
        m_selected = -1;
        m_bands = HaemBands(analyte());
        m_selected = showRangeBands(g, m_bands, true);
    });
}

void frmHaemDefinitions::FillDetails()
{
    // Nothing shown is no row: nothing typed can be written until a band is.
    m_band->loadAbsent();
    m_analyte->loadAbsent();
    m_rowShown = false;
    // Set before the early return, so the click handler compares with the analyte picked even when
    // it has no bands.
    m_shownAnalyte = analyte();
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    // Held until after the trapped block. A return inside it leaves only the lambda, so the flag
    // is cleared for a missing row too.
    m_filling = true;
    trap(frmHaemDefinitionsFile::kModule, QStringLiteral("FillDetails"), [&] {
        for (QLineEdit* e : {tTestName, tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta,
                             txtCheckTime})
            e->clear();
        lDP->setText(QStringLiteral("0"));
        oDelta->setChecked(false);
        chkWard->setChecked(false);
        // A missing row leaves the boxes cleared, both records absent and m_rowShown false, so
        // saveChanged writes nothing.
        const auto row = HaemBandRow(analyte(), m_bands[m_selected]);
        if (!row)
            return;
        const db::Row& r = *row;
        tTestName->setText(r["AnalyteName"].toString());
        for (EditRecord* rec : {m_band, m_analyte}) {
            rec->setSource(QStringLiteral("HaemTestDefinitions"), {{QStringLiteral("rowguid"), r["rowguid"].value()}});
            rec->load(r);
        }
        m_rowShown = true;
    });
    m_filling = false;
}

void frmHaemDefinitions::g_Click()
{
    const int band = clickedBand(g, m_bands.size());
    if (band < 0 || band == m_selected)
        return;
    // Asked while m_selected is still the old band, because a save from here may call
    // reloadKeepingTyped, which reads the row of m_bands[m_selected]. A click on the band already
    // selected returns earlier and keeps the typed text.
    if (!leaveGuard().mayLeave())
        return;
    m_selected = band;
    paintRangeBand(g, m_selected, true);
    FillDetails();
}

// The result of saveChanged is not needed here: after a refusal the edits are not marked as
// written, so the next save or the leave guard tries them again.
void frmHaemDefinitions::SaveDetails()
{
    if (m_filling || m_selected < 0 || m_selected >= m_bands.size() || analyte().isEmpty())
        return;
    saveChanged();
}

// With nothing changed or no row on show it returns true, so leaving is not held up. Both records
// are checked for refusals before either is written: a bad Male Low also holds back a new View on
// Ward.
bool frmHaemDefinitions::saveChanged()
{
    if ((!m_band->changed() && !m_analyte->changed()) || !m_rowShown)
        return true;
    // A box that cannot be stored as shown holds every later change back: the
    // user is told each time, never left thinking it was stored.
    for (EditRecord* rec : {m_band, m_analyte})
        if (const QString why = rec->refusal(); !why.isEmpty()) {
            iMsg(why);
            return false;
        }
    const db::RowEdit band = m_band->edit();
    const db::RowEdit wide = m_analyte->edit();
    // Saved under m_shownAnalyte, not analyte(): when the save comes from clicking another
    // analyte, the list already points at the new one while the edits belong to the old.
    const bool saved = SaveOrTell(
        frmHaemDefinitionsFile::kModule, QStringLiteral("SaveDetails"),
        QStringLiteral("definition of %1").arg(m_shownAnalyte), {}, [&] { SaveHaemEdits(m_shownAnalyte, band, wide); },
        [this] { reloadKeepingTyped(); }, {m_band, m_analyte});
    if (!saved)
        return false;
    for (const auto& [rec, e] : {std::pair{m_band, &band}, std::pair{m_analyte, &wide}}) {
        rec->takeWritten(*e);
    }
    return true;
}

// A save refused because another workstation changed the analyte: the boxes
// nobody touched show what is stored now, the typed ones keep their text.
void frmHaemDefinitions::reloadKeepingTyped()
{
    if (m_selected < 0 || m_selected >= m_bands.size())
        return;
    m_filling = true;
    if (const auto row = HaemBandRow(m_shownAnalyte, m_bands[m_selected]))
        for (EditRecord* rec : {m_band, m_analyte})
            rec->reloadKeepingTyped(*row);
    m_filling = false;
}

void frmHaemDefinitions::lDP_Click()
{
    // The record reads the label's text, so the new number counts as a change and SaveDetails can
    // write it.
    nextDecimals(lDP);
    SaveDetails();
}

void frmHaemDefinitions::bAmendAgeRange_Click()
{
    // Pending edits are settled first, since the refill below loads the boxes again. When
    // amendNamedTestBands returns false, bands and boxes stay as shown.
    if (!analyte().isEmpty() && !leaveGuard().mayLeave())
        return;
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
