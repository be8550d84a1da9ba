/*
 * Builds the database rows a surveillance search works on and runs the search over them. A case
 * resets, adds a sample and then its isolates, sensitivities, comments, log entries or results
 * under the same typed number, which stored turns into the common key. The feed rows are the
 * exception, as they carry a chart instead of a sample number. With the defaults, the sample falls
 * within the site and the month that query asks for.
 */
#pragma once
// Microbiology samples as the surveillance search reads them: the patient and
// the sample date, the site, isolates with their sensitivities, comments, the
// validation log, the urine, faeces and generic results and the patient feed.
#include "MicroReportFixture.h"
#include "microreports/Surveillance.h"

namespace surveillancetest {

using microreporttest::stored;

// The date of birth and sex are QVariants so that a case can leave them null, which addSample
// writes as database nulls.
struct Sample {
    int typed = 1;
    QString site = QStringLiteral("Urine");
    QDateTime sampleDate = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    QVariant dob = QDateTime(QDate(1980, 6, 1), QTime(0, 0));
    QVariant sex = QStringLiteral("F");
    QString chart = QStringLiteral("C100");
    QString gp = QStringLiteral("Dr Green");
    QString clinician = QStringLiteral("Dr Kelly");
    QString ward = QStringLiteral("Ward 3");
};

// The MicroSS rows are added on top of the SI site list of the base reset. Two of the sites differ
// only by an apostrophe, so a search that confuses them, or breaks on the quote, shows up.
inline void resetSurveillance()
{
    microreporttest::reset();
    int order = 0;
    for (const char* site : {"Urine", "Faeces", "St Mary's", "St Marys"})
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('MicroSS', ?, ?, ?, 1)",
                 {QString::fromUtf8(site), QString::fromUtf8(site), ++order});
}

// The sample date is written to RecDate as well. Age is the fixed text 45Y, which agrees with the
// default birth date of 1 June 1980 on 10 March 2026 but does not follow a changed one.
inline void addSample(const Sample& s)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Chart, DoB, Sex, SampleDate, RecDate, GP, Clinician, "
                "Ward, Addr0, Age) VALUES (?, 'Mary Walsh', ?, ?, ?, ?, ?, ?, ?, ?, '1 Main St', '45Y')",
             {stored(s.typed), s.chart, s.dob.isNull() ? db::nullDateTime() : s.dob,
              s.sex.isNull() ? db::nullText() : s.sex, s.sampleDate, s.sampleDate, s.gp, s.clinician, s.ward});
    db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (?, ?, 'MSU')",
             {stored(s.typed), s.site});
}

inline void addIsolate(int typed, int number, const QString& group, const QString& organism)
{
    db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismGroup, OrganismName, Qualifier) "
                "VALUES (?, ?, ?, ?, 'Heavy growth')",
             {stored(typed), number, group, organism});
}

inline void addSensitivity(int typed, int number, const QString& code, const QString& rsi, const QString& result = {})
{
    db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI, Result) VALUES (?, ?, ?, ?, ?)",
             {stored(typed), number, code, rsi, result});
}

inline void addComment(int typed, const QString& discipline, const QString& text)
{
    db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)",
             {stored(typed), discipline, text});
}

inline void addLog(int typed, const QString& section, const QDateTime& when)
{
    db::exec(0, "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedDateTime) VALUES (?, ?, 1, ?)",
             {stored(typed), section, when});
}

// An invalid amended date is stored as null. A row belongs to a sample through its chart, C100 by
// default.
inline void addFeedRow(const QString& chart, const QString& mobile, const QDateTime& amended)
{
    db::exec(0, "INSERT INTO PatientIFs (Chart, PatName, PatMobile, DateTimeAmended) VALUES (?, 'Mary Walsh', ?, ?)",
             {chart, mobile, amended.isValid() ? QVariant(amended) : db::nullDateTime()});
}

// Leaving adeno out stores a null, while an empty string that is not null is stored as empty text.
inline void addFaeces(int typed, const QString& rota, const QString& adeno = {})
{
    db::exec(0, "INSERT INTO Faeces (SampleID, Rota, Adeno) VALUES (?, ?, ?)",
             {stored(typed), rota, adeno.isNull() ? db::nullText() : QVariant(adeno)});
}

inline void addUrine(int typed, const QString& wcc, const QString& rcc)
{
    db::exec(0, "INSERT INTO Urine (SampleID, WCC, RCC) VALUES (?, ?, ?)", {stored(typed), wcc, rcc});
}

inline microreports::SurveillanceQuery query(const QStringList& sites = {QStringLiteral("Urine")})
{
    microreports::SurveillanceQuery q;
    q.sites = sites;
    q.from = QDate(2026, 3, 1);
    q.to = QDate(2026, 3, 31);
    return q;
}

// Passes the offset that stored adds, so the search and the rows agree on the sample numbers.
inline microreports::GeneralSearch general(const microreports::SurveillanceQuery& q)
{
    return microreports::RunGeneralSearch(q, double(microreporttest::Offset));
}

} // namespace surveillancetest
