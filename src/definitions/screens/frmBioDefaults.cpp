/*
 * Shows and edits the stored definition of one biochemistry test, picked by analyser and sample
 * type. Five edit records share the boxes: the selected band's row feeds the limits and common
 * details, the first band's row feeds the check time, plausible range and switches. saveAtOnce
 * writes limits, plausible range and switches one record at a time, while saveCommon writes the
 * common details and the check time together on "Update" or on leaving. Both check the typed text
 * before writing, and after a refused save they reread the rows without dropping that text.
 */
#include "definitions/screens/frmBioDefaults.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmAges.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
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

// An empty check time is stored as one day, as "Update" always did.
BoxRule checkTimeRule()
{
    BoxRule r = BoxRule::integer();
    // Blanks alone count as empty and store 1. A text such as "3" goes through the plain integer
    // rule, which also gets why, to say what is wrong with a text it refuses.
    r.storeWith([](const QString& s, QString* why) {
        return s.trimmed().isEmpty() ? QVariant(1) : BoxRule::integer().store(s, why, QStringLiteral("Check time"));
    });
    return r;
}

// The key that ties a record to one row. Without a row it still names the column, with a null
// value; FillDetails calls it only once a row was found.
db::Values keyOf(const std::optional<db::Row>& row)
{
    return {{QStringLiteral("rowguid"), row ? (*row)["rowguid"].value() : QVariant()}};
}

} // namespace frmBioDefaultsFile

// Builds the controls, binds them, then connects them. Only the analyser list is read here; sample
// types, tests and units wait for the first Form_Activate.
frmBioDefaults::frmBioDefaults(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Parameter Definitions"));
    cmbAnalyser = namedWidget<QComboBox>(this, "cmbAnalyser");
    cmbSample = namedWidget<QComboBox>(this, "cmbSample");
    lstParameter = namedWidget<QListWidget>(this, "lstParameter");
    grdAge = rangeGrid(this, "grdAge", true);
    SSTab1 = namedWidget<QTabWidget>(this, "SSTab1");

    QWidget* normal = normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh);
    // These two ticks stand on the normal range page but are bound to m_first below, so they come
    // from the first band's row and are stored by "Update", not with the limits beside them.
    addOpenRangeTicks(normal, chkLowLess, chkHighGreater);
    SSTab1->addTab(normal, QStringLiteral("Normal Range"));
    SSTab1->addTab(flagLimitPage(tfr), QStringLiteral("Flag Range"));
    SSTab1->addTab(maskPage(*this, QStringLiteral("Icteric")), QStringLiteral("Masks"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible"));
    SSTab1->setEnabled(false);

    QFormLayout* attributes = commonDetailRows(this, *this);
    cmbUnits = namedWidget<QComboBox>(this, "cmbUnits");
    lblBarCode = AsValueBox(namedWidget<QLabel>(this, "lblBarCode"));
    lblBarCode->installEventFilter(this);
    lblHost = AsValueBox(namedWidget<QLabel>(this, "lblHost"));
    cInUse = namedTick(this, "cInUse", QStringLiteral("InUse"));
    cEOD = namedTick(this, "cEOD", QStringLiteral("End Of Day"));
    chkPrintable = namedTick(this, "chkPrintable", QStringLiteral("Printable"));
    fraImmulite = namedWidget<QGroupBox>(this, "fraImmulite");
    fraImmulite->setTitle(QStringLiteral("Immulite Code"));
    tImmuliteCode = namedWidget<QLineEdit>(fraImmulite, "tImmuliteCode");
    (new QHBoxLayout(fraImmulite))->addWidget(tImmuliteCode);
    // Hidden until cmbAnalyser_Click finds the Immulite analyser picked.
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
    // The ranges and the test's details side by side, so that the screen
    // keeps its height within a small display.
    auto* details = new QHBoxLayout;
    details->addWidget(SSTab1, 1);
    details->addLayout(attributes);
    right->addLayout(details);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);
    setCancelButton(cmdCancel);

    m_limits = bandLimitsRecord(this);
    m_common = commonDetailsRecord(this);
    BindList(*m_common, cmbUnits, QStringLiteral("Units"), BoxRule::text(), QStringLiteral("Units"));
    m_common->bindCustom(
        QStringLiteral("lblBarCode"), [this] { return lblBarCode->text(); },
        [this](const QString& s) { lblBarCode->setText(s); }, QStringLiteral("BarCode"), BoxRule::text(),
        QStringLiteral("Bar Code"));
    // Kept apart from m_common because it follows the first band's row while m_common follows the
    // selected one. saveCommon writes the two together.
    m_first = new EditRecord(this, QStringLiteral("The check time and range printing"));
    m_first->bind(txtCheckTime, QStringLiteral("CheckTime"), frmBioDefaultsFile::checkTimeRule(), QStringLiteral("Check time"));
    m_first->bind(chkLowLess, QStringLiteral("ShowLessThan"), BoxRule::flag());
    m_first->bind(chkHighGreater, QStringLiteral("ShowMoreThan"), BoxRule::flag());
    m_plausible = new EditRecord(this, QStringLiteral("The plausible range"));
    m_plausible->bind(tPlausibleLow, QStringLiteral("PlausibleLow"), BoxRule::number(), QStringLiteral("Plausible Low"));
    m_plausible->bind(tPlausibleHigh, QStringLiteral("PlausibleHigh"), BoxRule::number(), QStringLiteral("Plausible High"));
    // The Immulite code shares the record of the plausible range, so saving either also writes a
    // change waiting in the other.
    m_plausible->bind(tImmuliteCode, QStringLiteral("ImmunoCode"), BoxRule::text(), QStringLiteral("Immulite Code"));
    m_switches = new EditRecord(this, QStringLiteral("The In use, End of day and Printable boxes"));
    m_switches->bind(cInUse, QStringLiteral("InUse"), BoxRule::flag());
    m_switches->bind(cEOD, QStringLiteral("Eod"), BoxRule::flag());
    m_switches->bind(chkPrintable, QStringLiteral("Printable"), BoxRule::flag());
    leaveGuard().watch(m_limits, [this] { return saveAtOnce(m_limits, QStringLiteral("SaveNormals")); });
    leaveGuard().watch(m_plausible, [this] { return saveAtOnce(m_plausible, QStringLiteral("SavePlausible")); });
    leaveGuard().watch(m_switches, [this] { return saveAtOnce(m_switches, QStringLiteral("SaveSwitch")); });
    // These two have no save of their own; the guard's general save below covers both in one call
    // to saveCommon.
    leaveGuard().watch(m_common);
    leaveGuard().watch(m_first);
    leaveGuard().setSave([this] { return saveCommon(); });
    for (EditRecord* r : {m_limits, m_common, m_first, m_plausible, m_switches})
        r->loadAbsent();
    enableDetails(false);

    connect(cmbAnalyser, &QComboBox::activated, this, &frmBioDefaults::cmbAnalyser_Click);
    connect(cmbSample, &QComboBox::activated, this, &frmBioDefaults::FillParameters);
    connect(lstParameter, &QListWidget::itemClicked, this, &frmBioDefaults::lstParameter_Click);
    connect(grdAge, &FlexGrid::clicked, this, &frmBioDefaults::grdAge_Click);
    saveRangesWhenLeft(this);
    saveWhenLeft(tImmuliteCode, this, [this] { SaveImmulite(); });
    for (QCheckBox* c : {cInUse, cEOD, chkPrintable})
        connect(c, &QCheckBox::clicked, this, &frmBioDefaults::SaveSwitch);
    for (QLineEdit* e : {tPriority, tDP, tdelta, txtCheckTime})
        connect(e, &QLineEdit::textEdited, this, &frmBioDefaults::pendingEdit);
    for (QCheckBox* c : {cH, cS, cL, cO, cG, cJ, cKnown, oDelta, oRM, chkLowLess, chkHighGreater})
        connect(c, &QCheckBox::clicked, this, &frmBioDefaults::pendingEdit);
    // Fires for setValue in code as well as for the user, so m_filling must be tested. Otherwise a
    // stored DP above 4, cut to 4 for the spin box, would be written back into tDP as if typed.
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
        // Does not start cmbAnalyser_Click, because activated is emitted only for a choice by the
        // user. Form_Activate makes that call once the sample types are there.
        if (cmbAnalyser->count() > 0)
            cmbAnalyser->setCurrentIndex(0);
    });
}

// Fills the lists at the first activation only; a second run would empty the test list and the
// grid under a test being edited.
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
        // Comes after a sample type is chosen, because FillParameters looks up the tests by the
        // sample type and the analyser together.
        cmbAnalyser_Click();
        cmbUnits->clear();
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'UN'")))
            cmbUnits->addItem(r["Text"].trimmed());
        cmbUnits->addItem(QString());
        // Adding entries has picked the first unit by itself; -1 shows none until a test is
        // loaded.
        cmbUnits->setCurrentIndex(-1);
    });
}

// Opens or closes the detail side as a whole. The mask ticks and range boxes are not listed
// because they follow SSTab1; offerParts then settles the single boxes for the test shown.
void frmBioDefaults::enableDetails(bool on)
{
    SSTab1->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{tPriority, tDP, UpDown1, oDelta, tdelta, cKnown, oRM, txtCheckTime,
                                                     cmbUnits, lblBarCode, cInUse, cEOD, chkPrintable, tImmuliteCode})
        w->setEnabled(on);
}

// The test as the list and the sample box stand at this moment. lstParameter_Click keeps a copy in
// m_shown, so a later change of the sample box does not alter which test was shown.
BioTestKey frmBioDefaults::pickedKey() const
{
    BioTestKey k;
    k.longName = pickedText(lstParameter);
    k.sampleType = ListCodeFor(QStringLiteral("ST"), cmbSample->currentText());
    return k;
}

// Lists the tests of the chosen sample type and analyser, with none picked. The details and bands
// on screen are not touched.
void frmBioDefaults::FillParameters()
{
    trap(frmBioDefaultsFile::kModule, QStringLiteral("FillParameters"), [&] {
        lstParameter->clear();
        lstParameter->addItems(BioTestNames(ListCodeFor(QStringLiteral("ST"), cmbSample->currentText()),
                                            ListCodeFor(QStringLiteral("BioAnalysers"), cmbAnalyser->currentText())));
        lstParameter->setCurrentRow(-1);
    });
}

// Also empties the grid, the bands and the selection, which a change of sample type leaves alone.
// With m_selected at -1 no band counts as selected until a test is picked again.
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
    if (!leaveGuard().mayLeave()) {
        // The test shown stays picked.
        for (int i = 0; i < lstParameter->count(); ++i)
            if (lstParameter->item(i)->text() == m_shown.longName)
                lstParameter->setCurrentRow(i);
        return;
    }
    // Set only after the guard agreed, since unsaved boxes belong to the test in m_shown until
    // then. The bands are read next, because FillAllDetails takes its row from them.
    m_shown = pickedKey();
    enableDetails(true);
    FillAges();
    FillAllDetails();
    cmdAmendAgeRange->setEnabled(true);
}

// Reads and draws the bands and keeps the index that showRangeBands returns as the selected one.
// The boxes are not filled here, so both callers go on to FillAllDetails.
void frmBioDefaults::FillAges()
{
    trap(frmBioDefaultsFile::kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        m_bands = BioTestBands(key());
        m_selected = showRangeBands(grdAge, m_bands, false);
    });
}

// Clears the boxes and both rows before loading, so that a test without bands, or whose row is not
// found, shows empty boxes and not those of the former test.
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
    m_hostCode.clear();
    lblHost->clear();
    m_filling = false;
    // Nothing shown is no row: nothing typed can be written until a band is.
    for (EditRecord* r : {m_limits, m_common, m_first, m_plausible, m_switches})
        r->loadAbsent();
    // The two rows part ways later: m_bandRow moves with the selected band, while m_firstRow stays
    // with the first band until the test is loaded again.
    m_bandRow.reset();
    m_firstRow.reset();
    if (!m_bands.isEmpty())
        FillDetails(0, true);
    offerParts();
    pendingEdit();
}

// Only what can be stored is offered: the common details, the plausible range
// and the Immulite code go to the test's rows at this site, which a test kept
// only at other sites lacks; the switches go by the test's code.
void frmBioDefaults::offerParts()
{
    // Remains false without a first row or when the query fails, which leaves the boxes disabled.
    bool here = false;
    if (m_firstRow)
        trap(frmBioDefaultsFile::kModule, QStringLiteral("FillAllDetails"), [&] { here = BioTestAtSite(key()); });
    for (QWidget* w : std::initializer_list<QWidget*>{tPriority, tDP, UpDown1, oDelta, tdelta, cKnown, oRM, txtCheckTime,
                                                     cmbUnits, lblBarCode, tImmuliteCode, cH, cS, cL, cO, cG, cJ,
                                                     chkLowLess, chkHighGreater, tPlausibleLow, tPlausibleHigh})
        w->setEnabled(here);
    const bool coded = m_firstRow && !m_hostCode.trimmed().isEmpty();
    for (QCheckBox* c : {cInUse, cEOD, chkPrintable})
        c->setEnabled(coded);
}

// Loads one band's row into the limits and common details. With whole set, the row also becomes
// m_firstRow and fills the check time, the plausible range, the switches and the host code; a
// click on another band leaves these as they are.
void frmBioDefaults::FillDetails(int band, bool whole)
{
    trap(frmBioDefaultsFile::kModule, whole ? QStringLiteral("FillAllDetails") : QStringLiteral("FillDetails"), [&] {
        const auto row = BioBandRow(key(), m_bands.value(band));
        if (!row)
            return;
        const db::Row& r = *row;
        m_filling = true;
        m_bandRow = row;
        for (EditRecord* rec : {m_limits, m_common}) {
            rec->setSource(QStringLiteral("BioTestDefinitions"), frmBioDefaultsFile::keyOf(row));
            rec->load(r);
        }
        // Limited to the spin box's 0 to 4, so a stored 7 shows as 4 here, while tDP, loaded
        // above, keeps the 7.
        UpDown1->setValue(qBound(0, r["DP"].toInt(), 4));
        if (whole) {
            m_firstRow = row;
            for (EditRecord* rec : {m_first, m_plausible, m_switches}) {
                rec->setSource(QStringLiteral("BioTestDefinitions"), frmBioDefaultsFile::keyOf(row));
                rec->load(r);
            }
            m_hostCode = r["Code"].toString();
            lblHost->setText(m_hostCode);
        }
        m_filling = false;
    });
    // Repeated after the block, so that the flag is lowered even when an error ends the block
    // before its own last line.
    m_filling = false;
}

void frmBioDefaults::grdAge_Click()
{
    const int band = clickedBand(grdAge, m_bands.size());
    if (band < 0 || band == m_selected)
        return;
    // Asked before m_selected and m_bandRow move, because unsaved limits must still go to the old
    // band's row. If the user stays, the grid and boxes are left as they were.
    if (!leaveGuard().mayLeave())
        return;
    m_selected = band;
    paintRangeBand(grdAge, m_selected, false);
    FillDetails(m_selected, false);
    pendingEdit();
}

// Writes one record without waiting for "Update". It returns true when there is nothing to write
// or no row to write to, so the guard lets the user go on, and false when the band, the text or
// the write was refused.
bool frmBioDefaults::saveAtOnce(EditRecord* rec, const QString& procedure)
{
    if (!rec->changed())
        return true;
    // Limits belong to the selected band, the plausible range and the switches to the first. With
    // the second band selected, a typed male limit is checked against the second row and a
    // plausible limit against the first.
    const std::optional<db::Row>& row = rec == m_limits ? m_bandRow : m_firstRow;
    if (!row)
        return true;
    // Limits of a band kept at another site cannot be written from here: the user is told which
    // hospital holds it, and the typed text stays in the box.
    if (rec == m_limits && !BioRowAtSite(*row)) {
        iMsg(BioBandElsewhereMessage((*row)["Hospital"].toString()));
        return false;
    }
    if (const QString why = rec->refusal(); !why.isEmpty()) {
        iMsg(why);
        return false;
    }
    const db::RowEdit e = rec->edit();
    const bool saved = SaveOrTell(
        frmBioDefaultsFile::kModule, procedure, QStringLiteral("definition of %1").arg(key().longName), {},
        [&] {
            // The reach differs by record: limits change one band through the edit alone, switches
            // go by the test's code, and the plausible range with the Immulite code goes by the
            // test's key.
            if (rec == m_limits)
                SaveBioBandEdit(e);
            else if (rec == m_switches)
                SaveBioCodeEdit(m_hostCode.trimmed(), e);
            else
                SaveBioTestEdit(key(), e);
        },
        [this, rec] { reloadKeepingTyped({rec}); }, {rec});
    if (saved) {
        // What was written is now what the box shows over.
        rec->takeWritten(e);
    }
    return saved;
}

bool frmBioDefaults::saveCommon()
{
    // Either record may be the changed one, but both rows must be there, as the edits of both are
    // sent together.
    if ((!m_common->changed() && !m_first->changed()) || !m_bandRow || !m_firstRow)
        return true;
    // Both records are checked before anything is written, so a bad check time also holds back
    // good common details.
    for (EditRecord* rec : {m_common, m_first})
        if (const QString why = rec->refusal(); !why.isEmpty()) {
            iMsg(why);
            return false;
        }
    // The order matters below: edits[0] is handed back to m_common and edits[1] to m_first once
    // the save went through.
    const QList<db::RowEdit> edits{m_common->edit(), m_first->edit()};
    const bool saved = SaveOrTell(
        frmBioDefaultsFile::kModule, QStringLiteral("SaveCommonDetails"),
        QStringLiteral("definition of %1").arg(key().longName), {}, [&] { SaveBioCommonDetails(key(), edits); },
        [this] { reloadKeepingTyped({m_common, m_first}); }, {m_common, m_first});
    if (saved) {
        m_common->takeWritten(edits[0]);
        m_first->takeWritten(edits[1]);
        pendingEdit();
    }
    return saved;
}

// A save refused because another workstation changed the test: the boxes
// nobody touched show what is stored now, the typed ones keep their text.
// The records of the refused save take the stored row as loaded; one typed
// beside them was no part of it and stays over what it was typed over.
void frmBioDefaults::reloadKeepingTyped(const QList<EditRecord*>& refused)
{
    const auto reread = [&refused](EditRecord* rec, const db::Row& row) {
        if (refused.contains(rec))
            rec->reloadKeepingTyped(row);
        else
            rec->readAgainKeepingTyped(row);
    };
    m_filling = true;
    // Each record is reread from the kind of row that filled it: the selected band's for limits
    // and common details, the first band's for the rest. With the first band selected, the same
    // band is simply read twice.
    if (m_selected >= 0 && m_selected < m_bands.size())
        if (const auto row = BioBandRow(key(), m_bands.value(m_selected))) {
            m_bandRow = row;
            reread(m_limits, *row);
            reread(m_common, *row);
        }
    if (!m_bands.isEmpty())
        if (const auto row = BioBandRow(key(), m_bands.first())) {
            m_firstRow = row;
            for (EditRecord* rec : {m_first, m_plausible, m_switches})
                reread(rec, *row);
        }
    m_filling = false;
}

// Needs a selected band, because the limits belong to one. A refusal has been shown by saveAtOnce,
// so its result is not used.
void frmBioDefaults::SaveNormals()
{
    if (!m_limits->changed() || !bandSelected(m_selected, m_bands.size()))
        return;
    saveAtOnce(m_limits, QStringLiteral("SaveNormals"));
}

void frmBioDefaults::tfr_KeyUp(int index) { typeFlagLimit(tfr, index, true); }

// Saves the same record as SaveNormals, so normal and flag limits that wait together go out
// together; only the procedure name differs.
void frmBioDefaults::SaveFlags()
{
    if (!m_limits->changed() || !bandSelected(m_selected, m_bands.size()))
        return;
    saveAtOnce(m_limits, QStringLiteral("tfr_KeyUp"));
}

// One record holds both ends of the range, so either call saves both; high only selects the
// procedure name.
void frmBioDefaults::SavePlausible(bool high)
{
    saveAtOnce(m_plausible, high ? QStringLiteral("tPlausibleHigh_KeyUp") : QStringLiteral("tPlausibleLow_KeyUp"));
}

void frmBioDefaults::SaveSwitch()
{
    // The switches are stored by the test's code, so without one there is nothing to address the
    // write to.
    if (m_filling || m_hostCode.trimmed().isEmpty())
        return;
    saveAtOnce(m_switches, QStringLiteral("SaveSwitch"));
}

void frmBioDefaults::SaveImmulite() { saveAtOnce(m_plausible, QStringLiteral("tImmuliteCode_KeyUp")); }

// "Update" is lit, and the test list locked, while the common details hold
// a change.
void frmBioDefaults::pendingEdit()
{
    if (m_filling)
        return;
    // Two records stand behind the one button: a changed check time alone lights "Update" just as
    // a changed unit does.
    const bool waiting = m_common->changed() || m_first->changed();
    cmdUpdate->setEnabled(waiting);
    lstParameter->setEnabled(!waiting);
}

void frmBioDefaults::cmdUpdate_Click() { saveCommon(); }

void frmBioDefaults::cmdAmendAgeRange_Click()
{
    // Tests the pick in the list as it is now; after the list was refilled nothing is picked, even
    // if the boxes still show a test.
    if (pickedKey().longName.isEmpty()) {
        iMsg(PickATestMessage);
        return;
    }
    // The editor's bands replace the ones shown: what waits is saved or
    // given up first.
    if (!leaveGuard().mayLeave())
        return;
    auto& f = Screen::instance<frmAges>();
    f.Analyte = key().longName;
    f.SampleType = key().sampleType;
    f.Discipline = QStringLiteral("Biochemistry");
    f.Cat = QString();
    f.showModal();
    // The editor may have added or removed bands, so m_bands and both rows are read again before
    // anything more can be saved over them.
    FillAges();
    FillAllDetails();
}

void frmBioDefaults::lblBarCode_Click()
{
    scanBarCode(lblBarCode);
    // Text set by a scan raises no signal of its own, so "Update" would stay dark without this
    // call.
    pendingEdit();
}

bool frmBioDefaults::eventFilter(QObject* o, QEvent* e)
{
    // Tests the enabled state itself, since a filter receives the release even for a disabled
    // label, which offerParts makes of it when the test has no row at this site.
    if (o == lblBarCode && e->type() == QEvent::MouseButtonRelease && lblBarCode->isEnabled())
        lblBarCode_Click();
    return Screen::eventFilter(o, e);
}

} // namespace qv

#include "moc_frmBioDefaults.cpp"
