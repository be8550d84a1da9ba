#include "frame/widgets/TypedText.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace qv {

namespace typedtext {

bool isControl(QChar c, bool keepLayout)
{
    if (c.category() != QChar::Other_Control)
        return false;
    return !(keepLayout && (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')));
}

bool hasControl(const QString& text, bool keepLayout)
{
    return std::any_of(text.cbegin(), text.cend(), [keepLayout](QChar c) { return isControl(c, keepLayout); });
}

// The box's own text edits, not those of a date or number spinner.
bool isTextBox(const QLineEdit* box)
{
    return !qobject_cast<const QAbstractSpinBox*>(box->parentWidget());
}

void guardLineEdit(QLineEdit* box)
{
    static const char* const guarded = "qvTypedTextGuarded";
    if (box->property(guarded).toBool() || !isTextBox(box))
        return;
    box->setProperty(guarded, true);
    // textEdited comes only from the user's own typing, pasting and dropping.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        if (!hasControl(text, false))
            return;
        const int cursor = box->cursorPosition();
        int before = 0;
        for (int i = 0; i < cursor && i < text.size(); ++i)
            before += isControl(text[i], false) ? 1 : 0;
        box->setText(withoutControlCharacters(text));
        box->setCursorPosition(cursor - before);
    });
}

// The multi-line box an event on it or on its viewport belongs to.
QWidget* multiLineBox(QObject* o)
{
    for (QObject* p = o; p; p = p->parent()) {
        if (qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QTextEdit*>(p))
            return static_cast<QWidget*>(p);
        if (p != o)
            break; // the viewport's parent only
    }
    return nullptr;
}

QTextDocument* documentOf(QWidget* box)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->document();
    return static_cast<QTextEdit*>(box)->document();
}

// Removes the control characters a paste or a drop left in the document,
// last first so that the places found stay true.
void cleanDocument(QWidget* box)
{
    QTextDocument* doc = documentOf(box);
    if (!hasControl(doc->toRawText(), true))
        return;
    const QString raw = doc->toRawText();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (qsizetype i = raw.size() - 1; i >= 0; --i)
        if (isControl(raw[i], true)) {
            cursor.setPosition(int(i));
            cursor.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    cursor.endEditBlock();
}

// The user's ways of putting outside text into a multi-line box. (Typed keys
// carry no control character there: the box refuses them itself.)
bool bringsText(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste);
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}

class Watcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto* box = qobject_cast<QLineEdit*>(o))
                guardLineEdit(box);
            return false;
        }
        if (m_busy || !bringsText(e))
            return false;
        QWidget* box = multiLineBox(o);
        if (!box)
            return false;
        // The box handles the event as usual; what it took in is cleaned after.
        m_busy = true;
        QCoreApplication::sendEvent(o, e);
        m_busy = false;
        cleanDocument(box);
        return true;
    }

private:
    bool m_busy = false;
};

} // namespace typedtext

QString withoutControlCharacters(const QString& text, bool keepLayout)
{
    if (!typedtext::hasControl(text, keepLayout))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!typedtext::isControl(c, keepLayout))
            out += c;
    return out;
}

void guardTypedText()
{
    static typedtext::Watcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new typedtext::Watcher(qApp);
    qApp->installEventFilter(watcher);
    // Boxes polished before the watcher began (the main window's).
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QLineEdit*>(w))
            typedtext::guardLineEdit(box);
}

} // namespace qv
