#pragma once
// Colours as the laboratory's database stores them: one signed 32-bit whole
// number in decimal, red in the low byte, then green, then blue (255 red,
// 65535 yellow, 16711680 blue). System colours have the high bit set and are
// negative (-2147483633 is the button face): they stand for a colour of the
// workstation's palette, not for a fixed colour.
//
// A stored colour keeps the text it was read from, so that reading a value and
// writing it back gives the same text byte for byte.
#include <QColor>
#include <QString>

class QPalette;

namespace qv {

class StoredColour {
public:
    StoredColour() = default; // no colour (an empty text)

    // A colour as stored: the text is kept as it is. A text that is no whole
    // number has the value 0 (isNumber() false).
    static StoredColour fromText(const QString& text);
    // A colour value (BGR, or a system colour such as 0x8000000F).
    static StoredColour fromValue(qint32 value);
    static StoredColour fromValue(quint32 value) { return fromValue(qint32(value)); }
    // The value of a screen colour (its alpha is dropped).
    static StoredColour fromQColor(const QColor& c);
    // A system colour by its index (15 button face, 18 button text, 5 window...).
    static StoredColour system(int index) { return fromValue(qint32(0x80000000u | quint32(index))); }

    bool isEmpty() const { return m_text.isEmpty(); }
    bool isNumber() const { return m_number; }
    bool isSystem() const { return m_value < 0; }
    int systemIndex() const { return isSystem() ? int(quint32(m_value) & 0xFFFFu) : -1; }
    qint32 value() const { return m_value; }
    // The text to store: as read, or the signed decimal of the value.
    const QString& text() const { return m_text; }

    // The colour to paint with; a system colour is looked up in the palette
    // (the application's when none is given). Invalid when empty or no number.
    QColor toQColor() const;
    QColor toQColor(const QPalette& palette) const;

    bool operator==(const StoredColour& o) const { return m_value == o.m_value && m_number == o.m_number; }

private:
    QString m_text;
    qint32 m_value = 0;
    bool m_number = false;
};

// A result cell stored with its colours: "text|fore|back". Read: an empty text
// is an empty result; one or two parts are the text alone, shown in the
// default colours; three or more are text, fore colour and back colour.
struct ColouredCell {
    QString text;
    StoredColour fore;
    StoredColour back;
    bool coloured = false; // the stored value carried colours

    static ColouredCell parse(const QString& stored);
    // text, "|", fore colour, "|", back colour.
    QString compose() const;
};

// Colour numbers the screens name.
inline constexpr long vbButtonFace = static_cast<long>(static_cast<qint32>(0x8000000F));
inline constexpr long vbWindowBackground = static_cast<long>(static_cast<qint32>(0x80000005));
inline constexpr long vbWindowText = static_cast<long>(static_cast<qint32>(0x80000008));
inline constexpr long vbBlack = 0x000000;
inline constexpr long vbWhite = 0xFFFFFF;
inline constexpr long vbRed = 0x0000FF;
inline constexpr long vbYellow = 0x00FFFF;
inline constexpr long vbBlue = 0xFF0000;
inline constexpr long vbGreen = 0x00FF00;
// The green of printed reports: the bright green of the screens does not read
// on white paper.
inline constexpr long ReportGreen = 0x008000;

// The QColor of a stored colour number (system colours from the palette).
inline QColor colourFromStored(long stored) { return StoredColour::fromValue(qint32(stored)).toQColor(); }
// The stored number of a colour (never a system colour).
inline long storedFromColour(const QColor& c) { return StoredColour::fromQColor(c).value(); }

} // namespace qv
