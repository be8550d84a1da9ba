// Spreadsheet export (read back from the file) and the compressed pictures.
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Installation.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/PrivateFiles.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/core/Clock.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basZLib.h"
#include "frame/widgets/modExportExcel.h"
#include "support/XlsxRead.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>
#include <zlib.h>

using xlsxtest::Sheet;
using xlsxtest::readSheet;

namespace tst_export {
// The path as the confirmation shows it: on one line, its blanks unbreakable.
QString oneLine(const QString& path)
{
    // The confirmation must match character for character, so a folder such as "My Files" is
    // expected with a no-break space between its words.
    return QDir::toNativeSeparators(path).replace(QLatin1Char(' '), QChar(0x00A0));
}
} // namespace tst_export
using tst_export::oneLine;

// The export folder, the list of opened documents and the picture path are set through free
// functions and outlive a test, so init gives each run a new folder and an empty list. Exports are
// checked by reading the written workbook back with readSheet, not by asking the grid.
class TestExport : public QObject {
    Q_OBJECT
private slots:
    // Assigning a new QTemporaryDir deletes the previous one with its files, so nothing exported
    // earlier can be read by mistake. The export folder is set last because it needs the new path.
    void init()
    {
        qvtest::clean();
        qv::clearOpenedDocuments();
        m_dir = std::make_unique<QTemporaryDir>();
        qv::setExportFolder(m_dir->path());
    }
    // The last temporary folder goes with the test object, so the export must not be left pointing
    // at it.
    void cleanupTestCase() { qv::setExportFolder({}); }

    // Under the usual umask every file that holds patients' details is still
    // readable by its owner only.
    void filesWithPatientDetailsAreTheOwnersOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a spreadsheet export") << "export";
        QTest::newRow("a printout") << "printout";
        QTest::newRow("errors kept on the workstation") << "kept errors";
        QTest::newRow("an SQLite database made by setup") << "database";
    }
    void filesWithPatientDetailsAreTheOwnersOnly()
    {
        QFETCH(QString, file);
        // A mask of 022 would leave an ordinary new file readable by group and others, so the
        // owner-only result has to come from the code that writes it. The guard puts the old mask
        // back even when a check returns early.
        const mode_t before = ::umask(022);
        auto back = qScopeGuard([before] { ::umask(before); });
        QString path;
        if (file == QLatin1String("export")) {
            qv::FlexGrid g;
            g.setFormatString("<Name");
            g.addItem("Smith, Ann");
            path = qv::ExportGridToExcel(&g, nullptr, "T\r");
        } else if (file == QLatin1String("printout")) {
            qv::LinePrinter::setPdfFolder(m_dir->path());
            auto pdfBack = qScopeGuard([] { qv::LinePrinter::setPdfFolder({}); });
            qv::Printer().print("Smith, Ann");
            qv::Printer().endDoc();
            path = qv::Printer().lastDocument();
        } else if (file == QLatin1String("kept errors")) {
            // A file left from before would satisfy the existence check below and could bring its
            // own permissions with it.
            QFile::remove(qv::KeptErrorsFile());
            const bool sqlite = db::Cnxn(0).dialect().isSQLite();
            const auto readOnly = [&](bool on) {
                db::exec(0, sqlite ? QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0)
                                   : QStringLiteral("SET default_transaction_read_only = %1").arg(on ? "on" : "off"));
            };
            const auto quiet = qv::setPlainMessageHook([](const QString&) {});
            // While the database refuses writes, the failing insert cannot be recorded in ErrorLog
            // either, so the trap has to keep the error in the workstation's file. Writing is
            // allowed again straight after the call because later code uses the same connection.
            readOnly(true);
            qv::trap("frmX", "cmdSave_Click", [] { db::exec(0, "INSERT INTO Options (Description) VALUES ('x')"); });
            readOnly(false);
            qv::setPlainMessageHook(quiet);
            path = qv::KeptErrorsFile();
        } else {
            db::SiteConfig config;
            config.engine = db::Engine::SQLite;
            config.path = m_dir->filePath("made by setup.db");
            QString error;
            QVERIFY2(qv::CreateSiteDatabase(config, &error), qPrintable(error));
            path = config.path;
        }
        QVERIFY2(QFileInfo::exists(path), qPrintable(file));
        // The execute bits are left out of the comparison, as are the flags Qt adds for the
        // current user, which would otherwise make the value differ from a plain owner-only one.
        const QFileDevice::Permissions mask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                              | QFileDevice::WriteOther | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QCOMPARE(QFile::permissions(path) & mask, qv::OwnerOnly);
        // This file is not put in a place the test chose, so it is removed by hand instead of
        // going with the temporary folder.
        if (file == QLatin1String("kept errors"))
            QFile::remove(path);
    }

    void exportWithATwoLineTitle()
    {
        QWidget screen;
        // The label is known by its object name lblExcelInfo. It starts hidden and must be hidden
        // again once the export is done.
        auto* info = new QLabel("Exporting...", &screen);
        info->setObjectName("lblExcelInfo");
        info->hide();
        qv::FlexGrid g(&screen);
        g.setFormatString("<Code|<Name|>Count");
        g.setTextMatrix(0, 1, "  Name    "); // padded on screen to widen the column
        // The grid is cleared, filled and then fixed, in that order. The first item added is then
        // the first row under the heading, which is why 007 is expected directly below row 3.
        qv::ClearFGrid(&g);
        g.addItem("007\tSmith, Ann\t12");
        g.addItem("A1\t\t1.50");
        qv::FixG(&g);

        // Each carriage return ends one title line. Two of them fill sheet rows 1 and 2, which
        // pushes the heading to row 3 and the first item to row 4.
        const QString path = qv::ExportGridToExcel(&g, &screen, "External History\rPatient Name: Smith\r");
        QVERIFY(!path.isEmpty());
        QCOMPARE(qv::openedDocuments(), QStringList{path});
        QVERIFY(info->isHidden());
        QCOMPARE(qv::BoxHook::texts(), QStringList{"The spreadsheet is saved as\n" + oneLine(path)});

        const Sheet s = readSheet(path);
        // Each title line is merged across the width of the grid, here three columns, A to C.
        QCOMPARE(s.merged, (QStringList{"A1:C1", "A2:C2"}));
        QCOMPARE(s.text["A1"], QStringLiteral("External History"));
        QCOMPARE(s.text["A2"], QStringLiteral("Patient Name: Smith"));
        QVERIFY(s.bold["A1"] && s.bold["A2"]);
        // The heading row in row 3, bold.
        QCOMPARE(s.text["A3"], QStringLiteral("Code"));
        QCOMPARE(s.text["B3"], QStringLiteral("Name")); // without the blanks that widen it on screen
        QCOMPARE(s.text["C3"], QStringLiteral("Count"));
        QVERIFY(s.bold["A3"] && s.bold["B3"] && s.bold["C3"]);
        // Every cell as text: 007 stays 007, 1.50 stays 1.50.
        QCOMPARE(s.text["A4"], QStringLiteral("007"));
        QVERIFY(s.isString["A4"]);
        QVERIFY(!s.bold["A4"]);
        QCOMPARE(s.text["C5"], QStringLiteral("1.50"));
        QVERIFY(s.isString["C4"] && s.isString["C5"]);
        QCOMPARE(s.text["B4"], QStringLiteral("Smith, Ann"));
    }

    void exportWithoutTitleStartsWithTheHeading_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "";
        // A title counts up to its carriage return, so text without one gives no title line and
        // the sheet must look the same as with an empty title.
        QTest::newRow("no line break") << "Not written";
    }
    void exportWithoutTitleStartsWithTheHeading()
    {
        QFETCH(QString, title);
        qv::FlexGrid g;
        g.setFormatString("Code|Name");
        // A new grid already has a row under its heading, so the cell can be set without adding an
        // item.
        g.setTextMatrix(1, 0, "1");
        const QString path = qv::ExportGridToExcel(&g, nullptr, title);
        const Sheet s = readSheet(path);
        QVERIFY(s.merged.isEmpty());
        QCOMPARE(s.text["A1"], QStringLiteral("Code"));
        QVERIFY(s.bold["A1"]);
        QCOMPARE(s.text["A2"], QStringLiteral("1"));
    }

    // A screen that marks a cell by its colour (a turnaround over the limit in
    // red, an abnormal result) asks for the colours to go with the cells; a
    // cell the screen left in the grid's own colours is written plain.
    void cellColoursGoToTheSheetWhenAsked_data()
    {
        // The three switches map to cellColours, cellBorders and skipHidden. The last row leaves
        // all of them off, so the same coloured grid must come out without any colour.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("borders");
        QTest::addColumn<bool>("hiddenColumn");
        QTest::newRow("a red cell stays red") << true << false << false;
        QTest::newRow("with borders round the cells") << true << true << false;
        QTest::newRow("a column out of sight moves the colours with their cells") << true << false << true;
        QTest::newRow("not asked, no colour is written") << false << false << false;
    }
    void cellColoursGoToTheSheetWhenAsked()
    {
        QFETCH(bool, asked);
        QFETCH(bool, borders);
        QFETCH(bool, hiddenColumn);
        qv::FlexGrid g;
        g.setFormatString("<Sample|<Hidden|>Minutes|>Result");
        qv::ClearFGrid(&g);
        g.addItem("5\tx\t120\t7.1");
        g.addItem("6\tx\t30\t");
        qv::FixG(&g);
        // Cells are given as row and column, with row 0 the heading. The one-line title takes
        // sheet row 1, so grid row r lands in sheet row r + 2: cell (1, 2) is C3 and the heading
        // is row 2.
        g.setCellBackColor(1, 2, QColor(255, 0, 0));   // over the limit
        g.setCellForeColor(1, 2, QColor(255, 255, 255));
        g.setCellBackColor(2, 2, QColor(255, 255, 192)); // within
        g.setCellForeColor(2, 2, QColor(0, 0, 0));     // black, which the file stores apart from "none"
        g.setCellForeColor(1, 3, QColor(0, 0, 255));   // text colour alone
        g.setCellBackColor(0, 0, QColor(0, 128, 0));   // a coloured heading stays bold
        qv::ExportOptions o;
        o.cellColours = asked;
        o.cellBorders = borders;
        o.skipHidden = hiddenColumn;
        // A width of 0 is what makes the column count as hidden for skipHidden.
        if (hiddenColumn)
            g.setColWidth(1, 0);
        const Sheet s = readSheet(qv::ExportGridToExcel(&g, nullptr, "T\r", o));
        // With Hidden left out, the columns after it move one to the left: Minutes goes from C to
        // B and Result from D to C. A colour still looked up by its grid column would land on the
        // wrong cell.
        const QString minutes = hiddenColumn ? "B" : "C", result = hiddenColumn ? "C" : "D";
        QCOMPARE(s.text[minutes + "3"], QStringLiteral("120"));
        QCOMPARE(s.fill[minutes + "3"], asked ? QStringLiteral("#ff0000") : QString());
        QCOMPARE(s.fontColour[minutes + "3"], asked ? QStringLiteral("#ffffff") : QString());
        QCOMPARE(s.fill[minutes + "4"], asked ? QStringLiteral("#ffffc0") : QString());
        QCOMPARE(s.fontColour[minutes + "4"], asked ? QStringLiteral("#000000") : QString());
        // This cell was given a text colour alone, which must not bring a fill with it.
        QCOMPARE(s.fill[result + "3"], QString());
        QCOMPARE(s.fontColour[result + "3"], asked ? QStringLiteral("#0000ff") : QString());
        QCOMPARE(s.fill["A3"], QString()); // a cell without a colour of its own
        QCOMPARE(s.fontColour["A3"], QString());
        QVERIFY(s.bold["A2"] && s.bold[minutes + "2"]);
        QCOMPARE(s.fill["A2"], asked ? QStringLiteral("#008000") : QString());
        QVERIFY(!s.bold[minutes + "3"]);
    }

    // A new account has no documents folder: the export makes it, open to
    // its owner only, and says where the file went.
    void exportOnAnAccountWithoutDocuments()
    {
        const QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Both variables are moved to the temporary folder, so neither the real home nor its
        // settings can decide where documents go.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
        // An empty export folder means the account's own documents folder, which is the case
        // tested here. The init slot sets a folder again before the next test.
        qv::setExportFolder({});
        auto back = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        const QString docs = home.path() + "/Documents";
        QVERIFY(!QFileInfo::exists(docs));
        qv::FlexGrid g;
        g.setFormatString("<Name");
        g.addItem("Smith, Ann");
        const QString path = qv::ExportGridToExcel(&g, nullptr, "T\r");
        QCOMPARE(QFileInfo(path).absolutePath(), docs);
        QCOMPARE(readSheet(path).text["A2"], QStringLiteral("Name"));
        // The owner may read, write and enter the folder; the mask also takes in the read bits of
        // group and others, which must be off.
        QCOMPARE(QFile::permissions(docs) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ReadOwner
                                            | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(qv::BoxHook::texts(), QStringList{"The spreadsheet is saved as\n" + oneLine(path)});
        // Having to make the folder is an ordinary step of the export, so it must leave no entry
        // in the error log.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void failedExportIsShownAndLogged()
    {
        // The time the error text stands is measured on this clock below, so the clock is switched
        // before the start is read.
        qv::Clock::setManual(true);
        // A folder that cannot be made: a file stands where it would go.
        QFile blocker(m_dir->path() + "/no");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path runs through the file "no", so no account can make a folder there, whatever its
        // rights.
        qv::setExportFolder(m_dir->path() + "/no/such/folder");
        QWidget screen;
        auto* info = new QLabel(&screen);
        info->setObjectName("lblExcelInfo");
        qv::FlexGrid g(&screen);
        qv::BoxHook::push(qv::vbOK);
        const qint64 start = qv::Clock::msecs();
        QCOMPARE(qv::ExportGridToExcel(&g, &screen, "T\r"), QString());
        QVERIFY(qv::Clock::msecs() - start >= 1000); // "Error n" stood for a second
        QVERIFY(info->text().startsWith("Error "));
        // "Error " is six characters long; what follows must be a number above zero, as text that
        // is no number converts to 0.
        QVERIFY(info->text().mid(6).toInt() > 0);
        QVERIFY(info->isHidden());
        QCOMPARE(qv::BoxHook::last().caption, QStringLiteral("Quorvane"));
        QVERIFY(qv::openedDocuments().isEmpty());
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("ExportGridToExcel"));
    }

    // The sizes cover a small picture, a tiny one and one that uses all six digits of the length
    // in front of the text.
    void pictureRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("1000 bytes") << 1000;
        QTest::newRow("odd stream") << 7;
        QTest::newRow("large") << 300000;
    }
    void pictureRoundTrip()
    {
        QFETCH(int, size);
        QByteArray bmp("BM");
        // The bytes follow a pattern that can be worked out again, with a slow drift from k / 13:
        // k = 13 gives (91 + 1) % 251 = 92. The two letters at the start count towards the size.
        for (int k = 2; k < size; ++k)
            bmp.append(char((k * 7 + k / 13) % 251));
        const QString file = m_dir->filePath("in.bmp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bmp);
        f.close();

        const QString text = qv::CompressFile(file);
        // The text opens with the uncompressed length in six digits, filled with zeros: 1000 bytes
        // gives 001000 and 7 bytes gives 000007.
        QCOMPARE(text.left(6), QStringLiteral("%1").arg(size, 6, 10, QLatin1Char('0')));
        // The stream is zlib's level-9 one-shot compress, packed low byte first.
        uLongf len = compressBound(uLong(bmp.size()));
        // The buffer has zlib's upper bound for this input. The call below puts the real length in
        // len, and the buffer is cut to it before comparing.
        QByteArray z(qsizetype(len), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(bmp.constData()),
                  uLong(bmp.size()), 9);
        z.resize(qsizetype(len));
        // Each character unpacks to two bytes, so a stream of odd length comes back with one byte
        // too many, which left() drops.
        QCOMPARE(qv::unpackText(text.mid(6)).left(z.size()), z);
        // Two bytes go in one character, rounded up: a stream of 15 bytes takes 8 characters after
        // the six digits.
        QCOMPARE(text.size(), 6 + (z.size() + 1) / 2);

        qv::setUncompressedImagePath(m_dir->filePath("UncompressedImage.bmp"));
        QCOMPARE(qv::UnCompressToFile(text), qv::ImageResult::Written);
        QFile out(qv::uncompressedImagePath());
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), bmp);
    }

    void damagedPictureIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stream byte changed") << "flip";
        QTest::newRow("stream cut short") << "cut";
        QTest::newRow("wrong length") << "length";
        QTest::newRow("length not digits") << "digits";
        QTest::newRow("no stream") << "nostream";
    }
    void damagedPictureIsRefused()
    {
        QFETCH(QString, how);
        QByteArray bmp(2000, 'x');
        for (int k = 0; k < bmp.size(); ++k)
            bmp[k] = char(k % 97);
        // The text is put together by hand in the form CompressFile gives, so each case can then
        // damage one part of it.
        QString text = QStringLiteral("002000") + qv::packBytes(qv::CompressBytes(bmp));
        // Character 20 is the fifteenth of the stream, after the six digits, and the mask 0x0101
        // changes one bit in each of its two bytes. The cut loses the end of the stream. The wrong
        // length keeps a good stream that unpacks to 2000 bytes, not 1999. "2000  " is still six
        // characters but not all digits, and the last case keeps the length alone.
        if (how == "flip")
            text[20] = QChar(char16_t(text[20].unicode() ^ 0x0101));
        else if (how == "cut")
            text.chop(5);
        else if (how == "length")
            text.replace(0, 6, "001999");
        else if (how == "digits")
            text.replace(0, 6, "2000  ");
        else
            text = "002000";

        qv::setUncompressedImagePath(m_dir->filePath("UncompressedImage.bmp"));
        // A picture of an earlier sample is on disk.
        QFile old(qv::uncompressedImagePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier picture");
        old.close();

        // Unpacking in memory and unpacking to the file must both refuse the same text; the second
        // also has to remove the old file and log the failure.
        QVERIFY(!qv::UnCompressImage(text));
        QCOMPARE(qv::UnCompressToFile(text), qv::ImageResult::Damaged);
        QVERIFY(!QFile::exists(qv::uncompressedImagePath())); // nothing stale is left to show
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("UnCompressToFile"));
    }

    void emptyPictureWritesNothing()
    {
        qv::setUncompressedImagePath(m_dir->filePath("UncompressedImage.bmp"));
        // Blanks alone count as no picture, which is a result of its own and not the one for a
        // damaged text.
        QCOMPARE(qv::UnCompressToFile("   "), qv::ImageResult::Empty);
        QVERIFY(!QFile::exists(qv::uncompressedImagePath()));
    }

private:
    // Owns the folder of the current run; replacing or destroying it deletes the files inside.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QV_TEST(TestExport)
#include "tst_export.moc"
