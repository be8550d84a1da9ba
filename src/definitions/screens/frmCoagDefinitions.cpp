/*
 * Edits coagulation test definitions, one test and one age band at a time, and adds new tests
 * through a second form. The picked test gives its bands, the selected band gives one stored row,
 * and that row loads two edit records: m_band for the band's own limits and m_specifics for what
 * all bands share. Leaving a box, ticking or clicking saves through saveChanged, which is also the
 * leave guard's save. m_filling keeps a fill from saving its own changes, and m_rowShown blocks
 * writing while no row is loaded.
 */
#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/frmLists.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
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
#include <QSpinBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace frmCoagDefinitionsFile {

// A range limit, the delta limit: an emptied box is 0, as the laboratory's
// coagulation limits always were; a plausible limit emptied is none.
BoxRule zeroWhenEmpty()
{
    BoxRule r = BoxRule::number();
    // Only blank text is answered here: an empty box stores 0.0, while text such as 4.5 goes on to
    // the plain number rule, which judges it as for other number boxes.
    r.storeWith([](const QString& s, QString* why) {
        return s.trimmed().isEmpty() ? QVariant(0.0) : BoxRule::number().store(s, why);
    });
    return r;
}

// An emptied check time is one day.
BoxRule checkTimeRule()
{
    BoxRule r = BoxRule::integer();
    // Blank text stores the whole number 1; anything else goes on to the integer rule.
    r.storeWith([](const QString& s, QString* why) {
        return s.trimmed().isEmpty() ? QVariant(1) : BoxRule::integer().store(s, why, QStringLiteral("Check Time"));
    });
    return r;
}


const QString kModule = QStringLiteral("frmCoagDefinitions");

// Both forms take their units from here, so they offer the same trimmed texts.
QStringList unitTexts()
{
    QStringList out;
    for (const QString& t : ListTexts(QStringLiteral("UN"), false))
        out << t.trimmed();
    return out;
}

} // namespace frmCoagDefinitionsFile

// The order matters: the boxes are made first, then bound to the records, then put under the leave
// guard, and the signals are connected last, so that building the form cannot start a save.
frmCoagDefinitions::frmCoagDefinitions(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Coagulation Definitions"));
    lstParameter = new QListWidget(this);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    grdAge = rangeGrid(this, "grdAge", false);
    cmdAmendAgeRange = namedButton(this, "cmdAmendAgeRange", QStringLiteral("Amend Age Range"));
    QGroupBox* ages = ageRangesBox(this, grdAge, {cmdAmendAgeRange});

    auto* specifics = new QGroupBox(QStringLiteral("Specifics (Applies to all age ranges)"), this);
    tCode = namedWidget<QLineEdit>(specifics, "tCode");
    tTestName = namedWidget<QLineEdit>(specifics, "tTestName");
    // The name is the key by which bands and rows are read and saved, so it can be seen here but
    // not changed.
    tTestName->setReadOnly(true);
    cmbUnits = new QComboBox(specifics);
    cmbUnits->setObjectName(QStringLiteral("cmbUnits"));
    cmbUnits->setEditable(true);
    lDP = namedLabel(specifics, "lDP");
    lDP->setFrameShape(QFrame::Box);
    lDP->setText(QStringLiteral("0"));
    // A label has no click signal. The event filter turns a mouse release on it into lDP_Click,
    // and does the same for the bar code label below.
    lDP->installEventFilter(this);
    lblPrint = namedWidget<QLineEdit>(specifics, "lblPrint");
    upPP = new QSpinBox(specifics);
    upPP->setObjectName(QStringLiteral("upPP"));
    // A spin box stops at 99 unless told otherwise, so the range is widened for higher priorities.
    upPP->setRange(0, 9999);
    lblBarCode = namedLabel(specifics, "lblBarCode");
    lblBarCode->setFrameShape(QFrame::Box);
    lblBarCode->installEventFilter(this);
    cPrintable = namedTick(specifics, "cPrintable", QStringLiteral("Printable"));
    chkInuse = namedTick(specifics, "chkInuse", QStringLiteral("In Use"));
    auto* sl = new QFormLayout(specifics);
    sl->addRow(QStringLiteral("Code"), tCode);
    sl->addRow(QStringLiteral("Test Name"), tTestName);
    sl->addRow(QStringLiteral("Units"), cmbUnits);
    sl->addRow(QStringLiteral("Decimal Points"), lDP);
    auto* pp = new QHBoxLayout;
    pp->addWidget(lblPrint);
    pp->addWidget(upPP);
    sl->addRow(QStringLiteral("Print Priority"), pp);
    sl->addRow(QStringLiteral("BarCode"), lblBarCode);
    sl->addRow(cPrintable);
    sl->addRow(chkInuse);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The page functions create the boxes and set these pointers, so the pages must be built
    // before the records bind them.
    SSTab1->addTab(normalRangePage(tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh), QStringLiteral("Normal Range"));
    SSTab1->addTab(flagRangePage(tFlagMaleLow, tFlagMaleHigh, tFlagFemaleLow, tFlagFemaleHigh),
                   QStringLiteral("Flag Range"));
    SSTab1->addTab(plausiblePage(tPlausibleLow, tPlausibleHigh), QStringLiteral("Plausible"));
    SSTab1->addTab(deltaCheckPage(oDelta, tdelta, txtCheckTime), QStringLiteral("Delta Check"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));

    auto* right = new QVBoxLayout;
    right->addWidget(ages, 1);
    right->addWidget(specifics);
    right->addWidget(SSTab1);
    right->addWidget(cmdCancel);
    auto* main = new QHBoxLayout(this);
    main->addWidget(lstParameter);
    main->addLayout(right, 1);
    setCancelButton(cmdCancel);

    // There are two records because their changes go to different places: the limits belong to the
    // selected band alone, the specifics to all bands of the test.
    m_band = new EditRecord(this, QStringLiteral("The age band's ranges"));
    const std::pair<QLineEdit*, const char*> limits[] = {
        {tMaleLow, "MaleLow"},         {tMaleHigh, "MaleHigh"},           {tFemaleLow, "FemaleLow"},
        {tFemaleHigh, "FemaleHigh"},   {tFlagMaleLow, "FlagMaleLow"},     {tFlagMaleHigh, "FlagMaleHigh"},
        {tFlagFemaleLow, "FlagFemaleLow"}, {tFlagFemaleHigh, "FlagFemaleHigh"}};
    for (const auto& [box, column] : limits)
        m_band->bind(box, QLatin1String(column), frmCoagDefinitionsFile::zeroWhenEmpty(), QLatin1String(column));
    m_band->bind(tPlausibleLow, QStringLiteral("PlausibleLow"), BoxRule::number(), QStringLiteral("Plausible Low"));
    m_band->bind(tPlausibleHigh, QStringLiteral("PlausibleHigh"), BoxRule::number(), QStringLiteral("Plausible High"));
    m_specifics = new EditRecord(this, QStringLiteral("The test's specifics"));
    m_specifics->bind(oDelta, QStringLiteral("DoDelta"), BoxRule::flag());
    m_specifics->bind(tdelta, QStringLiteral("DeltaLimit"), frmCoagDefinitionsFile::zeroWhenEmpty(), QStringLiteral("Delta Value"));
    // A label has no editor to bind, so the record gets functions to read and set its text. A
    // stored value that is empty shows as 0, the same as a fresh label.
    m_specifics->bindCustom(
        QStringLiteral("lDP"), [this] { return lDP->text(); },
        [this](const QString& v) { lDP->setText(v.isEmpty() ? QStringLiteral("0") : v); }, QStringLiteral("DP"),
        BoxRule::integer(), QStringLiteral("Decimal Points"));
    m_specifics->bind(cmbUnits, QStringLiteral("Units"), BoxRule::text(), QStringLiteral("Units"));
    m_specifics->bind(cPrintable, QStringLiteral("Printable"), BoxRule::flag());
    m_specifics->bind(chkInuse, QStringLiteral("InUse"), BoxRule::flag());
    m_specifics->bindCustom(
        QStringLiteral("lblBarCode"), [this] { return lblBarCode->text(); },
        [this](const QString& v) { lblBarCode->setText(v); }, QStringLiteral("BarCode"), BoxRule::text(),
        QStringLiteral("BarCode"));
    // The text box is the bound one. The spin box only copies its value into it, so the record has
    // a single source for the priority.
    m_specifics->bind(lblPrint, QStringLiteral("PrintPriority"), BoxRule::integer(), QStringLiteral("Print Priority"));
    m_specifics->bind(txtCheckTime, QStringLiteral("CheckTime"), frmCoagDefinitionsFile::checkTimeRule(),
                      QStringLiteral("Check Time"));
    // A code typed over the test's own is asked about on leaving: the
    // specifics are stored under the test's own code only, and the save
    // says so.
    m_specifics->watch(tCode, BoxRule::text(), QStringLiteral("Code"));
    // Both records start without a row; FillDetails gives them one once a band is selected.
    m_band->loadAbsent();
    m_specifics->loadAbsent();
    leaveGuard().watch(m_band);
    leaveGuard().watch(m_specifics);
    // The guard saves by the same path as the boxes do, and a false answer tells it that something
    // is still unsaved.
    leaveGuard().setSave([this] { return saveChanged(); });

    connect(lstParameter, &QListWidget::itemClicked, this, [this] {
        // The list already stands on the clicked test while the boxes still hold m_shownTest. If
        // the user may not leave, the list is set back to that name; setting the row from code
        // sends no itemClicked, so this does not run again.
        if (testName() != m_shownTest && !leaveGuard().mayLeave()) {
            for (int i = 0; i < lstParameter->count(); ++i)
                if (lstParameter->item(i)->text() == m_shownTest)
                    lstParameter->setCurrentRow(i);
            return;
        }
        FillAges();
        FillDetails();
    });
    connect(grdAge, &FlexGrid::clicked, this, &frmCoagDefinitions::grdAge_Click);
    for (QLineEdit* e : {tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tFlagMaleLow, tFlagMaleHigh, tFlagFemaleLow,
                         tFlagFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta, txtCheckTime, tCode})
        saveWhenLeft(e, this, [this] { SaveDetails(); });
    // Typed or chosen from the list, units are saved when left or chosen: what
    // waits in a box not left is asked about on leaving the test.
    saveWhenLeft(cmbUnits->lineEdit(), this, [this] { SaveDetails(); });
    // Sent only when the user chooses an entry, so filling the list does not save.
    connect(cmbUnits, &QComboBox::activated, this, &frmCoagDefinitions::SaveDetails);
    // clicked is used because setChecked does not send it, so showing a row leaves these ticks
    // without a save.
    for (QCheckBox* c : {oDelta, cPrintable, chkInuse})
        connect(c, &QCheckBox::clicked, this, &frmCoagDefinitions::SaveDetails);
    // Unlike the ticks, a spin box also signals when code sets its value, as FillDetails does;
    // without the test of m_filling, showing a test would start a save.
    connect(upPP, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        lblPrint->setText(QString::number(v));
        SaveDetails();
    });
    // An emptied priority becomes 0 before it is saved. This box has its own handler for that step
    // and is therefore not in the list above.
    connect(lblPrint, &QLineEdit::editingFinished, this, [this] {
        if (lblPrint->text().trimmed().isEmpty())
            lblPrint->setText(QStringLiteral("0"));
        SaveDetails();
    });
    connect(cmdAmendAgeRange, &QPushButton::clicked, this, &frmCoagDefinitions::cmdAmendAgeRange_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmCoagDefinitions::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The units are filled before any test is shown, because choosing the first entry here would
    // otherwise replace the units loaded from the test's row.
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillScreen"), [&] {
        cmbUnits->clear();
        cmbUnits->addItems(frmCoagDefinitionsFile::unitTexts());
        if (cmbUnits->count() > 0)
            cmbUnits->setCurrentIndex(0);
    });
    // Each step reads what the one before it left: the picked test, then its bands and the
    // selected one, then that band's row.
    FillParameters();
    FillAges();
    FillDetails();
}

QString frmCoagDefinitions::testName() const
{
    return pickedText(lstParameter);
}

void frmCoagDefinitions::FillParameters()
{
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillParameters"), [&] {
        lstParameter->clear();
        lstParameter->addItems(CoagTestNames());
        // Picks the first test so that there is something to show. This sends no itemClicked, so
        // the caller has to fill ages and details itself.
        if (lstParameter->count() > 0)
            lstParameter->setCurrentRow(0);
    });
}

void frmCoagDefinitions::FillAges()
{
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillAges"), [&] {
        ClearFGrid(grdAge);
        // Reset before the read: if reading the bands fails, no old selection is left that a save
        // could use.
        m_selected = -1;
        m_bands = CoagBands(testName());
        m_selected = showRangeBands(grdAge, m_bands, true);
    });
}

// Shows the stored row of the selected band. m_bands and m_selected must already belong to the
// picked test, so FillAges runs first whenever the test changes. Without a band, or without a row
// for it, m_rowShown stays false and saveChanged writes nothing.
void frmCoagDefinitions::FillDetails()
{
    // Nothing shown is no row: nothing typed can be written until a band is.
    // A code typed over the test's own is asked about on leaving: the
    // specifics are stored under the test's own code only, and the save
    // says so.
    m_specifics->watch(tCode, BoxRule::text(), QStringLiteral("Code"));
    m_band->loadAbsent();
    m_specifics->loadAbsent();
    m_rowShown = false;
    m_shownTest = testName();
    if (!bandSelected(m_selected, m_bands.size()))
        return;
    // Set back after the trap and not inside it, so that the early return for a missing row also
    // ends the filling state.
    m_filling = true;
    trap(frmCoagDefinitionsFile::kModule, QStringLiteral("FillDetails"), [&] {
        for (QLineEdit* e : {tCode, tTestName, tMaleLow, tMaleHigh, tFemaleLow, tFemaleHigh, tFlagMaleLow, tFlagMaleHigh,
                             tFlagFemaleLow, tFlagFemaleHigh, tPlausibleLow, tPlausibleHigh, tdelta, txtCheckTime, lblPrint})
            e->clear();
        lDP->setText(QStringLiteral("0"));
        lblBarCode->clear();
        for (QCheckBox* c : {oDelta, cPrintable, chkInuse})
            c->setChecked(false);
        // Emptied before the read, so that a missing row cannot leave the previous test's code
        // behind; saveChanged takes an empty code to mean that no specifics may be written.
        m_ownCode.clear();
        const auto row = CoagBandRow(testName(), m_bands[m_selected]);
        if (!row)
            return;
        const db::Row& r = *row;
        m_ownCode = r["Code"].trimmed();
        tCode->setText(m_ownCode);
        tTestName->setText(r["TestName"].trimmed());
        // Both records load from the same row and are tied to it by its rowguid. The specifics are
        // thus shown as the selected band holds them.
        for (EditRecord* rec : {m_band, m_specifics}) {
            rec->setSource(QStringLiteral("CoagTestDefinitions"), {{QStringLiteral("rowguid"), r["rowguid"].value()}});
            rec->load(r);
        }
        m_rowShown = true;
        // The spin box is bound to no record, so it is set by hand. Its signal is ignored while
        // m_filling is set, and the text box keeps the stored value.
        upPP->setValue(r["PrintPriority"].toInt());
    });
    m_filling = false;
}

void frmCoagDefinitions::grdAge_Click()
{
    const int band = clickedBand(grdAge, m_bands.size());
    // A click on no band, or on the band already shown, changes nothing, so typed text stays in
    // the boxes.
    if (band < 0 || band == m_selected)
        return;
    // Asked before m_selected moves: the guard may save the old band, and a refused save reads
    // that band again through m_selected.
    if (!leaveGuard().mayLeave())
        return;
    m_selected = band;
    paintRangeBand(grdAge, m_selected, true);
    FillDetails();
}

void frmCoagDefinitions::SaveDetails()
{
    // The controls call this, and their signals may come during a fill or with no band selected.
    // The result of saveChanged is not needed, since it tells the user itself what was not stored.
    if (m_filling || m_selected < 0 || m_selected >= m_bands.size())
        return;
    saveChanged();
}

// Writes the changes of both records and answers whether nothing is left unsaved, which decides if
// the guard lets the user go. The steps are: refuse what cannot be stored, take the edits, save
// them together, then tell each record what was written.
bool frmCoagDefinitions::saveChanged()
{
    // No change, or no row to write to, counts as done, so leaving is not held up.
    if ((!m_band->changed() && !m_specifics->changed()) || !m_rowShown)
        return true;
    // A box that cannot be stored as shown holds every later change back: the
    // user is told each time, never left thinking it was stored.
    for (EditRecord* rec : {m_band, m_specifics})
        if (const QString why = rec->refusal(); !why.isEmpty()) {
            // One refused box stops both records, so a good limit is not stored on its own while a
            // box in the specifics is wrong. Only the first reason is told, the band's boxes
            // coming before the specifics.
            iMsg(why);
            return false;
        }
    // The specifics go to the rows of the test's own code only: a code typed
    // over it reaches no other test.
    const bool specifics = !m_ownCode.isEmpty() && tCode->text().trimmed() == m_ownCode;
    // The edits are taken once and kept, because the records must later be told exactly what was
    // written. If the test's code is 120 and the box reads 125, common stays empty and only the
    // band's limits go to the save.
    const db::RowEdit band = m_band->edit();
    const db::RowEdit common = specifics ? m_specifics->edit() : db::RowEdit{};
    // The test is named by m_shownTest and not by the list, which may already stand on the next
    // test when the guard calls this. If another workstation was first, the boxes are reloaded
    // around the typed text.
    const bool saved = SaveOrTell(
        frmCoagDefinitionsFile::kModule, QStringLiteral("SaveDetails"), QStringLiteral("definition of %1").arg(m_shownTest),
        {}, [&] { SaveCoagEdits(m_shownTest, m_ownCode, band, common); }, [this] { reloadKeepingTyped(); },
        {m_band, m_specifics});
    if (!saved)
        return false;
    // An edit without changes is skipped, so specifics held back by the code test still count as
    // changed.
    for (const auto& [rec, e] : {std::pair{m_band, &band}, std::pair{m_specifics, &common}}) {
        if (e->changed())
            rec->takeWritten(*e);
    }
    // Reached after a good save, so what is still changed here was held back because of the code
    // box. The false answer keeps it from being taken as stored.
    if (m_specifics->changed()) {
        iMsg(QStringLiteral("The Code box no longer holds this test's code (%1): the change was not saved.").arg(m_ownCode));
        return false;
    }
    return true;
}

// A save refused because another workstation changed the test: the boxes
// nobody touched show what is stored now, the typed ones keep their text.
void frmCoagDefinitions::reloadKeepingTyped()
{
    if (m_selected < 0 || m_selected >= m_bands.size())
        return;
    // Reloading may set bound controls, so their signals must not start another save.
    m_filling = true;
    // Uses the shown test's name for the same reason as the save: the list may have moved on
    // already.
    if (const auto row = CoagBandRow(m_shownTest, m_bands[m_selected]))
        for (EditRecord* rec : {m_band, m_specifics})
            rec->reloadKeepingTyped(*row);
    m_filling = false;
}

void frmCoagDefinitions::lDP_Click()
{
    // Changing a label's text sends no signal, so the save is called here.
    nextDecimals(lDP);
    SaveDetails();
}

void frmCoagDefinitions::lblBarCode_Click()
{
    const auto answer = iBOXOrCancel(QStringLiteral("Scan in Bar Code"), QStringLiteral("Quorvane"), lblBarCode->text());
    // A cancelled prompt leaves the bar code as it was, and the save that follows then finds
    // nothing new in it.
    if (answer)
        lblBarCode->setText(*answer);
    SaveDetails();
}

void frmCoagDefinitions::cmdAmendAgeRange_Click()
{
    // Open changes are settled first, because the bands and boxes are read again afterwards. With
    // no test picked there is nothing to ask about.
    if (!testName().isEmpty() && !leaveGuard().mayLeave())
        return;
    if (!amendNamedTestBands(testName(), QStringLiteral("Coagulation")))
        return;
    // The amended bands may differ in number and limits, so the old m_bands and m_selected cannot
    // be kept; the ages come first because the details need both.
    FillAges();
    FillDetails();
}

bool frmCoagDefinitions::eventFilter(QObject* o, QEvent* e)
{
    // Only the release of a mouse button counts as a click. The event still goes on to the base
    // class, so the labels behave as usual otherwise.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == lDP)
            lDP_Click();
        else if (o == lblBarCode)
            lblBarCode_Click();
    }
    return Screen::eventFilter(o, e);
}

// ---- adding a test ----

frmAddCoagTest::frmAddCoagTest(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Add Coagulation Test"));
    cmbUnits = new QComboBox(this);
    cmbUnits->setObjectName(QStringLiteral("cmbUnits"));
    cmbUnits->setEditable(true);
    // Opens empty: a word left in the box would be saved as the test's units
    // by a user who never chose any.
    cmbUnits->setEditText(QString());
    txtCode = namedWidget<QLineEdit>(this, "txtCode");
    txtTestName = namedWidget<QLineEdit>(this, "txtTestName");
    txtAnalyser = namedWidget<QLineEdit>(this, "txtAnalyser");
    cmdAddUnit = namedButton(this, "cmdAddUnit", QStringLiteral("Add New Unit"));
    grdCoag = new FlexGrid(this);
    grdCoag->setObjectName(QStringLiteral("grdCoag"));
    grdCoag->setCols(3);
    grdCoag->setFixedCols(0);
    grdCoag->setFormatString(QStringLiteral("<Test Name                |<Code      |<Units      "));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));
    auto* form = new QFormLayout;
    auto* units = new QHBoxLayout;
    units->addWidget(cmbUnits, 1);
    units->addWidget(cmdAddUnit);
    form->addRow(QStringLiteral("Units"), units);
    form->addRow(QStringLiteral("Code"), txtCode);
    form->addRow(QStringLiteral("Test Name"), txtTestName);
    form->addRow(QStringLiteral("Analyser Code"), txtAnalyser);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(grdCoag, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    // This record lets the leave guard notice what was typed. The test itself is written by
    // AddCoagTest from the boxes, not from the record.
    m_new = new EditRecord(this, QStringLiteral("The new test"));
    BindList(*m_new, cmbUnits, QStringLiteral("Units"), BoxRule::text(), QStringLiteral("Units"));
    m_new->bind(txtCode, QStringLiteral("Code"), BoxRule::text(), QStringLiteral("Code"));
    m_new->bind(txtTestName, QStringLiteral("TestName"), BoxRule::text(), QStringLiteral("Test Name"));
    m_new->bind(txtAnalyser, QStringLiteral("trancode"), BoxRule::text(), QStringLiteral("Analyser Code"));
    // The key is empty because the new test has no row yet.
    m_new->setSource(QStringLiteral("CoagTestDefinitions"), {});
    m_new->loadAbsent();
    leaveGuard().watch(m_new);
    // The guard and the Save button share one save; only the button closes the form itself.
    leaveGuard().setSave([this] { return save(); });

        connect(txtCode, &QLineEdit::editingFinished, this, &frmAddCoagTest::txtCode_LostFocus);
    connect(cmdAddUnit, &QPushButton::clicked, this, &frmAddCoagTest::cmdAddUnit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddCoagTest::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    FillLists();
    FillG();
    // Taken after the lists are filled, so that what filling did to the boxes belongs to the
    // starting state and not to the user's changes.
    m_new->takeState();
}

void frmAddCoagTest::FillLists()
{
    trap(QStringLiteral("frmAddCoagTest"), QStringLiteral("FillLists"), [&] {
        // Clearing the list also empties the typed text, and adding entries would choose the first
        // unit. The text is kept and put back, which leaves an empty box empty.
        const QString typed = cmbUnits->currentText();
        cmbUnits->clear();
        cmbUnits->addItems(frmCoagDefinitionsFile::unitTexts());
        cmbUnits->setEditText(typed);
    });
}

void frmAddCoagTest::FillG()
{
    trap(QStringLiteral("frmAddCoagTest"), QStringLiteral("FillG"), [&] {
        ClearFGrid(grdCoag);
        // A test without a priority sorts as 0, so it stands among those with 0 and before those
        // with 1; equal priorities are ordered by name.
        for (const db::Row& r : db::rows(0, "SELECT TestName, Code, Units FROM CoagTestDefinitions "
                                            "ORDER BY COALESCE(PrintPriority, 0), TestName"))
            grdCoag->addItem(QStringList{r["TestName"].trimmed(), r["Code"].trimmed(), r["Units"].trimmed()});
        FixG(grdCoag);
    });
}

void frmAddCoagTest::txtCode_LostFocus()
{
    // The code stays as typed, so that leaving the form still asks about it.
    const QString code = txtCode->text().trimmed();
    // An empty code is let through here, so that a user can pass the box without a message. This
    // only warns; save() is what refuses the code.
    if (!code.isEmpty() && !IsNumeric(code))
        iMsg(QStringLiteral("Code must be Numeric"));
}

void frmAddCoagTest::cmdAddUnit_Click()
{
    auto& f = Screen::instance<frmLists>();
    // The units list is chosen, not clicked: the add frame is captioned when the user clicks an option.
    f.optList[5]->setChecked(true);
    // The call returns when the units form is closed, so the list read next holds any unit just
    // added.
    f.showModal();
    FillLists();
}

bool frmAddCoagTest::save()
{
    // Becomes true only as the last step, so each refusal and any error caught by the trap answer
    // false and keep the form open with its text.
    bool added = false;
    trap(QStringLiteral("frmAddCoagTest"), QStringLiteral("cmdSave_Click"), [&] {
        const QString code = txtCode->text().trimmed();
        // Tested again because the message on leaving the box does not stop the user from saving.
        // An empty code goes on to the check below.
        if (!code.isEmpty() && !IsNumeric(code)) {
            iMsg(QStringLiteral("Code must be Numeric"));
            return;
        }
        const QString problem = CheckNewCoagTest(txtCode->text(), txtTestName->text(), cmbUnits->currentText());
        if (!problem.isEmpty()) {
            iMsg(problem, vbCritical);
            return;
        }
        if (!AddCoagTest(txtCode->text(), txtTestName->text(), cmbUnits->currentText(), txtAnalyser->text())) {
            // Added at another workstation since the check above: the same words.
            iMsg(QStringLiteral("Code already used."), vbCritical);
            return;
        }
        // What was just stored becomes the unchanged state, so closing the form does not ask about
        // it again.
        m_new->takeState();
        added = true;
    });
    return added;
}

void frmAddCoagTest::cmdSave_Click()
{
    // The form closes only when the test was added; otherwise the user can correct the boxes and
    // try again.
    if (save())
        unload();
}

} // namespace qv

#include "moc_frmCoagDefinitions.cpp"
