/*
 * Ties each department tab of the entry screen to its caption and tables, tells whether a
 * department is switched on or has results for a sample, and finds the sample to move to. One
 * fixed table of seven departments feeds the captions and both searches, which look the tab up
 * through DepartmentOfTab and find nothing for a tab it does not hold. The searches join table
 * names and conditions from fixed text and bind sample numbers and test codes, so parameters must
 * be added in the order of their question marks. The caller passes the search and the current
 * sample each time.
 */
#include "results/EntryDepartments.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "results/basBiochemistry.h"
#include "results/basBloodGas.h"
#include "results/basCoagulation.h"
#include "results/basEndocrinology.h"
#include "results/basExternals.h"
#include "results/basImmunology.h"
#include <array>

namespace qv {

namespace {

// Built at the first call and kept until the program ends, so the pointers DepartmentOfTab hands
// out stay valid. Rows are found by their tab number, not by their position.
const std::array<EntryDepartment, 7>& departments()
{
    static const std::array<EntryDepartment, 7> d{{
        {TabHaematology, QStringLiteral("Haematology"), QStringLiteral("Haem"), QStringLiteral("HaemResults"),
         QStringLiteral("HaemRequests")},
        {TabBiochemistry, QStringLiteral("Biochemistry"), QStringLiteral("Bio"), QStringLiteral("BioResults"),
         QStringLiteral("BioRequests")},
        {TabCoagulation, QStringLiteral("Coagulation"), QStringLiteral("Coag"), QStringLiteral("CoagResults"),
         QStringLiteral("CoagRequests")},
        {TabEndocrinology, QStringLiteral("Endocrinology"), QStringLiteral("End"), QStringLiteral("EndResults"),
         QStringLiteral("EndRequests")},
        {TabBloodGas, QStringLiteral("Blood Gas"), QStringLiteral("Bga"), QStringLiteral("BgaResults"),
         QStringLiteral("BgaRequests")},
        {TabImmunology, QStringLiteral("Immunology"), QStringLiteral("Imm"), QStringLiteral("ImmResults"),
         QStringLiteral("ImmRequests")},
        {TabExternals, QStringLiteral("Externals"), QStringLiteral("Ext"), QStringLiteral("ExtResults"), QString()},
    }};
    return d;
}

// " AND Code IN (?, ?...)" with the codes bound.
QString codeCondition(const QStringList& codes, db::Params& params)
{
    // No codes means no condition at all, since an empty IN list would be an SQL error or match
    // nothing. Two codes give " AND Code IN (?, ?)" and add two parameters, so the text must
    // follow a WHERE and any question marks already bound.
    if (codes.isEmpty())
        return {};
    QStringList marks;
    for (const QString& c : codes) {
        marks.append(QStringLiteral("?"));
        params.append(c);
    }
    return QStringLiteral(" AND Code IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

const EntryDepartment* DepartmentOfTab(int tab)
{
    for (const EntryDepartment& d : departments())
        if (d.tab == tab)
            return &d;
    return nullptr;
}

QString PlainTabCaption(int tab)
{
    // Demographics is not in the department table, so its caption is given here; an unknown tab
    // gets an empty text.
    if (tab == TabDemographics)
        return QStringLiteral("Demographics");
    const EntryDepartment* d = DepartmentOfTab(tab);
    return d ? d->caption : QString();
}

QString MarkedTabCaption(int tab)
{
    return QStringLiteral("<<") + PlainTabCaption(tab) + QStringLiteral(">>");
}

bool DepartmentSwitchedOn(int tab)
{
    // The demographics tab has no option and falls to the default, so the answer for it is false.
    switch (tab) {
    case TabHaematology: return DEPTHAEM();
    case TabBiochemistry: return DEPTBIO();
    case TabCoagulation: return DEPTCOAG();
    case TabEndocrinology: return DEPTEND();
    case TabBloodGas: return DEPTBGA();
    case TabImmunology: return DEPTIMM();
    case TabExternals: return DEPTEXT();
    default: return false;
    }
}

bool DepartmentHasResults(int tab, qint64 sampleId)
{
    // A number of 0 or below is answered without asking the database.
    if (sampleId <= 0)
        return false;
    const QString id = QString::number(sampleId);
    switch (tab) {
    case TabHaematology:
        return db::exists(0, QStringLiteral("SELECT 1 FROM HaemResults WHERE SampleID = ?"), {sampleId});
    case TabBiochemistry: return AreBioResultsPresent(id);
    case TabCoagulation: return AreCoagResultsPresent(id);
    case TabEndocrinology: return AreEndResultsPresent(id);
    case TabBloodGas: return AreBgaResultsPresent(id);
    case TabImmunology: return AreImmResultsPresent(id);
    case TabExternals: return AreExtResultsPresent(id);
    default: return false;
    }
}

QString SampleSearchCaption(SampleSearch s)
{
    switch (s) {
    case SampleSearch::Request: return QStringLiteral("Request");
    case SampleSearch::UnValid: return QStringLiteral("UnValid");
    case SampleSearch::Film: return QStringLiteral("Film");
    // Results leaves the switch for the final return, which also serves as the answer for any
    // value outside the four.
    case SampleSearch::Results: break;
    }
    return QStringLiteral("Results");
}

SampleSearch SampleSearchFromCaption(const QString& caption)
{
    // Blanks around the caption are ignored but its case counts: " Film " is Film, while "film"
    // falls through to Results.
    const QString c = caption.trimmed();
    if (c == QLatin1String("Request"))
        return SampleSearch::Request;
    if (c == QLatin1String("UnValid"))
        return SampleSearch::UnValid;
    if (c == QLatin1String("Film"))
        return SampleSearch::Film;
    return SampleSearch::Results;
}

SampleSearch NextSampleSearch(SampleSearch s, int tab)
{
    switch (s) {
    case SampleSearch::Results: return SampleSearch::Request;
    case SampleSearch::Request: return SampleSearch::UnValid;
    // Film looks for a column of the haematology results, so the other tabs go from UnValid
    // straight back to Results.
    case SampleSearch::UnValid: return tab == TabHaematology ? SampleSearch::Film : SampleSearch::Results;
    case SampleSearch::Film: break;
    }
    return SampleSearch::Results;
}

std::optional<qint64> RelevantSample(int tab, SampleSearch search, bool previous, qint64 current,
                                     const QStringList& splitCodes)
{
    const EntryDepartment* d = DepartmentOfTab(tab);
    if (!d)
        return std::nullopt;
    // A Film search carried over from the haematology tab becomes a plain results search here, as
    // the filter on cFilm is meant for HaemResults alone.
    if (search == SampleSearch::Film && tab != TabHaematology)
        search = SampleSearch::Results;

    // The current sample is bound first because its question mark comes before those of the
    // filter; codeCondition adds the codes after it.
    db::Params params{current};
    QString table = d->resultTable;
    QString filter;
    if (tab == TabExternals) {
        // Every search on the externals tab looks at its results.
    } else if (search == SampleSearch::Film) {
        // The split codes are not applied to a film search.
        filter = QStringLiteral(" AND cFilm = 1");
    } else if (search == SampleSearch::Request && !d->requestTable.isEmpty()) {
        table = d->requestTable;
        filter = codeCondition(splitCodes, params);
    } else if (search == SampleSearch::UnValid) {
        // COALESCE makes a result whose Valid is NULL count as not validated; a bare comparison
        // with NULL would leave it out.
        filter = QStringLiteral(" AND COALESCE(Valid, 0) <> 1") + codeCondition(splitCodes, params);
    } else {
        filter = codeCondition(splitCodes, params);
    }
    // The sort runs away from the current sample, so that LIMIT 1 takes the nearest. With samples
    // 101, 105 and 109 and 105 current, previous sorts downwards and gives 101, next sorts upwards
    // and gives 109. The current number itself is never returned, and need not be in the table.
    const QString sql = QStringLiteral("SELECT SampleID FROM ") + table + QStringLiteral(" WHERE SampleID ")
                        + (previous ? QStringLiteral("<") : QStringLiteral(">")) + QStringLiteral(" ?") + filter
                        + QStringLiteral(" ORDER BY SampleID ") + (previous ? QStringLiteral("DESC") : QStringLiteral("ASC"))
                        + QStringLiteral(" LIMIT 1");
    const db::Field f = db::scalar(0, sql, params);
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

std::optional<qint64> LastSampleOfDepartment(int tab, const QStringList& splitCodes, bool belowNineMillion)
{
    const EntryDepartment* d = DepartmentOfTab(tab);
    if (!d)
        return std::nullopt;
    db::Params params;
    // WHERE 1 = 1 lets each condition that follows start with AND, whether or not codes are given.
    QString sql = QStringLiteral("SELECT SampleID FROM ") + d->resultTable + QStringLiteral(" WHERE 1 = 1")
                  + codeCondition(splitCodes, params);
    if (belowNineMillion) {
        sql += QStringLiteral(" AND SampleID < ?");
        // Bound after the codes, as its question mark follows theirs. The limit itself is
        // excluded: 8999999 can be found, 9000000 cannot.
        params.append(qint64(9000000));
    }
    sql += QStringLiteral(" ORDER BY SampleID DESC LIMIT 1");
    const db::Field f = db::scalar(0, sql, params);
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

} // namespace qv
