/*
 * Shows how a sample's stored rows changed, by comparing its current rows with the copies in the
 * matching `...Audit` tables. One fixed list ties an option number to its caption, table and key
 * columns, and the functions that take an option rely on positions in it. LoadAudit turns the
 * typed number into the stored one, reads current rows and copies, and walks each column back
 * through time into the report writer. AuditOptionStates counts rows so the viewer can mark its
 * options, and the history grids list whole isolate and sensitivity rows instead of differences.
 * Table and column names are checked against the declared schema, which also tells which values
 * are dates.
 */
#include "microreports/ChangeHistory.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/schema/Schema.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "micro/basMicro.h"
#include <cmath>

namespace qv {

namespace changehistory {

// `table` is the base name, to which "Audit" is added for the copies.
struct AuditedTable {
    const char* caption;
    const char* table;
    // The columns besides SampleID that pick out one current row and its copies.
    QStringList keys;
};

// The position in this list is the option number. The case labels in `qualifier` and `SemenOption`
// repeat these positions, so inserting or moving an entry means changing them too, and
// `AuditOptionCount` must not exceed the length.
const QList<AuditedTable>& auditedTables()
{
    // Built once and kept, so the reference LoadAudit holds to an entry stays valid.
    static const QList<AuditedTable> list{
        {"Faeces", "Faeces", {}},
        {"Site Details", "MicroSiteDetails", {"Site"}},
        {"Urine", "Urine", {}},
        {"Generic", "GenericResults", {"TestName"}},
        {"Isolates", "Isolates", {"IsolateNumber"}},
        {"Sensitivities", "Sensitivities", {"IsolateNumber", "AntibioticCode"}},
        {"Urine Requests", "UrineRequests", {}},
        {"Faecal Requests", "FaecalRequests", {}},
        {"Identification", "UrineIdent", {}},
        {"Demographics", "Demographics", {}},
        {"Comments", "Observations", {"Discipline"}},
        {"Semen", "SemenResults", {}},
    };
    return list;
}

constexpr int SemenOption = 11;

const db::schema::Table& declared(const QString& table)
{
    // `fail` must not return, because the pointer is dereferenced right after it.
    const db::schema::Table* t = db::schema::find(table);
    if (!t)
        qv::fail(QStringLiteral("No table ") + table);
    return *t;
}

bool isDateColumn(const db::schema::Table& t, const QString& column)
{
    const db::schema::Column* c = t.column(column);
    return c && c->type == db::schema::Type::DateTime;
}

// A stored value as the screens write it: dates in the general form.
QString valueText(const db::Row& row, const db::schema::Table& t, const QString& column)
{
    // A missing column, a null and an empty text all come out as empty text, so going from one to
    // another never counts as a change.
    if (!row.has(column))
        return QString();
    const db::Field f = row[column];
    if (f.isNull())
        return QString();
    if (isDateColumn(t, column))
        return Format(f.toDateTime());
    return f.toString();
}

bool sameKey(const db::Row& a, const db::Row& b, const db::schema::Table& t, const QStringList& keys)
{
    // With no key columns the loop does not run and every copy of the sample matches the row.
    for (const QString& k : keys) {
        const db::schema::Column* c = t.column(k);
        const bool number = c && (c->type == db::schema::Type::Integer || c->type == db::schema::Type::BigInt);
        // Whole-number keys are compared as numbers; other keys, and those the schema does not
        // know, are compared as text after `boundKey` on both sides.
        if (number ? a[k].toLongLong() != b[k].toLongLong() : db::boundKey(a[k].toString()) != db::boundKey(b[k].toString()))
            return false;
    }
    return true;
}

QString qualifier(int option, const db::Row& row)
{
    auto in = [](const QString& s) -> QString { return QLatin1Char('(') + s + QLatin1Char(')'); };
    // The labels are positions in `auditedTables`. The result tells apart the rows of a table that
    // holds several for one sample: antibiotic "X" on isolate 2 gives "(X  2)". Other options get
    // an empty text.
    switch (option) {
    case 1:
        return in(row["Site"].trimmed());
    case 3:
        return in(row["TestName"].trimmed());
    case 4:
        return in(row["OrganismName"].trimmed());
    case 5:
        return in(row["Antibiotic"].trimmed() + QStringLiteral("  ") + row["IsolateNumber"].trimmed());
    case 10:
        return in(row["Discipline"].trimmed());
    default:
        return QString();
    }
}

// The walk never compares the audit trigger's own bookkeeping.
bool walked(const QString& column)
{
    const QString u = column.toUpper();
    return u != QLatin1String("ARCHIVEOPERATOR") && u != QLatin1String("DATETIMEOFARCHIVE") && u != QLatin1String("ROWGUID");
}

// A value stored as "value|fore|back" shows its value alone.
QString shown(const QString& trimmed)
{
    // Expects text already trimmed, as LoadAudit passes it; a value of blanks alone would
    // otherwise miss the "<Blank> " wording.
    return trimmed.isEmpty() ? QStringLiteral("<Blank> ") : LeftOfBar(trimmed);
}

void changeLine(ReportWriter& w, const db::Row& copy, const QString& old, const QString& newer)
{
    // Time and user come from the copy that holds the old value, since that copy was made when the
    // value was replaced. Old 5 and newer 7 read as time, user, " Changed 5 to 7".
    w.AddFormattedText(Format(copy["ArchiveDateTime"].toDateTime()) + QLatin1Char(' '), 12, false, false, false, vbBlack);
    w.AddFormattedText(copy["ArchivedBy"].toString(), 12, false, false, false, vbRed);
    w.AddFormattedText(QStringLiteral(" Changed "), 12, false, false, false, vbBlack);
    w.AddFormattedText(shown(old), 12, true, false, false, vbGreen);
    w.AddFormattedText(QStringLiteral(" to "), 12, false, false, false, vbBlack);
    w.AddFormattedText(shown(newer) + QLatin1Char('\n'), 12, true, false, false, vbBlack);
}

QString orderOfKeys(const QStringList& keys)
{
    // The query fixes SampleID, so in effect the key columns set the order in which LoadAudit
    // reports the rows.
    QStringList cols{QStringLiteral("SampleID")};
    for (const QString& k : keys)
        cols << db::ident(k);
    return QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", "));
}

QList<QStringList> gridRows(const QString& table, const QStringList& fields, HistoryGrid grid, qint64 stored,
                            const QString& order)
{
    const bool archive = grid == HistoryGrid::Archive;
    // `table` arrives with its suffix already added, so the "Repeats" and "Audit" tables must be
    // declared in the schema themselves.
    const db::schema::Table& t = declared(table);
    QStringList cols = fields;
    // These two cells match the two extra headings that the heading functions add for the archive
    // grid.
    if (archive)
        cols << QStringLiteral("ArchivedBy") << QStringLiteral("ArchiveDateTime");
    // The archive time comes last in the order, so the copies of one isolate or antibiotic run
    // oldest first, the reverse of LoadAudit.
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" WHERE SampleID = ? ORDER BY ") + order +
                        (archive ? QStringLiteral(", ArchiveDateTime") : QString()),
                 {stored});
    QList<QStringList> out;
    for (const db::Row& r : rows) {
        QStringList cells;
        for (const QString& c : cols)
            cells << valueText(r, t, c);
        out << cells;
    }
    return out;
}

QString gridTable(const QString& base, HistoryGrid grid)
{
    switch (grid) {
    case HistoryGrid::Current:
        return base;
    case HistoryGrid::Repeats:
        return base + QStringLiteral("Repeats");
    case HistoryGrid::Archive:
        break;
    }
    return base + QStringLiteral("Audit");
}

} // namespace changehistory

qint64 StoredHistoryNumber(const QString& typed, double offset)
{
    // Val and the offset work in doubles, and rounding gives the nearest whole number instead of
    // cutting off a fraction. Typed "1234" with an offset of 1000 would give 2234.
    return qint64(std::llround(Val(typed.trimmed()) + offset));
}

QString AuditOptionCaption(int option)
{
    // The range check keeps the list from being indexed outside its bounds; an unknown option such
    // as -1 gets empty text.
    return option >= 0 && option < AuditOptionCount ? QString::fromLatin1(changehistory::auditedTables()[option].caption) : QString();
}

QString AuditOptionTable(int option)
{
    return option >= 0 && option < AuditOptionCount ? QString::fromLatin1(changehistory::auditedTables()[option].table) : QString();
}

int AuditOptionOfTable(const QString& table)
{
    // Undoes AuditOptionTable, ignoring case and outer blanks. The -1 for no match can be passed
    // on: the caption is then empty and LoadAudit writes no text.
    for (int i = 0; i < AuditOptionCount; ++i)
        if (AuditOptionTable(i).compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

double AuditOffset(int option, bool semenSample)
{
    // For a semen sample all options use the semen offset. Otherwise only the "Semen" option does,
    // so the options of one sample may look under two different stored numbers.
    return semenSample || option == changehistory::SemenOption ? SEMENOFFSET() : MICROOFFSET();
}

QList<HistoryOptionState> AuditOptionStates(const QString& typed, bool semenSample)
{
    QStringList counts;
    db::Params params;
    // Each option adds two counts, audit table first, and two parameters in the same order. The
    // results are read back by position below, so option 3 is found in columns 6 and 7.
    for (int i = 0; i < AuditOptionCount; ++i) {
        const QString table = AuditOptionTable(i);
        const qint64 stored = StoredHistoryNumber(typed, AuditOffset(i, semenSample));
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1Audit WHERE SampleID = ?) AS a%2").arg(table).arg(i)
               << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE SampleID = ?) AS t%2").arg(table).arg(i);
        params << stored << stored;
    }
    const QList<db::Row> r = db::rows(0, QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), params);
    QList<HistoryOptionState> out;
    for (int i = 0; i < AuditOptionCount; ++i) {
        // Copies outrank current rows: an option with both is marked as having changes.
        if (r.isEmpty())
            out << HistoryOptionState::Disabled;
        else if (r.first()[2 * i].toLongLong() > 0)
            out << HistoryOptionState::Changes;
        else if (r.first()[2 * i + 1].toLongLong() > 0)
            out << HistoryOptionState::Rows;
        else
            out << HistoryOptionState::Disabled;
    }
    return out;
}

void LoadAudit(ReportWriter& w, int option, const QString& typed, bool semenSample)
{
    using namespace changehistory;
    w.setSize(12);
    // A blank number must stop here, since it would otherwise read as zero and become the offset
    // itself.
    if (typed.trimmed().isEmpty() || option < 0 || option >= AuditOptionCount)
        return;
    const AuditedTable& audited = auditedTables()[option];
    const db::schema::Table& t = declared(QString::fromLatin1(audited.table));
    const qint64 stored = StoredHistoryNumber(typed, AuditOffset(option, semenSample));

    // The heading shows the number as typed, while the reads use the stored number with its
    // offset.
    w.AddFormattedText(QStringLiteral("SampleID: ") + typed + QLatin1Char('\n'), 16, true, false, false, vbBlack);
    w.AddFormattedText(QStringLiteral("Audit Trail for "), 16, true, false, true, vbBlack);
    w.AddFormattedText(t.name + QStringLiteral("\n\n"), 16, true, false, true, vbRed);
    // Plain `write` calls carry no format of their own, so the heading's underline and size are
    // undone before the body.
    w.setUnderline(false);
    w.setSize(12);

    const QList<db::Row> current =
        db::rows(0, QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" WHERE SampleID = ?") + orderOfKeys(audited.keys),
                 {stored});
    if (current.isEmpty()) {
        w.write(QStringLiteral("No Current Record found.\n"));
        // The walk starts from a current value, so without a current row it ends here even if
        // copies exist.
        return;
    }
    // Copies made within one second keep the order they were made in.
    const QList<db::Row> copies =
        db::rows(0, QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral("Audit WHERE SampleID = ? ORDER BY ArchiveDateTime DESC, ") +
                        db::Cnxn(0).dialect().rowIdentity() + QStringLiteral(" DESC"),
                 {stored});

    bool anyCopy = false;
    for (const db::Row& row : current) {
        // Points into `copies`, which stays unchanged until the function ends, and keeps its
        // newest-first order, which the walk below depends on.
        QList<const db::Row*> mine;
        for (const db::Row& c : copies)
            if (sameKey(row, c, t, audited.keys))
                mine << &c;
        anyCopy = anyCopy || !mine.isEmpty();
        const QString heading = qualifier(option, row);
        // Columns are the outer loop, so the changes of one field stand together under one heading
        // instead of being mixed by time.
        for (const db::schema::Column& col : t.columns) {
            if (!walked(col.name))
                continue;
            // Starts as the current value and then moves back in time. With a current 7 and copies
            // 7, 5, 5, 3 from the newest, the lines read "5 to 7" and "3 to 5"; the equal
            // neighbours give none.
            QString newer = valueText(row, t, col.name).trimmed();
            bool headed = false;
            for (const db::Row* copy : mine) {
                const QString old = valueText(*copy, t, col.name).trimmed();
                if (old == newer)
                    continue;
                // The heading waits for the first difference, so a field that never changed leaves
                // neither a heading nor a blank line.
                if (!headed) {
                    w.AddFormattedText(col.name + QStringLiteral("    ") + heading + QLatin1Char('\n'), 12, true, false, false,
                                       vbBlue);
                    headed = true;
                }
                changeLine(w, *copy, old, newer);
                // The next older copy must be compared with this value, not with the current one,
                // or each line would end in today's value.
                newer = old;
            }
            if (headed)
                w.write(QStringLiteral("\n"));
        }
    }
    // Rests on whether any copy matched a current row, not on how many lines were written.
    if (!anyCopy)
        w.AddFormattedText(QStringLiteral("No Changes Made.\n"), 12, true, false, false, vbRed);
}

QList<QStringList> IsolateHistoryRows(qint64 stored, HistoryGrid grid)
{
    // The fields must stay in the order of IsolateHistoryHeadings, because cells and headings are
    // matched by position alone.
    return changehistory::gridRows(changehistory::gridTable(QStringLiteral("Isolates"), grid),
                                   {"IsolateNumber", "OrganismGroup", "OrganismName", "Qualifier"}, grid, stored,
                                   QStringLiteral("IsolateNumber"));
}

QList<QStringList> SensitivityHistoryRows(qint64 stored, HistoryGrid grid)
{
    // Thirteen fields for the thirteen headings of SensitivityHistoryHeadings, in the same order;
    // a field added here needs its heading there.
    return changehistory::gridRows(changehistory::gridTable(QStringLiteral("Sensitivities"), grid),
                                   {"IsolateNumber", "AntibioticCode", "Result", "Report", "CPOFlag", "Rundate",
                                    "RunDateTime", "RSI", "UserName", "Forced", "Secondary", "Valid", "AuthoriserCode"},
                                   grid, stored, QStringLiteral("IsolateNumber, AntibioticCode"));
}

QString IsolateHistoryHeadings(HistoryGrid grid)
{
    // Bars part the columns, and the mark before each caption sets its alignment.
    QString h = QStringLiteral("^Isolate # |<Organism Group           |<Organism Name             |<Qualifier              ");
    if (grid == HistoryGrid::Archive)
        h += QStringLiteral("|<Archived By |<Archived Time ");
    return h;
}

QString SensitivityHistoryHeadings(HistoryGrid grid)
{
    QString h = QStringLiteral("^Isolate # |<AB Code  |<Result  |<Report |<CPO |<Run Date |<Run Date Time |<RSI |<User Code "
                               "|<Forced |<Secondary |<Valid|<Auth Code  ");
    if (grid == HistoryGrid::Archive)
        h += QStringLiteral("|<Archived By |<Archived Time ");
    return h;
}

} // namespace qv
