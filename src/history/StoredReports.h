#pragma once
// The report pages the printing program stored for a sample (Reports): one
// printing is the pages of one department stored at one time with one status.
// The printing program may store times with fractions of a second, so every
// match on a printing's time is on its whole second.
#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::history {

struct Printing {
    QDateTime printTime; // to the whole second
    QString initiator;
    QString printer;
    QString status;      // blank or missing: empty
    QString dept;
    QString timeText() const; // "dd/MM/yy HH:mm:ss"
};

// Gathers the pages of the sample's department printed less than 10 seconds
// after one another with the same status under the newest time (stored, in
// one transaction).
void gatherPrintings(qint64 sampleId, const QString& dept);
// The sample's printings of every department, newest first.
QList<Printing> printingsOf(qint64 sampleId);
int pagesPerReport(qint64 sampleId, const Printing& p);

struct StoredPage {
    bool found = false;
    QString report;
    QString notes;
};
// The page (from 1) of a printing.
StoredPage storedPage(qint64 sampleId, const Printing& p, int page);
// Sets the notes of every page of the printing, unless the notes of the page
// they were read from (from 1) no longer read `readAs` (trimmed): another
// workstation changed them, and nothing is written.
struct NotesSave {
    int pages = 0;                 // pages changed
    bool changedElsewhere = false; // refused: the notes as stored now are in `stored`
    QString stored;
};
NotesSave saveReportNotes(qint64 sampleId, const Printing& p, const QString& notes, int page, const QString& readAs);
// Moves an endocrinology printing to immunology; the number of pages moved.
int moveReportToImmunology(qint64 sampleId, const Printing& p);

// Whether the user is named in system option ReportMoveUsers (names
// separated by commas, any case).
bool mayMoveReports(const QString& user);

} // namespace qv::history
