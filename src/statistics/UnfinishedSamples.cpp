/*
 * Turns a section number into the letter kept in PrintValidLog and the name shown on screen, and
 * lists the samples whose row for that letter still has Valid 0. The reader and both lookups share
 * one table, so a number outside it raises before the database is asked. One call reads one
 * section.
 */
#include "statistics/UnfinishedSamples.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include <cmath>

namespace qv::statistics {

namespace unfinishedsamples {

struct Section {
    const char* letter;
    const char* name;
};

// In the order of the screen's options 1 to 9.
constexpr Section Sections[UnfinishedSectionCount] = {
    {"Y", "H. Pylori"}, {"G", "c. Diff"}, {"F", "Faeces"},        {"U", "Urine"},  {"A", "Rota/Adeno"},
    {"C", "CSF"},       {"O", "Ova/Parasites"}, {"D", "C & S"}, {"R", "Red Sub"},
};

// Section numbers start at 1 and the array at 0: section 4 reads Sections[3], Urine. The screen's
// 0 for "All" has no entry and raises.
const Section& sectionOf(int section)
{
    if (section < 1 || section > UnfinishedSectionCount)
        fail(QStringLiteral("No such microbiology section %1").arg(section));
    return Sections[section - 1];
}

} // namespace unfinishedsamples

using namespace unfinishedsamples;

QString UnfinishedSectionLetter(int section)
{
    return QLatin1String(sectionOf(section).letter);
}

QString UnfinishedSectionName(int section)
{
    return QLatin1String(sectionOf(section).name);
}

QStringList UnfinishedRow::cells() const
{
    return {QString::number(typed), section, runDate.isValid() ? Format(runDate, QStringLiteral("dd/MM/yyyy")) : QString()};
}

QList<UnfinishedRow> ReadUnfinishedSection(int section, const QDate& since)
{
    const Section& s = sectionOf(section);
    const qint64 offset = std::llround(MICROOFFSET());
    QList<UnfinishedRow> out;
    // The inner join drops a logged sample without a Demographics row, and the date test drops one
    // whose RunDate is null.
    db::forEach(db::Cnxn(0),
                QStringLiteral("SELECT P.SampleID, D.RunDate FROM PrintValidLog P "
                               "JOIN Demographics D ON D.SampleID = P.SampleID "
                               "WHERE P.Department = ? AND P.Valid = 0 AND D.RunDate >= ? ORDER BY P.SampleID"),
                {QLatin1String(s.letter), since.startOfDay()}, [&](const db::Row& r) {
                    UnfinishedRow row;
                    // Stored numbers carry the offset: were it 1000, a stored 1042 would be listed
                    // as 42.
                    row.typed = r[QStringLiteral("SampleID")].toLongLong() - offset;
                    row.section = QLatin1String(s.name);
                    row.runDate = r[QStringLiteral("RunDate")].toDateTime().date();
                    out.append(row);
                    return true;
                });
    return out;
}

} // namespace qv::statistics
