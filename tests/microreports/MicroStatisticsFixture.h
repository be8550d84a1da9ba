/*
 * Writes the rows of one microbiology sample, table by table, for cases on isolates and site
 * counts. A case fills a Sample and passes it to add, then hangs isolates or a toxin on the same
 * typed number; stored turns that number into the key shared by all the tables.
 */
#pragma once
// Microbiology samples as the isolate report and the site counts read them:
// the patient and requester, the run date and time, the site, isolates and a
// faeces toxin.
#include "MicroReportFixture.h"

namespace microstatisticstest {

using microreporttest::stored;

struct Sample {
    int typed = 1;
    QDateTime run = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    QString ward = QStringLiteral("Ward 3");
    QString gp = QString();
    QString site = QStringLiteral("Urine");
    QDate dob = QDate(1950, 4, 7);
};

// An invalid date of birth and a null ward are stored as database nulls; an empty ward that is not
// null stays empty text.
inline void add(const Sample& s)
{
    db::exec(0,
             "INSERT INTO Demographics (SampleID, Chart, PatName, DoB, Addr0, Ward, Clinician, GP, RunDate) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {stored(s.typed), QStringLiteral("C%1").arg(s.typed), QStringLiteral("Patient %1").arg(s.typed),
              s.dob.isValid() ? QVariant(s.dob) : db::nullDateTime(), QStringLiteral("Main Street"),
              s.ward.isNull() ? db::nullText() : QVariant(s.ward), QStringLiteral("Dr Kelly"), s.gp, s.run});
    db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (?, ?, '')", {stored(s.typed), s.site});
}

inline void isolate(int typed, int number, const QString& organism)
{
    db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, ?, ?)",
             {stored(typed), number, organism});
}

inline void toxin(int typed, const QString& result)
{
    db::exec(0, "INSERT INTO Faeces (SampleID, ToxinAB) VALUES (?, ?)", {stored(typed), result});
}

// Deletes before inserting, so exactly one MICROOFFSET row remains, holding the text as given.
inline void offsetOption(const QString& value)
{
    db::exec(0, "DELETE FROM Options WHERE Description = 'MICROOFFSET'");
    db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('MICROOFFSET', ?)", {value});
}

} // namespace microstatisticstest
