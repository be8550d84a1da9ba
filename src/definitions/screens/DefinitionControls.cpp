#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/basDates.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* namedLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* numberPicker(QWidget* parent, const char* name, int last, bool showsAnyPreset)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    if (showsAnyPreset) {
        c->setEditable(true);
        c->lineEdit()->setReadOnly(true);
    }
    for (int i = 0; i <= last; ++i)
        c->addItem(QString::number(i));
    return c;
}

FlexGrid* ageGrid(QWidget* parent, const char* name)
{
    auto* g = new FlexGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setFixedCols(0);
    g->setCols(2);
    g->setFormatString(QStringLiteral("<Age From (YMD)     |<Age To (YMD)       "));
    g->setMinimumSize(320, 240);
    return g;
}

void showAgeBands(FlexGrid* g, const AgeBands& bands, int selected)
{
    ClearFGrid(g);
    for (const AgeBand& b : bands)
        g->addItem(dmyFromCount(b.from) + QLatin1Char('\t') + dmyFromCount(b.to));
    FixG(g);
    if (selected >= 0 && selected < bands.size())
        g->setCellBackColor(selected + 1, 0, colourFromStored(vbYellow));
}

} // namespace qv
