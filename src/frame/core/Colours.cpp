#include "frame/core/Colours.h"
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <cstdint>

namespace qv {

StoredColour StoredColour::fromText(const QString& text)
{
    StoredColour c;
    c.m_text = text;
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // Signed 32-bit values; an unsigned form of a system colour is read as the same colour.
    if (ok && v >= qint64(INT32_MIN) && v <= qint64(UINT32_MAX)) {
        c.m_value = qint32(quint32(v));
        c.m_number = true;
    }
    return c;
}

StoredColour StoredColour::fromValue(qint32 value)
{
    StoredColour c;
    c.m_value = value;
    c.m_number = true;
    c.m_text = QString::number(value);
    return c;
}

StoredColour StoredColour::fromQColor(const QColor& q)
{
    if (!q.isValid())
        return {};
    const QColor rgb = q.toRgb();
    return fromValue(qint32(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16)));
}

QColor StoredColour::toQColor() const
{
    return toQColor(QGuiApplication::palette());
}

QColor StoredColour::toQColor(const QPalette& p) const
{
    if (!m_number)
        return {};
    if (!isSystem()) {
        const quint32 v = quint32(m_value);
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    switch (systemIndex()) {
    case 0: return p.color(QPalette::Button);             // scroll bars
    case 1: return p.color(QPalette::Dark);               // desktop
    case 2: return p.color(QPalette::Highlight);          // active title bar
    case 3: return p.color(QPalette::Mid);                // inactive title bar
    case 4: return p.color(QPalette::Window);             // menu bar
    case 5: return p.color(QPalette::Base);               // window background
    case 6: return p.color(QPalette::Shadow);             // window frame
    case 7: return p.color(QPalette::WindowText);         // menu text
    case 8: return p.color(QPalette::Text);               // window text
    case 9: return p.color(QPalette::HighlightedText);    // active title bar text
    case 10: return p.color(QPalette::Window);            // active border
    case 11: return p.color(QPalette::Window);            // inactive border
    case 12: return p.color(QPalette::Dark);              // application workspace
    case 13: return p.color(QPalette::Highlight);         // highlight
    case 14: return p.color(QPalette::HighlightedText);   // highlighted text
    case 15: return p.color(QPalette::Button);            // button face
    case 16: return p.color(QPalette::Dark);              // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return p.color(QPalette::ButtonText);        // button text
    case 19: return p.color(QPalette::WindowText);        // inactive title bar text
    case 20: return p.color(QPalette::Light);             // button highlight
    case 21: return p.color(QPalette::Shadow);            // 3-D dark shadow
    case 22: return p.color(QPalette::Midlight);          // 3-D light
    case 23: return p.color(QPalette::ToolTipText);       // tool tip text
    case 24: return p.color(QPalette::ToolTipBase);       // tool tip background
    default: return p.color(QPalette::Window);
    }
}

ColouredCell ColouredCell::parse(const QString& stored)
{
    ColouredCell c;
    if (stored.isEmpty())
        return c;
    const QStringList parts = stored.split(QLatin1Char('|'));
    c.text = parts[0];
    if (parts.size() >= 3) {
        c.fore = StoredColour::fromText(parts[1]);
        c.back = StoredColour::fromText(parts[2]);
        c.coloured = true;
    }
    return c;
}

QString ColouredCell::compose() const
{
    return text + QLatin1Char('|') + fore.text() + QLatin1Char('|') + back.text();
}

} // namespace qv
