/*
 * Turns a workbook on disk into maps keyed by cell reference, in two stages. unzip loads the whole
 * file into memory and unpacks every member it lists; readSheet then picks out the shared strings,
 * the styles and the first worksheet by member name. The worksheet's cells hold only index numbers
 * for their strings and formats, so those tables are built first and each cell is resolved against
 * them. The XML is matched with regular expressions, not parsed. A file that cannot be opened
 * comes back as an empty result, not as an error.
 */
#pragma once
// Reading back a spreadsheet file written by the export: enough of the zip
// format and of the sheet XML to check texts, bold cells, cell colours and
// merged ranges.
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <zlib.h>

namespace xlsxtest {

// The members of a zip file, by name (enough of the format to read back what
// the spreadsheet library writes).
inline QHash<QString, QByteArray> unzip(const QString& path)
{
    QHash<QString, QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray z = f.readAll();
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(z.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(z.constData() + at); };
    // The directory's end record closes a zip file, so the search runs from the back: the same
    // four bytes may turn up earlier inside packed data.
    const qsizetype eocd = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return out;
    qsizetype at = u32(eocd + 16);
    const int count = u16(eocd + 10);
    for (int k = 0; k < count; ++k) {
        const int method = u16(at + 10);
        const quint32 csize = u32(at + 20), usize = u32(at + 24);
        const int nlen = u16(at + 28), xlen = u16(at + 30), clen = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString name = QString::fromUtf8(z.mid(at + 46, nlen));
        // The local header repeats the name and extra lengths, and its extra field may differ in
        // size from the directory's, so the local lengths are used. A header at 0 with a 10-byte
        // name and no extra field puts the data at 40.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray bytes = z.mid(data, csize);
        if (method == 8) {
            QByteArray plain(qsizetype(usize), Qt::Uninitialized);
            z_stream s{};
            // Negative window bits ask for raw deflate: zip members carry no zlib header.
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
        at += 46 + nlen + xlen + clen;
    }
    return out;
}

// A cell with a format but no value has entries in the other maps and none in `text`.
struct Sheet {
    QHash<QString, QString> text; // cell reference -> text
    QHash<QString, bool> bold;
    QHash<QString, bool> isString;
    QHash<QString, QString> fill;       // cell reference -> back colour "#rrggbb", empty when none
    QHash<QString, QString> fontColour; // cell reference -> text colour "#rrggbb", empty when the sheet's own
    QStringList merged;
};

inline Sheet readSheet(const QString& path)
{
    const auto files = unzip(path);
    Sheet s;
    QStringList shared;
    const QString ss = QString::fromUtf8(files.value("xl/sharedStrings.xml"));
    static const QRegularExpression si("<si>(.*?)</si>");
    static const QRegularExpression t("<t[^>]*>(.*?)</t>");
    for (auto m = si.globalMatch(ss); m.hasNext();) {
        const auto mm = t.match(m.next().captured(1));
        // As the cell reads: "<5" is stored "&lt;5".
        QString text = mm.hasMatch() ? mm.captured(1) : QString();
        // The ampersand goes last, so that a stored "&amp;lt;" reads "&lt;" and is not decoded
        // twice.
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
        shared.append(text);
    }
    // Fonts and cell formats: which format index is bold.
    const QString styles = QString::fromUtf8(files.value("xl/styles.xml"));
    // A colour written as rgb="FFrrggbb" -> "#rrggbb"; a theme or indexed colour -> empty.
    static const QRegularExpression rgb("rgb=\"[0-9A-Fa-f]{2}([0-9A-Fa-f]{6})\"");
    const auto colourIn = [](const QString& xml) {
        const auto m = rgb.match(xml);
        return m.hasMatch() ? "#" + m.captured(1).toLower() : QString();
    };
    QList<bool> fontBold;
    QStringList fontRgb;
    // An empty `<font/>` still takes a place in the list, since formats name fonts by position.
    static const QRegularExpression font("<font>(.*?)</font>|<font/>");
    const QString fonts = styles.section("<fonts", 1, 1).section("</fonts>", 0, 0);
    for (auto m = font.globalMatch(fonts); m.hasNext();) {
        const QString f = m.next().captured(1);
        fontBold.append(f.contains("<b/>"));
        fontRgb.append(colourIn(f));
    }
    QStringList fillRgb;
    static const QRegularExpression fillXml("<fill>(.*?)</fill>");
    const QString fills = styles.section("<fills", 1, 1).section("</fills>", 0, 0);
    for (auto m = fillXml.globalMatch(fills); m.hasNext();) {
        const QString f = m.next().captured(1);
        // A fill that is not solid adds an empty string, which keeps later fillId numbers in step.
        fillRgb.append(f.contains("patternType=\"solid\"") ? colourIn(f.section("<fgColor", 1, 1)) : QString());
    }
    QList<bool> xfBold;
    QStringList xfFont, xfFill;
    static const QRegularExpression xf("<xf ([^>]*)>");
    static const QRegularExpression fontId("fontId=\"(\\d+)\"");
    static const QRegularExpression fillId("fillId=\"(\\d+)\"");
    const QString xfs = styles.section("<cellXfs", 1, 1).section("</cellXfs>", 0, 0);
    for (auto m = xf.globalMatch(xfs); m.hasNext();) {
        const QString a = m.next().captured(1);
        // A missing attribute reads as 0, the first font or fill.
        const int fo = fontId.match(a).captured(1).toInt(), fi = fillId.match(a).captured(1).toInt();
        xfBold.append(fontBold.value(fo));
        xfFont.append(fontRgb.value(fo));
        xfFill.append(fillRgb.value(fi));
    }

    const QString sheet = QString::fromUtf8(files.value("xl/worksheets/sheet1.xml"));
    // The self-closing form is tried first; otherwise an empty cell would run on to the next
    // cell's end tag and take its value.
    static const QRegularExpression cell("<c r=\"([A-Z]+\\d+)\"([^>]*?)(?:/>|>(.*?)</c>)");
    static const QRegularExpression attrS("s=\"(\\d+)\"");
    static const QRegularExpression v("<v>(.*?)</v>");
    // For example, `<c r="B2" s="3" t="s"><v>5</v></c>` takes format 3 and the shared string at
    // index 5, while without `t="s"` its text would be "5".
    for (auto m = cell.globalMatch(sheet); m.hasNext();) {
        const auto c = m.next();
        const QString ref = c.captured(1), attrs = c.captured(2);
        const auto sm = attrS.match(attrs);
        const int style = sm.hasMatch() ? sm.captured(1).toInt() : 0;
        s.bold[ref] = sm.hasMatch() && xfBold.value(style);
        s.fill[ref] = sm.hasMatch() ? xfFill.value(style) : QString();
        s.fontColour[ref] = sm.hasMatch() ? xfFont.value(style) : QString();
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

} // namespace xlsxtest
