#pragma once
// Conversion between QColor and the stored colour numbers (BGR as a signed
// 32-bit integer: red in the low byte; a negative number is a system colour,
// 0x80000000 plus the colour's index). The grid, the boxes and the coloured
// code lists keep QColor on screen and stored numbers in data; this is the one
// place that converts between them.
#include <QColor>

namespace qv {

// System colours used by the screens.
inline constexpr long vbButtonFace = static_cast<long>(static_cast<qint32>(0x8000000F));
inline constexpr long vbWindowBackground = static_cast<long>(static_cast<qint32>(0x80000005));
inline constexpr long vbWindowText = static_cast<long>(static_cast<qint32>(0x80000008));
inline constexpr long vbBlack = 0x000000;
inline constexpr long vbWhite = 0xFFFFFF;
inline constexpr long vbRed = 0x0000FF;
inline constexpr long vbYellow = 0x00FFFF;
inline constexpr long vbBlue = 0xFF0000;
inline constexpr long vbGreen = 0x00FF00;

// The QColor of a stored colour number (system colours from the palette).
QColor colourFromStored(long stored);
// The stored number of a colour (never a system colour).
long storedFromColour(const QColor& c);

} // namespace qv
