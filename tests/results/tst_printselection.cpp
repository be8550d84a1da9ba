// The print selection: the PrintInhibit rows written at each print, the
// "nothing to print" outcome, and the marks a loaded tab starts with.
#include "db/StatementCount.h"
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "results/PrintSelection.h"
#include "support/TestSupport.h"
#include <QTest>

using qv::PrintMark;

namespace {

namespace tst_printselection {
// "Discipline:Parameter" of the sample's rows, sorted.
QStringList inhibited(qint64 sample)
{
    QStringList out;
    // Sorting in the query makes the result independent of insertion order, so expected lists must
    // be written alphabetically: K before NA before UREA, and Bio before Imm.
    for (const db::Row& r : db::rows(0, "SELECT Discipline, Parameter FROM PrintInhibit WHERE SampleID = ? "
                                        "ORDER BY Discipline, Parameter",
                                     {sample}))
        out << r["Discipline"].toString() + ":" + r["Parameter"].toString();
    return out;
}
} // namespace tst_printselection

// Marks written as text: "+" tick, "x" cross, "." none.
QList<qv::PrintSelectionRow> selection(const QStringList& tests, const QString& marks)
{
    QList<qv::PrintSelectionRow> rows;
    // The marks string is indexed in step with the tests, so it needs at least one character per
    // test. Any character other than "+" or "x" becomes None.
    for (qsizetype i = 0; i < tests.size(); ++i)
        rows.append({tests.at(i), marks.at(i) == '+' ? PrintMark::Tick
                                  : marks.at(i) == 'x' ? PrintMark::Cross
                                                       : PrintMark::None});
    return rows;
}

namespace tst_printselection {
// The defaults describe a printable row with no long name and no mark yet, so a case spells out
// only what it is about.
qv::PrintMarkRow row(const QString& test, const QString& result, const QString& status, bool red = false,
                    const QString& longName = {}, PrintMark mark = PrintMark::None)
{
    qv::PrintMarkRow r;
    r.test = test;
    r.result = result;
    r.status = status;
    r.redPrintCell = red;
    r.longName = longName;
    r.mark = mark;
    return r;
}
} // namespace tst_printselection

// Reverses the notation read by selection(), so a whole list of marks compares as one string and a
// mismatch shows which position differs.
QString text(const QList<PrintMark>& marks)
{
    QString out;
    for (PrintMark m : marks)
        out += m == PrintMark::Tick ? '+' : m == PrintMark::Cross ? 'x' : '.';
    return out;
}

} // namespace

// Lets the test table carry the row list through addColumn and QFETCH, which store values by
// metatype.
Q_DECLARE_METATYPE(QList<qv::PrintMarkRow>)

class TestPrintSelection : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row as well as every plain test, which is why the rows
    // below can share sample 601.
    void init() { qvtest::clean(); }

    void savePrintInhibit_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("print");
        QTest::addColumn<QStringList>("rows");
        const QStringList none;
        // A comment of blanks counts as no comment. The crosses are still stored although the
        // print is refused.
        QTest::newRow("all crossed, no comment") << 2 << "xxx" << "  " << false
                                                 << QStringList{"Bio:K", "Bio:NA", "Bio:UREA"};
        // Same crosses as above, but a real comment is enough to print on its own.
        QTest::newRow("all crossed, a comment") << 2 << "xxx" << "See note" << true
                                                << QStringList{"Bio:K", "Bio:NA", "Bio:UREA"};
        // Only crosses become rows: "x+x" stores NA and UREA, and the ticked K leaves nothing.
        QTest::newRow("one ticked") << 4 << "x+x" << "" << true << QStringList{"End:NA", "End:UREA"};
        // Unmarked is not the same as ticked: nothing is inhibited here, yet there is nothing to
        // print either.
        QTest::newRow("no marks at all") << 6 << "..." << "" << false << none;
        QTest::newRow("coagulation is Coa") << 3 << "+x." << "" << true << QStringList{"Coa:K"};
        // For tabs 1, 5 and 7 the marks are ignored: three crosses store no rows and do not stop
        // the print.
        QTest::newRow("haematology has no selection") << 1 << "xxx" << "" << true << none;
        QTest::newRow("blood gas has no selection") << 5 << "xxx" << "" << true << none;
        QTest::newRow("externals have no selection") << 7 << "xxx" << "" << true << none;
    }
    void savePrintInhibit()
    {
        QFETCH(int, tab);
        QFETCH(QString, marks);
        QFETCH(QString, comment);
        QFETCH(bool, print);
        QFETCH(QStringList, rows);
        // The test order is fixed, so the first mark belongs to NA, the second to K and the third
        // to UREA.
        const auto out = qv::SavePrintInhibit(601, tab, selection({"NA", "K", "UREA"}, marks), comment);
        QCOMPARE(out.print, print);
        QCOMPARE(out.message, print ? QString() : QString("Nothing to print"));
        QCOMPARE(tst_printselection::inhibited(601), rows);
    }

    void aSecondPrintLeavesOnlyItsOwnRows()
    {
        // Stores Bio:NA and Bio:K. The last print of this tab must remove both, as NA is then
        // ticked and K unmarked, and leave only Bio:UREA.
        qv::SavePrintInhibit(602, 2, selection({"NA", "K", "UREA"}, "xx+"), "");
        // Another discipline of the same sample, whose row must survive the later tab 2 print.
        qv::SavePrintInhibit(602, 6, selection({"IGG"}, "x"), "");
        // The same discipline on another sample, which must also stay untouched.
        qv::SavePrintInhibit(603, 2, selection({"NA"}, "x"), "");
        qv::SavePrintInhibit(602, 2, selection({"NA", "K", "UREA"}, "+.x"), "");
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(tst_printselection::inhibited(602), (QStringList{"Bio:UREA", "Imm:IGG"}));
        QCOMPARE(tst_printselection::inhibited(603), QStringList{"Bio:NA"});
    }

    void testNamesAreStoredAsShown()
    {
        // Quotes, a backslash and a plus sign must reach the table and come back unaltered.
        qv::SavePrintInhibit(604, 2, selection({"Na'+", "O\"Brien's \\ test"}, "xx"), "");
        QCOMPARE(tst_printselection::inhibited(604), (QStringList{"Bio:Na'+", "Bio:O\"Brien's \\ test"}));
    }

    void initialMarks_data()
    {
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QList<qv::PrintMarkRow>>("rows");
        QTest::addColumn<QString>("marks");
        using R = qv::PrintMarkRow;
        QTest::newRow("printed crossed, others ticked")
            << "End" << QList<R>{tst_printselection::row("TSH", "1.2", "VP"), tst_printselection::row("FT4", "12", "V"), tst_printselection::row("FT3", "4", "")} << "x++";
        QTest::newRow("coagulation ignores a red cell")
            << "Coa" << QList<R>{tst_printselection::row("PT", "12", "V", true), tst_printselection::row("APTT", "30", "VP")} << "+x";
        QTest::newRow("biochemistry: not printable crossed")
            << "Bio" << QList<R>{tst_printselection::row("NA", "140", "V", true), tst_printselection::row("K", "4", "V")} << "x+";
        // An empty test name in the first row leaves the whole list unmarked, even K with its VP
        // status.
        QTest::newRow("empty first row changes nothing")
            << "Bio" << QList<R>{tst_printselection::row("", "", ""), tst_printselection::row("K", "4", "VP")} << "..";
        // Both rows are VP, but IGG arrives ticked and stays so; only the unmarked IGA is crossed.
        QTest::newRow("immunology keeps marks already set")
            << "Imm" << QList<R>{tst_printselection::row("IGG", "10", "VP", false, "", PrintMark::Tick), tst_printselection::row("IGA", "2", "VP")} << "+x";
        // The screen's long name selects the panel, and allergens match its content by long name,
        // ignoring case. The mite stays ticked because its Grass Screen entry has type OT, not AL.
        // The screen itself is not crossed.
        QTest::newRow("negative allergy screen crosses its allergens")
            << "Imm"
            << QList<R>{tst_printselection::row("RX1", "Negative", "V", false, "Grass Screen"),
                        tst_printselection::row("G1", "0.1", "V", false, "timothy grass"),
                        tst_printselection::row("G2", "0.2", "V", false, "Rye Grass"),
                        tst_printselection::row("D1", "0.1", "V", false, "House Dust Mite")}
            << "+xx+";
        QTest::newRow("positive allergy screen crosses nothing")
            << "Imm"
            << QList<R>{tst_printselection::row("RX1", "Positive", "V", false, "Grass Screen"),
                        tst_printselection::row("G1", "0.1", "V", false, "Timothy Grass")}
            << "++";
        // G1 is crossed through Grass Screen and T3 through Tree Screen, so the second screen adds
        // to the first. The result text is matched in either case.
        QTest::newRow("two negative screens cross the allergens of both")
            << "Imm"
            << QList<R>{tst_printselection::row("RX1", "Negative", "V", false, "Grass Screen"),
                        tst_printselection::row("RX3", "NEGATIVE", "V", false, "Tree Screen"),
                        tst_printselection::row("G1", "0.1", "V", false, "Timothy Grass"),
                        tst_printselection::row("T3", "0.1", "V", false, "Birch"),
                        tst_printselection::row("D1", "0.1", "V", false, "House Dust Mite")}
            << "++xx+";
        // Mite Screen is stored for "Elsewhere" while the current hospital is "Example", so its
        // allergen keeps the tick.
        QTest::newRow("another site's panel does not count")
            << "Imm"
            << QList<R>{tst_printselection::row("RX2", "NEGATIVE", "V", false, "Mite Screen"),
                        tst_printselection::row("D1", "0.1", "V", false, "House Dust Mite")}
            << "++";
    }
    void initialMarks()
    {
        QFETCH(QString, discipline);
        QFETCH(QList<qv::PrintMarkRow>, rows);
        QFETCH(QString, marks);
        // Panels are looked up for this hospital name, so it has to be set before the marks are
        // worked out.
        qv::HospName[0] = "Example";
        const QString panel = "INSERT INTO IPanels (PanelName, PanelType, Content, Hospital) VALUES (?, ?, ?, ?)";
        db::exec(0, panel, {"Grass Screen", "AL", "Timothy Grass", "Example"});
        db::exec(0, panel, {"Grass Screen", "AL", "RYE GRASS", "Example"});
        db::exec(0, panel, {"Grass Screen", "OT", "House Dust Mite", "Example"});
        db::exec(0, panel, {"Mite Screen", "AL", "House Dust Mite", "Elsewhere"});
        db::exec(0, panel, {"Tree Screen", "AL", "Birch", "Example"});
        // The panels are read at most once, however many screens the tab shows.
        db::countStatements(true);
        // Taken after the inserts, so the difference below covers only the call to
        // InitialPrintMarks.
        const qint64 before = db::statementCount().statements;
        QCOMPARE(text(qv::InitialPrintMarks(discipline, rows)), marks);
        db::countStatements(false);
        // At most one, not exactly one, so a list that needs no panel lookup may run no statement
        // at all.
        QVERIFY(db::statementCount().statements - before <= 1);
        qv::HospName[0].clear();
    }
};

QV_TEST(TestPrintSelection)
#include "tst_printselection.moc"
