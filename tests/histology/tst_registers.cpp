// The histology code lists' save, the yearly report, the cancer-registry
// extract, the missing-number audit and the counts per source.
#include "results/EntryFixture.h"
#include "definitions/CodeLists.h"
#include "frame/core/basOptions.h"
#include "histology/HistoRegisters.h"
#include "db/StatementCount.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace entrytest;
using qv::CaseDept;

namespace {

// The stored SampleID goes through the program's own numbering instead of a sum repeated here.
// Call it after the offsets are set, because a number built under one offset lies outside a range
// built under another.
qint64 histo(int n, const QString& year = QStringLiteral("2026"))
{
    return qv::StoredCaseNumber(n, year, CaseDept::Histology);
}
qint64 cyto(int n, const QString& year = QStringLiteral("2026"))
{
    return qv::StoredCaseNumber(n, year, CaseDept::Cytology);
}

namespace tst_registers {
// One Demographics row for demographics(). The tests fill it by position, so the order of the
// fields is part of its use: a field put in the middle would shift the values of calls such as
// {histo(n), "2026", run, {}, ward}. Fields left off the end keep the defaults given here.
struct Case {
    qint64 stored;
    QString year = QStringLiteral("2026");
    // The yearly report and the counts per source choose cases by this date.
    QVariant runDate = db::nullDateTime();
    // The registry extract chooses cases by this date, so its tests leave runDate empty and fill
    // this one.
    QVariant sampleDate = db::nullDateTime();
    QString ward;
    QString hospital = QStringLiteral("Pellbrook");
    QVariant dob = db::nullDateTime();
};
} // namespace tst_registers

// Both validation flags default to 0, so a case is unvalidated unless a test says otherwise. Each
// department has its own flag: 1 as the second argument validates histology and leaves cytology
// open.
void demographics(const tst_registers::Case& c, int histovalid = 0, int cytovalid = 0)
{
    // The bound values follow the order of the question marks, not that of the struct: dob is
    // third here although it is the last field of Case. A new column needs its placeholder and its
    // value at the same position.
    db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, DoB, Chart, RunDate, SampleDate, Ward, Clinician, "
                "GP, Hospital, Sex, Addr0, histovalid, cytovalid) "
                "VALUES (?, ?, 'Ann Byrne', ?, 'P1', ?, ?, ?, 'Dr Who', 'Dr Green', ?, 'F', '1 Main St', ?, ?)",
             {c.stored, c.year, c.dob, c.runDate, c.sampleDate, c.ward, c.hospital, histovalid, cytovalid});
}

// Stores the report row that belongs to a demographics() row. The department picks both the table
// and the name of its text column. A test that needs a case without a report row leaves this call
// out.
void report(CaseDept d, qint64 stored, const QString& text, int ncri = 0, const QString& year = QStringLiteral("2026"))
{
    if (d == CaseDept::Histology)
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, ncri) VALUES (?, ?, ?, ?)",
                 {stored, year, text, ncri});
    else
        db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear, cytoreport, ncri) VALUES (?, ?, ?, ?)",
                 {stored, year, text, ncri});
}

// The statements a read sends.
template <class F>
qint64 statementsOf(F read)
{
    // The result is the difference of two readings, so it holds even when the counter does not
    // start at zero. Counting is switched off again before the second reading, so later statements
    // of the test do not add to it.
    db::countStatements(true);
    const qint64 before = db::statementCount().statements;
    read();
    db::countStatements(false);
    return db::statementCount().statements - before;
}

QList<qv::CodeListItem> items(const QStringList& codes)
{
    // The text is made from the code, "PAS" giving "pas text", so a test can tell a text written
    // by the save from the one stored before. The last field stays empty, and listSave expects a
    // retired entry to remain retired with it.
    QList<qv::CodeListItem> out;
    for (const QString& c : codes)
        out.append({c, c.toLower() + QStringLiteral(" text"), std::nullopt});
    return out;
}

} // namespace

// Qt Test runs init() before each test function and again before each row of a function that has a
// _data partner, so no test sees the rows of another.
class TestHistoRegisters : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // The offsets are settings shared by the whole process. One test below changes them, so
        // they are put back here before each test.
        qv::HISTOOFFSET.setAll(30000000);
        qv::CYTOOFFSET.setAll(40000000);
    }

    // Positions become the order; a retired entry stays retired, a new one is in use.
    void listSave()
    {
        // PAS starts first and retired, HE second and in use. The code PAS also stands in a second
        // list, which shows whether the save stays within its own list type.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SH', 'PAS', 'PAS', 1, 0), "
                    "('SH', 'HE', 'H&E', 2, 1), ('NA', 'PAS', 'Other list', 1, 1)");
        // HE moves from 2 to 1, GRAM is new at 2, and PAS moves from 1 to 3.
        qv::SaveHistoList("SH", items({"HE", "GRAM", "PAS"}));
        const QList<db::Row> rows = db::rows(0, "SELECT Code, Text, ListOrder, InUse FROM Lists WHERE ListType = 'SH' "
                                                "ORDER BY ListOrder");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]["Code"].toString(), QStringLiteral("HE"));
        QCOMPARE(rows[1]["Code"].toString(), QStringLiteral("GRAM"));
        QCOMPARE(rows[1]["InUse"].toInt(), 1);
        QCOMPARE(rows[2]["Code"].toString(), QStringLiteral("PAS"));
        QCOMPARE(rows[2]["ListOrder"].toInt(), 3);
        QCOMPARE(rows[2]["InUse"].toInt(), 0);
        // The text is overwritten even though the retired state of the same row is kept.
        QCOMPARE(rows[2]["Text"].toString(), QStringLiteral("pas text"));
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'NA'").toString(), QStringLiteral("Other list"));
        // Index 1 is the second entry. value() gives a default item when the list is too short, so
        // the test then fails on the comparison instead of reading past the end.
        QCOMPARE(qv::LoadCodeList("SH").value(1).Code, QStringLiteral("GRAM"));

        // A failed write stores nothing.
        {
            // NEW needs an insert, which is refused while this object lives. PAS is listed first,
            // so a save that kept its earlier updates would leave PAS at position 1.
            RefuseWrites refuse("Lists", "INSERT");
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveHistoList("SH", items({"PAS", "HE", "NEW"})));
        }
        // Position 3 is the one from the first save, so the moves of the failed save were undone
        // together with its insert.
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Lists WHERE Code = 'PAS' AND ListType = 'SH'").toInt(), 3);
    }

    // A case belongs to the year in which it was run, not to the year in its number. The two
    // boundary cases are half a minute apart: 31 December 23:59:30 is in, 1 January 00:00 is out.
    void yearly()
    {
        QCOMPARE(qv::YearlyCases(CaseDept::Histology, "2026").size(), 0);
        // A 2025 case run in January 2026 keeps its own case number.
        demographics({histo(77, "2025"), "2025", QDateTime(QDate(2026, 1, 3), QTime(9, 0))});
        report(CaseDept::Histology, histo(77, "2025"), "Benign", 0, "2025");
        demographics({histo(5), "2026", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 30))});
        report(CaseDept::Histology, histo(5), "Benign");
        // Numbered in 2026 but run at the first instant of 2027, so the 2026 list must leave it
        // out.
        demographics({histo(6), "2026", QDateTime(QDate(2027, 1, 1), QTime(0, 0))});
        report(CaseDept::Histology, histo(6), "Benign");
        demographics({cyto(8), "2026", QDateTime(QDate(2026, 5, 1), QTime(0, 0))});
        report(CaseDept::Cytology, cyto(8), "Normal");

        // The list of years follows the case's own year, newest first. Case 6 was run in 2027, yet
        // 2027 is not offered, while 2025 is there because of case 77.
        QCOMPARE(qv::CaseYears(CaseDept::Histology), (QStringList{"2026", "2025"}));
        const QList<qv::YearlyCase> cases = qv::YearlyCases(CaseDept::Histology, "2026");
        QCOMPARE(cases.size(), 2);
        QCOMPARE(cases[0].caseNumber, 5); // newest run first
        // The number is shown as typed, without the offset and the year part that the stored
        // SampleID carries.
        QCOMPARE(cases[1].caseNumber, 77);
        QCOMPARE(cases[1].name, QStringLiteral("Ann Byrne"));
        QCOMPARE(qv::YearlyCases(CaseDept::Cytology, "2026").value(0).caseNumber, 8);
    }

    // Both days of the range count in full. The cytology case lies on the first instant of 1
    // March, histology 123 in the last minute of 31 March, and 124 at midnight of 1 April is
    // already outside.
    void ncri()
    {
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        QCOMPARE(qv::NcriCases(from, to).size(), 0);
        demographics({cyto(3), "2026", {}, QDateTime(QDate(2026, 3, 1), QTime(0, 0))});
        report(CaseDept::Cytology, cyto(3), "Atypical", 1);
        demographics({histo(123), "2026", {}, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 30)), {}, "Pellbrook",
                      QDateTime(QDate(1950, 6, 7), QTime(0, 0))});
        report(CaseDept::Histology, histo(123), "Carcinoma", 1);
        demographics({histo(124), "2026", {}, QDateTime(QDate(2026, 4, 1), QTime(0, 0))}); // outside
        report(CaseDept::Histology, histo(124), "Carcinoma", 1);
        demographics({histo(125), "2026", {}, QDateTime(QDate(2026, 3, 5), QTime(0, 0))}); // not flagged
        report(CaseDept::Histology, histo(125), "Benign", 0);

        const QList<qv::NcriCase> cases = qv::NcriCases(from, to);
        QCOMPARE(cases.size(), 2);
        // The cytology case was stored first and has the earlier sample date, so neither of these
        // can explain the order: the department decides it. The label is built as year, number and
        // department letter.
        QCOMPARE(cases[0].label, QStringLiteral("2026/123/H")); // histology first
        QCOMPARE(cases[0].dob, QStringLiteral("07/Jun/1950"));
        QCOMPARE(cases[0].sampleDate, QStringLiteral("31/Mar/2026"));
        QCOMPARE(cases[0].report, QStringLiteral("Carcinoma"));
        QCOMPARE(cases[1].label, QStringLiteral("2026/3/C"));
        QCOMPARE(cases[1].dob, QString()); // none stored
        // SQLite accepts text in a date column, so a date that cannot be read may be found there.
        // It must come out as an empty string, like a missing one, and must not drop the case from
        // the list.
        if (qvtest::engine() == db::Engine::SQLite) { // the server refuses such a value
            db::exec(0, "UPDATE Demographics SET DoB = 'unknown' WHERE SampleID = ?", {cyto(3)});
            QCOMPARE(qv::NcriCases(from, to).value(1).dob, QString());
        }
        // The whole text is compared, so the CRLF line ends, the three spaces before the date of
        // birth and the empty lines between address and report are all fixed by this test.
        QCOMPARE(qv::NcriDetails(cases[0]),
                 QStringLiteral("Lab No. : 2026/123/H\r\nName : Ann Byrne   Date of Birth : 07/Jun/1950\r\n"
                                "Addr : 1 Main St\r\n\r\n\r\n\r\nCarcinoma"));
    }

    // The audit lists gaps between neighbouring numbers, cases not validated and cases without
    // report text. One case may stand in several of these lists, as 9 does here.
    void missingNumbers()
    {
        QCOMPARE(qv::RunMissingAudit(CaseDept::Histology, "2026").total, 0);
        // Adding a typed number to this base gives its stored SampleID, so base + 5 is case 5 of
        // 2026.
        const qint64 base = qv::CaseOffset(CaseDept::Histology) + qv::YearPart("2026");
        // 5 and 6 validated with text; 9 unvalidated without text; 10 without report row.
        for (int n : {5, 6}) {
            demographics({base + n}, 1);
            report(CaseDept::Histology, base + n, "Benign");
        }
        demographics({base + 9});
        // A report of blanks counts as no text, so case 9 is incomplete although its row exists.
        report(CaseDept::Histology, base + 9, "  ");
        demographics({base + 10});
        // The bases themselves lie outside.
        demographics({qv::CaseOffset(CaseDept::Histology)});
        // With the offset of 30000000 this is 39999999, the last number before cytology begins at
        // 40000000. It must not be counted or open a huge gap after case 10.
        demographics({qv::CaseOffset(CaseDept::Histology) + 9999999});

        qv::MissingAudit a = qv::RunMissingAudit(CaseDept::Histology, "2026");
        // The four cases are 5, 6, 9 and 10; the two rows at the edges of the department's range
        // are left out.
        QCOMPARE(a.total, 4);
        // Numbers 7 and 8 are missing and give one line that names the neighbours present. The
        // numbers 1 to 4 before the first case are not reported.
        QCOMPARE(a.lines, (QStringList{"Missing between 6 and 9"}));
        // Case 10 has no report row and appears under its full stored number instead of as
        // "2026/10H". It is also absent from the incomplete list below, which holds cases whose
        // row exists without text.
        QCOMPARE(a.notValid, (QStringList{"2026/9H", QString::number(base + 10)}));
        QCOMPARE(a.incomplete, (QStringList{"2026/9H"}));

        // The same cytology case without text is only incomplete.
        const qint64 cbase = qv::CaseOffset(CaseDept::Cytology) + qv::YearPart("2026");
        demographics({cbase + 9});
        report(CaseDept::Cytology, cbase + 9, "");
        demographics({cbase + 11});
        report(CaseDept::Cytology, cbase + 11, "Atypical");
        // Number 10 is the gap here. Cytology 9 is unvalidated too, but unlike histology 9 it is
        // left out of the unvalidated list because it has no text; 11 has text and is listed.
        a = qv::RunMissingAudit(CaseDept::Cytology, "2026");
        QCOMPARE(a.lines, (QStringList{"Missing between 9 and 11"}));
        QCOMPARE(a.notValid, (QStringList{"2026/11C"}));
        QCOMPARE(a.incomplete, (QStringList{"2026/9C"}));
    }

    // The audit finds a department's cases by the site's own offsets, the
    // usual ones or others.
    void missingAuditFollowsTheOffsets_data()
    {
        QTest::addColumn<double>("histoOffset");
        QTest::addColumn<double>("cytoOffset");
        QTest::newRow("the usual offsets") << 30000000.0 << 40000000.0;
        // Cytology takes the offset that histology usually has. An audit with the usual range
        // built in would count the cytology case as a histology one.
        QTest::newRow("a site whose offsets are lower") << 20000000.0 << 30000000.0;
    }
    void missingAuditFollowsTheOffsets()
    {
        QFETCH(double, histoOffset);
        QFETCH(double, cytoOffset);
        // The offsets must be set before histo() and cyto() run below, so that the stored numbers
        // match the range the audit will search.
        qv::HISTOOFFSET.setAll(histoOffset);
        qv::CYTOOFFSET.setAll(cytoOffset);
        // No report rows are stored, and all three cases are still counted: the audit starts from
        // Demographics.
        for (int n : {5, 6, 9})
            demographics({histo(n)});
        // Cytology 7 falls into histology's gap between 6 and 9. The gap must still be reported,
        // since another department's number does not fill it.
        demographics({cyto(7)});
        const qv::MissingAudit a = qv::RunMissingAudit(CaseDept::Histology, "2026");
        QCOMPARE(a.total, 3);
        QCOMPARE(a.lines, (QStringList{"Missing between 6 and 9"}));
        QCOMPARE(qv::RunMissingAudit(CaseDept::Cytology, "2026").total, 1);
    }

    void countsBySource()
    {
        // Ward A and Dr Green, expected below but not inserted here, come from this fixture call.
        addSources();
        // The doubled quote is the SQL escape for one apostrophe. Ward X belongs to hospital Q and
        // must not be offered for P.
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode) VALUES ('SM', 'St Mary''s', 'P'), ('WB', 'Ward B', 'P'), "
                    "('XX', 'Ward X', 'Q')");
        QCOMPARE(qv::SourceNames(qv::CountSource::Wards, "P"), (QStringList{"St Mary's", "Ward A", "Ward B"}));
        QCOMPARE(qv::SourceNames(qv::CountSource::GPs, "P"), (QStringList{"Dr Green"}));
        const QDate from(2026, 3, 1), to(2026, 3, 2);
        const QStringList wards{"St Mary's", "Ward A", "Ward B"};
        // With no cases stored, the listed wards give no rows at all, not rows with a count of
        // zero.
        qv::SourceCounts c = qv::CountCasesBySource(CaseDept::Histology, qv::CountSource::Wards, wards, "Pellbrook", from, to);
        QVERIFY(c.rows.isEmpty());
        QCOMPARE(c.totalAbove, 0);
        QCOMPARE(c.totalRecords, 0);

        // Half a minute before the end of the last day, so the range must cover that day in full.
        const QDateTime run(to, QTime(23, 59, 30));
        int n = 1;
        // Ward Z is not among the listed wards, so its case belongs in the total of records and in
        // no row.
        for (const char* ward : {"St Mary's", "St Mary's", "Ward B", "Ward Z"}) {
            // n is raised in the report() call that follows, so both rows of a case share one
            // number. Raising it here would leave the report without its demographics.
            demographics({histo(n), "2026", run, {}, ward});
            report(CaseDept::Histology, histo(n++), "x");
        }
        demographics({histo(n), "2026", run, {}, "Ward B", "Other"}); // another site
        report(CaseDept::Histology, histo(n++), "x");
        demographics({histo(n), "2026", run, {}, "Ward B"}); // no report row
        c = qv::CountCasesBySource(CaseDept::Histology, qv::CountSource::Wards, wards, "Pellbrook", from, to);
        QCOMPARE(c.rows.size(), 2);
        QCOMPARE(c.rows[0].source, QStringLiteral("St Mary's"));
        QCOMPARE(c.rows[0].count, 2);
        QCOMPARE(c.rows[1].source, QStringLiteral("Ward B"));
        // St Mary's 2 and Ward B 1 make 3. The case from the other site and the one without a
        // report row are left out.
        QCOMPARE(c.totalAbove, 3);
        // The three listed cases and the one from Ward Z.
        QCOMPARE(c.totalRecords, 4);
        c = qv::CountCasesBySource(CaseDept::Histology, qv::CountSource::Wards, wards, "Other", from, to);
        QCOMPARE(c.totalRecords, 1);
        QCOMPARE(qv::CountCasesBySource(CaseDept::Cytology, qv::CountSource::Wards, wards, "Pellbrook", from, to)
                     .totalRecords,
                 0);
    }

    // A case is in the extract whenever the case screen shows its report
    // ticked for the registry, whatever non-zero value holds the tick.
    void ncriTakesEveryTickedReport_data()
    {
        // The column is a QVariant because the last row needs a database null, which an int could
        // not hold.
        QTest::addColumn<QVariant>("ncri");
        QTest::addColumn<bool>("listed");
        QTest::newRow("ticked as 1") << QVariant(1) << true;
        QTest::newRow("ticked as -1, as older programs stored it") << QVariant(-1) << true;
        QTest::newRow("not ticked") << QVariant(0) << false;
        QTest::newRow("never set") << db::nullInt() << false;
    }
    void ncriTakesEveryTickedReport()
    {
        QFETCH(QVariant, ncri);
        QFETCH(bool, listed);
        for (CaseDept d : {CaseDept::Histology, CaseDept::Cytology}) {
            const qint64 stored = d == CaseDept::Histology ? histo(7) : cyto(7);
            demographics({stored, "2026", {}, QDateTime(QDate(2026, 3, 9), QTime(10, 0))});
            // Written directly because report() takes the tick as an int and so cannot store a
            // null.
            db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Hyear, ncri) VALUES (?, '2026', ?)")
                            .arg(d == CaseDept::Histology ? "HistoResults" : "CytoResults"),
                     {stored, ncri});
        }
        QStringList labels;
        // The range starts and ends on the same day and must still find a sample taken at 10:00.
        for (const qv::NcriCase& c : qv::NcriCases(QDate(2026, 3, 9), QDate(2026, 3, 9)))
            labels << c.label;
        QCOMPARE(labels, listed ? (QStringList{"2026/7/H", "2026/7/C"}) : QStringList{});
    }

    // The audit and the counts read a year in as many statements whether it
    // holds two cases or many, and a site's counts whether it has two
    // sources or many.
    void registersDoNotReadPerCase_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::newRow("missing-number audit") << "missing";
        QTest::newRow("counts per ward") << "counts";
    }
    void registersDoNotReadPerCase()
    {
        QFETCH(QString, reg);
        QStringList wards;
        // Each case gets a ward of its own, and the ward joins the list passed to the count, so
        // cases and sources grow together.
        const auto addCases = [&](int from, int to) {
            for (int n = from; n <= to; ++n) {
                const QString ward = QStringLiteral("Ward %1").arg(n);
                wards << ward;
                demographics({histo(n), "2026", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), {}, ward});
                // Even numbers get an empty text, so the audit also has incomplete cases to list
                // in both measurements.
                report(CaseDept::Histology, histo(n), n % 2 ? "Benign" : "");
            }
        };
        // The wards are captured by reference, so the second measurement passes nine names where
        // the first passed two. The results are dropped, as the number of statements is what
        // matters.
        const auto run = [&] {
            if (reg == "missing")
                qv::RunMissingAudit(CaseDept::Histology, "2026");
            else
                qv::CountCasesBySource(CaseDept::Histology, qv::CountSource::Wards, wards, "Pellbrook",
                                       QDate(2026, 3, 1), QDate(2026, 3, 1));
        };
        addCases(1, 2);
        // Measured with two cases, before the others are added. One extra statement per case or
        // ward would make the second figure larger by seven.
        const qint64 few = statementsOf(run);
        addCases(3, 9);
        QCOMPARE(statementsOf(run), few);
    }

    // Each source of the list is counted once, by the name as the database
    // compares it; the cases whose source is not listed count in the total
    // only, so "Total Above" never exceeds "Total Records".
    void countsMatchTheListedNames_data()
    {
        QTest::addColumn<QStringList>("stored"); // the wards of the site's cases
        QTest::addColumn<QStringList>("listed"); // the source list
        QTest::addColumn<QStringList>("shown");  // "name=count" rows
        QTest::addColumn<int>("above");
        QTest::addColumn<int>("records");
        QTest::newRow("a ward stored in other letters counts under the listed name")
            << QStringList{"ward b", "WARD B"} << QStringList{"Ward B"} << QStringList{"Ward B=2"} << 2 << 2;
        // Two cases and a name listed twice: adding up per list entry would give two rows and a
        // "Total Above" of 4 over 2 records.
        QTest::newRow("a name the list holds twice is counted once")
            << QStringList{"Ward B", "Ward B"} << QStringList{"Ward A", "Ward B", "Ward B"} << QStringList{"Ward B=2"}
            << 2 << 2;
        QTest::newRow("a case without ward counts in the total only")
            << QStringList{"Ward B", ""} << QStringList{"Ward B"} << QStringList{"Ward B=1"} << 1 << 2;
        QTest::newRow("a ward named with an apostrophe")
            << QStringList{"St Mary's", "Ward Z"} << QStringList{"St Mary's", "Ward B"} << QStringList{"St Mary's=1"}
            << 1 << 2;
    }
    void countsMatchTheListedNames()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, shown);
        QFETCH(int, above);
        QFETCH(int, records);
        int n = 1;
        for (const QString& ward : stored) {
            demographics({histo(n), "2026", QDateTime(QDate(2026, 3, 2), QTime(12, 0)), {}, ward});
            report(CaseDept::Histology, histo(n++), "x");
        }
        const qv::SourceCounts c = qv::CountCasesBySource(CaseDept::Histology, qv::CountSource::Wards, listed,
                                                          "Pellbrook", QDate(2026, 3, 2), QDate(2026, 3, 2));
        QStringList rows;
        // Each row becomes "name=count", so names, counts and order are compared in one step and a
        // failure shows the text that differs.
        for (const qv::SourceCount& r : c.rows)
            rows << QStringLiteral("%1=%2").arg(r.source).arg(r.count);
        QCOMPARE(rows, shown);
        QCOMPARE(c.totalAbove, above);
        QCOMPARE(c.totalRecords, records);
    }
};

QV_TEST(TestHistoRegisters)
#include "tst_registers.moc"
