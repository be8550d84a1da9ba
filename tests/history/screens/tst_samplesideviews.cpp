// The graph, HbA1c and transfusion views as they open beside a sample.
#include "HistoryFixture.h"
#include "frame/core/basZLib.h"
#include "frame/core/modNoConstant.h"
#include "frame/widgets/FlexGrid.h"
#include "history/screens/SampleSideViews.h"
#include "results/ResultFixtures.h"
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QTest>
#include <QValueAxis>

using namespace historytest;

namespace tst_samplesideviews {

// Counts the rows a screen has left in ErrorLog on connection 0 under its own module name. The
// tests compare the count with exactly 1, so a test must start with no rows for that module, and a
// second log entry for the same failure fails it too.
int loggedErrors(const QString& module)
{
    return int(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = ?", {module}).toLongLong());
}

// Opens the graphs for one sample and leaves Site at its default. The test that needs another site
// calls openScreen itself and sets both fields.
qv::frmHaemGraphs& openGraphs(const QString& sample)
{
    return openScreen<qv::frmHaemGraphs>([&](qv::frmHaemGraphs& f) { f.SampleID = sample; });
}

// Builds a one-patient SQLite file and returns the connection string for it, or an empty string
// when the file cannot be opened. Callers check for the empty string first, because an empty entry
// in TransfusionConnect is how the test without a database runs.
QString transfusionDatabase()
{
    const QString file = qvtest::tempDir() + QStringLiteral("/bbview.db");
    // Two tests build this file under the same name. A copy left by the first would make CREATE
    // TABLE fail in the second.
    QFile::remove(file);
    db::Connection c;
    db::SiteConfig cfg;
    cfg.path = file;
    if (!c.open(cfg))
        return {};
    db::exec(c, "CREATE TABLE PatientDetails (PatNum TEXT, Name TEXT, Procedure TEXT, conditions TEXT, "
                "fgroup TEXT, anti3reported TEXT, Comment TEXT, aidr TEXT)");
    // The doubled quote stores the chart as O'12, so a lookup finds this row only if it copes with
    // an apostrophe in the number.
    db::exec(c, "INSERT INTO PatientDetails VALUES ('O''12', 'Roe Ann', 'Hip', 'None', 'O Pos', 'No', 'ok', 'anti-K')");
    // The connection used for filling the file is closed here. The view gets nothing but the
    // string and opens its own.
    c.close();
    return QStringLiteral("Driver=SQLite;Database=%1;").arg(file);
}

class TestSampleSideViews : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Points the unpacking path into the temporary folder, so that the picture test can check
        // that no file appears there.
        qv::setUncompressedImagePath(qvtest::tempDir() + QStringLiteral("/unpacked.bmp"));
    }
    // Qt Test runs this after a failed test as well, so a screen left open by an early return does
    // not reach the next one. isLoaded is asked first because instance() also supplies a screen
    // when none is loaded.
    void cleanup()
    {
        for (bool loaded : {qv::Screen::isLoaded<qv::frmHaemGraphs>()})
            if (loaded)
                qv::Screen::instance<qv::frmHaemGraphs>().unload();
        if (qv::Screen::isLoaded<qv::frmViewFullDataHBA>())
            qv::Screen::instance<qv::frmViewFullDataHBA>().unload();
        if (qv::Screen::isLoaded<qv::frmViewBB>())
            qv::Screen::instance<qv::frmViewBB>().unload();
        // Both the connection and its string have to go. transfusionViewWithoutADatabase sets
        // neither and relies on finding no database here.
        qv::CloseCnxnBB();
        qv::TransfusionConnect[0].clear();
    }

    void storedPictureIsShownInsteadOfTheCurves()
    {
        const QString bmp = qvtest::tempDir() + QStringLiteral("/scatter.bmp");
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(bmp, "BMP"));
        // The picture makes the whole round trip: BMP file, compressed text, the bytes bound to
        // the Image column, and then back to a pixmap on the screen. The row also holds a red cell
        // curve, so the test shows that the picture takes precedence.
        const QString packed = qv::CompressFile(bmp);
        QVERIFY(!packed.isEmpty());
        db::exec(0, "INSERT INTO HaemResults (SampleID, Image, gRBC) VALUES (1, ?, 'ABC')", {qv::unpackText(packed)});
        auto& f = openGraphs(QStringLiteral("1"));
        QVERIFY(!f.Image1->isHidden());
        // The 8 by 6 size shows that the stored image itself was decoded, not just that some
        // picture is visible.
        QCOMPARE(f.Image1->pixmap().size(), QSize(8, 6));
        QVERIFY(f.gRBC->isHidden() && f.gWBC->isHidden() && f.gPla->isHidden());
        // Unpacked in memory: the patient's picture is left in no file.
        QVERIFY(!QFile::exists(qv::uncompressedImagePath()));
    }

    void emptyPictureShowsNothingAndIsLogged()
    {
        db::exec(0, "INSERT INTO HaemResults (SampleID, Image, gRBC) VALUES (1, ?, 'ABC')", {QByteArray("")});
        auto& f = openGraphs(QStringLiteral("1"));
        QVERIFY(f.Image1->pixmap().isNull());
        QVERIFY(f.gRBC->isHidden());
        QCOMPARE(loggedErrors(QStringLiteral("frmHaemGraphs")), 1);
    }

    void curvesAreDrawnWithThePlateletAxisByCount_data()
    {
        QTest::addColumn<QString>("plt");
        QTest::addColumn<bool>("fixed");
        // The two counts lie on either side of 100: 80 is below it and fixes the top of the axis
        // at 250, while 150 leaves the axis to follow the data.
        QTest::newRow("80 fixes the axis at 250") << "80" << true;
        QTest::newRow("150 scales") << "150" << false;
    }
    void curvesAreDrawnWithThePlateletAxisByCount()
    {
        QFETCH(QString, plt);
        QFETCH(bool, fixed);
        db::exec(0, "INSERT INTO HaemResults (SampleID, gRBC, gWB1, gWB2, gWIC, gPlt, Plt) "
                    "VALUES (1, 'ABC', 'a', 'b', 'c', 'zzz', ?)", {plt});
        auto& f = openGraphs(QStringLiteral("1"));
        QVERIFY(f.Image1->isHidden());
        QVERIFY(!f.gRBC->isHidden());
        // The white cell chart takes one series from each of gWB1, gWB2 and gWIC.
        QCOMPARE(f.gWBC->chart()->series().size(), 3);
        auto* rbc = static_cast<QLineSeries*>(f.gRBC->chart()->series().first());
        // A curve has 64 points whatever the length of its text. 'ABC' gives 65, 66 and 67, the
        // character codes, and the other 61 points are filled with 1, which is why point 3 is 1.
        QCOMPARE(rbc->count(), 64);
        QCOMPARE(rbc->at(0).y(), 65.0);
        QCOMPARE(rbc->at(3).y(), 1.0);
        auto* axis = static_cast<QValueAxis*>(f.gPla->chart()->axes(Qt::Vertical).first());
        QCOMPARE(axis->max() == 250, fixed);
    }

    // A sample number of another site names another patient's sample here:
    // the graphs are read on the sample's own site.
    void graphsAreReadOnTheSamplesSite()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // The same number exists on both sites with different content, a picture here and curves
        // on site 1. A read from connection 0 would take the picture path and hide the curves, so
        // the checks below would fail.
        db::exec(0, "INSERT INTO HaemResults (SampleID, Image) VALUES (7, ?)", {QByteArray("not this patient")});
        db::exec(1, "INSERT INTO HaemResults (SampleID, gRBC, gPlt, Plt) VALUES (7, 'ABC', 'zzz', '150')");
        auto& f = openScreen<qv::frmHaemGraphs>([](qv::frmHaemGraphs& g) {
            g.SampleID = QStringLiteral("7");
            g.Site = 1;
        });
        QVERIFY(f.Image1->isHidden());
        QVERIFY(!f.gRBC->isHidden());
        QCOMPARE(static_cast<QLineSeries*>(f.gRBC->chart()->series().first())->at(0).y(), 65.0);
    }

    void aClickOnAChartClosesTheGraphs()
    {
        db::exec(0, "INSERT INTO HaemResults (SampleID, gRBC) VALUES (1, 'ABC')");
        // The click may destroy the screen, and a plain reference would then dangle. QPointer
        // turns null in that case, so the last check accepts either a deleted screen or one that
        // is still there but unloaded.
        QPointer<qv::frmHaemGraphs> f = &qv::Screen::instance<qv::frmHaemGraphs>();
        f->SampleID = QStringLiteral("1");
        f->show();
        f->activate();
        // A chart view is a scroll area, which gets its mouse events through the viewport, so the
        // click is sent there and not to the view itself.
        QTest::mouseClick(f->gPla->viewport(), Qt::LeftButton);
        QVERIFY(!f || f->isUnloaded());
    }

    // Opens the view twice: for sample 5, which has no HbA1c row and must give blank labels and no
    // graph, and then for sample 6 with a complete record.
    void hba1cView()
    {
        auto& f = qv::Screen::instance<qv::frmViewFullDataHBA>();
        f.SampleID = QStringLiteral("5");
        f.show();
        f.activate();
        QCOMPARE(f.lblHbA1->text(), QString());
        QVERIFY(!f.picGraph->drawing());
        f.unload();

        // Bound texts lose their leading blanks: the heading starts with a letter.
        QString block = QStringLiteral("H").leftJustified(74);
        // The heading fills positions 1 to 74, so this peak starts at 75: 0 minutes 48 seconds,
        // mark S, area 1234, 5.6 percent.
        block += QStringLiteral("0:48S  1234   5.6");
        // Padding to 268 puts the first digit of the loop below at position 269, which is offset 1
        // of the chromatogram. The 840 digits reach past offset 834, where the last digit of the
        // window end is read.
        block = block.leftJustified(268);
        for (int o = 1; o <= 840; ++o)
            block += QLatin1Char('0');
        db::exec(0, "INSERT INTO HbA1c (SampleID, hba1, hbf, block) VALUES (6, '7.1', '0.3', ?)", {block});
        auto& g = qv::Screen::instance<qv::frmViewFullDataHBA>();
        g.SampleID = QStringLiteral("6");
        g.HbA1c = QStringLiteral("48");
        g.show();
        g.activate();
        QCOMPARE(g.lblHbA1->text(), QStringLiteral("7.1"));
        QCOMPARE(g.lblHbF->text(), QStringLiteral("0.3"));
        // The inserted row names no HbA1c value, so 48 can only have come from the property set by
        // the opener.
        QCOMPARE(g.lblHbA1c->text(), QStringLiteral("48"));
        QCOMPARE(g.grdPoint->textMatrix(1, 0), QStringLiteral("P1"));
        QCOMPARE(g.grdPoint->textMatrix(1, 1), QStringLiteral("s-A1c"));
        QVERIFY(g.picGraph->drawing());
        // grab() renders the widget, so the painting code runs here even if the window was never
        // painted on a display.
        QVERIFY(!g.picGraph->grab().isNull());
    }

    void transfusionView()
    {
        qv::TransfusionConnect[0] = transfusionDatabase();
        QVERIFY(!qv::TransfusionConnect[0].isEmpty());
        auto& f = qv::Screen::instance<qv::frmViewBB>();
        f.setChart(QStringLiteral("O'12"));
        f.show();
        f.activate();
        QCOMPARE(f.lName->text(), QStringLiteral("Roe Ann"));
        QCOMPARE(f.lGroup->text(), QStringLiteral("O Pos"));
        QCOMPARE(f.lAIDr->text(), QStringLiteral("anti-K"));
        // Unloaded before the second lookup, so that Z9 is read by a freshly opened view and no
        // text of the first patient can remain.
        f.unload();
        auto& g = qv::Screen::instance<qv::frmViewBB>();
        g.setChart(QStringLiteral("Z9"));
        g.show();
        g.activate();
        // An unknown chart is reported in the name label. This text differs from the one for a
        // database that cannot be read, so the user can tell the two cases apart.
        QCOMPARE(g.lName->text(), QStringLiteral("No Record in Blood Bank"));
        QCOMPARE(g.lGroup->text(), QString());
    }

    // The record looked up is the chart the opener handed over, whatever the
    // chart label shows.
    void transfusionViewLooksUpTheChartHandedOver()
    {
        qv::TransfusionConnect[0] = transfusionDatabase();
        QVERIFY(!qv::TransfusionConnect[0].isEmpty());
        auto& f = qv::Screen::instance<qv::frmViewBB>();
        f.setChart(QStringLiteral("O'12"));
        // Z9 has no record in this database. A view that went by its label would therefore show
        // the no-record text instead of the name.
        f.lChart->setText(QStringLiteral("Z9"));
        f.show();
        f.activate();
        QCOMPARE(f.lName->text(), QStringLiteral("Roe Ann"));
        f.unload();
    }

    void transfusionViewWithoutADatabase()
    {
        auto& f = qv::Screen::instance<qv::frmViewBB>();
        f.setChart(QStringLiteral("O'12"));
        f.show();
        f.activate();
        // Said so, not left blank as if the patient had no group or antibodies.
        QCOMPARE(f.lName->text(), QStringLiteral("Blood Bank records cannot be read"));
        QCOMPARE(f.lGroup->text(), QString());
        QCOMPARE(loggedErrors(QStringLiteral("frmViewBB")), 1);
    }
};

QV_TEST(TestSampleSideViews)

} // namespace tst_samplesideviews

#include "tst_samplesideviews.moc"
