/*
 * Builds a report as a list of text runs, then turns the list into a rich text document. Text is
 * written in the current look, which stays in force until changed, so call order matters. Column
 * helpers pad with blanks, which relies on a fixed-width font.
 */
#include "microreports/ReportWriter.h"
#include "frame/core/Colours.h"
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace qv {

void ReportWriter::plainBlack()
{
    m_look.bold = false;
    m_look.italic = false;
    m_look.underline = false;
    m_look.colour = 0;
}

void ReportWriter::write(const QString& text)
{
    if (text.isEmpty())
        return;
    // Neighbouring runs always differ in look: "A" then "B" in one look gives the single run "AB".
    if (!m_runs.isEmpty()) {
        ReportRun& last = m_runs.last();
        if (last.size == m_look.size && last.bold == m_look.bold && last.italic == m_look.italic &&
            last.underline == m_look.underline && last.colour == m_look.colour) {
            last.text += text;
            return;
        }
    }
    ReportRun r = m_look;
    r.text = text;
    m_runs.append(r);
}

void ReportWriter::AddFormattedText(const QString& text, double size, bool bold, bool italic, bool underline,
                                    qint32 colour)
{
    // This look outlasts the call, so a later plain write inherits it.
    m_look.size = size;
    m_look.bold = bold;
    m_look.italic = italic;
    m_look.underline = underline;
    m_look.colour = colour;
    write(text);
}

QString PadColumn(const QString& text, int width, int align)
{
    QString t = text;
    return PadText(t, width, QString(), align);
}

QString PadResult(const QString& text, int width)
{
    // At width 5, six characters gain a blank, but exactly five get none.
    return text.size() > width ? text + QLatin1Char(' ') : PadColumn(text, width);
}

void RenderReport(const QList<ReportRun>& runs, QTextDocument& doc)
{
    doc.clear();
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(ReportWriter::BoxSize);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    for (const ReportRun& r : runs) {
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Courier New")});
        // Keeps columns aligned if Courier New is missing.
        f.setFontStyleHint(QFont::Monospace);
        f.setFontPointSize(r.size);
        f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(r.italic);
        f.setFontUnderline(r.underline);
        f.setForeground(StoredColour::fromValue(r.colour).toQColor());
        // Inserting advances the cursor, keeping runs in order.
        c.insertText(r.text, f);
    }
}

} // namespace qv
