/*
 * Steps a label, a text box or a grid cell through a list of texts, each with a back and a text
 * colour. LoadListGenericColour fills the list; the Cycle functions then find the entry on show
 * with ShownEntry, go one further with NextEntry and put that entry's text and colours on the
 * control. SetSteppedEntry leaves the entry's index on the control as a dynamic property, which
 * tells apart entries that look alike. A Cycle function returns the index it moved to, or -1 for
 * an empty list.
 */
#include "frame/widgets/modListColours.h"
#include "db/Sql.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace qv {

namespace {

ColourListEntry blankEntry()
{
    return {QString(), vbButtonFace, vbBlack};
}

// Read as a floating-point number and cut to a whole one, so " 12 " and "12.0" both give 12. An
// empty text is no number and gives nullopt.
std::optional<long> storedNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return long(v);
}

// A whole control uses "colourEntry"; the grid cell in row 2, column 5 uses "colourEntry:2:5", so
// one grid can remember an entry for each of its cells.
QByteArray steppedName(int row, int col)
{
    return row < 0 ? QByteArrayLiteral("colourEntry") : QByteArrayLiteral("colourEntry:") + QByteArray::number(row) + ':' + QByteArray::number(col);
}

} // namespace

// Tries the remembered entry first, but only while its text and colours still fit, so an index
// left over from before the control was changed elsewhere does no harm. Next comes the last entry
// that fits in both, then the first with the same text, then -1.
int ShownEntryOf(int count, const std::function<bool(int)>& sameText, const std::function<bool(int)>& sameColours,
                 int setFrom)
{
    if (setFrom >= 0 && setFrom < count && sameText(setFrom) && sameColours(setFrom))
        return setFrom;
    // Searched from the end so that stepping gets past entries that look alike. If entries 1 and 2
    // are the same and nothing is remembered, this finds 2 and the next step wraps or moves on;
    // finding 1 would lead to 2 again and again.
    for (int k = count - 1; k >= 0; --k)
        if (sameText(k) && sameColours(k))
            return k;
    // Reached when the colours on show are not the list's, as on a control that has not been
    // coloured yet.
    for (int k = 0; k < count; ++k)
        if (sameText(k))
            return k;
    return -1;
}

int ShownEntry(const ColourList& list, const QString& text,
               const std::function<bool(const ColourListEntry&)>& sameColours, int setFrom)
{
    return ShownEntryOf(
        int(list.size()), [&](int k) { return list[k].Text == text; }, [&](int k) { return sameColours(list[k]); },
        setFrom);
}

int ShownEntry(const ColourList& list, const QString& text, long backColour, long foreColour, int setFrom)
{
    // Compared as the colour values they stand for (a stored number may be
    // written unsigned or signed).
    const qint32 back = qint32(backColour), fore = qint32(foreColour);
    return ShownEntry(
        list, text,
        [&](const ColourListEntry& e) { return qint32(e.BackColour) == back && qint32(e.ForeColour) == fore; },
        setFrom);
}

int NextEntryOf(int count, int shown)
{
    if (count <= 0)
        return -1;
    // With three entries, -1 (nothing recognised) goes to 0, 0 goes to 1, and 2 wraps round to 0.
    return shown < 0 ? 0 : (shown + 1) % count;
}

int NextEntry(const ColourList& list, int shown)
{
    return NextEntryOf(int(list.size()), shown);
}

int SteppedEntry(const QObject* control, int row, int col)
{
    const QVariant v = control->property(steppedName(row, col).constData());
    // A property that was not set reads as invalid and gives -1, since 0 is a real entry.
    return v.isValid() ? v.toInt() : -1;
}

void SetSteppedEntry(QObject* control, int entry, int row, int col)
{
    // Setting an invalid value removes a dynamic property, so a negative entry makes the control
    // forget its position.
    control->setProperty(steppedName(row, col).constData(), entry < 0 ? QVariant() : QVariant(entry));
}

void LoadListGenericColour(ColourList& list, const QString& listType)
{
    trap(QStringLiteral("modListColours"), QStringLiteral("LoadListGenericColour"), [&] {
        // The blank entry replaces whatever the list held and comes before the query, so the list
        // has an entry 0 even when no rows follow.
        list = {blankEntry()};
        // Entries without a ListOrder sort as 0, and Code settles the order of equal ones.
        const auto rows = db::rows(0,
                                   QStringLiteral("SELECT Text, \"Default\" FROM Lists WHERE ListType = ? "
                                                  "ORDER BY COALESCE(ListOrder, 0), Code"),
                                   {listType});
        for (const db::Row& r : rows) {
            ColourListEntry e = blankEntry();
            e.Text = r[QStringLiteral("Text")].toString();
            // The column holds the back colour, a bar and the text colour: "255|0" gives 255 for
            // the back and 0 for the text. Parts after the second are ignored.
            const QStringList parts = r[QStringLiteral("Default")].toString().split(QLatin1Char('|'));
            // A pair that is not two numbers keeps button face and black: read as
            // black on black it would hide the value the user clicked to.
            if (parts.size() >= 2) {
                const std::optional<long> back = storedNumber(parts[0]);
                const std::optional<long> fore = storedNumber(parts[1]);
                if (back && fore) {
                    e.BackColour = *back;
                    e.ForeColour = *fore;
                }
            }
            list.append(e);
        }
    });
}

int CycleLabel(const ColourList& list, QLabel* lbl)
{
    int next = -1;
    trap(QStringLiteral("modListColours"), QStringLiteral("CycleLabel"), [&] {
        if (list.isEmpty())
            return;
        const QPalette shown = lbl->palette();
        next = NextEntry(list, ShownEntry(
                                   list, lbl->text(),
                                   [&](const ColourListEntry& e) {
                                       // Both sides are compared as finished colours, after the
                                       // stored number has been converted in the same way as when
                                       // it is set below.
                                       return shown.color(QPalette::Window) == colourFromStored(e.BackColour) &&
                                              shown.color(QPalette::WindowText) == colourFromStored(e.ForeColour);
                                   },
                                   SteppedEntry(lbl)));
        // The list is not empty here, so next is a valid index.
        const ColourListEntry& e = list[next];
        lbl->setText(e.Text);
        QPalette pal = lbl->palette();
        pal.setColor(QPalette::Window, colourFromStored(e.BackColour));
        pal.setColor(QPalette::WindowText, colourFromStored(e.ForeColour));
        lbl->setPalette(pal);
        // A label does not paint its Window colour by itself; without this the back colour would
        // be set but not seen.
        lbl->setAutoFillBackground(true);
        SetSteppedEntry(lbl, next);
    });
    return next;
}

int CycleTextBox(const ColourList& list, QLineEdit* txt)
{
    int next = -1;
    trap(QStringLiteral("modListColours"), QStringLiteral("CycleTextBox"), [&] {
        if (list.isEmpty())
            return;
        const QPalette shown = txt->palette();
        next = NextEntry(list, ShownEntry(
                                   list, txt->text(),
                                   [&](const ColourListEntry& e) {
                                       // A text box draws with Base and Text where a label uses
                                       // Window and WindowText, so the same two roles are compared
                                       // here and set below.
                                       return shown.color(QPalette::Base) == colourFromStored(e.BackColour) &&
                                              shown.color(QPalette::Text) == colourFromStored(e.ForeColour);
                                   },
                                   SteppedEntry(txt)));
        const ColourListEntry& e = list[next];
        txt->setText(e.Text);
        QPalette pal = txt->palette();
        pal.setColor(QPalette::Base, colourFromStored(e.BackColour));
        pal.setColor(QPalette::Text, colourFromStored(e.ForeColour));
        txt->setPalette(pal);
        SetSteppedEntry(txt, next);
    });
    return next;
}

int CycleGridCell(const ColourList& list, int row, int col, FlexGrid* g)
{
    int next = -1;
    trap(QStringLiteral("modListColours"), QStringLiteral("CycleGridCell"), [&] {
        if (list.isEmpty())
            return;
        const QColor back = g->cellBackColor(row, col), fore = g->cellForeColor(row, col);
        next = NextEntry(list, ShownEntry(list, g->textMatrix(row, col), [&](const ColourListEntry& e) {
                             return back == colourFromStored(e.BackColour) && fore == colourFromStored(e.ForeColour);
                         }, SteppedEntry(g, row, col)));
        const ColourListEntry& e = list[next];
        g->setTextMatrix(row, col, e.Text);
        // Stepping also makes this cell the grid's current one.
        g->setRow(row);
        g->setCol(col);
        g->setCellBackColor(row, col, colourFromStored(e.BackColour));
        g->setCellForeColor(row, col, colourFromStored(e.ForeColour));
        // The index is stored by position and does not move with the row's contents. If other
        // contents come to this cell, ShownEntry uses the index only when their text and colours
        // fit it.
        SetSteppedEntry(g, next, row, col);
    });
    return next;
}

} // namespace qv
