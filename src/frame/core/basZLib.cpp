/*
 * Turns a picture file into text and such text back into a picture file. On the way in the bytes
 * are read, compressed, packed two to a character and put behind their length in six digits. On
 * the way out the digits are checked, the rest is unpacked and inflated, and the result must have
 * exactly that length before it is written. The output path is the only state kept between calls.
 */
#include "frame/core/basZLib.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Installation.h"
#include "frame/core/PrivateFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <zlib.h>

namespace qv {

namespace {
QString g_imagePath;
// The largest number that six decimal digits can hold, so the length in front keeps its fixed
// width; it also bounds the memory a damaged length can ask for.
constexpr qsizetype MaxImageSize = 999999;
} // namespace

QString uncompressedImagePath()
{
    // In the user's own data folder: in the shared temporary folder another user
    // could make the file first and read or change every picture written to it.
    if (g_imagePath.isEmpty())
        return DataFolder() + QStringLiteral("/UncompressedImage.bmp");
    return g_imagePath;
}

void setUncompressedImagePath(const QString& path) { g_imagePath = path; }

QByteArray CompressBytes(const QByteArray& bytes)
{
    // The worst case for this input, so compress2 cannot run out of room; the call then puts the
    // real length into len, and out is cut to it.
    uLongf len = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &len,
                             reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), 9);
    if (rc != Z_OK)
        fail(QStringLiteral("compress2 failed (%1)").arg(rc));
    out.resize(qsizetype(len));
    return out;
}

std::optional<QByteArray> UnCompressBytes(const QByteArray& stream, qsizetype size)
{
    if (size < 0 || size > MaxImageSize || stream.isEmpty())
        return std::nullopt;
    // Room for more than the declared size, so that a stream that gives more is seen.
    uLongf len = uLongf(size + size / 100 + 13);
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                              reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    // A declared 1000 gives room for 1023 bytes: a stream of 1010 inflates but fails the
    // comparison, and one of 2000 ends in a zlib error.
    if (rc != Z_OK || qsizetype(len) != size)
        return std::nullopt;
    out.resize(size);
    return out;
}

QString packBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve((bytes.size() + 1) / 2);
    for (qsizetype k = 0; k < bytes.size(); k += 2) {
        const ushort lo = uchar(bytes[k]);
        // An odd last byte gets a zero high half: the bytes 1, 2, 3 become the characters 0x0201
        // and 0x0003.
        const ushort hi = k + 1 < bytes.size() ? uchar(bytes[k + 1]) : 0;
        out.append(QChar(char16_t(lo | (hi << 8))));
    }
    return out;
}

QByteArray unpackText(const QString& text)
{
    // Gives an even number of bytes, so a stream of odd length comes back with one zero byte more;
    // zlib stops at the end of its stream and ignores it.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString CompressFile(const QString& path)
{
    QString out;
    trap(QStringLiteral("basZLib"), QStringLiteral("CompressFile"), [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Cannot read %1").arg(path));
        const QByteArray bytes = f.readAll();
        if (bytes.size() > MaxImageSize)
            fail(QStringLiteral("%1 is larger than 999999 bytes").arg(path));
        out = QStringLiteral("%1").arg(bytes.size(), 6, 10, QLatin1Char('0')) + packBytes(CompressBytes(bytes));
    });
    return out;
}

std::optional<QByteArray> UnCompressImage(const QString& text)
{
    if (text.size() < 7)
        return std::nullopt;
    // isDigit also accepts the digits of other scripts, which lie above '9' and are refused here.
    for (int k = 0; k < 6; ++k)
        if (!text[k].isDigit() || text[k].unicode() > '9')
            return std::nullopt;
    const qsizetype size = text.left(6).toLongLong();
    return UnCompressBytes(unpackText(text.mid(6)), size);
}

ImageResult UnCompressToFile(const QString& text)
{
    ImageResult result = ImageResult::Damaged;
    const bool ran = trap(QStringLiteral("basZLib"), QStringLiteral("UnCompressToFile"), [&] {
        if (text.trimmed().isEmpty()) {
            result = ImageResult::Empty;
            return;
        }
        const QString path = uncompressedImagePath();
        const std::optional<QByteArray> picture = UnCompressImage(text);
        if (!picture) {
            QFile::remove(path);
            result = ImageResult::Damaged;
            fail(QStringLiteral("The compressed picture is damaged; nothing was written"));
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!PreparePrivateFile(path) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(*picture) != picture->size()) {
            // Closed first, because Windows does not delete an open file; a half-written picture
            // must not stay behind.
            f.close();
            QFile::remove(path);
            result = ImageResult::WriteFailed;
            fail(QStringLiteral("Cannot write %1").arg(path));
        }
        result = ImageResult::Written;
    });
    Q_UNUSED(ran);
    return result;
}

} // namespace qv
