#pragma once
// Microbiology samples of a site with their isolates, for the site history.
#include "HistoryFixture.h"
#include "frame/core/Clock.h"
#include <QStringList>

namespace historytest {

// A sample of `site` taken `daysAgo` days before today at `time`, with one
// isolate per organism name (in that order; a blank name is stored as given).
inline void addMicroSample(qint64 id, int daysAgo, const QString& site, const QStringList& organisms,
                           QTime time = QTime(9, 0), const QString& chart = QStringLiteral("M100"),
                           const QString& name = QStringLiteral("Ryan Tim"))
{
    const QDate day = qv::Clock::now().date().addDays(-daysAgo);
    db::exec(0,
             QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, Chart, Sex, SampleDate) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {id, name, QDateTime(QDate(1970, 5, 1), QTime(0, 0)), chart, QStringLiteral("F"),
              QDateTime(day, time)});
    db::exec(0, QStringLiteral("INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, ?)"), {id, site});
    int n = 1;
    for (const QString& organism : organisms)
        db::exec(0, QStringLiteral("INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, ?, ?)"),
                 {id, n++, organism});
}

inline void setLookback(const QString& days)
{
    db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('LookbackdaysforMicro', ?)"),
             {days});
}

} // namespace historytest
