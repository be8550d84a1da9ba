#pragma once
// Compressed pictures as the analyser interfaces store them (the analyser
// graphs of haematology samples): six decimal digits giving the length of the
// uncompressed file, then a zlib stream (one-shot compress at level 9) packed
// two bytes to a 16-bit character, the first byte in the low half.
#include <QByteArray>
#include <QString>
#include <optional>

namespace qv {

enum class ImageResult {
    Written,     // the picture file holds the picture
    Empty,       // nothing to unpack; no file written
    Damaged,     // the text is not a sound compressed picture; no file written
    WriteFailed  // the picture file could not be written
};

// zlib's one-shot compress at level 9.
QByteArray CompressBytes(const QByteArray& bytes);
// zlib's one-shot uncompress; nothing when the stream is damaged or does not
// give exactly `size` bytes.
std::optional<QByteArray> UnCompressBytes(const QByteArray& stream, qsizetype size);

// Packing of a byte stream into text, two bytes to a character, and back.
QString packBytes(const QByteArray& bytes);
QByteArray unpackText(const QString& text);

// The compressed picture text of a file (empty when it cannot be read or is
// larger than 999999 bytes).
QString CompressFile(const QString& path);
// The picture of a compressed picture text, checked: nothing when damaged.
std::optional<QByteArray> UnCompressImage(const QString& text);
// Writes the picture of a compressed picture text to the picture file. A
// damaged text writes nothing and removes the file of an earlier picture, so
// that no stale picture is shown in its place.
ImageResult UnCompressToFile(const QString& text);

// Where UnCompressToFile writes: a bitmap file in the user's data folder,
// readable by its owner only.
QString uncompressedImagePath();
void setUncompressedImagePath(const QString& path);

} // namespace qv
