/*
 * Puts the database and the global settings into a known state, then writes test rows straight
 * into the tables by SQL. A test calls reset() first, since rows added before it would be cleaned
 * away, and then adds samples, results and comments that belong together through the same
 * SampleID. Rows go to site 0 unless another site is passed.
 */
#pragma once
// What the patient search tests share: a logged-on user, default options,
// the working site named "Pellbrook", and earlier samples on a site.
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/Settings.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Screen.h"
#include "support/OpenScreen.h"
#include "support/TestSupport.h"
#include <QDateTime>
#include <functional>

namespace historytest {

// The user "Tester" (password "secret") of that group is logged on.
inline void logOn(const QString& group = QStringLiteral("Users"))
{
    qvtest::logOnTester(group);
}

using qvtest::openScreen;

inline void reset()
{
    qvtest::clean();
    qv::InitOptions();
    qv::InitUserOpts();
    // The first name is also the default hospital in Sample, so a sample belongs to the working
    // site unless a test says otherwise.
    qv::HospName = {QStringLiteral("Pellbrook"), QStringLiteral("Dranmore"), QString()};
    logOn();
}

struct Sample {
    qint64 id = 0;
    QString name;
    QDate dob = QDate(1970, 5, 1);
    QString chart;
    QString sex = QStringLiteral("M");
    QString hospital = QStringLiteral("Pellbrook");
    QDate sampleDate = QDate(2024, 3, 1);
    QString hyear;
    QString ward = QStringLiteral("Ward A");
    QString gp;
};

// An invalid date of birth is stored as NULL. The sample is taken at 9:00 and the run date is
// midnight of the same day.
inline void addSample(const Sample& s, int site = 0)
{
    db::exec(site,
             QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, Chart, Sex, Hospital, SampleDate, "
                            "RunDate, HYear, Ward, GP, Clinician, Addr0, Addr1) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {s.id, s.name, s.dob.isValid() ? QVariant(QDateTime(s.dob, QTime(0, 0))) : db::nullDateTime(), s.chart,
              s.sex, s.hospital, QDateTime(s.sampleDate, QTime(9, 0)), QDateTime(s.sampleDate, QTime(0, 0)), s.hyear,
              s.ward, s.gp, QStringLiteral("DR WHO"), QStringLiteral("1 MAIN STREET"), QStringLiteral("TOWN")});
}

// Apart from ExtResults, which also gets an analyte, the table must accept a row holding nothing
// but a SampleID.
inline void addResult(const QString& table, qint64 sample, int site = 0)
{
    // Only the table name varies, from the tests' own fixed list.
    if (table == QLatin1String("ExtResults"))
        db::exec(site, QStringLiteral("INSERT INTO ExtResults (SampleID, Analyte) VALUES (?, 'X')"), {sample});
    else
        db::exec(site, QStringLiteral("INSERT INTO %1 (SampleID) VALUES (?)").arg(table), {sample});
}

inline void addComment(qint64 sample, const QString& discipline, int site = 0)
{
    db::exec(site, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)"),
             {sample, discipline, QStringLiteral("A comment")});
}

} // namespace historytest
