/*
 * Reads a sample's present and earlier rows and either writes them as a field-by-field history or
 * returns them as two plain grids. FillCurrent puts the current rows and the audit rows into one
 * list, newest first, and derives both the field summary and the change lines by comparing
 * neighbours in it. ReadArchive compares nothing: it returns the rows of a table and of its "Arc"
 * copy as text. Both turn fields into text through AuditValueOf, and both take table names only
 * from fixed lists before building SQL.
 */
#include "statistics/ArchiveViews.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "results/ResultSupport.h"
#include "statistics/AuditTrail.h"

namespace qv::statistics {

namespace archiveviews {

// One choice of the archive view. The captions repeat between results and repeats (7 and 8 are
// both "Blood Gas"), so only the index or the table tells two options apart.
struct Option {
    int index;
    const char* caption;
    const char* table;
};

// Biochemistry, endocrinology and immunology results have no option: the
// department buttons open their audit trail instead.
constexpr Option kOptions[] = {
    {0, "Demographics", "Demographics"}, {2, "Haematology", "HaemResults"}, {3, "Coagulation", "CoagResults"},
    {6, "Externals", "ExtResults"},      {7, "Blood Gas", "BgaResults"},    {8, "Blood Gas", "BgaRepeats"},
    {10, "Endocinology", "EndRepeats"},  {11, "Immunology", "ImmRepeats"},  {12, "Coagulation", "CoagRepeats"},
    {13, "Haematology", "HaemRepeats"},  {14, "Biochemistry", "BioRepeats"},
};

// The indexes have gaps, so this searches by value instead of using the index as a position; 1, 4,
// 5 and 9, for example, give null, which callers must test.
const Option* option(int index)
{
    for (const Option& o : kOptions)
        if (o.index == index)
            return &o;
    return nullptr;
}

QString columnList(const QStringList& cols)
{
    QStringList out;
    for (const QString& c : cols)
        out << db::ident(c);
    return out.join(QStringLiteral(", "));
}

// Pads or cuts to exactly the width, which keeps the columns aligned in fixed pitch: at width 25 a
// 10-character value gains 15 spaces and a 30-character one loses its last 5.
QString fixed(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// The archive time of a row as the change lines show it.
QString archivedAt(const db::Row& r)
{
    return r["ArchiveDateTime"].isNull() ? QString()
                                          : Format(r["ArchiveDateTime"].toDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
}

} // namespace archiveviews

// Returns the list's own spelling, never the caller's text, because the result is put into SQL as
// a table name.
QString ArchiveNewTable(const QString& tableName)
{
    if (tableName.trimmed().compare(QLatin1String("Demographics"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Demographics");
    return AuditedResultTable(tableName);
}

// Works on one list of rows in which index 0 is the state shown as current and each later index is
// an older state. The ordering of the two reads is what makes the comparisons below valid.
void FillCurrent(AuditWriter& w, const QString& tableName, const QString& sampleText, ArchiveShow show)
{
    w.setSize(12);
    if (sampleText.trimmed().isEmpty())
        return;
    const QString table = ArchiveNewTable(tableName);
    if (table.isEmpty())
        return;
    const QString audit = table + QStringLiteral("Audit");
    const QStringList cols = ShownAuditColumns(table);
    QList<db::Row> rows;
    QList<QString> auditTableOf; // the table each row was read from, for its column types
    if (const std::optional<qint64> sample = results::sampleNumber(sampleText)) {
        // The current rows first, then the audit rows newest first (those of
        // one second as the trigger appended them): the order is the row's
        // kind, never a time that an audit row could pass.
        rows = db::rows(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(archiveviews::columnList(cols), table),
                        {*sample});
        // Rows before this index came from the table itself and the rest from its audit copy; the
        // loop below records that for each row.
        const int current = rows.size();
        rows += db::rows(0,
                         QStringLiteral("SELECT %1, ArchivedBy, ArchiveDateTime FROM %2 WHERE SampleID = ? "
                                        "ORDER BY ArchiveDateTime DESC, %3 DESC")
                             .arg(archiveviews::columnList(cols), audit, db::Cnxn(0).dialect().rowIdentity()),
                         {*sample});
        for (int i = 0; i < rows.size(); ++i)
            auditTableOf << (i < current ? table : audit);
    }
    if (rows.isEmpty()) {
        w.write(QStringLiteral("No Current Record found.\n"));
        return;
    }
    auto value = [&](int row, const QString& col) { return AuditValueOf(rows[row], auditTableOf[row], col); };

    const QString op = value(0, QStringLiteral("Operator")).text;
    // Only a row with a DateTimeDemographics column can give an entry time; for other tables the
    // heading says "Unknown".
    const db::Field entered = rows[0].has(QStringLiteral("DateTimeDemographics"))
                                  ? rows[0][QStringLiteral("DateTimeDemographics")]
                                  : db::Field();
    const QDateTime at = entered.isNull() ? QDateTime() : entered.toDateTime();
    w.setBold(true);
    w.setColour(qint32(vbBlue));
    w.setUnderline(true);
    w.write(QStringLiteral("Current Record entered by ") + (op.isEmpty() ? QStringLiteral("Unknown") : op)
            + QStringLiteral(" at ")
            + (at.isValid() ? Format(at, QStringLiteral("dd/mm/yyyy hh:nn:ss"))
                            : QStringLiteral("Unknown") + QString(12, QLatin1Char(' ')))
            + QStringLiteral("\n\n"));
    w.setUnderline(false);

    QStringList changedCols;
    for (const QString& col : cols) {
        // A field counts as changed when any older row differs from row 0, even if it was later
        // set back: 5, 7, 5 is a change. Null and empty text compare equal here, since both have
        // empty text.
        const QString first = value(0, col).text;
        bool changed = false;
        for (int i = 1; i < rows.size() && !changed; ++i)
            changed = value(i, col).text != first;
        if (changed)
            changedCols << col;
        if (!changed && show == ArchiveShow::OnlyChanges)
            continue;
        w.setFixedPitch(true);
        w.setBold(true);
        w.setColour(qint32(vbBlue));
        w.setSize(12);
        w.write(archiveviews::fixed(col, 20));
        if (changed) {
            w.setColour(qint32(vbRed));
            w.write(archiveviews::fixed(first, 25) + QStringLiteral(" See below for changes"));
        } else {
            w.write(archiveviews::fixed(first, 25));
        }
        w.write(QStringLiteral("\n"));
    }
    w.setFixedPitch(false);

    w.write(QStringLiteral("\n\n"));
    w.setSize(16);
    w.setColour(qint32(vbBlack));
    w.write(QString(40, QLatin1Char('-')) + QStringLiteral("\n"));
    w.write(QStringLiteral("Audit Records:\n"));
    if (rows.size() == 1) {
        w.write(QStringLiteral("No Changes Made"));
        return;
    }
    for (int c = 0; c < changedCols.size(); ++c) {
        const QString& col = changedCols[c];
        // Holds the value that replaced the one being looked at. With values 7, 5, 5, 3 from
        // newest to oldest, row 1 writes "5 to 7", row 2 is skipped as equal, and row 3 writes "3
        // to 5", each with its own row's archive time and user.
        QString later = value(0, col).text;
        bool written = false;
        for (int i = 1; i < rows.size(); ++i) {
            const AuditValue v = value(i, col);
            if (v.text == later)
                continue;
            if (!written) {
                w.write(QStringLiteral("\n"));
                w.setBold(true);
                w.setColour(qint32(vbBlue));
                w.setSize(12);
                w.setUnderline(true);
                w.write(col + QStringLiteral("\n"));
                written = true;
            }
            w.setSize(12);
            w.setColour(qint32(vbBlack));
            w.write(archiveviews::archivedAt(rows[i]) + QLatin1Char(' '));
            w.setColour(qint32(vbBlue));
            w.write(rows[i][QStringLiteral("ArchivedBy")].trimmed());
            w.setColour(qint32(vbBlack));
            w.write(QStringLiteral(" Changed "));
            w.setColour(qint32(vbRed));
            w.setBold(true);
            // A field that held no value at all shows nothing; an empty text shows as blank.
            w.write(v.null ? QString() : v.text.isEmpty() ? QStringLiteral("<Blank> ") : v.text);
            w.setColour(qint32(vbBlack));
            w.setBold(false);
            w.write(QStringLiteral(" to "));
            w.setBold(true);
            w.setColour(qint32(vbRed));
            w.write((later.isEmpty() ? QStringLiteral("<Blank>") : later) + QStringLiteral("\n"));
            later = v.text;
        }
        if (c == changedCols.size() - 1 && written)
            w.write(QStringLiteral("\n"));
    }
}

QString ArchiveOptionTable(int index)
{
    const archiveviews::Option* o = archiveviews::option(index);
    return o ? QString::fromLatin1(o->table) : QString();
}

QString ArchiveOptionCaption(int index)
{
    const archiveviews::Option* o = archiveviews::option(index);
    return o ? QString::fromLatin1(o->caption) : QString();
}

bool ArchiveOptionIsRepeat(int index)
{
    return index == 8 || (index >= 10 && index <= 14);
}

ArchiveRows ReadArchive(const QString& tableName, qint64 sample)
{
    QString table;
    // Only tables with an option match, so BioResults, EndResults and ImmResults leave the name
    // empty and give an empty answer.
    for (const archiveviews::Option& o : archiveviews::kOptions)
        if (tableName.trimmed().compare(QLatin1String(o.table), Qt::CaseInsensitive) == 0)
            table = QLatin1String(o.table);
    const QString arc = QStringLiteral("Arc") + table;
    // A missing archive copy empties the whole answer, the current rows included.
    if (table.isEmpty() || !db::tableExists(db::Cnxn(0), arc))
        return {};
    auto read = [&](const QString& t) {
        ArchiveGrid g;
        // Each grid takes the columns declared for its own table, so the two need not have the
        // same columns. DefIndex stays in, unlike in FillCurrent.
        g.columns = DeclaredColumns(t);
        for (const db::Row& r :
             db::rows(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(archiveviews::columnList(g.columns), t),
                      {sample})) {
            QStringList cells;
            for (const QString& c : g.columns)
                cells << AuditValueOf(r, t, c).text;
            g.rows << cells;
        }
        return g;
    };
    ArchiveRows out;
    out.current = read(table);
    out.archive = read(arc);
    return out;
}

} // namespace qv::statistics
