#pragma once
// Result controls of the microbiology tabs that show a value in the colours of
// its list entry (a label or a text box). The stored colour numbers are kept
// on the control ("foreColour", "backColour"), so that a save writes back the
// numbers that were read or chosen, system colours included.
#include "frame/core/Colours.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/modListColours.h"
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace qv {

inline QString controlText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return {};
}

inline void setControlText(QWidget* w, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
}

inline StoredColour controlColour(const QWidget* w, const char* which, const StoredColour& def)
{
    const QVariant v = w->property(which);
    return v.isValid() ? StoredColour::fromText(v.toString()) : def;
}

inline void setControlColours(QWidget* w, const StoredColour& fore, const StoredColour& back)
{
    w->setProperty("foreColour", fore.text());
    w->setProperty("backColour", back.text());
    const QColor f = fore.toQColor(), b = back.toQColor();
    QString sheet;
    if (b.isValid())
        sheet += QStringLiteral("background-color: %1;").arg(b.name());
    if (f.isValid())
        sheet += QStringLiteral("color: %1;").arg(f.name());
    w->setStyleSheet(sheet);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setAutoFillBackground(true);
}

// A typed box whose value is stored with its colours ("12|255|65535") takes
// no bar: a typed one would be read back as the start of the colours. Its
// width is given here, as the bar check replaces the box's validator: a width
// limit set before would be lost with it.
inline void refuseColourSeparator(QLineEdit* e, int width)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), e));
    LimitTyping(e, width);
}

inline StoredColour defaultFore() { return StoredColour::fromValue(qint32(0)); }
inline StoredColour defaultBack() { return StoredColour::system(15); }

// Empty, in the button face colour and black.
inline void clearColoured(QWidget* w)
{
    setControlText(w, QString());
    setControlColours(w, defaultFore(), defaultBack());
}

// A stored value: its text; its colours when it carries them (else the
// control keeps its colours). An empty value empties the control.
inline void showColoured(QWidget* w, const QString& stored)
{
    const ColouredCell c = ColouredCell::parse(stored);
    setControlText(w, c.text);
    if (c.coloured)
        setControlColours(w, c.fore, c.back);
}

inline ColouredCell shownColoured(const QWidget* w)
{
    ColouredCell c;
    c.text = controlText(w);
    c.fore = controlColour(w, "foreColour", defaultFore());
    c.back = controlColour(w, "backColour", defaultBack());
    c.coloured = true;
    return c;
}

// The next entry of the list after the one the control shows (after the last,
// or for a value in no entry, the first, empty entry) with its colours. The
// entry it was stepped to is kept on the control: two entries may share a text.
inline void cycleColoured(QWidget* w, const ColourList& list)
{
    if (list.isEmpty())
        return;
    const ColouredCell shown = shownColoured(w);
    const int next =
        NextEntry(list, ShownEntry(list, shown.text, long(shown.back.value()), long(shown.fore.value()), SteppedEntry(w)));
    const ColourListEntry& e = list[next];
    setControlText(w, e.Text);
    setControlColours(w, StoredColour::fromValue(qint32(e.ForeColour)), StoredColour::fromValue(qint32(e.BackColour)));
    SetSteppedEntry(w, next);
}

} // namespace qv
