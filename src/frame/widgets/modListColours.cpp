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

std::optional<long> storedNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return long(v);
}

int nextIndex(const ColourList& list, const QString& value)
{
    for (int k = 0; k < list.size(); ++k)
        if (list[k].Text == value)
            return (k + 1) % list.size();
    return 0;
}

} // namespace

void LoadListGenericColour(ColourList& list, const QString& listType)
{
    trap(QStringLiteral("modListColours"), QStringLiteral("LoadListGenericColour"), [&] {
        list = {blankEntry()};
        const auto rows = db::rows(0,
                                   QStringLiteral("SELECT Text, \"Default\" FROM Lists WHERE ListType = ? "
                                                  "ORDER BY COALESCE(ListOrder, 0), Code"),
                                   {listType});
        for (const db::Row& r : rows) {
            ColourListEntry e = blankEntry();
            e.Text = r[QStringLiteral("Text")].toString();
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

void CycleLabel(const ColourList& list, QLabel* lbl)
{
    trap(QStringLiteral("modListColours"), QStringLiteral("CycleLabel"), [&] {
        if (list.isEmpty())
            return;
        const ColourListEntry& e = list[nextIndex(list, lbl->text())];
        lbl->setText(e.Text);
        QPalette pal = lbl->palette();
        pal.setColor(QPalette::Window, colourFromStored(e.BackColour));
        pal.setColor(QPalette::WindowText, colourFromStored(e.ForeColour));
        lbl->setPalette(pal);
        lbl->setAutoFillBackground(true);
    });
}

void CycleTextBox(const ColourList& list, QLineEdit* txt)
{
    trap(QStringLiteral("modListColours"), QStringLiteral("CycleTextBox"), [&] {
        if (list.isEmpty())
            return;
        const ColourListEntry& e = list[nextIndex(list, txt->text())];
        txt->setText(e.Text);
        QPalette pal = txt->palette();
        pal.setColor(QPalette::Base, colourFromStored(e.BackColour));
        pal.setColor(QPalette::Text, colourFromStored(e.ForeColour));
        txt->setPalette(pal);
    });
}

void CycleGridCell(const ColourList& list, int row, int col, FlexGrid* g)
{
    trap(QStringLiteral("modListColours"), QStringLiteral("CycleGridCell"), [&] {
        if (list.isEmpty())
            return;
        const ColourListEntry& e = list[nextIndex(list, g->textMatrix(row, col))];
        g->setTextMatrix(row, col, e.Text);
        g->setRow(row);
        g->setCol(col);
        g->setCellBackColor(row, col, colourFromStored(e.BackColour));
        g->setCellForeColor(row, col, colourFromStored(e.ForeColour));
    });
}

} // namespace qv
