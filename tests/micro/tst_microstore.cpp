// The widget-free microbiology sample code: stored numbers, tabs per site,
// the site details, the demographics row and the shared procedures.
#include "MicroFixture.h"
#include "micro/LockStatus.h"
#include "micro/MicroDemographics.h"
#include "micro/MicroRequests.h"
#include "micro/MicroSample.h"
#include "micro/MicroSite.h"
#include "micro/basMicro.h"
#include "results/GenericResults.h"
#include "db/Catalogue.h"
#include "db/GuardedWrite.h"
#include "db/SqlError.h"
#include "micro/MicroOrders.h"
#include "support/RefuseWrites.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include <QTest>

using namespace microtest;
using namespace qv::micro;

// Runs the microbiology storage functions against a test database and compares what they return,
// and what they leave in the tables, with expected values. A test usually stores its rows first,
// either directly or through a fixture helper, then calls the function and reads the row back with
// its own SQL, so a wrong save cannot be hidden by a matching wrong load. Qt Test calls each
// private slot by itself, and a slot ending in _data supplies the rows for the slot of the same
// name. The tests share the database connection and reuse sample numbers, so none may rely on what
// another stored.
class TestMicroStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Sample numbers
    // such as 10000001 come back in several tests and some tests expect a whole table to count 0,
    // so rows left from the run before would break them.
    void init() { reset(); }

    // The stored number is the typed one plus 10000000, so "0042" becomes 42 + 10000000 =
    // 10000042. Input that gives no usable number comes back as 0 and not as an exception.
    void storedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("stored"); // 0: nothing is loaded
        QTest::newRow("leading zeros") << "0042" << 10000042LL;
        QTest::newRow("empty box") << "" << 0LL;
        QTest::newRow("zero") << "0" << 0LL;
        QTest::newRow("not a number") << "12a" << 0LL;
        // 2137483647 + 10000000 = 2147483647, the largest signed 32-bit value. The next row types
        // one more, which would pass that limit once offset, and expects 0. The limit therefore
        // applies to the sum and not to the typed number.
        QTest::newRow("largest storable") << "2137483647" << 2147483647LL;
        QTest::newRow("above the largest once offset") << "2137483648" << 0LL;
    }
    void storedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qlonglong, stored);
        QCOMPARE(StoredMicroNumber(typed), qint64(stored));
    }

    // The set-up is stored for "Urine" and asked for as "urine", so the site name is matched
    // without regard to case.
    void tabsFollowTheSiteSetUp()
    {
        setUpSite(QStringLiteral("Urine"), {1, 2, 4, 7});
        auto tabs = TabsForSite(QStringLiteral("urine"));
        QList<int> shown;
        // Gathers the indexes of the tabs switched on, so that one comparison covers the whole
        // array: a tab shown in error fails the test just as a missing one does.
        for (int t = 0; t < MicroTabCount; ++t)
            if (tabs[size_t(t)])
                shown << t;
        // Index 0 is expected although the set-up lists only 1, 2, 4 and 7: that tab does not
        // depend on the set-up row.
        QCOMPARE(shown, (QList<int>{0, 1, 2, 4, 7}));

        // No set-up row, a blank site included: demographics and culture only.
        for (const QString& site : {QStringLiteral("Wound"), QString()}) {
            tabs = TabsForSite(site);
            // The list is reused for each site, so without clearing it the tabs found for the site
            // before would be counted again.
            shown.clear();
            for (int t = 0; t < MicroTabCount; ++t)
                if (tabs[size_t(t)])
                    shown << t;
            QCOMPARE(shown, (QList<int>{0, 4}));
        }
    }

    void captionsCarryTheSectionMarks()
    {
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("Department"), QStringLiteral("U")},
                    {QStringLiteral("Valid"), 1}, {QStringLiteral("Printed"), 1}});
        // The log row has both Valid and Printed at 1, so the caption gets a V and then a P after
        // the brackets.
        QCOMPARE(CaptionWithData(TabUrine, LoadPrintValid(10000001, QChar('U'))), QStringLiteral("<<Urine>>VP"));
        // No row was stored for the letter C, so both marks are blank. The brackets still appear,
        // as they do not depend on the marks.
        QCOMPARE(CaptionWithData(TabFluids, LoadPrintValid(10000001, QChar('C'))), QStringLiteral("<<Fluids>>"));
        // Both marks are handed in directly here, yet the caption ends at the brackets: for this
        // tab CaptionWithData leaves the letters off.
        QCOMPARE(CaptionWithData(TabFaeces, {QStringLiteral("V"), QStringLiteral("P")}), QStringLiteral("<<Faeces>>"));
    }

    // A load reads the sample's whole log once: each section's marks must be
    // what a read of that section gives, and the rows what PrintValidMarks gave.
    void logReadOnceGivesEachSectionsMarks()
    {
        constexpr qint64 sample = 10000009;
        // Valid and Printed are taken as QVariant so that a row can hold a database null as well
        // as a number.
        const auto log = [](qint64 id, const QString& dept, const QVariant& valid, const QVariant& printed) {
            db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Department"), dept},
                        {QStringLiteral("Valid"), valid}, {QStringLiteral("Printed"), printed}});
        };
        log(sample, QStringLiteral("U"), 1, 0);
        log(sample, QStringLiteral("d"), 0, 1);            // stored in lower case
        log(sample, QStringLiteral("F"), -1, db::nullInt()); // an old true
        // This row belongs to the next sample number. If the single read let it in, the marks for
        // Y would differ from those of the separate read and the row count below would be 4.
        log(sample + 1, QStringLiteral("Y"), 1, 1);
        const PrintValidLogRows once = LoadPrintValidLog(sample);
        // The letters include ones with no log row, for which both ways of reading must agree on
        // blank marks.
        for (const QChar letter : QStringLiteral("UDFYARVGOC")) {
            const SectionMarks alone = LoadPrintValid(sample, letter);
            QCOMPARE(once.marks(letter).valid, alone.valid);
            QCOMPARE(once.marks(letter).printed, alone.printed);
        }
        // F was stored with Valid at -1, and the mark counts that as validated. The rows checked
        // further down are stricter and give 0 for the same value.
        QCOMPARE(once.marks(QChar('F')).valid, QStringLiteral("V"));
        // Both the stored letter and the one asked for are in lower case here, while the loop
        // above asked for D. A lookup that missed one of the two cases would fail in one of these
        // places.
        QCOMPARE(once.marks(QChar('d')).printed, QStringLiteral("P"));
        // A null QChar stands for no section, and must give blank marks and not those of some row.
        QVERIFY(once.marks(QChar()).valid.isEmpty());
        // The rows: validated and printed only when 1, as the marks of the tabs show them.
        QStringList rows;
        for (const PrintValidRow& r : once.rows())
            rows << QStringLiteral("%1 %2 %3").arg(r.letter).arg(r.valid).arg(r.printed);
        // Sorting makes the comparison independent of the order in which the database returns the
        // rows. Capitals sort before small letters, which is why "d 0 1" comes last in the
        // expected list.
        rows.sort();
        // The letter keeps its stored case, and only a stored 1 becomes 1: F, stored as -1 and
        // null, gives "F 0 0".
        QCOMPARE(rows, (QStringList{QStringLiteral("F 0 0"), QStringLiteral("U 1 0"), QStringLiteral("d 0 1")}));
        QCOMPARE(PrintValidMarks(sample).size(), 3);
    }

    // Nothing blank is stored, only four antibiotics are kept, an unchanged
    // row is not rewritten and a cleared one stays, emptied.
    void siteDetailsSave()
    {
        // A site holding only a blank counts as empty. With no details and no antibiotics either,
        // the save returns false and adds no row.
        QVERIFY(!SaveMicroSiteDetails(10000001, std::nullopt, QStringLiteral(" "), QString(), {}, QStringLiteral("Tester")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroSiteDetails"), {}), 0);

        const QStringList five{QStringLiteral("Amoxil"), QStringLiteral("Cipro"), QStringLiteral("Fluclox"),
                               QStringLiteral("Genta"), QStringLiteral("Vanco")};
        // std::nullopt tells the save that no row was there when the screen loaded, so this call
        // is expected to add one.
        QVERIFY(SaveMicroSiteDetails(10000001, std::nullopt, QStringLiteral("Urine"), QStringLiteral("MSU"), five,
                                     QStringLiteral("Tester")));
        db::Row r = row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000001LL});
        // The antibiotics go to PCA0 to PCA3 in list order, so the fourth, Genta, is in PCA3 and
        // the fifth, Vanco, is dropped without an error.
        QCOMPARE(r["PCA3"].toString(), QStringLiteral("Genta"));
        const auto loaded = LoadMicroSiteDetails(10000001);
        QCOMPARE(loaded->antibiotics, five.mid(0, 4));

        // The values equal those loaded, so the save returns false. As nothing was written, the
        // same loaded copy still matches the stored row and can serve for the next save.
        QVERIFY(!SaveMicroSiteDetails(10000001, loaded, QStringLiteral("Urine"), QStringLiteral("MSU"), five.mid(0, 4),
                                      QStringLiteral("Other")));
        // Clearing every box is a change against the loaded row, so this returns true, unlike the
        // blank save at the start, where no row existed.
        QVERIFY(SaveMicroSiteDetails(10000001, loaded, QString(), QString(), {}, QStringLiteral("Tester")));
        r = row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000001LL});
        QVERIFY(r.count() > 0);
        // QString comparison treats null and empty text as equal, so this passes whether the
        // emptied column holds a null or an empty string.
        QCOMPARE(r["Site"].toString(), QString());
        QCOMPARE(r["PCA0"].toString(), QString());
    }

    // A save writes only the site boxes changed since the load, each over
    // its value as read: what another workstation stored meanwhile in
    // another column stays, and a change to the same column is refused.
    void siteSaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("abs");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("storedSite");
        QTest::addColumn<QString>("storedDetails");
        QTest::addColumn<QString>("storedFirstAb");
        // Each statement plays the other workstation and changes a single column. The test binds
        // the sample number to its one placeholder, so a new statement here must keep to exactly
        // one.
        const QString details = QStringLiteral("UPDATE MicroSiteDetails SET SiteDetails = 'CSU' WHERE SampleID = ?");
        const QString site = QStringLiteral("UPDATE MicroSiteDetails SET Site = 'Sputum' WHERE SampleID = ?");
        const QString ab = QStringLiteral("UPDATE MicroSiteDetails SET PCA0 = 'Cipro' WHERE SampleID = ?");
        // Equals the antibiotic the test stores before loading, so a data row that passes this
        // list leaves the antibiotics unchanged on this side.
        const QStringList amoxil{QStringLiteral("Amoxil")};
        // Here the site goes from Urine to Wound while the details still read MSU as loaded. Only
        // Site is written, so the CSU stored meanwhile survives: the row ends as Wound, CSU,
        // Amoxil.
        QTest::newRow("details changed elsewhere stay when the site is saved")
            << details << "Wound" << "MSU" << amoxil << false << "Wound" << "CSU" << "Amoxil";
        QTest::newRow("an antibiotic changed elsewhere stays when the details are saved")
            << ab << "Urine" << "left leg" << amoxil << false << "Urine" << "left leg" << "Cipro";
        QTest::newRow("details changed elsewhere stay when nothing changed here")
            << details << "Urine" << "MSU" << amoxil << false << "Urine" << "CSU" << "Amoxil";
        // Site was loaded as Urine, is Sputum in the table by now, and is to become Wound. The
        // stored value no longer matches the one read, so the save is refused and Sputum stays.
        QTest::newRow("the site changed elsewhere and here is refused")
            << site << "Wound" << "MSU" << amoxil << true << "Sputum" << "MSU" << "Amoxil";
        QTest::newRow("an antibiotic changed elsewhere and here is refused")
            << ab << "Urine" << "MSU" << QStringList{QStringLiteral("Genta")} << true << "Urine" << "MSU" << "Cipro";
    }
    // The order of the steps is the point: store the row, load it, change it behind the loaded
    // copy, then save with that copy. Loading after the outside change would leave nothing to
    // detect.
    void siteSaveWritesOnlyWhatChanged()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, site);
        QFETCH(QString, details);
        QFETCH(QStringList, abs);
        QFETCH(bool, refused);
        addSiteDetails(10000001, QStringLiteral("Urine"), QStringLiteral("MSU"), {QStringLiteral("Amoxil")});
        const auto loaded = LoadMicroSiteDetails(10000001);
        db::exec(qvtest::conn(), elsewhere, {10000001LL});
        bool wasRefused = false;
        // The data rows cover both outcomes, so a refusal is noted in a flag and compared
        // afterwards. Only ChangedElsewhere is caught; another exception is not mistaken for a
        // refusal.
        try {
            SaveMicroSiteDetails(10000001, loaded, site, details, abs, QStringLiteral("Tester"));
        } catch (const db::ChangedElsewhere&) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        // The row is read again after a refusal too, which shows that a refused save left the
        // columns checked here as the other workstation had them.
        const db::Row r = row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000001LL});
        QTEST(r["Site"].toString(), "storedSite");
        QTEST(r["SiteDetails"].toString(), "storedDetails");
        QTEST(r["PCA0"].toString(), "storedFirstAb");
    }

    // A new sample's row stored meanwhile (a log-in screen elsewhere) is not
    // overwritten by the first save here.
    void siteRowAddedElsewhereIsNotOverwritten()
    {
        addSiteDetails(10000001, QStringLiteral("Urine"), QStringLiteral("CSU"));
        // The save is told that no row existed at load time, but one does now. It must raise
        // ChangedElsewhere and neither update the row nor quietly skip it.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere,
                                 SaveMicroSiteDetails(10000001, std::nullopt, QStringLiteral("Wound"), QString(), {},
                                                      QStringLiteral("Tester")));
        QCOMPARE(row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000001LL})["Site"].toString(),
                 QStringLiteral("Urine"));
    }

    // The search by site compares the site whole: a "%" in it is no wildcard.
    void siteSearch()
    {
        addSiteDetails(10000005, QStringLiteral("Urine"));
        addSiteDetails(10000007, QStringLiteral("Urine"));
        addSiteDetails(10000009, QStringLiteral("Urine"));
        // The Sputum sample lies between two Urine ones, so stepping back from 10000009 must pass
        // over 10000008 and reach 10000007.
        addSiteDetails(10000008, QStringLiteral("Sputum"));
        addSiteDetails(10000010, QString());
        // Latest means the highest sample number of that site: 10000010 is higher still but has a
        // blank site. value_or(0) turns a missing result into a plain mismatch.
        QCOMPARE(FindSampleOfSite(QStringLiteral("urine"), SiteStep::Latest, 0).value_or(0), 10000009);
        QCOMPARE(FindSampleOfSite(QStringLiteral("Urine"), SiteStep::Previous, 10000009).value_or(0), 10000007);
        QCOMPARE(FindSampleOfSite(QStringLiteral("Urine"), SiteStep::Next, 10000005).value_or(0), 10000007);
        // 10000005 is the lowest Urine sample, so there is nothing before it and the result is
        // empty; the search does not wrap round to the last one.
        QVERIFY(!FindSampleOfSite(QStringLiteral("Urine"), SiteStep::Previous, 10000005));
        QVERIFY(!FindSampleOfSite(QStringLiteral("%"), SiteStep::Latest, 0));
        // A blank site is a value to search for like the others: it finds the sample stored with
        // no site and does not match every sample.
        QCOMPARE(FindSampleOfSite(QString(), SiteStep::Latest, 0).value_or(0), 10000010);
    }

    void demographicsChangesToConfirm()
    {
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("PatName"), QStringLiteral("Smith")},
                    {QStringLiteral("Chart"), QString()}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                    {QStringLiteral("DoB"), QDateTime(QDate(1970, 5, 1), QTime(0, 0))}});
        const StoredMicroDemographics stored = *LoadMicroDemographics(10000001);
        MicroDemographics shown = stored.shown;
        // A change of case or a trailing blank is no real change, so "smith " against the stored
        // Smith raises no question.
        shown.PatName = QStringLiteral("smith ");
        shown.Chart = QStringLiteral("C123"); // a blank stored chart is overwritten without a question
        QVERIFY(ChangesToConfirm(shown, stored).isEmpty());
        shown.PatName = QStringLiteral("Smyth");
        shown.DoB = QDate(1970, 5, 2);
        QList<ConfirmChange> asks = ChangesToConfirm(shown, stored);
        // The name and the date of birth now differ, giving two questions with the name first. The
        // chart still asks nothing, as its stored value is blank.
        QCOMPARE(asks.size(), 2);
        QCOMPARE(asks[0].field, QStringLiteral("Name"));
        // The question carries the stored value as display text, day first: 1 May 1970 becomes
        // 01/05/1970.
        QCOMPARE(asks[1].stored, QStringLiteral("01/05/1970"));
        // Switching the name option off takes effect on the next call and removes only that
        // question; the one for the date of birth remains.
        qv::SaveOptionSetting(QStringLiteral("MicroConfirmChangeName"), QStringLiteral("False"));
        QCOMPARE(ChangesToConfirm(shown, stored).size(), 1);
    }

    // The save writes the screen's columns only, cut to their widths, and the
    // first save's time stays.
    void demographicsSave()
    {
        // The row exists before the save and holds columns that are not set in the demographics
        // below. They must come through the save untouched, which an insert in place of an update,
        // or a write of the full row, would break.
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("Urgent"), 1},
                    {QStringLiteral("Fasting"), 1}, {QStringLiteral("Valid"), 1},
                    {QStringLiteral("UserName"), QStringLiteral("Validator")}});
        MicroDemographics d;
        d.PatName = QStringLiteral(" O'Brien Mary ");
        d.Sex = QStringLiteral("Female");
        d.Ward = QString(60, QLatin1Char('w'));
        d.ClDetails = QString(60, QLatin1Char('c'));
        d.RunDate = d.SampleDate = d.RecDate = QDate(2026, 3, 1);
        d.SampleTime = QTime(9, 15);
        const QString longUser(30, QLatin1Char('u'));
        // The user name goes to Operator, cut from 30 characters to 20, while UserName keeps the
        // validator. The last argument is the moment of saving.
        SaveMicroDemographics(10000002, d, longUser, QDateTime(QDate(2026, 3, 1), QTime(10, 40)));
        db::Row r = row(QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {10000002LL});
        QCOMPARE(r["PatName"].toString(), QStringLiteral("O'Brien Mary"));
        QCOMPARE(r["Sex"].toString(), QStringLiteral("F"));
        QCOMPARE(r["Ward"].toString().size(), 50);
        QCOMPARE(r["ClDetails"].toString().size(), 50);
        QCOMPARE(r["Operator"].toString().size(), 20);
        QCOMPARE(r["Urgent"].toInt(), 1);
        QCOMPARE(r["Fasting"].toInt(), 1);
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Validator"));
        // Date and time are separate on the screen but share one column: 1 March 2026 and 09:15
        // are stored together. RecDate, given as a date only, takes 10:40 from the moment of
        // saving.
        QCOMPARE(r["SampleDate"].toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 15)));
        QCOMPARE(r["RecDate"].toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 40)));
        const QDateTime first = r["DateTimeDemographics"].toDateTime();
        QVERIFY(first.isValid());

        const std::optional<StoredMicroDemographics> stored = LoadMicroDemographics(10000002);
        MicroDemographics again = stored->shown;
        // A freshly loaded screen must not count as changed, although the save trimmed and cut the
        // values and shortened Female to F. Otherwise opening a sample would already look like an
        // edit.
        QVERIFY(!MicroDemographicsChanged(again, stored));
        again.Pregnant = true;
        QVERIFY(MicroDemographicsChanged(again, stored));
        // With no stored row to compare against, the filled screen counts as changed.
        QVERIFY(MicroDemographicsChanged(again, std::nullopt));
        // Moves the first save's time years back, so that a second save that rewrote it could not
        // pass by falling in the same moment.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET DateTimeDemographics = ? WHERE SampleID = ?"),
                 {QDateTime(QDate(2020, 1, 1), QTime(8, 0)), 10000002LL});
        SaveMicroDemographics(10000002, again, QStringLiteral("Tester"));
        r = row(QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {10000002LL});
        QCOMPARE(r["DateTimeDemographics"].toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        QCOMPARE(r["Pregnant"].toInt(), 1);
    }

    // The feed's doubled quote is shown single; the feed row is not corrected.
    void feedPatientKeepsTheFeedRow()
    {
        entrytest::addFeed(QStringLiteral("C77"), QStringLiteral("O''BRIEN PAT"), QStringLiteral("M"),
                           qv::Clock::now());
        // The chart is asked for in lower case and must still find C77. The name comes back in
        // mixed case, with a capital after the apostrophe too, and M is spelled out as Male.
        const std::optional<FeedPatient> p = FindFeedPatient(QStringLiteral("CHART"), QStringLiteral("c77"));
        QVERIFY(p);
        QCOMPARE(p->PatName, QStringLiteral("O'Brien Pat"));
        QCOMPARE(p->Sex, QStringLiteral("Male"));
        QCOMPARE(p->DoB, QStringLiteral("03/02/1961"));
        QCOMPARE(db::scalar(qvtest::conn(), QStringLiteral("SELECT PatName FROM PatientIFs WHERE Chart = 'C77'"))
                     .toString(),
                 QStringLiteral("O''BRIEN PAT"));
    }

    // A feed row an outside program left without its amendment time is the
    // oldest, on both engines: the chart's newest dated row is the patient.
    void feedPatientIsTheNewestDatedRow()
    {
        entrytest::addFeed(QStringLiteral("C78"), QStringLiteral("UNDATED NAME"), QStringLiteral("M"), qv::Clock::now());
        // This must run before the second feed row is added: the update reaches every row of chart
        // C78 and would clear that row's time as well.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE PatientIFs SET DateTimeAmended = NULL WHERE Chart = 'C78'"));
        // Dated 30 days back, so the row is chosen for having a date at all and not for being from
        // today.
        entrytest::addFeed(QStringLiteral("C78"), QStringLiteral("DATED NAME"), QStringLiteral("F"),
                           qv::Clock::now().addDays(-30));
        const std::optional<FeedPatient> p = FindFeedPatient(QStringLiteral("CHART"), QStringLiteral("C78"));
        QVERIFY(p);
        QCOMPARE(p->PatName, QStringLiteral("Dated Name"));
    }

    void leftOfBar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        // Only the text before the first bar counts, with the blanks round it removed; the numbers
        // after the bars are dropped.
        QTest::newRow("value and colours") << " Positive |255|-2147483633" << "Positive";
        QTest::newRow("blanks, no bar") << "  Nil " << "Nil";
        QTest::newRow("empty") << "" << "";
    }
    void leftOfBar()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(qv::LeftOfBar(text), value);
    }

    void sharedProcedures()
    {
        // A sample with no site row gives an empty string. The stored " Urine " below comes back
        // trimmed and in capitals.
        QCOMPARE(qv::GetMicroSite(10000003), QString());
        addSiteDetails(10000003, QStringLiteral(" Urine "), QString(), {QStringLiteral("Amoxil")});
        QCOMPARE(qv::GetMicroSite(10000003), QStringLiteral("URINE"));

        // The row already exists, so this call replaces site, details and user but must leave the
        // antibiotic in PCA0. The apostrophes have to arrive as typed, neither doubled nor ending
        // the SQL text early.
        qv::SaveInitialMicroSiteDetails(QStringLiteral("Mid'stream"), 10000003, QStringLiteral("it's cloudy"),
                                        QStringLiteral("Receptionist"));
        db::Row r = row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000003LL});
        QCOMPARE(r["Site"].toString(), QStringLiteral("Mid'stream"));
        QCOMPARE(r["SiteDetails"].toString(), QStringLiteral("it's cloudy"));
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Receptionist"));
        QCOMPARE(r["PCA0"].toString(), QStringLiteral("Amoxil"));
        qv::SaveInitialMicroSiteDetails(QStringLiteral("Sputum"), 10000004, QString(), QStringLiteral("Tester"));
        QCOMPARE(qv::GetMicroSite(10000004), QStringLiteral("SPUTUM"));

        QVERIFY(qv::IsAnyRecordPresent(QStringLiteral("MicroSiteDetails"), 10000003));
        // The table exists but has no row for this sample, which is a plain false. A name that is
        // no table raises qv::Error instead, and the check after it shows that the Urine table is
        // still there.
        QVERIFY(!qv::IsAnyRecordPresent(QStringLiteral("Urine"), 10000003));
        QVERIFY_THROWS_EXCEPTION(qv::Error,
                                 qv::IsAnyRecordPresent(QStringLiteral("Users; DROP TABLE Urine"), 10000003));
        QVERIFY(db::tableExists(qvtest::conn(), QStringLiteral("Urine")));
    }

    // After a load the screen reads its four button marks at once: each must
    // answer as the button's own check does, for this sample only.
    void buttonMarksReadTogether_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("referred-test results") << QStringLiteral("MicroExternalResults");
        QTest::newRow("phoned") << QStringLiteral("PhoneLog");
        QTest::newRow("copies to send") << QStringLiteral("SendCopyTo");
        QTest::newRow("note pad") << QStringLiteral("PatientNotePad");
        // The empty table name means that no row is added for the sample itself, so all four marks
        // must be false.
        QTest::newRow("rows of another sample only") << QString();
    }
    void buttonMarksReadTogether()
    {
        QFETCH(QString, table);
        constexpr qint64 sample = 10000005, other = 10000006;
        const QStringList tables{QStringLiteral("MicroExternalResults"), QStringLiteral("PhoneLog"),
                                 QStringLiteral("SendCopyTo"), QStringLiteral("PatientNotePad")};
        // Adds the smallest row that will do for the table: the sample number, and for the note
        // pad a comment and a user as well.
        auto add = [](const QString& t, qint64 id) {
            db::Values v{{QStringLiteral("SampleID"), id}};
            if (t == QLatin1String("PatientNotePad"))
                v << qMakePair(QStringLiteral("Comment"), QVariant(QStringLiteral("Note")))
                  << qMakePair(QStringLiteral("UserName"), QVariant(QStringLiteral("Tester")));
            db::insert(qvtest::conn(), t, v);
        };
        // The other sample gets a row in all four tables, so a mark that ignored the sample number
        // would be true in every data row.
        for (const QString& t : tables)
            add(t, other);
        if (!table.isEmpty())
            add(table, sample);
        const qv::SampleButtonMarks marks = qv::LoadSampleButtonMarks(sample);
        // The marks are listed in the same order as the table names above, because the loop below
        // matches them by index. Reordering one list means reordering the other.
        const QList<bool> together{marks.externals, marks.phoned, marks.copies, marks.notePad};
        const QList<bool> each{qv::HasExternalResults(sample), qv::CheckPhoneLog(QString::number(sample)),
                               qv::HasCopies(sample), qv::HasNotePad(sample)};
        QCOMPARE(together, each);
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(together[i], tables[i] == table);
        const qv::SampleButtonMarks others = qv::LoadSampleButtonMarks(other);
        QVERIFY(others.externals && others.phoned && others.copies && others.notePad);
    }

    // A load reads every section's lock at once: each as IsSectionLocked answers it.
    void sectionLocksReadTogether()
    {
        constexpr qint64 sample = 10000007;
        const auto store = [](qint64 id, int tab, const QVariant& lock) {
            db::insert(qvtest::conn(), QStringLiteral("LockStatus"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("DeptIndex"), tab}, {QStringLiteral("Lock"), lock}});
        };
        store(sample, TabUrine, 1);
        store(sample, TabCS, 0);
        store(sample, TabFOB, db::nullInt());
        store(sample, TabOP, -1);
        store(sample + 1, TabCDiff, 1);
        const QHash<int, bool> locks = qv::SectionLocks(sample);
        // Four rows belong to this sample, and those with lock 0 or null count too: the hash has
        // an entry for each stored row, not just for the locked sections. The neighbour's row is
        // left out.
        QCOMPARE(locks.size(), 4);
        // Starts at 1, leaving out index 0. A section with no row is missing from the hash, where
        // value() gives false, and that must match what IsSectionLocked says.
        for (int tab = 1; tab < MicroTabCount; ++tab)
            QCOMPARE(locks.value(tab), qv::IsSectionLocked(sample, tab));
        // Any doubt about old values is settled here: a lock stored as -1 counts as locked just as
        // 1 does, and 0 does not.
        QVERIFY(locks.value(TabUrine) && locks.value(TabOP) && !locks.value(TabCS) && !locks.value(TabCDiff));
    }

    // The screen takes the results-service state from the demographics it
    // loads: it must answer as the state's own read does.
    void resultsServiceStateWithTheDemographics_data()
    {
        // A QVariant column lets a data row pass a database null, which a bool or int column could
        // not carry. Of the values tried, only 1 and 2 mean released; null, 0 and 3 do not.
        QTest::addColumn<QVariant>("forMicro");
        QTest::addColumn<bool>("released");
        QTest::newRow("never set") << QVariant(db::nullInt()) << false;
        QTest::newRow("withdrawn") << QVariant(0) << false;
        QTest::newRow("released") << QVariant(1) << true;
        QTest::newRow("released from the screen") << QVariant(2) << true;
        QTest::newRow("another state") << QVariant(3) << false;
    }
    void resultsServiceStateWithTheDemographics()
    {
        QFETCH(QVariant, forMicro);
        QFETCH(bool, released);
        constexpr qint64 sample = 10000008;
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), sample}, {QStringLiteral("ForMicro"), forMicro}});
        const auto loaded = LoadMicroDemographics(sample);
        QVERIFY(loaded);
        // Both ways of reading are compared with the same expected value, so they cannot drift
        // apart and still pass.
        QCOMPARE(loaded->releasedToResultsService, released);
        QCOMPARE(ReleasedToResultsService(sample), released);
    }

    // Where a report stands decides the release questions: it is read from
    // the first consultant-list row and the sample's results-service column.
    void releaseStateOfTheSample_data()
    {
        QTest::addColumn<QVariant>("status"); // none: no consultant-list row
        QTest::addColumn<QVariant>("forMicro");
        QTest::addColumn<bool>("withConsultant");
        QTest::addColumn<bool>("releasedToWard");
        QTest::addColumn<bool>("resultsService");
        QTest::newRow("never released") << QVariant() << QVariant(db::nullInt()) << false << false << false;
        QTest::newRow("on the list without a status")
            << QVariant(db::nullInt()) << QVariant(0) << false << false << false;
        // Status 0 is with the consultant, 1 and 3 count as released to the ward, and 2 is
        // neither. The results service follows ForMicro alone, so the last row, with 3 in both
        // columns, is released to the ward but not to the service.
        QTest::newRow("with the consultant") << QVariant(0) << QVariant(0) << true << false << false;
        QTest::newRow("authorised by the consultant") << QVariant(1) << QVariant(1) << false << true << true;
        QTest::newRow("returned by the consultant") << QVariant(2) << QVariant(2) << false << false << true;
        QTest::newRow("released to the ward") << QVariant(3) << QVariant(3) << false << true << false;
    }
    void releaseStateOfTheSample()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, forMicro);
        QFETCH(bool, withConsultant);
        QFETCH(bool, releasedToWard);
        QFETCH(bool, resultsService);
        constexpr qint64 sample = 10000009;
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), sample}, {QStringLiteral("ForMicro"), forMicro}});
        // An empty QVariant() is not valid and so adds no list row, while a null status passes
        // this check and is stored. The two cases must give the same release state.
        if (status.isValid())
            db::insert(qvtest::conn(), QStringLiteral("ConsultantList"),
                       {{QStringLiteral("SampleID"), sample}, {QStringLiteral("Department"), QStringLiteral("Micro")},
                        {QStringLiteral("Status"), status}});
        const ReleaseState s = LoadReleaseState(sample);
        QCOMPARE(s.withConsultant, withConsultant);
        QCOMPARE(s.releasedToWard, releasedToWard);
        QCOMPARE(s.resultsService, resultsService);
        // A results-service state already read with the demographics stands.
        QCOMPARE(LoadReleaseState(sample, !resultsService).resultsService, !resultsService);
        // The opposite of the stored value is passed in on purpose: getting it back shows that the
        // argument is used. The consultant list must still be read in that case.
        QCOMPARE(LoadReleaseState(sample, !resultsService).withConsultant, withConsultant);
    }

    void consultantListKeptByHand()
    {
        AddToConsultantList(10000012, QStringLiteral("Reviewer"));
        AddToConsultantList(10000011, QStringLiteral("Tester"));
        // Adding a sample that is already listed keeps one entry and puts the latest user on it.
        // The list comes back in ascending order although 10000012 was added first.
        AddToConsultantList(10000012, QStringLiteral("Tester"));
        QCOMPARE(ConsultantListSamples(), (QList<qint64>{10000011, 10000012}));
        const db::Row r = row(QStringLiteral("SELECT * FROM ConsultantList WHERE SampleID = ?"), {10000012LL});
        QCOMPARE(r["Status"].toInt(), 0);
        QCOMPARE(r["Department"].toString(), QStringLiteral("Micro"));
        QCOMPARE(r["Username"].toString(), QStringLiteral("Tester"));
        QVERIFY(LoadReleaseState(10000012).withConsultant);
        // Takes only this sample off the list; 10000011 must stay.
        RemoveFromConsultantList(10000012);
        QCOMPARE(ConsultantListSamples(), QList<qint64>{10000011});
    }

    // A release is stored only while the consultant-list status is the one
    // it was decided from: another status now writes nothing (the last
    // moment between the question and the write, which the screen cannot see).
    void aReleaseIsStoredOnlyOverTheStatusShown_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("now"); // -1 no row
        QTest::addColumn<bool>("stored");
        // The list still has status 0, as shown on the screen, so the release goes through and the
        // status becomes 2. In the other rows the two numbers differ and nothing may be written,
        // even where -1 stands for a missing row on one side.
        QTest::newRow("as shown: returned to the laboratory") << 0 << 0 << true;
        QTest::newRow("authorised since: nothing written") << 0 << 1 << false;
        QTest::newRow("taken off the list since: nothing written") << 0 << -1 << false;
        QTest::newRow("sent to the consultant since: nothing written") << -1 << 0 << false;
    }
    void aReleaseIsStoredOnlyOverTheStatusShown()
    {
        QFETCH(int, shown);
        QFETCH(int, now);
        QFETCH(bool, stored);
        if (now >= 0)
            db::insert(qvtest::conn(), QStringLiteral("ConsultantList"),
                       {{QStringLiteral("SampleID"), 10000015LL}, {QStringLiteral("Department"), QStringLiteral("Micro")},
                        {QStringLiteral("Status"), now}});
        MicroRelease r;
        r.status = 2;
        r.replacesHeldPages = true;
        r.action = MicroAction::SaveBlank;
        r.user = QStringLiteral("Tester");
        // The status the user decided from travels with the release, so the store can compare it
        // with the table at the time of writing.
        r.statusAsShown = shown;
        const MicroReleaseOutcome done = StoreMicroRelease(10000015, r);
        QCOMPARE(done.stored, stored);
        // After a stored release the outcome reports the new status 2; after a refused one it
        // reports what was found instead. With 0 shown and 1 in the table, it gives 1 and the
        // table keeps 1.
        QCOMPARE(done.statusNow, stored ? 2 : now);
        QCOMPARE(ConsultantStatus(10000015), stored ? 2 : now);
        // The print request belongs with the status: one row is queued when the release is stored,
        // and none when it is refused.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 10000015"), {}),
                 stored ? 1 : 0);
    }

    // A failed write is raised to the handler, and what it belonged with is not kept.
    void storesRaiseWhatFails()
    {
        qv::micro::FaecalOrder order;
        order.flags[0] = true;
        {
            // The refusal is limited to the enclosing block: the same order is saved without error
            // at the end of the test. Inserting the site row is the step made to fail.
            RefuseWrites refuse(QStringLiteral("MicroSiteDetails"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(db::SqlError, SaveFaecalOrderScreen(10000013, order, {}, QStringLiteral("Tester")));
            QVERIFY_THROWS_EXCEPTION(db::SqlError,
                                     qv::SaveInitialMicroSiteDetails(QStringLiteral("Urine"), 10000013, QString(),
                                                                     QStringLiteral("Tester")));
        }
        // The faecal requests belong to the same save as the site row that failed, so not one of
        // them may remain.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests"), {}), 0);
        {
            RefuseWrites refuse(QStringLiteral("BactOrders"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(db::SqlError, qv::OrderOnObserva(QStringLiteral("42")));
        }
        // An order whose insert failed must not be reported as placed.
        QVERIFY(!qv::IsObservaOrdered(QStringLiteral("42")));
        // The same arguments now succeed, which shows that the earlier error came from the refused
        // insert and not from the order itself.
        SaveFaecalOrderScreen(10000013, order, {}, QStringLiteral("Tester"));
        QCOMPARE(
            row(QStringLiteral("SELECT UserName FROM MicroSiteDetails WHERE SampleID = ?"), {10000013LL})[0].toString(),
            QStringLiteral("Tester"));
    }

    void observaOrders()
    {
        // Sample number 0 means no sample, so the call places no order and raises nothing.
        qv::OrderOnObserva(QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders"), {}), 0);
        qv::OrderOnObserva(QStringLiteral("42"));
        // Marks the order as already handled. Ordering 42 again must then reuse the row and set
        // Programmed back to 0, and not add a second row.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE BactOrders SET Programmed = 1"));
        qv::OrderOnObserva(QStringLiteral("42"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders WHERE SampleID = 42"), {}), 1);
        db::Row r = row(QStringLiteral("SELECT * FROM BactOrders WHERE SampleID = ?"), {42});
        QCOMPARE(r["Programmed"].toInt(), 0);
        QCOMPARE(r["Analyser"].toString(), QStringLiteral("Observa"));
        QVERIFY(qv::IsObservaOrdered(QStringLiteral("42")));
        QVERIFY(!qv::IsObservaOrdered(QStringLiteral("43")));
    }

    void genericResult()
    {
        db::insert(qvtest::conn(), QStringLiteral("GenericResults"),
                   {{QStringLiteral("SampleID"), 77LL}, {QStringLiteral("TestName"), QStringLiteral("Viscosity37")},
                    {QStringLiteral("Result"), QStringLiteral("1.8")}, {QStringLiteral("Valid"), db::nullInt()},
                    {QStringLiteral("Printed"), 1}});
        // The test name is matched without regard to case. The null stored in Valid reads as
        // false, while the 1 in Printed reads as true.
        const qv::GenericResult g = qv::LoadGenericResult(QStringLiteral("77"), QStringLiteral("viscosity37"));
        QCOMPARE(g.Result, QStringLiteral("1.8"));
        QVERIFY(!g.Valid);
        QVERIFY(g.Printed);
        // A sample without the test gives a blank result and no exception, so callers can tell the
        // two apart by the empty TestName.
        const qv::GenericResult none = qv::LoadGenericResult(QStringLiteral("78"), QStringLiteral("Viscosity37"));
        QVERIFY(none.Result.isEmpty() && none.TestName.isEmpty() && !none.Printed);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below it;
// without that the program does not link.
QV_TEST(TestMicroStore)
#include "tst_microstore.moc"
