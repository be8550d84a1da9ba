#pragma once
// The microbiology report as it is composed: runs of text, each in the look
// that was current when it was written. The setters change only the look they
// name and text written after keeps the rest (as a rich text box does);
// AddFormattedText sets the whole look. The runs are shown in the
// report box, printed as a document or read as plain text.
#include "frame/core/basText.h"
#include <QList>

class QTextDocument;

namespace qv {

class ReportWriter {
public:
    // The report box's own font size: Courier New 9.75 point, plain black.
    static constexpr double BoxSize = 9.75;

    void setSize(double size) { m_look.size = size; }
    void setBold(bool on) { m_look.bold = on; }
    void setItalic(bool on) { m_look.italic = on; }
    void setUnderline(bool on) { m_look.underline = on; }
    void setColour(qint32 colour) { m_look.colour = colour; }
    // Plain black: no bold, italic or underline; the size stays.
    void plainBlack();

    void write(const QString& text);
    void AddFormattedText(const QString& text, double size, bool bold, bool italic, bool underline, qint32 colour);

    const QList<ReportRun>& runs() const { return m_runs; }

private:
    ReportRun m_look{QString(), BoxSize};
    QList<ReportRun> m_runs;
};

// A column of the report: the text cut or blank-filled to the width, after
// it (align 0), centred (1, the odd blank after) or before it (2).
QString PadColumn(const QString& text, int width, int align = 0);
// A result in its column: blank-filled to the width after it, never cut (a
// longer one keeps one blank after it and pushes what follows along the line).
QString PadResult(const QString& text, int width);

// The runs as a document in Courier New, for the printer.
void RenderReport(const QList<ReportRun>& runs, QTextDocument& doc);

} // namespace qv
