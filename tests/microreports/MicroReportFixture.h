#pragma once
// Rows of microbiology samples as the report reads them: the patient, the
// site (one of the specimen sites), the section results and the validation log.
#include "results/EntryFixture.h"
#include "frame/core/basOptions.h"

namespace microreporttest {

constexpr qint64 Offset = 90000000;

inline qint64 stored(int typed)
{
    return typed + Offset;
}

// Options and lists the report reads: the microbiology offset and the site list.
inline void reset()
{
    entrytest::reset();
    qv::MICROOFFSET.setAll(double(Offset));
    for (const char* site : {"Urine", "Faeces", "CSF", "Blood Culture"})
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('SI', ?, ?)", {QString::fromLatin1(site), QString::fromLatin1(site)});
}

inline void sample(int typed, const QString& site, int valid = 1, const QString& name = QStringLiteral("Mary Walsh"))
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Valid, RunDate, SampleDate) VALUES (?, ?, ?, ?, ?)",
             {stored(typed), name, valid, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QDateTime(QDate(2026, 3, 2), QTime(8, 0))});
    db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (?, ?, '')", {stored(typed), site});
}

inline void validate(int typed, const QString& letter)
{
    db::exec(0, "INSERT INTO PrintValidLog (SampleID, Department, Valid) VALUES (?, ?, 1)", {stored(typed), letter});
}

inline void generic(int typed, const QString& test, const QString& result)
{
    db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, ?, ?)", {stored(typed), test, result});
}

} // namespace microreporttest
