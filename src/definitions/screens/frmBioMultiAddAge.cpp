/*
 * Shows the age bands of one test in a grid and changes them through AddBand, SaveUpperBound and
 * RemoveBand. The public strings must be set before the form is first activated, because that
 * activation builds the key from them and reads the bands into m_bands. A click on a band picks it
 * and presets the year, month and day boxes; choosing an entry then marks the bound as pending in
 * m_combosTouched, which the leave guard asks about. Save, Add and Remove build the key again, and
 * a set reported as changed, broken or repeated is read afresh before the user goes on.
 */
#include "definitions/screens/frmBioMultiAddAge.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basDates.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmbiomultiaddage {
const QString kModule = QStringLiteral("frmBioMultiAddAge");
} // namespace frmbiomultiaddage

} // namespace

frmBioMultiAddAge::frmBioMultiAddAge(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Ages"));
    lblParameter = namedLabel(this, "lblParameter");
    lblDiscipline = namedLabel(this, "lblDiscipline");
    grdAges = ageGrid(this, "grdAges");
    // The preset of a band can show 12 months (a year here is 365 days and a
    // month 30), which the month list does not offer.
    cY = numberPicker(this, "cY", 120, true);
    cM = numberPicker(this, "cM", 11, true);
    cD = numberPicker(this, "cD", 30, true);
    cmdAdd = namedButton(this, "cmdAdd", QStringLiteral("&Add Age Range"));
    cmdRemove = namedButton(this, "cmdRemove", QStringLiteral("&Remove Age Range"));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("&Cancel"));

    auto* combos = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cY, cM, cD, cmdSave})
        combos->addWidget(w);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdCancel})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblParameter);
    main->addWidget(lblDiscipline);
    main->addWidget(grdAges, 1);
    main->addLayout(combos);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    showCombos(false);

    // The activated signal comes from the user's choice and not from setEditText, so the preset
    // put in by grdAges_Click does not count as a pending change.
    for (QComboBox* c : {cY, cM, cD})
        connect(c, &QComboBox::activated, this, &frmBioMultiAddAge::comboChosen);
    connect(grdAges, &FlexGrid::clicked, this, &frmBioMultiAddAge::grdAges_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBioMultiAddAge::cmdSave_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmBioMultiAddAge::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmBioMultiAddAge::cmdRemove_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A new upper age chosen and not saved is asked about on leaving and on
    // a click on another band: Yes gives it up, No stays.
    leaveGuard().watch(QStringLiteral("The upper age"), [this] { return upperAgeChanged(); }, [this] {
        m_combosTouched = false;
        showCombos(false);
        cmdAdd->setVisible(true);
    });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

// The leave guard calls this to decide whether to ask. An entry chosen and then set back to the
// stored bound gives the same number of days, so nothing is pending.
bool frmBioMultiAddAge::upperAgeChanged() const
{
    if (!m_combosTouched || !cmdSave->isVisibleTo(this) || m_bands.isEmpty())
        return false;
    // This must pick the same band as cmdSave_Click, or the question would be about another bound
    // than the one Save writes.
    const int index = m_highlighted >= 0 && m_highlighted < m_bands.size() - 1 ? m_highlighted : 0;
    return chosenDays() != m_bands[index].to;
}

// Stops at the first missing value, so the user gets one message at a time. A value of spaces
// counts as missing.
bool frmBioMultiAddAge::checks(bool withCategory)
{
    if (SampleType.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Define Sample Type"));
        return false;
    }
    if (Hospital.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Define Hospital"));
        return false;
    }
    // Biochemistry definitions carry no category: theirs is the empty one.
    const bool biochemistry = Discipline.left(3).compare(QLatin1String("Bio"), Qt::CaseInsensitive) == 0;
    if (withCategory && !biochemistry && Category.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Define Category"));
        return false;
    }
    return true;
}

// The first three letters of Discipline choose the department, in any case of letters. Any other
// text gives false with the key unfilled, and the callers then return without a message.
bool frmBioMultiAddAge::keyOf(BandSetKey* key) const
{
    const QString prefix = Discipline.left(3).toLower();
    if (prefix == QLatin1String("bio"))
        key->department = BandDepartment::Biochemistry;
    else if (prefix == QLatin1String("imm"))
        key->department = BandDepartment::Immunology;
    else if (prefix == QLatin1String("end"))
        key->department = BandDepartment::Endocrinology;
    else
        return false;
    key->analyte = Analyte;
    key->sampleType = SampleType;
    key->category = Category;
    key->hospital = Hospital;
    key->byAnalyser = false;
    return true;
}

void frmBioMultiAddAge::Form_Activate()
{
    // Activation can come again while the form is open; reading again then would drop the picked
    // band and a pending choice. Form_Unload clears the flag for the next opening.
    if (m_activated)
        return;
    m_activated = true;
    lblParameter->setText(Analyte);
    lblDiscipline->setText(Discipline);
    fill();
    if (!m_bands.isEmpty()) {
        // Set after fill(), which resets the highlight to -1.
        m_highlighted = 0;
        showBands();
    }
}

int frmBioMultiAddAge::chosenDays() const
{
    // Text that is not a number, an empty box included, counts as 0. One year, 2 months and 3 days
    // give 365 + 60 + 3 = 428.
    return DaysFrom365(cY->currentText().toInt(), cM->currentText().toInt(), cD->currentText().toInt());
}

void frmBioMultiAddAge::Form_Unload()
{
    m_activated = false;
}

void frmBioMultiAddAge::fill()
{
    trap(frmbiomultiaddage::kModule, QStringLiteral("FillAges"), [&] {
        // A return from this block leaves only the lambda: the pending choice is still cleared
        // below, while m_bands keeps its earlier content.
        m_highlighted = -1;
        BandSetKey key;
        if (!checks(true) || !keyOf(&key))
            return;
        m_bands = ListBands(key);
        m_repeated = BandsRepeat(key);
        showBands();
    });
    // The bands are read afresh and none is picked: a bound chosen for the
    // band picked before would otherwise be saved on the first band.
    m_combosTouched = false;
    showCombos(false);
    cmdAdd->setVisible(true);
}

void frmBioMultiAddAge::showBands()
{
    showAgeBands(grdAges, m_bands, m_highlighted);
    // A lone band cannot be removed, so at least one is left to cover the ages.
    cmdRemove->setEnabled(m_bands.size() >= 2);
}

void frmBioMultiAddAge::showCombos(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cY, cM, cD, cmdSave})
        w->setVisible(on);
}

void frmBioMultiAddAge::grdAges_Click()
{
    trap(frmbiomultiaddage::kModule, QStringLiteral("grdAges_Click"), [&] {
        const int r = grdAges->mouseRow();
        // The last band's upper age is the top age and is not moved here.
        if (r < 1 || r >= m_bands.size())
            return;
        // Bands of two analysers read as one run: no bound of theirs is moved here.
        if (m_repeated) {
            iMsg(BandsRepeatedMessage);
            return;
        }
        if (r - 1 != m_highlighted && !leaveGuard().mayLeave()) {
            // The user chose to stay: drawing again puts the highlight back on the band whose
            // bound is pending.
            showBands();
            return;
        }
        m_highlighted = r - 1;
        showBands();
        const int days = m_bands[m_highlighted].to;
        // Splits the bound so that chosenDays() gives the same number back: 400 days show as 1
        // year, 1 month and 5 days, and 364 as 0 years, 12 months and 4 days.
        cY->setEditText(QString::number(days / 365));
        cM->setEditText(QString::number(days % 365 / 30));
        cD->setEditText(QString::number(days % 365 % 30));
        m_combosTouched = false;
        showCombos(true);
    });
}

void frmBioMultiAddAge::comboChosen()
{
    m_combosTouched = true;
    cmdSave->setVisible(true);
    // Adding ends in fill(), which drops a pending bound without asking, so the button stays
    // hidden until the choice is saved or given up.
    cmdAdd->setVisible(false);
}

void frmBioMultiAddAge::cmdSave_Click()
{
    trap(frmbiomultiaddage::kModule, QStringLiteral("cmdSave_Click"), [&] {
        BandSetKey key;
        if (!checks(false) || !keyOf(&key) || m_bands.isEmpty())
            return;
        // Without a picked band, or with the last one, the first band is used.
        const int index = m_highlighted >= 0 && m_highlighted < m_bands.size() - 1 ? m_highlighted : 0;
        // An untouched preset is the band's own bound: nothing to move.
        if (!m_combosTouched)
            return;
        const int days = chosenDays();
        // Nothing is written for a zero age, and the choice stays pending.
        if (days == 0)
            return;
        // A bound equal to the band's own start is accepted; with a start of 30, 30 passes and 29
        // is refused. The boxes stay open for another choice.
        if (days < m_bands[index].from) {
            iMsg(BoundBelowStartMessage);
            return;
        }
        try {
            // The returned bands replace the list, so the next save starts from the bounds now
            // stored. Any exception not caught below skips the reset, and the choice stays
            // pending.
            m_bands = SaveUpperBound(key, m_bands, index, days);
        } catch (const BandsChanged&) {
            iMsg(BandsChangedMessage);
            fill();
        } catch (const BandsBroken&) {
            iMsg(BandsBrokenMessage);
            fill();
        } catch (const BandsRepeated&) {
            iMsg(BandsRepeatedMessage);
            fill();
        }
        m_combosTouched = false;
        showBands();
        showCombos(false);
        cmdAdd->setVisible(true);
    });
}

void frmBioMultiAddAge::cmdAdd_Click()
{
    trap(frmbiomultiaddage::kModule, QStringLiteral("cmdAdd_Click"), [&] {
        BandSetKey key;
        if (!checks(true) || !keyOf(&key))
            return;
        // A band that cannot be added is told; the bands on show stay as stored.
        bool repeated = false;
        // The repeated case is caught inside the write, so it gets its own message instead of
        // being told as a failed write. A failed write returns before fill(), leaving the list and
        // highlight alone.
        if (!writeOrTell(frmbiomultiaddage::kModule, QStringLiteral("cmdAdd_Click"), cmdAdd->text(), [&] {
                try {
                    AddBand(key);
                } catch (const BandsRepeated&) {
                    repeated = true;
                }
            }))
            return;
        if (repeated)
            iMsg(BandsRepeatedMessage);
        fill();
    });
}

void frmBioMultiAddAge::cmdRemove_Click()
{
    trap(frmbiomultiaddage::kModule, QStringLiteral("cmdRemove_Click"), [&] {
        BandSetKey key;
        if (!checks(true) || !keyOf(&key) || m_bands.isEmpty())
            return;
        // A new upper age chosen for a band is asked about before any band goes.
        if (!leaveGuard().mayLeave())
            return;
        if (m_repeated) {
            iMsg(BandsRepeatedMessage);
            return;
        }
        // With no band picked, as after fill(), the top one goes: of three bands, index 2. A
        // picked band below the top goes itself.
        const int index =
            m_highlighted >= 0 && m_highlighted < m_bands.size() - 1 ? m_highlighted : int(m_bands.size()) - 1;
        // The first band is never removed; while it is highlighted, as on opening, the button does
        // nothing.
        if (index == 0)
            return;
        try {
            RemoveBand(key, m_bands, index);
        } catch (const BandsChanged&) {
            iMsg(BandsChangedMessage);
        } catch (const BandsBroken&) {
            iMsg(BandsBrokenMessage);
        } catch (const BandsRepeated&) {
            iMsg(BandsRepeatedMessage);
        }
        // Read again after success and refusal alike, since RemoveBand's outcome is not taken into
        // m_bands. This also clears the highlight.
        fill();
    });
}

} // namespace qv

#include "moc_frmBioMultiAddAge.cpp"
