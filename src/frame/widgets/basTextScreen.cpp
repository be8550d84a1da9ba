// Report pieces written into a rich text box or on the printer.
#include "frame/core/Colours.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basTextScreen.h"
#include <QTextCharFormat>
#include <QTextEdit>

namespace qv {

void AddFormattedText(QTextEdit* box, const QString& text, double size, bool bold, bool italic, bool underline,
                      qint32 colour)
{
    // Starting from the format at the insertion point keeps what is not set below, such as the
    // font family.
    QTextCharFormat f = box->currentCharFormat();
    // A size of 0 or less leaves the current size as it is.
    if (size > 0)
        f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setForeground(StoredColour::fromValue(colour).toQColor());
    box->setCurrentCharFormat(f);
    QString t = text;
    // "a\r\nb" goes in as "a\nb"; a carriage return on its own is left in the text.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box->insertPlainText(t);
}

void PrintFormattedText(const QString& text, double size, bool bold, bool italic, bool underline, qint32 colour,
                        PrintEnd end)
{
    LinePrinter& p = Printer();
    // The settings go to the printer ahead of the text because they act on what is printed after
    // them.
    p.setFontSize(size);
    p.setFontBold(bold);
    p.setFontItalic(italic);
    p.setFontUnderline(underline);
    p.setForeColor(StoredColour::fromValue(colour).toQColor());
    if (end == PrintEnd::EndLine)
        p.printLine(text);
    else
        p.print(text);
}

} // namespace qv
