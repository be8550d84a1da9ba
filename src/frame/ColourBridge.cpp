/*
 * Turns stored colour numbers into QColor and back; a system colour does not survive the round
 * trip, but returns as the plain colour the palette gave.
 */
#include "frame/ColourBridge.h"
#include <QGuiApplication>
#include <QPalette>

namespace qv {

QColor colourFromStored(long stored)
{
    // Cut to 32 bits first, so the top bit is tested alike whether a system colour arrives as a
    // negative number or as 0x8000000F in a wider long.
    const quint32 v = static_cast<quint32>(static_cast<qint32>(stored));
    if (v & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (v & 0xFFu) {
        case 0x05: return pal.color(QPalette::Base);            // window background
        case 0x08: return pal.color(QPalette::Text);            // window text
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);          // button face
        case 0x10: return pal.color(QPalette::Dark);            // button shadow
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x14: return pal.color(QPalette::Light);
        case 0x18: return pal.color(QPalette::ToolTipBase);
        case 0x17: return pal.color(QPalette::ToolTipText);
        default: return pal.color(QPalette::Window);
        }
    }
    // For example, 0x00FFFF gives red 255, green 255 and blue 0, which is yellow.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

long storedFromColour(const QColor& c)
{
    // Colours held in another model, such as HSV, are converted first; the alpha is dropped.
    const QColor rgb = c.toRgb();
    return long(rgb.red()) | (long(rgb.green()) << 8) | (long(rgb.blue()) << 16);
}

} // namespace qv
