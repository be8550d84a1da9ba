#pragma once
// What the cumulative history tests share: a patient's samples with their
// biochemistry results, and test definitions with age bands and ranges.
#include "HistoryFixture.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/Screen.h"
#include <QDateTime>
#include <optional>

namespace cumtest {

struct Patient {
    QString name = QStringLiteral("Mary Byrne");
    QDate dob = QDate(1970, 5, 1);
    QString chart = QStringLiteral("C100");
    QString sex = QStringLiteral("F");
};

inline void addSample(qint64 id, const QDateTime& sampleDate, const Patient& p = Patient(), int site = 0)
{
    db::exec(site,
             QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, Chart, Sex, SampleDate, RunDate) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {id, p.name, p.dob.isValid() ? QVariant(QDateTime(p.dob, QTime(0, 0))) : db::nullDateTime(), p.chart,
              p.sex, sampleDate, QDateTime(sampleDate.date(), QTime(0, 0))});
}

inline void addBio(qint64 id, const QString& code, const QString& result, bool valid = true,
                   const QDateTime& runTime = QDateTime(), int site = 0)
{
    db::exec(site,
             QStringLiteral("INSERT INTO BioResults (SampleID, Code, Result, Valid, RunTime, SampleType) "
                            "VALUES (?, ?, ?, ?, ?, 'S')"),
             {id, code, result, valid ? 1 : 0, runTime.isValid() ? QVariant(runTime) : db::nullDateTime()});
}

struct Definition {
    QString code;
    QString shortName;
    int dp = 1;
    int ageFrom = 0;
    int ageTo = 43830;
    double maleLow = 1, maleHigh = 10, femaleLow = 2, femaleHigh = 8;
    double plausibleLow = 0, plausibleHigh = 1000;
    int printPriority = 1;
};

inline void addDefinition(const Definition& d, int site = 0)
{
    db::exec(site,
             QStringLiteral("INSERT INTO BioTestDefinitions (Code, ShortName, DP, AgeFromDays, AgeToDays, MaleLow, "
                            "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, InUse, "
                            "SampleType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 'S')"),
             {d.code, d.shortName, d.dp, d.ageFrom, d.ageTo, d.maleLow, d.maleHigh, d.femaleLow, d.femaleHigh,
              d.plausibleLow, d.plausibleHigh, d.printPriority});
}

inline Definition def(const QString& code, const QString& name, int priority = 1)
{
    Definition d;
    d.code = code;
    d.shortName = name;
    d.printPriority = priority;
    return d;
}

// Before each screen test: a clean database with the user logged on, and
// printouts as PDF files in a fresh folder.
inline void startScreenTest()
{
    historytest::reset();
    qv::LinePrinter::setPdfFolder(qvtest::tempDir());
}

// After each screen test: every one of the screens still loaded is unloaded.
template <class S>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<S>())
        qv::Screen::instance<S>().unload();
}
template <class... Screens>
void unloadScreens()
{
    (unloadIfLoaded<Screens>(), ...);
}

// Stores an option and reloads the options.
inline void setOption(const QString& key, const QString& value)
{
    db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES (?, ?)"), {key, value});
    qv::LoadOptions();
}

// Opens a history screen on the patient, on the site Tn, with the patient's
// sex label (or the one given).
template <class T>
T& openHistory(const Patient& p = Patient(), const QString& tn = QStringLiteral("0"),
               const std::optional<QString>& sex = std::nullopt)
{
    return historytest::openScreen<T>([&](T& f) {
        f.setPatient(p.chart, p.name, p.dob.isValid() ? p.dob.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                     sex.value_or(p.sex), QString(), tn);
    });
}

} // namespace cumtest
