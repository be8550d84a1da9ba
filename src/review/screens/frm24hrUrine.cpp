#include "review/screens/frm24hrUrine.h"
#include "db/GuardedWrite.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace frm24hrUrineFile {
const QString kModule = QStringLiteral("frm24hrUrine");

QLineEdit* shownBox(QWidget* parent, const QString& name, const QString& longest)
{
    auto* t = named(new QLineEdit(parent), name);
    t->setReadOnly(true);
    WideEnoughFor(t, longest);
    return t;
}

QLabel* shownLabel(QWidget* parent, const QString& name, int width)
{
    auto* l = named(new QLabel(parent), name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    return l;
}

// A stored concentration is locked on grey; a box open for typing has the
// ordinary background. The look only follows the row's state.
void lockBox(QLineEdit* box, bool locked)
{
    box->setReadOnly(locked);
    if (!locked) {
        box->setPalette(QPalette());
        return;
    }
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Disabled, QPalette::Window));
    box->setPalette(p);
}

// Typing made while no sample is shown belongs to no sample: it cannot be
// saved, and is never laid over the sample loaded next.
const QString kNoSampleQuestion =
    QStringLiteral("No sample is shown, so what was typed cannot be saved. Give it up?");
} // namespace frm24hrUrineFile

frm24hrUrine::frm24hrUrine(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - 24 Hr Urine Excretion"));
    auto* top = new QVBoxLayout(this);

    auto* patient = new QGridLayout;
    txtSampleID = named(new QLineEdit(this), QStringLiteral("txtSampleID"));
    WideEnoughFor(txtSampleID, QStringLiteral("99999999999"));
    tName = frm24hrUrineFile::shownBox(this, QStringLiteral("tName"), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"));
    tChart = frm24hrUrineFile::shownBox(this, QStringLiteral("tChart"), QStringLiteral("WWWWWWWWWW"));
    tDoB = frm24hrUrineFile::shownBox(this, QStringLiteral("tDoB"), QStringLiteral("00/00/0000"));
    lRunDate = frm24hrUrineFile::shownLabel(this, QStringLiteral("lRunDate"), 100);
    lRunTime = frm24hrUrineFile::shownLabel(this, QStringLiteral("lRunTime"), 120);
    patient->addWidget(new QLabel(QStringLiteral("Sample ID"), this), 0, 0);
    patient->addWidget(txtSampleID, 0, 1);
    patient->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 2);
    patient->addWidget(tName, 0, 3);
    patient->addWidget(new QLabel(QStringLiteral("Chart"), this), 1, 0);
    patient->addWidget(tChart, 1, 1);
    patient->addWidget(new QLabel(QStringLiteral("DoB"), this), 1, 2);
    patient->addWidget(tDoB, 1, 3);
    patient->addWidget(new QLabel(QStringLiteral("Run Date/Time"), this), 2, 0);
    auto* run = new QHBoxLayout;
    run->addWidget(lRunDate);
    run->addWidget(lRunTime);
    run->addStretch();
    patient->addLayout(run, 2, 1, 1, 3);
    top->addLayout(patient);

    auto* body = new QHBoxLayout;
    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("Urine"), this), 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("24 Hr"), this), 0, 2);
    for (int r = 0; r < kUrineRows; ++r) {
        l[size_t(r)] = named(new QLabel(urineRowLabel(r), this), QStringLiteral("l_%1").arg(r));
        rows->addWidget(l[size_t(r)], r + 1, 0);
        if (r < kUrineAnalytes) {
            QLineEdit* box = named(new QLineEdit(this), QStringLiteral("tmmol_%1").arg(r));
            WideEnoughFor(box, QStringLiteral("99999.999"));
            installKeyFilter(box, 0, false);
            tmmol[size_t(r)] = box;
            rows->addWidget(box, r + 1, 1);
        }
        tper24[size_t(r)] = frm24hrUrineFile::shownBox(this, QStringLiteral("tper24_%1").arg(r), QStringLiteral("999999.999"));
        rows->addWidget(tper24[size_t(r)], r + 1, 2);
    }
    body->addLayout(rows);

    auto* side = new QVBoxLayout;
    auto* volume = new QGroupBox(QStringLiteral("Volume"), this);
    auto* volumeRow = new QHBoxLayout(volume);
    txtVolume = named(new QLineEdit(volume), QStringLiteral("txtVolume"));
    WideEnoughFor(txtVolume, QStringLiteral("999999"));
    volumeRow->addWidget(txtVolume);
    volumeRow->addWidget(new QLabel(QStringLiteral("ml"), volume));
    side->addWidget(volume);
    auto* units = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsRow = new QHBoxLayout(units);
    tUnits = frm24hrUrineFile::shownBox(units, QStringLiteral("tUnits"), QStringLiteral("99"));
    tUnits->setText(m_hours);
    udHours = named(new QSpinBox(units), QStringLiteral("udHours"));
    udHours->setRange(1, 24);
    udHours->setSingleStep(1);
    udHours->setValue(24);
    udHours->setFixedWidth(20);
    unitsRow->addWidget(new QLabel(QStringLiteral("mmol/"), units));
    unitsRow->addWidget(tUnits);
    unitsRow->addWidget(new QLabel(QStringLiteral("Hrs"), units));
    unitsRow->addWidget(udHours);
    side->addWidget(units);
    side->addStretch();
    body->addLayout(side);
    top->addLayout(body);

    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    cmdPrint = named(new QPushButton(QStringLiteral("Print"), this), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdSave, cmdPrint, cmdCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    connect(udHours, qOverload<int>(&QSpinBox::valueChanged), this, [this](int hours) {
        m_hours = QString::number(hours);
        tUnits->setText(m_hours);
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    txtSampleID->installEventFilter(this);
    txtVolume->installEventFilter(this);

    // Typed concentrations and the volume are work to be saved: every road
    // off the sample asks about them.
    m_typed = new EditRecord(this, QStringLiteral("24-hour urine"));
    for (int r = 0; r < kUrineAnalytes; ++r)
        m_typed->watch(tmmol[size_t(r)], BoxRule::text(), urineRowLabel(r));
    m_typed->watch(txtVolume, BoxRule::text(), QStringLiteral("Volume"));
    m_typed->takeState();
    leaveGuard().watch(m_typed);
    leaveGuard().setSave([this] { return saveTyped(); });
    leaveGuard().setDropQuestion(frm24hrUrineFile::kNoSampleQuestion);
}

bool frm24hrUrine::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == txtSampleID || watched == txtVolume) && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            if (watched == txtSampleID)
                txtSampleID_LostFocus();
            else
                txtVolume_LostFocus();
        }
    }
    return Screen::eventFilter(watched, e);
}

void frm24hrUrine::txtSampleID_LostFocus()
{
    trap(frm24hrUrineFile::kModule, QStringLiteral("txtSampleID_LostFocus"), [&] {
        if (txtSampleID->text().trimmed().isEmpty())
            return;
        const qint64 sample = qint64(Val(txtSampleID->text()));
        const bool same = m_sampleId != 0 && sample == m_sampleId;
        // Another sample, or the first: what was typed is asked about first
        // (typed with no sample shown, it can only be given up), so that the
        // sample shows what it holds, never the typing as its own.
        if (!same && !leaveGuard().mayLeave()) {
            txtSampleID->setText(m_sampleId != 0 ? QString::number(m_sampleId) : QString());
            return;
        }
        txtSampleID->setText(QString::number(sample));
        const UrineSample s = loadUrineSample(sample);
        if (same) {
            readSampleAgain(s);
        } else {
            // The volume and the collection period of one collection are
            // never another's: a sample without its own starts from none and
            // 24 hours.
            m_sampleId = sample;
            paintSample(s, true);
            m_typed->takeState();
            leaveGuard().setDropQuestion(m_sampleId != 0 ? QString() : frm24hrUrineFile::kNoSampleQuestion);
        }
        Calculate();
    });
}

void frm24hrUrine::readSampleAgain(const UrineSample& s)
{
    // The same sample read again keeps what was typed for it on top. A
    // concentration typed stays open as typed, with its row as it was: one
    // another workstation stored meanwhile is refused by the save, which
    // then shows it, and is never shown locked under the typing.
    std::array<bool, kUrineAnalytes> typed{};
    for (int r = 0; r < kUrineAnalytes; ++r)
        typed[size_t(r)] = m_typed->boxChanged(tmmol[size_t(r)]);
    const UrineConcentrations before = m_rows;
    m_typed->readAgainKeepingTyped(db::Row(), true, [&] {
        m_typed->revert();
        paintSample(s, false);
    });
    for (int r = 0; r < kUrineAnalytes; ++r)
        if (typed[size_t(r)]) {
            m_rows[size_t(r)] = before[size_t(r)];
            frm24hrUrineFile::lockBox(tmmol[size_t(r)], m_rows[size_t(r)].stored);
        }
}

void frm24hrUrine::paintSample(const UrineSample& s, bool another)
{
    {
        tChart->setText(s.chart);
        tName->setText(s.name);
        tDoB->setText(s.dob);
        lRunDate->setText(s.runDate);
        lRunTime->setText(s.runTime);
        if (!s.volume.isEmpty() || another)
            txtVolume->setText(s.volume);
        if (!s.hours.isEmpty() || another) {
            const QString hours = s.hours.isEmpty() ? QStringLiteral("24") : s.hours;
            m_hours = hours;
            tUnits->setText(m_hours);
            const QSignalBlocker quiet(udHours);
            udHours->setValue(qBound(1, int(Val(hours)), 24));
        }
        m_rows = s.rows;
        for (int r = 0; r < kUrineAnalytes; ++r)
            showConcentration(r);
    }
}

void frm24hrUrine::showConcentration(int row)
{
    tmmol[size_t(row)]->setText(m_rows[size_t(row)].text);
    frm24hrUrineFile::lockBox(tmmol[size_t(row)], m_rows[size_t(row)].stored);
}

UrineConcentrations frm24hrUrine::concentrations() const
{
    UrineConcentrations rows = m_rows;
    for (int r = 0; r < kUrineAnalytes; ++r)
        rows[size_t(r)].text = tmmol[size_t(r)]->text();
    return rows;
}

void frm24hrUrine::Calculate()
{
    m_amounts = calculateUrine(concentrations(), txtVolume->text(), m_hours);
    for (int r = 0; r < kUrineRows; ++r)
        tper24[size_t(r)]->setText(m_amounts[size_t(r)]);
}

void frm24hrUrine::txtVolume_LostFocus()
{
    trap(frm24hrUrineFile::kModule, QStringLiteral("txtVolume_LostFocus"), [&] {
        Calculate();
        cmdSave->setEnabled(true);
    });
}

void frm24hrUrine::cmdSave_Click()
{
    saveTyped();
}

bool frm24hrUrine::saveTyped()
{
    if (m_sampleId == 0) {
        iMsg(QStringLiteral("Sample Number Required."), vbCritical + vbOKOnly);
        return false;
    }
    // What is stored is worked out from the boxes as they stand, provided
    // the concentrations shown are those the sample holds; a concentration
    // stored or changed at another workstation meanwhile refuses the save,
    // and the sample is shown again with it, the other typing kept.
    QStringList changed;
    const bool saved = SaveOrTell(frm24hrUrineFile::kModule, QStringLiteral("cmdsave_Click"), QStringLiteral("24-hour urine"),
                                  QString::number(m_sampleId), [&] {
        Calculate();
        UrineSave save;
        save.sampleId = m_sampleId;
        save.rows = concentrations();
        save.amounts = m_amounts;
        save.volume = txtVolume->text();
        save.userCode = UserCode;
        UrineSaved stored;
        try {
            stored = saveUrineResults(save, Clock::now());
        } catch (const db::ChangedElsewhere& e) {
            changed = e.columns();
            if (changed.isEmpty())
                changed << QString();
            return;
        }
        for (int r = 0; r < kUrineAnalytes; ++r)
            if (stored.locked[size_t(r)]) {
                m_rows[size_t(r)].text = tmmol[size_t(r)]->text();
                m_rows[size_t(r)].stored = true;
                showConcentration(r);
            }
        cmdSave->setEnabled(false);
        m_typed->takeState();
    });
    if (!saved || changed.isEmpty())
        return saved;
    // Told once the screen shows what it now holds: a concentration typed
    // here that the sample now holds from elsewhere shows that value.
    trap(frm24hrUrineFile::kModule, QStringLiteral("cmdsave_Click"), [&] {
        const QStringList replaced = showStoredAgain();
        changed.removeAll(QString());
        iMsg(urineRefusalText(m_sampleId, changed, replaced, m_typed->changed()), vbExclamation);
    });
    return false;
}

QStringList frm24hrUrine::showStoredAgain()
{
    const UrineSample s = loadUrineSample(m_sampleId);
    std::array<bool, kUrineAnalytes> typed{};
    for (int r = 0; r < kUrineAnalytes; ++r)
        typed[size_t(r)] = m_typed->boxChanged(tmmol[size_t(r)]);
    m_typed->reloadKeepingTyped(db::Row(), true, [&] {
        m_typed->revert();
        paintSample(s, false);
    });
    // A concentration the sample now holds is shown as stored and locked:
    // the amounts follow it.
    QStringList replaced;
    for (int r = 0; r < kUrineAnalytes; ++r)
        if (m_rows[size_t(r)].stored) {
            if (typed[size_t(r)])
                replaced << urineRowLabel(r);
            showConcentration(r);
        }
    Calculate();
    return replaced;
}

void frm24hrUrine::cmdPrint_Click()
{
    trap(frm24hrUrineFile::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        if (m_sampleId != 0)
            queueUrineReport(m_sampleId, UserName);
    });
}

} // namespace qv

#include "moc_frm24hrUrine.cpp"
