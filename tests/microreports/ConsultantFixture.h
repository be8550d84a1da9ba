#pragma once
// Samples held for the consultant on a site: the sample, its consultant-list
// row sent at a given time, and the pages the printing program rendered.
#include "MicroReportFixture.h"
#include "frame/core/Globals.h"

namespace consultanttest {

using microreporttest::stored;

inline void resetAs(const QString& group = QStringLiteral("Microbiologists"))
{
    microreporttest::reset();
    qvtest::logOnTester(group);
}

inline QDateTime sentAt(int daysAgo, int minute = 0)
{
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(8, minute));
}

// A microbiology sample with the consultant (or in another status; -1 leaves
// the status empty), sent the given number of days ago.
inline void held(int typed, int status = 0, int site = 0, int daysAgo = 1, int minute = 0,
                 const QString& name = QStringLiteral("Mary Walsh"))
{
    db::exec(site,
             "INSERT INTO Demographics (SampleID, PatName, RunDate, SampleDate, Ward, Clinician, GP, ForMicro) "
             "VALUES (?, ?, ?, ?, 'Ward 3', 'Dr Kelly', 'Dr Green', 0)",
             {stored(typed), name, QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(8, 15))});
    db::exec(site, "INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (?, 'Urine', 'MSU')",
             {stored(typed)});
    db::exec(site,
             "INSERT INTO ConsultantList (SampleID, Department, Status, Username, Ack, ConAck, DateTimeOfRecord) "
             "VALUES (?, 'Micro', ?, 'Scientist', 0, 0, ?)",
             {stored(typed), qint64(qMax(status, 0)), sentAt(daysAgo, minute)});
    if (status < 0)
        db::exec(site, "UPDATE ConsultantList SET Status = NULL WHERE SampleID = ?", {stored(typed)});
}

// One rendered page; rendered says how many minutes after 9:00 it was printed.
inline void page(int typed, const QString& repNo, int number, const QString& text, int rendered = 0,
                 int site = 0, const QString& dept = QStringLiteral("N"))
{
    db::exec(site,
             "INSERT INTO UnauthorisedReports (Sampleid, Dept, RepNo, PageNumber, Report, PrintTime) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {stored(typed), dept, repNo, number, text, QDateTime(QDate(2026, 3, 2), QTime(9, rendered))});
}

inline qint64 count(int site, const QString& sql, const db::Params& params = {})
{
    return db::scalar(site, sql, params).toLongLong();
}

} // namespace consultanttest
