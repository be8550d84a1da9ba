// The versioned definition editor as a user works it: cell clicks that cycle,
// toggle or ask, each saved as a new version; the expanding normal-range
// list; the print sequence moved with held buttons.
#include "db/Sql.h"
#include "definitions/screens/frmBioRanges.h"
#include "definitions/screens/frmBioMultiAddAge.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/modExportExcel.h"
#include "support/XlsxRead.h"
#include "screens/ScreenFixture.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;

namespace {

namespace tst_bioranges {
// Inserts one definition row. The pairs in v win and base fills in the columns v doesn't name, so
// a test spells out just what matters to it: with {{"AgeFromDays", 365}, {"AgeToDays", 6574}} the
// row is still Sodium, NA, serum, priority 5.
void bio(db::Values v)
{
    // DefIndex, ActiveToDate, BarCode and LIH have no default here and are left out of the insert
    // unless the caller gives them. The tests rely on this: a band with a null DefIndex hasn't
    // been saved by the screen yet.
    const db::Values base{{"Code", "NA"},       {"LongName", "Sodium"}, {"ShortName", "Na"},  {"SampleType", "S"},
                          {"Analyser", "A"},    {"AgeFromDays", 0},     {"AgeToDays", 43830}, {"Hospital", "Pellbrook"},
                          {"InUse", 1},         {"PrintPriority", 5},   {"DP", 0},            {"Printable", 1},
                          {"MaleLow", 1},       {"MaleHigh", 2}};
    // v is a copy, so appending to it leaves the caller's list alone. A column already named in v
    // is skipped, which keeps the same column from going into the insert twice.
    for (const auto& b : base)
        if (std::none_of(v.cbegin(), v.cend(), [&](const auto& p) { return p.first == b.first; }))
            v.append(b);
    db::insert(qvtest::conn(), "BioTestDefinitions", v);
}
} // namespace tst_bioranges

// Sodium in three bands, potassium in one.
void tests()
{
    // The bands meet without a gap or overlap: 364 is followed by 365, 6574 by 6575. Together with
    // Potassium this seeds four rows, the starting count that several tests compare against.
    tst_bioranges::bio({{"AgeFromDays", 0}, {"AgeToDays", 364}});
    tst_bioranges::bio({{"AgeFromDays", 365}, {"AgeToDays", 6574}});
    tst_bioranges::bio({{"AgeFromDays", 6575}, {"AgeToDays", 43830}});
    tst_bioranges::bio({{"Code", "K"}, {"LongName", "Potassium"}, {"ShortName", "K"}, {"PrintPriority", 6}});
}

// Opens the editor on a given tab. The tests use 0 for codes, 1 for normal ranges, 2 for plausible
// ranges, 3 for masks and 4 for the print sequence. ViewTab is set in the callback given to
// openScreen, not on the screen it returns.
std::unique_ptr<frmBioRanges> openAt(int tab)
{
    return openScreen<frmBioRanges>([tab](frmBioRanges& f) { f.ViewTab = tab; });
}

namespace tst_bioranges {
// Reads one grid column from top to bottom. Row 0 holds the headings and is skipped, so the first
// entry of the list is grid row 1.
QStringList column(const FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}
} // namespace tst_bioranges

} // namespace

// With the rows from tests(), grid row 1 is Sodium (priority 5) and row 2 is Potassium (priority
// 6) while nothing is expanded. The cell clicks below depend on that order.
class TestBioRanges : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each test function and again before each data row, so versions saved by
    // one case don't reach the next.
    void init()
    {
        qvtest::clean();
        BoxHook::reset();
        // Must match the Hospital that bio() gives its rows, as both stand for the site being
        // worked at.
        HospName[0] = "Pellbrook";
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "U", "Urine", 2);
        addRow("HO", "P", "Pellbrook", 1);
    }
    // Runs even when a failed QCOMPARE has left the test early, so a manual clock can't carry over
    // into the next test.
    void cleanup() { Clock::setManual(false); }

    void decimalsCycleAndEachClickIsAVersion()
    {
        tests();
        auto f = openAt(0);
        QCOMPARE(f->windowTitle(), QString("Quorvane - Test Definitions"));
        QCOMPARE(tst_bioranges::column(f->gCodes, 2), (QStringList{"NA", "K"}));
        QCOMPARE(f->gCodes->cellPicture(1, 7), GridPicture::Tick);
        QStringList cycle;
        for (int i = 0; i < 4; ++i) {
            f->gCodes->clickCell(1, 6);
            cycle << f->gCodes->textMatrix(1, 6);
        }
        // Four clicks bring the cell back to the 0 it started from. The value alone therefore
        // can't prove that anything was saved; the version checks that follow do.
        QCOMPARE(cycle, (QStringList{"1", "2", "3", "0"}));
        QCOMPARE(values("SELECT DefIndex, DP FROM BioTestDefinitions WHERE Code = 'NA' AND InUse = 1 ORDER BY AgeFromDays"),
                 (QStringList{"13/0", "14/0", "15/0"}));
        // Four clicks on a test with three bands retire 4 x 3 = 12 rows. A save of the decimals
        // makes a new version of each band, not just of the first.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL").toInt(), 12);

        // A switch toggles; "In Use" and "Code" do nothing.
        f->gCodes->clickCell(2, 7);
        QCOMPARE(f->gCodes->cellPicture(2, 7), GridPicture::Cross);
        QCOMPARE(values("SELECT Printable FROM BioTestDefinitions WHERE Code = 'K' AND InUse = 1"), QStringList{"0"});
        // Counted after the Printable click has added its own version, so an equal count
        // afterwards means the two clicks below saved nothing.
        const int rows = db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt();
        f->gCodes->clickCell(2, 10);
        f->gCodes->clickCell(2, 2);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), rows);
    }

    // A version the database refuses is said, and the cell shows the stored
    // value again rather than one that was never stored.
    void refusedSaveShowsTheStoredValue_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("shown");
        // The expected text is what bio() stored: DP is 0, and the masks row shows an empty grade
        // because no LIH was given.
        QTest::newRow("decimals on the codes tab") << 0 << 6 << "0";
        QTest::newRow("lipaemic grade on the masks tab") << 3 << 4 << "";
    }
    void refusedSaveShowsTheStoredValue()
    {
        QFETCH(int, tab);
        QFETCH(int, col);
        QFETCH(QString, shown);
        tests();
        auto f = openAt(tab);
        FlexGrid* g = tab == 0 ? f->gCodes : f->gMasks;
        const QString before = values("SELECT COUNT(*) FROM BioTestDefinitions").join(',');
        {
            // The inner block ends the refusal right after the click, so the checks that follow
            // run without it.
            RefuseWrites refuse("BioTestDefinitions", "INSERT");
            g->clickCell(1, col);
        }
        QCOMPARE(BoxHook::last().text, QString("The change was not saved."));
        QCOMPARE(g->textMatrix(1, col), shown);
        QCOMPARE(values("SELECT COUNT(*) FROM BioTestDefinitions").join(','), before);
    }

    void promptsKeepTheCellWhenCancelled()
    {
        tests();
        auto f = openAt(0);
        BoxHook::pushCancel();
        f->gCodes->clickCell(1, 3);
        // An empty answer counts like a cancelled prompt here: after both clicks the table still
        // holds the four seeded rows.
        BoxHook::push("");
        f->gCodes->clickCell(1, 4);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 4);
        BoxHook::push("BC77");
        f->gCodes->clickCell(1, 3);
        QCOMPARE(BoxHook::last().text, QString("Scan Barcode for Sodium"));
        // DISTINCT gives a single value just when all three Sodium bands in use carry the new bar
        // code.
        QCOMPARE(values("SELECT DISTINCT BarCode FROM BioTestDefinitions WHERE Code = 'NA' AND InUse = 1"), QStringList{"BC77"});
        BoxHook::push("g/L");
        f->gCodes->clickCell(2, 5);
        QCOMPARE(BoxHook::last().kind, QString("fvqxDBox"));
        QCOMPARE(values("SELECT Units FROM BioTestDefinitions WHERE Code = 'K' AND InUse = 1"), QStringList{"g/L"});
    }

    void normalRangesExpandAndSaveOneBand()
    {
        tests();
        auto f = openAt(1);
        // Collapsed, the list has one row for each test however many bands it has. The plus marks
        // a test with more than one.
        QCOMPARE(tst_bioranges::column(f->gNormal, 0), (QStringList{"Sodium", "Potassium"}));
        QCOMPARE(f->gNormal->cellPicture(1, 0), GridPicture::Plus);
        QCOMPARE(f->gNormal->cellPicture(2, 0), GridPicture::None); // one band: no plus
        QVERIFY(f->cmdAddAgeSpecific->isHidden());

        f->gNormal->clickCell(1, 0);
        QCOMPARE(f->expandedTest(), QString("Sodium"));
        // Column 15 carries the first day of the band. The first three entries are Sodium's bands
        // and the last 0 is Potassium's single band, pushed down to row 4.
        QCOMPARE(tst_bioranges::column(f->gNormal, 15), (QStringList{"0", "365", "6575", "0"}));
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(f->gNormal->cellPicture(r, 0), GridPicture::Minus);
        QCOMPARE(f->gNormal->topRow(), 1);
        QCOMPARE(f->cmdAddAgeSpecific->text(), QString("&Add Sodium Age Specific Range"));
        QVERIFY(!f->cmdAddAgeSpecific->isHidden());

        f->gNormal->clickCell(2, 3);
        QCOMPARE(BoxHook::last().text, QString("Ages are not Editable!"));

        BoxHook::push("4.5");
        f->gNormal->clickCell(2, 5);
        QCOMPARE(BoxHook::last().text, QString("Enter Normal Male Low Range for Sodium"));
        // Row 2 is the band from day 365. It alone gets a DefIndex and the new 4.5; the other two
        // keep a null DefIndex and their limit of 1, so a limit is versioned by band, unlike the
        // decimals.
        QCOMPARE(values("SELECT AgeFromDays, DefIndex, MaleLow FROM BioTestDefinitions WHERE Code = 'NA' AND InUse = 1 "
                        "ORDER BY AgeFromDays"),
                 (QStringList{"0/null/1", "365/1/4.5", "6575/null/1"}));
        // The replaced version stays in the table with its old limit of 1 and an ActiveToDate.
        QCOMPARE(values("SELECT AgeFromDays, MaleLow FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL"),
                 QStringList{"365/1"});

        // A click on an expanded band's name collapses it.
        f->gNormal->clickCell(3, 0);
        QVERIFY(f->expandedTest().isEmpty());
        QCOMPARE(tst_bioranges::column(f->gNormal, 0), (QStringList{"Sodium", "Potassium"}));
    }

    // A limit answered in a prompt is stored as the number typed or not at
    // all, with a word: never 0 for a text, never the number a text begins with.
    void answeredLimitThatIsNotANumberIsRefused_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("column");
        QTest::newRow("normal limit typed as text") << 1 << 5 << "abc" << "MaleLow";
        // A reader that stops at the first bad character would take 150 from this answer, and 4
        // from "4,5". The whole answer has to be a number.
        QTest::newRow("normal limit with a trailing text") << 1 << 5 << "150abc" << "MaleLow";
        QTest::newRow("normal limit with a comma") << 1 << 5 << "4,5" << "MaleLow";
        QTest::newRow("plausible limit typed as text") << 2 << 3 << "abc" << "PlausibleLow";
        QTest::newRow("plausible limit with a trailing text") << 2 << 3 << "150abc" << "PlausibleLow";
    }
    void answeredLimitThatIsNotANumberIsRefused()
    {
        QFETCH(int, tab);
        QFETCH(int, col);
        QFETCH(QString, answer);
        QFETCH(QString, column);
        // DefIndex and InUse are read along with the limit, so a new version that merely repeats
        // the old limit would show up as well.
        tests();
        // Column names come from the rows above.
        const QStringList before = values("SELECT " + column + ", DefIndex, InUse FROM BioTestDefinitions ORDER BY Code, AgeFromDays");
        auto f = openAt(tab);
        FlexGrid* g = tab == 1 ? f->gNormal : f->gPlausible;
        const int row = tab == 1 ? 2 : 1; // Potassium on the normal tab, the first test on the plausible one
        const QString shown = g->textMatrix(row, col);
        // The answers are queued in the order the boxes appear: first the limit prompt, then the
        // message that refuses it.
        BoxHook::push(answer);
        BoxHook::push(vbOK);
        g->clickCell(row, col);
        QCOMPARE(BoxHook::last().text, answer + " is not a number");
        QCOMPARE(g->textMatrix(row, col), shown);
        QCOMPARE(values("SELECT " + column + ", DefIndex, InUse FROM BioTestDefinitions ORDER BY Code, AgeFromDays"), before);
    }

    void masksCycleSixGradesAndStoreThem()
    {
        tests();
        auto f = openAt(3);
        QStringList cycle;
        for (int i = 0; i < 6; ++i) {
            f->gMasks->clickCell(2, 4);
            cycle << f->gMasks->textMatrix(2, 4);
        }
        // The sixth click returns to the empty grade, so the clicks that follow count from
        // nothing.
        QCOMPARE(cycle, (QStringList{"1+", "2+", "3+", "4+", "5+", ""}));
        f->gMasks->clickCell(2, 4);
        f->gMasks->clickCell(2, 4);
        f->gMasks->clickCell(2, 6);
        // LIH packs the grades as decimal digits: two clicks on column 4 give the 2 in the
        // hundreds, one click on column 6 gives the 1 in the units, and the 0 between them is the
        // grade not clicked.
        QCOMPARE(values("SELECT LIH FROM BioTestDefinitions WHERE Code = 'K' AND InUse = 1"), QStringList{"201"});
        // The first screen is destroyed before the second is opened. The grades compared next must
        // therefore come from the stored LIH and not from cells still on show.
        f.reset();
        f = openAt(3);
        QCOMPARE(f->gMasks->textMatrix(2, 4), QString("2+"));
        QCOMPARE(f->gMasks->textMatrix(2, 6), QString("1+"));
    }

    void plausibleShowsMissingLimitsAsOpen()
    {
        tst_bioranges::bio({{"PlausibleLow", db::nullDouble()}, {"PlausibleHigh", db::nullDouble()}, {"DoDelta", 1}});
        auto f = openAt(2);
        QCOMPARE(f->gPlausible->textMatrix(1, 3), QString("0"));
        QCOMPARE(f->gPlausible->textMatrix(1, 4), QString("9999"));
        QCOMPARE(f->gPlausible->cellPicture(1, 7), GridPicture::Tick);
        f->gPlausible->clickCell(1, 7);
        // Toggling the delta switch saves a whole version. The limits go in as shown, so the nulls
        // become 0 and 9999 although neither limit was typed.
        QCOMPARE(values("SELECT PlausibleLow, PlausibleHigh, DoDelta FROM BioTestDefinitions WHERE InUse = 1"),
                 QStringList{"0/9999/0"});
    }

    void emptySelectionLeavesOneEmptyRow()
    {
        tests();
        auto f = openAt(0);
        f->optDiscipline[1]->click();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Immunology"));
        // One heading row plus one blank row. Clicking the blank row must not start the decimals
        // cycle, since there is no test behind it.
        QCOMPARE(f->gCodes->rows(), 2);
        QVERIFY(f->gCodes->textMatrix(1, 0).isEmpty());
        f->gCodes->clickCell(1, 6);
        QVERIFY(f->gCodes->textMatrix(1, 6).isEmpty());
    }

    void printSequenceMovesAndRewritesOneToN()
    {
        tests();
        tst_bioranges::bio({{"SampleType", "U"}, {"PrintPriority", 9}});
        tst_bioranges::bio({{"Code", "CL"}, {"LongName", "Chloride"}, {"ShortName", "Cl"}, {"PrintPriority", 7}});
        // A retired version with priority 1. It must neither affect the order shown nor be
        // renumbered by a move.
        tst_bioranges::bio({{"Code", "NA"}, {"PrintPriority", 1}, {"InUse", 0}, {"ActiveToDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        auto f = openAt(4);
        // Sodium is in two sample types: listed once, by its highest priority.
        QCOMPARE(tst_bioranges::column(f->gSequence, 0), (QStringList{"K", "Cl", "Na"}));
        QVERIFY(f->bMoveUp->isHidden());
        f->gSequence->clickCell(1, 0);
        QVERIFY(!f->bMoveUp->isHidden());
        // K is already at the top, so the order can't change, yet the priorities are still
        // rewritten from 6, 7 and 5/9 to 1, 2 and 3.
        QTest::mousePress(f->bMoveUp, Qt::LeftButton);
        QTest::mouseRelease(f->bMoveUp, Qt::LeftButton);
        QCOMPARE(tst_bioranges::column(f->gSequence, 0), (QStringList{"K", "Cl", "Na"}));
        // Grouping by name and priority would list Na twice if its serum and urine rows still
        // differed, so three lines prove that both were set to 3.
        QCOMPARE(values("SELECT ShortName, PrintPriority FROM BioTestDefinitions WHERE ActiveToDate IS NULL "
                        "GROUP BY ShortName, PrintPriority ORDER BY PrintPriority"),
                 (QStringList{"K/1", "Cl/2", "Na/3"}));
        QCOMPARE(values("SELECT PrintPriority FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL"), QStringList{"1"});

        // Held down: one move at once, then 250 ms apart.
        f->gSequence->clickCell(3, 0);
        // Set before the button goes down, so that the repeat while it is held is driven by
        // advance() and not by real time.
        Clock::setManual(true);
        QTest::mousePress(f->bMoveUp, Qt::LeftButton);
        QCOMPARE(tst_bioranges::column(f->gSequence, 0), (QStringList{"K", "Na", "Cl"}));
        Clock::advance(249);
        QCOMPARE(tst_bioranges::column(f->gSequence, 0), (QStringList{"K", "Na", "Cl"}));
        Clock::advance(1);
        QCOMPARE(tst_bioranges::column(f->gSequence, 0), (QStringList{"Na", "K", "Cl"}));
        // The highlight has moved with Na from row 3 to row 1, which is why holding the button
        // keeps moving the same test.
        QCOMPARE(f->gSequence->cellBackColor(1, 0), QColor(Qt::yellow));
        QTest::mouseRelease(f->bMoveUp, Qt::LeftButton);
        QCOMPARE(values("SELECT DISTINCT ShortName, PrintPriority FROM BioTestDefinitions WHERE ActiveToDate IS NULL "
                        "ORDER BY PrintPriority"),
                 (QStringList{"Na/1", "K/2", "Cl/3"}));
    }

    void exportsTheShownGridButNotTheSequence()
    {
        setExportFolder(qvtest::tempDir());
        tests();
        auto f = openAt(2);
        // Compared as a difference, since the list of opened documents may already hold entries
        // from earlier tests.
        const int before = int(openedDocuments().size());
        f->cmdExcel->click();
        QCOMPARE(int(openedDocuments().size()), before + 1);
        const xlsxtest::Sheet s = xlsxtest::readSheet(openedDocuments().last());
        QVERIFY(s.text.values().contains("Plausible Low"));
        QVERIFY(s.text.values().contains("Potassium"));
        f->SSTab1->setCurrentIndex(4);
        f->cmdExcel->click();
        QCOMPARE(int(openedDocuments().size()), before + 1);
    }

    void addButtonOpensTheBandsOfTheTest()
    {
        tests();
        auto f = openAt(1);
        f->gNormal->clickCell(2, 0); // Potassium's name: no plus, nothing expands
        QVERIFY(!f->cmdAddAgeSpecific->isHidden());
        QStringList handed;
        // Queued before the click because the dialog is dealt with while the click is still
        // running. The action notes what the editor was handed, then unloads it so that the click
        // can return.
        BoxHook::pushAction([&](QDialog& d) {
            auto& a = static_cast<frmBioMultiAddAge&>(d);
            handed << a.Analyte << a.SampleType << a.Hospital << a.Category << a.Discipline;
            a.unload();
        });
        f->cmdAddAgeSpecific->click();
        QCOMPARE(handed, (QStringList{"Potassium", "S", "Pellbrook", "", "Bio"}));
        QCOMPARE(tst_bioranges::column(f->gNormal, 0), (QStringList{"Sodium", "Potassium"}));
    }

    void addCaptionNamesTheTest()
    {
        // The name is what remains between "&Add " and the closing " Age Specific Range". The next
        // two names contain "Age" themselves: cutting at the first " Age" would turn "Bone Age
        // Marker" into "Bone".
        QCOMPARE(LongNameFromAddCaption("&Add Sodium Age Specific Range"), QString("Sodium"));
        QCOMPARE(LongNameFromAddCaption("&Add Bone Age Marker Age Specific Range"), QString("Bone Age Marker"));
        QCOMPARE(LongNameFromAddCaption("&Add Age Test Age Specific Range"), QString("Age Test"));
    }
};

QV_TEST(TestBioRanges)
#include "tst_bioranges.moc"
