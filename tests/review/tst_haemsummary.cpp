// The printed lines of the haematology daily summaries.
#include "review/HaemSummary.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::review;

namespace tst_haemsummary {

// A line with each text starting at its character column (1 = the left edge).
QString placed(const QList<QPair<int, QString>>& fields)
{
    // Fields must be given in rising column order, because text is only appended. For {1, "101"},
    // {10, "C123"} the line of 3 characters is padded to 9, and C123 then starts at column 10.
    // leftJustified does not shorten a line already past the column, so an overrun would show up
    // as a shifted text.
    QString line;
    for (const auto& [column, text] : fields)
        line = line.leftJustified(column - 1, QLatin1Char(' ')) + text;
    return line;
}

} // namespace tst_haemsummary

// A row of cells goes through the film or the count formatter, and the whole line is compared,
// trailing blanks included. The expected lines are built by placed(), apart from the code under
// test.
class TestHaemSummaryLines : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void fieldsStandAtTheirColumns_data()
    {
        using tst_haemsummary::placed;
        QTest::addColumn<bool>("film");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("lines");
        const QStringList patient{"101", "C123", "01/05/70", "A NAME LONGER THAN NINETEEN", "DR CLINICIAN OF GREAT LENGTH",
                                  "GP1234567"};
        // The name is cut to 19 characters, the last of them a blank. The clinician is cut to 19
        // as well but padded to 21, filling columns 55 to 75, and the GP keeps six characters from
        // column 77.
        const QList<QPair<int, QString>> patientFields{{1, "101"},
                                                       {10, "C123"},
                                                       {20, "01/05/70"},
                                                       {34, "A NAME LONGER THAN "},
                                                       {55, "DR CLINICIAN OF GRE  "},
                                                       {77, "GP1234"}};
        // Nine count cells are given and eight are expected. They start seven columns apart, from
        // 84 to 133, each padded to six characters so that a blank separates neighbours; the ninth
        // cell, 0.08, must not appear.
        QTest::newRow("counts, then Film and IM on the row's own line; Retic not printed")
            << false << (patient + QStringList{"6.1", "4.50", "12.3", "88", "246", "7", "Yes", "Neg", "0.08"})
            << QStringList{placed(patientFields + QList<QPair<int, QString>>{{84, "6.1   "},
                                                                             {91, "4.50  "},
                                                                             {98, "12.3  "},
                                                                             {105, "88    "},
                                                                             {112, "246   "},
                                                                             {119, "7     "},
                                                                             {126, "Yes   "},
                                                                             {133, "Neg   "}})};
        // "Medical Ward" fills columns 84 to 95, which leaves a blank before 97. The two blanks
        // inside the comment are expected to come out as one.
        QTest::newRow("film: ward at 84 cut to twelve, the comment whole from 97")
            << true << (patient + QStringList{"Medical Ward Three", "Target cells  seen"})
            << QStringList{placed(patientFields + QList<QPair<int, QString>>{{84, "Medical Ward"},
                                                                             {97, "Target cells seen"}})};
        // The chart has 21 characters and ends at column 30, so the date moves from 20 to 32 and
        // the name from 34 to 41. ANNE ends at 44, and from the clinician at 55 onwards the fields
        // are back at their own columns.
        QTest::newRow("a chart past its room moves the rest right, a blank apart, on the row's one line")
            << true << QStringList{"101", "CHART-NUMBER-TOO-LONG", "01/05/70", "ANNE", "", "", "", ""}
            << QStringList{placed({{1, "101"}, {10, "CHART-NUMBER-TOO-LONG"}, {32, "01/05/70"}, {41, "ANNE"},
                                   {55, QString(21, ' ')}, {77, "      "}, {84, QString(12, ' ')}, {97, ""}})};
        // Nine digits reach column 9, so the chart starts at 11 instead of 10 and the date at 23
        // instead of 20; the name is back at 34. The row has a single count cell, and the seven
        // that are absent are expected as six blanks apiece, so a short list of cells must be
        // accepted.
        QTest::newRow("a nine-digit sample keeps a blank before its chart")
            << false << QStringList{"240512345", "MRN00123456", "01/05/70", "ANNE", "", "", "101.1"}
            << QStringList{placed({{1, "240512345"}, {11, "MRN00123456"}, {23, "01/05/70"}, {34, "ANNE"},
                                   {55, QString(21, ' ')}, {77, "      "}, {84, "101.1 "}, {91, "      "},
                                   {98, "      "}, {105, "      "}, {112, "      "}, {119, "      "},
                                   {126, "      "}, {133, "      "}})};
    }
    void fieldsStandAtTheirColumns()
    {
        QFETCH(bool, film);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, lines);
        // Both formatters return a list of lines, and comparing the whole list also proves that a
        // row gives one line and not two.
        QCOMPARE(film ? filmSummaryLines(cells) : haemSummaryLines(cells), lines);
    }
};

QV_TEST(TestHaemSummaryLines)
#include "tst_haemsummary.moc"
