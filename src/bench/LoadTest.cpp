/*
 * Runs a load test of simulated workstations that enter, amend and validate biochemistry results
 * on shared samples, then checks the database against what each of them recorded. prepare() fills
 * the database and must come first. Each runWorkstation() then logs on as its own user and writes
 * the outcome of its actions to a journal, and verify() compares the journals with the tables once
 * the workstations are done. The link between the two is the value itself: a workstation's number
 * and a count, so that a stored value can be traced to the action that wrote it. format() turns
 * the resulting Summary into text.
 */
#include "bench/LoadTest.h"
#include "db/Recordset.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/modErrorHandler.h"
#include "results/BIEResults.h"
#include "results/ChemistryStore.h"
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QThread>
#include <iterator>
#include <random>

namespace bench::load {

namespace {

// The biochemistry tests of the example data set, with their units.
struct Test {
    const char* code;
    const char* units;
};
// Both sides draw on this list: prepare() requests each of these tests for each sample, and
// runWorkstation() picks its codes from it, so a result entered here has had a request.
const Test kTests[] = {{"NA", "mmol/L"}, {"K", "mmol/L"}, {"UREA", "mmol/L"}, {"CREA", "umol/L"}, {"GLU", "mmol/L"}};
constexpr int kTestCount = int(std::size(kTests));

// The first shared sample's number.
constexpr qint64 kFirstSample = 24000001;

// Journal lines, tab-separated:
//   E sample code value ok        a result entered (ok 1: the save said stored)
//   A sample code old new status  an amendment: ok, conflict or error
//   N sample code                 nothing to amend (no result of the code yet)
//   V sample ok                   a validation: 1, conflict (a result changed
//                                 since it was shown) or 0
const QString kOk = QStringLiteral("ok");
// This word also stands in the third field of a V line, where verify() compares it with the same
// constant.
const QString kConflict = QStringLiteral("conflict");
const QString kError = QStringLiteral("error");

// Writes one action's outcome as one line. It keeps only a reference, so the device must outlive
// it.
class Journal {
public:
    explicit Journal(QIODevice& d) : m_d(d) {}
    void line(const QStringList& fields)
    {
        // Works on a copy, because a tab or line feed inside an error text would shift the fields
        // or split the line, and verify() recognises a line by its kind and its number of fields.
        QStringList clean = fields;
        for (QString& f : clean)
            f.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString t = clean.join(QLatin1Char('\t'));
        m_d.write((t + QLatin1Char('\n')).toUtf8());
    }

private:
    QIODevice& m_d;
};

QString yes(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Counts from 1 for a workstation numbered from 0: workstation 0 is "Load Test 1". prepare()
// stores this name and runWorkstation() looks it up, so both must take it from here.
QString userName(int workstation)
{
    return QStringLiteral("Load Test %1").arg(workstation + 1);
}

// Numbered like userName(): workstation 0 has the code "LT1".
QString userCode(int workstation)
{
    return QStringLiteral("LT%1").arg(workstation + 1);
}

// Consecutive numbers, one block of plan.samples for each round. With 10 samples and 3 rounds the
// list runs from 24000001 to 24000030, and the second round's block starts at 24000011.
// runWorkstation() relies on this order to find a round's block by index.
std::vector<qint64> sampleNumbers(const Plan& plan)
{
    std::vector<qint64> samples;
    for (int i = 0; i < plan.samples * plan.rounds(); ++i)
        samples.push_back(kFirstSample + i);
    return samples;
}

// Loads the example data first, then adds the users, samples and requests in a transaction of its
// own, so that these additions are committed together.
void prepare(db::Connection& c, const Plan& plan)
{
    qv::loadExampleData(c);
    const QDate today = QDate::currentDate();
    db::Transaction tx(c);
    for (int w = 0; w < plan.workstations; ++w)
        db::insert(c, QStringLiteral("Users"),
                   {{"Name", userName(w)}, {"Code", userCode(w)}, {"MemberOf", QStringLiteral("Users")}, {"InUse", 1}});
    // Counts the samples to vary the patients: the first gets chart LT00001, sex M and a birth
    // date 20 years back, the second LT00002, F and 21 years. The ages run from 20 to 69 and then
    // repeat.
    int i = 0;
    for (const qint64 id : sampleNumbers(plan)) {
        // Adults of both sexes, so that every result finds its reference range.
        db::insert(c, QStringLiteral("Demographics"),
                   {{"SampleID", id},
                    {"Chart", QStringLiteral("LT%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                    {"PatName", QStringLiteral("LOADTEST, PATIENT %1").arg(i + 1)},
                    {"DoB", today.addYears(-20 - i % 50)},
                    {"Sex", i % 2 ? QStringLiteral("F") : QStringLiteral("M")},
                    {"SampleDate", QDateTime(today, QTime(8, 0))},
                    {"RunDate", today}});
        // One open request for each test, so that verify() can tell whether storing a result also
        // removed its request.
        for (const Test& t : kTests)
            db::insert(c, QStringLiteral("BioRequests"),
                       {{"SampleID", id}, {"Code", QString::fromLatin1(t.code)}, {"SampleType", QStringLiteral("S")},
                        {"DateTime", QDateTime(today, QTime(8, 0))}});
        ++i;
    }
    tx.commit();
}

// Acts until the deadline (milliseconds since the epoch) or plan.maxActions, whichever comes
// first, and returns the number of actions begun. It throws if prepare() has not created this
// workstation's user. The samples must hold at least one full round, since the index below ranges
// over a whole block.
int runWorkstation(int workstation, const Plan& plan, const std::vector<qint64>& samples, qint64 deadline,
                   QIODevice& journalDevice)
{
    const auto user = qv::FindUserForLogOn(userName(workstation));
    if (!user)
        throw qv::Error(QStringLiteral("The user %1 is not in the database.").arg(userName(workstation)));
    // Done before the first action, as the saves run under the logged-on user; verify() later
    // reports valid results whose operator is not a code in Users.
    qv::SetLoggedOnUser(*user);

    Journal journal(journalDevice);
    // Gives each workstation its own sequence, repeatable for the same plan seed: seed 1 and
    // workstation 2 start from 1000005. The draws repeat, but the timing between workstations does
    // not, so two runs can still end differently.
    std::mt19937_64 rng(plan.seed * 1000003 + quint64(workstation));
    // A number from 0 to n - 1. For n of 1 or less it returns 0 without drawing, which also avoids
    // a division by zero.
    auto below = [&](int n) { return n <= 1 ? 0 : int(rng() % quint64(n)); };
    int seq = 0;
    // Every value entered or written is unique: the workstation's number and a count.
    auto nextValue = [&] {
        // Workstation 0 starts with "1.000001", then "1.000002". The count moves on even if the
        // save then fails, so a value is not used again within this call. The part before the
        // point is what writerOf() reads back.
        ++seq;
        return QStringLiteral("%1.%2").arg(workstation + 1).arg(seq, 6, 10, QLatin1Char('0'));
    };

    // Reckoned back from the deadline rather than taken from the clock, so that workstations given
    // the same deadline change rounds together even if some start late.
    const qint64 start = deadline - qint64(plan.seconds) * 1000;
    const int perRound = std::max(1, plan.samples);
    const int rounds = std::max(1, int(samples.size()) / perRound);
    int actions = 0;
    for (qint64 now = QDateTime::currentMSecsSinceEpoch(); actions < plan.maxActions && now < deadline;
         now = QDateTime::currentMSecsSinceEpoch()) {
        ++actions;
        // With rounds of 5000 ms, 12000 ms after the start gives round 2, the third block. The
        // clamp keeps a time before the start in the first round and stays in the last one when
        // the time outruns the samples.
        const int round = int(std::clamp<qint64>((now - start) / std::max(1, plan.roundMs), 0, rounds - 1));
        // Picks within the current round's block only: with 10 samples a round, round 2 covers the
        // indexes 20 to 29. All workstations crowd onto these few samples, which is what provokes
        // conflicts.
        const qint64 sample = samples[size_t(round * perRound + below(perRound))];
        const QString sampleText = QString::number(sample);
        // Of 100 rolls, 0 to 44 enter results, 45 to 79 amend one and 80 to 99 validate, so about
        // 45, 35 and 20 percent of the actions.
        const int roll = below(100);
        if (roll < 45) {
            // Results typed or sent for one to three tests, stored as the records' save stores them.
            qv::BIEResults list;
            // Hides the loop's millisecond now inside this branch only; the loop goes on with its
            // own.
            const QDateTime now = QDateTime::currentDateTime();
            const int n = 1 + below(3);
            for (int i = 0; i < n; ++i) {
                // Drawn anew each time, so one list can hold the same test twice, with different
                // values.
                const Test& t = kTests[below(kTestCount)];
                auto r = std::make_shared<qv::BIEResult>();
                r->SampleID = sampleText;
                r->Code = QString::fromLatin1(t.code);
                r->Result = nextValue();
                r->Units = QString::fromLatin1(t.units);
                r->SampleType = QStringLiteral("S");
                r->Analyser = QStringLiteral("Manual");
                r->Rundate = qv::Format(now, "dd/mm/yyyy");
                r->RunTime = qv::Format(now, "dd/mm/yyyy hh:nn");
                list.Add(r);
            }
            // One answer covers the whole list, so each result in it is journalled with the same
            // ok.
            const bool ok = qv::BIEResults::Save(QStringLiteral("Bio"), list);
            for (const qv::BIEResultPtr& r : list) {
                QStringList fields{QStringLiteral("E"), sampleText, r->Code, r->Result, yes(ok)};
                // The reason becomes a sixth field, which verify() accepts beside the usual five.
                if (!ok)
                    fields.append(qv::LastErrorDescription());
                journal.line(fields);
            }
        } else if (roll < 80) {
            // The sample is shown, a result is read and, a moment later, written
            // back amended: the row is found by what was read.
            qv::BIEResults::Load(QStringLiteral("Bio"), sampleText, QStringLiteral("Results"), 0, 0);
            const QString code = QString::fromLatin1(kTests[below(kTestCount)].code);
            db::Recordset rs;
            db::RecOpenServer(0, rs, QStringLiteral("SELECT * FROM BioResults WHERE SampleID = ? AND Code = ?"),
                              {sample, code});
            // Nothing has been entered for this test yet. The action still counts, and continue
            // goes through the loop's step, which reads the clock again.
            if (rs.eof()) {
                journal.line({QStringLiteral("N"), sampleText, code});
                continue;
            }
            // Trimmed because verify() also trims the values it reads from the database; the chain
            // of amendments is followed by exact comparison.
            const QString old = rs[QStringLiteral("Result")].trimmed();
            // Waits 0 to thinkMs milliseconds between reading and writing, which gives other
            // workstations time to change the same row.
            if (plan.thinkMs > 0)
                QThread::msleep(ulong(below(plan.thinkMs + 1)));
            const QString value = nextValue();
            QString status = kOk, reason;
            // A detected conflict is an expected outcome here, so it is caught apart from other
            // errors: it is counted but does not fail the run, while any other qv::Error does.
            try {
                rs.setValue(QStringLiteral("Result"), value);
                // An amended result loses its validation and has to be validated again.
                rs.setValue(QStringLiteral("Valid"), 0);
                rs.update();
            } catch (const db::ConcurrencyError&) {
                status = kConflict;
            } catch (const qv::Error& e) {
                status = kError;
                reason = e.description();
                qv::LogError(QStringLiteral("LoadTest"), QStringLiteral("Amend"), e.line(), e.description(), e.sql());
            }
            // Written whatever the outcome. verify() needs old and value to follow a successful
            // amendment back, and the value of a refused one to check that it was not stored.
            QStringList fields{QStringLiteral("A"), sampleText, code, old, value, status};
            if (status == kError)
                fields.append(reason);
            journal.line(fields);
        } else {
            // The sample is shown and its biochemistry validated, on the tab's
            // road: the results as shown and the lock as read, the boxes and
            // the sample's row as read and unchanged. A result changed,
            // added or deleted meanwhile refuses the validation.
            const std::optional<qv::BIEResults> onTab =
                qv::BIEResults::Load(QStringLiteral("Bio"), sampleText, QStringLiteral("Results"), 0, 0);
            QList<qv::ShownResult> shown;
            bool locked = false;
            // If the load returns nothing, the list stays empty and the lock off, and the
            // validation is still tried with that as what was shown.
            if (onTab)
                for (const qv::BIEResultPtr& r : *onTab) {
                    shown.append({r->Code, r->Result.trimmed(), r->Valid != 0});
                    // One valid result is enough to count the whole tab as locked when it was
                    // read.
                    locked = locked || r->Valid != 0;
                }
            const db::Values key{{QStringLiteral("SampleID"), sample}};
            db::RowEdit condition{qv::SpecimenConditionTable(qv::ChemTab::Bio), key};
            // Only whether the row was there is noted; no column is changed in this edit or in the
            // sample row's below.
            condition.existed = qv::LoadSpecimenConditionRow(qv::ChemTab::Bio, sample).has_value();
            db::RowEdit row{QStringLiteral("Demographics"), key};
            row.existed = qv::LoadChemistrySampleRow(sample).existed;
            qv::ChemistrySave s;
            s.tab = qv::ChemTab::Bio;
            s.sample = sample;
            s.validate = true;
            s.shown = shown;
            s.lockedAsRead = locked;
            s.conditionEdit = condition;
            s.sampleRow = row;
            s.runDate = QDate::currentDate();
            s.sampleDate = QDate::currentDate();
            s.sampleTime = QTime(8, 0);
            QString status = kOk, reason;
            try {
                qv::SaveChemistryTab(s, qv::UserCode);
            } catch (const db::ChangedElsewhere&) {
                status = kConflict;
            } catch (const qv::Error& e) {
                status = kError;
                reason = e.description();
                qv::LogError(QStringLiteral("LoadTest"), QStringLiteral("Validate"), e.line(), e.description(), e.sql());
            }
            // A V line carries "1" for stored, "conflict" for refused and "0" for failed; a reason
            // follows only after "0".
            QStringList fields{QStringLiteral("V"), sampleText, status == kOk ? QStringLiteral("1")
                                                                : status == kConflict ? kConflict
                                                                                      : QStringLiteral("0")};
            if (status == kError)
                fields.append(reason);
            journal.line(fields);
        }
    }
    return actions;
}

// ------------------------------------------------------------------ verification

namespace {

// Identifies one test of one sample. The comparison is case-sensitive, so verify() puts codes in
// upper case before building a key.
struct Key {
    qint64 sample = 0;
    QString code;
    bool operator==(const Key& o) const { return sample == o.sample && code == o.code; }
};

size_t qHash(const Key& k, size_t seed = 0)
{
    // The global functions are named explicitly because this overload hides their name inside the
    // namespace.
    return ::qHash(k.sample, seed) ^ ::qHash(k.code, seed);
}

namespace loadtest {
// One step in a result's history: the value read, the value written over it and the outcome as
// journalled.
struct Amendment {
    QString old;
    QString value;
    QString status;
};
} // namespace loadtest

// What the journals say about one key. An entered value must be found in the database; an
// uncertain one may be there or not, since a save that reported a failure is not taken as proof
// that nothing was stored.
struct KeyLog {
    QSet<QString> entered;    // told stored
    QSet<QString> uncertain;  // the save reported a failure
    QList<loadtest::Amendment> amendments;
};

// The workstation's number a value was written by (see nextValue).
QString writerOf(const QString& value)
{
    // For "3.000017" this gives "3".
    return value.section(QLatin1Char('.'), 0, 0);
}

} // namespace

// Conflicts, in amendments or validations, do not count against the run, because a refused write
// is the protection at work. A run that stored no result at all does not pass, since it would have
// proved nothing.
bool Summary::passed() const
{
    // An action that failed for any reason but a detected conflict (a refused
    // write, a lost connection, a lock held too long) fails the run too.
    return failedWorkstations == 0 && entered > 0 && lost == 0 && duplicates == 0 && overwritten == 0 && foreign == 0 &&
           requestsLeft == 0 && validWithoutUser == 0 && enterFailed == 0 && amendFailed == 0 && validateFailed == 0;
}

// Works in three steps: it reads the journals into one log for each key, collects the rows of the
// given samples, then matches the two key by key. It does not set workstations, failedWorkstations
// or seconds, so the caller has to fill these in before passed() or format() can be relied on.
Summary verify(db::Connection& c, const std::vector<qint64>& samples, const QStringList& journals)
{
    Summary s;
    // Keeps the first 20 texts so that a bad run stays readable; the counters go on beyond that.
    auto problem = [&](const QString& text) {
        if (s.problems.size() < 20)
            s.problems.append(text);
    };

    QHash<Key, KeyLog> logs;
    for (const QString& text : journals) {
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            const QString kind = f.value(0);
            // value() yields an empty string for a missing field, so a short line falls through to
            // the last branch instead of reading out of range. On a V line the third field is the
            // outcome, and the key is not used.
            const Key key{f.value(1).toLongLong(), f.value(2).toUpper()};
            // A failed action's line ends with its reason.
            const auto failedBecause = [&](qsizetype field) {
                // Cut to 160 characters and counted by text, so that the same failure repeated
                // many times gives one entry.
                const QString reason = f.value(field).trimmed().left(160);
                ++s.failureReasons[reason.isEmpty() ? QStringLiteral("(no reason given)") : reason];
            };
            if (kind == QLatin1String("E") && (f.size() == 5 || f.size() == 6)) {
                // Counts journal lines, and a save writes one for each result, so this total can
                // exceed the sum of what runWorkstation() returned.
                ++s.actions;
                if (f[4] == QLatin1String("1")) {
                    ++s.entered;
                    logs[key].entered.insert(f[3]);
                } else {
                    ++s.enterFailed;
                    logs[key].uncertain.insert(f[3]);
                    failedBecause(5);
                }
            } else if (kind == QLatin1String("A") && (f.size() == 6 || f.size() == 7)) {
                ++s.actions;
                const loadtest::Amendment a{f[3], f[4], f[5]};
                if (a.status == kOk) {
                    ++s.amended;
                    // Compares who wrote the old value with who wrote the new: "2.000004" replaced
                    // by "1.000009" is one workstation amending another's result.
                    if (writerOf(a.old) != writerOf(a.value))
                        ++s.amendedOthers;
                } else if (a.status == kConflict) {
                    ++s.conflicts;
                } else {
                    ++s.amendFailed;
                    failedBecause(6);
                }
                // Refused and failed amendments are kept too, since the check below treats each
                // outcome differently.
                logs[key].amendments.append(a);
            } else if (kind == QLatin1String("N") && f.size() == 3) {
                ++s.actions;
                ++s.nothingToAmend;
            } else if (kind == QLatin1String("V") && (f.size() == 3 || f.size() == 4)) {
                ++s.actions;
                if (f[2] == QLatin1String("1")) {
                    ++s.validated;
                } else if (f[2] == kConflict) {
                    ++s.validateConflicts;
                } else {
                    ++s.validateFailed;
                    failedBecause(3);
                }
            } else {
                problem(QStringLiteral("A journal line could not be read: %1").arg(line.left(80)));
                // A broken line may hide an action, so it counts as foreign and fails the run.
                ++s.foreign;
            }
        }
    }

    if (s.enterFailed + s.amendFailed + s.validateFailed > 0)
        problem(QStringLiteral("Failed other than by a detected conflict: %1 saves, %2 amendments, %3 validations "
                               "(their reasons are counted below)")
                    .arg(s.enterFailed).arg(s.amendFailed).arg(s.validateFailed));

    // What the database holds for the shared samples.
    QHash<Key, QStringList> results, repeats;
    QSet<QString> users;
    for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Code FROM Users")))
        users.insert(r[0].trimmed().toUpper());
    for (qint64 sample : samples) {
        for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Code, Result, Valid, Operator FROM BioResults "
                                                           "WHERE SampleID = ?"),
                                         {sample})) {
            results[{sample, r[0].trimmed().toUpper()}].append(r[1].trimmed());
            ++s.resultRows;
            // A valid result must name a user that exists; the operator is compared without regard
            // to case.
            if (r[2].toInt() != 0 && !users.contains(r[3].trimmed().toUpper())) {
                ++s.validWithoutUser;
                problem(QStringLiteral("Sample %1 %2: valid without a user (operator \"%3\")")
                            .arg(sample).arg(r[0].trimmed(), r[3].trimmed()));
            }
        }
        for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Code, Result FROM BioRepeats WHERE SampleID = ?"),
                                         {sample})) {
            repeats[{sample, r[0].trimmed().toUpper()}].append(r[1].trimmed());
            ++s.repeatRows;
        }
        for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Code FROM BioRequests WHERE SampleID = ?"), {sample})) {
            const Key key{sample, r[0].trimmed().toUpper()};
            // Only a save reported as stored must have removed the request. contains() comes first
            // because operator[] would add an empty log for a key the journals do not mention.
            if (logs.contains(key) && !logs[key].entered.isEmpty()) {
                ++s.requestsLeft;
                problem(QStringLiteral("Sample %1 %2: the request is still there after its result was stored")
                            .arg(sample).arg(key.code));
            }
        }
    }

    // The union of all three sources, so that a row without a journal line is examined as well as
    // a journalled result without a row.
    QSet<Key> keys;
    for (auto it = logs.cbegin(); it != logs.cend(); ++it)
        keys.insert(it.key());
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        keys.insert(it.key());
    for (auto it = repeats.cbegin(); it != repeats.cend(); ++it)
        keys.insert(it.key());

    for (const Key& key : keys) {
        const KeyLog log = logs.value(key);
        const QStringList inResults = results.value(key);
        const QStringList inRepeats = repeats.value(key);
        const QString where = QStringLiteral("Sample %1 %2").arg(key.sample).arg(key.code);

        if (inResults.size() > 1) {
            // One row for each test is right, so three rows count as two duplicates.
            s.duplicates += inResults.size() - 1;
            problem(QStringLiteral("%1: %2 result rows (%3)").arg(where).arg(inResults.size()).arg(inResults.join(", ")));
        }

        // Amendments by the value they wrote; refused ones must be nowhere.
        QHash<QString, loadtest::Amendment> byValue;
        for (const loadtest::Amendment& a : log.amendments) {
            if (a.status == kConflict) {
                // A refused amendment must have left no trace, neither as a result nor as a
                // repeat.
                if (inResults.contains(a.value) || inRepeats.contains(a.value)) {
                    ++s.overwritten;
                    problem(QStringLiteral("%1: the amendment to %2 was refused as a conflict but is stored")
                                .arg(where, a.value));
                }
                continue;
            }
            // Failed amendments enter here beside the successful ones: if such a value did get
            // stored, it can still be traced back.
            byValue.insert(a.value, a);
        }

        // Each repeat is an entered value, once, never an amended one.
        QSet<QString> seen;
        for (const QString& v : inRepeats) {
            if (seen.contains(v)) {
                ++s.duplicates;
                problem(QStringLiteral("%1: the repeat %2 is stored twice").arg(where, v));
            } else if (!log.entered.contains(v) && !log.uncertain.contains(v)) {
                ++s.foreign;
                problem(QStringLiteral("%1: the repeat %2 was not entered as a result of this test").arg(where, v));
            }
            // Kept for the checks below: an entered value may survive as a repeat or as the origin
            // of a result, but not as both.
            seen.insert(v);
        }

        // Each result row's value leads back, amendment by amendment, to the
        // entered value it started from; each step must be the amendment of the value before.
        QSet<QString> origins, visited;
        for (const QString& v : inResults) {
            // Say 1.000004 was entered, amended to 3.000002 and then to 2.000009. A row holding
            // 2.000009 leads to 3.000002 and on to 1.000004, which has no amendment before it and
            // so ends the walk.
            QString cur = v;
            for (int guard = 0; byValue.contains(cur) && guard < 1000000; ++guard) {
                // Stops a walk that meets a value already passed, in this row or an earlier one,
                // so a circle cannot hold it up.
                if (visited.contains(cur))
                    break;
                visited.insert(cur);
                cur = byValue.value(cur).old;
            }
            if (!log.entered.contains(cur) && !log.uncertain.contains(cur)) {
                ++s.foreign;
                problem(QStringLiteral("%1: the result %2 does not lead back to a result entered (%3)").arg(where, v, cur));
                continue;
            }
            if (origins.contains(cur) || seen.contains(cur)) {
                ++s.duplicates;
                problem(QStringLiteral("%1: the result entered as %2 is stored twice").arg(where, cur));
            }
            origins.insert(cur);
        }
        for (const loadtest::Amendment& a : log.amendments) {
            // Suppose two workstations read x, one writes y and the other z, and both are told it
            // succeeded. The row holds z, which leads straight to x, so y is not visited and
            // counts as overwritten.
            if (a.status == kOk && !visited.contains(a.value)) {
                ++s.overwritten;
                problem(QStringLiteral("%1: the amendment of %2 to %3 succeeded but was overwritten without a conflict")
                            .arg(where, a.old, a.value));
            }
        }
        for (const QString& v : log.entered) {
            // An entered value that was later amended is no longer in the row itself, but it is
            // found here as an origin.
            if (!seen.contains(v) && !origins.contains(v)) {
                ++s.lost;
                problem(QStringLiteral("%1: the result %2 was stored but is not there").arg(where, v));
            }
        }
        // A repeat is expected beside a current result, so repeats alone count once for the key.
        if (inResults.isEmpty() && !inRepeats.isEmpty()) {
            ++s.foreign;
            problem(QStringLiteral("%1: repeats without a result row").arg(where));
        }
    }

    // Takes the whole error log, not only entries for these samples. It is shown in the report but
    // does not affect passed().
    const auto errors = db::rows(c, QStringLiteral("SELECT ModuleName, ProcedureName, EventCounter, ErrorDescription "
                                                   "FROM ErrorLog ORDER BY ModuleName, ProcedureName"));
    for (const db::Row& r : errors)
        s.errorLog.append(QStringLiteral("%1.%2 x%3: %4")
                              .arg(r[0].trimmed(), r[1].trimmed())
                              .arg(r[2].toLongLong())
                              .arg(r[3].trimmed().left(200)));
    return s;
}

QString format(const Summary& s)
{
    QString t;
    auto line = [&](const QString& label, const QString& value) {
        // The negative width pads the label on the right to 32 characters, so the values line up.
        t += QStringLiteral("  %1 %2\n").arg(label + QLatin1Char(':'), -32).arg(value);
    };
    auto n = [](qint64 v) { return QString::number(v); };
    t += QStringLiteral("Quorvane load test: %1\n").arg(s.passed() ? QStringLiteral("passed") : QStringLiteral("FAILED"));
    line(QStringLiteral("workstations"), QStringLiteral("%1 (%2 failed)").arg(s.workstations).arg(s.failedWorkstations));
    line(QStringLiteral("duration"), QStringLiteral("%1 s").arg(s.seconds, 0, 'f', 1));
    // A duration of zero gives a rate of 0 instead of a division by zero.
    line(QStringLiteral("actions"), QStringLiteral("%1 (%2 per second)")
                                        .arg(s.actions)
                                        .arg(s.seconds > 0 ? double(s.actions) / s.seconds : 0.0, 0, 'f', 0));
    line(QStringLiteral("results stored"), QStringLiteral("%1 (%2 saves failed)").arg(s.entered).arg(s.enterFailed));
    line(QStringLiteral("rows afterwards"), QStringLiteral("%1 results, %2 repeats").arg(s.resultRows).arg(s.repeatRows));
    line(QStringLiteral("amendments"), QStringLiteral("%1 (%2 over another workstation's value, %3 failed, %4 with "
                                                      "nothing to amend)")
                                           .arg(s.amended)
                                           .arg(s.amendedOthers)
                                           .arg(s.amendFailed)
                                           .arg(s.nothingToAmend));
    line(QStringLiteral("conflicts detected"), n(s.conflicts));
    line(QStringLiteral("validations"), QStringLiteral("%1 (%2 refused, a result changed since shown; %3 failed)")
                                            .arg(s.validated).arg(s.validateConflicts).arg(s.validateFailed));
    line(QStringLiteral("lost"), n(s.lost));
    line(QStringLiteral("duplicates"), n(s.duplicates));
    line(QStringLiteral("overwritten without a conflict"), n(s.overwritten));
    line(QStringLiteral("not entered or misplaced"), n(s.foreign));
    line(QStringLiteral("requests left"), n(s.requestsLeft));
    line(QStringLiteral("valid without a user"), n(s.validWithoutUser));
    // This section and the two below appear only if they have something to show.
    if (!s.problems.isEmpty()) {
        t += QStringLiteral("Problems:\n");
        for (const QString& p : s.problems)
            t += QStringLiteral("  ") + p + QLatin1Char('\n');
    }
    if (!s.failureReasons.isEmpty()) {
        t += QStringLiteral("Failures by reason:\n");
        for (auto it = s.failureReasons.cbegin(); it != s.failureReasons.cend(); ++it)
            t += QStringLiteral("  x%1: %2\n").arg(it.value()).arg(it.key());
    }
    if (!s.errorLog.isEmpty()) {
        t += QStringLiteral("Error log:\n");
        for (const QString& e : s.errorLog)
            t += QStringLiteral("  ") + e + QLatin1Char('\n');
    }
    return t;
}

} // namespace bench::load
