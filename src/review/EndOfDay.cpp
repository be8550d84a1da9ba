/*
 * Builds a department's end-of-day list for one day, validates blocks of listed samples, and lays
 * out the printed lines of that list and of the external one. The definitions read first decide
 * the test columns and the codes queried; each result read then fills its cells and is remembered
 * in the row's `shown`. Block validation takes those same rows back and compares `shown` with the
 * stored results before it writes, so rows must reach it as they were read. For printing, grid
 * cells become printed cells, columns are worked out over the printed rows, and each line is then
 * set on those columns.
 */
#include "review/EndOfDay.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basText.h"
#include "results/RangeFreeze.h"
#include "results/ResultSupport.h"

namespace qv::review {

namespace EndOfDayFile {

// Both day queries use this for a half-open range: from this midnight up to, but not including,
// that of the next day, so a time such as 23:59:59 still belongs to the day.
QDateTime dayStart(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

QString dateText(const db::Field& f, const QString& pattern)
{
    const QDateTime t = f.toDateTime();
    return t.isValid() ? Format(t, pattern) : QString();
}

} // namespace EndOfDayFile

using namespace EndOfDayFile;

// The prefix is put into the SQL text, since a table name cannot be a bound value. It comes from
// these fixed literals only, never from input.
QString eodPrefix(EodDept dept)
{
    switch (dept) {
    case EodDept::Biochemistry: return QStringLiteral("Bio");
    case EodDept::Immunology: return QStringLiteral("Imm");
    case EodDept::Endocrinology: return QStringLiteral("End");
    }
    return {};
}

QString eodResultsTable(EodDept dept)
{
    return eodPrefix(dept) + QStringLiteral("Results");
}

int eodPatientColumns(EodDept dept)
{
    return dept == EodDept::Biochemistry ? 6 : 5;
}

// The order here must match EodList::cells and the number must match eodPatientColumns, or the
// test cells shift against their headings.
QStringList eodPatientHeadings(EodDept dept)
{
    QStringList h{QStringLiteral("Run #"), QStringLiteral("Name"), QStringLiteral("D.o.B."), QStringLiteral("Ward"),
                  QStringLiteral("Clinician")};
    if (dept == EodDept::Biochemistry)
        h << QStringLiteral("Gp");
    return h;
}

QString eodListingTitle(EodDept dept)
{
    switch (dept) {
    case EodDept::Biochemistry: return QStringLiteral("End of day report for ");
    case EodDept::Immunology: return QStringLiteral("Immunology end of day report for ");
    case EodDept::Endocrinology: return QStringLiteral("Endocrinology end of day report for ");
    }
    return {};
}

// `row` counts from 0 in `rows` and must be in range. The test cells follow the patient cells
// directly, so `results` must hold one entry per test column, blanks included.
QStringList EodList::cells(EodDept dept, int row) const
{
    const EodRow& r = rows.at(row);
    QStringList c{r.sampleId, r.name, r.dob, r.ward, r.clinician};
    if (dept == EodDept::Biochemistry)
        c << r.gp;
    return c + r.results;
}

EodList readEndOfDay(EodDept dept, const QDate& day)
{
    EodList list;
    const QString prefix = eodPrefix(dept);
    // The definitions hold one row per age band and category: one pair each.
    const QList<db::Row> defs =
        db::rows(0, QStringLiteral("SELECT DISTINCT Code, ShortName FROM %1TestDefinitions WHERE Eod = 1 "
                                   "ORDER BY Code, ShortName")
                        .arg(prefix));
    QStringList codes;
    // A result's code to its short name, as the definitions name it.
    QHash<QString, QString> shortOf;
    for (const db::Row& d : defs) {
        const QString code = d[QStringLiteral("Code")].trimmed();
        const QString name = d[QStringLiteral("ShortName")].trimmed();
        // On biochemistry the first code of a short name, in code order, takes the column. With
        // codes 12 and 40 both named "Glu", 40 is skipped here and so is never queried.
        if (dept == EodDept::Biochemistry && list.tests.contains(name))
            continue;
        // One code can come with two short names, as DISTINCT works on the pair; it is still bound
        // only once.
        if (!codes.contains(code))
            codes << code;
        shortOf.insert(db::boundKey(code), name);
        list.tests << name;
    }
    // Leaves before the results are queried: without tests there are no codes, and the IN list
    // would be empty.
    if (list.tests.isEmpty())
        return list;

    const QString dayColumn = dept == EodDept::Biochemistry ? QStringLiteral("RunTime") : QStringLiteral("RunDate");
    // The values follow the order of the marks in the statement: the two day limits first, then
    // the codes.
    db::Params values{dayStart(day), dayStart(day.addDays(1))};
    for (const QString& c : codes)
        values << c;
    // A result of the day whose sample has no Demographics row is still reviewed,
    // with empty patient cells.
    const QString sql = QStringLiteral("SELECT R.SampleID, R.Code, R.Result, D.PatName, D.DoB, D.Ward, D.Clinician, D.GP "
                                       "FROM %1 R LEFT JOIN Demographics D ON D.SampleID = R.SampleID "
                                       "WHERE R.%2 >= ? AND R.%2 < ? AND R.Code IN (%3) "
                                       "ORDER BY R.SampleID, R.%2, R.Code")
                            .arg(eodResultsTable(dept), dayColumn, db::marks(codes.size()));
    // Per row, the code whose result each column shows.
    QList<QStringList> shownBy;
    // Each code as read, the columns its short name heads: worked out once per
    // code rather than for every result of the day.
    QHash<QString, QList<qsizetype>> columnsOf;
    // The columns by their place in the statement above.
    db::forEach(db::Cnxn(0), sql, values, [&](const db::Row& r) {
        const QString sample = r[0].trimmed();
        // The statement orders by sample, so comparing with the last row is enough to gather a
        // sample's results in one row.
        if (list.rows.isEmpty() || list.rows.last().sampleId != sample) {
            shownBy << QStringList();
            // `shownBy` grows in step with `list.rows`: the same index means the same sample in
            // both, and the same column within it.
            shownBy.last().resize(list.tests.size());
            EodRow row;
            row.sampleId = sample;
            row.name = r[3].toString();
            row.dob = dateText(r[4], QStringLiteral("dd/MM/yyyy"));
            row.ward = r[5].toString();
            row.clinician = r[6].toString();
            row.gp = r[7].toString();
            row.results.resize(list.tests.size());
            list.rows << std::move(row);
        }
        const QString code = r[1].trimmed();
        auto columns = columnsOf.constFind(code);
        if (columns == columnsOf.cend()) {
            const QString name = shortOf.value(db::boundKey(code), QStringLiteral("???"));
            QList<qsizetype> at;
            for (qsizetype i = 0; i < list.tests.size(); ++i)
                if (list.tests[i] == name)
                    at << i;
            columns = columnsOf.insert(code, at);
        }
        EodRow& last = list.rows.last();
        const db::Field& result = r[2];
        // A code with two results on the day keeps the later one, here and in the cell alike,
        // because the statement orders by time within the sample.
        last.shown.insert(code, result.value());
        for (const qsizetype i : *columns) {
            last.results[i] = result.toString();
            shownBy.last()[i] = code;
        }
        return true;
    });
    // Two codes of one short name fill the same columns: the result written
    // over by the other code's is on show nowhere, so a block validation
    // leaves it for its own tab.
    for (qsizetype k = 0; k < list.rows.size(); ++k)
        for (const QString& code : list.rows[k].shown.keys())
            if (!shownBy[k].contains(code))
                list.rows[k].shown.remove(code);
    return list;
}

// From row 5 dragged up to row 2 this gives 2, 3, 4, 5. When both are 0 the loop starts at 1 and
// ends at 0, so the answer is empty.
QList<int> blockRows(int currentRow, int selectionEndRow)
{
    QList<int> out;
    for (int r = std::max(1, std::min(currentRow, selectionEndRow)); r <= std::max(currentRow, selectionEndRow); ++r)
        out << r;
    return out;
}

QStringList blockValidate(EodDept dept, const QList<EodRow>& listed, const QString& userCode)
{
    EodBlockRun run;
    blockValidate(dept, listed, userCode, run);
    return run.changed;
}

// Each sample has its own transaction: hold its rows, compare, freeze the ranges, update, commit.
// `run` belongs to the caller, so what it holds survives an exception from a later sample.
void blockValidate(EodDept dept, const QList<EodRow>& listed, const QString& userCode, EodBlockRun& run)
{
    const QString table = eodResultsTable(dept);
    for (const EodRow& row : listed) {
        bool ok = false;
        const qint64 id = row.sampleId.trimmed().toLongLong(&ok);
        // A text that is no number counts as reached but appears in neither list.
        if (!ok) {
            ++run.reached;
            continue;
        }
        db::Transaction tx;
        db::Connection& c = tx.connection();
        results::holdSampleRows(c, table, id);
        // A row with nothing in `shown`, as the overload for plain sample numbers builds it, skips
        // both this comparison and the limit to listed codes below.
        if (!row.shown.isEmpty()) {
            // One read: does any listed result hold another value now?
            QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND (").arg(table);
            db::Params params{id};
            bool first = true;
            for (auto it = row.shown.cbegin(); it != row.shown.cend(); ++it) {
                sql += first ? QStringLiteral("(Code = ? AND NOT (") : QStringLiteral(" OR (Code = ? AND NOT (");
                // The code is bound before the values that appendSameAsLoaded adds, to match the
                // order of the marks. Two codes give ((Code = ? AND NOT (...)) OR (Code = ? AND
                // NOT (...))).
                params << it.key();
                db::appendSameAsLoaded(c.dialect(), QStringLiteral("Result"), it.value(), sql, params);
                sql += QStringLiteral("))");
                first = false;
            }
            sql += QLatin1Char(')');
            // One differing result is enough to pass over the whole sample, before its ranges are
            // frozen or anything is updated.
            if (db::exists(c, sql, params)) {
                run.changed << row.sampleId.trimmed();
                ++run.reached;
                continue;
            }
        }
        // What is validated keeps the ranges it was listed with.
        results::FreezeShownRanges(results::chemistry(eodPrefix(dept)), {id});
        // Only the results listed: one of another test or day, or stored in
        // a blank cell since, was never shown and waits for its own tab.
        QString sql = QStringLiteral("UPDATE %1 SET Valid = 1, Operator = ? WHERE SampleID = ? AND COALESCE(Valid, 0) = 0")
                          .arg(table);
        db::Params params{userCode, id};
        if (!row.shown.isEmpty()) {
            sql += QStringLiteral(" AND Code IN (%1)").arg(db::marks(int(row.shown.size())));
            for (auto it = row.shown.cbegin(); it != row.shown.cend(); ++it)
                params << it.key();
        }
        // Rows already valid do not match the update, so their Operator stays; a NULL in Valid
        // counts as not validated.
        db::exec(c, sql, params);
        tx.commit();
        // Noted only after the commit. If a statement or the commit raises, this sample is neither
        // in `validated` nor counted in `reached`.
        run.validated << row.sampleId.trimmed();
        ++run.reached;
    }
}

// `shown` stays empty in these rows, so nothing is compared and no sample can be refused as
// changed; that is why no list is returned.
void blockValidate(EodDept dept, const QStringList& sampleIds, const QString& userCode)
{
    QList<EodRow> rows;
    for (const QString& text : sampleIds) {
        EodRow r;
        r.sampleId = text;
        rows << r;
    }
    blockValidate(dept, rows, userCode);
}

// All four texts go into a single arg call, so a percent sign within a sample text is not taken
// for a place marker.
QString blockChangedText(const QStringList& samples, bool listReadAgain)
{
    return QStringLiteral("The results of %1 %2 were changed at another workstation after the list was read, so %3 "
                          "not validated. %4")
        .arg(samples.size() == 1 ? QStringLiteral("sample") : QStringLiteral("samples"),
             samples.join(QStringLiteral(", ")),
             samples.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"),
             listReadAgain ? QStringLiteral("The list now shows them as stored.")
                           : QStringLiteral("Fill the list again to see them."));
}

// The order of the two statements matters: the add methods keep the first entry of a key, so the
// lowest ListOrder wins, then the lowest Code.
ListingCodes ListingCodes::read()
{
    ListingCodes c;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Text FROM Wards ORDER BY ListOrder, Code")))
        c.addWard(r[QStringLiteral("Code")].toString(), r[QStringLiteral("Text")].toString());
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Text FROM Clinicians ORDER BY ListOrder, Code")))
        c.addClinician(r[QStringLiteral("Code")].toString(), r[QStringLiteral("Text")].toString());
    return c;
}

// If a ward with text "ICU" and code "W1" is added first, a later ward whose code is "ICU" does
// not take that key over: "ICU" still gives "W1".
void ListingCodes::addWard(const QString& code, const QString& text)
{
    // The first ward matching by either name keeps the key.
    for (const QString& k : {db::boundKey(text), db::boundKey(code)})
        if (!k.isEmpty() && !m_wards.contains(k))
            m_wards.insert(k, code.trimmed());
}

void ListingCodes::addClinician(const QString& code, const QString& text)
{
    const QString k = db::boundKey(text);
    if (!k.isEmpty() && !m_clinicians.contains(k))
        m_clinicians.insert(k, code.trimmed());
}

// The lookup must form its key with boundKey just as the add methods do; a text not found gives an
// empty string.
QString ListingCodes::wardCode(const QString& wardText) const
{
    return m_wards.value(db::boundKey(wardText));
}

QString ListingCodes::clinicianCode(const QString& clinicianText) const
{
    return m_clinicians.value(db::boundKey(clinicianText));
}

// Cutting comes first because leftJustified only pads. At width 5 "Glucose" becomes "Gluco" and
// "Na" gets three blanks.
QString fixedWidth(const QString& text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

void ColumnLine::at(int column, const QString& text)
{
    // Trailing blanks do not count as text, so a padded or empty field before this one does not
    // push it to the right.
    qsizetype inked = m_line.size();
    while (inked > 0 && m_line.at(inked - 1).isSpace())
        --inked;
    // One blank at least between a field and the next.
    const qsizetype from = inked > 0 ? std::max<qsizetype>(column - 1, inked + 1) : column - 1;
    // `from` counts from 0. After eight characters, column 10 gives max(9, 9) and the field starts
    // at column 10; after nine it gives max(9, 10) and starts at column 11. The truncation can
    // only remove trailing blanks, as `from` lies beyond the last inked character.
    m_line = m_line.leftJustified(from, QLatin1Char(' '), true) + text;
}

QStringList listingCells(const QStringList& cells, bool heading, const ListingCodes& codes)
{
    QStringList out{cells.value(0), cells.value(1), cells.value(2)};
    if (heading) {
        out << QStringLiteral("Ward") << QStringLiteral("Clin");
    } else {
        // Six characters and a blank fill the seven columns from ward (41) to clinician (48).
        out << codes.wardCode(cells.value(3)).left(6) << codes.clinicianCode(cells.value(4)).left(6);
    }
    // On biochemistry the sixth cell is the GP, printed as its text and not as a code; in the
    // other departments it is the first test.
    for (qsizetype i = 5; i < cells.size(); ++i)
        out << cells[i].trimmed();
    return out;
}

// The columns must be worked out from all rows printed together, heading included, so that they
// line up. The longest row sets their number: eight cells add 54, 60 and 66 to the five fixed
// ones, before roomyColumns adjusts them.
QList<int> listingColumns(const QList<QStringList>& printedRows)
{
    QList<int> columns{1, 10, 30, 41, 48};
    qsizetype cells = 5;
    for (const QStringList& row : printedRows)
        cells = std::max(cells, row.size());
    for (qsizetype k = 5; k < cells; ++k)
        columns << int(54 + 6 * (k - 5));
    return roomyColumns(columns, printedRows);
}

// Stops at the shorter of the two lists, so cells beyond the last column are not printed.
QString listingLine(const QStringList& printedCells, const QList<int>& columns)
{
    ColumnLine line;
    for (qsizetype k = 0; k < printedCells.size() && k < columns.size(); ++k)
        line.at(columns[k], printedCells[k]);
    return line.line();
}

// The columns fit this row alone, so lines made by separate calls need not line up with each
// other.
QStringList listingLines(const QStringList& cells, bool heading, const ListingCodes& codes)
{
    const QStringList printed = listingCells(cells, heading, codes);
    return {listingLine(printed, listingColumns({printed}))};
}

// The order must stay that of extHeadings, and extPrintLine picks its fields from it by position.
QStringList ExtRow::cells() const
{
    return {sampleId, patName, analyte, gp, ward, result, retDate};
}

QStringList extHeadings()
{
    return {QStringLiteral("Sample ID"), QStringLiteral("Patient Name"), QStringLiteral("Test Name"),
            QStringLiteral("GP"),        QStringLiteral("Ward"),         QStringLiteral("Result"),
            QStringLiteral("Return Date")};
}

// The inner join leaves out a referred test whose sample has no Demographics row, unlike the left
// join of readEndOfDay.
QList<ExtRow> readExternalDay(const QDate& day)
{
    QList<ExtRow> out;
    const QString sql = QStringLiteral("SELECT E.SampleID, D.PatName, E.Analyte, D.GP, D.Ward, E.Result, E.RetDate "
                                       "FROM ExtResults E INNER JOIN Demographics D ON D.SampleID = E.SampleID "
                                       "WHERE E.SentDate >= ? AND E.SentDate < ? ORDER BY E.SampleID, E.Analyte");
    db::forEach(db::Cnxn(0), sql, {dayStart(day), dayStart(day.addDays(1))}, [&](const db::Row& r) {
        ExtRow e;
        e.sampleId = r[QStringLiteral("SampleID")].trimmed();
        e.patName = r[QStringLiteral("PatName")].toString();
        e.analyte = r[QStringLiteral("Analyte")].toString();
        e.gp = r[QStringLiteral("GP")].toString();
        e.ward = r[QStringLiteral("Ward")].toString();
        e.result = r[QStringLiteral("Result")].toString();
        e.retDate = dateText(r[QStringLiteral("RetDate")], QStringLiteral("dd/MM/yyyy hh:mm"));
        out << e;
        return true;
    });
    return out;
}

QString extTotalCaption(int count)
{
    return QStringLiteral("Total records found: ") + QString::number(count);
}

QString extTitle(const QDate& listedDay)
{
    return QStringLiteral("External End of Day report for ") + Format(listedDay, QStringLiteral("dd/mmm/yyyy"));
}

// Each line is 107 characters long: 103 for the five fields and 4 bars. A missing cell prints as
// blanks, so the bars stay in place.
QString extPrintLine(const QStringList& cells)
{
    return fixedWidth(cells.value(0), 10) + QLatin1Char('|') + fixedWidth(cells.value(1), 20) + QLatin1Char('|') +
           fixedWidth(cells.value(2), 35) + QLatin1Char('|') + fixedWidth(cells.value(3), 20) + QLatin1Char('|') +
           fixedWidth(cells.value(4), 18);
}

} // namespace qv::review
