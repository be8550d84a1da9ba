/*
 * Grades a value against a result's ranges and answers three yes-or-refuse questions from the
 * database for the department modules. The database checks run inside trap under the caller's
 * module and procedure names, and each presets its answer beforehand, so a query that fails leaves
 * the preset standing. Table names are spliced into the SQL while values are bound, so a table
 * name must come from code and not from typed text.
 */
#include "frame/core/basShared.h"
#include "results/Interpretation.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "results/ResultSupport.h"

namespace qv::results {

// The plausible limits are tested first, so a value outside both ranges gets the stars.
// Comparisons are strict: with High at 5.0, a value of 5.0 is not flagged.
QString ladder(double v, const BIEResult& br)
{
    const float x = single(v);
    if (x > single(br.PlausibleHigh))
        return QStringLiteral("***");
    if (single(br.PlausibleLow) > x)
        return QStringLiteral("***");
    if (single(br.Low) > x)
        return QStringLiteral("Low ");
    if (x > single(br.High))
        return QStringLiteral("High");
    return QStringLiteral("    ");
}

QString checkEntry(const QString& module, const QString& procedure, const QString& table, const QString& ShortName,
                   const QString& Units, const QString& SampleTypeText)
{
    // A check the database could not answer refuses the test: an empty answer
    // would let any test be added.
    QString out = QStringLiteral("Test Name");
    trap(module, procedure, [&] {
        // A definition in use sorts first; one out of use decides only when there is no other.
        const auto defs = db::rows(0,
                                   QStringLiteral("SELECT SampleType, Units FROM %1 WHERE ShortName = ? "
                                                  "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1")
                                       .arg(table),
                                   {ShortName});
        if (defs.isEmpty())
            return;
        const QString typeCode = ListCodeFor(QStringLiteral("ST"), SampleTypeText);
        // Sample type is checked before units, so when both differ only "Sample Type" is reported.
        if (defs.first()["SampleType"].trimmed().compare(typeCode, Qt::CaseInsensitive) != 0)
            out = QStringLiteral("Sample Type");
        else if (defs.first()["Units"].trimmed().compare(Units.trimmed(), Qt::CaseInsensitive) != 0)
            out = QStringLiteral("Units");
        else
            out.clear();
    });
    return out;
}

bool resultsPresent(const QString& module, const QString& procedure, const QString& table, const QString& SampleID)
{
    if (SampleID.trimmed().isEmpty())
        return false;
    bool present = false;
    trap(module, procedure, [&] {
        const std::optional<qint64> n = sampleNumber(SampleID);
        if (!n)
            return;
        present = db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? LIMIT 1").arg(table), {*n});
    });
    return present;
}

bool conditionsAffect(const QString& module, const QString& procedure, const QString& definitions,
                      const BIEResult& br, const QString& LongName)
{
    bool affected = false;
    trap(module, procedure, [&] {
        const std::optional<qint64> n = sampleNumber(br.SampleID);
        if (!n)
            return;
        const auto masks = db::rows(0, QStringLiteral("SELECT h, s, l, o, g, J FROM Masks WHERE SampleID = ?"), {*n});
        if (masks.isEmpty())
            return;
        const auto defs = db::rows(0, QStringLiteral("SELECT H, S, L, O, G, J FROM %1 WHERE Code = ? AND LongName = ?")
                                          .arg(definitions),
                                   {br.Code, LongName});
        // Conditions are paired by position, so both SELECT lists must keep the same six columns
        // in the same order.
        for (const db::Row& d : defs)
            for (int i = 0; i < 6; ++i)
                if (d[i].toBool() && masks.first()[i].toBool()) {
                    affected = true;
                    return;
                }
    });
    return affected;
}

} // namespace qv::results
