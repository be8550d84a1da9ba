/*
 * Reads a patient's samples and turns each department's stored results into rows or boxes ready
 * for display, with flags, masking and validity marks; it also queues prints and faxes of them.
 * PatientSamples comes first: besides the demographics it notes which departments hold results,
 * and the age and sex they are judged by. Passed on as "shown", that sample lets the loaders skip
 * reads that would find nothing; without it they always query. The functions keep no state between
 * calls, and the site passed in selects the database read. Print requests go to site 0, fax
 * requests to the sample's own site.
 */
#include "history/ResultViewer.h"
#include "history/Cumulative.h"
#include <algorithm>
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/BIEResults.h"
#include "results/CoagResults.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include "results/basHaematology.h"
#include "results/basBiochemistry.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"

namespace qv::history {

namespace {

QString trimmedOf(const db::Row& r, const char* column)
{
    return r[QLatin1String(column)].trimmed();
}

// The patient's condition, with its values, for the sample list and the counts.
QString patientCondition(const ViewerPatient& p, db::Params& params, const QString& alias = {})
{
    // Each value is appended as its question mark is written, so params stays in step with the
    // text; a caller adding conditions of its own must keep that order. A blank chart is left out,
    // and the patient is then found by name and date of birth alone.
    QString where;
    if (!p.chart.trimmed().isEmpty()) {
        where += alias + QStringLiteral("Chart = ? AND ");
        params << p.chart;
    }
    where += alias + QStringLiteral("PatName = ? AND ");
    params << p.name;
    if (IsDate(p.dob)) {
        where += alias + QStringLiteral("DoB = ?");
        // The DoB IS NULL branch binds nothing: a birth date that does not read as a date matches
        // only samples stored without one.
        params << CDate(p.dob).date();
    } else {
        where += alias + QStringLiteral("DoB IS NULL");
    }
    return where;
}

// The results table of each department, in ViewerDept order; names from code only.
constexpr const char* kDeptResults[ViewerDeptCount] = {"BioResults", "HaemResults", "CoagResults",
                                                       "EndResults", "BgaResults", "ImmResults"};

// True when the shown sample's row says it holds nothing of the department:
// its list is empty without being read.
bool holdsNothing(const ViewerSample* shown, int dept)
{
    // Without a shown sample nothing is known, so the answer is false and the caller has to query.
    return shown && !shown->holds[size_t(dept)];
}

} // namespace

// Finds the site by the exact name of its hospital. Site 0 is compared even when not tested for
// being open, other sites only while connected, and site 0 is also the answer when no name
// matches. Empty site names are passed over, so a blank hospital gives 0 too.
int ViewerSiteFor(const QString& hospital)
{
    for (int i = 0; i < int(HospName.size()); ++i) {
        if (i > 0 && !db::Cnxn(i).isOpen())
            continue;
        if (!HospName[size_t(i)].isEmpty() && HospName[size_t(i)] == hospital)
            return i;
    }
    return 0;
}

// Lists the samples oldest first, undated ones at the very start, with SampleID settling equal
// dates. RecordText relies on this order: position 1 is the earliest and the last position the
// most recent.
QList<ViewerSample> PatientSamples(int site, const ViewerPatient& patient)
{
    db::Params params;
    const QString where = patientCondition(patient, params, QStringLiteral("d."));
    // Columns by position, in the order read.
    enum { cSampleID, cPatName, cDoB, cAge, cRunDate, cSampleDate, cWard, cGP, cClinician, cHospital, cSex, cAddr0,
           cAddr1, cFasting, cHolds };
    QList<ViewerSample> out;
    QDate lastDob;
    QString lastDobText;
    // Which departments hold results of each sample, in ViewerDept order.
    QStringList holds;
    // One 0 or 1 column per results table, answered within the same query, so no department needs
    // a query of its own for each sample. The columns follow kDeptResults, whose order must stay
    // that of ViewerDept.
    for (const char* table : kDeptResults)
        holds << QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END")
                     .arg(QLatin1String(table));
    // The selected columns must keep the order of the enum above, because the rows are read by
    // position. The six department columns come last, from cHolds on.
    for (const db::Row& r : db::rows(site,
                                     QStringLiteral("SELECT d.SampleID, d.PatName, d.DoB, d.Age, d.RunDate, d.SampleDate, "
                                                    "d.Ward, d.GP, d.Clinician, d.Hospital, d.Sex, d.Addr0, d.Addr1, "
                                                    "d.Fasting, ") +
                                         holds.join(QStringLiteral(", ")) + QStringLiteral(" FROM Demographics d WHERE ") +
                                         where + QStringLiteral(" ORDER BY d.SampleDate NULLS FIRST, d.SampleID"),
                                     params)) {
        ViewerSample s;
        s.SampleID = r[cSampleID].toLongLong();
        s.name = r[cPatName].toString();
        // The patient's birth date is the same on every row: formatted once.
        const QDate dob = r[cDoB].toDate();
        // A missing birth date is remembered as an empty but not null text. The null test
        // therefore succeeds only before the first row has been handled, and a list without birth
        // dates does not come back here for each row.
        if (dob != lastDob || lastDobText.isNull()) {
            lastDob = dob;
            lastDobText = dob.isValid() ? Format(dob, QStringLiteral("dd/mmm/yyyy")) : QStringLiteral("");
        }
        s.dob = dob.isValid() ? lastDobText : QString();
        const QDate run = r[cRunDate].toDate();
        s.runDate = run.isValid() ? Format(run, QStringLiteral("dd/mmm/yyyy")) : QString();
        s.age = r[cAge].trimmed();
        // The stored age wins; only a blank one is worked out, from the birth date to the run
        // date, so it is the age at the run and not today's.
        if (s.age.isEmpty())
            s.age = CalcOldAge(s.dob, s.runDate);
        const auto [day, time] = r[cSampleDate].toDateAndTime();
        s.sampleDate = day;
        // A time of 00:00 is taken as no time given: a sample dated 3 May 00:00 shows "Not
        // Specified", one at 00:01 shows its date and time. sampleDate keeps the day in both
        // cases.
        s.timeTaken = day.isValid() && time.isValid() && (time.hour() != 0 || time.minute() != 0)
                          ? Format(QDateTime(day, time), QStringLiteral("dd/mm/yy hh:mm"))
                          : QStringLiteral("Not Specified");
        s.ward = r[cWard].toString();
        s.gp = r[cGP].toString();
        s.clinician = r[cClinician].toString();
        s.hospital = r[cHospital].toString();
        s.sexStored = r[cSex].toString();
        const QString sex = s.sexStored.trimmed().toUpper();
        // Only the first letter counts, in either case, so "m" and "Male" both show "Male". Other
        // texts show nothing, while sexStored keeps what was read.
        s.sex = sex.startsWith(QLatin1Char('M'))   ? QStringLiteral("Male")
                : sex.startsWith(QLatin1Char('F')) ? QStringLiteral("Female")
                                                   : QString();
        s.address = r[cAddr0].toString() + QLatin1Char(' ') + r[cAddr1].toString();
        s.fasting = r[cFasting].toBool();
        // The age band and sex the sample's results are read with, as the
        // results loader would read them from this row.
        s.patient.found = true;
        s.patient.dobKnown = dob.isValid();
        // ageDays is set only with a known birth date; dobKnown tells readers whether it means
        // anything.
        if (dob.isValid())
            s.patient.ageDays = results::ageInDays(dob, run, day, QDate::currentDate());
        s.patient.sexInitial = sex.left(1);
        // cHolds is 14, so k = 1 reads column 15, the one built from HaemResults.
        for (int k = 0; k < ViewerDeptCount; ++k)
            s.holds[size_t(k)] = r[cHolds + k].toLongLong() != 0;
        out << s;
    }
    return out;
}

QString RecordText(int position, int total)
{
    // Tested before position 1, so a patient's only sample is called the most recent, not the
    // earliest.
    if (position == total)
        return QStringLiteral("Most Recent Record.");
    if (position == 1)
        return QStringLiteral("Earliest Record.");
    return QStringLiteral("Record %1 of %2").arg(position).arg(total);
}

// Says for each department whether a cumulative view is offered. An unset value means the
// department is switched off by its option, which differs from false: switched on, but with fewer
// than two samples holding results.
std::array<std::optional<bool>, ViewerDeptCount> CumulativeOffered(const QList<ViewerSample>& samples)
{
    std::array<std::optional<bool>, ViewerDeptCount> out{};
    for (int d = 0; d < ViewerDeptCount; ++d) {
        if ((d == VdImm && !DEPTIMM()) || (d == VdEnd && !DEPTEND()))
            continue;
        int with = 0;
        for (const ViewerSample& s : samples)
            with += s.holds[size_t(d)] ? 1 : 0;
        // One sample gives nothing to compare, so at least two must hold results.
        out[size_t(d)] = with > 1;
    }
    return out;
}

// ---- haematology ----

// The haematology flag rule of the entry screen, on the viewer's site.
QString ViewerHaemFlag(const QString& value, const QString& analyte, const QString& sex, const QString& dob,
                       int site, const QDate& sampleDate)
{
    // Flags a single value and looks up the limits on each call. LoadViewerHaem uses panelFlag
    // instead, which applies the same number rule to definitions already loaded; a change to the
    // rule belongs in both.
    const QString v = value.trimmed();
    if (v.isEmpty())
        return {};
    // A value without a number ("Clumped") takes no flag: it is no 0.
    const auto n = haemFlagNumber(v);
    if (!n)
        return {};
    // Without a valid sample date the text stays empty; today's date is passed along as well in
    // either case.
    const QString at = sampleDate.isValid() ? Format(sampleDate, QStringLiteral("dd/mm/yyyy")) : QString();
    return InterpH(*n, analyte, sex, dob, site, at, Clock::now().date()).trimmed();
}

namespace {

// A stored value that is the number nought ("0", "0.0"), which the panel
// leaves blank; an empty cell or a word is not nought.
namespace resultviewer {
bool isNought(const QString& t)
{
    // The numeric test comes first, so CDbl is given only text that reads as a number.
    return IsNumeric(t) && CDbl(t) == 0;
}
} // namespace resultviewer

// ViewerHaemFlag on the site's definitions and the patient's age, found once
// for the whole panel.
QString panelFlag(const HaemDefinitions& defs, const HaemAge& age, const QString& value, const QString& analyte,
                  const QString& sex)
{
    // As in ViewerHaemFlag, a text without a number in it ends here without a flag.
    const auto n = haemFlagNumber(value.trimmed());
    if (!n)
        return {};
    return defs.flag(*n, analyte, sex, age.days, age.noDate).trimmed();
}

} // namespace

// Fills the haematology panel from the first matching HaemResults row: single values, plain texts,
// then the white cell counts from either the manual differential or the analyser. With validOnly
// an unvalidated sample comes back as not found, and its differential is not read either. A panel
// with found false holds no boxes, texts or rows.
HaemPanel LoadViewerHaem(int site, qint64 SampleID, bool validOnly, const QString& sex, const QString& dob,
                         const QDate& sampleDate, const ViewerSample* shown)
{
    HaemPanel p;
    if (holdsNothing(shown, VdHaem))
        return p;
    const QList<db::Row> found =
        db::rows(site,
                 QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?") +
                     (validOnly ? QStringLiteral(" AND Valid = 1") : QString()),
                 {SampleID});
    if (found.isEmpty())
        return p;
    const db::Row& r = found.first();
    p.found = true;
    p.valid = r[QStringLiteral("Valid")].toInt() == 1;
    // One stored graph column out of the four is enough to offer the graphs; the ADVIA image at
    // the end can also turn this on.
    for (const char* g : {"gWB1", "gWB2", "gRBC", "gPlt"})
        if (!r[QLatin1String(g)].isNull())
            p.graphs = true;

    // The site's definitions for the patient's age, read once for every box (a
    // failed read is logged and leaves the boxes without flags).
    const HaemAge age = HaemAgeAt(dob, sampleDate.isValid() ? sampleDate : Clock::now().date());
    HaemDefinitions defs;
    trap(QStringLiteral("basHaematology"), QStringLiteral("InterpH"), [&] { defs = HaemDefinitions::LoadForAge(age, site); });
    // The value is trimmed once and the flag worked out from that same text, so what is shown and
    // what is judged cannot differ. Inserting under an existing box name replaces that box.
    auto box = [&](const QString& name, const QString& analyte, const QString& value) {
        HaemBox b;
        b.value = value.trimmed();
        b.flag = panelFlag(defs, age, b.value, analyte, sex);
        b.coloured = true;
        p.boxes.insert(name, b);
    };
    struct Col {
        const char* column;
        const char* box;
        const char* analyte;
        bool zeroBlank;
    };
    // Column, box and analyte are three separate keys and are not always spelled alike: column
    // "PlCr" fills box "tPLCR" for analyte "PLCR". zeroBlank is set for the two RDW values only,
    // so an RDWCV of 0 gets no box while an MCV of 0 is shown as it is.
    const Col cols[] = {{"RBC", "tRBC", "RBC", false},       {"Hgb", "tHgb", "Hgb", false},
                        {"MCV", "tMCV", "MCV", false},       {"Hct", "tHct", "Hct", false},
                        {"RDWCV", "tRDWCV", "RDWCV", true},  {"RDWSD", "tRDWSD", "RDWSD", true},
                        {"MCH", "tMCH", "MCH", false},       {"MCHC", "tMCHC", "MCHC", false},
                        {"HDW", "tHDW", "HDW", false},       {"Plt", "tPlt", "plt", false},
                        {"MPV", "tMPV", "MPV", false},       {"PlCr", "tPLCR", "PLCR", false},
                        {"PDW", "tPdw", "Pdw", false},       {"WBC", "tWBC", "WBC", false}};
    for (const Col& c : cols) {
        // A null column inserts no box at all, so a reader of p.boxes must allow for a missing
        // name.
        const db::Field f = r[QLatin1String(c.column)];
        // Only a stored nought is left blank; a word stays as stored.
        if (f.isNull() || (c.zeroBlank && resultviewer::isNought(f.toString())))
            continue;
        box(QLatin1String(c.box), QLatin1String(c.analyte), f.toString());
    }

    p.texts.insert(QStringLiteral("tHypo"), trimmedOf(r, "hyp"));
    p.texts.insert(QStringLiteral("tMalaria"), r[QStringLiteral("Malaria")].toString());
    p.texts.insert(QStringLiteral("tSickledex"), r[QStringLiteral("Sickledex")].toString());
    p.texts.insert(QStringLiteral("lesr"), r[QStringLiteral("ESR")].toString());
    p.texts.insert(QStringLiteral("lretics"), r[QStringLiteral("RetA")].toString());
    p.texts.insert(QStringLiteral("lRetP"), r[QStringLiteral("RetP")].toString());
    p.texts.insert(QStringLiteral("lASOT"), trimmedOf(r, "tASOt"));
    p.texts.insert(QStringLiteral("lRa"), trimmedOf(r, "tRA"));
    const QString mono = r[QStringLiteral("MonoSpot")].trimmed();
    p.texts.insert(QStringLiteral("lmonospot"), mono == QLatin1String("N")   ? QStringLiteral("Negative")
                                                : mono == QLatin1String("P") ? QStringLiteral("Positive")
                                                : mono == QLatin1String("I") ? QStringLiteral("Inconclusive")
                                                                             : QString());
    const bool advia = HAEMAN1() == QLatin1String("ADVIA");
    if (advia) {
        p.texts.insert(QStringLiteral("tLI"), trimmedOf(r, "Li"));
        p.texts.insert(QStringLiteral("tMpXi"), trimmedOf(r, "mpxi"));
        p.texts.insert(QStringLiteral("tNrbc"), trimmedOf(r, "nrbcP"));
    }

    // The differential is looked up by RunNumber with the sample's number, and only one with
    // prndiff set to 1 counts. Finding one switches all the white cell boxes below to the manual
    // figures.
    const QList<db::Row> diff = db::rows(
        site, QStringLiteral("SELECT * FROM Differentials WHERE RunNumber = ? AND prndiff = 1"), {SampleID});
    if (!diff.isEmpty()) {
        p.manual = true;
        const db::Row& d = diff.first();
        auto blankZero = [](const QString& t) { return resultviewer::isNought(t) ? QString() : t; };
        // Each row is wording, percentage, absolute count, in that order; the code below picks
        // them by index. All fifteen positions are kept, blank ones too.
        for (int i = 0; i < 15; ++i)
            p.manualRows << QStringList{d[QStringLiteral("Wording%1").arg(i)].trimmed(),
                                        blankZero(d[QStringLiteral("P%1").arg(i)].toString()),
                                        blankZero(d[QStringLiteral("A%1").arg(i)].toString())};
    }
    struct Cell {
        const char* key;
        const char* name;   // box and analyte stem
        const char* colA;
        const char* colP;
    };
    // The key is matched against the upper-cased wording of a manual row. The name is the stem of
    // box and analyte: "Lym" fills boxes tLymA and tLymP for analytes LymA and LymP.
    const Cell cells[] = {{"LYMP", "Lym", "LymA", "LymP"},    {"MONO", "Mono", "MonoA", "MonoP"},
                          {"NEUT", "Neut", "NeutA", "NeutP"}, {"EOS", "Eos", "EosA", "EosP"},
                          {"BAS", "Bas", "BasA", "BasP"},     {"LUC", "Luc", "luca", "lucp"}};
    for (const Cell& c : cells) {
        QString a, pc;
        // With a manual differential the analyser's columns are not consulted: a cell type with no
        // matching row gets empty boxes, so the two sources are never mixed in one panel.
        if (p.manual) {
            // A cell type named first ("Lymphocytes") before one that only
            // holds the word ("Atyp Lymph"): the atypical count is not the
            // lymphocytes'.
            const QStringList* found = nullptr;
            // The first row that begins with the key wins. With "Atyp Lymph" in row 0 and
            // "Lymphocytes" in row 3, LYMP takes row 3; without row 3 the second pass, which looks
            // anywhere in the wording, takes row 0.
            for (const QStringList& row : p.manualRows)
                if (row[0].toUpper().startsWith(QLatin1String(c.key))) {
                    found = &row;
                    break;
                }
            if (!found)
                for (const QStringList& row : p.manualRows)
                    if (row[0].toUpper().contains(QLatin1String(c.key))) {
                        found = &row;
                        break;
                    }
            if (found) {
                // Index 2 is the absolute count and index 1 the percentage, the reverse of the
                // order in which the boxes are filled.
                a = (*found)[2];
                pc = (*found)[1];
            }
        } else {
            a = trimmedOf(r, c.colA);
            pc = trimmedOf(r, c.colP);
        }
        const QString stem = QLatin1String(c.name);
        // These boxes are inserted even when the value is empty, unlike the ones filled from cols.
        box(QStringLiteral("t") + stem + QStringLiteral("A"), stem + QStringLiteral("A"), a);
        box(QStringLiteral("t") + stem + QStringLiteral("P"), stem + QStringLiteral("P"), pc);
    }
    if (advia && !r[QStringLiteral("Image")].isEmpty())
        p.graphs = true;
    return p;
}

// ---- lists ----

bool ValidatedOnly(const QString& group)
{
    // The first group name must match exactly, the second in any case; every other group gets
    // false.
    return group == QLatin1String("Secretarys") || group.compare(QLatin1String("HistoLookUp"), Qt::CaseInsensitive) == 0;
}

// Rounds a numeric result to the test's number of decimals: "4.567" with format 2 gives "4.57". A
// format outside 0 to 3 falls back to three decimals. A result that is not a number, such as a
// word, is returned untouched.
QString ViewerResultText(const QString& result, int printFormat)
{
    if (!IsNumeric(result))
        return result;
    static const char* formats[] = {"0", "0.0", "0.00", "0.000"};
    const char* f = printFormat >= 0 && printFormat <= 3 ? formats[printFormat] : "0.000";
    return Format(CDbl(result), QLatin1String(f));
}

namespace {

// The common loader of the biochemistry, immunology, endocrinology and blood gas lists. An unset
// return means there is nothing to list, either because the shown sample says so or because the
// load returned nothing, and the callers answer both with an empty list.
std::optional<BIEResults> loadList(const char* discipline, int dept, int site, qint64 SampleID, bool validOnly,
                                   const QString& category, const QString& runDate, const ViewerSample* shown)
{
    if (holdsNothing(shown, dept))
        return std::nullopt;
    // The shown sample's age and sex are lent by pointer, so shown has to outlive the call;
    // without it null is passed.
    return BIEResults::Load(QLatin1String(discipline), QString::number(SampleID), QStringLiteral("Results"),
                            validOnly ? 1 : 0, 0, site, category, runDate, shown ? &shown->patient : nullptr);
}

QString validMark(const BIEResult& br)
{
    return br.Valid != 0 ? QStringLiteral("V") : QString();
}

} // namespace

// Lists the biochemistry results as name, value and validity mark. Masking applies to secretaries,
// and to everyone while the BioMask option is on.
DeptList BioList(int site, qint64 SampleID, bool validOnly, bool secretary, const QString& runDate,
                 const ViewerSample* shown)
{
    DeptList out;
    const auto results = loadList("Bio", VdBio, site, SampleID, validOnly, {}, runDate, shown);
    if (!results)
        return out;
    const bool masked = secretary || BioMask();
    // The affected tests are looked up once for the whole sample, and only when masking applies.
    const QSet<QString> affected = masked ? AffectedTests(QString::number(SampleID)) : QSet<QString>();
    for (const BIEResultPtr& br : *results) {
        out.any = true;
        // A masked row still counts in out.any and keeps its name, but gives away neither value,
        // flag nor validity mark.
        if (masked && IsAffected(affected, br->Code)) {
            out.rows << ListRow{{br->LongName, QStringLiteral("*****"), QString()}, {}, br->ShortName};
            continue;
        }
        QString text = ViewerResultText(br->Result, br->Printformat);
        const QString flag = QuickInterpBio(*br).trimmed();
        // A flag of "***" takes the place of the value, so the number itself is not shown; it
        // stays in the row as the flag too.
        if (flag == QLatin1String("***"))
            text = flag;
        out.rows << ListRow{{br->LongName, text, validMark(*br)}, flag, br->ShortName};
    }
    return out;
}

// Works like BioList with a fourth column for the result's comment. Masking here depends on the
// secretary argument alone, not on BioMask, and is decided from each result instead of from a set
// read beforehand.
DeptList ImmList(int site, qint64 SampleID, bool validOnly, bool secretary, const QString& runDate,
                 const ViewerSample* shown)
{
    DeptList out;
    const auto results = loadList("Imm", VdImm, site, SampleID, validOnly, QStringLiteral("Default"), runDate, shown);
    if (!results)
        return out;
    for (const BIEResultPtr& br : *results) {
        out.any = true;
        if (secretary && ImmTestAffected(*br)) {
            // Four cells, with the comment left blank, so that a masked row lines up with the
            // others and its comment does not reveal the result.
            out.rows << ListRow{{br->LongName, QStringLiteral("*****"), QString(), QString()}, {}, br->ShortName};
            continue;
        }
        QString text = ViewerResultText(br->Result, br->Printformat);
        const QString flag = QuickInterpImm(*br).trimmed();
        if (flag == QLatin1String("***"))
            text = flag;
        out.rows << ListRow{{br->LongName, text, validMark(*br), br->Comment}, flag, br->ShortName};
    }
    return out;
}

// Lists the endocrinology results, with virology tests from the same table translated into words.
// There is no masking, so this function takes no secretary argument.
DeptList EndList(int site, qint64 SampleID, bool validOnly, const QString& runDate, const ViewerSample* shown)
{
    DeptList out;
    const auto results = loadList("End", VdEnd, site, SampleID, validOnly, QStringLiteral("Default"), runDate, shown);
    if (!results)
        return out;
    for (const BIEResultPtr& br : *results) {
        out.any = true;
        if (br->Analyser.compare(QLatin1String("VIROLOGY"), Qt::CaseInsensitive) == 0) {
            // A copy is passed to the translation, so the result object keeps its stored text
            // whatever the call does with its argument. Virology rows carry no flag and go by the
            // short name.
            QString result = br->Result;
            const QString text = TranslateEndResultVirology(br->Code, result);
            out.rows << ListRow{{br->ShortName, text, validMark(*br)}, {}, {}};
            continue;
        }
        QString text = ViewerResultText(br->Result, br->Printformat);
        QString flag;
        // A result such as "<0.5" is not numeric and cannot be compared with limits, so its sign
        // gives the flag: "<" is Low and ">" is High. Other words get none.
        if (IsNumeric(br->Result)) {
            flag = QuickInterpEnd(*br).trimmed();
        } else if (br->Result.startsWith(QLatin1Char('<'))) {
            flag = QStringLiteral("Low");
        } else if (br->Result.startsWith(QLatin1Char('>'))) {
            flag = QStringLiteral("High");
        }
        if (flag == QLatin1String("***"))
            text = flag;
        out.rows << ListRow{{br->LongName, text, validMark(*br)}, flag, br->ShortName};
    }
    return out;
}

// Lists blood gas results whether validated or not, since false is passed on for validOnly; the V
// and P columns show the state of each row.
DeptList BgaList(int site, qint64 SampleID, const ViewerSample* shown)
{
    DeptList out;
    const auto results = loadList("Bga", VdBga, site, SampleID, false, {}, {}, shown);
    if (!results)
        return out;
    for (const BIEResultPtr& br : *results) {
        out.any = true;
        QString text = ViewerResultText(br->Result, br->Printformat);
        QString flag;
        if (IsNumeric(br->Result)) {
            // Value and limits are all narrowed to float before comparing, so that a value equal
            // to a limit is not pushed outside it by a difference in precision.
            const float v = float(CDbl(br->Result));
            // An implausible value is marked X in both text and flag and is not compared with the
            // other limits.
            if (v > float(br->PlausibleHigh) || v < float(br->PlausibleLow)) {
                flag = QStringLiteral("X");
                text += QStringLiteral("X");
            } else {
                if (v < float(br->FlagLow))
                    flag = QStringLiteral("FL");
                else if (v > float(br->FlagHigh))
                    flag = QStringLiteral("FH");
                // Tested after the flag limits so that the normal range has the last word. With
                // FlagLow 7.30 and Low 7.20, a value of 7.25 stays FL, while 7.10 is first FL and
                // then L.
                if (v < float(br->Low))
                    flag = QStringLiteral("L");
                else if (v > float(br->High))
                    flag = QStringLiteral("H");
            }
        }
        out.rows << ListRow{{br->ShortName, text, br->Valid != 0 ? QStringLiteral("V") : QStringLiteral(" "),
                             br->Printed != 0 ? QStringLiteral("P") : QStringLiteral(" ")},
                            flag, {}};
        // One run time per row, appended together with it, so runTimes and rows share their
        // indexes.
        out.runTimes << br->RunTime;
    }
    return out;
}

// Lists the coagulation results, each judged by the definition that fits its test, its units and
// the patient's age. The definitions are read from the sample's site in one query, then matched to
// the results in memory.
DeptList CoagList(int site, qint64 SampleID, bool validOnly, const QString& dob, const QString& runDate,
                  const QString& sex, const ViewerSample* shown)
{
    DeptList out;
    if (holdsNothing(shown, VdCoag))
        return out;
    // The age in days used when the birth date or the run date does not read as a date. The limits
    // then come from the bands that include this age.
    qint64 age = 12783;
    // Any date of birth that reads as a date: "1/1/2026" is a newborn's too.
    if (IsDate(dob.trimmed()) && IsDate(runDate))
        age = qAbs(CDate(dob).date().daysTo(CDate(runDate).date()));
    // A baby tested on the day of birth counts as one day old, so a band starting at day 1
    // includes it.
    if (age == 0)
        age = 1;
    const auto results = CoagResults::Load(QString::number(SampleID), validOnly ? 1 : 0, 0, {}, site);
    if (!results)
        return out;
    // Results with these codes are listed and formatted like the others but never get an L or H.
    static const QStringList exempt{QStringLiteral("1"),  QStringLiteral("13"), QStringLiteral("14"),
                                    QStringLiteral("27"), QStringLiteral("94"), QStringLiteral("95")};
    const QString s = sex.trimmed().toUpper();
    // The definitions of every result's code (or test name) in the patient's age
    // band, read at once; per result the band that starts latest, and of those
    // the one that ends soonest.
    QList<db::Row> bands;
    {
        db::Params codes;
        for (const CoagResultPtr& cr : *results)
            codes << cr->Code.trimmed();
        // The same list of marks stands twice in the statement, once for Code and once for
        // TestName, which is why the codes are bound twice, ahead of the two ages.
        const QString in = db::marks(codes.size());
        bands = db::rows(site,
                         QStringLiteral("SELECT Code, TestName, DP, MaleLow, MaleHigh, FemaleLow, FemaleHigh, AgeFromDays, "
                                        "AgeToDays, Units FROM CoagTestDefinitions WHERE (Code IN (%1) OR TestName IN (%1)) "
                                        "AND AgeFromDays <= ? AND AgeToDays >= ?")
                             .arg(in),
                         codes + codes + db::Params{age, age});
    }
    // Returns a pointer into bands, or null when no band fits, so bands must not change while the
    // rows are built. Columns are read by position: 0 Code, 1 TestName, 7 AgeFromDays, 8
    // AgeToDays, 9 Units.
    auto bandFor = [&](const QString& code, const QString& units) {
        const QString key = db::boundKey(code);
        auto sameTest = [&](const db::Row& b) {
            return b[0].toString().toCaseFolded() == key || b[1].toString().toCaseFolded() == key;
        };
        // One code may be defined in several units (a time in seconds and a
        // ratio): a result is judged by the definition of its own units when
        // there is one.
        auto sameUnits = [&](const db::Row& b) {
            return b[9].toString().trimmed().compare(units.trimmed(), Qt::CaseInsensitive) == 0;
        };
        // Looked up over all bands first: when none is defined in the result's units, the units
        // are ignored and every band of the test competes.
        const bool unitsDefined = std::any_of(bands.begin(), bands.end(),
                                              [&](const db::Row& b) { return sameTest(b) && sameUnits(b); });
        const db::Row* best = nullptr;
        for (const db::Row& b : bands) {
            if (!sameTest(b) || (unitsDefined && !sameUnits(b)))
                continue;
            // For an age of 400 days, a band from 366 beats one from 0; of two bands from 366, the
            // one ending at 730 beats the one ending at 800. On a complete tie the band read first
            // stays.
            if (!best || b[7].toLongLong() > (*best)[7].toLongLong()
                || (b[7].toLongLong() == (*best)[7].toLongLong() && b[8].toLongLong() < (*best)[8].toLongLong()))
                best = &b;
        }
        return best;
    };
    for (const CoagResultPtr& cr : *results) {
        out.any = true;
        const QString code = cr->Code.trimmed();
        const db::Row* def = bandFor(code, cr->Units);
        // From here on units is only the text to show; the band has already been chosen by the
        // units as stored.
        QString units = cr->Units;
        if (units.trimmed().compare(QLatin1String("INR"), Qt::CaseInsensitive) == 0)
            units.clear();
        else if (units.trimmed().compare(QString::fromUtf8("ÆG/ML"), Qt::CaseInsensitive) == 0)
            units = QStringLiteral("ug/ml");
        const QString marks = QString(cr->Valid ? QStringLiteral("V") : QString()) +
                              (cr->Printed ? QStringLiteral("P") : QString());
        if (!def) {
            // No band for the patient's age: listed as stored, without a flag.
            out.rows << ListRow{{code, cr->Result, units, QString(), marks}, {}, {}};
            continue;
        }
        const db::Row& d = *def;
        QString text = cr->Result;
        const db::Field dpField = d[QStringLiteral("DP")];
        // A word, a definition without DP or a DP outside 0 to 3 leaves the stored text as it is.
        // With DP 2, "1.234" shows as "1.23".
        if (IsNumeric(cr->Result) && !dpField.isNull()) {
            static const char* formats[] = {"###0", "##0.0", "#0.00", "0.000"};
            const int dp = dpField.toInt();
            if (dp >= 0 && dp <= 3)
                text = Format(CDbl(cr->Result), QLatin1String(formats[dp]));
        }
        QString flag;
        // A result in words ("Clotted") is no number below the range.
        QString bare = cr->Result.trimmed();
        // The sign is dropped for the comparison only: "<0.8" against a low limit of 0.9 is judged
        // as 0.8 and flagged L, while the row still shows "<0.8".
        if (bare.startsWith(QLatin1Char('<')) || bare.startsWith(QLatin1Char('>')))
            bare = bare.mid(1).trimmed();
        if (!exempt.contains(code) && IsNumeric(bare)) {
            const double number = CDbl(bare);
            double low, high;
            if (s.startsWith(QLatin1Char('M'))) {
                low = d[QStringLiteral("MaleLow")].toDouble();
                high = d[QStringLiteral("MaleHigh")].toDouble();
            } else if (s.startsWith(QLatin1Char('F'))) {
                low = d[QStringLiteral("FemaleLow")].toDouble();
                high = d[QStringLiteral("FemaleHigh")].toDouble();
            } else {
                // With the sex unknown, the female low and the male high limit are used together.
                low = d[QStringLiteral("FemaleLow")].toDouble();
                high = d[QStringLiteral("MaleHigh")].toDouble();
            }
            // Values equal to a limit lie within the range and get no flag.
            if (number < low)
                flag = QStringLiteral("L");
            else if (number > high)
                flag = QStringLiteral("H");
        }
        // The flag is given twice, as a visible cell and as the row's own flag. Rows without a
        // definition have the same five cells, with the flag cell empty.
        out.rows << ListRow{{d[QStringLiteral("TestName")].toString(), text, units, flag, marks}, flag, {}};
    }
    return out;
}

// ---- print and fax ----

ViewerSources SourcesOf(int site, qint64 SampleID)
{
    // The ward, clinician and GP are read afresh from the sample's own site; a sample without a
    // Demographics row gives three empty texts.
    const QList<db::Row> r =
        db::rows(site, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {SampleID});
    if (r.isEmpty())
        return {};
    return {r.first()[QStringLiteral("Ward")].toString(), r.first()[QStringLiteral("Clinician")].toString(),
            r.first()[QStringLiteral("GP")].toString()};
}

// The GP's number goes first; the ward is asked only when no GP is given, and with neither the
// result is empty. The hospital name is turned into its list code before the look-up.
QString ViewerFaxNumber(const QString& gp, const QString& ward, const QString& hospital)
{
    const QString code = ListCodeFor(QStringLiteral("HO"), hospital);
    if (!gp.trimmed().isEmpty())
        return DefaultFaxNumber(QStringLiteral("GP"), gp.trimmed(), code);
    if (!ward.trimmed().isEmpty())
        return DefaultFaxNumber(ward.trimmed(), {}, code);
    return {};
}

namespace {

// The result table whose rows a request marks not printed (fixed names).
const char* markedTable(int index, bool fax)
{
    // A null answer means that no printed marks are reset. Coagulation is reset for a fax but not
    // for a print, and haematology and blood gas for neither.
    switch (index) {
    case VdBio: return "BioResults";
    case VdEnd: return "EndResults";
    case VdImm: return "ImmResults";
    case VdCoag: return fax ? "CoagResults" : nullptr;
    default: return nullptr;
    }
}

// Blood gas has no letter here: QueueViewerPrint supplies its own, and QueueViewerFax takes the
// empty answer as a reason to queue nothing.
QString departmentLetter(int index)
{
    switch (index) {
    case VdBio: return PrintLetter::Bio;
    case VdHaem: return PrintLetter::Haem;
    case VdCoag: return PrintLetter::Coag;
    case VdEnd: return PrintLetter::End;
    case VdImm: return PrintLetter::Imm;
    default: return {};
    }
}

// The table name is placed in the statement as text, not bound, so it must be one of the fixed
// names markedTable returns. A null Printed counts as not printed.
void markNotPrinted(int site, const char* table, qint64 SampleID)
{
    // A row not printed yet is not written again.
    db::exec(site,
             QStringLiteral("UPDATE %1 SET Printed = 0 WHERE SampleID = ? AND COALESCE(Printed, 0) <> 0")
                 .arg(QLatin1String(table)),
             {SampleID});
}

} // namespace

// Queues a print of one department and returns the letter it was queued under, or an empty text
// for an index without one. That check comes before any write.
QString QueueViewerPrint(int index, qint64 SampleID, int site, const QString& printer)
{
    QString letter = index == VdBga ? PrintLetter::BloodGasRoutine : departmentLetter(index);
    if (letter.isEmpty())
        return {};
    // The switch to the other immunology letter has to come before the request is filled, since
    // Department and the pending-row update below both depend on it.
    if (letter == PrintLetter::Imm && REALIMM())
        letter = PrintLetter::ImmReal;
    const ViewerSources src = SourcesOf(site, SampleID);
    PrintRequest rq;
    rq.SampleID = SampleID;
    rq.Department = letter;
    rq.Initiator = UserName;
    rq.UsePrinter = printer;
    // The request is stored on site 0 whatever site the sample belongs to, so it has to name the
    // connection where the results are.
    rq.UseConnection = site;
    rq.Ward = src.ward;
    rq.Clinician = src.clinician;
    rq.GP = src.gp;
    rq.time = PrintTime::Keep;
    // The marks and the row stand or fall together; the row lives on the
    // working site, the marks on the sample's own.
    db::Transaction marks(site);
    if (const char* table = markedTable(index, false))
        markNotPrinted(site, table, SampleID);
    // Opened before the update below, so that the changed row and the new request commit together.
    // The update takes the sample's lowest Counter, passes over rows with a fax number, and does
    // nothing when a "J" print is already waiting.
    db::Transaction queue(0);
    // A pending "I" print of the sample becomes the "J" one, so that one
    // immunology report prints, not two.
    if (letter == PrintLetter::ImmReal)
        db::exec(0,
                 QStringLiteral("UPDATE PrintPending SET Department = ? WHERE Counter = (SELECT MIN(Counter) FROM "
                                "PrintPending WHERE SampleID = ? AND Department = ? AND COALESCE(FaxNumber, '') = '') "
                                "AND NOT EXISTS (SELECT 1 FROM PrintPending WHERE SampleID = ? AND Department = ? "
                                "AND COALESCE(FaxNumber, '') = '')"),
                 {PrintLetter::ImmReal, SampleID, PrintLetter::Imm, SampleID, PrintLetter::ImmReal});
    QueuePrintRequest(rq, PrintReuse::PrintRow, 0);
    // The queue is committed first: if that raises, marks has not been committed.
    queue.commit();
    marks.commit();
    return letter;
}

// Queues a fax of one department, or of all in one request when FAXCOM is on, and returns the
// letter used. An empty return means nothing was queued.
QString QueueViewerFax(int index, qint64 SampleID, int site, const QString& faxNumber)
{
    const ViewerSources src = SourcesOf(site, SampleID);
    PrintRequest rq;
    rq.SampleID = SampleID;
    rq.Initiator = UserName;
    rq.FaxNumber = faxNumber;
    rq.Ward = src.ward;
    rq.Clinician = src.clinician;
    rq.GP = src.gp;
    rq.time = PrintTime::Workstation;
    // The request is stored on the sample's own site, unlike a print, so this single transaction
    // holds both the reset marks and the queued row.
    db::Transaction t(site);
    // In this branch index plays no part and no printed marks are reset.
    if (FAXCOM()) {
        rq.Department = PrintLetter::CombinedFax;
        rq.UsePrinter = QStringLiteral("FAX");
    } else {
        if (const char* table = markedTable(index, true))
            markNotPrinted(site, table, SampleID);
        QString letter = departmentLetter(index);
        if (letter.isEmpty()) {
            // Nothing has been written at this point, because an index without a letter has no
            // table in markedTable either; the commit only closes the transaction.
            t.commit();
            return {};
        }
        // A fax uses this letter whatever REALIMM says, while a print changes it only with that
        // option on.
        if (letter == PrintLetter::Imm)
            letter = PrintLetter::ImmReal;
        rq.Department = letter;
        rq.UsePrinter = QStringLiteral("Fax");
    }
    QueuePrintRequest(rq, PrintReuse::AnyFax, site);
    t.commit();
    return rq.Department;
}

} // namespace qv::history
