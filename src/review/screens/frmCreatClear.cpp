/*
 * Pairs a serum and a urine sample of one patient and, with the urine volume, works out the
 * 24-hour protein and the creatinine clearance, stores them and queues reports. Choosing a sample
 * reads it into m_serum or m_urine; if the other side is not the same patient's, that side is
 * emptied and its list refilled. calculate() works from both sides and the volume box, fills
 * m_values and decides whether Save is open. The volume belongs to one urine collection, tracked
 * in m_volumeOf, and the leave guard is consulted before it is cleared.
 */
#include "review/screens/frmCreatClear.h"
#include "db/GuardedWrite.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "results/ResultSupport.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace frmCreatClearFile {
const QString kModule = QStringLiteral("frmCreatClear");

QLabel* valueLabel(QWidget* parent, const QString& name, int width)
{
    auto* l = named(new QLabel(parent), name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    return l;
}

// QComboBox selects the first item added to an empty list, so the index is put to -1 at the end;
// otherwise a sample would look chosen with nothing read for it.
void fillList(QComboBox* list, const QStringList& samples)
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(samples);
    list->setCurrentIndex(-1);
}

// The list shows the sample on its panel again (none when the panel is empty).
void showChoice(QComboBox* list, qint64 sample)
{
    const QSignalBlocker quiet(list);
    // findText answers -1 for a sample the list does not hold, for instance after a refresh with
    // other dates. The list then shows no choice while the panel keeps its sample.
    list->setCurrentIndex(sample == 0 ? -1 : list->findText(QString::number(sample)));
}
} // namespace frmCreatClearFile

frmCreatClear::frmCreatClear(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Creatinine Clearance"));
    auto* top = new QVBoxLayout(this);

    auto* dates = new QGroupBox(QStringLiteral("Run Dates Between"), this);
    auto* datesRow = new QHBoxLayout(dates);
    // No parent is named here; adding the boxes to datesRow below places them in the group box
    // that owns the layout.
    dtFrom = DatePickerBox(QStringLiteral("dtFrom"));
    dtTo = DatePickerBox(QStringLiteral("dtTo"));
    bRefresh = named(new QPushButton(QStringLiteral("Refresh Numbers"), dates), QStringLiteral("bRefresh"));
    bRefresh->hide();
    datesRow->addWidget(dtFrom);
    datesRow->addWidget(dtTo);
    datesRow->addWidget(bRefresh);
    datesRow->addStretch();
    top->addWidget(dates);

    auto* pick = new QGridLayout;
    cSerum = named(new QComboBox(this), QStringLiteral("cSerum"));
    cUrine = named(new QComboBox(this), QStringLiteral("cUrine"));
    for (QComboBox* c : {cSerum, cUrine})
        c->setMinimumWidth(160);
    tvolume = named(new QLineEdit(this), QStringLiteral("tvolume"));
    WideEnoughFor(tvolume, QStringLiteral("999999"));
    pick->addWidget(new QLabel(QStringLiteral("Serum Sample Number"), this), 0, 0);
    pick->addWidget(cSerum, 0, 1);
    pick->addWidget(new QLabel(QStringLiteral("Urine Sample Number"), this), 0, 2);
    pick->addWidget(cUrine, 0, 3);
    pick->addWidget(new QLabel(QStringLiteral("Total Urinary Volume"), this), 1, 2);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(tvolume);
    volumeRow->addWidget(new QLabel(QStringLiteral("mL"), this));
    volumeRow->addStretch();
    pick->addLayout(volumeRow, 1, 3);
    top->addLayout(pick);

    // The two patient panels, serum (0) and urine (1).
    auto* panels = new QHBoxLayout;
    const QStringList titles{QStringLiteral("Serum"), QStringLiteral("Urine")};
    // Index 0 is serum and 1 is urine in each label array, and showSerum and showUrine rely on it.
    // The run dates and Print buttons are separate members, so a conditional picks the one that
    // receives the new widget.
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(titles[i], this);
        auto* grid = new QGridLayout(box);
        lname[i] = frmCreatClearFile::valueLabel(box, QStringLiteral("lname_%1").arg(i), 220);
        lchart[i] = frmCreatClearFile::valueLabel(box, QStringLiteral("lchart_%1").arg(i), 120);
        ldob[i] = frmCreatClearFile::valueLabel(box, QStringLiteral("ldob_%1").arg(i), 120);
        lcomment[i] = named(new QLabel(box), QStringLiteral("lcomment_%1").arg(i));
        QLabel* runDate = frmCreatClearFile::valueLabel(box, i == 0 ? QStringLiteral("lserumdate") : QStringLiteral("lurinedate"), 120);
        (i == 0 ? lserumdate : lurinedate) = runDate;
        QPushButton* print = named(new QPushButton(QStringLiteral("Print"), box),
                                   i == 0 ? QStringLiteral("bprintserum") : QStringLiteral("bprinturine"));
        (i == 0 ? bprintserum : bprinturine) = print;
        grid->addWidget(new QLabel(QStringLiteral("Name"), box), 0, 0);
        grid->addWidget(lname[i], 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Chart"), box), 1, 0);
        grid->addWidget(lchart[i], 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("DoB"), box), 2, 0);
        grid->addWidget(ldob[i], 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("Run Date"), box), 3, 0);
        grid->addWidget(runDate, 3, 1);
        grid->addWidget(lcomment[i], 4, 0, 1, 2);
        grid->addWidget(print, 5, 1, Qt::AlignRight);
        panels->addWidget(box);
    }
    top->addLayout(panels);

    // The results, each with its units.
    auto* results = new QGroupBox(this);
    auto* rg = new QGridLayout(results);
    int row = 0;
    // Adds one result line: caption, value, units. The label pointers are taken by reference so
    // that the members themselves are set, and row is shared between calls, so the order of the
    // calls is the order on screen.
    auto add = [&](const QString& caption, QLabel*& value, const QString& name, QLabel*& units, const QString& unitsName) {
        value = frmCreatClearFile::valueLabel(results, name, 100);
        units = named(new QLabel(results), unitsName);
        units->setMinimumWidth(90);
        rg->addWidget(new QLabel(caption, results), row, 0);
        rg->addWidget(value, row, 1);
        rg->addWidget(units, row, 2);
        ++row;
    };
    add(QStringLiteral("Serum Creatinine"), lsc, QStringLiteral("lsc"), lblSerCreat, QStringLiteral("lblSerCreat"));
    add(QStringLiteral("Urine Creatinine"), luc, QStringLiteral("luc"), lblUrnCreat, QStringLiteral("lblUrnCreat"));
    add(QStringLiteral("Urinary Protein"), lup, QStringLiteral("lup"), lblUrnProt, QStringLiteral("lblUrnProt"));
    add(QStringLiteral("24 Hr Urinary Protein"), lupc, QStringLiteral("lupc"), lblUrnProt24, QStringLiteral("lblUrnProt24"));
    add(QStringLiteral("Creatinine Clearance"), lcc, QStringLiteral("lcc"), lblCreatClear, QStringLiteral("lblCreatClear"));
    top->addWidget(results);

    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    // Save stays closed until calculate() finds a pair that creatPairRefusal accepts.
    cmdSave->setEnabled(false);
    bcancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("bcancel"));
    setCancelButton(bcancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(bcancel);
    top->addLayout(buttons);

    for (QPushButton* b : {bRefresh, bprintserum, bprinturine, cmdSave, bcancel})
        b->setAutoDefault(false);
    connect(dtFrom, &QDateEdit::dateChanged, this, [this] { bRefresh->show(); });
    connect(dtTo, &QDateEdit::dateChanged, this, [this] { bRefresh->show(); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { bRefresh_Click(); });
    // activated comes only from the user's own choice, so fillList and showChoice can change a
    // list without a sample being read. It also comes when the same item is picked again, which
    // reads that sample afresh.
    connect(cSerum, qOverload<int>(&QComboBox::activated), this, [this](int) { cSerum_Click(); });
    connect(cUrine, qOverload<int>(&QComboBox::activated), this, [this](int) { cUrine_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(bprintserum, &QPushButton::clicked, this, [this] { bprintserum_Click(); });
    connect(bprinturine, &QPushButton::clicked, this, [this] { bprinturine_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    tvolume->installEventFilter(this);
    // A volume typed and not saved is asked about on leaving.
    m_typed = new EditRecord(this, QStringLiteral("Creatinine clearance"));
    m_typed->watch(tvolume, BoxRule::text(), QStringLiteral("Volume"));
    // Later typing is compared with the state taken here, an empty box. The state is taken again
    // after a save and after the volume is put away.
    m_typed->takeState();
    leaveGuard().watch(m_typed);
    leaveGuard().setSave([this] { return saveTyped(); });

    trap(frmCreatClearFile::kModule, QStringLiteral("Form_Load"), [&] {
        const QDate today = Clock::now().date();
        // Without the blockers, setting today's date would send dateChanged and show Refresh
        // Numbers before the user had altered anything.
        const QSignalBlocker quietFrom(dtFrom);
        const QSignalBlocker quietTo(dtTo);
        dtFrom->setDate(today);
        dtTo->setDate(today);
        m_units = creatClearUnits();
        lblSerCreat->setText(m_units.serumCreat);
        lblUrnCreat->setText(m_units.urineCreat);
        lblUrnProt->setText(m_units.urineProt);
        lblUrnProt24->setText(m_units.urineProt24);
        lblCreatClear->setText(m_units.creatClear);
    });
}

void frmCreatClear::Form_Activate()
{
    // The lists are filled once; a box closing over the screen keeps the choices.
    if (m_listed)
        return;
    m_listed = true;
    SuggestNumbers();
}

void frmCreatClear::Form_Unload()
{
    // Lets the next activation fill the lists again.
    m_listed = false;
}

bool frmCreatClear::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == tvolume && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening a popup also takes the focus, but the user has
        // not finished with the box, so nothing is worked out then. The event is passed on to
        // Screen in either case.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            tvolume_LostFocus();
    }
    return Screen::eventFilter(watched, e);
}

// Fills both lists for the period in the date boxes. They are emptied first, so a period refused
// as too long leaves no numbers of an earlier period to pick. The panels, the volume and the pair
// held in m_serum and m_urine are not touched.
void frmCreatClear::SuggestNumbers()
{
    trap(frmCreatClearFile::kModule, QStringLiteral("SuggestNumbers"), [&] {
        frmCreatClearFile::fillList(cSerum, {});
        frmCreatClearFile::fillList(cUrine, {});
        if (creatPeriodTooLong(dtFrom->date(), dtTo->date())) {
            iMsg(CreatMessages::MaximumSevenDays, vbExclamation);
            return;
        }
        const CreatSampleLists lists = suggestCreatSamples(dtFrom->date(), dtTo->date());
        frmCreatClearFile::fillList(cSerum, lists.serum);
        frmCreatClearFile::fillList(cUrine, lists.urine);
    });
}

void frmCreatClear::bRefresh_Click()
{
    SuggestNumbers();
    // Hidden even when the period was refused; the next change of either date shows it again.
    bRefresh->hide();
}

void frmCreatClear::showSerum()
{
    lserumdate->setText(m_serum.panel.runDate);
    lchart[0]->setText(m_serum.panel.chart);
    lname[0]->setText(m_serum.panel.name);
    ldob[0]->setText(m_serum.panel.dob);
    lcomment[0]->setText(m_serum.panel.comment);
    lsc->setText(m_serum.creat);
}

void frmCreatClear::showUrine()
{
    lurinedate->setText(m_urine.panel.runDate);
    lchart[1]->setText(m_urine.panel.chart);
    lname[1]->setText(m_urine.panel.name);
    ldob[1]->setText(m_urine.panel.dob);
    lcomment[1]->setText(m_urine.panel.comment);
    luc->setText(m_urine.creat);
    lup->setText(m_urine.prot);
}

void frmCreatClear::cSerum_Click()
{
    trap(frmCreatClearFile::kModule, QStringLiteral("cSerum_Click"), [&] {
        const std::optional<qint64> sample = results::sampleNumber(cSerum->currentText());
        if (!sample)
            return;
        // Read into a local first. The guard's question may lead to saveTyped, which stores
        // m_serum and m_urine as they stand, so the old pair has to stay in place until the
        // question is answered.
        const SerumSide serum = readSerumSide(*sample);
        // Another patient's urine sample is put away with its list, and with
        // it the volume of its collection.
        const bool another = !samePatient(serum.panel, m_urine.panel);
        // With serum 1001 and urine 2002 of one patient on show, picking serum 1003 of another
        // asks about the volume. If the user stays, the list goes back to 1001 and the pair is
        // unchanged. With no urine sample on show there is nothing to ask.
        if (another && m_urine.panel.sampleId != 0 && !putVolumeAway()) {
            frmCreatClearFile::showChoice(cSerum, m_serum.panel.sampleId);
            return;
        }
        m_serum = serum;
        showSerum();
        if (another) {
            // The urine list is narrowed to the new patient within the dates, and the urine side
            // goes back to empty, so the two panels do not show different patients.
            frmCreatClearFile::fillList(cUrine, urineSamplesOf(m_serum.panel, dtFrom->date(), dtTo->date()));
            m_urine = {};
            showUrine();
        }
        calculate();
    });
}

void frmCreatClear::cUrine_Click()
{
    trap(frmCreatClearFile::kModule, QStringLiteral("curine_Click"), [&] {
        const std::optional<qint64> sample = results::sampleNumber(cUrine->currentText());
        // Text that gives no sample number leaves the pair and the volume as they are.
        if (!sample)
            return;
        // The volume typed is of one collection: another urine sample starts
        // without it, once what was typed has been asked about.
        if (m_volumeOf != 0 && *sample != m_volumeOf && !putVolumeAway()) {
            frmCreatClearFile::showChoice(cUrine, m_urine.panel.sampleId);
            return;
        }
        // From here the volume box belongs to this sample. While m_volumeOf was 0 no question was
        // asked, so a volume typed before the first urine sample is kept for it. Picking 2002
        // again while it is 2002 keeps the volume too; picking 2005 asks, even for the same
        // patient.
        m_volumeOf = *sample;
        m_urine = readUrineSide(*sample);
        showUrine();
        // The serum side gives way to the urine sample just chosen. The volume is not put away
        // here, because it already belongs to that sample.
        if (!samePatient(m_serum.panel, m_urine.panel)) {
            frmCreatClearFile::fillList(cSerum, serumSamplesOf(m_urine.panel, dtFrom->date(), dtTo->date()));
            m_serum = {};
            showSerum();
        }
        calculate();
    });
}

// Clears the volume once the guard lets it go; false means the user stays and the caller must
// restore its list and change nothing else. Callers ask before replacing m_serum or m_urine,
// because a save made from the question works on those.
bool frmCreatClear::putVolumeAway()
{
    if (!leaveGuard().mayLeave())
        return false;
    tvolume->clear();
    // Taken after the clearing, so that the empty box is the new starting point and does not
    // itself count as a change.
    m_typed->takeState();
    m_volumeOf = 0;
    return true;
}

// Run after each change to the pair and when the volume box is left, so that m_values, which both
// saving and printing pass on, matches what is shown. Save opens on the pair alone; the volume has
// no say in it.
void frmCreatClear::calculate()
{
    m_values = calculateCreat(m_serum, m_urine, tvolume->text(), URCREAVAL());
    lupc->setText(m_values.prot24);
    lcc->setText(m_values.clearance);
    cmdSave->setEnabled(creatPairRefusal(m_serum, m_urine).isEmpty());
}

void frmCreatClear::tvolume_LostFocus()
{
    trap(frmCreatClearFile::kModule, QStringLiteral("tvolume_LostFocus"), [&] { calculate(); });
}

void frmCreatClear::cmdSave_Click()
{
    saveTyped();
}

bool frmCreatClear::saveTyped()
{
    // Set only at the very end of the write. A refused pair leaves the block early without an
    // exception, so finishing it does not mean that something was stored, and the leave guard
    // needs the true answer.
    bool saved = false;
    // A creatinine or protein changed at another workstation since it was
    // read refuses the save; the pair is read again and the values worked
    // out from it, the volume typed kept.
    SaveOrTell(frmCreatClearFile::kModule, QStringLiteral("cmdSave_Click"), QStringLiteral("creatinine clearance"),
               QString::number(m_urine.panel.sampleId), [&] {
        const QString why = creatPairRefusal(m_serum, m_urine);
        if (!why.isEmpty()) {
            iMsg(why, vbExclamation);
            return;
        }
        // What is stored is worked out from the volume in the box now.
        calculate();
        saveCreatResults(m_serum, m_urine, m_values, m_units, Clock::now());
        // Must follow calculate(), which opens Save again for an accepted pair. A later
        // calculation, such as on leaving the volume box, opens it once more.
        cmdSave->setEnabled(false);
        // The volume is now stored, so the guard no longer asks about it.
        m_typed->takeState();
        saved = true;
    }, [&] { showStoredPair(); });
    return saved;
}

void frmCreatClear::bprintserum_Click()
{
    queue(CreatReport::Serum, QStringLiteral("bprintserum_Click"));
}

void frmCreatClear::bprinturine_Click()
{
    queue(CreatReport::Urine, QStringLiteral("bprinturine_Click"));
}

// Shared by both Print buttons; which names the report and procedure is the name given to the
// error trap. A single side cannot be printed without a pair that creatPairRefusal accepts.
void frmCreatClear::queue(CreatReport which, const QString& procedure)
{
    trap(frmCreatClearFile::kModule, procedure, [&] {
        const QString why = creatPairRefusal(m_serum, m_urine);
        if (!why.isEmpty()) {
            iMsg(why, vbExclamation);
            return;
        }
        // The pair's record keeps the volume in the box now, as Save does,
        // whether or not the box was left.
        calculate();
        try {
            queueCreatReport(m_serum, m_urine, m_values, which, UserName);
        } catch (const db::ChangedElsewhere& e) {
            // The pair is read again before the message, so the user sees the current values
            // behind it. Nothing is queued again by itself: Print has to be pressed once more.
            showStoredPair();
            iMsg(creatPrintRefusal(m_urine.panel.sampleId, e.columns()), vbExclamation);
        }
    });
}

// Reads both samples again by the numbers on their panels and works the results out anew. The
// volume box is left alone, so what was typed goes into the new calculation and is still asked
// about on leaving.
void frmCreatClear::showStoredPair()
{
    m_serum = readSerumSide(m_serum.panel.sampleId);
    m_urine = readUrineSide(m_urine.panel.sampleId);
    showSerum();
    showUrine();
    calculate();
}

} // namespace qv

#include "moc_frmCreatClear.cpp"
