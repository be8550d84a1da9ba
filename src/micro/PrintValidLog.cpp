/*
 * Keeps the validated and printed state of each section of a microbiology sample and guards saves
 * against it. UpdatePrintValidLog archives an existing row or adds a new one, then changes its
 * flags; StoreSectionValidation wraps that together with the storing of results.
 * StoreSectionResults instead runs CheckSectionAsRead before storing, which reads log and lock
 * afresh and throws when the section is closed. These writers each open a transaction, whereas
 * CheckSectionAsRead opens none and relies on its caller's. The remaining methods map sections and
 * tabs to letters or read the log.
 */
#include "micro/PrintValidLog.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv {

namespace PrintValidLogFile {

// The list fills both the INSERT and the SELECT of the archive copy, which keeps the two in the
// same column order.
const QString LogColumns = QStringLiteral(
    "SampleID, Department, Valid, ValidatedBy, ValidatedDateTime, Printed, PrintedBy, PrintedDateTime");

// The time as it is stored: to the second.
QDateTime toSecond(const QDateTime& t)
{
    // Fractions of a second are dropped and not rounded: 10:15:30.750 becomes 10:15:30.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

} // namespace PrintValidLogFile

QString SectionLetter(const QString& section)
{
    static const QHash<QString, QString> letters{
        {QStringLiteral("URINE"), QStringLiteral("U")},    {QStringLiteral("CANDS"), QStringLiteral("D")},
        {QStringLiteral("FOB"), QStringLiteral("F")},      {QStringLiteral("ROTAADENO"), QStringLiteral("A")},
        {QStringLiteral("REDSUB"), QStringLiteral("R")},   {QStringLiteral("RSV"), QStringLiteral("V")},
        {QStringLiteral("CSF"), QStringLiteral("C")},      {QStringLiteral("CDIFF"), QStringLiteral("G")},
        {QStringLiteral("OP"), QStringLiteral("O")},       {QStringLiteral("BLOODCULTURE"), QStringLiteral("B")},
        {QStringLiteral("HPYLORI"), QStringLiteral("Y")},  {QStringLiteral("SEMEN"), QStringLiteral("Z")}};
    // The keys are in capitals, so the name is raised to capitals before the lookup; a name not
    // found gives an empty text, which callers read as "no log for this section".
    return letters.value(section.toUpper());
}

QString GetMicroSection(int tab)
{
    static const char* const letters[] = {"", "U", "", "", "D", "F", "A", "R", "V", "C", "G", "O", "B", "Y"};
    // The array has fourteen entries, 0 to 13, so this bound must move with it when a tab is
    // added.
    if (tab < 0 || tab > 13)
        return {};
    return QLatin1String(letters[tab]);
}

void UpdatePrintValidLog(qint64 sampleId, const QString& section, int valid, int printed, const QString& user,
                         const QDateTime& now)
{
    const QString letter = SectionLetter(section);
    if (letter.isEmpty())
        return;
    const QDateTime at = PrintValidLogFile::toSecond(now);
    db::Transaction t;
    const bool exists = db::exists(0, QStringLiteral("SELECT 1 FROM PrintValidLog WHERE SampleID = ? AND Department = ?"),
                                   {sampleId, letter});
    // The copy has to come before the updates below, or the archive would hold the new state in
    // place of the old. It is made even when both states are left as they are. A new row starts
    // with its key alone and gets its flags from the same updates.
    if (exists)
        db::exec(0,
                 QStringLiteral("INSERT INTO PrintValidLogArc (%1, ArchivedBy, ArchiveDateTime) SELECT %1, ?, ? "
                                "FROM PrintValidLog WHERE SampleID = ? AND Department = ?")
                     .arg(PrintValidLogFile::LogColumns),
                 {user, at, sampleId, letter});
    else
        db::insert(db::Cnxn(0), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), sampleId}, {QStringLiteral("Department"), letter}});
    // Only the column names are put into the statement text, and they come from the fixed names
    // below; user, time and key are bound. Any value of how other than LogSet and LogClear runs no
    // statement. With printed LogLeave and valid LogSet, for example, only Valid, ValidatedBy and
    // ValidatedDateTime change.
    auto state = [&](int how, const QString& flag, const QString& by, const QString& when) {
        if (how == LogSet)
            db::exec(0, QStringLiteral("UPDATE PrintValidLog SET %1 = 1, %2 = ?, %3 = ? WHERE SampleID = ? AND "
                                       "Department = ?")
                            .arg(flag, by, when),
                     {user, at, sampleId, letter});
        else if (how == LogClear)
            db::exec(0, QStringLiteral("UPDATE PrintValidLog SET %1 = 0, %2 = '', %3 = NULL WHERE SampleID = ? AND "
                                       "Department = ?")
                            .arg(flag, by, when),
                     {sampleId, letter});
    };
    state(printed, QStringLiteral("Printed"), QStringLiteral("PrintedBy"), QStringLiteral("PrintedDateTime"));
    state(valid, QStringLiteral("Valid"), QStringLiteral("ValidatedBy"), QStringLiteral("ValidatedDateTime"));
    t.commit();
}

void StoreSectionValidation(qint64 sampleId, const QString& section, bool validating, const QString& user,
                            const std::function<void()>& storeResults)
{
    db::Transaction t;
    // The results go first: if storing them throws, neither the log update nor the commit is
    // reached.
    storeResults();
    // LogLeave keeps the printed mark, so validating or withdrawing does not alter whether the
    // section counts as printed.
    UpdatePrintValidLog(sampleId, section, validating ? LogSet : LogClear, LogLeave, user);
    t.commit();
}

void CheckSectionAsRead(const SectionAsRead& s, SectionWrite how)
{
    db::Connection& c = db::Cnxn(0);
    // The lock text is added to both reads below, so that the rows cannot change between this
    // check and the caller's commit on a server that locks rows.
    const QString lock = c.dialect().rowLock();
    bool validNow = false;
    if (!s.letter.isEmpty())
        validNow = db::lockValueSet(
            db::scalar(c, QStringLiteral("SELECT Valid FROM PrintValidLog WHERE SampleID = ? AND Department = ?") + lock,
                       {s.sample, s.letter})
                .value());
    // The lock is not read at all for tab 0 or when it does not close what is being saved; the
    // section then counts as unlocked here.
    const bool lockedNow =
        s.tab > 0 && s.lockCloses &&
        db::lockValueSet(db::scalar(
            c, QStringLiteral("SELECT Lock FROM LockStatus WHERE SampleID = ? AND DeptIndex = ?") + lock,
            {s.sample, s.tab})
                            .value());
    const db::Values logKey{{QStringLiteral("SampleID"), s.sample}, {QStringLiteral("Department"), s.letter}};
    const QStringList valid{QStringLiteral("Valid")};
    // A section locked with its button since it was shown is closed to
    // every save; one shown locked stays closed to a save of results.
    if (lockedNow && (how == SectionWrite::Results || !s.locked))
        throw db::ChangedElsewhere(QStringLiteral("LockStatus"),
                                   {{QStringLiteral("SampleID"), s.sample}, {QStringLiteral("DeptIndex"), s.tab}},
                                   {QStringLiteral("Lock")}, QString(), 0, {QStringLiteral("Lock")});
    switch (how) {
    case SectionWrite::Results:
    case SectionWrite::Validate:
        // The last argument marks the validation as a lock and not as a mere changed value; the
        // two refusals below for a vanished validation leave it out.
        if (validNow)
            throw db::ChangedElsewhere(QStringLiteral("PrintValidLog"), logKey, valid, QString(), 0, valid);
        if (how == SectionWrite::Validate && s.valid)
            // Withdrawn elsewhere since it was shown validated.
            throw db::ChangedElsewhere(QStringLiteral("PrintValidLog"), logKey, valid, QString(), 0);
        break;
    case SectionWrite::Withdraw:
        if (!validNow)
            throw db::ChangedElsewhere(QStringLiteral("PrintValidLog"), logKey, valid, QString(), 0);
        break;
    }
}

void StoreSectionResults(const std::optional<SectionAsRead>& asRead, const std::function<void()>& store)
{
    // The transaction is opened before the check, so that any row locks it takes last until the
    // results are committed.
    db::Transaction t;
    if (asRead)
        CheckSectionAsRead(*asRead, SectionWrite::Results);
    store();
    t.commit();
}

std::optional<SectionAudit> LoadSectionAudit(qint64 sampleId, QChar letter)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT ValidatedBy, ValidatedDateTime, PrintedBy, PrintedDateTime FROM "
                                   "PrintValidLog WHERE SampleID = ? AND Department = ?"),
                 {sampleId, QString(letter)});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    // The braces fill SectionAudit by member order, both names and then both times, while the
    // query alternates name and time; hence the indexes 0, 2, 1, 3.
    return SectionAudit{r[0].trimmed(), r[2].trimmed(), r[1].toDateTime(), r[3].toDateTime()};
}

bool ValidStatus4MicroDept(qint64 sampleId, const QString& letter)
{
    return db::scalar(0, QStringLiteral("SELECT Valid FROM PrintValidLog WHERE SampleID = ? AND Department = ?"),
                      {sampleId, letter})
        .toBool();
}

bool IsMicroValid(qint64 sampleId, int tab)
{
    const QString letter = GetMicroSection(tab);
    // A tab without a letter is answered as not validated without asking the database.
    return !letter.isEmpty() && ValidStatus4MicroDept(sampleId, letter);
}

} // namespace qv
