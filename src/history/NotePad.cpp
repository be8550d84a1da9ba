/*
 * Wraps note text to fixed-width lines and stores, lists and deletes notes under a key that stands
 * for either a patient or a single sample. The key is made first from the sample and its chart
 * number, and the condition built from it selects the rows for both reading and deleting. A note
 * carries no row number, so deleting finds it by user, second and text; the note handed in must
 * therefore hold the text as stored, not as typed.
 */
#include "history/NotePad.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include <QRegularExpression>

namespace qv::history {

QString WordWrap(const QString& text, int length)
{
    // The default length of 185 gives lines of up to 186 characters, a word's trailing blank
    // counted.
    const int width = length + 1;
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    QString normalised = text.trimmed();
    // The pair is replaced first; otherwise its carriage return would become a second line break
    // and add an empty line.
    normalised.replace(crlf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        const int before = int(out.size());
        QString line;
        int at = 0;
        while (at < paragraph.size()) {
            int end = paragraph.indexOf(QLatin1Char(' '), at);
            // The blank stays with the word before it, so joining words needs no separator and
            // runs of blanks survive.
            end = end < 0 ? int(paragraph.size()) : end + 1;
            const QString word = paragraph.mid(at, end - at);
            at = end;
            if (word.size() > width) {
                // The open line goes out first to keep the text in order. With a width of 10, a
                // 12-character word then gives lines of 10 and 2, and the next word starts a new
                // line.
                if (!line.isEmpty())
                    out += line + crlf;
                line.clear();
                for (int p = 0; p < word.size(); p += width)
                    out += word.mid(p, width) + crlf;
                continue;
            }
            // With a width of 10, "alpha beta gamma" becomes "alpha " and "beta gamma": 6 + 5 is
            // too long, 5 + 5 just fits. An empty line never gets here, since the word alone fits.
            if (line.size() + word.size() > width) {
                out += line + crlf;
                line.clear();
            }
            line += word;
        }
        // A paragraph that ended on a cut word has no line left open.
        if (!line.isEmpty() || out.size() == before)
            out += line + crlf;
    }
    return out;
}

NoteKey noteKeyFor(qint64 sampleId, const QString& chart)
{
    NoteKey k;
    k.sampleId = sampleId;
    // Only a chart that is a number is a patient's key: "12A" read as 12
    // would show chart 12's patient's notes.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString t = chart.trimmed();
    // Eighteen digits always fit a qint64. "007" gives 7, and "0" gives 0, which selects the
    // sample's own notes.
    k.labNo = digits.match(t).hasMatch() ? t.toLongLong() : 0;
    return k;
}

namespace {

// Adds the key's value to the list as it returns the text with its placeholder, so callers must
// append their further values afterwards, in the order of their own placeholders.
QString keyCondition(const NoteKey& key, db::Params& values)
{
    if (key.labNo != 0) {
        values << key.labNo;
        return QStringLiteral("LabNo = ?");
    }
    values << key.sampleId;
    return QStringLiteral("SampleID = ?");
}

namespace notepad {
QDateTime wholeSecond(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
} // namespace notepad

} // namespace

QList<Note> notesOf(const NoteKey& key, const QString& discipline)
{
    db::Params values;
    const QString sql = QStringLiteral("SELECT DateTimeofRecord, Comment, UserName FROM PatientNotePad WHERE ") +
                        keyCondition(key, values) + QStringLiteral(" AND Descipline = ? ORDER BY DateTimeofRecord");
    values << discipline;
    QList<Note> out;
    for (const db::Row& r : db::rows(0, sql, values))
        out << Note{r[QStringLiteral("DateTimeofRecord")].toDateTime(), r[QStringLiteral("Comment")].toString(),
                    r[QStringLiteral("UserName")].toString()};
    return out;
}

Note addNote(const NoteKey& key, const QString& discipline, const QString& text, const QString& user)
{
    Note n;
    // The wrapped text is both stored and returned, so the returned note can be passed to
    // deleteNote, which compares the whole text.
    n.comment = WordWrap(text);
    n.userName = user;
    n.recorded = db::insertReturning(db::Cnxn(0), QStringLiteral("PatientNotePad"),
                                     {{QStringLiteral("SampleID"), key.sampleId},
                                      {QStringLiteral("Comment"), n.comment},
                                      {QStringLiteral("UserName"), user},
                                      {QStringLiteral("Descipline"), discipline},
                                      {QStringLiteral("LabNo"), key.labNo}},
                                     QStringLiteral("DateTimeofRecord"))
                     .toDateTime();
    return n;
}

int deleteNote(const NoteKey& key, const QString& discipline, const Note& note)
{
    db::Params values;
    const QString sql = QStringLiteral("DELETE FROM PatientNotePad WHERE ") + keyCondition(key, values) +
                        QStringLiteral(" AND Descipline = ? AND UserName = ? AND DateTimeofRecord >= ? "
                                       "AND DateTimeofRecord < ? AND Comment = ?");
    // The text too: two notes of one user in the same second are two notes.
    const QDateTime second = notepad::wholeSecond(note.recorded);
    // A note recorded at 10:15:30.400 is sought from 10:15:30 up to, but not including, 10:15:31,
    // so a fraction lost on the way doesn't matter.
    values << discipline << note.userName << second << second.addSecs(1) << note.comment;
    return int(db::exec(0, sql, values));
}

} // namespace qv::history
