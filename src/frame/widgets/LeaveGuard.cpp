#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/ErrorTrap.h"

namespace qv {

QString JoinedNames(const QStringList& names)
{
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

bool SaveOrTell(const QString& module, const QString& procedure, const QString& what, const QString& sample,
                const std::function<void()>& save, const std::function<void()>& refresh,
                const QList<const EditRecord*>& records, const QString& notSaved)
{
    QStringList columns;
    QString lockWord;
    bool refused = false;
    const bool ran = trap(module, procedure, [&] {
        try {
            save();
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            for (const QString& c : e.locksTaken()) {
                for (const EditRecord* r : records)
                    if (lockWord.isEmpty())
                        lockWord = r->lockWord(c);
                if (lockWord.isEmpty())
                    lockWord = QStringLiteral("validated");
            }
            // Several records of one screen may bind the same column (the
            // three fasting ranges): a box of the record whose row was
            // refused names the column before any other record's.
            const auto refusedRow = [&](const EditRecord* r) {
                return r->table().compare(e.table(), Qt::CaseInsensitive) == 0 && r->key() == e.key();
            };
            for (const QString& c : e.columns()) {
                QString label = c;
                bool ofTheRow = false;
                for (const EditRecord* r : records)
                    for (const EditRecord::Box& b : r->boxes())
                        if (b.column.compare(c, Qt::CaseInsensitive) == 0 && !b.label.isEmpty()
                            && (!ofTheRow || refusedRow(r))) {
                            label = b.label;
                            ofTheRow = refusedRow(r);
                        }
                if (!columns.contains(label))
                    columns.append(label);
            }
        }
    });
    if (!refused) {
        if (ran)
            return true;
        // Logged by the trap, which shows only the faults of the database
        // itself: the user hears of this save's failure here.
        iMsg(notSaved.isEmpty() ? NotSavedText(what, sample) : notSaved, vbExclamation);
        return false;
    }
    iMsg(lockWord.isEmpty() ? ChangedElsewhereText(what, sample, columns) : LockTakenText(what, sample, lockWord),
         vbExclamation);
    if (refresh)
        trap(module, procedure, [&] { refresh(); });
    return false;
}

LeaveGuard::LeaveGuard(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("leaveGuard"));
}

void LeaveGuard::watch(EditRecord* record, std::function<bool()> save)
{
    for (Part& p : m_parts)
        if (p.record == record) {
            p.save = std::move(save);
            return;
        }
    Part p;
    p.record = record;
    p.save = std::move(save);
    m_parts.append(p);
}

void LeaveGuard::watch(const QString& what, std::function<bool()> changed, std::function<void()> drop,
                       std::function<bool()> save, std::function<QString()> lockedWord)
{
    Part p;
    p.what = what;
    p.changed = std::move(changed);
    p.drop = std::move(drop);
    p.save = std::move(save);
    p.lockedWord = std::move(lockedWord);
    m_parts.append(p);
}

void LeaveGuard::unwatch(EditRecord* record)
{
    m_parts.removeIf([record](const Part& p) { return p.record == record; });
}

void LeaveGuard::unwatch(const QString& what)
{
    m_parts.removeIf([&what](const Part& p) { return !p.record && p.what == what; });
}

bool LeaveGuard::partChanged(const Part& p) const
{
    if (p.record)
        return p.record->changed();
    return p.changed && p.changed();
}

bool LeaveGuard::changed() const
{
    for (const Part& p : m_parts)
        if (partChanged(p))
            return true;
    return false;
}

QStringList LeaveGuard::changedParts() const
{
    QStringList out;
    for (const Part& p : m_parts)
        if (partChanged(p)) {
            const QString name = p.record ? p.record->what() : p.what;
            if (!out.contains(name))
                out.append(name);
        }
    return out;
}

QString LeaveGuard::lockedQuestion() const
{
    // Every changed part is a record or part locked as it was read (validated
    // at another workstation since, or closed by its own lock): a save would be refused, so the only choice is to
    // give the typing up or stay with it.
    QStringList names;
    QString word;
    for (const Part& p : m_parts) {
        if (!partChanged(p))
            continue;
        const QString partWord = p.record ? p.record->lockedWord() : p.lockedWord ? p.lockedWord() : QString();
        if (partWord.isEmpty())
            return {};
        if (word.isEmpty())
            word = partWord;
        const QString name = p.record ? p.record->what() : p.what;
        if (!names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        return {};
    const QString joined = JoinedNames(names);
    const QString verb = names.size() > 1 ? QStringLiteral("were") : WasOrWere(joined);
    return QStringLiteral("%1 %2 %3 at another workstation, so your entries cannot be saved. Leave without saving "
                          "them?")
        .arg(joined, verb, word);
}

QString LeaveGuard::question() const
{
    if (const QString locked = lockedQuestion(); !locked.isEmpty())
        return locked;
    if (asksToDrop())
        return m_dropQuestion;
    if (!m_question.isEmpty())
        return m_question;
    QList<const Part*> changedOnes;
    for (const Part& p : m_parts)
        if (partChanged(p))
            changedOnes.append(&p);
    if (changedOnes.size() == 1 && changedOnes.first()->record && !changedOnes.first()->record->question().isEmpty())
        return changedOnes.first()->record->question();
    const QStringList names = changedParts();
    return QStringLiteral("%1 %2 changed. Save?")
        .arg(JoinedNames(names), names.size() == 1 && !names.first().endsWith(QLatin1Char('s')) ? QStringLiteral("has")
                                                                                               : QStringLiteral("have"));
}

namespace leaveguard {
// Whether a guard's question is up: one question at a time in the whole
// program, as the box is modal.
int g_asking = 0;

struct Asking {
    Asking() { ++g_asking; }
    ~Asking() { --g_asking; }
};
} // namespace leaveguard

bool LeaveGuard::asking()
{
    return leaveguard::g_asking > 0;
}

bool LeaveGuard::mayLeave()
{
    // Another road taken while a question is up (the close box pressed over
    // "Cancel without Saving?") waits for its answer: it is not taken, and
    // the answer given decides for the road that asked.
    if (asking())
        return false;
    // The answer's own road (the screen's No that saves and closes) passes.
    if (m_answering || !changed())
        return true;
    if (const QString locked = lockedQuestion(); !locked.isEmpty()) {
        bool give = false;
        {
            const leaveguard::Asking up;
            give = iMsg(locked, vbYesNo + vbQuestion) == vbYes;
        }
        if (give)
            drop();
        return give;
    }
    if (asksToDrop()) {
        bool give = false;
        {
            const leaveguard::Asking up;
            give = iMsg(m_dropQuestion, vbYesNo + vbQuestion) == vbYes;
        }
        m_answering = true;
        if (give)
            drop();
        const bool leave = give || (m_onNo && m_onNo());
        m_answering = false;
        return leave;
    }
    long answer = 0;
    {
        const leaveguard::Asking up;
        answer = iMsg(question(), vbYesNoCancel + vbQuestion);
    }
    if (answer == vbYes)
        return saveChanged();
    if (answer == vbNo) {
        drop();
        return true;
    }
    return false;
}

bool LeaveGuard::saveChanged()
{
    bool ownSaveRan = false;
    // A save may change what the later parts hold (a reload): take the list first.
    QList<Part> changedOnes;
    for (const Part& p : m_parts)
        if (partChanged(p))
            changedOnes.append(p);
    for (const Part& p : changedOnes) {
        if (p.save) {
            if (!p.save())
                return false;
            continue;
        }
        if (ownSaveRan)
            continue;
        if (!m_save)
            return false;
        ownSaveRan = true;
        if (!m_save())
            return false;
    }
    return true;
}

void LeaveGuard::drop()
{
    for (const Part& p : m_parts) {
        if (p.record)
            p.record->revert();
        else if (p.drop)
            p.drop();
    }
}

QList<EditRecord*> LeaveGuard::records() const
{
    QList<EditRecord*> out;
    for (const Part& p : m_parts)
        if (p.record)
            out.append(p.record);
    return out;
}

} // namespace qv
