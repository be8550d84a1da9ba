// The analysers' records read for the graph views: the HbA1c peak table,
// chromatogram and window, and the haematology curves and picture.
#include "HistoryFixture.h"
#include "frame/core/basZLib.h"
#include "history/AnalyserData.h"
#include "history/Transfusion.h"
#include "frame/core/modNoConstant.h"
#include <QFile>
#include <QTest>

using namespace historytest;
using namespace qv::history;

namespace {

// A record text: 74 characters of heading, the peak region, padding to
// position 268, then the chromatogram characters (offset 1 at position 269).
struct Block {
    // Starts as the blank heading alone, so the first character added lands at position 75.
    // Everything else is written by position through put().
    QString text = QString(74, QLatin1Char(' '));

    // A 17-character peak record at its 1-based position.
    void peak(int position, const QString& minutes, const QString& seconds, const QString& mark, const QString& area,
              const QString& percent)
    {
        // For 0, 48, S, 1234.5 and 5.6 this writes "0:48S1234.5  5.6". rightJustified pads but
        // does not cut, so an area longer than 6 characters would push the percentage to the
        // right.
        put(position, minutes + QLatin1Char(':') + seconds + mark + area.rightJustified(6) + QLatin1Char(' ') +
                          percent.rightJustified(4));
    }
    // Overwrites the text at a 1-based position, as the record layout counts them, and lengthens
    // it with blanks when it is too short. Parts can therefore be written in any order.
    void put(int position, const QString& s)
    {
        // The padding comes first because replace() stops at the end of the text and writes
        // nothing for a start beyond it.
        if (text.size() < position - 1 + s.size())
            text = text.leftJustified(position - 1 + int(s.size()));
        // As many characters are removed as are put in, so all later positions stay where they
        // are.
        text.replace(position - 1, s.size(), s);
    }
    // All 178 heights as `h`, at their offsets, and the window.
    void chromatogram(int h, int windowStart, int windowEnd)
    {
        // Extends the text to position 1169, past the heights and the window digits, before they
        // are filled in.
        put(269 + 900, QStringLiteral(" "));
        // Each height takes three digits and the next begins four offsets later. The runs hold 40,
        // 40, 38 and 60 heights, 178 in all. The step between two runs is larger than four (158 to
        // 165, for example), so a single loop over all the offsets would miss the later ones.
        const std::pair<int, int> runs[] = {{2, 158}, {165, 321}, {328, 476}, {491, 727}};
        for (const auto& [from, to] : runs)
            for (int o = from; o <= to; o += 4)
                put(268 + o, QString::number(h).rightJustified(3, QLatin1Char('0')));
        // The window uses the same three-digit form, so 40 is written as 040 at offsets 828 to
        // 830, and its end follows at 832 to 834.
        put(268 + 828, QString::number(windowStart).rightJustified(3, QLatin1Char('0')));
        put(268 + 832, QString::number(windowEnd).rightJustified(3, QLatin1Char('0')));
    }
};

// Three peaks with the marks S, F and #, and a text that ends before position 269. Tests that need
// a drawing add the chromatogram to it afterwards.
Block peaksOnly()
{
    Block b;
    b.peak(75, "0", "48", "S", "1234.5", "5.6");
    b.peak(92, "1", "05", "F", "200", "0.4");
    b.peak(110, "1", "30", "#", "77", "1");
    b.put(260, QStringLiteral(" ")); // the peak region is long enough, the chromatogram absent
    return b;
}

} // namespace

class TestAnalyserData : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    void peakTable()
    {
        const HbA1cRecord r = ReadHbA1cBlock(peaksOnly().text);
        // The reader returns ten entries although three were written. HbA1cGridRows leaves out the
        // blank ones, hence three rows below.
        QCOMPARE(r.peaks.size(), 10);
        QCOMPARE(r.sA1cSeconds, 48);
        // Minutes and seconds are joined: 1:05 is 60 + 5 = 65.
        QCOMPARE(r.hbfSeconds, 65);
        QVERIFY(!r.hasChromatogram);
        const QList<QStringList> rows = HbA1cGridRows(r);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (QStringList{"P1", "s-A1c", "48", "1234.5", "5.6"}));
        QCOMPARE(rows[1], (QStringList{"P2", "HbF", "65", "200", "0.4"}));
        // The mark # is listed as L-A1c, 1:30 becomes 90 seconds, and the percentage 1 is shown
        // with one decimal as 1.0.
        QCOMPARE(rows[2], (QStringList{"P3", "L-A1c", "90", "77", "1.0"}));
        QVERIFY(!DrawChromatogram(r));
    }

    void shortPeakRegionGivesNoTableButADrawing()
    {
        Block b;
        b.put(75, QStringLiteral("0:48S  1234  5.6"));
        // The text is 74 + 16 = 90 characters long, so only 17 remain from index 73, well under
        // 80.
        QVERIFY(b.text.mid(73).size() < 80);
        QVERIFY(ReadHbA1cBlock(b.text).peaks.isEmpty());
        b.chromatogram(10, 40, 60);
        // The chromatogram's characters make the text longer, so the peak region is read then;
        // a text without any peak region and with a chromatogram still draws.
        Block c;
        c.chromatogram(10, 40, 60);
        c.put(75, QString(80, QLatin1Char(' ')));
        const HbA1cRecord r = ReadHbA1cBlock(c.text);
        // The table and the drawing do not depend on each other: blank peaks give no rows, yet the
        // curve is still drawn.
        QVERIFY(HbA1cGridRows(r).isEmpty());
        QVERIFY(DrawChromatogram(r));
    }

    void chromatogramWindowAndLabels()
    {
        Block b = peaksOnly();
        b.chromatogram(20, 40, 60);
        const HbA1cRecord r = ReadHbA1cBlock(b.text);
        QCOMPARE(r.heights.size(), 180);
        // Index 177 is the last of the 178 heights written. The list has two more places, and the
        // next one reads 0.
        QCOMPARE(r.heights[177], 20.0);
        QCOMPARE(r.heights[178], 0.0);
        QCOMPARE(r.windowStart, 40.0);
        QCOMPARE(r.windowEnd, 60.0);
        const auto d = DrawChromatogram(r);
        QVERIFY(d);
        // Every height is 20 here, so the scale comes out as 20 too.
        QCOMPARE(d->scale, 20.0);
        QCOMPARE(d->lines.size(), 115);
        // Window 40 to 60 seconds: steps 26 to 38 (25.6 < k < 38.3) are yellow.
        for (int k = 1; k <= 115; ++k)
            QCOMPARE(d->lines[k - 1].yellow, k >= 26 && k <= 38);
        // s-A1c at the first step whose position reaches 48 seconds (k = 31), F at 65 (k = 42).
        QCOMPARE(d->labels.size(), 2);
        QCOMPARE(d->labels[0].text, QStringLiteral("s-A1c"));
        // The steps fit 180 seconds spread over 115 lines, about 1.565 seconds each. Step 30 is at
        // 46.96, still short of 48, and step 31 at 48.52 is the first to reach it.
        QCOMPARE(d->labels[0].step, 31);
        QCOMPARE(d->labels[1].text, QStringLiteral("F"));
        // By the same measure step 41 is at 64.17 and step 42 at 65.74, so the peak at 65 seconds
        // is labelled at 42.
        QCOMPARE(d->labels[1].step, 42);
    }

    // With no peak marked F there is no time to place the label at, so it must be left out and not
    // drawn at some default step.
    void recordWithoutHbFHasNoFLabel()
    {
        Block b;
        b.peak(75, "0", "48", "S", "1234", "5.6");
        b.chromatogram(20, 40, 60);
        const auto d = DrawChromatogram(ReadHbA1cBlock(b.text));
        QVERIFY(d);
        QCOMPARE(d->labels.size(), 1);
        QCOMPARE(d->labels[0].text, QStringLiteral("s-A1c"));
    }

    void haemCurves()
    {
        const QList<int> c = HaemCurve(QString(40, QLatin1Char('A')));
        QCOMPARE(c.size(), 64);
        QCOMPARE(c.count(65), 40);
        QCOMPARE(c.count(1), 24);
        // The values are Windows-1252 codes, not Unicode ones: the euro sign is 128 there but 8364
        // in Unicode, while é is 233 in both.
        QCOMPARE(HaemCurve(QString::fromUtf8("€é")).mid(0, 2), (QList<int>{128, 233}));
        QCOMPARE(HaemCurve(QString()).count(1), 64);
        // A text longer than 64 characters is cut, so the chart keeps its number of points.
        QCOMPARE(HaemCurve(QString(70, QLatin1Char('B'))).size(), 64);
    }

    void haemGraphsOfASample()
    {
        db::exec(0, "INSERT INTO HaemResults (SampleID, gRBC, gWB1, Plt) VALUES (1, 'ABC', 'D', '80')");
        HaemGraphs g = LoadHaemGraphs(QStringLiteral("1"));
        QVERIFY(g.found && !g.picture);
        QCOMPARE(g.rbc.mid(0, 4), (QList<int>{65, 66, 67, 1}));
        // Only gWB1 was stored, yet three white cell curves come back. The chart can count on all
        // three being there.
        QCOMPARE(g.wbc.size(), 3);
        QVERIFY(g.plateletAxisFixed);
        db::exec(0, "UPDATE HaemResults SET Plt = '150'");
        QVERIFY(!LoadHaemGraphs(QStringLiteral("1")).plateletAxisFixed);
        // A count that is no number is not below 100.
        db::exec(0, "UPDATE HaemResults SET Plt = 'Clumped'");
        QVERIFY(!LoadHaemGraphs(QStringLiteral("1")).plateletAxisFixed);
        QVERIFY(!LoadHaemGraphs(QStringLiteral("2")).found);
        // A picture, even an empty one, takes the picture path.
        db::exec(0, "UPDATE HaemResults SET Image = ?", {QByteArray("")});
        g = LoadHaemGraphs(QStringLiteral("1"));
        QVERIFY(g.picture);
        QVERIFY(g.pictureText.isEmpty());
    }

    void transfusionRecord()
    {
        const QString file = qvtest::tempDir() + QStringLiteral("/bb.db");
        QFile::remove(file);
        qv::TransfusionConnect[0].clear();
        qv::CloseCnxnBB();
        // With no connection string the lookup throws, whereas an unknown chart gives an empty
        // result further down. Callers need the two kept apart to avoid reporting an unreadable
        // database as a patient without a record.
        QVERIFY_THROWS_EXCEPTION(qv::Error, TransfusionRecord(QStringLiteral("1")));
        {
            db::Connection c;
            db::SiteConfig cfg;
            cfg.engine = db::Engine::SQLite;
            cfg.path = file;
            QVERIFY(c.open(cfg));
            db::exec(c, "CREATE TABLE PatientDetails (PatNum TEXT, Name TEXT, Procedure TEXT, conditions TEXT, "
                        "fgroup TEXT, anti3reported TEXT, Comment TEXT, aidr TEXT)");
            db::exec(c, "INSERT INTO PatientDetails VALUES ('O''12', 'Roe Ann', 'Hip', 'None', 'O Pos', 'No', 'ok', NULL)");
            c.close();
        }
        qv::TransfusionConnect[0] = QStringLiteral("Driver=SQLite;Database=%1;").arg(file);
        const auto d = TransfusionRecord(QStringLiteral("O'12"));
        QVERIFY(d);
        QCOMPARE(d->name, QStringLiteral("Roe Ann"));
        QCOMPARE(d->group, QStringLiteral("O Pos"));
        // aidr is NULL in the row, and it arrives as an empty string.
        QCOMPARE(d->antibodyID, QString());
        QVERIFY(!TransfusionRecord(QStringLiteral("X1")));
        qv::CloseCnxnBB();
        qv::TransfusionConnect[0].clear();
    }
};

QV_TEST(TestAnalyserData)
#include "tst_analyserdata.moc"
