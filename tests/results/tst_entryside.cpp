// The widget-free side of the entry screen's side buttons: the patient's
// history in any department, the previous sample, the barcode label's patient
// line and the inter-laboratory link's resend.
#include "EntryFixture.h"
#include "results/ChemistryDelta.h"
#include "results/EntrySideButtons.h"
#include <QTest>

using namespace entrytest;

namespace {

// Changes a Demographics row that must already exist, so addSample has to come first; for an
// unknown sample the update would touch nothing. The sample time falls on the test clock's current
// day, the same day that shown() uses.
void setPatient(qint64 sample, const QString& chart, const QString& aande, const QTime& sampled)
{
    db::exec(0, QStringLiteral("UPDATE Demographics SET Chart = ?, AandE = ?, SampleDate = ? WHERE SampleID = ?"),
             {chart, aande, QDateTime(qv::Clock::now().date(), sampled), sample});
}

// Builds the patient as the entry screen would hold it, without reading the database. Name and
// birth date have to agree with the stored samples, since the search falls back on them when no
// chart is given. The moment is fixed at 10:00, and the other samples are placed before or at that
// time.
qv::DeltaPatient shown(qint64 sample, const QString& chart, const QString& aande)
{
    qv::DeltaPatient p;
    p.sample = sample;
    p.chart = chart;
    p.aande = aande;
    p.name = QStringLiteral("History Patient");
    p.dob = QDate(1970, 5, 1);
    p.sampleDate = qv::Clock::now().date();
    p.moment = QDateTime(p.sampleDate, QTime(10, 0));
    return p;
}

} // namespace

class TestEntrySide : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    // One earlier sample of the patient with haematology results; the shown
    // sample 100 (10:00) asks whether the patient has history there.
    void history_data()
    {
        QTest::addColumn<qlonglong>("other");
        QTest::addColumn<QString>("otherChart");
        QTest::addColumn<QString>("otherAandE");
        QTest::addColumn<QString>("shownChart");
        QTest::addColumn<QString>("shownAandE");
        QTest::addColumn<bool>("histView");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("has");
        const QString site = QStringLiteral("Pellbrook");
        // Sample 200 was taken at 8:00, before the shown one, but has a higher number. It counts
        // as history only with HistView on; with it off, only lower numbers such as 50 qualify.
        QTest::newRow("a higher number with HistView") << 200LL << "C1" << "" << "C1" << "" << true << site << true;
        QTest::newRow("a higher number without HistView") << 200LL << "C1" << "" << "C1" << "" << false << site << false;
        QTest::newRow("a lower number without HistView") << 50LL << "C1" << "" << "C1" << "" << false << site << true;
        QTest::newRow("another chart") << 50LL << "C2" << "" << "C1" << "" << true << site << false;
        // The stored chart C2 does not rule the sample out, because an empty chart on the shown
        // side moves the match to name and birth date.
        QTest::newRow("no chart shown: name and birth date") << 50LL << "C2" << "" << "" << "" << true << site << true;
        // This row and the next differ only in the site: unequal A and E numbers separate patients
        // at Dranwick and are ignored at Pellbrook.
        QTest::newRow("another A and E number elsewhere") << 50LL << "C1" << "A2" << "C1" << "A1" << true << site << true;
        QTest::newRow("another A and E number at Dranwick")
            << 50LL << "C1" << "A2" << "C1" << "A1" << true << "Dranwick" << false;
    }
    void history()
    {
        QFETCH(qlonglong, other);
        QFETCH(QString, otherChart);
        QFETCH(QString, otherAandE);
        QFETCH(QString, shownChart);
        QFETCH(QString, shownAandE);
        QFETCH(bool, histView);
        QFETCH(QString, site);
        QFETCH(bool, has);
        // The site and HistView are shared program settings, so they must be set before HasHistory
        // is asked.
        qv::HospName = {site, QString(), QString()};
        qv::HistView.setAll(histView);
        addSample(100, QStringLiteral("History Patient"));
        addSample(other, QStringLiteral("History Patient"));
        setPatient(other, otherChart, otherAandE, QTime(8, 0));
        // Only a haematology row is stored, which is what makes the coagulation question below a
        // real test of the department.
        db::insert(qvtest::conn(), QStringLiteral("HaemResults"), {{"SampleID", other}});
        QCOMPARE(qv::HasHistory(qv::TabHaematology, shown(100, shownChart, shownAandE)), has);
        // The results of another department are not its history.
        QVERIFY(!qv::HasHistory(qv::TabCoagulation, shown(100, shownChart, shownAandE)));
        // Without a name or a date of birth there is no history at all.
        qv::DeltaPatient nameless = shown(100, shownChart, shownAandE);
        // In the rows that expect history, the cleared name is the only difference from a patient
        // for whom it was just found.
        nameless.name.clear();
        QVERIFY(!qv::HasHistory(qv::TabHaematology, nameless));
        qv::DeltaPatient undated = shown(100, shownChart, shownAandE);
        undated.dob = QDate();
        QVERIFY(!qv::HasHistory(qv::TabHaematology, undated));
    }

    // The previous sample: a lower number sampled earlier, latest run date
    // first; one sampled at the same moment is passed over.
    void previousSample()
    {
        addSample(100, QStringLiteral("History Patient"));
        // All three samples have coagulation results, so the choice between them rests on times
        // and run dates alone.
        for (qint64 n : {60, 70, 80}) {
            addSample(n, QStringLiteral("History Patient"));
            db::insert(qvtest::conn(), QStringLiteral("CoagResults"), {{"SampleID", n}});
        }
        const QDate today = qv::Clock::now().date();
        setPatient(60, QString(), QString(), QTime(7, 0));
        setPatient(70, QString(), QString(), QTime(9, 0));
        setPatient(80, QString(), QString(), QTime(10, 0)); // the same moment as the shown sample
        // Sample 60 was run a day earlier than 70, so 70 comes first by run date. Sample 80 has
        // the highest number but shares the 10:00 moment and drops out, leaving 70 as the answer.
        db::exec(0, QStringLiteral("UPDATE Demographics SET RunDate = ? WHERE SampleID = 60"),
                 {QDateTime(today.addDays(-1), QTime(0, 0))});
        const auto p = qv::PreviousSample(qv::TabCoagulation, shown(100, QString(), QString()));
        // Must come before the next line, which reads through the result.
        QVERIFY(p);
        QCOMPARE(p->sample, 70);
        // The same earlier samples exist, but none has haematology results.
        QVERIFY(!qv::PreviousSample(qv::TabHaematology, shown(100, QString(), QString())));
        // The demographics tab has no previous sample to offer, even with earlier samples of the
        // patient stored.
        QVERIFY(!qv::PreviousSample(qv::TabDemographics, shown(100, QString(), QString())));
    }

    void barcodeLine_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QString>("line");
        // The age loses its unit, the sex is cut to its first letter and the birth date is written
        // as year, month and day without separators.
        QTest::newRow("years") << "45Yr" << "Male" << QDate(1979, 3, 9) << "A/S/DOB: 45 M 19790309";
        // Guards against cutting a fixed number of characters from the end: taking two off 11M, as
        // would suit 45Yr, would leave 1.
        QTest::newRow("months keep both digits") << "11M" << "Female" << QDate(2025, 1, 2) << "A/S/DOB: 11 F 20250102";
        QTest::newRow("years after a blank") << "45 Yr" << "Male" << QDate(1979, 3, 9) << "A/S/DOB: 45 M 19790309";
        // The separating blanks stay when all three values are missing, so the line ends in three
        // spaces.
        QTest::newRow("nothing known") << "" << "" << QDate() << "A/S/DOB:   ";
    }
    void barcodeLine()
    {
        QFETCH(QString, age);
        QFETCH(QString, sex);
        QFETCH(QDate, dob);
        QFETCH(QString, line);
        QCOMPARE(qv::BarcodeAgeSexDoB(age, sex, dob), line);
    }

    // The link offers a resend for a message in state 4 of the tab's
    // department; the resend hands back every message of the sample and that
    // department, whatever its state, and no other department's.
    void linkResend()
    {
        auto message = [](const QString& sample, const QString& dept, int state) {
            db::insert(qvtest::conn(), QStringLiteral("CorvexCommunication"),
                       {{"SampleID", sample}, {"Department", dept}, {"MessageState", state}, {"Status", "Sent"}});
        };
        // Two messages for the sample and department under test, in states 4 and 1, then one for
        // another department and one for another sample. The last two must come through the resend
        // untouched.
        message(QStringLiteral("100"), QStringLiteral("Biochemistry"), 4);
        message(QStringLiteral("100"), QStringLiteral("Biochemistry"), 1);
        message(QStringLiteral("100"), QStringLiteral("Endocrinology"), 4);
        message(QStringLiteral("101"), QStringLiteral("Biochemistry"), 4);
        QVERIFY(qv::CorvexResendOffered(100, qv::CorvexDepartmentOfTab(qv::TabBiochemistry)));
        QVERIFY(!qv::CorvexResendOffered(100, qv::CorvexDepartmentOfTab(qv::TabImmunology)));
        // Coagulation has no link department, so the question is asked with an empty name and must
        // be answered no.
        QVERIFY(!qv::CorvexResendOffered(100, qv::CorvexDepartmentOfTab(qv::TabCoagulation)));
        qv::CorvexResend(100, QStringLiteral("Biochemistry"));
        QStringList states;
        // Reading in Counter order keeps the messages in the order they were stored, so each can
        // be compared with its expected text.
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID, Department, MessageState, Status FROM "
                                                           "CorvexCommunication ORDER BY Counter")))
            states << r["SampleID"].toString() + " " + r["Department"].toString() + " "
                          + QString::number(r["MessageState"].toInt()) + " " + r["Status"].toString();
        // Both biochemistry messages of sample 100 move to state 3 with a new status, including
        // the one that was in state 1.
        QCOMPARE(states, (QStringList{"100 Biochemistry 3 Request Received", "100 Biochemistry 3 Request Received",
                                      "100 Endocrinology 4 Sent", "101 Biochemistry 4 Sent"}));
        // The resend left no message of this sample and department in state 4, so the offer
        // disappears.
        QVERIFY(!qv::CorvexResendOffered(100, QStringLiteral("Biochemistry")));
    }

    // Only the three chemistry tabs talk to the link: elsewhere no resend is
    // offered, whatever the link holds under the tab's own name.
    void linkDepartmentOfTab_data()
    {
        // The tab is carried as a plain int, and the casts in the rows below keep the streamed
        // type equal to the column type, which Qt Test checks at run time.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("department");
        QTest::newRow("biochemistry") << int(qv::TabBiochemistry) << "Biochemistry";
        QTest::newRow("endocrinology") << int(qv::TabEndocrinology) << "Endocrinology";
        QTest::newRow("immunology") << int(qv::TabImmunology) << "Immunology";
        QTest::newRow("demographics has none") << int(qv::TabDemographics) << "";
        QTest::newRow("haematology has none") << int(qv::TabHaematology) << "";
        QTest::newRow("coagulation has none") << int(qv::TabCoagulation) << "";
        QTest::newRow("blood gas has none") << int(qv::TabBloodGas) << "";
        QTest::newRow("externals has none") << int(qv::TabExternals) << "";
    }
    void linkDepartmentOfTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, department);
        // A message in state 4 is stored under every tab's own name, so a tab without a link
        // department would wrongly offer a resend if its name were passed on.
        for (const char* d : {"Demographics", "Haematology", "Biochemistry", "Coagulation", "Endocrinology",
                              "Immunology", "Blood Gas", "Externals"})
            db::insert(qvtest::conn(), QStringLiteral("CorvexCommunication"),
                       {{"SampleID", "100"}, {"Department", QString::fromLatin1(d)}, {"MessageState", 4}});
        QCOMPARE(qv::CorvexDepartmentOfTab(tab), department);
        // An offer is expected exactly when the tab has a department; the empty name must match
        // none of the eight stored messages.
        QCOMPARE(qv::CorvexResendOffered(100, qv::CorvexDepartmentOfTab(tab)), !department.isEmpty());
    }
};

QV_TEST(TestEntrySide)
#include "tst_entryside.moc"
