#pragma once
// Text handling shared by the entry screens, the reports and the patient
// search: names in proper case, the forename within a full name, the forms of
// a surname beginning with O, comments, fields of a text, fixed-width report
// columns and the small statistics of the control charts (rich-text report
// pieces are in frame/widgets/basTextScreen.h). Names are stored surname
// first, then forenames, separated by blanks.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// ---- names ----

// The name in proper case. Names with "Mc", "Mac" or an apostrophe keep the
// surname forms: O'NEILL gives O'Neill, MCDONALD McDonald, MACDONALD Macdonald;
// others take the first letter of every word upper case (JOHN SMITH-JONES gives
// John Smith-jones).
QString initial2upper(const QString& name);

// Every word with its first letter upper case and the rest lower case
// (addresses, wards, clinicians).
QString ProperCase(const QString& text);

// The forename that tells the sex: upper case; "" for a baby not yet named
// ("B/O", "BABY"), for a name of one word, or when the word is not two or more
// letters A to Z. Of several forenames the second is taken; a one-letter
// prefix such as "O " does not count as a word.
QString ParseForeName(const QString& name);

// The trimmed name up to its first blank (the whole name when it has none).
QString SurName(const QString& name);
// The trimmed text after the first blank of the trimmed name ("" without one).
QString ForeName(const QString& name);
// The sex a click on the sex box gives: blank -> "Male" -> "Female" -> blank
// (the text trimmed); any other text stays as it is.
QString NextSex(const QString& sex);

// A condition on PatName for the patient search, with its bound values.
struct SqlCondition {
    QString sql;            // starts with a blank
    QList<QVariant> params; // one value per ?
};
// Mode 0 the name exactly, 1 names starting with it, 2 names ending with it
// (without regard to case). A surname beginning with O also finds its forms
// with an apostrophe, with a blank and run together: ONEILL, O'NEILL, O NEILL.
SqlCondition SearchForIrishNames(const QString& name, int mode);

// ---- comments and fields ----

// The comment with every run of carriage returns and line feeds made one
// carriage return and line feed; a run at the very start is dropped.
QString Split_Comm(const QString& comment);
// The comment without its leading carriage-return-line-feed pairs; the
// argument receives the same text.
QString RemoveLeadingCrLf(QString& comment);
// The field of that index (from 0) of the text split at "|"; "" for an empty
// text or an index beyond the last field (logged).
QString GetSplitValue(const QString& text, int index);
// The last field of the text split at blanks ("" when it ends in a blank).
QString GetLastWord(const QString& text);

// ---- report text ----

// A column of exactly `width` characters followed by the suffix. A longer text
// is cut (and the argument left as it was); a shorter one is padded with
// blanks: align 0 after it, 1 half before and half after (the odd blank
// after), 2 before it. The argument receives the result, which is returned.
QString PadText(QString& text, int width, const QString& suffix, int align);

// The character columns (1 = the left edge) that give every text of a list
// its room: a column starts at its own place or, where the longest text of
// the column before it (`widths`, in characters) would reach it, one blank
// after that text; the columns after it move right with it. Identifiers,
// names of tests, results, dates and times are never cut to a column: the
// layout moves instead.
QList<int> roomyColumns(const QList<int>& columns, const QList<double>& widths);
// The same for texts in a fixed-width font: the longest text of each column.
QList<int> roomyColumns(const QList<int>& columns, const QList<QStringList>& rows);

// The comment as at most n lines of at most width characters: line breaks and
// tabs become spaces, runs of spaces one; each line is cut at the last space
// within width (the space dropped), or after width characters. Always n lines.
QStringList FillCommentLines(const QString& text, int n, int width);

// One piece of a composed report, with the look it is written in.
struct ReportRun {
    QString text;
    double size = 10;
    bool bold = false;
    bool underline = false;
    qint32 colour = 0; // a stored colour value (255 red)
    bool italic = false;
};
// The report's text without its formatting.
QString PlainText(const QList<ReportRun>& runs);
// The runs as they go to paper: the bright green of the screens, which does
// not read on white paper, as the green of printed reports.
QList<ReportRun> RunsForPaper(QList<ReportRun> runs);

// ---- control chart statistics ----

// The arithmetic mean; 0 (logged) for no values.
double calcmean(const QList<float>& values);
// The sample standard deviation (divisor n - 1), in double precision; 0
// (logged) for fewer than two values.
double calcsd(const QList<float>& values);

} // namespace qv
