#pragma once
// The date box of the sample screens and of every period chooser
// (`DatePickerBox` makes them): a date shown as dd/MM/yyyy with a drop-down
// calendar, whose typing this class takes over from the toolkit's.
//
// The toolkit's own date box changes what is typed: after two digits of the
// day it moves to the month by itself, and a "/" typed then skips the month as
// well ("15/11/2026" became 15/12/2026); a day the month does not have became
// the month's last (29021900 -> 28/02/1900) or the typing was dropped
// ("31/04/2020" left 31/12/2026). Here:
// - digits fill the section being typed; a full section (two digits of a day
//   or month, one that no second digit could complete, four of a year) moves
//   on to the next, and a "/" typed right after that move is the same move,
//   not a second one; a "/" after a shorter section moves on one section;
// - a section typed into starts afresh; the sections not typed keep their
//   day, month or year (typing "15" and Tab changes the day only);
// - the box takes the date when the year is typed in full, or when typing
//   ends (Tab, Enter, another key, a shortcut, the focus leaving) with every
//   section whole; a typed text that is not a date is refused with one
//   sentence ("31/04/2020 is not a date") and the box goes back to the date it
//   held before the typing. Escape drops the typing without a word.
// While typing, `date()` still answers the date held before it.
#include <QDate>
#include <QDateEdit>

namespace qv {

class TypedDateBox : public QDateEdit {
public:
    explicit TypedDateBox(QWidget* parent = nullptr);
    explicit TypedDateBox(const QDate& date, QWidget* parent = nullptr);

    // True while typed sections wait to be taken.
    bool typing() const { return m_typing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    void startTyping();
    void typeDigit(QChar digit);
    void typeSeparator();
    void backspace();
    void showTyped();
    // Takes the typed date or refuses it; nothing when not typing.
    void finishTyping();
    void dropTyping();
    QString typedText() const;

    bool m_typing = false;
    bool m_moved = false; // the last digit completed a section and moved on
    bool m_fresh = false; // the current section's next digit replaces it
    int m_section = 0;    // 0 day, 1 month, 2 year
    QString m_parts[3];
    QDate m_before;
};

} // namespace qv
