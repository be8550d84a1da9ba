/*
 * Decides which antibiotics of an isolate are reported and words the questions put to the user
 * about them. Patient categories lead to an exclusion flag, which a row carries in cpo; the
 * automatic and block rules read that flag along with the row's result and its present mark.
 * ApplyBlockReport and ApplyReportLimit change the rows in place, while the other rules only
 * return an answer. Apart from IsCystic, which queries the observations, everything works on the
 * values passed in.
 */
#include "micro/ReportingRules.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include <algorithm>

namespace qv::micro {

namespace ReportingRulesFile {

// Text that is blank or not a number counts as 0, so in the sorts below such a row ranks level
// with one holding "0".
double number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// Only a filled-in value other than 1 forbids. Null and blank mean that nothing was laid down, and
// the antibiotic stays allowed.
bool forbids(const QVariant& allow)
{
    if (!allow.isValid() || allow.isNull() || allow.toString().trimmed().isEmpty())
        return false;
    return allow.toString().trimmed() != QLatin1String("1");
}

// The stable sort leaves rows of equal priority in the order they had.
void sortByPriority(AbRows& rows, bool descending)
{
    std::stable_sort(rows.begin(), rows.end(), [descending](const AbRow& a, const AbRow& b) {
        return descending ? number(a.autoPriority) > number(b.autoPriority)
                          : number(a.autoPriority) < number(b.autoPriority);
    });
}

void sortByListOrder(AbRows& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AbRow& a, const AbRow& b) { return number(a.listOrder) < number(b.listOrder); });
}

QString exclusionPhrase(const QString& flag)
{
    if (flag == QLatin1String("C"))
        return QStringLiteral(" on a Child");
    if (flag == QLatin1String("P"))
        return QStringLiteral(" for Pregnant Patient");
    // Every flag other than C and P ends here, so a new flag needs its own branch above.
    return QStringLiteral(" for an Out-Patient");
}

} // namespace ReportingRulesFile

bool IsChild(const QString& dob, const QDate& today)
{
    if (!IsDate(dob.trimmed()))
        return false;
    const QDateTime born = CDate(dob.trimmed());
    // Calendar years are subtracted without regard to the birthday: someone born in December 2010
    // is a child until the end of 2024 (14) and no longer from 1 January 2025 (15).
    return born.isValid() && today.year() - born.date().year() < 15;
}

bool IsCystic(qint64 sampleId)
{
    bool found = false;
    trap(QStringLiteral("ReportingRules"), QStringLiteral("IsCystic"), [&] {
        // The comment has to equal this text as a whole; a longer remark that merely contains it
        // does not count.
        found = db::exists(0, QStringLiteral("SELECT 1 FROM Observations WHERE SampleID = ? AND Comment = ?"),
                           {sampleId, QStringLiteral("CYSTIC FIBROSIS PATIENT")});
    });
    return found;
}

QString ExclusionFlag(const PatientCategories& patient, const QVariant& allowIfChild,
                      const QVariant& allowIfPregnant, const QVariant& allowIfOutPatient)
{
    // The first match wins, in the order child, pregnant, out-patient: a pregnant child barred on
    // both counts gets "C" only.
    if (patient.child && ReportingRulesFile::forbids(allowIfChild))
        return QStringLiteral("C");
    if (patient.pregnant && ReportingRulesFile::forbids(allowIfPregnant))
        return QStringLiteral("P");
    if (patient.outPatient && ReportingRulesFile::forbids(allowIfOutPatient))
        return QStringLiteral("O");
    return {};
}

bool AutoReportAB(const AbRow& row)
{
    // The result must equal autoReportIf exactly, without trimming. Any mark already set, tick or
    // cross, rules the row out, so a decision is not made twice.
    return row.cpo.trimmed().isEmpty() && row.report == ReportMark::None &&
           row.autoReport.trimmed() == QLatin1String("1") && row.rsi == row.autoReportIf;
}

bool AutoReportAwaitsQuestion(const AbRow& row)
{
    // The same conditions as AutoReportAB but with an exclusion flag present, so a row can satisfy
    // at most one of the two.
    return !row.cpo.trimmed().isEmpty() && row.report == ReportMark::None &&
           row.autoReport.trimmed() == QLatin1String("1") && row.rsi == row.autoReportIf;
}

QList<int> ApplyBlockReport(AbRows& rows, BlockReport block)
{
    QList<int> excluded;
    for (int i = 0; i < rows.size(); ++i) {
        AbRow& r = rows[i];
        if (r.name.isEmpty())
            continue;
        if (block == BlockReport::SetAllResistant)
            r.rsi = QStringLiteral("R");
        // Only ReportAll looks at the result: a row with a blank one is crossed. The other blocks
        // try to tick every named row.
        const bool tick = block != BlockReport::ReportAll || !r.rsi.trimmed().isEmpty();
        if (!tick) {
            // Crossed for want of a result, the row is not added to the returned list, since there
            // is nothing to ask the user about.
            r.report = ReportMark::Cross;
        } else if (r.cpo.trimmed().isEmpty() || r.report == ReportMark::Tick) {
            r.report = ReportMark::Tick;
        } else {
            r.report = ReportMark::Cross;
            // A flagged row that was not already ticked is crossed for now and its index returned
            // for the question. The indexes hold only while the rows keep their order, so they
            // must be used before the rows are sorted again.
            excluded << i;
        }
    }
    return excluded;
}

bool ApplyReportLimit(AbRows& rows)
{
    if (rows.size() < 2)
        return false;
    const int ticked = int(std::count_if(rows.begin(), rows.end(),
                                         [](const AbRow& r) { return r.report == ReportMark::Tick; }));
    if (ticked == MaxReported)
        return false;
    if (ticked > MaxReported) {
        // Highest number first, so the ticked rows with the largest autoPriority are the ones
        // crossed. With two ticks too many, the first two ticked rows met in this order lose
        // theirs.
        ReportingRulesFile::sortByPriority(rows, true);
        int crossed = 0;
        for (AbRow& r : rows) {
            if (crossed >= ticked - MaxReported)
                break;
            if (r.report == ReportMark::Tick) {
                r.report = ReportMark::Cross;
                ++crossed;
            }
        }
        // The rows must go back to list order, as the priority sort moved them within the caller's
        // own list.
        ReportingRulesFile::sortByListOrder(rows);
        return true;
    }
    // Lowest number first here, so the free places go to the rows that would be the last to be
    // crossed. If too few rows qualify, the total stays under the limit.
    ReportingRulesFile::sortByPriority(rows, false);
    int added = 0;
    for (AbRow& r : rows) {
        if (added >= MaxReported - ticked)
            break;
        // Only undecided rows: a cross set by an exclusion rule or by the
        // user is a decision the fill-up must not overturn.
        if (AutoReportAB(r)) {
            r.report = ReportMark::Tick;
            ++added;
        }
    }
    ReportingRulesFile::sortByListOrder(rows);
    // True is kept for ticks taken away; rows ticked by the fill-up are not announced.
    return false;
}

QString OxacillinLink(const QString& newRsi, const QString& antibiotic, const QString& organism)
{
    static const QString aureus = QStringLiteral("Staphylococcus aureus");
    static const QString mrsa = QStringLiteral("Staphylococcus aureus (MRSA)");
    if (antibiotic.toUpper() != QLatin1String("OXACILLIN"))
        return organism;
    if (newRsi == QLatin1String("R") && organism == aureus)
        return mrsa;
    // Any result other than R, a blank one included, turns the MRSA name back. The organism is
    // compared exactly, so other names pass through unchanged.
    if (newRsi != QLatin1String("R") && organism == mrsa)
        return aureus;
    return organism;
}

bool GentamicinReminderDue(const QString& ward, const QList<AbRows>& grids)
{
    const QString w = ward.toUpper();
    if (w != QLatin1String("PAEDIATRICS") && w != QLatin1String("SPECIAL CARE BABY UNIT"))
        return false;
    bool examined = false;
    for (const AbRows& g : grids) {
        // A grid whose first row has no name is taken as unused and skipped.
        if (g.isEmpty() || g.first().name.trimmed().isEmpty())
            continue;
        examined = true;
        // One ticked Gentamicin in any grid settles the matter for all of them.
        for (const AbRow& r : g)
            if (r.name == QLatin1String("Gentamicin") && r.report == ReportMark::Tick)
                return false;
    }
    // With no grid in use there is nothing to remind about, so the answer is false.
    return examined;
}

QString GentamicinQuestion(const QString& ward)
{
    return QStringLiteral("This Isolate is from a Patient\r\nin ") + ward +
           QStringLiteral(".\r\nDo you wish to report Gentamicin?");
}

QString ExcludedReportQuestion(const QString& flag, const QString& antibiotic)
{
    return QStringLiteral("Report ") + antibiotic + ReportingRulesFile::exclusionPhrase(flag) + QLatin1Char('?');
}

QString ReportCaption(const QString& antibiotic, bool report)
{
    return (report ? QStringLiteral("Report ") : QStringLiteral("Do not report ")) + antibiotic.trimmed();
}

QString ExcludedReportQuestion(const AbRows& rows, const QList<int>& which)
{
    QStringList parts;
    // Names are grouped by flag in this fixed order, whatever the order of the rows. Two C rows
    // and one P row give "Report A, B on a Child and D for Pregnant Patient?".
    for (const QString& flag : {QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("O")}) {
        QStringList names;
        for (int i : which)
            if (rows.value(i).cpo.trimmed() == flag)
                names << rows.value(i).name.trimmed();
        if (!names.isEmpty())
            parts << names.join(QStringLiteral(", ")) + ReportingRulesFile::exclusionPhrase(flag);
    }
    return QStringLiteral("Report ") + parts.join(QStringLiteral(" and ")) + QLatin1Char('?');
}

} // namespace qv::micro
