// The list screens of the definitions read their lists in as many statements
// for thirty rows as for two: the rows come in one read, never one each.
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "definitions/screens/DeptTestListScreens.h"
#include "definitions/screens/frmAddCat.h"
#include "definitions/screens/frmBgaDefaults.h"
#include "definitions/screens/frmClinicians.h"
#include "definitions/screens/frmComments.h"
#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/frmGps.h"
#include "definitions/screens/frmHaemDefinitions.h"
#include "definitions/screens/frmHospital.h"
#include "definitions/screens/frmLists.h"
#include "definitions/screens/frmListsGeneric.h"
#include "definitions/screens/frmSetSources.h"
#include "definitions/screens/frmWardList.h"
#include "frame/core/Globals.h"
#include "screens/ScreenFixture.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace tst_boundedlists {

// The name goes into HospName[0] in capitals and into the HO list as written, under code EXH. The
// wards, GPs and clinicians that addRow stores carry that same code, so a change to one has to be
// made in the others.
const QString Hospital = QStringLiteral("Example Hospital");

// The statements sent while the screen opens as its menu opens it.
template <class T>
qint64 opening(std::function<void(T&)> prepare = {})
{
    // Counting is on just for the opening itself, so the inserts made by addRow between two
    // openings do not enter the figure.
    db::countStatements(true);
    // The counter is a running total, so the result is a difference: with 40 statements before and
    // 47 after, the opening sent 7.
    const qint64 before = db::statementCount().statements;
    // The screen lives in f until the function returns. Counting is off and the total is read
    // before f is destroyed, so whatever the screen sends on closing is left out.
    const auto f = openScreen<T>(std::move(prepare));
    db::countStatements(false);
    return db::statementCount().statements - before;
}

// Turns a screen's name into its type and the settings it needs before it opens, and returns the
// statements that opening sent. The names are matched as text, so they have to be spelt as in the
// data rows and in addRow.
qint64 open(const QString& screen)
{
    if (screen == QLatin1String("generic code list"))
        return opening<frmListsGeneric>([](frmListsGeneric& f) {
            // The type has to be the one addRow stores this screen's rows under, BioAnalysers.
            // With another type the list read would stay the same size, and the comparison would
            // prove nothing.
            f.ListType = QStringLiteral("BioAnalysers");
            f.ListTypeName = QStringLiteral("Biochemistry Analyser");
            f.ListTypeNames = QStringLiteral("Biochemistry Analysers");
        });
    if (screen == QLatin1String("colour code list"))
        return opening<frmListsGenericColour>([](frmListsGenericColour& f) {
            // WW is again the type under which addRow stores the rows of this screen.
            f.ListType = QStringLiteral("WW");
            f.ListTypeName = QStringLiteral("WCC Entry");
            f.ListTypeNames = QStringLiteral("WCC Entries");
        });
    // The rows for this screen are stored under type BA. The button checked here and that type
    // have to go together, or the list that grows is not the list that is read.
    if (screen == QLatin1String("comments"))
        return opening<frmComments>([](frmComments& f) { f.optType[11]->setChecked(true); });
    // As with the comments, the button goes with the type of the rows added, here UN.
    if (screen == QLatin1String("units"))
        return opening<frmLists>([](frmLists& f) { f.optList[5]->setChecked(true); });
    if (screen == QLatin1String("hospitals"))
        return opening<frmHospital>();
    if (screen == QLatin1String("source sets"))
        return opening<frmSetSources>();
    if (screen == QLatin1String("categories"))
        return opening<frmAddCat>();
    if (screen == QLatin1String("GPs"))
        return opening<frmGps>();
    if (screen == QLatin1String("clinicians"))
        return opening<frmClinicians>();
    if (screen == QLatin1String("wards"))
        return opening<frmWardList>();
    if (screen == QLatin1String("biochemistry plausible limits"))
        return opening<frmBioPlausible>();
    if (screen == QLatin1String("immunology plausible limits"))
        return opening<frmImmPlausible>();
    if (screen == QLatin1String("endocrinology plausible limits"))
        return opening<frmEndPlausible>();
    // Bio goes with addRow's last branch, which stores a biochemistry definition for the names it
    // does not list.
    if (screen == QLatin1String("auto-validation limits"))
        return opening<frmBioAutoVal>([](frmBioAutoVal& f) { f.Disp = QStringLiteral("Bio"); });
    if (screen == QLatin1String("splits"))
        return opening<frmBioSplitList>([](frmBioSplitList& f) { f.Disp = QStringLiteral("Bio"); });
    if (screen == QLatin1String("print priorities"))
        return opening<frmPrintPriorities>();
    if (screen == QLatin1String("print order, decimals and units"))
        return opening<frmBioPODPU>();
    if (screen == QLatin1String("haematology definitions"))
        return opening<frmHaemDefinitions>();
    if (screen == QLatin1String("coagulation definitions"))
        return opening<frmCoagDefinitions>();
    if (screen == QLatin1String("blood gas definitions"))
        return opening<frmBgaDefaults>();
    // qFatal ends the run, so a misspelt name cannot come back as a count, and no return is needed
    // after it.
    qFatal("no screen %s", qPrintable(screen));
}

// Row i of the screen's list.
void addRow(const QString& screen, int i)
{
    const QString n = QString::number(i);
    // The columns shared by the department test lists: row 7 is code C7, short name S7, long name
    // Test 7 and print priority 7. Both plausible limits are filled so that the limit screens have
    // something to show.
    const db::Values names{{"Code", QString(QStringLiteral("C") + n)},
                           {"ShortName", QString(QStringLiteral("S") + n)},
                           {"LongName", QString(QStringLiteral("Test ") + n)},
                           {"PrintPriority", i},
                           {"PlausibleLow", 1},
                           {"PlausibleHigh", 100}};
    // The leading :: picks the global addRow, which takes list type, code, text and order, and not
    // this function of the same name. Units and hospitals are ordered from i + 10, so rows 1 to 30
    // stand at 11 to 40, clear of the entry that init puts at 1.
    if (screen == QLatin1String("generic code list"))
        ::addRow(QStringLiteral("BioAnalysers"), QStringLiteral("A") + n, QStringLiteral("Analyser ") + n, i);
    else if (screen == QLatin1String("colour code list"))
        ::addRow(QStringLiteral("WW"), QStringLiteral("W") + n, QStringLiteral("Entry ") + n, i, QStringLiteral("255|1"));
    else if (screen == QLatin1String("comments"))
        ::addRow(QStringLiteral("BA"), QStringLiteral("CM") + n, QStringLiteral("Comment ") + n, i);
    else if (screen == QLatin1String("units"))
        ::addRow(QStringLiteral("UN"), QStringLiteral("U") + n, QStringLiteral("unit ") + n, i + 10);
    else if (screen == QLatin1String("source sets")) {
        // A source set needs two rows: a ward, and below it a panel. Both tables grow with i, so a
        // read made once per ward would show up in the count as well as one made once per set.
        db::insert(qvtest::conn(), "Wards",
                   {{"Code", QString(QStringLiteral("W") + n)}, {"Text", QString(QStringLiteral("Ward ") + n)},
                    {"HospitalCode", "EXH"}, {"InUse", 1}, {"ListOrder", i}});
        // Content repeats the ward's Text, so set 3 holds "Ward 3", the ward just stored. The two
        // strings have to stay alike.
        db::insert(qvtest::conn(), "SourcePanels",
                   {{"SourcePanelName", QString(QStringLiteral("Set ") + n)}, {"SourcePanelType", "W"},
                    {"Content", QString(QStringLiteral("Ward ") + n)}, {"ListOrder", i}});
    } else if (screen == QLatin1String("categories"))
        db::insert(qvtest::conn(), "Categorys", {{"Cat", QString(QStringLiteral("CAT") + n)}, {"ListOrder", i}});
    else if (screen == QLatin1String("hospitals"))
        ::addRow(QStringLiteral("HO"), QStringLiteral("H") + n, QStringLiteral("Hospital ") + n, i + 10);
    else if (screen == QLatin1String("GPs"))
        db::insert(qvtest::conn(), "GPs",
                   {{"Code", QString(QStringLiteral("G") + n)}, {"Text", QString(QStringLiteral("Dr ") + n)},
                    {"HospitalCode", "EXH"}, {"InUse", 1}, {"ListOrder", i}});
    else if (screen == QLatin1String("clinicians"))
        db::insert(qvtest::conn(), "Clinicians",
                   {{"Code", QString(QStringLiteral("K") + n)}, {"Text", QString(QStringLiteral("Dr ") + n)},
                    {"HospitalCode", "EXH"}, {"InUse", 1}, {"ListOrder", i}});
    else if (screen == QLatin1String("wards"))
        db::insert(qvtest::conn(), "Wards",
                   {{"Code", QString(QStringLiteral("W") + n)}, {"Text", QString(QStringLiteral("Ward ") + n)},
                    {"HospitalCode", "EXH"}, {"InUse", 1}, {"ListOrder", i}});
    else if (screen == QLatin1String("immunology plausible limits"))
        deftest::def(QStringLiteral("ImmTestDefinitions"), names);
    else if (screen == QLatin1String("endocrinology plausible limits"))
        deftest::def(QStringLiteral("EndTestDefinitions"), names);
    else if (screen == QLatin1String("haematology definitions"))
        db::insert(qvtest::conn(), "HaemTestDefinitions",
                   {{"AnalyteName", QString(QStringLiteral("A") + n)}, {"AgeFromDays", 0}, {"AgeToDays", 43830},
                    {"Hospital", HospName[0]}, {"MaleLow", 4}, {"MaleHigh", 11}});
    else if (screen == QLatin1String("coagulation definitions"))
        db::insert(qvtest::conn(), "CoagTestDefinitions",
                   {{"Code", n}, {"TestName", QString(QStringLiteral("Test ") + n)}, {"AgeFromDays", 0},
                    {"AgeToDays", 43830}, {"Hospital", HospName[0]}, {"Units", "secs"}, {"DP", 0},
                    {"PrintPriority", i}, {"InUse", 1}, {"Printable", 1}, {"MaleLow", 10}});
    else if (screen == QLatin1String("blood gas definitions"))
        db::insert(qvtest::conn(), "BgaTestDefinitions",
                   {{"Code", QString(QStringLiteral("B") + n)}, {"LongName", QString(QStringLiteral("Gas ") + n)},
                    {"ShortName", QString(QStringLiteral("B") + n)}, {"SampleType", "S"}, {"AgeFromDays", 0},
                    {"AgeToDays", 43830}, {"Hospital", HospName[0]}, {"InUse", 1}, {"MaleLow", 1},
                    {"PrintPriority", i}, {"Category", QString()}});
    else
        deftest::bio(names);
}

} // namespace tst_boundedlists

// Compares two openings of the same screen, one with two rows in its list and one with thirty. Qt
// Test runs init and cleanup around each data row, so a screen does not meet the rows of the one
// before it.
class TestBoundedLists : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // HospName[0] is a global that outlives the test, so its value is kept here for cleanup to
        // put back.
        m_site = HospName[0];
        // Set before any definition is stored, because addRow copies HospName[0] into the Hospital
        // column of the haematology, coagulation and blood gas rows.
        HospName[0] = tst_boundedlists::Hospital.toUpper();
        ::addRow("HO", "EXH", tst_boundedlists::Hospital, 1);
        ::addRow("UN", "S", "secs", 1);
    }
    // Qt Test calls this after a failed check too, so the global is put back whatever the outcome.
    void cleanup() { HospName[0] = m_site; }

    void openingReadsAsManyStatementsForManyRowsAsForTwo_data()
    {
        QTest::addColumn<QString>("screen");
        // The name serves both as the label of the data row and as the value fetched. A new screen
        // needs a branch in open, and one in addRow unless its list is read from the biochemistry
        // definitions.
        for (const char* screen :
             {"generic code list", "colour code list", "comments", "units", "hospitals", "source sets", "categories", "GPs", "clinicians", "wards", "biochemistry plausible limits",
              "immunology plausible limits", "endocrinology plausible limits", "auto-validation limits", "splits",
              "print priorities", "print order, decimals and units", "haematology definitions",
              "coagulation definitions", "blood gas definitions"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void openingReadsAsManyStatementsForManyRowsAsForTwo()
    {
        QFETCH(QString, screen);
        tst_boundedlists::addRow(screen, 1);
        tst_boundedlists::addRow(screen, 2);
        // The first opening also reads what is kept for the rest of the run.
        tst_boundedlists::open(screen);
        // The second opening is the yardstick, taken when the reads made once per run are already
        // behind it.
        const qint64 two = tst_boundedlists::open(screen);
        // Without this, a counter that stayed at nought would let the last comparison pass as 0
        // against 0.
        QVERIFY(two > 0);
        // Adds 28 rows to the two already there. A screen that sent one statement per row would
        // now send 28 more than before and fail the comparison.
        for (int i = 3; i <= 30; ++i)
            tst_boundedlists::addRow(screen, i);
        QCOMPARE(tst_boundedlists::open(screen), two);
    }

private:
    // The value of HospName[0] from before the test, held from init to cleanup.
    QString m_site;
};

QV_TEST(TestBoundedLists)
#include "tst_boundedlists.moc"
