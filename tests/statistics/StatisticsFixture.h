#pragma once
// The rows a workload count reads: hospitals, source lists, samples and their
// results.
#include "db/Sql.h"
#include <QDateTime>

namespace statisticstest {

inline void hospital(const QString& code, const QString& text, int order = 0)
{
    db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder) VALUES ('HO', ?, ?, ?)", {code, text, order});
}

// A source on the list of a hospital (table Clinicians, Wards or GPs).
inline void source(const QString& table, const QString& code, const QString& text, const QString& hospitalCode,
                   int order = 0)
{
    db::exec(0, QStringLiteral("INSERT INTO %1 (Code, Text, HospitalCode, ListOrder) VALUES (?, ?, ?, ?)").arg(table),
             {code, text, hospitalCode, order});
}

struct Sample {
    qint64 id;
    QDateTime runDate;
    QString clinician{};
    QString ward{};
    QString gp{};
    QString hospital = QStringLiteral("Pellbrook");
};

inline void sample(const Sample& s)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, Clinician, Ward, GP, Hospital) VALUES (?, ?, ?, ?, ?, ?)",
             {s.id, s.runDate, s.clinician, s.ward, s.gp, s.hospital});
}

// A result row of a chemistry-like table (BioResults, EndResults, ImmResults, CoagResults).
inline void result(const QString& table, qint64 id, const QString& code, const QDateTime& run)
{
    db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Code, Result, RunDate, RunTime) VALUES (?, ?, '1', ?, ?)")
                    .arg(table),
             {id, code, run, run});
}

inline QDateTime at(int y, int m, int d, int h = 9)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

} // namespace statisticstest
