/*
 * Builds the named controls and age-band grids the definition screens share, and turns clicks and
 * typing in them into band numbers, flag ranges and saves. Row 0 of a grid holds the headings, so
 * band n sits in row n + 1; the painting and the click handling both rest on that shift. Listing
 * bands in a range grid appends rows, so a caller that fills it again empties it first.
 * saveWhenLeft puts an event filter on a box, and the filter calls the screen's save on Enter or
 * when the focus leaves.
 */
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace qv {

QCheckBox* namedTick(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = namedWidget<QCheckBox>(parent, QLatin1String(name));
    c->setText(caption);
    return c;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog Enter would otherwise press such a button, while in the boxes Enter means save.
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
    // A plain combo box can show only its items. The editable one takes a text from code, such as
    // "-3", and its read-only line edit still keeps the user from typing.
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
        g->addItem(QStringList{dmyFromCount(b.from), dmyFromCount(b.to)});
    FixG(g);
    if (selected >= 0 && selected < bands.size())
        g->setCellBackColor(selected + 1, 0, colourFromStored(vbYellow));
}

FlexGrid* rangeGrid(QWidget* parent, const char* name, bool bold)
{
    auto* g = namedWidget<FlexGrid>(parent, QLatin1String(name));
    g->setCols(3);
    g->setFixedCols(0);
    // The font first: the headings' widths are measured in it.
    if (bold) {
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
    }
    g->setFormatString(QStringLiteral("^Range # |^Age From        |^Age To          "));
    return g;
}

void listRangeBands(FlexGrid* g, const AgeBands& bands)
{
    // The tabs part the text into cells. Bands are numbered from 0, so grid row 1 reads "0".
    for (int i = 0; i < bands.size(); ++i)
        g->addItem(QStringLiteral("%1\t%2\t%3").arg(i).arg(dmyFromCount(bands[i].from), dmyFromCount(bands[i].to)));
    FixG(g);
}

int showRangeBands(FlexGrid* g, const AgeBands& bands, bool wholeRow)
{
    if (bands.isEmpty())
        return -1;
    listRangeBands(g, bands);
    paintRangeBand(g, 0, wholeRow);
    return 0;
}

void paintRangeBand(FlexGrid* g, int selected, bool wholeRow)
{
    auto paint = [&](int row, const QColor& back, const QColor& fore) {
        if (wholeRow) {
            g->setRowBackColor(row, back);
            g->setRowForeColor(row, fore);
        } else {
            g->setCellBackColor(row, 0, back);
            g->setCellForeColor(row, 0, fore);
        }
    };
    for (int r = 1; r < g->rows(); ++r)
        paint(r, QColor(), QColor());
    // With three bands the grid has four rows: band 2 paints row 3, and band 3 would need row 4
    // and marks nothing.
    if (selected < 0 || selected + 1 >= g->rows())
        return;
    paint(selected + 1, colourFromStored(vbYellow), colourFromStored(vbBlue));
}

bool bandSelected(int selected, int bandCount)
{
    if (selected >= 0 && selected < bandCount)
        return true;
    iMsg(SelectAgeRangeMessage, vbOKOnly + vbCritical);
    return false;
}

int clickedBand(const FlexGrid* g, int bandCount)
{
    const int row = g->mouseRow();
    // With three bands a click on row 3 gives band 2; the heading row and row 4 give -1.
    return row < 1 || row - 1 >= bandCount ? -1 : row - 1;
}

std::optional<FlagRange> typeFlagLimit(const std::array<QLineEdit*, 4>& boxes, int index, bool numbersOnly)
{
    // The boxes stand in the order male high, male low, female high, female low. An empty text
    // skips the number test and goes on to TypeFlagLimit.
    const QString typed = boxes[size_t(index)]->text();
    if (numbersOnly && !typed.isEmpty() && !IsPlainNumber(typed)) {
        iMsg(WrongInputMessage);
        return std::nullopt;
    }
    const FlagRange r =
        TypeFlagLimit({boxes[0]->text(), boxes[1]->text(), boxes[2]->text(), boxes[3]->text()}, index, typed);
    // Just the male boxes are rewritten, since a female limit can change them; the female boxes
    // keep what was typed.
    boxes[0]->setText(r.maleHigh);
    boxes[1]->setText(r.maleLow);
    return r;
}

namespace definitioncontrols {

class SaveWhenLeft : public QObject {
public:
    // metaObject() is virtual. Called from a screen's constructor it gives the class under
    // construction, and once that class's destructor has run the owner reports a base class
    // instead, so the inherits test in eventFilter fails and nothing is saved.
    SaveWhenLeft(QLineEdit* box, QObject* owner, std::function<void()> save)
        : QObject(box), m_owner(owner), m_ownerType(owner->metaObject()), m_save(std::move(save))
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A box or a screen being taken down (the focus leaves a box as it
        // goes) saves nothing: the screen's own part is gone already.
        if (!qobject_cast<QLineEdit*>(watched) || !m_owner || !m_owner->metaObject()->inherits(m_ownerType))
            return false;
        if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                run();
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                run();
        }
        // The event goes on to the box, which still needs its own focus and key handling.
        return false;
    }

private:
    // A refusal's message box takes the focus from the box: no second save.
    void run()
    {
        if (m_running)
            return;
        m_running = true;
        m_save();
        m_running = false;
    }

    QPointer<QObject> m_owner;
    const QMetaObject* m_ownerType;
    std::function<void()> m_save;
    bool m_running = false;
};

} // namespace definitioncontrols

void saveWhenLeft(QLineEdit* box, QObject* owner, std::function<void()> save)
{
    // The box is the filter's parent and deletes it, so the pointer need not be kept.
    new definitioncontrols::SaveWhenLeft(box, owner, std::move(save));
}

QString pickedText(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void scanBarCode(QLabel* label)
{
    const auto answer = iBOXOrCancel(QStringLiteral("Scan Bar Code"), QStringLiteral("Quorvane"), label->text());
    label->setText(ScannedBarCode(label->text(), answer));
}

} // namespace qv
