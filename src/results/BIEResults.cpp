/*
 * Holds a list of results and moves it between the records and the department's Results and
 * Repeats tables. Load reads one sample with a single statement that joins definitions, frozen
 * ranges and list texts. LoadEach reads many samples in batches, matches the definitions in memory
 * and sorts to the same print order, so a change to the matching, the defaults or the order in one
 * belongs in the other as well. Save writes a whole list in one transaction and chooses between
 * the two tables for each record. Public loads, saves and removals run inside trap, and fail
 * leaves them early.
 */
#include "results/BIEResults.h"
#include "results/RangeFreeze.h"
#include "results/ResultDefinitions.h"
#include "frame/core/DefIndex.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "results/ResultSupport.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv {

using namespace results;

namespace {

namespace bieresults {
const QString kModule = QStringLiteral("BIEResults");
} // namespace bieresults

// The limit columns of a definition row for the patient's sex.
struct SexColumns {
    // These names are put into the statement text itself, not bound as values, so they have to
    // stay fixed literals. Being literals, they also outlive the struct that points to them.
    const char* low;
    const char* high;
    const char* flagLow;
    const char* flagHigh;
};

SexColumns sexColumns(const QString& initial)
{
    // The match is exact: only a capital M or F picks a single sex's columns, and a lower-case
    // letter falls through to the mixed pair.
    if (initial == QLatin1String("M"))
        return {"MaleLow", "MaleHigh", "FlagMaleLow", "FlagMaleHigh"};
    if (initial == QLatin1String("F"))
        return {"FemaleLow", "FemaleHigh", "FlagFemaleLow", "FlagFemaleHigh"};
    // Any other sex, or none: the widest pair.
    return {"FemaleLow", "MaleHigh", "FlagFemaleLow", "FlagMaleHigh"};
}

namespace bieresults {
// The row filter of a load: v and p are 1 (only set), 2 (only clear) or anything else (either).
QString filterClause(int v, int p)
{
    // Each piece starts with AND, so the text can only follow an existing condition. A null flag
    // counts as clear through COALESCE. With v = 2 and p = 1 the result keeps rows that are
    // printed and not valid; with 0 and 0 it is empty and nothing is filtered.
    QString f;
    if (p == 1)
        f += QStringLiteral(" AND COALESCE(R.Printed, 0) <> 0");
    else if (p == 2)
        f += QStringLiteral(" AND COALESCE(R.Printed, 0) = 0");
    if (v == 1)
        f += QStringLiteral(" AND COALESCE(R.Valid, 0) <> 0");
    else if (v == 2)
        f += QStringLiteral(" AND COALESCE(R.Valid, 0) = 0");
    return f;
}
} // namespace bieresults

// Definition rows that count for a result: not a retired version (InUse 0
// with ActiveToDate set; blood gas keeps no versions). A test switched out of
// use still shows its results.
QString currentDefinition(Chemistry dept, const QString& alias)
{
    if (dept == Chemistry::Bga)
        return QString();
    // Both signs are needed to drop a row: InUse 0 with no ActiveToDate is a test merely switched
    // off and stays, and so does a row in use that carries a date. The alias lets the same test
    // serve the outer definition and the one in the subquery.
    return QStringLiteral(" AND NOT (COALESCE(%1.InUse, 0) = 0 AND %1.ActiveToDate IS NOT NULL)").arg(alias);
}

double orDefault(const db::Field& f, double whenEmpty)
{
    // Only an empty field takes the default; a stored 0 is a real limit and is kept as 0.
    return f.isEmpty() ? whenEmpty : f.toDouble();
}

namespace bieresults {
// A stored date as the records carry it: "dd/mm/yyyy", with " hh:mm" (24 hours) when asked.
QString dateText(const db::Field& f, bool withTime)
{
    const auto [d, t] = f.toDateAndTime();
    if (!d.isValid())
        return QString();
    // Years outside 0 to 9999 do not fit the four digits written below, so they go through the
    // general formatter.
    if (d.year() < 0 || d.year() > 9999)
        return QDateTime(d, t).toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
    // Written digit by digit: the general date formatter costs more than the rest of the record.
    QString out(withTime ? 16 : 10, Qt::Uninitialized);
    // The string starts uninitialised, so every place must be written: 2+1+2+1+4 makes the 10 of a
    // date, and 1+2+1+2 more makes the 16 with a time. A change of layout has to change the length
    // too.
    QChar* c = out.data();
    auto put = [&](int value, int digits) {
        // Fills the field from its last digit backwards, which pads with zeros: 7 in two digits
        // gives "07". The cursor then moves past the field, ready for the separator.
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            c[i] = QLatin1Char(char('0' + value % 10));
        c += digits;
    };
    put(d.day(), 2);
    *c++ = QLatin1Char('/');
    put(d.month(), 2);
    *c++ = QLatin1Char('/');
    put(d.year(), 4);
    if (withTime) {
        *c++ = QLatin1Char(' ');
        put(t.hour(), 2);
        *c++ = QLatin1Char(':');
        put(t.minute(), 2);
    }
    return out;
}
} // namespace bieresults

// The range a result without a frozen one is shown with: the limits of its
// definition row for the patient's sex (sexColumns), as freezing will keep them.
void showDefinitionRange(BIEResult& rec, const db::Field& low, const db::Field& high, const db::Field& flagLow,
                         const db::Field& flagHigh, const db::Field& plausibleLow, const db::Field& plausibleHigh)
{
    // The stand-by limits, 0 below and 9999 above, are the same ones the load statements use for a
    // missing DefIndex row, so an empty limit reads alike from either source.
    rec.Low = frozenLimit(orDefault(low, 0));
    rec.High = frozenLimit(orDefault(high, 9999));
    rec.FlagLow = frozenLimit(orDefault(flagLow, 0));
    rec.FlagHigh = frozenLimit(orDefault(flagHigh, 9999));
    rec.PlausibleLow = frozenLimit(orDefault(plausibleLow, 0));
    rec.PlausibleHigh = frozenLimit(orDefault(plausibleHigh, 9999));
}

} // namespace

// The list shares the record with the caller, so changes made through the returned pointer show in
// the list. A null record is taken as well; Save skips it.
BIEResultPtr BIEResults::Add(BIEResultPtr record)
{
    m_items.append(record);
    return record;
}

// Positions count from 1: Item(1) is the first record, and 0 or anything beyond the count gives
// null rather than an error.
BIEResultPtr BIEResults::Item(int position) const
{
    if (position < 1 || position > m_items.size())
        return nullptr;
    return m_items.at(position - 1);
}

// Unlike Item, a position outside the list is an error here. The records after the removed one
// move down by one, so a loop that removes several should run from the last position to the first.
void BIEResults::RemoveItem(int position)
{
    trap(bieresults::kModule, QStringLiteral("RemoveItem"), [&] {
        if (position < 1 || position > m_items.size())
            fail(QStringLiteral("Invalid procedure call or argument"));
        m_items.removeAt(position - 1);
    });
}

// Gives no value, rather than an empty list, when the sample number cannot be read or no row
// matches. The result is assigned as the very last step, so a load stopped by an error never hands
// out part of a list.
std::optional<BIEResults> BIEResults::Load(const QString& Discipline, const QString& SampleID, const QString& ResultOrRepeat,
                                           int v, int p, int cn, const QString& Cat, const QString& RunDate,
                                           const Patient* patient)
{
    Q_UNUSED(RunDate)
    std::optional<BIEResults> out;
    trap(bieresults::kModule, QStringLiteral("Load"), [&] {
        const std::optional<qint64> sample = sampleNumber(SampleID);
        if (!sample)
            return;
        const Chemistry dept = chemistry(Discipline);
        const QString pre = prefix(dept);
        // The word becomes part of a table name, so only the two known ones, in any case and with
        // spaces around them, are let through; anything else stops the load before a statement is
        // built.
        QString word;
        if (ResultOrRepeat.trimmed().compare(QLatin1String("Results"), Qt::CaseInsensitive) == 0)
            word = QStringLiteral("Results");
        else if (ResultOrRepeat.trimmed().compare(QLatin1String("Repeats"), Qt::CaseInsensitive) == 0)
            word = QStringLiteral("Repeats");
        else
            fail(QStringLiteral("Neither results nor repeats: \"%1\"").arg(ResultOrRepeat));
        const QString table = pre + word;
        // Biochemistry and blood gas definitions carry the empty category.
        const QString category = (dept == Chemistry::Bio || dept == Chemistry::Bga) ? QString() : Cat;
        db::Connection& c = db::Cnxn(cn);
        // The patient's age chooses the definitions' band (bound into the results
        // statement: the server plans it far better than an age worked out inside
        // it) and freezes a range not yet frozen.
        const QDate today = QDate::currentDate();
        // A patient handed in by the caller spares the read of the demographics. The age and sex
        // used below then come from that patient, so it must be the one this sample belongs to.
        const Patient pt = patient ? *patient : patientOf(c, *sample, today);
        const bool imm = dept == Chemistry::Imm;
        // The definition's limits of the patient's sex, for a range not yet frozen.
        const SexColumns sx = sexColumns(pt.sexInitial);

        // The join to the definitions is an inner one: a result with no definition for its code,
        // sample type, category and age is not listed. The frozen range and the texts are left
        // joins, so a result without them still appears. Where sites A and B both define a test
        // and A is read, B's row is dropped; if only B defines it, B's row serves.
        const QString sql =
            QStringLiteral("SELECT COALESCE(R.DefIndex, 0) AS DefIndex, COALESCE(X.NormalLow, 0) AS Low, "
                           "COALESCE(X.NormalHigh, 9999) AS High, COALESCE(X.FlagLow, 0) AS FlagLow, "
                           "COALESCE(X.FlagHigh, 9999) AS FlagHigh, COALESCE(X.PlausibleLow, 0) AS PlausibleLow, "
                           "COALESCE(X.PlausibleHigh, 9999) AS PlausibleHigh, D.LongName, D.ShortName, D.DoDelta, "
                           "D.DeltaLimit, D.CheckTime, D.Printable, D.DP, D.PrintPriority, R.SampleID, R.Code, R.Result, "
                           "COALESCE(R.Valid, 0) AS Valid, COALESCE(R.Printed, 0) AS Printed, R.RunTime, R.RunDate, "
                           "R.Operator, R.Flags, R.Units, R.SampleType, R.Analyser, R.Comment, R.PC%1, "
                           "U.Text AS UnitsText, T.Text AS SampleTypeText, %8 "
                           "FROM %2 R JOIN %3TestDefinitions D ON R.Code = D.Code "
                           "LEFT JOIN %3DefIndex X ON R.DefIndex = X.DefIndex "
                           // The texts of the units and sample type codes (one list row per code).
                           "LEFT JOIN Lists U ON U.ListType = 'UN' AND U.Code = R.Units "
                           "LEFT JOIN Lists T ON T.ListType = 'ST' AND T.Code = R.SampleType "
                           "WHERE R.SampleID = ? AND D.Category = ? AND D.AgeFromDays <= %5 AND D.AgeToDays >= %5 "
                           "AND R.SampleType = D.SampleType%4%6 "
                           // One definition row per result: where two sites' rows hold the band, the read site's.
                           "AND NOT (COALESCE(D.Hospital, '') <> ? AND EXISTS (SELECT 1 FROM %3TestDefinitions O "
                           "WHERE O.Code = D.Code AND O.SampleType = D.SampleType AND O.Category = D.Category "
                           "AND O.AgeFromDays <= %5 AND O.AgeToDays >= %5 AND COALESCE(O.Hospital, '') = ?%7)) "
                           "ORDER BY D.PrintPriority NULLS LAST, R.Code, R.RunTime NULLS FIRST, R.RunDate NULLS FIRST")
                .arg(imm ? QStringLiteral(", D.PrnRR") : QString(), table, pre, bieresults::filterClause(v, p), QStringLiteral("?"),
                     currentDefinition(dept, QStringLiteral("D")), currentDefinition(dept, QStringLiteral("O")),
                     QStringLiteral("D.%1 AS DefLow, D.%2 AS DefHigh, D.%3 AS DefFlagLow, D.%4 AS DefFlagHigh, "
                                    "D.PlausibleLow AS DefPlausibleLow, D.PlausibleHigh AS DefPlausibleHigh")
                         .arg(QLatin1String(sx.low), QLatin1String(sx.high), QLatin1String(sx.flagLow),
                              QLatin1String(sx.flagHigh)));
        const QString siteName = HospName.at(size_t(cn));
        // The age is bound twice for each band test, once against the lower end and once against
        // the upper.
        const db::Params age{pt.ageDays};
        // The values must follow the question marks in the order of the text: sample, category,
        // age twice, the site the row may differ from, age twice for the subquery, and the site
        // looked for there.
        const auto rs = db::rows(c, sql, db::Params{*sample, category} + age + age + db::Params{siteName} + age + age
                                             + db::Params{siteName});

        // The columns' positions, found once for all rows.
        enum Col {
            // The order of these entries is the order of the names array below; an entry added or
            // moved in one must be added or moved in the other, or fields are read from the wrong
            // column. cCount stays last, as it sizes both arrays.
            cSampleID, cCode, cResult, cOperator, cUnits, cFlags, cSampleType, cShortName, cLongName, cAnalyser,
            cComment, cPC, cDefIndex, cRunDate, cRunTime, cValid, cPrinted, cLow, cHigh, cFlagLow, cFlagHigh,
            cPlausibleLow, cPlausibleHigh, cDP, cDoDelta, cDeltaLimit, cCheckTime, cPrintable, cUnitsText,
            cSampleTypeText, cDefLow, cDefHigh, cDefFlagLow, cDefFlagHigh, cDefPlausibleLow, cDefPlausibleHigh,
            cPrnRR, cCount
        };
        static const char* const names[cCount] = {
            "SampleID", "Code", "Result", "Operator", "Units", "Flags", "SampleType", "ShortName", "LongName", "Analyser",
            "Comment", "PC", "DefIndex", "RunDate", "RunTime", "Valid", "Printed", "Low", "High", "FlagLow", "FlagHigh",
            "PlausibleLow", "PlausibleHigh", "DP", "DoDelta", "DeltaLimit", "CheckTime", "Printable", "UnitsText",
            "SampleTypeText", "DefLow", "DefHigh", "DefFlagLow", "DefFlagHigh", "DefPlausibleLow", "DefPlausibleHigh",
            "PrnRR"};
        int at[cCount];
        // The positions are filled only when there is a row to take the names from; with no rows
        // the loop that uses them does not run either.
        if (!rs.isEmpty()) {
            const db::Row& first = rs.first();
            for (int k = 0; k < cCount; ++k) {
                at[k] = -1;
                const QLatin1String name(names[k]);
                for (int i = 0; i < first.count(); ++i)
                    if (first.name(i).compare(name, Qt::CaseInsensitive) == 0) {
                        at[k] = i;
                        break;
                    }
                // Only the Imm statement selects PrnRR, so its absence is accepted for the other
                // departments and its position stays -1. Any other missing column stops the load
                // here, before a row is read through a bad position.
                if (at[k] < 0 && (k != cPrnRR || imm))
                    fail(QStringLiteral("Item cannot be found in the collection corresponding to the requested name: %1")
                             .arg(name));
            }
        }

        BIEResults list;
        for (const db::Row& r : rs) {
            // Looks a field up by its found position. It must not be asked for cPrnRR unless the
            // department is Imm, since the position may be -1.
            auto f = [&](Col k) { return r[at[k]]; };
            auto rec = std::make_shared<BIEResult>();
            rec->SampleID = f(cSampleID).trimmed();
            rec->Code = f(cCode).trimmed();
            rec->Result = f(cResult).trimmed();
            rec->Operator = f(cOperator).trimmed();
            rec->Units = f(cUnits).trimmed();
            rec->Flags = f(cFlags).trimmed();
            rec->SampleType = f(cSampleType).trimmed();
            rec->ShortName = f(cShortName).trimmed();
            rec->LongName = f(cLongName).trimmed();
            rec->Analyser = f(cAnalyser).trimmed();
            rec->Comment = f(cComment).trimmed();
            rec->Pc = f(cPC).trimmed();
            rec->UnitsText = f(cUnitsText).trimmed();
            rec->SampleTypeText = f(cSampleTypeText).trimmed();
            rec->DefIndex = f(cDefIndex).toLongLong();
            rec->Rundate = bieresults::dateText(f(cRunDate), false);
            rec->RunTime = bieresults::dateText(f(cRunTime), true);
            // A set flag is kept as -1 and a clear one as 0. Code that tests these should compare
            // with 0, as Save does, not with 1.
            rec->Valid = f(cValid).toBool() ? -1 : 0;
            rec->Printed = f(cPrinted).toBool() ? -1 : 0;
            rec->Low = f(cLow).toDouble();
            rec->High = f(cHigh).toDouble();
            rec->FlagLow = f(cFlagLow).toDouble();
            rec->FlagHigh = f(cFlagHigh).toDouble();
            rec->PlausibleLow = f(cPlausibleLow).toDouble();
            rec->PlausibleHigh = f(cPlausibleHigh).toDouble();
            rec->Printformat = f(cDP).toInt();
            rec->DoDelta = f(cDoDelta).toBool();
            // An empty limit becomes 9999, while a stored 0 stays 0.
            rec->DeltaLimit = orDefault(f(cDeltaLimit), 9999);
            // An empty CheckTime counts as 1; a stored 0 is kept, so the two are not the same.
            rec->CheckTime = f(cCheckTime).isEmpty() ? 1 : f(cCheckTime).toInt();
            // A definition that does not say is printable.
            rec->Printable = f(cPrintable).isEmpty() || f(cPrintable).toBool();
            if (imm)
                rec->PrnRR = f(cPrnRR).isEmpty() || f(cPrnRR).toBool();

            // Only a result with no frozen range (DefIndex 0) takes the definition's limits, and
            // only when both birth date and sex are known, because the age picks the definition
            // row and the sex picks its columns. Otherwise the limits read above stay, which are 0
            // and 9999 where no DefIndex row was joined.
            if (rec->DefIndex == 0 && pt.dobKnown && !pt.sexInitial.isEmpty())
                showDefinitionRange(*rec, f(cDefLow), f(cDefHigh), f(cDefFlagLow), f(cDefFlagHigh), f(cDefPlausibleLow),
                                    f(cDefPlausibleHigh));
            list.Add(rec);
        }
        if (list.Count() > 0)
            out = std::move(list);
    });
    return out;
}

namespace {
namespace bieresults {
// Builds the record LoadEach needs from two rows: r gives the result, its texts and its frozen
// range, d gives names, format, delta and print settings. The defaults for empty fields mirror
// those in Load and have to change together with them. The caller replaces the range afterwards
// when none is frozen.
BIEResultPtr recordOf(const db::Row& r, const db::Row& d, bool imm)
{
    auto rec = std::make_shared<BIEResult>();
    rec->SampleID = r["SampleID"].trimmed();
    rec->Code = r["Code"].trimmed();
    rec->Result = r["Result"].trimmed();
    rec->Operator = r["Operator"].trimmed();
    rec->Units = r["Units"].trimmed();
    rec->Flags = r["Flags"].trimmed();
    rec->SampleType = r["SampleType"].trimmed();
    rec->ShortName = d["ShortName"].trimmed();
    rec->LongName = d["LongName"].trimmed();
    rec->Analyser = r["Analyser"].trimmed();
    rec->Comment = r["Comment"].trimmed();
    rec->Pc = r["PC"].trimmed();
    rec->UnitsText = r["UnitsText"].trimmed();
    rec->SampleTypeText = r["SampleTypeText"].trimmed();
    rec->DefIndex = r["DefIndex"].toLongLong();
    rec->Rundate = dateText(r["RunDate"], false);
    rec->RunTime = dateText(r["RunTime"], true);
    rec->Valid = r["Valid"].toBool() ? -1 : 0;
    rec->Printed = r["Printed"].toBool() ? -1 : 0;
    rec->Low = r["Low"].toDouble();
    rec->High = r["High"].toDouble();
    rec->FlagLow = r["FlagLow"].toDouble();
    rec->FlagHigh = r["FlagHigh"].toDouble();
    rec->PlausibleLow = r["PlausibleLow"].toDouble();
    rec->PlausibleHigh = r["PlausibleHigh"].toDouble();
    rec->Printformat = d["DP"].toInt();
    rec->DoDelta = d["DoDelta"].toBool();
    rec->DeltaLimit = orDefault(d["DeltaLimit"], 9999);
    rec->CheckTime = d["CheckTime"].isEmpty() ? 1 : d["CheckTime"].toInt();
    rec->Printable = d["Printable"].isEmpty() || d["Printable"].toBool();
    if (imm)
        rec->PrnRR = d["PrnRR"].isEmpty() || d["PrnRR"].toBool();
    return rec;
}
} // namespace bieresults
} // namespace

// Takes pairs of sample number and category and returns the lists by sample number. A sample with
// nothing to show has no entry, so a caller must look for the key rather than expect an empty
// list.
QHash<qint64, BIEResults> BIEResults::LoadEach(const QString& Discipline, const QList<std::pair<qint64, QString>>& samples,
                                               const QString& ResultOrRepeat, int v, int p, int cn,
                                               const QString& onlyCode)
{
    QHash<qint64, BIEResults> out;
    trap(bieresults::kModule, QStringLiteral("LoadEach"), [&] {
        if (samples.isEmpty())
            return;
        const Chemistry dept = chemistry(Discipline);
        const QString pre = prefix(dept);
        QString word;
        if (ResultOrRepeat.trimmed().compare(QLatin1String("Results"), Qt::CaseInsensitive) == 0)
            word = QStringLiteral("Results");
        else if (ResultOrRepeat.trimmed().compare(QLatin1String("Repeats"), Qt::CaseInsensitive) == 0)
            word = QStringLiteral("Repeats");
        else
            fail(QStringLiteral("Neither results nor repeats: \"%1\"").arg(ResultOrRepeat));
        const QString table = pre + word;
        const bool imm = dept == Chemistry::Imm;
        // Only Imm and End definitions are matched under the category given with the sample; the
        // other departments are matched under the empty one.
        const bool categorised = dept == Chemistry::Imm || dept == Chemistry::End;
        db::Connection& c = db::Cnxn(cn);
        const QString siteName = HospName.at(size_t(cn));
        const QDate today = QDate::currentDate();

        // The department's definitions are few: read whole, matched here per result.
        const ResultDefinitions definitions(dept, c, siteName);

        // The same result columns as in Load, but without the definitions, which are matched in
        // memory below. The last placeholder takes the filters, including the optional single
        // code.
        const QString resultsSql =
            QStringLiteral("SELECT COALESCE(R.DefIndex, 0) AS DefIndex, COALESCE(X.NormalLow, 0) AS Low, "
                           "COALESCE(X.NormalHigh, 9999) AS High, COALESCE(X.FlagLow, 0) AS FlagLow, "
                           "COALESCE(X.FlagHigh, 9999) AS FlagHigh, COALESCE(X.PlausibleLow, 0) AS PlausibleLow, "
                           "COALESCE(X.PlausibleHigh, 9999) AS PlausibleHigh, R.SampleID, R.Code, R.Result, "
                           "COALESCE(R.Valid, 0) AS Valid, COALESCE(R.Printed, 0) AS Printed, R.RunTime, R.RunDate, "
                           "R.Operator, R.Flags, R.Units, R.SampleType, R.Analyser, R.Comment, R.PC, "
                           "U.Text AS UnitsText, T.Text AS SampleTypeText "
                           "FROM %1 R LEFT JOIN %2DefIndex X ON R.DefIndex = X.DefIndex "
                           "LEFT JOIN Lists U ON U.ListType = 'UN' AND U.Code = R.Units "
                           "LEFT JOIN Lists T ON T.ListType = 'ST' AND T.Code = R.SampleType "
                           "WHERE R.SampleID IN (%3)%4");
        QHash<qint64, Patient> patients;
        QHash<qint64, QList<db::Row>> rowsOf;
        // Limits how many values one statement binds: 1200 samples are read in three rounds of
        // 500, 500 and 200, each with one read of the demographics and one of the results.
        constexpr qsizetype perRead = 500;
        for (qsizetype first = 0; first < samples.size(); first += perRead) {
            db::Params part;
            for (const auto& s : samples.mid(first, perRead))
                part.append(s.first);
            for (const db::Row& r :
                 db::rows(c, QStringLiteral("SELECT SampleID, DoB, Sex, RunDate, SampleDate FROM Demographics "
                                            "WHERE SampleID IN (%1)").arg(db::marks(part.size())),
                          part))
                patients.insert(r["SampleID"].toLongLong(), patientOfRow(r, today));
            // Counted before the code is added, because the IN list needs one mark per sample
            // only. The code is appended last and its mark stands last in the statement, so the
            // two meet; a new bound filter has to keep that order.
            const qsizetype samplesInPart = part.size();
            if (!onlyCode.isEmpty())
                part.append(onlyCode);
            for (const db::Row& r :
                 db::rows(c, resultsSql.arg(table, pre, db::marks(samplesInPart),
                                            bieresults::filterClause(v, p) +
                                                (onlyCode.isEmpty() ? QString() : QStringLiteral(" AND R.Code = ?"))),
                          part))
                rowsOf[r["SampleID"].toLongLong()].append(r);
        }

        QSet<qint64> done;
        for (const auto& [sampleId, cat] : samples) {
            const auto found = rowsOf.constFind(sampleId);
            // A sample without rows is passed over, and one listed again is ignored, so the
            // category of its first pair is the one that counts.
            if (found == rowsOf.cend() || done.contains(sampleId))
                continue;
            done.insert(sampleId);
            // A sample with no demographics row gets a default-constructed Patient, whose age is
            // then used to place its results.
            const Patient pt = patients.value(sampleId);
            const QString categoryKey = db::boundKey(categorised ? cat : QString());
            // Points into rowsOf and the definitions instead of copying rows; neither may be
            // changed while the placed list is in use.
            struct Placed {
                const db::Row* result;
                const db::Row* definition;
            };
            QList<Placed> placed;
            for (const db::Row& r : *found) {
                const db::Field type = r["SampleType"];
                // A null sample type can match no definition: the join in Load compares it with an
                // equals sign, which is never true for null in SQL.
                if (type.isNull())
                    continue;
                // Each definition that places the result adds an entry, so a result with none is
                // left out and one with two would give two records, as a join would.
                for (int i : definitions.placing(db::boundKey(r["Code"].toString()), db::boundKey(type.toString()),
                                                 categoryKey, pt.ageDays))
                    placed << Placed{&r, &definitions.rows()[i]};
            }
            // The definitions' print order (none last), then code, then run time and date (none first).
            std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
                const db::Field pa = (*a.definition)["PrintPriority"], pb = (*b.definition)["PrintPriority"];
                // When only one side has a priority, that side goes first: priorities 2, none, 1
                // come out as 1, 2, none.
                if (pa.isNull() != pb.isNull())
                    return pb.isNull();
                if (!pa.isNull() && pa.toLongLong() != pb.toLongLong())
                    return pa.toLongLong() < pb.toLongLong();
                const QString ca = db::boundKey((*a.result)["Code"].toString()),
                              cb = db::boundKey((*b.result)["Code"].toString());
                if (ca != cb)
                    return ca < cb;
                // RunDate is compared only when the run times are equal or both missing. Missing
                // values go first here, the opposite of the priority above.
                for (const char* column : {"RunTime", "RunDate"}) {
                    const db::Field ta = (*a.result)[column], tb = (*b.result)[column];
                    if (ta.isNull() != tb.isNull())
                        return ta.isNull();
                    if (!ta.isNull() && ta.toDateTime() != tb.toDateTime())
                        return ta.toDateTime() < tb.toDateTime();
                }
                // Equal entries must answer false in both directions for the sort to be valid;
                // being stable, it then leaves them in the order they were read.
                return false;
            });
            BIEResults list;
            for (const Placed& at : placed) {
                BIEResultPtr rec = bieresults::recordOf(*at.result, *at.definition, imm);
                // The same condition as in Load, with the limits worked out by definitionLimits
                // from the whole definition row instead of from selected columns.
                if (rec->DefIndex == 0 && pt.dobKnown && !pt.sexInitial.isEmpty()) {
                    const FrozenRanges shown = definitionLimits(*at.definition, pt.sexInitial);
                    rec->Low = shown.NormalLow;
                    rec->High = shown.NormalHigh;
                    rec->FlagLow = shown.FlagLow;
                    rec->FlagHigh = shown.FlagHigh;
                    rec->PlausibleLow = shown.PlausibleLow;
                    rec->PlausibleHigh = shown.PlausibleHigh;
                }
                list.Add(rec);
            }
            if (list.Count() > 0)
                out.insert(sampleId, std::move(list));
        }
    });
    return out;
}

// Checks all sample numbers first, then locks the codes, then writes record by record, and commits
// at the end. Null records are skipped in every pass. The return value is the one trap gives for
// the whole run.
bool BIEResults::Save(const QString& Discipline, const BIEResults& records)
{
    return trap(bieresults::kModule, QStringLiteral("Save"), [&] {
        const Chemistry dept = chemistry(Discipline);
        const QString pre = prefix(dept);
        // A sample number the load would not read back is refused before anything
        // is written, rather than stored as another sample's number.
        QHash<const BIEResult*, qint64> samples;
        for (const BIEResultPtr& rec : records) {
            if (!rec)
                continue;
            const std::optional<qint64> n = sampleNumber(rec->SampleID);
            if (!n)
                fail(NotASampleNumber(rec->SampleID));
            // Keyed by the record's address, which stays valid because the list owns a share of
            // each record throughout the call. The later passes can then use the number without
            // parsing it again.
            samples.insert(rec.get(), *n);
        }
        db::Connection& c = db::Cnxn(0);
        // One save is one transaction: a refused row leaves none of the list stored.
        db::Transaction tx(c);
        // Each row and its request go together; the look for a first result and the
        // insert are not split by another workstation's save of the code. The codes
        // are held in one order so that two lists of one sample cannot wait on each other.
        QList<QPair<qint64, QString>> held;
        // Trimmed and in lower case, so that "NA" and "na " of one sample count as one code to
        // hold.
        for (const BIEResultPtr& rec : records)
            if (rec)
                held.append({samples.value(rec.get()), rec->Code.trimmed().toLower()});
        std::sort(held.begin(), held.end());
        // unique drops only neighbours that are equal, so it depends on the sort just before it.
        held.erase(std::unique(held.begin(), held.end()), held.end());
        for (const auto& [sample, code] : held)
            holdResultCode(c, dept, sample, code);
        for (const BIEResultPtr& rec : records) {
            if (!rec)
                continue;
            const qint64 sample = samples.value(rec.get());

            // The run date comes from Rundate, or failing that from the date part of RunTime. If
            // neither is a date, the column is stored as null.
            QDate runDate;
            if (IsDate(rec->Rundate))
                runDate = CDate(rec->Rundate).date();
            else if (IsDate(rec->RunTime))
                runDate = CDate(rec->RunTime).date();
            QVariant runTime = db::nullDateTime();
            // A blank run time is allowed and stored as null; text that is present but is not a
            // time stops the save and with it the whole list.
            if (!rec->RunTime.trimmed().isEmpty()) {
                // A time of the hour the clocks skip would be stored as no run time.
                if (IsSkippedTime(rec->RunTime))
                    fail(QStringLiteral("The run time %1 does not exist: the clocks go forward over that hour")
                             .arg(rec->RunTime.trimmed()));
                if (!IsDate(rec->RunTime))
                    fail(QStringLiteral("Type mismatch"));
                QDateTime t = CDate(rec->RunTime);
                // Seconds are cut off, not rounded: 10:42:37 is stored as 10:42:00. This matches
                // the hours and minutes that the loads show.
                t.setTime(QTime(t.time().hour(), t.time().minute()));
                runTime = t;
            }

            // The first result of a code goes to Results and later ones to Repeats. The look sees
            // rows inserted earlier in this transaction, so two records of one code in a new
            // sample end up one in each table. It relies on the code being held already.
            const bool exists = db::exists(
                c, QStringLiteral("SELECT 1 FROM %1Results WHERE SampleID = ? AND Code = ?").arg(pre), {sample, rec->Code});
            const QString table = pre + (exists ? QStringLiteral("Repeats") : QStringLiteral("Results"));
            // Any non-zero flag is stored as 1, which turns the records' -1 into the table's form.
            // The record's limits, DefIndex, flags, operator and comment are not written here.
            db::insert(c, table,
                       {{"SampleID", sample},
                        {"RunDate", runDate.isValid() ? QVariant(runDate) : db::nullDateTime()},
                        {"RunTime", runTime},
                        {"Code", rec->Code},
                        {"Result", rec->Result},
                        {"Units", rec->Units},
                        {"Printed", rec->Printed != 0 ? 1 : 0},
                        {"Valid", rec->Valid != 0 ? 1 : 0},
                        {"Faxed", 0},
                        {"Analyser", rec->Analyser},
                        {"SampleType", rec->SampleType}});
            // The request is removed whether the row went to Results or to Repeats, and in the
            // same transaction, so a save that is not committed keeps its request.
            db::exec(c, QStringLiteral("DELETE FROM %1Requests WHERE SampleID = ? AND Code = ?").arg(pre),
                     {sample, rec->Code});
        }
        // Reached only when every record was written; an error above leaves the block before this
        // line.
        tx.commit();
    });
}

// The shared freezing routine wants a site number, not a connection, so the number is found by
// comparing addresses: the caller must pass the very object that db::Cnxn returns. Sites 0 and 1
// are tested, and a connection that is neither is taken as site 2 without a check.
void BIEResults::FreezeRanges(const QString& Discipline, qint64 sample, const QString& Cat, db::Connection& c)
{
    int site = 0;
    while (site < 2 && &db::Cnxn(site) != &c)
        ++site;
    FreezeShownRanges(chemistry(Discipline), {sample}, site, Cat);
}

} // namespace qv
