/*
 * Words the sentences a user reads when a change fails, and runs a change over a block of samples
 * one at a time. Until a sample is stored, eachOrTell leaves the telling to SaveOrTell. From then
 * on it catches a refusal itself, since the earlier samples stay stored and the message has to say
 * how far the run went. PartlyDoneText and RefusedPartWayText build those messages and need at
 * least one stored sample.
 */
#include "frame/widgets/FailedWrite.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"

namespace qv {

QString NotDoneText(const QString& caption)
{
    // A button's caption carries its accelerator mark ("&Delete", "Save && &Hold");
    // the sentence names it as the user reads it.
    QString plain = caption;
    // The doubled mark is set aside first, or the removal of single marks would take the real
    // ampersand too: "Save && &Hold" becomes "Save & Hold".
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(plain.trimmed());
}

void TellNotDone(const QString& caption)
{
    iMsg(NotDoneText(caption), vbExclamation);
}

bool changeOrTell(const QString& module, const QString& procedure, const QString& caption, const QString& what,
                  const QString& sample, const std::function<void()>& change, const std::function<void()>& refresh,
                  const QList<const EditRecord*>& records)
{
    return SaveOrTell(module, procedure, what, sample, change, refresh, records, NotDoneText(caption));
}

QString PartlyDoneText(const QStringList& done, const QString& failed, bool more, const QString& word)
{
    // first() and last() need a list that is not empty. From three samples on just the two ends
    // are named, so 101, 102 and 103 read as "Samples 101 to 103 were".
    const QString head = done.size() == 1   ? QStringLiteral("Sample %1 was").arg(done.first())
                         : done.size() == 2 ? QStringLiteral("Samples %1 and %2 were").arg(done.first(), done.last())
                                            : QStringLiteral("Samples %1 to %2 were").arg(done.first(), done.last());
    // The texts go in by a single arg call, so a percent sign inside one of them is not taken as a
    // place for the next.
    return QStringLiteral("%1 %2; %3%4 could not be. Nothing more was changed.")
        .arg(head, word, failed, more ? QStringLiteral(" and after") : QString());
}

QString RefusedPartWayText(const QString& what, const QString& refused, const QStringList& columns,
                          const QString& lockWord, const QStringList& done, bool more, const QString& word)
{
    // A lock is told in place of the columns: with a lock word given, the changed columns are not
    // named.
    const QString head =
        !lockWord.isEmpty()
            ? QStringLiteral("Sample %1 was %2 at another workstation after the list was read.").arg(refused, lockWord)
            : QStringLiteral("The %1 of sample %2 %3 changed at another workstation after the list was read%4.")
                  .arg(what, refused, WasOrWere(what),
                       columns.isEmpty() ? QString()
                                         : QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", "))));
    const QString stored = done.size() == 1   ? QStringLiteral("Sample %1 was").arg(done.first())
                           : done.size() == 2 ? QStringLiteral("Samples %1 and %2 were").arg(done.first(), done.last())
                                              : QStringLiteral("Samples %1 to %2 were").arg(done.first(), done.last());
    return QStringLiteral("%1 %2 %3; %4%5 %6 not. The list now shows what is stored.")
        .arg(head, stored, word, refused, more ? QStringLiteral(" and after") : QString(),
             more ? QStringLiteral("were") : QStringLiteral("was"));
}

bool eachOrTell(const QString& module, const QString& procedure, const QString& caption, const QString& what,
                const QStringList& samples, const QString& word, const std::function<void(const QString&)>& change,
                const std::function<void()>& refresh)
{
    QStringList done;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        // Trimmed for the sentences and the blank test; the change itself gets the text as listed.
        const QString sample = samples[i].trimmed();
        if (!done.isEmpty()) {
            // Part-way through, a refusal is no "nothing was saved": the
            // samples before it stay stored and the list is read again.
            QString refusedText;
            const bool ran = trap(module, procedure, [&] {
                try {
                    change(samples[i]);
                } catch (const db::ChangedElsewhere& e) {
                    refusedText = RefusedPartWayText(what, sample, e.columns(),
                                                     e.lockTaken() ? QStringLiteral("validated") : QString(), done,
                                                     i + 1 < samples.size(), word);
                }
            });
            // A refusal caught inside the lambda lets the trap report success, so `ran` alone does
            // not prove that the sample was stored.
            if (refusedText.isEmpty() && ran) {
                if (!sample.isEmpty())
                    done << sample;
                continue;
            }
            iMsg(refusedText.isEmpty() ? PartlyDoneText(done, sample, i + 1 < samples.size(), word) : refusedText,
                 vbExclamation);
            // The list is read again after the message and under a trap of its own, so a failure
            // of the refresh is logged like the change's.
            if (refresh)
                trap(module, procedure, [&] { refresh(); });
            return false;
        }
        // SaveOrTell tells a failure other than a refusal: with nothing stored
        // yet it is the caption's sentence, otherwise how far the run went.
        const QString notSaved = NotDoneText(caption);
        bool refused = false;
        if (SaveOrTell(
                module, procedure, what, sample, [&] { change(samples[i]); },
                [&] {
                    refused = true;
                    if (refresh)
                        refresh();
                },
                {}, notSaved)) {
            // A blank text is not counted as stored, so the run stays on this first-sample road
            // until a real sample has been written.
            if (!sample.isEmpty())
                done << sample;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace qv
