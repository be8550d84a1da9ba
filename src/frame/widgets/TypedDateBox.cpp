/*
 * Lets a date be typed digit by digit without QDateEdit judging each keystroke. The first digit,
 * "/" or Backspace copies the date into three text sections, which are edited and drawn here while
 * m_typing is set; otherwise QDateEdit works as usual. Typing ends in finishTyping, which sets the
 * date or restores the earlier one with a message, or in dropTyping, which restores it silently.
 * Whatever acts on the date, such as a shortcut or the wheel, has to end typing first, since only
 * then do the sections become the date.
 */
#include "frame/widgets/TypedDateBox.h"

#include "frame/widgets/basBoxes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace qv {

namespace typeddatebox {

constexpr int kWidth[3] = {2, 2, 4};

// Keypad digits carry KeypadModifier and still count as typing; with Ctrl, Alt or Meta held the
// key is a command.
bool plainKey(const QKeyEvent* k)
{
    return (k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

bool digitKey(const QKeyEvent* k)
{
    const QString t = k->text();
    return plainKey(k) && t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
}

bool separatorKey(const QKeyEvent* k)
{
    return plainKey(k) && k->text() == QLatin1String("/");
}

bool backspaceKey(const QKeyEvent* k)
{
    return plainKey(k) && k->key() == Qt::Key_Backspace;
}

// An empty section is no number, so a date with a section left blank fails here.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

} // namespace typeddatebox

TypedDateBox::TypedDateBox(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

TypedDateBox::TypedDateBox(const QDate& date, QWidget* parent) : TypedDateBox(parent)
{
    setDate(date);
}

QString TypedDateBox::typedText() const
{
    return m_parts[0] + QLatin1Char('/') + m_parts[1] + QLatin1Char('/') + m_parts[2];
}

void TypedDateBox::startTyping()
{
    const QDate d = date();
    m_before = d;
    m_parts[0] = d.toString(QStringLiteral("dd"));
    m_parts[1] = d.toString(QStringLiteral("MM"));
    m_parts[2] = d.toString(QStringLiteral("yyyy"));
    m_section = std::clamp(currentSectionIndex(), 0, 2);
    // The first digit then replaces the section's old text instead of adding to it.
    m_fresh = true;
    m_moved = false;
    m_typing = true;
}

void TypedDateBox::typeDigit(QChar digit)
{
    using namespace typeddatebox;
    if (!m_typing)
        startTyping();
    QString& part = m_parts[m_section];
    if (m_fresh)
        part = digit;
    else if (part.size() < kWidth[m_section])
        part += digit;
    else
        return; // the year is whole; nothing more goes into it
    m_fresh = false;
    m_moved = false;
    // A day above 3 or a month above 1 cannot take a second digit.
    const bool whole = part.size() == kWidth[m_section] || (m_section == 0 && part.size() == 1 && digit > QLatin1Char('3'))
                       || (m_section == 1 && part.size() == 1 && digit > QLatin1Char('1'));
    // From the day, "4" moves to the month, "1" waits, "12" moves to the year, and the year's
    // fourth digit ends typing.
    if (whole && m_section < 2) {
        ++m_section;
        m_fresh = true;
        m_moved = true;
    }
    showTyped();
    if (whole && m_section == 2 && !m_fresh)
        finishTyping();
}

void TypedDateBox::typeSeparator()
{
    if (!m_typing)
        startTyping();
    // After "4" the box is in the month already, so "4/" stays there; without this check it would
    // skip to the year. A second "/" does move on.
    if (m_moved) {
        // The section was full and the box moved on already: the "/" is that move.
        m_moved = false;
        return;
    }
    if (m_section < 2) {
        ++m_section;
        m_fresh = true;
    }
    showTyped();
}

void TypedDateBox::backspace()
{
    if (!m_typing) {
        startTyping();
        // The current section loses its own last digit, "03" becoming "0", instead of the step
        // back that a fresh section takes.
        m_fresh = false;
    }
    // Right after "12" has moved on to the month, this goes back and leaves "1" in the day.
    if ((m_fresh || m_parts[m_section].isEmpty()) && m_section > 0)
        --m_section;
    m_fresh = false;
    m_moved = false;
    m_parts[m_section].chop(1);
    showTyped();
}

void TypedDateBox::showTyped()
{
    setCurrentSectionIndex(m_section);
    QLineEdit* edit = lineEdit();
    edit->setText(typedText());
    // Sections may be shorter than their full width: in "4/12/" the year starts at 2 + 3 = 5.
    int start = 0;
    for (int i = 0; i < m_section; ++i)
        start += int(m_parts[i].size()) + 1;
    if (m_fresh)
        edit->setSelection(start, int(m_parts[m_section].size()));
    else
        edit->setCursorPosition(start + int(m_parts[m_section].size()));
}

void TypedDateBox::finishTyping()
{
    using namespace typeddatebox;
    if (!m_typing)
        return;
    const QString typed = typedText();
    // Cleared first, so that validate hands the new text to QDateEdit again and a focus loss
    // caused by the message finds nothing left to finish.
    m_typing = false;
    m_moved = false;
    QDate d;
    // One digit will do for day and month, but the year needs four: "4/12/24" is refused here, and
    // 31/02/2024 by QDate.
    if (allDigits(m_parts[0]) && allDigits(m_parts[1]) && allDigits(m_parts[2]) && m_parts[2].size() == 4)
        d = QDate(m_parts[2].toInt(), m_parts[1].toInt(), m_parts[0].toInt());
    if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
        setDate(d);
        setCurrentSectionIndex(m_section);
        return;
    }
    setDate(m_before);
    setCurrentSectionIndex(0);
    iMsg(QStringLiteral("%1 is not a date").arg(typed), vbExclamation);
}

void TypedDateBox::dropTyping()
{
    if (!m_typing)
        return;
    m_typing = false;
    m_moved = false;
    setDate(m_before);
}

void TypedDateBox::keyPressEvent(QKeyEvent* event)
{
    using namespace typeddatebox;
    if (!isReadOnly()) {
        if (digitKey(event)) {
            typeDigit(event->text().at(0));
            event->accept();
            return;
        }
        if (separatorKey(event)) {
            typeSeparator();
            event->accept();
            return;
        }
        if (backspaceKey(event)) {
            backspace();
            event->accept();
            return;
        }
    }
    // Any other key finds typing ended, so an arrow key steps from the typed date.
    if (event->key() == Qt::Key_Escape)
        dropTyping();
    else
        finishTyping();
    QDateEdit::keyPressEvent(event);
}

bool TypedDateBox::event(QEvent* event)
{
    using namespace typeddatebox;
    if (m_typing) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // A shortcut (Alt+S on a Save button) acts on the typed date.
            const auto* k = static_cast<QKeyEvent*>(event);
            if (!digitKey(k) && !separatorKey(k) && !backspaceKey(k) && k->key() != Qt::Key_Escape)
                finishTyping();
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // QWidget::event turns Tab into a focus move before keyPressEvent could see it.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                finishTyping();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            finishTyping();
            break;
        default:
            break;
        }
    }
    return QDateEdit::event(event);
}

void TypedDateBox::focusOutEvent(QFocusEvent* event)
{
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

QValidator::State TypedDateBox::validate(QString& input, int& pos) const
{
    // The typed sections are the box's to judge when typing ends.
    if (m_typing)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void TypedDateBox::fixup(QString& input) const
{
    // QDateEdit could otherwise rewrite half-typed text such as "4/1/".
    if (!m_typing)
        QDateEdit::fixup(input);
}

} // namespace qv
