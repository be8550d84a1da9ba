/*
 * Shows the age bands of one analyte in a grid and lets the user move a band's upper age, add a
 * band or remove one. Form_Activate reads the bands once per showing; after that m_bands and
 * m_selected hold what is on show, with grid row r standing for band r - 1. A click on a row goes
 * through select(), which loads the pickers, and saveUpperAge() writes only after a pick has
 * marked them touched. Reads and writes need the key that keyOf() builds from the caller's fields,
 * so those must be set before the screen is activated.
 */
#include "definitions/screens/frmAges.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basDates.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmages {
const QString kModule = QStringLiteral("frmAges");
} // namespace frmages

// The short names of the procedures, as the error log has always named them.
QString prefixOf(const QString& discipline)
{
    // A name that matches no department gives an empty prefix, and the procedure name then carries
    // the verb without a department.
    BandDepartment d;
    if (!BandDepartmentFromName(discipline, &d))
        return {};
    switch (d) {
    case BandDepartment::Biochemistry: return QStringLiteral("Bio");
    case BandDepartment::Immunology: return QStringLiteral("Imm");
    case BandDepartment::Endocrinology: return QStringLiteral("End");
    case BandDepartment::BloodGas: return QStringLiteral("Bga");
    case BandDepartment::Coagulation: return QStringLiteral("Coag");
    case BandDepartment::Haematology: return QStringLiteral("Haem");
    }
    return {};
}

} // namespace

frmAges::frmAges(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Ages"));
    lblParameter = namedLabel(this, "lblParameter");
    lblSampleType = namedLabel(this, "lblSampleType");
    grdAge = ageGrid(this, "grdAge");
    cmbYear = numberPicker(this, "cmbYear", 120, true);
    cmbMonth = numberPicker(this, "cmbMonth", 11, true);
    cmbDay = numberPicker(this, "cmbDay", 30, true);
    cmdAdd = namedButton(this, "cmdAdd", QStringLiteral("&Add Age Range"));
    cmdRemove = namedButton(this, "cmdRemove", QStringLiteral("&Remove Age Range"));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdPrint = namedButton(this, "cmdPrint", QStringLiteral("&Print"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));

    auto* pickers = new QHBoxLayout;
    pickers->addWidget(cmbYear);
    pickers->addWidget(cmbMonth);
    pickers->addWidget(cmbDay);
    pickers->addWidget(cmdSave);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdPrint, cmdCancel})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblParameter);
    main->addWidget(lblSampleType);
    main->addWidget(grdAge, 1);
    main->addLayout(pickers);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    // The pickers and Save belong to a selected band, so they stay hidden until select() has
    // filled them.
    showPickers(false);

    // The activated signal is sent for a choice by the user, not for text set by code, so the
    // presets written by select() do not count as a pick.
    for (QComboBox* c : {cmbYear, cmbMonth, cmbDay})
        connect(c, &QComboBox::activated, this, [this, c] { pickerChosen(c); });
    connect(grdAge, &FlexGrid::clicked, this, &frmAges::grdAge_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAges::cmdSave_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmAges::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmAges::cmdRemove_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A new upper age picked and not saved is asked about on every road off
    // the band: another band, Add, Exit, Escape and the close box.
    leaveGuard().watch(QStringLiteral("The upper age"), [this] { return upperAgeChanged(); }, [this] {
        // Giving the pick up clears the flag and hides the pickers; the bands are left alone
        // because nothing has been written to them yet.
        m_pickersTouched = false;
        showPickers(false);
    }, [this] { return saveUpperAge(); });
}

int frmAges::pickedDays(const BandSetKey& key) const
{
    // Empty or non-numeric text counts as 0, which is what toInt() returns when it cannot convert.
    // The last argument is true for haematology alone.
    return DaysFromYmd(cmbYear->currentText().toInt(), cmbMonth->currentText().toInt(), cmbDay->currentText().toInt(),
                       key.department == BandDepartment::Haematology);
}

bool frmAges::upperAgeChanged() const
{
    BandSetKey key;
    // isVisibleTo(this) tells whether Save is hidden within this screen, even while the window
    // itself is not on show. The index is checked here because the comparison below reads m_bands
    // with it.
    if (!m_pickersTouched || !cmdSave->isVisibleTo(this) || m_selected < 0 || m_selected >= m_bands.size()
        || !keyOf(&key))
        return false;
    // Only the day count is compared, so picking another age and then the old one again is no
    // change.
    return pickedDays(key) != m_bands[m_selected].to;
}

// Fails only when Discipline names no department; the rest of the key is then left unfilled, so
// callers must stop on false.
bool frmAges::keyOf(BandSetKey* key) const
{
    if (!BandDepartmentFromName(Discipline, &key->department))
        return false;
    key->analyte = Analyte;
    key->sampleType = SampleType;
    key->category = Cat;
    key->analyser = Analyser;
    return true;
}

QString frmAges::procedure(const char* verb) const
{
    // For biochemistry the verb "Save" gives "SaveBio"; listBands() adds a suffix of its own, so
    // "Fill" becomes "FillBioAges".
    return QLatin1String(verb) + prefixOf(Discipline);
}

void frmAges::Form_Activate()
{
    // Activation can come again while the screen is open, and a second read would drop the
    // selection. Form_Unload clears the flag so that the next showing reads afresh.
    if (m_activated)
        return;
    m_activated = true;
    lblParameter->setText(Analyte);
    // These three codes are looked up in the "ST" list for their text; any other sample type is
    // shown as the caller gave it.
    const bool code = SampleType == QLatin1String("S") || SampleType == QLatin1String("U")
                      || SampleType == QLatin1String("C");
    lblSampleType->setText(code ? ListText(QStringLiteral("ST"), SampleType) : SampleType);
    listBands();
    if (!m_bands.isEmpty()) {
        // The first band is only highlighted: select() is not called, so the pickers stay hidden
        // until a row is clicked.
        m_selected = 0;
        showBands();
    }
}

void frmAges::Form_Unload()
{
    m_activated = false;
}

void frmAges::listBands()
{
    trap(frmages::kModule, procedure("Fill") + QStringLiteral("Ages"), [&] {
        BandSetKey key;
        m_bands = keyOf(&key) ? ListBands(key) : AgeBands{};
        // An index into the old list may point at another band, or past the end, in the new one.
        m_selected = -1;
        showBands();
    });
}

void frmAges::showBands()
{
    showAgeBands(grdAge, m_bands, m_selected);
    // The last remaining band cannot be removed.
    cmdRemove->setEnabled(m_bands.size() >= 2);
}

void frmAges::showPickers(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmbYear, cmbMonth, cmbDay, cmdSave})
        w->setVisible(on);
}

// The index must be valid, as it is used unchecked. The touched flag is cleared after the presets
// are in, so Save does nothing until the user picks.
void frmAges::select(int index)
{
    m_selected = index;
    showBands();
    const Ymd preset = YmdPreset(m_bands[index].to);
    cmbYear->setEditText(QString::number(preset.years));
    cmbMonth->setEditText(QString::number(preset.months));
    cmbDay->setEditText(QString::number(preset.days));
    m_pickersTouched = false;
    showPickers(true);
}

void frmAges::grdAge_Click()
{
    trap(frmages::kModule, QStringLiteral("grdAge_Click"), [&] {
        const int r = grdAge->mouseRow();
        // Row 0 is the heading. A band that stands alone cannot be selected, so its upper age
        // cannot be moved here.
        if (r < 1 || r > m_bands.size() || m_bands.size() < 2)
            return;
        // Only a move to another band asks; showBands() then puts the highlight back on the band
        // that keeps its pick.
        if (r - 1 != m_selected && !leaveGuard().mayLeave()) {
            showBands();
            return;
        }
        if (r - 1 > m_bands.size() - 1)
            return; // the bands were listed again by the save
        select(r - 1);
    });
}

void frmAges::pickerChosen(QComboBox* picker)
{
    // A year above 10 clears the finer parts: with 12 years chosen over 5 months and 3 days, the
    // pickers hold 12, 0, 0. A month picked afterwards is kept.
    if (picker == cmbYear && cmbYear->currentText().toInt() > 10) {
        cmbMonth->setEditText(QStringLiteral("0"));
        cmbDay->setEditText(QStringLiteral("0"));
    }
    m_pickersTouched = true;
    cmdSave->setVisible(true);
}

void frmAges::cmdSave_Click()
{
    saveUpperAge();
}

bool frmAges::saveUpperAge()
{
    // Starts as true so that having nothing to save counts as success and does not hold the user
    // on the band.
    bool saved = true;
    const bool ran = trap(frmages::kModule, procedure("Save"), [&] {
        BandSetKey key;
        // The pickers still hold the preset of the band: nothing was chosen, so the
        // bound stays (the preset of 120 years would otherwise add a month).
        if (!keyOf(&key) || m_selected < 0 || m_selected >= m_bands.size() || !m_pickersTouched)
            return;
        const int days = pickedDays(key);
        // An age of zero days is refused without a message, and the pickers stay as they are.
        if (days == 0) {
            saved = false;
            return;
        }
        // A bound equal to the start passes: a band from day 30 may end on day 30, but not on day
        // 29.
        if (days < m_bands[m_selected].from) {
            iMsg(BoundBelowStartMessage);
            saved = false;
            return;
        }
        try {
            // The bands as read go along with the new bound, and the list returned replaces them.
            m_bands = SaveUpperBound(key, m_bands, m_selected, days);
        } catch (const BandsChanged&) {
            iMsg(BandsChangedMessage);
            listBands();
            // The pick was made against bands that no longer hold, so it is dropped, and the false
            // result keeps the user here to look at the new list.
            m_pickersTouched = false;
            showPickers(false);
            saved = false;
            return;
        } catch (const BandsBroken&) {
            iMsg(BandsBrokenMessage);
            listBands();
            showPickers(false);
            return;
        }
        m_pickersTouched = false;
        // These departments read their bands again and so lose the selection; the others show the
        // list returned by the save and keep the row selected.
        const bool relist = key.department == BandDepartment::Immunology
                            || key.department == BandDepartment::Endocrinology
                            || key.department == BandDepartment::BloodGas;
        if (relist)
            listBands();
        else
            showBands();
        showPickers(false);
    });
    return ran && saved;
}

void frmAges::cmdAdd_Click()
{
    trap(frmages::kModule, procedure("Add"), [&] {
        BandSetKey key;
        // The guard comes before the write because the relisting below clears the selection that
        // an unsaved pick belongs to.
        if (!keyOf(&key) || !leaveGuard().mayLeave())
            return;
        // A band that cannot be added is told; the bands on show stay as stored.
        if (!writeOrTell(frmages::kModule, procedure("Add"), cmdAdd->text(), [&] { AddBand(key); }))
            return;
        listBands();
    });
}

void frmAges::cmdRemove_Click()
{
    trap(frmages::kModule, procedure("Remove"), [&] {
        BandSetKey key;
        if (!keyOf(&key))
            return;
        if (m_selected < 0) {
            // Every department tells the user, not only biochemistry.
            iMsg(QStringLiteral("No row select for deletion!"));
            return;
        }
        // The first band is never removed; the request ends here without a message.
        if (m_selected == 0)
            return;
        try {
            RemoveBand(key, m_bands, m_selected);
        } catch (const BandsChanged&) {
            iMsg(BandsChangedMessage);
        } catch (const BandsBroken&) {
            iMsg(BandsBrokenMessage);
        }
        // The list is read again after a refusal as well as after a removal, so the grid does not
        // keep showing the bands held before the call.
        listBands();
        // With Save hidden, upperAgeChanged() is false, so a pick for the removed band raises no
        // question later.
        showPickers(false);
    });
}

} // namespace qv

#include "moc_frmAges.cpp"
