#pragma once
// Report pieces written into a rich text box or on the program's printer.
#include <QString>

class QTextEdit;

namespace qv {

// Sets the rich text box's font size, bold, italic, underline and colour (a
// stored colour value) for its insertion point, in that order, then inserts
// the text there; text written afterwards keeps these attributes.
void AddFormattedText(QTextEdit* box, const QString& text, double size, bool bold, bool italic, bool underline,
                      qint32 colour);

// Where the print position goes after PrintFormattedText.
enum class PrintEnd {
    SameLine, // right after the text, on the same line
    EndLine   // to the start of the next line
};

// Prints the text on the program's current printer (qv::Printer()), in its
// current font name, with that size, bold, italic, underline and colour (a
// stored colour value). The printer keeps these settings for what follows.
// Errors are left to the caller.
void PrintFormattedText(const QString& text, double size, bool bold, bool italic, bool underline, qint32 colour,
                        PrintEnd end);

} // namespace qv
