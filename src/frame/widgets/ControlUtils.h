#pragma once
// Small procedures that give the screens a common behaviour: the user's font,
// the program icon, tool tips switched off, a blinking label, combo and list
// box sizes, type-ahead in combo boxes, values cycled by clicks and the key
// filter of the text boxes, and move buttons that repeat while held.
#include "frame/core/ClockTimer.h"
#include <QDateTime>
#include <QObject>
#include <functional>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace qv {

// Gives a control the name its screen, the key habits and the tests know it by.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// The user's font (option FONT) on the screen and every control on it; an
// empty name changes nothing.
void Set_Font(QWidget* screen, const QString& fontName);
// A page that scrolls when the window is smaller than the page needs, so that
// a screen fits a small display; the page keeps its name and its controls.
QWidget* ScrollingPage(QWidget* page);
// Frames a label as a box, for a value the screen fills (a host code, a
// total, a bar code read by a click): as tall as a line of its text, empty or
// squeezed by the screen's height, so its caption never stands beside
// nothing. Returns the label.
QLabel* AsValueBox(QLabel* label);
// Keeps a box at least wide enough to show the given text whole.
void WideEnoughFor(QLineEdit* box, const QString& longest);
void WideEnoughFor(QComboBox* box, const QString& longest);
// The program's icon on the screen.
void SetFormStyle(QWidget* screen);
// show false: removes the tool tip of every control on the screen.
void SetToolTip(bool show, QWidget* screen);
// Blinks the label five times (0.1 s on, 0.1 s off); it ends hidden.
void FlashNoPrevious(QLabel* label);

// The date and time boxes of the sample screens, named: a date picker with a
// calendar, shown as dd/MM/yyyy, that stores a typed date as typed or refuses
// it (`TypedDateBox`), and a time box typed as 99:99.
QDateEdit* DatePickerBox(const QString& name);
QLineEdit* TimeBox(const QString& name);
// Runs `chosen` (while `context` lives) when the user chooses a day: in the box's drop-down calendar by
// a click or by Enter after moving with the keys (moving chooses nothing until Enter); in the box itself
// a day typed once it is finished (Enter, or leaving the box) and a day stepped with the arrow keys or the
// wheel. The box holds the chosen day by then. A day the program sets runs nothing; nor do typed digits.
void onCalendarChoice(QDateEdit* box, QObject* context, const std::function<void()>& chosen);
// Empties a time box, its mask kept.
void EmptyTimeBox(QLineEdit* box);
// The time of day as hh:mm in the box; midnight (no time kept) empties it.
void ShowTimeInBox(QLineEdit* box, const QDateTime& when);

// Drop-down width: the widest entry in the parent screen's font, plus 30
// pixels. True when a width was set.
bool SetComboDropWidth(QComboBox* cbo);
namespace modComboWidth {
// Drop-down width: the widest entry measured in the given screen's font, plus
// 400 twips.
void SetComboDropWidth(QComboBox* cbo, QWidget* measuredOn);
}
// The drop-down shows that many entries.
void SetComboDropHeight(QComboBox* cbo, int entries);
// A list box as tall as its entries plus one.
void FitListHeight(QListWidget* lst);
// The entry that matches the combo box's text exactly, ignoring case, as the
// list spells it; empty when there is none.
QString QueryCombo(QComboBox* cbo);
// Type-ahead in an editable combo box; returns the key to pass on (0 =
// handled). upper: the typed character is upper-cased.
int AutoComplete(QComboBox* cbo, int keyAscii, bool upper);
// Calls AutoComplete for every character typed into the combo box.
void installAutoComplete(QComboBox* cbo, bool upper);

// The control's value (a text box, a label or the current cell of a grid)
// moves to the next of the texts (compared without regard to case), after the
// last back to the first; a value not in the list stays. Texts that appear
// twice are stepped as the colour lists are (the entry the control was set to
// counts), so every entry is reached.
void CycleControlValue(const QStringList& values, QWidget* ctl);

// The key filter of the text boxes: returns the character to keep, 0 to
// reject it (with a beep). Enter (13) gives Tab (9) when enterIsTab; Backspace
// (8) always passes. Classes:
//   0 digits . - < >        1 letters, space, -        2 Y and N, upper-cased
//   3 letters, digits, space, most signs and the accented letters (no ')
//   4 letters, digits 1-9, space, . '    5 digits     6 class 3 and '
int FilterKeyAscii(int keyAscii, int characterClass, bool enterIsTab);
// Applies FilterKeyAscii to every key typed into the box.
void installKeyFilter(QLineEdit* box, int characterClass, bool enterIsTab);

// A move button held down: one move at the press, then one every 250 ms, and
// every 100 ms from the sixth repeat, until it is released.
class HeldRepeat : public QObject {
    Q_OBJECT
public:
    HeldRepeat(QPushButton* button, std::function<void()> step);
    int repeats() const { return m_repeats; }

private:
    void press();
    void release();
    void tick();

    std::function<void()> m_step;
    ClockTimer m_slow{250};
    ClockTimer m_fast{100};
    int m_repeats = 0;
};

} // namespace qv
