/*
 * Finds, regroups, annotates and moves the stored pages of a sample's printings in Reports.
 * printingsOf turns page rows into Printing values, and the other functions take such a value back
 * as the key of its pages. They match through kPrinting, whose placeholders printingValues fills,
 * so the two must change together. gatherPrintings rewrites stored times, so a Printing read
 * before it may match no page afterwards.
 */
#include "history/StoredReports.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include <QHash>

namespace qv::history {

namespace {

namespace storedreports {
// Drops the fraction: 10:15:07.480 becomes 10:15:07, the form a Printing's time needs for
// printingValues.
QDateTime wholeSecond(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
} // namespace storedreports

QString statusOf(const db::Field& f)
{
    return f.toString().trimmed();
}

// The pages of one printing: sample, department, the whole second of its
// time and its status (blank and missing alike).
const QString kPrinting = QStringLiteral(
    "SampleID = ? AND Dept = ? AND PrintTime >= ? AND PrintTime < ? AND COALESCE(TRIM(Status), '') = ?");

// The values stand in the order of kPrinting's placeholders. The one-second window is half open:
// for 10:15:07 it takes 10:15:07.997 but not 10:15:08.
db::Params printingValues(qint64 sampleId, const Printing& p)
{
    return {sampleId, p.dept, p.printTime, p.printTime.addSecs(1), p.status.trimmed()};
}

} // namespace

QString Printing::timeText() const
{
    return Format(printTime, QStringLiteral("dd/MM/yy HH:nn:ss"));
}

// Walks the pages from newest to oldest and measures each against the lead of its status, not
// against its neighbour. With pages at 10:00:20, 10:00:13 and 10:00:05, the second is 7 seconds
// from the lead and takes its time; the third is 15 seconds away and becomes the next lead.
void gatherPrintings(qint64 sampleId, const QString& dept)
{
    const QList<db::Row> pages =
        db::rows(0,
                 QStringLiteral("SELECT PrintTime, Status FROM Reports WHERE SampleID = ? AND Dept = ? "
                                "AND PrintTime IS NOT NULL ORDER BY PrintTime DESC"),
                 {sampleId, dept});
    if (pages.size() < 2)
        return;
    // Each status has its own newest printing to gather under: pages of
    // another status stored in the same seconds (a fax beside a print) are
    // another printing and break no chain, and which of two pages of one
    // second the server reads first changes nothing.
    QHash<QString, QDateTime> leads;
    db::Transaction t;
    for (const db::Row& page : pages) {
        const QDateTime time = page[QStringLiteral("PrintTime")].toDateTime();
        const QString status = statusOf(page[QStringLiteral("Status")]);
        const auto lead = leads.constFind(status);
        const qint64 apart = lead == leads.cend()
                                 ? -1
                                 : storedreports::wholeSecond(time).secsTo(storedreports::wholeSecond(*lead));
        // A distance of 0 needs no update, as both pages already fall in one second; -1 marks the
        // first page of a status, which becomes its lead.
        if (apart > 0 && apart < 10) {
            Printing p;
            p.dept = dept;
            p.printTime = storedreports::wholeSecond(time);
            p.status = status;
            db::Params values{*lead};
            values << printingValues(sampleId, p);
            // One update moves every page of that second and status, so a further page of the same
            // second finds nothing left to change.
            db::exec(0, QStringLiteral("UPDATE Reports SET PrintTime = ? WHERE ") + kPrinting, values);
        } else if (apart != 0) {
            leads.insert(status, time);
        }
    }
    t.commit();
}

QList<Printing> printingsOf(qint64 sampleId)
{
    // Printings of one second are listed in one order on every server, so
    // that the one selected first is the same wherever the list is read.
    QList<Printing> out;
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT PrintTime, Initiator, Printer, Status, Dept FROM Reports WHERE SampleID = ? "
                                 "AND PrintTime IS NOT NULL ORDER BY PrintTime DESC, Dept, "
                                 "COALESCE(TRIM(Status), ''), COALESCE(Initiator, ''), COALESCE(Printer, '')"),
                  {sampleId})) {
        Printing p;
        p.printTime = storedreports::wholeSecond(r[QStringLiteral("PrintTime")].toDateTime());
        p.initiator = r[QStringLiteral("Initiator")].toString();
        p.printer = r[QStringLiteral("Printer")].toString();
        p.status = statusOf(r[QStringLiteral("Status")]);
        p.dept = r[QStringLiteral("Dept")].toString();
        // The pages of one printing reduce to one entry. Initiator and printer count here but not
        // in kPrinting, so entries that differ only in these share their pages.
        const bool known = std::any_of(out.begin(), out.end(), [&](const Printing& o) {
            return o.printTime == p.printTime && o.initiator == p.initiator && o.printer == p.printer &&
                   o.status == p.status && o.dept == p.dept;
        });
        if (!known)
            out << p;
    }
    return out;
}

int pagesPerReport(qint64 sampleId, const Printing& p)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Reports WHERE ") + kPrinting,
                      printingValues(sampleId, p))
        .toInt();
}

StoredPage storedPage(qint64 sampleId, const Printing& p, int page)
{
    db::Params values = printingValues(sampleId, p);
    // PageNumber is stored from 0, so page 1 looks for 0.
    values << page - 1;
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Report, Notes FROM Reports WHERE ") + kPrinting + QStringLiteral(" AND PageNumber = ?"),
        values);
    StoredPage s;
    if (rows.isEmpty())
        return s;
    s.found = true;
    s.report = rows.first()[QStringLiteral("Report")].toString();
    s.notes = rows.first()[QStringLiteral("Notes")].toString();
    return s;
}

// The check and the update share one transaction. Both texts are compared trimmed, so outer blanks
// alone are no conflict. When the page is not found there is nothing to compare, and the update
// goes ahead.
NotesSave saveReportNotes(qint64 sampleId, const Printing& p, const QString& notes, int page, const QString& readAs)
{
    NotesSave out;
    db::Transaction t;
    const StoredPage shown = storedPage(sampleId, p, page);
    if (shown.found && shown.notes.trimmed() != readAs.trimmed()) {
        out.changedElsewhere = true;
        out.stored = shown.notes.trimmed();
        return out;
    }
    db::Params values{notes};
    values << printingValues(sampleId, p);
    out.pages = int(db::exec(0, QStringLiteral("UPDATE Reports SET Notes = ? WHERE ") + kPrinting, values));
    t.commit();
    return out;
}

// The caller's Printing keeps department "E", so after a move it no longer matches the moved
// pages.
int moveReportToImmunology(qint64 sampleId, const Printing& p)
{
    if (p.dept != QLatin1String("E"))
        return 0;
    return int(db::exec(0, QStringLiteral("UPDATE Reports SET Dept = 'I' WHERE ") + kPrinting,
                        printingValues(sampleId, p)));
}

bool mayMoveReports(const QString& user)
{
    const QString u = user.trimmed();
    // Splitting an empty option gives one empty name, which a blank user would match.
    if (u.isEmpty())
        return false;
    const QStringList names = GetOptionSetting(QStringLiteral("ReportMoveUsers"), QString()).split(QLatin1Char(','));
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.trimmed().compare(u, Qt::CaseInsensitive) == 0; });
}

} // namespace qv::history
