/*
 * Freezes the ranges of the samples in a span of dates again, behind a group check and a password.
 * ShowForManager is the way in: it marks the shared instance as passed and shows it modally, and
 * cmdUpdate_Click does nothing until that mark is set. A click gathers the sample numbers once,
 * then walks them department by department and hands the table of each ticked box to LoadResults.
 * LoadResults has a trap of its own inside the click's trap, so one failed table does not end the
 * walk.
 */
#include "shell/frmSystemFunctions.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/DefIndexRebuild.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/OptionPasswords.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmsystemfunctions {
const QString kModule = QStringLiteral("frmSystemFunctions");
} // namespace frmsystemfunctions
}

frmSystemFunctions::frmSystemFunctions(QWidget* parent) : Screen(parent)
{
    setObjectName(frmsystemfunctions::kModule);
    setWindowTitle(QStringLiteral("System Functions"));

    // The widgets made here and below take this screen as parent, so Qt deletes them with it. Both
    // date boxes start at Clock's current date.
    auto date = [this](const char* name) {
        auto* d = new TypedDateBox(Clock::now().date(), this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    dtFrom = date("dtFrom");
    dtTo = date("dtTo");
    auto box = [this](const char* caption, const char* name) {
        auto* c = new QCheckBox(QLatin1String(caption), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkBio = box("Bio", "chkBio");
    chkBioRepeat = box("Repeat", "chkBioRepeat");
    chkEnd = box("End", "chkEnd");
    chkEndRepeat = box("Repeat", "chkEndRepeat");
    chkImm = box("Imm", "chkImm");
    chkImmRepeat = box("Repeat", "chkImmRepeat");
    cmdUpdate = new QPushButton(QStringLiteral("Update DefIndex"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From"), this));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("To"), this));
    dates->addWidget(dtTo);
    auto* boxes = new QGridLayout;
    boxes->addWidget(chkBio, 0, 0);
    boxes->addWidget(chkBioRepeat, 1, 0);
    boxes->addWidget(chkEnd, 0, 1);
    boxes->addWidget(chkEndRepeat, 1, 1);
    boxes->addWidget(chkImm, 0, 2);
    boxes->addWidget(chkImmRepeat, 1, 2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(dates);
    main->addLayout(boxes);
    main->addWidget(cmdUpdate);
    resize(420, 180);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
}

// The checks run in a fixed order: group, attempt limit, password. A return inside the lambda
// leaves only the lambda, so a refusal reaches the final return with shown still false, as does an
// error raised before the last step.
bool frmSystemFunctions::ShowForManager(PasswordAttempts& attempts)
{
    bool shown = false;
    trap(frmsystemfunctions::kModule, QStringLiteral("ShowForManager"), [&] {
        if (!UserMemberOf.contains(QLatin1String("Managers"), Qt::CaseInsensitive)) {
            iMsg(QStringLiteral("System Functions not available at this time!"));
            return;
        }
        if (attempts.locked()) {
            iMsg(TooManyPasswordsMessage, vbExclamation);
            return;
        }
        const QString typed = iBOX(QStringLiteral("Enter Password!"), QStringLiteral("Quorvane"), QString(), true);
        // The answer is upper-cased before the check, so the case it is typed in makes no
        // difference.
        if (!CheckOptionPassword(QStringLiteral("OPTPASS"), typed.toUpper())) {
            // An empty answer is refused like a wrong one but does not count towards the limit.
            if (!typed.isEmpty())
                attempts.failed();
            iMsg(QStringLiteral("Incorrect password"));
            return;
        }
        attempts.succeeded();
        auto& f = Screen::instance<frmSystemFunctions>();
        // Set before the modal call, because the Update button is used while that call runs and
        // cmdUpdate_Click returns at once without the mark.
        f.m_passed = true;
        f.showModal();
        shown = true;
    });
    return shown;
}

void frmSystemFunctions::cmdUpdate_Click()
{
    trap(frmsystemfunctions::kModule, QStringLiteral("cmdUpdate_Click"), [&] {
        if (!m_passed)
            return; // not reached through the password
        const QList<qint64> samples = DefIndexRebuildSamples(dtFrom->date(), dtTo->date(), SEMENOFFSET());
        struct Dept {
            const char* name;
            QCheckBox* results;
            QCheckBox* repeats;
        };
        const Dept depts[] = {{"Bio", chkBio, chkBioRepeat}, {"End", chkEnd, chkEndRepeat}, {"Imm", chkImm, chkImmRepeat}};
        for (const qint64 id : samples) {
            for (const Dept& d : depts) {
                const QString dept = QLatin1String(d.name);
                cmdUpdate->setText(QStringLiteral("Updating SampleID: %1 (%2)").arg(id).arg(dept));
                if (d.results->isChecked())
                    LoadResults(dept, id, QStringLiteral("Results"));
                if (d.repeats->isChecked())
                    LoadResults(dept, id, QStringLiteral("Repeats"));
            }
            // The loop does not return to the event loop between samples, so the progress caption
            // has to be painted here and now.
            repaint();
        }
        cmdUpdate->setText(QStringLiteral("Update Def Index"));
    });
}

void frmSystemFunctions::LoadResults(const QString& discipline, qint64 sampleId, const QString& table)
{
    trap(frmsystemfunctions::kModule, QStringLiteral("LoadResults"), [&] {
        // Only the exact text "Repeats" selects the repeats; any other table text is handled as
        // results.
        FreezeSampleRanges(discipline, sampleId, table == QLatin1String("Repeats"), QStringLiteral("Default"));
    });
}

} // namespace qv

#include "moc_frmSystemFunctions.cpp"
