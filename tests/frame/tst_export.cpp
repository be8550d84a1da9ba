// Spreadsheet export (read back from the file) and the compressed pictures.
#include "db/Sql.h"
#include "frame/BoxHook.h"
#include "frame/Clock.h"
#include "frame/Desktop.h"
#include "frame/FlexGrid.h"
#include "frame/GridRoutines.h"
#include "frame/basBoxes.h"
#include "frame/basZLib.h"
#include "frame/modExportExcel.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <zlib.h>

namespace {

// The members of a zip file, by name (enough of the format to read back what
// the spreadsheet library writes).
QHash<QString, QByteArray> unzip(const QString& path)
{
    // A file that cannot be opened, or has no end record, gives an empty hash. Every later lookup
    // then yields an empty value, so the test fails at its own comparison.
    QHash<QString, QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray z = f.readAll();
    // Numbers in a zip file are stored low byte first and at odd offsets too. These two read them
    // by byte position, whatever the byte order of the machine.
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(z.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(z.constData() + at); };
    // The end record stands behind all members and the directory, so it is searched for from the
    // back.
    const qsizetype eocd = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return out;
    // The end record gives the number of directory entries at offset 10 and the start of the
    // directory at offset 16. The loop walks that directory, not the members themselves.
    qsizetype at = u32(eocd + 16);
    const int count = u16(eocd + 10);
    for (int k = 0; k < count; ++k) {
        const int method = u16(at + 10);
        // Sizes come from the directory entry, because a local header may leave them zero when the
        // writer puts them after the data.
        const quint32 csize = u32(at + 20), usize = u32(at + 24);
        const int nlen = u16(at + 28), xlen = u16(at + 30), clen = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString name = QString::fromUtf8(z.mid(at + 46, nlen));
        // The local header carries its own name and extra lengths, and its extra field may differ
        // from the directory's. A header at 0 with a 20-character name and no extra field puts the
        // data at 30 + 20 = 50.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray bytes = z.mid(data, csize);
        // Method 8 is deflate. A member stored without compression is kept as it was cut out.
        if (method == 8) {
            QByteArray plain(qsizetype(usize), Qt::Uninitialized);
            z_stream s{};
            // Negative window bits tell zlib to expect a bare deflate stream: a zip member has no
            // zlib header and no checksum at its end.
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef*>(bytes.data());
            s.avail_in = uInt(bytes.size());
            s.next_out = reinterpret_cast<Bytef*>(plain.data());
            s.avail_out = uInt(plain.size());
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
            bytes = plain;
        }
        out.insert(name, bytes);
        // A directory entry is 46 fixed bytes followed by name, extra field and comment. Leaving
        // one of them out would put the next entry at a wrong offset.
        at += 46 + nlen + xlen + clen;
    }
    return out;
}

// What the tests compare of the first worksheet. A cell without a value gets entries in bold and
// isString but none in text, so looking up its text gives an empty string.
struct Sheet {
    QHash<QString, QString> text; // cell reference -> text
    QHash<QString, bool> bold;
    QHash<QString, bool> isString;
    QStringList merged;
};

// Resolves the indirections of the format: a string cell holds an index into the shared strings,
// and a cell's style number picks a cell format, whose fontId picks a font. The lists are
// therefore built in file order before the cells are read.
Sheet readSheet(const QString& path)
{
    const auto files = unzip(path);
    Sheet s;
    QStringList shared;
    const QString ss = QString::fromUtf8(files.value("xl/sharedStrings.xml"));
    static const QRegularExpression si("<si>(.*?)</si>");
    static const QRegularExpression t("<t[^>]*>(.*?)</t>");
    // An item without text still adds an empty string. Skipping it would shift the later entries
    // against the indexes in the cells.
    for (auto m = si.globalMatch(ss); m.hasNext();) {
        const auto mm = t.match(m.next().captured(1));
        shared.append(mm.hasMatch() ? mm.captured(1) : QString());
    }
    // Fonts and cell formats: which format index is bold.
    const QString styles = QString::fromUtf8(files.value("xl/styles.xml"));
    QList<bool> fontBold;
    // The second alternative counts an empty font element as not bold, which keeps the positions
    // equal to the fontId numbers.
    static const QRegularExpression font("<font>(.*?)</font>|<font/>");
    const QString fonts = styles.section("<fonts", 1, 1).section("</fonts>", 0, 0);
    for (auto m = font.globalMatch(fonts); m.hasNext();)
        fontBold.append(m.next().captured(1).contains("<b/>"));
    QList<bool> xfBold;
    static const QRegularExpression xf("<xf [^>]*fontId=\"(\\d+)\"");
    // Formats are cut out of cellXfs alone. The cellStyleXfs section holds xf elements too, and
    // counting those would shift the style numbers the cells refer to.
    const QString xfs = styles.section("<cellXfs", 1, 1).section("</cellXfs>", 0, 0);
    for (auto m = xf.globalMatch(xfs); m.hasNext();)
        xfBold.append(fontBold.value(m.next().captured(1).toInt()));

    const QString sheet = QString::fromUtf8(files.value("xl/worksheets/sheet1.xml"));
    // Captures the reference, the attributes and the content. A cell closed in its own tag matches
    // the first alternative and leaves the third capture empty.
    static const QRegularExpression cell("<c r=\"([A-Z]+\\d+)\"([^>]*?)(?:/>|>(.*?)</c>)");
    static const QRegularExpression attrS("s=\"(\\d+)\"");
    static const QRegularExpression v("<v>(.*?)</v>");
    for (auto m = cell.globalMatch(sheet); m.hasNext();) {
        const auto c = m.next();
        const QString ref = c.captured(1), attrs = c.captured(2);
        const auto sm = attrS.match(attrs);
        // A cell without a style number counts as not bold, and so does an index beyond the list,
        // as value() then returns false.
        s.bold[ref] = sm.hasMatch() && xfBold.value(sm.captured(1).toInt());
        s.isString[ref] = attrs.contains("t=\"s\"");
        const auto vm = v.match(c.captured(3));
        if (vm.hasMatch())
            s.text[ref] = s.isString[ref] ? shared.value(vm.captured(1).toInt()) : vm.captured(1);
    }
    static const QRegularExpression merge("<mergeCell ref=\"([A-Z0-9:]+)\"");
    for (auto m = merge.globalMatch(sheet); m.hasNext();)
        s.merged.append(m.next().captured(1));
    return s;
}

} // namespace

// Each test and each data row starts from init(): clean test state, no opened documents and a new
// temporary folder set for exports. Export tests read the written file back with readSheet();
// picture tests pack bytes to text and unpack them into a file in the same folder.
class TestExport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::clearOpenedDocuments();
        // Assigning a new directory destroys the former one with its files, so no test finds
        // output of the one before.
        m_dir = std::make_unique<QTemporaryDir>();
        qv::setExportFolder(m_dir->path());
    }
    // The folder set by init() goes away with m_dir, so the setting is emptied and does not point
    // to a removed path.
    void cleanupTestCase() { qv::setExportFolder({}); }

    void exportWithATwoLineTitle()
    {
        QWidget screen;
        auto* info = new QLabel("Exporting...", &screen);
        // The label is not handed to the export, which gets just the grid and the screen. The
        // label must therefore be a child of the screen and carry this name.
        info->setObjectName("lblExcelInfo");
        info->hide();
        qv::FlexGrid g(&screen);
        // The signs before the names set the alignment and are not part of the heading: A3 and C3
        // are expected as plain "Code" and "Count".
        g.setFormatString("<Code|<Name|>Count");
        qv::ClearFGrid(&g);
        g.addItem("007\tSmith, Ann\t12");
        g.addItem("A1\t\t1.50");
        qv::FixG(&g);

        // Each carriage return ends one title row. The text has two, so rows 1 and 2 are title,
        // row 3 is the heading and the data starts in row 4; the last return adds no empty row.
        const QString path = qv::ExportGridToExcel(&g, &screen, "External History\rPatient Name: Smith\r");
        QVERIFY(!path.isEmpty());
        QCOMPARE(qv::openedDocuments(), QStringList{path});
        QVERIFY(info->isHidden());

        const Sheet s = readSheet(path);
        QCOMPARE(s.merged, (QStringList{"A1:C1", "A2:C2"}));
        QCOMPARE(s.text["A1"], QStringLiteral("External History"));
        QCOMPARE(s.text["A2"], QStringLiteral("Patient Name: Smith"));
        QVERIFY(s.bold["A1"] && s.bold["A2"]);
        // The heading row in row 3, bold.
        QCOMPARE(s.text["A3"], QStringLiteral("Code"));
        QCOMPARE(s.text["C3"], QStringLiteral("Count"));
        QVERIFY(s.bold["A3"] && s.bold["B3"] && s.bold["C3"]);
        // Every cell as text: 007 stays 007, 1.50 stays 1.50.
        QCOMPARE(s.text["A4"], QStringLiteral("007"));
        // The text alone would not prove this, since a number cell is read back as text too. The
        // cell must refer to a shared string.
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
        // A title without a carriage return is left out altogether, so the heading moves up to row
        // 1 as with an empty title.
        QTest::newRow("no line break") << "Not written";
    }
    void exportWithoutTitleStartsWithTheHeading()
    {
        QFETCH(QString, title);
        qv::FlexGrid g;
        g.setFormatString("Code|Name");
        g.setTextMatrix(1, 0, "1");
        // No screen is passed, so the export has to do without an information label.
        const QString path = qv::ExportGridToExcel(&g, nullptr, title);
        const Sheet s = readSheet(path);
        QVERIFY(s.merged.isEmpty());
        QCOMPARE(s.text["A1"], QStringLiteral("Code"));
        QVERIFY(s.bold["A1"]);
        QCOMPARE(s.text["A2"], QStringLiteral("1"));
    }

    void failedExportIsShownAndLogged()
    {
        // The second the error stands is measured on the program's clock, set to manual here, and
        // not on the wall clock.
        qv::Clock::setManual(true);
        qv::setExportFolder(m_dir->path() + "/no/such/folder");
        QWidget screen;
        auto* info = new QLabel(&screen);
        info->setObjectName("lblExcelInfo");
        qv::FlexGrid g(&screen);
        // The failure brings up a message box; the queued O. K. answers it.
        qv::BoxHook::push(qv::vbOK);
        const qint64 start = qv::Clock::msecs();
        QCOMPARE(qv::ExportGridToExcel(&g, &screen, "T\r"), QString());
        QVERIFY(qv::Clock::msecs() - start >= 1000); // "Error n" stood for a second
        QVERIFY(info->text().startsWith("Error "));
        // Skips the six characters of "Error ". toInt() gives 0 for anything that is not a number,
        // so a positive result proves an error number follows.
        QVERIFY(info->text().mid(6).toInt() > 0);
        QVERIFY(info->isHidden());
        QCOMPARE(qv::BoxHook::last().caption, QStringLiteral("Quorvane"));
        QVERIFY(qv::openedDocuments().isEmpty());
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("ExportGridToExcel"));
    }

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
        // The bytes follow a fixed pattern, so each run compresses the same data: at k = 40 the
        // value is (280 + 3) % 251 = 32.
        QByteArray bmp("BM");
        for (int k = 2; k < size; ++k)
            bmp.append(char((k * 7 + k / 13) % 251));
        const QString file = m_dir->filePath("in.bmp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bmp);
        f.close();

        // The text is the uncompressed length as six digits followed by the packed stream: 7 bytes
        // start with "000007", 300000 bytes with "300000".
        const QString text = qv::CompressFile(file);
        QCOMPARE(text.left(6), QStringLiteral("%1").arg(size, 6, 10, QLatin1Char('0')));
        // The stream is zlib's level-9 one-shot compress, packed low byte first.
        uLongf len = compressBound(uLong(bmp.size()));
        // compressBound() gives the largest size the stream can take. compress2() then puts the
        // real size into len, and the buffer is cut to it.
        QByteArray z(qsizetype(len), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(bmp.constData()),
                  uLong(bmp.size()), 9);
        z.resize(qsizetype(len));
        // Two bytes go into one character, so a stream of odd length is unpacked with one byte
        // more, which left() drops. 15 bytes take (15 + 1) / 2 = 8 characters.
        QCOMPARE(qv::unpackText(text.mid(6)).left(z.size()), z);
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
        // A sound text to begin with; each case then spoils one thing in it.
        QString text = QStringLiteral("002000") + qv::packBytes(qv::CompressBytes(bmp));
        // Position 20 lies behind the six digits, so the flip changes the lowest bit of two
        // neighbouring stream bytes. "length" leaves the stream whole but announces 1999 bytes for
        // 2000, and "digits" keeps six characters of which two are blanks.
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

        // Both entry points must refuse the text; the one that writes a file must also remove the
        // picture already there.
        QVERIFY(!qv::UnCompressImage(text));
        QCOMPARE(qv::UnCompressToFile(text), qv::ImageResult::Damaged);
        QVERIFY(!QFile::exists(qv::uncompressedImagePath())); // nothing stale is left to show
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("UnCompressToFile"));
    }

    void emptyPictureWritesNothing()
    {
        qv::setUncompressedImagePath(m_dir->filePath("UncompressedImage.bmp"));
        // Blanks alone count as no picture, which is a result of its own and not damage.
        QCOMPARE(qv::UnCompressToFile("   "), qv::ImageResult::Empty);
        QVERIFY(!QFile::exists(qv::uncompressedImagePath()));
    }

private:
    // Owns the folder of the running test and is replaced by init().
    std::unique_ptr<QTemporaryDir> m_dir;
};

QV_TEST(TestExport)
#include "tst_export.moc"
