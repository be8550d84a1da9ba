/*
 * Sizes, styles and fills widgets and filters what is typed into them. For typing, an event filter
 * turns a key press into a character code, asks AutoComplete() or FilterKeyAscii() what to keep,
 * and lets the key pass, swallows it or sends another in its place. For dates, a second filter
 * marks changes that come from the user, so that only those reach the caller's function. The
 * filters and the button repeater are children of the widget they serve and die with it.
 */
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/Beep.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/widgets/modListColours.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace qv {

QLabel* AsValueBox(QLabel* label)
{
    label->setFrameShape(QFrame::Box);
    // Text height plus both frame edges and 4 pixels of air: a 16 pixel font with a 1 pixel frame
    // gives 22.
    label->setMinimumHeight(label->fontMetrics().height() + 2 * label->frameWidth() + 4);
    return label;
}

QWidget* ScrollingPage(QWidget* page)
{
    auto* area = new QScrollArea;
    // The page's name is read once, so it has to be set before this call.
    area->setObjectName(page->objectName() + QStringLiteral("_Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The scroll area becomes the page's owner from here; the area itself has no parent until the
    // caller places it.
    area->setWidget(page);
    return area;
}

// The minimum width only ever grows: a text of 80 pixels asks for 94, but a box already at 120
// stays there.
void WideEnoughFor(QLineEdit* box, const QString& longest)
{
    // The text, the box's inner margins and its frame.
    box->setMinimumWidth(qMax(box->minimumWidth(), box->fontMetrics().horizontalAdvance(longest) + 14));
}

void WideEnoughFor(QComboBox* box, const QString& longest)
{
    // The text with the margins of its edit field, the arrow and the frame.
    QStyleOptionComboBox o;
    o.initFrom(box);
    o.editable = box->isEditable();
    o.frame = box->hasFrame();
    const QSize text(box->fontMetrics().horizontalAdvance(longest) + 8, box->fontMetrics().height());
    // The style adds the arrow and frame itself, so the result follows the platform's look instead
    // of a fixed allowance.
    const int need = box->style()->sizeFromContents(QStyle::CT_ComboBox, &o, text, box).width();
    box->setMinimumWidth(qMax(box->minimumWidth(), need));
}


void Set_Font(QWidget* screen, const QString& fontName)
{
    trap(QStringLiteral("basShared"), QStringLiteral("Set_Font"), [&] {
        if (fontName.trimmed().isEmpty())
            return;
        QFont f = screen->font();
        f.setFamily(fontName);
        screen->setFont(f);
        // Each child's own font is copied and only the family changed, so sizes and bold type set
        // on single controls survive.
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            QFont cf = w->font();
            cf.setFamily(fontName);
            w->setFont(cf);
        }
    });
}

void SetFormStyle(QWidget* screen)
{
    screen->setWindowIcon(QApplication::windowIcon());
}

// With show true nothing happens; with false the tips are erased, and a later call with true does
// not bring them back.
void SetToolTip(bool show, QWidget* screen)
{
    trap(QStringLiteral("basShared"), QStringLiteral("SetToolTip"), [&] {
        if (show)
            return;
        for (QWidget* w : screen->findChildren<QWidget*>())
            w->setToolTip(QString());
    });
}

void FlashNoPrevious(QLabel* label)
{
    trap(QStringLiteral("basShared"), QStringLiteral("FlashNoPrevious"), [&] {
        // Five rounds of on and off, ending hidden. repaint() draws at once instead of waiting for
        // the event loop, and the call returns only after the last wait.
        for (int k = 0; k < 5; ++k) {
            label->setVisible(true);
            label->repaint();
            Clock::wait(100);
            label->setVisible(false);
            label->repaint();
            Clock::wait(100);
        }
    });
}

namespace {
// Measures each entry in the given font; an empty list gives 0, so callers are left with just
// their margin.
int widestEntry(QComboBox* cbo, const QFont& font)
{
    const QFontMetrics fm(font);
    int w = 0;
    for (int k = 0; k < cbo->count(); ++k)
        w = qMax(w, fm.horizontalAdvance(cbo->itemText(k)));
    return w;
}
} // namespace

QDateEdit* DatePickerBox(const QString& name)
{
    auto* d = new TypedDateBox;
    d->setObjectName(name);
    return d;
}

namespace {
namespace controlutils {

// Tells a day the user sets in the date box itself from one the program sets:
// a change made while the box handles one of its own keys, a turn of the wheel
// or the focus leaving it (a typed date is taken then) is the user's.
class DateKeysWatch : public QObject {
public:
    explicit DateKeysWatch(QDateEdit* box) : QObject(box) { box->installEventFilter(this); }
    // True once per change the user made; the mark is spent by reading it.
    bool takeUsersChange()
    {
        // Reading clears the mark, so one key press cannot vouch for a second change made by the
        // program in the same turn of the loop.
        const bool was = m_user;
        m_user = false;
        return was;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::FocusOut:
            // The filter runs before the box handles the event, so the mark is already set when
            // dateChanged arrives.
            m_user = true;
            // Whatever the event does is done when the loop comes round.
            QTimer::singleShot(0, this, [this] { m_user = false; });
            break;
        default:
            break;
        }
        // The event is only observed; returning true would keep it from the box.
        return false;
    }

private:
    bool m_user = false;
};

} // namespace controlutils
} // namespace

// Both the calendar and the box lead to chosen(), and the connections end when context is
// destroyed.
void onCalendarChoice(QDateEdit* box, QObject* context, const std::function<void()>& chosen)
{
    QCalendarWidget* calendar = box->calendarWidget();
    QObject::connect(calendar, &QCalendarWidget::clicked, context, [chosen] { chosen(); });
    QObject::connect(calendar, &QCalendarWidget::activated, context, [chosen] { chosen(); });
    // A day typed into the box counts when it is complete (Enter, or leaving
    // the box), not at every digit; a day stepped with the arrow keys or the
    // wheel counts at once. A day the program puts into the box counts never.
    box->setKeyboardTracking(false);
    auto* keys = new controlutils::DateKeysWatch(box);
    // The mark is read first in the test, so it is spent even when the visible calendar makes this
    // handler return.
    QObject::connect(box, &QDateEdit::dateChanged, context, [box, keys, chosen] {
        // The calendar's own choice is counted by its click above.
        if (!keys->takeUsersChange() || box->calendarWidget()->isVisible())
            return;
        chosen();
    });
}

QLineEdit* TimeBox(const QString& name)
{
    auto* t = new QLineEdit;
    t->setObjectName(name);
    t->setInputMask(QStringLiteral("99:99;_"));
    t->setMaximumWidth(60);
    return t;
}

// The text is cleared with the mask off and the same mask put back, which leaves blank places
// whatever mask the box has.
void EmptyTimeBox(QLineEdit* box)
{
    const QString mask = box->inputMask();
    box->setInputMask(QString());
    box->clear();
    box->setInputMask(mask);
}

void ShowTimeInBox(QLineEdit* box, const QDateTime& when)
{
    const QString t = Format(when.time(), QStringLiteral("hh:mm"));
    // Midnight stands for "no time given", so it shows as an empty box and not as 00:00.
    if (t == QLatin1String("00:00"))
        EmptyTimeBox(box);
    else
        box->setText(t);
}

bool SetComboDropWidth(QComboBox* cbo)
{
    bool ok = false;
    trap(QStringLiteral("basShared"), QStringLiteral("SetComboDropWidth"), [&] {
        const QWidget* screen = cbo->window();
        // The margin alone makes this at least 30, so a false result means the assignment to ok
        // was not reached.
        const int px = widestEntry(cbo, screen ? screen->font() : cbo->font()) + 30;
        cbo->view()->setMinimumWidth(px);
        ok = px > 0;
    });
    return ok;
}

void modComboWidth::SetComboDropWidth(QComboBox* cbo, QWidget* measuredOn)
{
    trap(QStringLiteral("modComboWidth"), QStringLiteral("SetComboDropWidth"), [&] {
        // Worked out in twips with a margin of 400, then rounded to the nearest pixel by adding
        // half a pixel before dividing. At 15 twips to the pixel, 100 pixels of text give 1900
        // twips and 127 pixels.
        const int twips = widestEntry(cbo, measuredOn ? measuredOn->font() : cbo->font()) * FlexGrid::TwipsPerPixel + 400;
        cbo->view()->setMinimumWidth((twips + FlexGrid::TwipsPerPixel / 2) / FlexGrid::TwipsPerPixel);
    });
}

void SetComboDropHeight(QComboBox* cbo, int entries)
{
    // A count of zero or less still leaves one row visible.
    trap(QStringLiteral("basShared"), QStringLiteral("SetComboDropHeight"),
         [&] { cbo->setMaxVisibleItems(qMax(1, entries)); });
}

void FitListHeight(QListWidget* lst)
{
    trap(QStringLiteral("basShared"), QStringLiteral("FitListHeight"), [&] {
        if (lst->count() == 0)
            return;
        const int item = qMax(lst->sizeHintForRow(0), QFontMetrics(lst->font()).height());
        // One row more than there are entries, plus the frame: three entries of 20 pixels with a 1
        // pixel frame give 82. An empty list keeps its height, as it has no row to measure.
        lst->setFixedHeight(item * (lst->count() + 1) + 2 * lst->frameWidth());
    });
}

QString QueryCombo(QComboBox* cbo)
{
    QString out;
    trap(QStringLiteral("basShared"), QStringLiteral("QueryCombo"), [&] {
        // The match covers the whole text and ignores case, so a typed "smith" returns the list's
        // own spelling "Smith"; without a match the result is empty.
        const int k = cbo->findText(cbo->currentText(), Qt::MatchFixedString);
        if (k >= 0)
            out = cbo->itemText(k);
    });
    return out;
}

// Returns 0 when the text has been completed here and the key must be swallowed, otherwise the key
// unchanged for the line edit to handle. With the entries "Glucose" and "Glycerol", "Gl" plus "y"
// finds the second, shows "Glycerol" and selects "cerol".
int AutoComplete(QComboBox* cbo, int keyAscii, bool upper)
{
    int result = keyAscii;
    trap(QStringLiteral("basShared"), QStringLiteral("AutoComplete"), [&] {
        if (keyAscii == 8 || keyAscii == 13)
            return;
        QLineEdit* le = cbo->lineEdit();
        if (!le)
            return;
        const QString text = le->text();
        // The selection is usually the tail completed last time; starting from its beginning lets
        // the next character replace it.
        const int caret = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
        const int selLen = le->hasSelectedText() ? int(le->selectedText().size()) : 0;
        const char32_t u = char32_t(keyAscii);
        QString ch = QString::fromUcs4(&u, 1);
        if (upper)
            ch = ch.toUpper();
        const QString typed = text.left(caret) + ch + text.mid(caret + selLen);
        int found = -1;
        for (int k = 0; k < cbo->count(); ++k)
            if (cbo->itemText(k).startsWith(typed, Qt::CaseInsensitive)) {
                found = k;
                break;
            }
        // Without a match, everything from the caret on is selected and the key passes through, so
        // it overwrites the old tail: "x" after "Gly" in "Glycerol" leaves "Glyx".
        if (found < 0) {
            le->setText(text);
            le->setSelection(caret, int(text.size()) - caret);
            return;
        }
        const QString rest = cbo->itemText(found).mid(typed.size());
        le->setText(typed + rest);
        le->setSelection(int(typed.size()), int(rest.size()));
        result = 0;
    });
    return result;
}

namespace {

// Runs a key handler that may change or swallow the typed character.
class KeyHandler : public QObject {
public:
    KeyHandler(QObject* parent, std::function<int(int)> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // m_busy lets the replacement key sent below reach the widget; filtering it again could
        // repeat without end.
        if (e->type() != QEvent::KeyPress || m_busy)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        int code = 0;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            code = 13;
        else if (ke->key() == Qt::Key_Backspace)
            code = 8;
        else if (ke->text().size() == 1 && ke->text()[0].isPrint())
            code = ke->text()[0].unicode();
        else
            return false; // navigation and editing keys are not filtered
        // The handler's answer decides: the same code lets the original event through, 0 swallows
        // it, 9 becomes a Tab, and another code is sent as a new key press.
        const int kept = m_fn(code);
        if (kept == code)
            return false;
        if (kept == 0)
            return true;
        m_busy = true;
        if (kept == 9) {
            if (auto* w = qobject_cast<QWidget*>(o)) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &tab);
            }
        } else {
            // Carries the changed character as its text, for instance "Y" when a "y" was typed;
            // only Enter needs a real key code.
            QKeyEvent again(QEvent::KeyPress, kept == 13 ? Qt::Key_Return : 0, ke->modifiers(),
                            QString(QChar(char16_t(kept))));
            QCoreApplication::sendEvent(o, &again);
        }
        m_busy = false;
        return true;
    }

private:
    std::function<int(int)> m_fn;
    bool m_busy = false;
};

// Letters, digits, space and the listed signs and accented letters. The apostrophe is left out on
// purpose of class 3; class 6 adds it.
bool inClass3(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ')
        return true;
    static const QString signs = QStringLiteral(".:/;\\->()<@%!+^~,?=*#\"`");
    static const QString accented = QString::fromUtf8("Ç´ÃÁÂÈÉÊÌÍÎÒÓÔÕÙÚÛÜàáâãçèéêìíîòóôõöùúûüÆæ");
    return signs.contains(QChar(c)) || accented.contains(QChar(c));
}

} // namespace

void installAutoComplete(QComboBox* cbo, bool upper)
{
    // Only an editable combo box has a line edit, so make it editable before calling this.
    if (!cbo->lineEdit())
        return;
    cbo->lineEdit()->installEventFilter(
        new KeyHandler(cbo, [cbo, upper](int key) { return AutoComplete(cbo, key, upper); }));
}

void CycleControlValue(const QStringList& values, QWidget* ctl)
{
    trap(QStringLiteral("basShared"), QStringLiteral("CycleControlValue"), [&] {
        auto* le = qobject_cast<QLineEdit*>(ctl);
        auto* lbl = qobject_cast<QLabel*>(ctl);
        auto* grid = qobject_cast<FlexGrid*>(ctl);
        QString v;
        if (le)
            v = le->text();
        else if (lbl)
            v = lbl->text();
        else if (grid)
            v = grid->text();
        // Two codes may share a text: the step goes on from the entry the
        // control was set to, so the entries after the first of that text are
        // reached too.
        const int row = grid ? grid->row() : -1, col = grid ? grid->col() : -1;
        const int shown = ShownEntryOf(
            int(values.size()), [&](int k) { return values[k].compare(v, Qt::CaseInsensitive) == 0; },
            [](int) { return true; }, SteppedEntry(ctl, row, col));
        // A text that is not in the list is left as it is.
        if (shown < 0)
            return;
        const int next = NextEntryOf(int(values.size()), shown);
        v = values[next];
        SetSteppedEntry(ctl, next, row, col);
        if (le)
            le->setText(v);
        else if (lbl)
            lbl->setText(v);
        else if (grid)
            grid->setText(v);
    });
}

// Returns the code to keep, or 0 with a beep for a refused one. In class 2, "n" (110) comes back
// as "N" (78), which makes KeyHandler send a new key; in class 5, "a" gives 0.
int FilterKeyAscii(int keyAscii, int characterClass, bool enterIsTab)
{
    // Enter and Backspace are settled before the classes, so no class can refuse them.
    if (keyAscii == 13)
        return enterIsTab ? 9 : 13;
    if (keyAscii == 8)
        return 8;
    // Codes outside the 16-bit range become 0, which no class accepts.
    const char16_t c = keyAscii > 0 && keyAscii < 0x10000 ? char16_t(keyAscii) : 0;
    auto letter = [&] { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    auto digit = [&] { return c >= u'0' && c <= u'9'; };
    int out = 0;
    switch (characterClass) {
    case 0:
        if (digit() || c == u'.' || c == u'-' || c == u'<' || c == u'>')
            out = keyAscii;
        break;
    case 1:
        if (letter() || c == u' ' || c == u'-')
            out = keyAscii;
        break;
    case 2:
        if (c == u'Y' || c == u'y' || c == u'N' || c == u'n')
            out = QChar(c).toUpper().unicode();
        break;
    case 3:
        if (inClass3(c))
            out = keyAscii;
        break;
    case 4:
        if (letter() || (c >= u'1' && c <= u'9') || c == u' ' || c == u'.' || c == u'\'')
            out = keyAscii;
        break;
    case 5:
        if (digit())
            out = keyAscii;
        break;
    case 6:
        if (inClass3(c) || c == u'\'')
            out = keyAscii;
        break;
    // An unknown class accepts no character, so each one beeps.
    default:
        break;
    }
    if (out == 0)
        Beep();
    return out;
}

void installKeyFilter(QLineEdit* box, int characterClass, bool enterIsTab)
{
    box->installEventFilter(new KeyHandler(box, [=](int key) { return FilterKeyAscii(key, characterClass, enterIsTab); }));
}


HeldRepeat::HeldRepeat(QPushButton* button, std::function<void()> step) : QObject(button), m_step(std::move(step))
{
    connect(button, &QPushButton::pressed, this, &HeldRepeat::press);
    connect(button, &QPushButton::released, this, &HeldRepeat::release);
    connect(&m_slow, &ClockTimer::timeout, this, &HeldRepeat::tick);
    connect(&m_fast, &ClockTimer::timeout, this, &HeldRepeat::tick);
}

// The first step comes at once, so a short click gives exactly one; the repeats start from the
// slow timer.
void HeldRepeat::press()
{
    m_repeats = 0;
    m_step();
    m_slow.start();
}

void HeldRepeat::release()
{
    // Either timer may be running, depending on how long the button was held, so both are stopped.
    m_slow.stop();
    m_fast.stop();
}

void HeldRepeat::tick()
{
    ++m_repeats;
    m_step();
    // The fifth repeat changes to the fast timer: the press gives step 1, slow ticks give steps 2
    // to 6, and the fast timer gives the rest. The count passes 5 once per press, so the change
    // happens once.
    if (m_repeats == 5) {
        m_slow.stop();
        m_fast.start();
    }
}

} // namespace qv

#include "moc_ControlUtils.cpp"
