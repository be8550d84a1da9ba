/*
 * Shows and edits the stored definition of one blood gas test, and adds new tests on a second
 * form. Picking a test reads its age bands, and the first band's row then fills four edit records;
 * picking another band reloads only its limits and the common details. Limits, plausible range and
 * switches are written by saveLeft, the common details by saveCommon, and a refused write rereads
 * the stored rows around what was typed. The leave guard is asked before the shown test or band
 * changes, and m_filling is raised while code fills the boxes, so that this is not taken for an
 * edit.
 */
#include "definitions/screens/frmBgaDefaults.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/FailedWrite.h"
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

namespace frmBgaDefaultsFile {

// The module name handed to trap and SaveOrTell beside the procedure's name; frmAddBgaCode passes
// its own name instead.
const QString kModule = QStringLiteral("frmBgaDefaults");

} // namespace frmBgaDefaultsFile

// Creates and lays out the controls, binds them to the edit records, and connects most signals
// last, so that setting the first values runs none of the edit handlers. The tests and units are
// not read here but at the first Form_Activate.
frmBgaDefaults::frmBgaDefaults(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Blood Gas Parameter Definitions"));
    auto* types = new QGroupBox(this);
    auto* tl = new QHBoxLayout(types);
    const char* captions[] = {"Serum", "Urine", "CSF/Other"};
    // The position is the meaning: sample() tests oSU[1] for urine and oSU[2] for the other
    // samples, so the captions must keep this order.
    for (int i = 0; i < 3; ++i) {
        oSU[size_t(i)] = namedWidget<QRadioButton>(types, QStringLiteral("oSU_%1").arg(i));
        oSU[size_t(i)]->setText(QLatin1String(captions[i]));
        tl->addWidget(oSU[size_t(i)]);
        connect(oSU[size_t(i)], &QRadioButton::clicked, this, &frmBgaDefaults::FilllParameter);
    }
    // Does not fill the test list, although the buttons are connected already: setChecked does not
    // emit clicked.
    oSU[0]->setChecked(true);
    lstParameter = namedWidget<QListWidget>(this, "lstParameter");
    grdAge = rangeGrid(this, "grdAge", true);
    lblHost = AsValueBox(namedWidget<QLabel>(this, "lblHost"));
    cInUse = namedTick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = namedTick(this, "cEOD", QStringLiteral("End Of Day"));
    cmdAmendAgeRange = namedButton(this, "cmdAmendAgeRange", QStringLiteral("Amend Age Range"));
    cmdAmendAgeRange->setEnabled(false);
    cmbUnits = namedWidget<QComboBox>(this, "cmbUnits");
    lblBarCode = namedWidget<QLabel>(this, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into
    // lblBarCode_Click.
    lblBarCode->installEventFilter(this);
    cKnown = namedTick(this, "cKnown", QStringLiteral("Known to Analyser"));
    oDelta = namedTick(this, "oDelta", QStringLiteral("Do Delta"));
    tdelta = namedWidget<QLineEdit>(this, "tdelta");
    tDP = namedWidget<QLineEdit>(this, "tDP");
    tDP->setText(QStringLiteral("1"));
    // A helper for tDP, which is the box bound to the DP column. The spin box is bound to no
    // record; its value reaches the record only by being written into tDP.
    UpDown1 = namedWidget<QSpinBox>(this, "UpDown1");
    UpDown1->setRange(0, 4);
    UpDown1->setValue(1);
    tPriority = namedWidget<QLineEdit>(this, "tPriority");

    SSTab1 = namedWidget<QTabWidget>(this, "SSTab1");
    SSTab1->addTab(normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh), QStringLiteral("Normal Range"));
    SSTab1->addTab(flagLimitPage(tfr), QStringLiteral("Flag Range"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible"));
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

    m_common = new EditRecord(this, QStringLiteral("The test's details"));
    m_common->bind(cKnown, QStringLiteral("KnownToAnalyser"), BoxRule::flag());
    m_common->bind(oDelta, QStringLiteral("DoDelta"), BoxRule::flag());
    m_common->bind(tPriority, QStringLiteral("PrintPriority"), BoxRule::integer(), QStringLiteral("Print Priority"));
    m_common->bind(tDP, QStringLiteral("DP"), BoxRule::integer(), QStringLiteral("Number of Decimal Places"));
    m_common->bind(tdelta, QStringLiteral("DeltaLimit"), BoxRule::number(), QStringLiteral("Delta Value"));
    m_common->bind(cmbUnits, QStringLiteral("Units"), BoxRule::text(), QStringLiteral("Units"));
    // A label is no input box, so the record reads and sets its text through these two functions;
    // that way a scanned bar code counts as a change like typed text.
    m_common->bindCustom(
        QStringLiteral("lblBarCode"), [this] { return lblBarCode->text(); },
        [this](const QString& s) { lblBarCode->setText(s); }, QStringLiteral("BarCode"), BoxRule::text(),
        QStringLiteral("Bar Code"));
    m_limits = bandLimitsRecord(this);
    m_plausible = new EditRecord(this, QStringLiteral("The plausible range"));
    m_plausible->bind(tPlausibleLow, QStringLiteral("PlausibleLow"), BoxRule::number(), QStringLiteral("Plausible Low"));
    m_plausible->bind(tPlausibleHigh, QStringLiteral("PlausibleHigh"), BoxRule::number(), QStringLiteral("Plausible High"));
    m_switches = new EditRecord(this, QStringLiteral("The In use and End of day boxes"));
    m_switches->bind(cInUse, QStringLiteral("InUse"), BoxRule::flag(), QStringLiteral("InUse"));
    m_switches->bind(cEOD, QStringLiteral("Eod"), BoxRule::flag(), QStringLiteral("End Of Day"));
    // These three records bring their own save, which runs saveLeft for that record alone.
    // m_common is watched without one and goes through saveCommon, set as the guard's save below.
    leaveGuard().watch(m_limits, [this] { return saveLeft(m_limits, QStringLiteral("SaveNormals")); });
    leaveGuard().watch(m_plausible, [this] { return saveLeft(m_plausible, QStringLiteral("SavePlausible")); });
    leaveGuard().watch(m_switches, [this] { return saveLeft(m_switches, QStringLiteral("SaveSwitch")); });
    leaveGuard().watch(m_common);
    leaveGuard().setSave([this] { return saveCommon(); });
    // No test is picked yet, so the records start without a stored row. m_bandRow is empty too,
    // which makes saveLeft and saveCommon return before any write.
    for (EditRecord* r : {m_common, m_limits, m_plausible, m_switches})
        r->loadAbsent();
    enableDetails(false);

    connect(lstParameter, &QListWidget::itemClicked, this, &frmBgaDefaults::lstParameter_Click);
    connect(grdAge, &FlexGrid::clicked, this, &frmBgaDefaults::grdAge_Click);
    saveRangesWhenLeft(this);
    for (QCheckBox* c : {cInUse, cEOD})
        connect(c, &QCheckBox::clicked, this, &frmBgaDefaults::SaveSwitch);
    // textEdited, clicked and activated come from the user and not from setText, setChecked or
    // setCurrentIndex, so loading a row does not run these handlers.
    for (QLineEdit* e : {tPriority, tDP, tdelta})
        connect(e, &QLineEdit::textEdited, this, &frmBgaDefaults::pendingEdit);
    for (QCheckBox* c : {cKnown, oDelta})
        connect(c, &QCheckBox::clicked, this, &frmBgaDefaults::pendingEdit);
    // valueChanged also fires when code calls setValue, hence the test of m_filling. With a stored
    // DP of 6, FillDetails loads 6 into tDP and sets the spin box to its top value 4; without the
    // test that 4 would replace the 6 and count as an edit.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        // setText does not emit textEdited, so pendingEdit has to be called here by hand.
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

// Fills the lists once. Later calls return at the flag, since refilling would drop the picked test
// and the chosen unit.
void frmBgaDefaults::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    FilllParameter();
    trap(frmBgaDefaultsFile::kModule, QStringLiteral("FillUnits"), [&] {
        m_filling = true;
        cmbUnits->clear();
        for (const QString& t : ListTexts(QStringLiteral("UN"), false))
            cmbUnits->addItem(t.trimmed());
        // The empty entry lets the user choose no unit. Adding entries to an empty combo box picks
        // the first one, which the -1 below takes back.
        cmbUnits->addItem(QString());
        cmbUnits->setCurrentIndex(-1);
    });
    // Stands after the trapped block and not at its end, so that a block cut short does not leave
    // the flag raised, which would silence pendingEdit and SaveSwitch.
    m_filling = false;
}

// Serum is what remains when neither of the other two buttons is checked, so there is a valid
// sample in any state of the buttons.
BgaSample frmBgaDefaults::sample() const
{
    return oSU[1]->isChecked() ? BgaSample::Urine : oSU[2]->isChecked() ? BgaSample::Other : BgaSample::Serum;
}

// The coarse switch for the whole detail side. The normal, flag and plausible boxes follow through
// SSTab1, on whose pages they lie. After a pick, offerParts runs later and disables again what
// cannot be stored.
void frmBgaDefaults::enableDetails(bool on)
{
    SSTab1->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{cKnown, oDelta, tPriority, tDP, UpDown1, tdelta, cmbUnits,
                                                     lblBarCode, cInUse, cEOD})
        w->setEnabled(on);
}

// Refills the list for the checked sample condition without asking the leave guard. That costs no
// typed text, because the boxes, m_shownName and m_shownSample stay with the test picked before.
void frmBgaDefaults::FilllParameter()
{
    trap(frmBgaDefaultsFile::kModule, QStringLiteral("FilllParameter"), [&] {
        lstParameter->clear();
        lstParameter->addItems(BgaTestNames(sample()));
        lstParameter->setCurrentRow(-1);
    });
}

// Moves the screen to the clicked test. The guard comes first, because what is still unsaved
// belongs to m_shownName and would otherwise be written under the new name.
void frmBgaDefaults::lstParameter_Click()
{
    if (!leaveGuard().mayLeave()) {
        // The test shown stays picked.
        for (int i = 0; i < lstParameter->count(); ++i)
            if (lstParameter->item(i)->text() == m_shownName)
                lstParameter->setCurrentRow(i);
        return;
    }
    // Name and sample are set before the two fills, which use them as the key of their queries.
    // FillAges must precede FillAllDetails, which takes its row from m_bands.
    m_shownName = pickedText(lstParameter);
    m_shownSample = sample();
    enableDetails(true);
    FillAges();
    FillAllDetails();
    cmdAmendAgeRange->setEnabled(true);
}

void frmBgaDefaults::FillAges()
{
    trap(frmBgaDefaultsFile::kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        // Reset before the read, so that a failed read leaves no band selected instead of an index
        // that belonged to the former test.
        m_selected = -1;
        m_bands = BgaBands(testName(), m_shownSample);
        m_selected = showRangeBands(grdAge, m_bands.bands, true);
    });
}

// Empties the boxes before it loads the first band. FillDetails returns without touching them when
// it finds no row, and the former test's values would then stand under the new name.
void frmBgaDefaults::FillAllDetails()
{
    m_filling = true;
    for (QLineEdit* e : {tPriority, tdelta, tPlausibleLow, tPlausibleHigh, tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh,
                         tfr[0], tfr[1], tfr[2], tfr[3]})
        e->clear();
    lblBarCode->clear();
    m_hostCode.clear();
    lblHost->clear();
    tDP->setText(QStringLiteral("0"));
    for (QCheckBox* c : {cKnown, oDelta, cInUse, cEOD})
        c->setChecked(false);
    cmbUnits->setCurrentIndex(-1);
    m_filling = false;
    // Nothing shown is no row: nothing typed can be written until a band is.
    for (EditRecord* r : {m_common, m_limits, m_plausible, m_switches})
        r->loadAbsent();
    // Without a row saveLeft and saveCommon return true without writing, so an empty screen can be
    // left freely.
    m_bandRow.reset();
    if (!m_bands.bands.isEmpty())
        FillDetails(0, true);
    // Comes after FillDetails because it decides by m_bandRow and m_hostCode. pendingEdit follows
    // last, once the common details are loaded, and sets the state of "Update" and the list from
    // them.
    offerParts();
    pendingEdit();
}

// Only what can be stored is offered: the switches go by the test's code, the
// plausible range and the common details to the test's rows at this site (a
// test kept only at other sites has none until a limit typed on a band copies
// one here).
void frmBgaDefaults::offerParts()
{
    // Stays false when there is no band row or the query fails, so the boxes are then disabled.
    bool here = false;
    if (m_bandRow)
        trap(frmBgaDefaultsFile::kModule, QStringLiteral("FillAllDetails"), [&] { here = BgaTestAtSite(testName()); });
    for (QWidget* w : std::initializer_list<QWidget*>{cKnown, oDelta, tPriority, tDP, UpDown1, tdelta, cmbUnits,
                                                     lblBarCode, tPlausibleLow, tPlausibleHigh})
        w->setEnabled(here);
    // saveLeft passes the trimmed code to the switch save, so a code of blanks alone counts as no
    // code here.
    const bool coded = m_bandRow && !m_hostCode.trimmed().isEmpty();
    for (QCheckBox* c : {cInUse, cEOD})
        c->setEnabled(coded);
}

// Loads the row of one band. With whole set, as for the first band of a newly shown test, it also
// loads the plausible range, the switches and the host code. A click on another band passes false,
// and those three stay as the first band gave them.
void frmBgaDefaults::FillDetails(int band, bool whole)
{
    trap(frmBgaDefaultsFile::kModule, whole ? QStringLiteral("FillAllDetails") : QStringLiteral("FillDetails"), [&] {
        const auto row = BgaBandRow(testName(), m_shownSample, m_bands.bands.value(band));
        if (!row)
            return;
        const db::Row& r = *row;
        m_filling = true;
        m_bandRow = row;
        // The rowguid ties the record to the very row whose values are loaded next, so source and
        // values must come from the same r.
        m_common->setSource(QStringLiteral("BgaTestDefinitions"),
                            {{QStringLiteral("rowguid"), r["rowguid"].value()}});
        m_common->load(r);
        // Keeps the value within the spin box's range, so a stored 6 shows as 4 there. tDP was
        // loaded just before and still holds the 6.
        UpDown1->setValue(qBound(0, r["DP"].toInt(), 4));
        m_limits->setSource(QStringLiteral("BgaTestDefinitions"), {{QStringLiteral("rowguid"), r["rowguid"].value()}});
        m_limits->load(r);
        if (whole) {
            m_plausible->setSource(QStringLiteral("BgaTestDefinitions"),
                                   {{QStringLiteral("rowguid"), r["rowguid"].value()}});
            m_plausible->load(r);
            m_hostCode = r["Code"].trimmed();
            lblHost->setText(m_hostCode);
            m_switches->setSource(QStringLiteral("BgaTestDefinitions"),
                                  {{QStringLiteral("rowguid"), r["rowguid"].value()}});
            m_switches->load(r);
        }
    });
    m_filling = false;
}

// Shows another band. A click outside the bands does nothing, and neither does one on the band
// already shown, which would otherwise reload it over typed limits.
void frmBgaDefaults::grdAge_Click()
{
    const int band = clickedBand(grdAge, m_bands.bands.size());
    if (band < 0 || band == m_selected)
        return;
    // Asked while m_selected still names the old band: saveLeft writes the limits to the band at
    // m_selected, so moving it first would store them under the wrong ages.
    if (!leaveGuard().mayLeave())
        return;
    m_selected = band;
    paintRangeBand(grdAge, m_selected, true);
    FillDetails(m_selected, false);
    pendingEdit();
}

// Saves the limits if they changed and a band is selected. The result of saveLeft can be dropped,
// because a refusal is told to the user there and nothing follows here that depends on it.
void frmBgaDefaults::SaveNormals()
{
    if (!m_limits->changed() || !bandSelected(m_selected, m_bands.bands.size()))
        return;
    saveLeft(m_limits, QStringLiteral("SaveNormals"));
}

void frmBgaDefaults::tfr_KeyUp(int index) { typeFlagLimit(tfr, index, false); }

// Flag and normal limits share the record m_limits, so this also writes a normal limit still
// waiting. It differs from SaveNormals only in the procedure name passed on.
void frmBgaDefaults::SaveFlags()
{
    if (!m_limits->changed() || !bandSelected(m_selected, m_bands.bands.size()))
        return;
    saveLeft(m_limits, QStringLiteral("tfr_KeyUp"));
}

// The argument only chooses the procedure name; both plausible boxes are in one record and are
// saved together.
void frmBgaDefaults::SavePlausible(bool high)
{
    saveLeft(m_plausible, high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"));
}

// The common write path of limits, plausible range and switches. True means that nothing is left
// to hold the user back: written, unchanged, or no row to write to. False means that the text was
// refused or the write failed, and the leave guard gets that answer.
bool frmBgaDefaults::saveLeft(EditRecord* rec, const QString& procedure)
{
    if (!rec->changed() || !m_bandRow)
        return true;
    if (const QString why = rec->refusal(); !why.isEmpty()) {
        iMsg(why);
        return false;
    }
    const db::RowEdit e = rec->edit();
    // Taken before the write, because saving a limit of another site's band gives this site a row
    // of its own. The old answer is needed for the write and again afterwards.
    const bool atSite = BgaRowAtSite(*m_bandRow);
    const bool saved = SaveOrTell(
        frmBgaDefaultsFile::kModule, procedure, QStringLiteral("definition of %1").arg(testName()), {},
        [&] {
            // Each record has its own reach: limits go to one band of the test, switches go by the
            // test's code, and the plausible range goes by the test's name.
            if (rec == m_limits)
                SaveBgaBandEdit(testName(), m_bands.sampleType, m_bands.bands.value(m_selected), e, atSite);
            else if (rec == m_switches)
                SaveBgaSwitchEdit(m_hostCode.trimmed(), e);
            else
                SaveBgaPlausibleEdit(testName(), e);
        },
        [this, rec] { reloadKeepingTyped({rec}); }, {rec});
    if (!saved)
        return false;
    if (rec == m_limits && !atSite) {
        // The band now has the working site's own row: later edits go to it.
        m_filling = true;
        if (const auto row = BgaBandRow(testName(), m_shownSample, m_bands.bands.value(m_selected))) {
            m_bandRow = row;
            m_limits->setSource(QStringLiteral("BgaTestDefinitions"), {{QStringLiteral("rowguid"), (*row)["rowguid"].value()}});
            m_limits->reloadKeepingTyped(*row);
        }
        m_filling = false;
        // The test may now have a row at this site where it had none, so the common details and
        // the plausible range can open for typing.
        offerParts();
    }
    // Comes after the reread above, so that the record ends with the written values as its stored
    // ones and no longer reports them as changes.
    rec->takeWritten(e);
    return true;
}

// A save refused because another workstation changed the test: the boxes
// nobody touched show what is stored now, the typed ones keep their text.
// The records of the refused save take the stored row as loaded; one typed
// beside them was no part of it and stays over what it was typed over.
void frmBgaDefaults::reloadKeepingTyped(const QList<EditRecord*>& refused)
{
    const auto reread = [&refused](EditRecord* rec, const db::Row& row) {
        if (refused.contains(rec))
            rec->reloadKeepingTyped(row);
        else
            rec->readAgainKeepingTyped(row);
    };
    m_filling = true;
    // Limits and common details belong to the selected band, the other two records to the first,
    // just as FillDetails loaded them. With the third of four bands selected, the former are read
    // from index 2 and the latter from index 0.
    if (m_selected >= 0 && m_selected < m_bands.bands.size())
        if (const auto row = BgaBandRow(testName(), m_shownSample, m_bands.bands.value(m_selected))) {
            m_bandRow = row;
            m_limits->setSource(QStringLiteral("BgaTestDefinitions"), {{QStringLiteral("rowguid"), (*row)["rowguid"].value()}});
            reread(m_limits, *row);
            reread(m_common, *row);
        }
    if (!m_bands.bands.isEmpty())
        if (const auto row = BgaBandRow(testName(), m_shownSample, m_bands.bands.first()))
            for (EditRecord* rec : {m_plausible, m_switches})
                reread(rec, *row);
    m_filling = false;
}

// A click stores the switch at once, over what the screen showed.
void frmBgaDefaults::SaveSwitch()
{
    if (m_filling)
        return;
    saveLeft(m_switches, QStringLiteral("SaveSwitch"));
}

// "Update" is lit, and the test list locked, while the common details hold
// a change.
void frmBgaDefaults::pendingEdit()
{
    // While boxes are being filled, the record may be half loaded and its changes mean nothing.
    // The fills started by a pick are followed by a call once the flag is down.
    if (m_filling)
        return;
    const bool waiting = m_common->changed();
    cmdUpdate->setEnabled(waiting);
    // Only the list is locked. The band grid stays usable, since grdAge_Click asks the leave guard
    // itself.
    lstParameter->setEnabled(!waiting);
}

// Writes the common details, for "Update" and for the leave guard. Nothing changed or no row shown
// counts as success, so that leaving is not held up; a refused text returns false before any
// write.
bool frmBgaDefaults::saveCommon()
{
    if (!m_common->changed() || !m_bandRow)
        return true;
    if (const QString why = m_common->refusal(); !why.isEmpty()) {
        iMsg(why);
        return false;
    }
    // Taken once, so that takeWritten below is given exactly the values that were sent to the
    // save.
    const db::RowEdit e = m_common->edit();
    const bool saved = SaveOrTell(
        frmBgaDefaultsFile::kModule, QStringLiteral("SaveCommonDetails"),
        QStringLiteral("definition of %1").arg(testName()), {}, [&] { SaveBgaCommonDetails(testName(), e); },
        [this] { reloadKeepingTyped({m_common}); }, {m_common});
    if (saved) {
        m_common->takeWritten(e);
        pendingEdit();
    }
    return saved;
}

void frmBgaDefaults::cmdUpdate_Click() { saveCommon(); }

void frmBgaDefaults::cmdAmendAgeRange_Click()
{
    // Looks at the list, not at the test shown. After another sample condition refilled the list
    // nothing is picked, and the user is asked to pick although the boxes still show a test.
    if (pickedText(lstParameter).isEmpty()) {
        iMsg(PickATestMessage);
        return;
    }
    // The editor's bands replace the ones shown: what waits is saved or
    // given up first.
    if (!leaveGuard().mayLeave())
        return;
    auto& f = Screen::instance<frmAges>();
    f.Analyte = testName();
    f.SampleType = m_bands.sampleType;
    f.Discipline = QStringLiteral("Blood Gas");
    f.showModal();
    // The bands may have been changed in the editor, so they are read anew, and the details start
    // again from the first band.
    FillAges();
    FillAllDetails();
}

// The label's text is set by code and sends no edit signal, so the check for a change is called
// directly.
void frmBgaDefaults::lblBarCode_Click()
{
    scanBarCode(lblBarCode);
    pendingEdit();
}

// The filter sees the event before the label does, so the label's enabled state must be tested
// here. The event is still passed on to the base class.
bool frmBgaDefaults::eventFilter(QObject* o, QEvent* e)
{
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease && lblBarCode->isEnabled())
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

// ---- adding a test ----

frmAddBgaCode::frmAddBgaCode(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane 6.9 - Add Blood Gas Analyte"));
    cmbSampleType = namedWidget<QComboBox>(this, "cmbSampleType");
    cmbUnits = namedWidget<QComboBox>(this, "cmbUnits");
    txtCode = namedWidget<QLineEdit>(this, "txtCode");
    txtShortName = namedWidget<QLineEdit>(this, "txtShortName");
    txtLongName = namedWidget<QLineEdit>(this, "txtLongName");
    grdTest = namedWidget<FlexGrid>(this, "grdTest");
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
    // Only the three text boxes are bound. Choosing a sample type or units alone is therefore no
    // change that the guard asks about.
    m_new = new EditRecord(this, QStringLiteral("The new analyte"));
    m_new->bind(txtCode, QStringLiteral("Code"), BoxRule::text(), QStringLiteral("Code"));
    m_new->bind(txtShortName, QStringLiteral("ShortName"), BoxRule::text(), QStringLiteral("Short Name"));
    m_new->bind(txtLongName, QStringLiteral("LongName"), BoxRule::text(), QStringLiteral("Long Name"));
    m_new->setSource(QStringLiteral("BgaTestDefinitions"), {});
    m_new->loadAbsent();
    leaveGuard().watch(m_new);
    leaveGuard().setSave([this] { return save(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmAddBgaCode::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    FillLists();
    FillTest();
}

// Adding to an emptied combo box picks its first entry, so both boxes start with a choice if their
// lists have entries.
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
            // The row just added is the last one, rows() - 1, so a test not in use must be
            // coloured before the next is added.
            grdTest->addItem(QStringList{t.longName, t.code});
            if (!t.inUse)
                grdTest->setRowBackColor(grdTest->rows() - 1, green);
        }
        FixG(grdTest);
        WidenCutColumns(grdTest);
    });
}

bool frmAddBgaCode::save()
{
    // The returns in the block below leave only the lambda. Each refusal therefore ends with this
    // still false, and it becomes true only as the last step.
    bool added = false;
    trap(QStringLiteral("frmAddBgaCode"), QStringLiteral("cmdSave_Click"), [&] {
        const QString problem =
            CheckNewBgaTest(cmbSampleType->currentText(), txtCode->text(), txtShortName->text(), txtLongName->text());
        if (!problem.isEmpty()) {
            iMsg(problem, vbCritical);
            return;
        }
        // A missing unit is allowed, but only after the user says yes; any other answer stops
        // before the code is looked up or written.
        if (cmbUnits->currentText().isEmpty()
            && iMsg(QStringLiteral("No SELECT Units. Ok ?"), vbYesNo + vbQuestion) != vbYes)
            return;
        if (BgaCodeUsed(txtCode->text())) {
            iMsg(QStringLiteral("Code already used."), vbCritical);
            return;
        }
        // Keeps two outcomes apart: writeOrTell returns false when the write itself failed, while
        // stored stays false when the write ran but added nothing because the code was taken.
        bool stored = false;
        if (!writeOrTell(QStringLiteral("frmAddBgaCode"), QStringLiteral("cmdSave_Click"), cmdSave->text(), [&] {
                stored = AddBgaTest(ListCodeFor(QStringLiteral("ST"), cmbSampleType->currentText()), txtCode->text(),
                                    txtShortName->text(), txtLongName->text(), cmbUnits->currentText());
            }))
            return;
        if (!stored) {
            // Added at another workstation since the check above: the same words.
            iMsg(QStringLiteral("Code already used."), vbCritical);
            FillTest();
            return;
        }
        added = true;
    });
    return added;
}

// The form stays open for the next analyte.
void frmAddBgaCode::cmdSave_Click()
{
    if (!save())
        return;
    // Sample type and units are kept, which suits entering several analytes of one kind in a row.
    for (QLineEdit* e : {txtCode, txtShortName, txtLongName})
        e->clear();
    // Makes the emptied boxes the new starting state. Taken before the clearing, it would hold the
    // old texts, and the empty boxes would count as a change on leaving.
    m_new->takeState();
    FillTest();
}

} // namespace qv

#include "moc_frmBgaDefaults.cpp"
