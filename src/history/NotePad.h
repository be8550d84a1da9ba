#pragma once
// The patient notepad: dated, signed notes kept per discipline tab in
// PatientNotePad. When the sample's chart number is a number other than 0
// (digits only) the notes are the patient's (LabNo: every sample of that
// chart shares them), otherwise the sample's (SampleID).
#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::history {

// The note text as stored: trimmed, lines of at most length + 1 characters
// broken between words (a longer word cut into pieces of that length), a line
// break in the text kept, every line ended by a carriage return and line feed.
QString WordWrap(const QString& text, int length = 185);

struct NoteKey {
    qint64 sampleId = 0; // as stored (microbiology with its offset)
    qint64 labNo = 0;    // the chart number's value; 0: the sample's notes
};
// The key of a sample whose chart number is given as stored.
NoteKey noteKeyFor(qint64 sampleId, const QString& chart);

struct Note {
    QDateTime recorded; // the server's time of the add
    QString comment;
    QString userName;
};

// The notes of a tab, oldest first.
QList<Note> notesOf(const NoteKey& key, const QString& discipline);
// Stores a note (word-wrapped) written on the key's sample by the user;
// returns it as stored, with the server's time.
Note addNote(const NoteKey& key, const QString& discipline, const QString& text, const QString& user);
// Deletes the note of that user and discipline recorded in that second with
// that text; the number of rows deleted.
int deleteNote(const NoteKey& key, const QString& discipline, const Note& note);

} // namespace qv::history
