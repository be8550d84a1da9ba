/*
 * Lists the tests of a sample that have current or audited results, writes the history of one
 * test, and puts a deleted result back from its audit copy. AuditTests gives each test a state;
 * LoadAudit then compares the current row with its audit copies, or hands over to
 * LoadNoCurrentRecord when the row is gone. That view writes a link beside each value, and the
 * link's sample, code and archive time are what RestoreDeletedResult uses to find the copy. Table
 * names pass through the fixed list in kTables before they reach SQL, and a sample number of 0
 * means no sample throughout.
 */
#include "statistics/AuditTrail.h"
#include "db/Connection.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "results/ResultSupport.h"
#include "results/basCoagulation.h"
#include <QStringList>
#include <cmath>

namespace qv::statistics {

namespace audittrail {

// Ties a results table to its department word and to the definitions that name its tests.
// BgaResults has neither, so AuditTests lists nothing for it, while the functions that need only
// the table name still accept it.
struct AuditedTable {
    const char* table;
    const char* department; // "" lists nothing
    const char* definitions;
};

constexpr AuditedTable kTables[] = {
    {"BioResults", "Bio", "BioTestDefinitions"},   {"EndResults", "End", "EndTestDefinitions"},
    {"ImmResults", "Imm", "ImmTestDefinitions"},   {"CoagResults", "Coag", "CoagTestDefinitions"},
    {"BgaResults", "", ""},
};

// Ignores case and surrounding spaces. Null means the table is not audited, and the public
// functions turn that into an empty text or an early return.
const AuditedTable* audited(const QString& tableName)
{
    for (const AuditedTable& t : kTables)
        if (tableName.trimmed().compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool isCoag(const QString& table)
{
    return table.compare(QLatin1String("CoagResults"), Qt::CaseInsensitive) == 0;
}

// What a restore puts back: the columns the entry screens and the analyser
// programs fill. Endocrinology and blood gas rows have the biochemistry shape.
QStringList restoredColumns(const QString& table)
{
    // Coagulation rows have a shape of their own: the user is in UserName instead of Operator, and
    // there are no Flags, SampleType, Comment or PC columns to copy. The list serves both the
    // INSERT and its SELECT, so each name must exist in the results table and in its audit copy.
    if (isCoag(table))
        return {"SampleID", "Code",     "Units",   "Result",     "Valid",    "Printed",  "RunTime",
                "RunDate",  "UserName", "Analyser", "Faxed",     "Authorised", "Released", "HealthLink"};
    QStringList cols{"SampleID", "Code",     "Result",     "Valid",    "Printed", "RunTime",
                     "RunDate",  "Operator", "Flags",      "Units",    "SampleType", "Analyser",
                     "Faxed",    "Authorised", "Comment",  "PC",       "HealthLink"};
    if (table.compare(QLatin1String("ImmResults"), Qt::CaseInsensitive) == 0)
        cols << QStringLiteral("Method");
    return cols;
}

// Raises for a table that the schema does not declare, so the reference is valid whenever this
// returns. Audit copies are looked up here under their own names too, so they must be declared as
// well as the results tables.
const db::schema::Table& declared(const QString& table)
{
    const db::schema::Table* t = db::schema::find(table);
    if (!t)
        qv::fail(QStringLiteral("No table ") + table);
    return *t;
}

QString archiveTime(const QDateTime& t)
{
    return Format(t, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
}

// Leaves the writer in bold, red and size 12 with underline off. Text written straight after it,
// such as "No Changes Made.", takes that style unless the caller sets another.
void heading(AuditWriter& w, const QString& table, const AuditTest& test)
{
    w.setSize(16);
    w.setColour(vbBlack);
    w.setBold(true);
    w.setUnderline(true);
    w.write(QStringLiteral("Audit Trail for "));
    w.setColour(vbRed);
    w.write((isCoag(table) ? CoagNameFor(test.code) : test.name) + QStringLiteral("\n\n"));
    w.setUnderline(false);
    w.setSize(12);
}

// Newest first. Copies stamped in the same second (a value changed twice
// within it) follow the order the trigger wrote them: audit copies are only
// ever appended, so the later row is the newer.
QString newestFirst()
{
    return QStringLiteral(" ORDER BY ArchiveDateTime DESC, ") + db::Cnxn(0).dialect().rowIdentity()
           + QStringLiteral(" DESC");
}

// Quotes each name through db::ident, because column names cannot be bound as parameters.
QString columnList(const QStringList& cols)
{
    QStringList out;
    for (const QString& c : cols)
        out << db::ident(c);
    return out.join(QStringLiteral(", "));
}

} // namespace audittrail

QString AuditedResultTable(const QString& tableName)
{
    const audittrail::AuditedTable* t = audittrail::audited(tableName);
    return t ? QString::fromLatin1(t->table) : QString();
}

QString AuditDepartmentWord(const QString& tableName)
{
    const audittrail::AuditedTable* t = audittrail::audited(tableName);
    return t ? QString::fromLatin1(t->department) : QString();
}

// Turns typed text into a sample number, dropping any fraction: 12.7 gives 12. Negative, infinite
// and not-a-number values give 0, as does anything above 9.0e18; that bound lies just under the
// largest qint64, beyond which converting a double is undefined. Callers read 0 as no sample.
qint64 AuditSampleValue(const QString& typed)
{
    const double v = Val(typed);
    if (!std::isfinite(v) || v < 0 || v > 9.0e18)
        return 0;
    return qint64(v);
}

qint32 AuditStateColour(AuditState state)
{
    switch (state) {
    case AuditState::NoChanges: return qint32(vbGreen);
    case AuditState::ChangesMade: return qint32(vbBlue);
    case AuditState::Deletion: return qint32(vbRed);
    }
    // Reached only by a value outside the three named states.
    return qint32(vbBlack);
}

// The text form that all comparisons in these views rest on. A column the row does not have and a
// null field both return the untouched default, with empty text. Other types than DateTime are
// trimmed, so values that differ only in surrounding spaces count as equal.
AuditValue AuditValueOf(const db::Row& row, const QString& tableName, const QString& column)
{
    AuditValue v;
    if (!row.has(column))
        return v;
    const db::Field f = row[column];
    if (f.isNull())
        return v;
    v.null = false;
    // The type comes from the schema declaration, not from the field, so the table name must be
    // that of the table the row was read from.
    const db::schema::Column* c = audittrail::declared(tableName).column(column);
    v.text = c && c->type == db::schema::Type::DateTime ? Format(f.toDateTime()) : f.toString().trimmed();
    return v;
}

QStringList DeclaredColumns(const QString& tableName)
{
    QStringList out;
    for (const db::schema::Column& c : audittrail::declared(tableName).columns)
        out << c.name;
    return out;
}

// DefIndex is left out, so a change to that column alone appears in no history; LoadAudit then
// reports that no changes were made.
QStringList ShownAuditColumns(const QString& tableName)
{
    QStringList out = DeclaredColumns(tableName);
    out.removeIf([](const QString& c) { return c.compare(QLatin1String("DefIndex"), Qt::CaseInsensitive) == 0; });
    return out;
}

// Gives one entry for each defined test that has a current row, an audit copy or both. A code
// without a row in the definitions table is not listed, because the join drops it.
QList<AuditTest> AuditTests(const QString& tableName, qint64 sample)
{
    const audittrail::AuditedTable* t = audittrail::audited(tableName);
    if (!t || !*t->department || sample == 0)
        return {};
    const QString results = QString::fromLatin1(t->table);
    const QString defs = QString::fromLatin1(t->definitions);
    const bool coag = audittrail::isCoag(results);
    // A code listed once per short name its definitions give (coagulation
    // by code alone, named from its first definition).
    const QString name = coag ? QStringLiteral("MIN(T.TestName)") : QStringLiteral("T.ShortName");
    const QString group = coag ? QStringLiteral("T.Code") : QStringLiteral("T.ShortName, T.Code");
    const QString order = coag ? QStringLiteral("T.Code") : QStringLiteral("T.ShortName, T.Code");
    // S tags each code with where it was found, and MAX folds the tags of a group into two yes/no
    // answers. Repeated audit copies or definition rows multiply the joined rows but cannot alter
    // a maximum. The sample is bound twice, once for each half of the union.
    const QString sql =
        QStringLiteral("WITH S AS (SELECT Code, 1 AS Cur, 0 AS Aud FROM %1 WHERE SampleID = ? "
                       "UNION ALL SELECT Code, 0 AS Cur, 1 AS Aud FROM %1Audit WHERE SampleID = ?) "
                       "SELECT %2 AS Name, T.Code AS Cod, MAX(S.Cur) AS Cur, MAX(S.Aud) AS Aud "
                       "FROM %3 T JOIN S ON S.Code = T.Code GROUP BY %4 ORDER BY %5")
            .arg(results, name, defs, group, order);
    QList<AuditTest> out;
    for (const db::Row& r : db::rows(0, sql, {sample, sample})) {
        AuditTest test;
        test.code = r["Cod"].trimmed();
        test.name = r["Name"].trimmed();
        if (coag && test.name.isEmpty())
            test.name = test.code;
        const bool current = r["Cur"].toInt() != 0, audit = r["Aud"].toInt() != 0;
        // With no audit copy the test is unchanged, whatever Cur holds. Cur 1 and Aud 1 means
        // changed; Cur 0 and Aud 1 means that only copies are left, so the result was deleted.
        test.state = !audit ? AuditState::NoChanges : current ? AuditState::ChangesMade : AuditState::Deletion;
        out << test;
    }
    return out;
}

// Applies a run of style tags to the writer and writes no text itself. Splitting at ">" turns
// "<BOLD 1><COLOUR RED>" into "<BOLD 1" and "<COLOUR RED", and the leading "<" is then removed.
// Each argument is read at a fixed offset, the length of the word plus one space, so a tag needs
// exactly that spacing. An unknown colour becomes black; an unknown tag raises, and the tags
// before it have already taken effect.
void WriteMarkup(AuditWriter& w, const QString& tags)
{
    for (QString tag : tags.split(QLatin1Char('>'), Qt::SkipEmptyParts)) {
        tag = tag.trimmed();
        if (tag.startsWith(QLatin1Char('<')))
            tag = tag.mid(1);
        const QString u = tag.toUpper();
        if (u.startsWith(QLatin1String("BOLD"))) {
            w.setBold(u.mid(5, 1) == QLatin1String("1"));
        } else if (u.startsWith(QLatin1String("COLOUR"))) {
            const QString c = u.mid(7).trimmed();
            w.setColour(qint32(c == QLatin1String("RED")     ? vbRed
                               : c == QLatin1String("BLUE")  ? vbBlue
                               : c == QLatin1String("GREEN") ? vbGreen
                                                             : vbBlack));
        } else if (u.startsWith(QLatin1String("SIZE"))) {
            w.setSize(Val(u.mid(5)));
        } else if (u.startsWith(QLatin1String("UNDERLINE"))) {
            w.setUnderline(u.mid(10, 1) == QLatin1String("1"));
        } else {
            qv::fail(QStringLiteral("Not an audit tag: ") + tag);
        }
    }
}

QString RetrieveText(const QDateTime& archived)
{
    return QStringLiteral("Retrieve record ") + audittrail::archiveTime(archived);
}

// Writes the changes of one test, column by column, by walking from the current row back through
// its audit copies. Nothing is written for a table that is not audited or for sample 0.
void LoadAudit(AuditWriter& w, const QString& tableName, qint64 sample, const AuditTest& test)
{
    const QString table = AuditedResultTable(tableName);
    if (table.isEmpty() || sample == 0)
        return;
    const QStringList cols = ShownAuditColumns(table);
    const QList<db::Row> current =
        db::rows(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ? AND Code = ? LIMIT 1")
                        .arg(audittrail::columnList(cols), table),
                 {sample, test.code});
    // A deleted result has no present value to compare with, so the other view lists the stored
    // copies instead. It writes its own heading, which is why this comes before the heading call.
    if (current.isEmpty()) {
        LoadNoCurrentRecord(w, table, sample, test);
        return;
    }
    audittrail::heading(w, table, test);
    const QString audit = table + QStringLiteral("Audit");
    const QList<db::Row> copies = db::rows(
        0, QStringLiteral("SELECT %1, ArchivedBy, ArchiveDateTime FROM %2 WHERE SampleID = ? AND Code = ?")
                   .arg(audittrail::columnList(cols), audit)
               + audittrail::newestFirst(),
        {sample, test.code});
    if (copies.isEmpty()) {
        w.write(QStringLiteral("No Changes Made."));
        return;
    }
    bool anyChange = false;
    for (const QString& col : cols) {
        // Holds the value that replaced the one being examined. With a current 5.1 and copies 4.8,
        // 4.8, 4.2 from newest to oldest, the first copy writes "4.8 to 5.1", the second is
        // skipped, and the third writes "4.2 to 4.8". This depends on the copies being sorted
        // newest first.
        QString later = AuditValueOf(current.first(), table, col).text;
        bool changed = false;
        for (const db::Row& copy : copies) {
            const QString archived = AuditValueOf(copy, audit, col).text;
            if (archived == later)
                continue;
            if (!changed) {
                w.setBold(true);
                w.setUnderline(false);
                w.setColour(qint32(vbBlue));
                w.setSize(12);
                w.write(col + QLatin1Char('\n'));
                changed = anyChange = true;
            }
            w.setSize(12);
            w.setUnderline(false);
            w.write(audittrail::archiveTime(copy["ArchiveDateTime"].toDateTime()) + QLatin1Char(' '));
            w.setColour(qint32(vbRed));
            w.write(copy["ArchivedBy"].trimmed());
            w.setColour(qint32(vbBlack));
            w.write(QStringLiteral(" Changed "));
            w.setColour(qint32(vbGreen));
            w.setBold(true);
            w.write(archived.isEmpty() ? QStringLiteral("<Blank> ") : archived);
            w.setColour(qint32(vbBlack));
            w.setBold(false);
            w.write(QStringLiteral(" to "));
            w.setBold(true);
            w.write((later.isEmpty() ? QStringLiteral("<Blank>") : later) + QLatin1Char('\n'));
            later = archived;
        }
        if (changed)
            w.write(QStringLiteral("\n"));
    }
    // Copies can exist without a visible difference, for example when only the hidden DefIndex
    // changed or two values differ only in outer spaces.
    if (!anyChange)
        w.write(QStringLiteral("No Changes made"));
}

// Lists the values held by the audit copies of a deleted result, each with a link that names its
// copy. Unlike LoadAudit it shows stored values, not steps from one value to the next.
void LoadNoCurrentRecord(AuditWriter& w, const QString& tableName, qint64 sample, const AuditTest& test)
{
    const QString table = AuditedResultTable(tableName);
    if (table.isEmpty() || sample == 0)
        return;
    audittrail::heading(w, table, test);
    const QString audit = table + QStringLiteral("Audit");
    // The columns are those of the audit copy, not of the results table, because the archive time
    // needed for the links is read from these same rows.
    const QStringList cols = ShownAuditColumns(audit);
    const QList<db::Row> copies =
        db::rows(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ? AND Code = ?").arg(audittrail::columnList(cols), audit)
                        + audittrail::newestFirst(),
                 {sample, test.code});
    for (const QString& col : cols) {
        // A single copy has nothing to be compared with, so all its columns are shown. With
        // several, a column is shown only if some copy differs from the newest; with none, only
        // the heading is written.
        bool shown = copies.size() == 1;
        for (int i = 1; i < copies.size() && !shown; ++i)
            shown = AuditValueOf(copies[i], audit, col).text != AuditValueOf(copies[0], audit, col).text;
        if (!shown)
            continue;
        WriteMarkup(w, QStringLiteral("<BOLD 1><COLOUR RED><SIZE 14><UNDERLINE 1>"));
        w.write(col + QLatin1Char('\n'));
        for (const db::Row& copy : copies) {
            WriteMarkup(w, QStringLiteral("<COLOUR BLACK><UNDERLINE 0><SIZE 14>"));
            // The stored value as it stands: a value holding "<" or ">" is text, never a format.
            w.write(QStringLiteral("   ") + AuditValueOf(copy, audit, col).text + QStringLiteral("   "));
            WriteMarkup(w, QStringLiteral("<SIZE 10>"));
            w.write(QStringLiteral("{"));
            const QDateTime archived = copy["ArchiveDateTime"].toDateTime();
            // The link identifies the whole copy by sample, code and archive time, so the links
            // beside different columns of one copy all restore the same row.
            w.writeLink(RetrieveText(archived), AuditLink{sample, test.code, archived});
            w.write(QStringLiteral("}\n"));
        }
    }
}

// Puts back the copy a link names, unless the sample is gone or already has a result for that
// code. The checks and the insert share one transaction, and the early returns inside it leave
// before the commit with nothing inserted.
RestoreOutcome RestoreDeletedResult(const QString& tableName, const AuditLink& link)
{
    const QString table = AuditedResultTable(tableName);
    const qint64 sample = link.sample;
    const QString& code = link.code;
    const QDateTime& archived = link.archived;
    if (table.isEmpty() || sample == 0 || !archived.isValid())
        return RestoreOutcome::NothingToRestore;
    // The link names its audit row to the second, as the copies are stamped.
    const QDateTime from(archived.date(), QTime(archived.time().hour(), archived.time().minute(),
                                                archived.time().second()));
    const QString cols = audittrail::columnList(audittrail::restoredColumns(table));
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // A result put back under a sample that maintenance removed would stand
    // validated and printed under no patient.
    if (!db::exists(c, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {sample}))
        return RestoreOutcome::SampleRemoved;
    // The hold comes before the look for an existing row, so keep that order: the answer has to
    // stay true until the insert. Coagulation holds by sample, the other tables by sample and
    // code, with the discipline taken from the first three letters: "BioResults" gives "Bio".
    if (audittrail::isCoag(table))
        results::holdSampleRows(c, table, sample);
    else
        results::holdResultCode(c, results::chemistry(table.left(3)), sample, code);
    if (db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Code = ?").arg(table), {sample, code}))
        return RestoreOutcome::AlreadyOnSample;
    // A link time of 10:15:30.400 is cut to 10:15:30, and copies from then up to, but not
    // including, 10:15:31 match. If several do, the order and LIMIT 1 pick the one written last.
    // The NOT EXISTS repeats the earlier check within the statement itself, which is why sample
    // and code are bound a second time.
    const qint64 n = db::exec(
        c,
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1Audit WHERE SampleID = ? AND Code = ? "
                       "AND ArchiveDateTime >= ? AND ArchiveDateTime < ? "
                       "AND NOT EXISTS (SELECT 1 FROM %1 WHERE SampleID = ? AND Code = ?)")
                .arg(table, cols)
            + audittrail::newestFirst() + QStringLiteral(" LIMIT 1"),
        {sample, code, from, from.addSecs(1), sample, code});
    tx.commit();
    // No row inserted means that no copy matched the link's second, or that the NOT EXISTS
    // condition stopped the insert.
    return n > 0 ? RestoreOutcome::Restored : RestoreOutcome::NothingToRestore;
}

} // namespace qv::statistics
