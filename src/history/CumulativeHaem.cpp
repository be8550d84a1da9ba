/*
 * Builds the haematology history grid from a fixed parameter table, which gives the rows, and the
 * caller's sample list, which gives the columns. fillHaemResults expects grid.samples to be set
 * already; it rebuilds the rows, reads results, flag definitions and amendments for the whole grid
 * in advance, then fills one column at a time. The parameter table's order ties it together: the
 * same index addresses the table, the grid rows and the list of amended columns. What a column
 * shows depends on the full view or the validated view the caller asks for.
 */
#include "history/CumulativeHaem.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "history/CumulativeReads.h"
#include "results/basHaematology.h"

namespace qv::history {

const QList<HaemParameter>& HaemParameters()
{
    // fillHaemResults compares the column names RDWCV, luca, MonoSpot, RetA and cFilm letter for
    // letter to pick their special treatment, so a changed spelling here silently turns that
    // treatment off. The first two entries also carry the "Not" and "Valid" words of a hidden
    // sample.
    static const QList<HaemParameter> rows{
        {"WBC", "WBC", "WBC", "WBC", true},
        {"RBC", "RBC", "RBC", "RBC", false},
        {"Hgb", "Hgb", "HGB", "HGB", true},
        {"Hct", "Hct", "HCT", "HCT", false},
        {"MCV", "MCV", "MCV", "MCV", false},
        {"MCH", "MCH", "MCH", "MCH", false},
        {"MCHC", "MCHC", "MCHC", "MCHC", false},
        {"CHCM", "cH", "CHCM", "CH", false},
        {"RDW", "RDWCV", "RDW", "RDWCV", false},
        {"Plt", "Plt", "PLT", "PLT", true},
        {"Neut A", "NeutA", "NEUTA", "NEUTA", false},
        {"Lymp A", "LymA", "LYMA", "LYMA", false},
        {"Mono A", "MonoA", "MONOA", "MONOA", false},
        {"Eos A", "EosA", "EOSA", "EOSA", false},
        {"Bas A", "BasA", "BASA", "BASA", false},
        {"Luc", "luca", nullptr, "LUCA", false},
        {"ESR", "ESR", nullptr, "ESR", false},
        {"Monospot", "MonoSpot", nullptr, "MONOSPOT", false},
        {"Retic", "RetA", nullptr, "RETA", false},
        {"RF", "tRA", nullptr, "TRA", false},
        {"Film", "cFilm", nullptr, "cFilm", false},
        {"Malaria Screen", "Malaria", nullptr, "MALARIA", false},
        {"Sickle Screen", "Sickledex", nullptr, "SICKLEDEX", false},
    };
    return rows;
}

QList<CumulativeSample> haemSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit)
{
    return samplesRunBetween(p, RunDepartment::Haematology, from, to, limit);
}

bool seesUnvalidatedHaem(const QString& group, bool cumShow)
{
    // With cumShow on, the answer is false whatever the group. The group names are compared
    // without regard to case.
    return !cumShow && group.compare(QLatin1String("Secretarys"), Qt::CaseInsensitive) != 0 &&
           group.compare(QLatin1String("LookUp"), Qt::CaseInsensitive) != 0;
}

CumulativeFlag haemFlag(const QString& letter)
{
    // Blanks around the letter are dropped but its case counts: "H " is High, while "h" gives None
    // like any unknown letter.
    const QString l = letter.trimmed();
    if (l == QLatin1String("X"))
        return CumulativeFlag::AbovePlausible;
    if (l == QLatin1String("H"))
        return CumulativeFlag::High;
    if (l == QLatin1String("L"))
        return CumulativeFlag::Low;
    return CumulativeFlag::None;
}

namespace cumulativehaem {

// The samples' haematology rows, a few hundred samples a statement.
QHash<qint64, db::Row> haemRows(const QList<CumulativeSample>& samples, int site)
{
    // One row is kept per sample number, a later row of the same sample replacing the earlier.
    // 1200 samples take three reads of 500, 500 and 200; an empty list runs no statement, so the
    // IN list is never empty.
    QHash<qint64, db::Row> out;
    constexpr qsizetype perRead = 500;
    for (qsizetype first = 0; first < samples.size(); first += perRead) {
        db::Params ids;
        for (qsizetype i = first; i < qMin(samples.size(), first + perRead); ++i)
            ids.append(samples[i].sampleId);
        for (const db::Row& r : db::rows(site, QStringLiteral("SELECT * FROM HaemResults WHERE SampleID IN (%1)")
                                                   .arg(db::marks(ids.size())),
                                         ids))
            out.insert(r[QStringLiteral("SampleID")].toLongLong(), r);
    }
    return out;
}

} // namespace cumulativehaem

void fillHaemResults(CumulativeGrid& grid, const CumulativeKey& p, bool fullView,
                     const std::function<void(int, int)>& progress)
{
    const QList<HaemParameter>& params = HaemParameters();
    const int columns = int(grid.samples.size());
    grid.rows.clear();
    for (const HaemParameter& hp : params) {
        CumulativeRow row;
        row.shortName = QLatin1String(hp.label);
        row.cells.resize(columns);
        grid.rows << row;
    }
    grid.notValidated = QVector<bool>(columns, false);
    const QString dob = p.hasDoB() ? Format(p.dobDate(), QStringLiteral("dd/mm/yyyy")) : QString();

    // Read once for the whole grid: the rows, the flag rules and the amendments.
    const QHash<qint64, db::Row> found = cumulativehaem::haemRows(grid.samples, p.site);
    const HaemDefinitions definitions = HaemDefinitions::Load(p.site);
    QList<qint64> ids;
    for (const CumulativeSample& s : grid.samples)
        ids.append(s.sampleId);
    // Runs parallel to the parameters and is used again by index for the underline. The validated
    // view shows the Retics column instead of RetA, so its amendments must be looked up under
    // RETICS.
    QStringList amendedColumns;
    for (const HaemParameter& hp : params)
        amendedColumns.append(!fullView && QLatin1String(hp.column) == QLatin1String("RetA") ? QStringLiteral("RETICS")
                                                                                           : QLatin1String(hp.amended));
    const QHash<qint64, QSet<QString>> amended = AmendedHaemColumns(ids, amendedColumns, p.site);

    for (int c = 0; c < columns; ++c) {
        // Called before any column is skipped, so hidden samples and samples without a row are
        // reported too; the index runs from 0 to columns - 1.
        if (progress)
            progress(c, columns);
        CumulativeSample& s = grid.samples[c];
        const auto row = found.constFind(s.sampleId);
        if (row == found.constEnd())
            continue;
        const db::Row& r = *row;
        // s refers into grid.samples, so the heading itself gets the time. This comes before the
        // validity check, so a hidden sample has its run time as well.
        if (!s.runDateTime.isValid())
            s.runDateTime = r[QStringLiteral("RunDateTime")].toDateTime();
        // A null Valid counts as not validated.
        const bool valid = !r[QStringLiteral("Valid")].isNull() && r[QStringLiteral("Valid")].toInt() != 0;
        if (!fullView && !valid) {
            for (int i : {0, 1}) {
                CumulativeCell& cell = grid.rows[i].cells[c];
                cell.text = i == 0 ? QStringLiteral("Not") : QStringLiteral("Valid");
                cell.isSet = true;
            }
            continue;
        }
        if (fullView && r[QStringLiteral("Valid")].toInt() != 1)
            grid.notValidated[c] = true;
        // Only the day of the sample date goes into the age. A sample without a date is judged at
        // the patient's age today.
        const QString sampleDate = s.sampleDate.isValid() ? Format(s.sampleDate.date(), QStringLiteral("dd/mm/yyyy"))
                                                          : QString();
        const HaemAge age = HaemAgeAt(dob, IsDate(sampleDate) ? CDate(sampleDate).date() : QDate::currentDate());
        const QSet<QString> amendedHere = amended.value(s.sampleId);
        for (int i = 0; i < params.size(); ++i) {
            const HaemParameter& hp = params[i];
            QString column = QLatin1String(hp.column);
            if (!fullView && column == QLatin1String("RetA"))
                column = QStringLiteral("Retics");
            QString text = r[column].toString();
            // luca has no analyte name, so the general trim further down passes it by and it is
            // trimmed here.
            if (column == QLatin1String("luca"))
                text = text.trimmed();
            else if (column == QLatin1String("MonoSpot")) {
                const QString m = text.trimmed();
                text = m == QLatin1String("N")   ? QStringLiteral("Negative")
                       : m == QLatin1String("P") ? QStringLiteral("Positive")
                       : m == QLatin1String("I") ? QStringLiteral("Inconclusive")
                                                 : QString();
            } else if (column == QLatin1String("cFilm")) {
                text = r[column].toBool() ? QStringLiteral("Yes") : QString();
            }
            // A blank RDWCV leaves its cell unset, whereas the other parameters get a set cell
            // even when their text is blank.
            if (column == QLatin1String("RDWCV") && text.trimmed().isEmpty())
                continue;
            CumulativeCell cell;
            cell.text = hp.analyte ? text.trimmed() : text;
            // Read from the text as finally shown, so the chart and the cell agree.
            cell.number = chartNumber(cell.text);
            cell.isSet = true;
            // A value without a number ("Clumped") takes no flag: it is no 0.
            if (const auto n = hp.analyte ? haemFlagNumber(cell.text) : std::nullopt)
                cell.flag = haemFlag(definitions.flag(*n, QLatin1String(hp.analyte), p.sex, age.days, age.noDate));
            cell.underline = amendedHere.contains(amendedColumns[i]);
            grid.rows[i].cells[c] = cell;
        }
    }
}

} // namespace qv::history
