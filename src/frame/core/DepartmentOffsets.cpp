/*
 * Keeps the four department offsets and tells from them where one department's stored numbers end
 * and the next begin. current() takes the offsets in force and apply() overlays the ones named in
 * option rows, leaving the others alone, so clash() can judge a mix of present and replaced
 * values. isMicrobiology() relies on microbiologyEnd() for its upper edge.
 */
#include "frame/core/DepartmentOffsets.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include <cmath>

namespace qv {

namespace departmentoffsets {

struct Band {
    const char* department;
    const char* key;
    double offset;
    bool caseYears; // histology and cytology numbers carry a case year
};

QString number(double v)
{
    // Whole digits for the messages: 10000000.0 reads "10000000", where the default number format
    // would give "1e+07".
    return QString::number(qint64(std::llround(v)));
}

} // namespace departmentoffsets

DepartmentOffsets DepartmentOffsets::current()
{
    return {SEMENOFFSET(), MICROOFFSET(), double(HISTOOFFSET()), double(CYTOOFFSET())};
}

bool IsDepartmentOffsetKey(const QString& key)
{
    const QString k = key.trimmed().toUpper();
    return k == QLatin1String("SEMENOFFSET") || k == QLatin1String("MICROOFFSET") || k == QLatin1String("HISTOOFFSET")
           || k == QLatin1String("CYTOOFFSET");
}

void DepartmentOffsets::apply(const QList<QPair<QString, QString>>& options)
{
    // When a key occurs twice, the later row wins.
    for (const auto& [key, contents] : options) {
        const QString k = key.trimmed().toUpper();
        const double v = Val(contents);
        if (k == QLatin1String("SEMENOFFSET"))
            semen = v;
        else if (k == QLatin1String("MICROOFFSET"))
            micro = v;
        // Histology and cytology are loaded as whole numbers.
        else if (k == QLatin1String("HISTOOFFSET"))
            histo = RoundHalfEven(v, 0);
        else if (k == QLatin1String("CYTOOFFSET"))
            cyto = RoundHalfEven(v, 0);
    }
}

QString DepartmentOffsets::clash() const
{
    using departmentoffsets::number;
    // The order of this table is the required order of the bands, lowest first; the loop compares
    // neighbours in it.
    const departmentoffsets::Band bands[] = {{"semen", "SEMENOFFSET", semen, false},
                                             {"microbiology", "MICROOFFSET", micro, false},
                                             {"histology", "HISTOOFFSET", histo, true},
                                             {"cytology", "CYTOOFFSET", cyto, true}};
    const departmentoffsets::Band* below = nullptr;
    for (const auto& b : bands) {
        // An unset band is skipped without becoming the lower neighbour: with no microbiology
        // offset, semen is compared with histology directly. Equal offsets count as a clash. With
        // histology at 20,000,000, cytology at 25,000,000 is refused for lack of room, while
        // 30,000,000 passes.
        if (b.offset <= 0)
            continue;
        if (below) {
            if (b.offset <= below->offset)
                return QStringLiteral("The %1 and %2 numbers would be mixed: %3 (%4) must be above %5 (%6).")
                    .arg(QLatin1String(below->department), QLatin1String(b.department), QLatin1String(b.key),
                         number(b.offset), QLatin1String(below->key), number(below->offset));
            // A histology case of a late year must not reach the cytology numbers.
            if (below->caseYears && b.offset - below->offset < double(CaseYearRoom))
                return QStringLiteral("The %1 and %2 numbers would be mixed: %3 (%4) must be at least %5 above "
                                      "%6 (%7), the room of the case years.")
                    .arg(QLatin1String(below->department), QLatin1String(b.department), QLatin1String(b.key),
                         number(b.offset), number(double(CaseYearRoom)), QLatin1String(below->key),
                         number(below->offset));
        }
        below = &b;
    }
    return {};
}

qint64 DepartmentOffsets::microbiologyEnd() const
{
    double end = 0;
    // Takes the lowest offset above micro, in whatever order they stand: micro 20,000,000 with
    // semen 10,000,000, histology 30,000,000 and cytology 40,000,000 ends at 30,000,000.
    for (double o : {semen, histo, cyto})
        if (o > micro && (end == 0 || o < end))
            end = o;
    return std::llround(end);
}

bool DepartmentOffsets::isMicrobiology(qint64 stored) const
{
    // Both edges are exclusive: a number equal to MICROOFFSET is outside, and so is one equal to
    // the end.
    if (micro <= 0 || double(stored) <= micro)
        return false;
    const qint64 end = microbiologyEnd();
    return end == 0 || stored < end;
}

} // namespace qv
