// Case numbers, and what a case's saves write: demographics, reports,
// comments and the recent-case list.
#include "results/EntryFixture.h"
#include "histology/CaseNumbers.h"
#include "histology/CaseStore.h"
#include "db/TextAsTyped.h"
#include "db/StatementCount.h"
#include "support/RefuseWrites.h"
#include <QRegularExpression>
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_casestore {
// Reads one number, a count in most places and the Valid column itself in validationNeedsARow.
qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}
} // namespace tst_casestore

namespace tst_casestore {
// A row not stored yet, with the values given.
db::RowEdit newRow(const char* table, const db::Values& key, const db::Values& values)
{
    db::RowEdit e{QString::fromLatin1(table), key};
    // Makes the save insert the row. Each value is then set with null as its old value, so all of
    // them count as changes.
    e.existed = false;
    for (const auto& [column, value] : values)
        e.set(column, QVariant(), value);
    return e;
}
} // namespace tst_casestore

// Demographics that pass the checks of a save: a name, the ward GP with a GP named, and a sample
// date one day before the run date. Tests change single fields from here. receivedTime relies on
// the sample date of 4 March.
qv::CaseDemographics newCase(qint64 stored, const QString& year)
{
    qv::CaseDemographics e;
    e.SampleID = stored;
    e.HYear = year;
    e.PatName = QStringLiteral("Mary Byrne");
    e.Sex = QStringLiteral("F");
    e.Ward = QStringLiteral("GP");
    e.GP = QStringLiteral("Dr Gray");
    e.RunDate = QDate(2026, 3, 5);
    e.SampleDate = QDate(2026, 3, 4);
    e.RecDate = QDate(2026, 3, 4);
    return e;
}

} // namespace

class TestCaseStore : public QObject {
    Q_OBJECT
private slots:
    // With both offsets at 0 a stored number is just the year part plus the case number. Tests
    // that need offsets set them themselves.
    void init()
    {
        reset();
        qv::HISTOOFFSET.set(0, 0);
        qv::CYTOOFFSET.set(0, 0);
    }

    void reversedYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("swapped");
        QTest::addColumn<qlonglong>("part");
        QTest::newRow("four digits") << "2026" << "6202" << 6202000LL;
        QTest::newRow("a leading zero after reversing") << "2010" << "0102" << 102000LL;
        QTest::newRow("year 2000") << "2000" << "0002" << 2000LL;
        QTest::newRow("empty") << "" << "" << 0LL;
        QTest::newRow("two digits: the missing third contributes nothing") << "26" << "662" << 662000LL;
        QTest::newRow("five digits") << "20261" << "1202" << 1202000LL;
    }
    // The reversed year is the last character, then the third, the second and the first. 2026
    // gives 6202, 20261 gives 1202, and 26, having no third character, gives 662. Read as a number
    // and multiplied by 1000 this is the year part, so 0102 becomes 102000.
    void reversedYear()
    {
        QFETCH(QString, year);
        QFETCH(QString, swapped);
        QFETCH(qlonglong, part);
        QCOMPARE(qv::Swap_Year(year), swapped);
        QCOMPARE(qv::YearPart(year), qint64(part));
    }

    void storedNumbers()
    {
        // The stored number is offset plus year part plus case number. Case 5 of 2026 is 10000000
        // + 6202000 + 5 = 16202005, and case 100005 of 2016 is 10000000 + 6102000 + 100005, the
        // same number. A stored number therefore identifies a case only together with its year.
        qv::HISTOOFFSET.set(0, 10000000);
        qv::CYTOOFFSET.set(0, 40000000);
        // Numbers of 100000 and above can meet a case of another year.
        QCOMPARE(qv::StoredCaseNumber(5, "2026", qv::CaseDept::Histology),
                 qv::StoredCaseNumber(100005, "2016", qv::CaseDept::Histology));
        QCOMPARE(qv::StoredCaseNumber(123, "2026", qv::CaseDept::Histology), 10000000 + 6202123LL);
        QCOMPARE(qv::StoredCaseNumber(123, "2026", qv::CaseDept::Cytology), 40000000 + 6202123LL);
        // The largest number typed, with offset and year part, stays exact.
        const qint64 big = qv::StoredCaseNumber(2147483647, "2029", qv::CaseDept::Cytology);
        // The sum is 2196685647, above the largest signed 32-bit number of 2147483647, so stored
        // numbers have to be handled in 64 bits.
        QCOMPARE(big, 2147483647LL + 40000000 + 9202000);
        // Going back subtracts the same offset and year part, so it needs the year and department
        // the number was made with.
        QCOMPARE(qv::CaseNumberOf(big, "2029", qv::CaseDept::Cytology), 2147483647LL);
        QCOMPARE(qv::CaseNumberOf(10000000 + 6202123LL, "2026", qv::CaseDept::Histology), 123LL);
    }

    // The two labels are for reading, while the key puts the department letter between year and
    // number so that it can be taken apart again. ParseCaseKey leaves the number as text.
    void labelsAndKeys()
    {
        QCOMPARE(qv::CaseLabel("2026", 123, qv::CaseDept::Histology), QStringLiteral("2026/123H"));
        QCOMPARE(qv::CaseLabelSlashed("2026", 123, qv::CaseDept::Cytology), QStringLiteral("2026/123/C"));
        QCOMPARE(qv::CaseKey("2026", 123, qv::CaseDept::Histology), QStringLiteral("2026H123"));
        const qv::CaseKeyParts p = qv::ParseCaseKey(QStringLiteral("2026C45"));
        QCOMPARE(p.year, QStringLiteral("2026"));
        QVERIFY(p.dept == qv::CaseDept::Cytology);
        QCOMPARE(p.number, QStringLiteral("45"));
    }

    // A word of the demographic comment that stands in the comment list takes
    // the list's spelling; the words are looked up together, however many.
    void commentWordsTakeTheListsSpelling_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a listed word in other letters") << "urgent please" << "URGENT please";
        QTest::newRow("every occurrence, blanks between words made one") << "Urgent  and urgent" << "URGENT and URGENT";
        QTest::newRow("a word in the list twice takes the first in list order") << "query" << "Query";
        QTest::newRow("no listed word") << "call the ward" << "call the ward";
    }
    void commentWordsTakeTheListsSpelling()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // QUERY is inserted before Query but has list order 3 against 2. That Query wins shows
        // that the list order decides, not the order of insertion.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('DE', 'U', 'URGENT', 1, 1), "
                    "('DE', 'Q2', 'QUERY', 3, 1), ('DE', 'Q', 'Query', 2, 1), ('SH', 'P', 'please', 1, 1)");
        db::countStatements(true);
        // The counter is read before and after, and the difference must be 1 even for a comment of
        // several words. A lookup for each word would give 3 for the one with two blanks.
        const qint64 before = db::statementCount().statements;
        QCOMPARE(qv::NormaliseListWords(typed, "DE"), shown);
        db::countStatements(false);
        QCOMPARE(db::statementCount().statements - before, 1);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<qlonglong>("number"); // 0: refused
        QTest::newRow("leading zeros go") << "007" << false << 7LL;
        QTest::newRow("zero is refused") << "0" << false << 0LL;
        QTest::newRow("above the largest is refused") << "2147483648" << false << 0LL;
        QTest::newRow("the largest") << "2147483647" << false << 2147483647LL;
        QTest::newRow("blank does nothing") << "  " << true << 0LL;
    }
    // Blank and refused both leave the number empty, and the blank flag tells them apart: a blank
    // box is passed over, a refused number is an error. The 0 in the data can stand for no number
    // because 0 itself is refused.
    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, blank);
        QFETCH(qlonglong, number);
        const qv::TypedCaseNumber t = qv::ParseTypedCaseNumber(typed);
        QCOMPARE(t.blank, blank);
        QCOMPARE(t.number.value_or(0), qint64(number));
    }

    // Only cases with a report row of the year are visited.
    void previousNextAndLast()
    {
        // Cases 1, 3 and 7 belong to 2026 and case 5 to 2025, so the steps between them show both
        // the gaps and the year being respected.
        qv::HISTOOFFSET.set(0, 10000000);
        for (auto [n, y] : {std::pair{1, "2026"}, {3, "2026"}, {7, "2026"}, {5, "2025"}})
            db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear) VALUES (?, ?)",
                     {qv::StoredCaseNumber(n, y, qv::CaseDept::Histology), QString::fromLatin1(y)});
        QCOMPARE(qv::AdjacentCase(qv::CaseDept::Histology, "2026", 3, true).value_or(-1), 7LL);
        QCOMPARE(qv::AdjacentCase(qv::CaseDept::Histology, "2026", 7, false).value_or(-1), 3LL);
        // The starting case need not exist. There is no case 5 in 2026, and the step back still
        // finds 3; the case 5 of 2025 plays no part.
        QCOMPARE(qv::AdjacentCase(qv::CaseDept::Histology, "2026", 5, false).value_or(-1), 3LL);
        // At either end, and in a department without reports, there is no neighbour and the result
        // is empty, not the case started from.
        QVERIFY(!qv::AdjacentCase(qv::CaseDept::Histology, "2026", 7, true));
        QVERIFY(!qv::AdjacentCase(qv::CaseDept::Histology, "2026", 1, false));
        QVERIFY(!qv::AdjacentCase(qv::CaseDept::Cytology, "2026", 3, true));

        const auto last = qv::LastCase(qv::CaseDept::Histology, qv::CaseDept::Histology);
        QVERIFY(last);
        QCOMPARE(last->year, QStringLiteral("2026"));
        QCOMPARE(last->number, 7LL);
        QVERIFY(!qv::LastCase(qv::CaseDept::Cytology, qv::CaseDept::Cytology));

        // The results are the numbers 1 and 0. Case 3 exists in 2026 only, and case number 0 is
        // never present.
        QCOMPARE(qv::AreHistoResultsPresent(3, "2026"), 1);
        QCOMPARE(qv::AreHistoResultsPresent(3, "2025"), 0);
        QCOMPARE(qv::AreHistoResultsPresent(0, "2026"), 0);
        QCOMPARE(qv::AreCytoResultsPresent(3, "2026"), 0);
    }

    // With no report in a later year, the last case is the one of 2025. The caller gets the year
    // along with the number, since the number alone would not say which case it is.
    void lastCaseOfPreviousYear()
    {
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear) VALUES (?, ?)",
                 {qv::StoredCaseNumber(912, "2025", qv::CaseDept::Histology), QStringLiteral("2025")});
        const auto last = qv::LastCase(qv::CaseDept::Histology, qv::CaseDept::Histology);
        QVERIFY(last);
        QCOMPARE(last->year, QStringLiteral("2025"));
        QCOMPARE(last->number, 912LL);
    }

    // The last-case search looks below 40,000,000 while the letter is H,
    // whichever table the tab in view names.
    void lastCaseFilterFollowsTheLetter_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("letter");
        QTest::addColumn<qlonglong>("found"); // the stored number of the row found
        // The data rows pair each table with each letter, as the two are chosen independently of
        // each other.
        const int h = int(qv::CaseDept::Histology), c = int(qv::CaseDept::Cytology);
        QTest::newRow("H on a histology tab: below 40,000,000") << h << h << 39999999LL;
        QTest::newRow("C on a histology tab: every number") << h << c << 40000005LL;
        QTest::newRow("H on the cytology tab: below 40,000,000") << c << h << 39999998LL;
        QTest::newRow("C on the cytology tab: every number") << c << c << 40000006LL;
    }
    void lastCaseFilterFollowsTheLetter()
    {
        QFETCH(int, table);
        QFETCH(int, letter);
        QFETCH(qlonglong, found);
        qv::HISTOOFFSET.set(0, 0);
        qv::CYTOOFFSET.set(0, 0);
        // Each table gets one number just below 40,000,000 and one just above it. The four numbers
        // all differ, so the one found tells both which table was searched and whether the limit
        // applied.
        for (qint64 id : {39999999LL, 40000005LL})
            db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear) VALUES (?, '')", {id});
        for (qint64 id : {39999998LL, 40000006LL})
            db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear) VALUES (?, '')", {id});
        // The first argument chooses the table and the second the letter that decides the limit.
        // The rows have an empty year, whose year part is 0, so CaseNumberOf has nothing to take
        // off.
        const auto last = qv::LastCase(qv::CaseDept(table), qv::CaseDept(letter));
        QVERIFY(last);
        QCOMPARE(last->number, found); // no offsets and no year part
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("untouched mask") << "__:__" << int(qv::TimeBoxState::None);
        QTest::newRow("empty") << "" << int(qv::TimeBoxState::None);
        QTest::newRow("a time") << "09:45" << int(qv::TimeBoxState::Valid);
        QTest::newRow("hour 25") << "25:00" << int(qv::TimeBoxState::Invalid);
        QTest::newRow("half typed") << "1_:__" << int(qv::TimeBoxState::Invalid);
    }
    // None means that no time was given, which is allowed, while Invalid is something typed that
    // is no time. A half-typed mask must be Invalid; read as None, it would lose the user's entry
    // without a word.
    void times()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(qv::ClassifyTime(text)), kind);
    }

    void receivedTime_data()
    {
        QTest::addColumn<QDate>("rec");
        QTest::addColumn<QString>("recTime");
        QTest::addColumn<QDateTime>("stored");
        QTest::newRow("same day as the sample: the sample date with the time")
            << QDate(2026, 3, 4) << "10:30" << QDateTime(QDate(2026, 3, 4), QTime(10, 30));
        QTest::newRow("before the sample: the sample date with the time")
            << QDate(2026, 3, 1) << "10:30" << QDateTime(QDate(2026, 3, 4), QTime(10, 30));
        QTest::newRow("after the sample: itself")
            << QDate(2026, 3, 5) << "08:00" << QDateTime(QDate(2026, 3, 5), QTime(8, 0));
        QTest::newRow("no time: the date with the time of the save")
            << QDate(2026, 3, 5) << "__:__" << QDateTime(QDate(2026, 3, 5), QTime(14, 7));
    }
    // The received time is never earlier than the day of the sample: 1 March at 10:30 is moved to
    // 4 March at 10:30, the sample date of newCase.
    void receivedTime()
    {
        QFETCH(QDate, rec);
        QFETCH(QString, recTime);
        QFETCH(QDateTime, stored);
        qv::CaseDemographics e = newCase(1, "2026");
        e.RecDate = rec;
        e.RecTime = recTime;
        // The save happens at 14:07:33. When no time was typed, the stored value is 14:07:00, so
        // the seconds of the save are dropped.
        QCOMPARE(qv::CaseRecDateTime(e, QDateTime(QDate(2026, 3, 6), QTime(14, 7, 33))), stored);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("gp");
        QTest::addColumn<QDate>("runDate");
        QTest::addColumn<QString>("message");
        // The run date of newCase, one day after its sample date. The last data row uses 3 March,
        // a day before the sample, to bring on the date refusal.
        const QDate run(2026, 3, 5);
        QTest::newRow("no number") << "" << "Ann" << "GP" << "Dr Gray" << run << "Must have Lab Number.";
        QTest::newRow("no ward") << "4" << "Ann" << "" << "" << run << "Must have Ward entry.";
        QTest::newRow("GP ward without a GP") << "4" << "Ann" << "GP" << "" << run << "Must have GP entry.";
        QTest::newRow("no name: no source checks") << "4" << "" << "" << "" << run << "";
        QTest::newRow("sample after run") << "4" << "Ann" << "Ward 1" << "" << QDate(2026, 3, 3)
                                          << "Sample Date After Run Date. Please Amend!";
    }
    // An empty message means that the save may go on. The typed number is passed as text beside
    // the demographics because an empty box cannot be told from the SampleID, which is 4 in all
    // the rows.
    void refusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, ward);
        QFETCH(QString, gp);
        QFETCH(QDate, runDate);
        QFETCH(QString, message);
        qv::CaseDemographics e = newCase(4, "2026");
        e.PatName = name;
        e.Ward = ward;
        e.GP = gp;
        e.RunDate = runDate;
        QCOMPARE(qv::CaseDemographicsRefusal(number, e), message);
    }

    // The demographics write the columns given, and stamp the case year, the
    // sound of a changed name and the first demographics time on a changed
    // row only.
    void demographicsWrite()
    {
        // Saves a new row with two columns, then an edit without any change, and compares what
        // each leaves behind.
        const qint64 id = qv::StoredCaseNumber(12, "2026", qv::CaseDept::Histology);
        qv::CaseSave s;
        s.stored = id;
        s.year = "2026";
        s.demographics = tst_casestore::newRow("Demographics", {{QStringLiteral("SampleID"), id}},
                                               {{QStringLiteral("PatName"), QStringLiteral("Mary Byrne")},
                                                {QStringLiteral("SampleDate"), QDateTime(QDate(2026, 3, 4), QTime(9, 15))}});
        qv::SaveCase(s);
        // value(0) gives an empty row if nothing was stored, so the checks below fail and do not
        // read past the end of the list.
        const db::Row r = db::rows(0, "SELECT * FROM Demographics WHERE SampleID = ?", {id}).value(0);
        QCOMPARE(r["HYear"].toString(), QStringLiteral("2026"));
        QVERIFY(!r["PatSound"].isNull());
        QCOMPARE(r["SampleDate"].toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
        QVERIFY(!r["DateTimeDemographics"].isNull());
        // The histology edit was left empty, and an empty edit must not create a report row.
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM HistoResults"), 0LL);
        // Nothing changed: nothing stamped, nothing sent.
        db::exec(0, "UPDATE Demographics SET HYear = NULL WHERE SampleID = ?", {id});
        // The year of the stored row was just set to null, so a save that stamped it in spite of
        // having no change would be seen at the end. This edit has a key but no column set.
        qv::CaseSave none;
        none.stored = id;
        none.year = "2026";
        none.demographics = db::RowEdit{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), id}}};
        qv::SaveCase(none);
        QCOMPARE(qv::LoadCaseDemographics(id)->HYear, QString());
    }

    void reportsRoundTrip()
    {
        // Saves a report in each department and reads it back through the loading functions.
        const qint64 h = qv::StoredCaseNumber(8, "2026", qv::CaseDept::Histology);
        qv::CaseSave s;
        s.stored = h;
        s.year = "2026";
        s.histology = tst_casestore::newRow("HistoResults", {{QStringLiteral("SampleID"), h}, {QStringLiteral("Hyear"), QStringLiteral("2026")}},
                                            {{QStringLiteral("NatureOfSpecimen"), QStringLiteral("Skin")},
                                             {QStringLiteral("natureofspecimenf"), QStringLiteral("Lymph node")},
                                             {QStringLiteral("historeport"), QStringLiteral("Benign naevus.")},
                                             {QStringLiteral("ncri"), 1}});
        qv::SaveCase(s);
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM Demographics"), 0LL); // a histology save adds none
        const auto back = qv::LoadHistoReport(h, "2026");
        QVERIFY(back);
        QCOMPARE(back->historeport, QStringLiteral("Benign naevus."));
        // The nature columns fill a list: the one without a letter is position 0, B is 1, and F is
        // 5.
        QCOMPARE(back->nature[5], QStringLiteral("Lymph node"));
        QVERIFY(back->ncri);
        // The report is looked up by number and year together; the right number with another year
        // finds nothing.
        QVERIFY(!qv::LoadHistoReport(h, "2025"));

        qv::CYTOOFFSET.set(0, 40000000);
        // With the cytology offset just set this is 40000000 + 6202045 = 46202045, so it cannot
        // meet the histology case saved above.
        const qint64 c = qv::StoredCaseNumber(45, "2026", qv::CaseDept::Cytology);
        qv::CaseSave cs;
        cs.dept = qv::CaseDept::Cytology;
        cs.stored = c;
        cs.year = "2026";
        // The report text has leading blanks, a line break and a trailing blank. asTyped marks it
        // to be stored just as it is, and the comparison after loading expects each of them back.
        cs.cytology = tst_casestore::newRow("CytoResults", {{QStringLiteral("SampleID"), c}, {QStringLiteral("Hyear"), QStringLiteral("2026")}},
                                            {{QStringLiteral("NatureOfSpecimen"), QStringLiteral("Pleural fluid")},
                                             {QStringLiteral("cytoreport"), db::asTyped(QStringLiteral("  Negative\r\n  for malignancy "))}});
        qv::SaveCase(cs);
        // The cytology save gives the case a bare Demographics row.
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM Demographics WHERE SampleID = ? AND HYear = ?", {c, QStringLiteral("2026")}),
                 1LL);
        QCOMPARE(qv::LoadCytoReport(c, "2026")->nature[0], QStringLiteral("Pleural fluid"));
        QCOMPARE(qv::LoadCytoReport(c, "2026")->cytoreport, QStringLiteral("  Negative\r\n  for malignancy "));
        // NULL ncri reads as not stored.
        db::exec(0, "UPDATE CytoResults SET ncri = NULL");
        QVERIFY(!qv::LoadCytoReport(c, "2026")->ncri);
    }

    // A report validated at another workstation after it was loaded: a save of
    // its text is refused, naming the validation, and the validated report stays.
    void aReportValidatedElsewhereIsNotWrittenOver_data()
    {
        // The statement another workstation runs between the load and the save. The one with a
        // question mark gets a validation time bound to it; the others are split at "; " and run
        // one after the other.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::newRow("validated elsewhere: refused") << "UPDATE HistoResults SET ValidDate = ?, UserName = 'AB'" << true;
        QTest::newRow("another column changed elsewhere: written") << "UPDATE HistoResults SET natureofspecimenB = 'Colon'"
                                                                   << false;
        QTest::newRow("the case's mark set elsewhere: refused as validated")
            << "UPDATE Demographics SET histovalid = 1" << true;
        QTest::newRow("the case's mark set and the report changed elsewhere: refused as validated")
            << "UPDATE Demographics SET histovalid = 1; UPDATE HistoResults SET historeport = 'Other'" << true;
    }

    // A stored report's save carries its case's mark in the report's own
    // update: the mark is read only to word a refusal.
    void aReportSaveReadsItsMarkOnlyToWordARefusal_data()
    {
        // The names of table, report column and mark differ between the departments, so they are
        // data and the test body is shared.
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("mark");
        QTest::newRow("histology") << int(qv::CaseDept::Histology) << "HistoResults" << "historeport" << "histovalid";
        QTest::newRow("cytology") << int(qv::CaseDept::Cytology) << "CytoResults" << "cytoreport" << "cytovalid";
    }
    void aReportSaveReadsItsMarkOnlyToWordARefusal()
    {
        QFETCH(int, dept);
        QFETCH(QString, table);
        QFETCH(QString, report);
        QFETCH(QString, mark);
        const qv::CaseDept d = qv::CaseDept(dept);
        // The report and the case's Demographics row are written directly, as if stored by an
        // earlier save. The mark is left out, so at first it is not set.
        const qint64 n = qv::StoredCaseNumber(11, "2026", d);
        db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Hyear, %2) VALUES (?, '2026', 'Draft')").arg(table, report), {n});
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear) VALUES (?, '2026')", {n});
        qv::CaseSave s;
        s.dept = d;
        s.stored = n;
        s.year = "2026";
        // A reference into s, chosen by department. The later e.set changes the same save, so the
        // second SaveCase sends the new text without s being built again.
        db::RowEdit& e = d == qv::CaseDept::Histology ? s.histology : s.cytology;
        e = db::RowEdit{table, {{QStringLiteral("SampleID"), n}, {QStringLiteral("Hyear"), QStringLiteral("2026")}}};
        e.set(report, QStringLiteral("Draft"), QStringLiteral("Draft, amended"));
        QStringList sent;
        // The recorder keeps a reference to the local list, so it has to be taken off again before
        // the list goes out of scope. Taking it off right after the save also keeps the statements
        // of the checks out of the list.
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) { sent.append(sql); });
        qv::SaveCase(s);
        db::recordStatements({});
        // No SELECT may name the mark, and exactly one UPDATE of the report table must. Checking
        // the mark inside the update leaves no moment between reading and writing in which another
        // workstation could validate the report.
        QVERIFY2(sent.filter(QRegularExpression("^SELECT .*" + mark, QRegularExpression::CaseInsensitiveOption)).isEmpty(),
                 qPrintable(sent.join('\n')));
        QCOMPARE(sent.filter(QRegularExpression("^UPDATE " + table + " .*" + mark, QRegularExpression::CaseInsensitiveOption)).size(), 1);
        QCOMPARE(tst_casestore::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Draft, amended'").arg(table, report), {}), 1LL);
        // Validated meanwhile: the next save is refused as validated, naming the mark.
        db::exec(0, QStringLiteral("UPDATE Demographics SET %1 = 1").arg(mark));
        // The old value given is the text now stored, so the text itself raises no conflict and
        // the mark is the only reason left for a refusal.
        e.set(report, QStringLiteral("Draft, amended"), QStringLiteral("Draft, amended twice"));
        // The exception is caught here, not just expected, because locksTaken has to be read from
        // it. QFAIL ends the test if the save goes through.
        try {
            qv::SaveCase(s);
            QFAIL("a validated report was written over");
        } catch (const db::ChangedElsewhere& refused) {
            QCOMPARE(refused.locksTaken(), QStringList{mark});
        }
        // The text of the first save is still there: the refused one changed nothing.
        QCOMPARE(tst_casestore::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Draft, amended'").arg(table, report), {}), 1LL);
    }
    void aReportValidatedElsewhereIsNotWrittenOver()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        const qint64 h = qv::StoredCaseNumber(9, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'Draft')", {h});
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, histovalid) VALUES (?, '2026', 0)", {h});
        // The row as this workstation read it, taken before the other one makes its change. The
        // save below is built from these values, so they are out of date by the time it runs.
        const db::Row loaded = qv::LoadCaseReportRow(qv::CaseDept::Histology, h, "2026").value();
        if (elsewhere.contains(QLatin1Char('?')))
            db::exec(0, elsewhere, {QDateTime(QDate(2026, 3, 6), QTime(11, 0))});
        else
            for (const QString& statement : elsewhere.split(QStringLiteral("; ")))
                db::exec(0, statement);
        qv::CaseSave s;
        s.stored = h;
        s.year = "2026";
        s.histology = db::RowEdit{QStringLiteral("HistoResults"), {{QStringLiteral("SampleID"), h}, {QStringLiteral("Hyear"), QStringLiteral("2026")}}};
        // The old value is the loaded text. In the data row that also stores Other, the text no
        // longer matches either.
        s.histology.set(QStringLiteral("historeport"), loaded["historeport"].value(), QStringLiteral("Draft, amended"));
        // Columns this save does not write but that must still hold what was loaded. A validation
        // changes ValidDate and UserName and so stops the save; natureofspecimenB is not listed,
        // so a change to it lets the save through.
        s.histology.unchanged = {{QStringLiteral("ValidDate"), loaded["ValidDate"].value()},
                                 {QStringLiteral("UserName"), loaded["UserName"].value()}};
        // Both changes must survive: the amended text from here and Colon from the other
        // workstation. That works because a save writes only the columns set in it, not the whole
        // row.
        if (!refused) {
            qv::SaveCase(s);
            QCOMPARE(qv::LoadHistoReport(h, "2026")->historeport, QStringLiteral("Draft, amended"));
            QCOMPARE(qv::LoadHistoReport(h, "2026")->nature[1], QStringLiteral("Colon"));
            return;
        }
        try {
            qv::SaveCase(s);
            QFAIL("a validated report was written over");
        } catch (const db::ChangedElsewhere& e) {
            // A mark on the case is reported as a lock, even where the report text was changed as
            // well, so the user learns of the validation first. A changed ValidDate or UserName is
            // reported under the one name Validation, not by its column.
            if (elsewhere.contains(QLatin1String("histovalid")))
                QCOMPARE(e.locksTaken(), (QStringList{QStringLiteral("histovalid")}));
            else
                QCOMPARE(e.columns(), (QStringList{QStringLiteral("Validation")}));
        }
        // The text that must be left: what the other workstation stored, or the first draft if it
        // did not touch the text.
        const QString stays = elsewhere.contains(QLatin1String("'Other'")) ? QStringLiteral("Other") : QStringLiteral("Draft");
        QCOMPARE(qv::LoadHistoReport(h, "2026")->historeport, stays);
        // Read validated, the report stays closed save after save.
        if (!elsewhere.contains(QLatin1String("histovalid")))
            return;
        // The mark is taken off again below, and the save must still be refused: histologyLocked
        // says that the report was validated when it was read, and that closes it whatever the
        // mark says now.
        s.histologyLocked = true;
        db::exec(0, "UPDATE Demographics SET histovalid = 0");
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SaveCase(s));
        QCOMPARE(qv::LoadHistoReport(h, "2026")->historeport, stays);
    }

    // Stores two comments for a case, then empties one of them.
    void comments()
    {
        const qint64 id = qv::StoredCaseNumber(3, "2026", qv::CaseDept::Histology);
        qv::CaseSave s;
        s.stored = id;
        s.year = "2026";
        s.user = QStringLiteral("Tester");
        // Each entry names the discipline, the row loaded before, the text, and a last field left
        // empty here. nullopt means that no row had been loaded, so both comments are new.
        s.comments = {{QStringLiteral("Demographic"), std::nullopt, QStringLiteral("Demo note"), {}},
                      {QStringLiteral("Histology"), std::nullopt, QStringLiteral("Line one\n\nLine two"), {}}};
        qv::SaveCase(s);
        qv::CaseComments c = qv::LoadCaseComments(id);
        QCOMPARE(c.demographic, QStringLiteral("Demo note"));
        const qv::CaseRows rows = qv::LoadCaseRows(id);
        // Line feeds are stored as carriage return and line feed, the empty line included. The
        // rows are found under the discipline in small letters, although it was saved as
        // Histology.
        QCOMPARE(rows.comments.value(QStringLiteral("histology"))["Comment"].toString(), QStringLiteral("Line one\r\n\r\nLine two"));
        // An emptied histology comment deletes its row.
        s.comments = {{QStringLiteral("Histology"), rows.comments.value(QStringLiteral("histology")), QString(), {}}};
        // The entry now carries the row loaded above, and the list no longer holds the demographic
        // comment, so this save is about the histology comment alone.
        qv::SaveCase(s);
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM Observations WHERE SampleID = ? AND Discipline = 'Histology'", {id}), 0LL);
        QCOMPARE(qv::LoadCaseComments(id).histology, QString());
    }

    // A failing step keeps nothing: demographics, comments and recent cases
    // stay as they were.
    void aFailedSaveKeepsNothing()
    {
        // The save touches four tables, and the refused one comes with demographics and comments
        // around it, so anything written outside a common transaction would be left behind.
        const qint64 id = qv::StoredCaseNumber(9, "2026", qv::CaseDept::Histology);
        qv::CaseSave s;
        s.stored = id;
        s.year = "2026";
        s.demographics = tst_casestore::newRow("Demographics", {{QStringLiteral("SampleID"), id}},
                                               {{QStringLiteral("PatName"), QStringLiteral("Mary Byrne")}});
        s.histology = tst_casestore::newRow("HistoResults", {{QStringLiteral("SampleID"), id}, {QStringLiteral("Hyear"), QStringLiteral("2026")}},
                                            {{QStringLiteral("historeport"), QStringLiteral("x")}});
        s.comments = {{QStringLiteral("Demographic"), std::nullopt, QStringLiteral("Demo"), {}},
                      {QStringLiteral("Histology"), std::nullopt, QStringLiteral("Histo"), {}}};
        // Asks the save to put the case on the recent list of user TE, which is kept in HMRU.
        s.recordRecent = true;
        s.userCode = QStringLiteral("TE");
        {
            // Only the insert of the report is refused. The inner block ends the refusal, so the
            // same save can be tried again below.
            RefuseWrites refuse(QStringLiteral("HistoResults"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveCase(s));
        }
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM HistoResults"), 0LL);
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM Observations"), 0LL);
        QCOMPARE(tst_casestore::count("SELECT COUNT(*) FROM HMRU"), 0LL);
        // The failed attempt did not use up the save: run again unchanged, it stores the case and
        // lists it as 2026H9, made of year, letter and number.
        qv::SaveCase(s);
        QCOMPARE(qv::ReadRecentCases("TE"), QStringList{QStringLiteral("2026H9")});
    }

    // A validation mark goes onto the case's row as loaded; a row gone refuses it.
    void validationNeedsARow()
    {
        qv::CaseSave s;
        s.stored = 77;
        s.year = "2026";
        // This edit is not marked as new, so the save updates an existing row and inserts none.
        // Without a row 77 there is nothing to update, and that has to be an error, not a silent
        // success.
        s.demographics = db::RowEdit{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), 77}}};
        s.demographics.set(QStringLiteral("Valid"), 0, 1);
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveCase(s));
        // The row is stored with Valid 0, the old value named in the edit, so the same save now
        // goes through and sets it to 1.
        db::exec(0, "INSERT INTO Demographics (SampleID, Valid) VALUES (77, 0)");
        qv::SaveCase(s);
        QCOMPARE(tst_casestore::count("SELECT Valid FROM Demographics WHERE SampleID = 77"), 1LL);
    }

    void phrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expanded"); // "" when nothing expands
        QTest::addColumn<int>("newCaret");
        QTest::newRow("a code keeps the text after the caret") << "See ma today" << 6 << "See malignant today" << 13;
        QTest::newRow("any case") << "MA" << 2 << "malignant" << 9;
        QTest::newRow("after a line feed") << "Line\nma" << 7 << "Line\nmalignant" << 14;
        QTest::newRow("five letters never expand") << "benig" << 5 << "" << 0;
        QTest::newRow("not a code") << "xy" << 2 << "" << 0;
    }
    // The code before the caret is replaced and the caret ends up behind the new text. In "See ma
    // today" the code starts at 4, malignant has 9 letters, and the caret goes from 6 to 13.
    void phrases()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expanded);
        QFETCH(int, newCaret);
        // The five-letter code is in the list on purpose: that it stays as typed shows that its
        // length rules it out, not a failed lookup.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('PH', 'ma', 'malignant', 1), "
                    "('PH', 'benig', 'benign lesion', 1)");
        const auto x = qv::ExpandPhrase(text, caret);
        // No expansion gives no value, which reads as an empty text and caret 0 here.
        QCOMPARE(x ? x->text : QString(), expanded);
        QCOMPARE(x ? x->caret : 0, newCaret);
    }

    // F2 in a comment box replaces the code before the caret and never loses
    // what was typed after it.
    void commentCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expanded"); // "-" for no change
        QTest::addColumn<int>("newCaret");
        QTest::newRow("a three-character code, the text after the caret kept")
            << "Seen ABC later" << 8 << "Seen Atypical cells later" << 19;
        QTest::newRow("a one-character code at the end") << "xxN" << 3 << "xxNormal" << 8;
        QTest::newRow("the blank before a two-character code stays") << "Seen AB" << 7 << "Seen Abnormal" << 13;
        QTest::newRow("fewer than three characters before the caret") << "zN" << 2 << "-" << 0;
        QTest::newRow("no code changes nothing, the text after the caret kept") << "zzz tail" << 3 << "-" << 0;
    }
    // Codes of one to three characters are looked for right before the caret, which then stands
    // behind the new text. In "Seen ABC later" the code starts at 5 and its text has 14
    // characters, so the caret goes from 8 to 19.
    void commentCodes()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expanded);
        QFETCH(int, newCaret);
        // N is in the list, so "zN" stays unchanged only because there are fewer than three
        // characters before the caret. In "xxN" the same code expands.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('CI', 'ABC', 'Atypical cells', 1), "
                    "('CI', 'N', 'Normal', 1), ('CI', 'AB', 'Abnormal', 1)");
        const auto x = qv::ExpandCommentCode(text, caret, "CI");
        // The dash stands for no expansion, which keeps it apart from an expansion to an empty
        // text.
        QCOMPARE(x ? x->text : QStringLiteral("-"), expanded);
        QCOMPARE(x ? x->caret : 0, newCaret);
    }

    void recentCases()
    {
        const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0));
        // An entry of another user, older than all those of TE. If the list were cut without
        // regard to the user, this would be the first to go.
        qv::RecordRecentCase("2025H1", "XX", t0);
        // One minute apart, so the order of the ten is certain: 2026H10 is the newest and 2026H1
        // the oldest.
        for (int i = 1; i <= 10; ++i)
            qv::RecordRecentCase(QStringLiteral("2026H%1").arg(i), "TE", t0.addSecs(i * 60));
        QCOMPARE(qv::ReadRecentCases("TE").size(), 10);
        // The same case again moves to the top, once.
        qv::RecordRecentCase("2026H3", "TE", t0.addSecs(3600));
        // The ten cases stay ten: recording a case again moves its entry and adds none.
        QStringList keys = qv::ReadRecentCases("TE");
        QCOMPARE(keys.first(), QStringLiteral("2026H3"));
        QCOMPARE(keys.count(QStringLiteral("2026H3")), 1);
        // An eleventh drops only this user's oldest.
        qv::RecordRecentCase("2026C11", "TE", t0.addSecs(7200));
        // The list is now C11, H3, then H10 down to H4, then H2. H1 was the oldest of this user
        // and made room; H3, recorded again, kept its place near the top.
        keys = qv::ReadRecentCases("TE");
        QCOMPARE(keys.size(), 10);
        QCOMPARE(keys.first(), QStringLiteral("2026C11"));
        QVERIFY(!keys.contains(QStringLiteral("2026H1")));
        QVERIFY(keys.contains(QStringLiteral("2026H2")));
        QCOMPARE(qv::ReadRecentCases("XX"), QStringList{QStringLiteral("2025H1")});
    }
};

QV_TEST(TestCaseStore)
#include "tst_casestore.moc"
