/*
 * Builds the view of a stored histology or cytology report and queues its reprint. Loading goes
 * from the Demographics row through the access rule to the department's result row, and stops at
 * the first step that leaves nothing to show, so the flags found and shown tell the caller how far
 * it got. The reprint does not reload the case: it takes the values the screen already holds and
 * writes the copies option and the print request as one unit.
 */
#include "histology/ReportView.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/SystemOptionUpdate.h"

namespace qv {

namespace {

QString shownDate(const db::Field& f)
{
    // A null or unreadable date becomes an empty text, which LoadReportView relies on when it
    // tests for a missing validation date.
    const QDateTime t = f.toDateTime();
    return f.isNull() || !t.isValid() ? QString() : t.toString(QStringLiteral("dd/MMM/yyyy"));
}

QString shownTime(const db::Field& f)
{
    const QDateTime t = f.toDateTime();
    return f.isNull() || !t.isValid() ? QString() : t.toString(QStringLiteral("dd/MMM/yyyy hh:mm"));
}

} // namespace

bool MayReadUnvalidated(const QString& group)
{
    // Case is ignored but blanks are not: "users" passes, "Users " does not.
    return group.compare(QLatin1String("Managers"), Qt::CaseInsensitive) == 0
           || group.compare(QLatin1String("Users"), Qt::CaseInsensitive) == 0;
}

ReportView LoadReportView(CaseDept d, qint64 stored, const QString& year, const QString& group)
{
    ReportView v;
    const bool cyto = d == CaseDept::Cytology;
    if (cyto && stored == 0)
        return v;
    const QList<db::Row> demo = db::rows(
        0, QStringLiteral("SELECT Clinician, GP, Addr0, Age, Sex, SampleDate, RunDate, RecDate, histovalid, cytovalid "
                          "FROM Demographics WHERE SampleID = ? AND HYear = ?"),
        {stored, year.trimmed()});
    if (demo.isEmpty())
        return v;
    const db::Row& r = demo.first();
    // Set before the access rule is applied, so a withheld report still comes with the patient's
    // details.
    v.found = true;
    v.Clinician = r["Clinician"].toString();
    v.GP = r["GP"].toString();
    v.Address = r["Addr0"].toString();
    v.Age = r["Age"].toString();
    v.Sex = r["Sex"].toString();
    v.SampleDate = shownDate(r["SampleDate"]);
    v.RunDate = shownDate(r["RunDate"]);
    v.RecDate = shownDate(r["RecDate"]);
    v.validated = r[cyto ? "cytovalid" : "histovalid"].toInt() != 0;
    // Leaves before the result table is read: nature, validDate and validatedBy stay empty and
    // shown stays false.
    if (!v.validated && !MayReadUnvalidated(group)) {
        v.report = QStringLiteral("Not Validated");
        return v;
    }
    v.shown = true;
    // Both queries give their columns the same names, with a null UserName for cytology, so the
    // code below can read either row.
    const QList<db::Row> rep = db::rows(
        0,
        cyto ? QStringLiteral("SELECT NatureOfSpecimen, natureofspecimenB, natureofspecimenC, natureofspecimenD, "
                              "ValidDate, cytoreport AS report, NULL AS UserName FROM CytoResults "
                              "WHERE SampleID = ? AND Hyear = ?")
             : QStringLiteral("SELECT NatureOfSpecimen, natureofspecimenB, natureofspecimenC, natureofspecimenD, "
                              "ValidDate, historeport AS report, UserName FROM HistoResults "
                              "WHERE SampleID = ? AND Hyear = ?"),
        {stored, year.trimmed()});
    if (!rep.isEmpty()) {
        const db::Row& h = rep.first();
        const QString a = h["NatureOfSpecimen"].toString(), b = h["natureofspecimenB"].toString(),
                      c = h["natureofspecimenC"].toString(), dd = h["natureofspecimenD"].toString();
        if (cyto) {
            v.nature = a;
            // Blank specimens drop out with their separator: "Skin", "" and "Node" give "Skin  :
            // Node".
            for (const QString& n : {b, c, dd})
                if (!n.trimmed().isEmpty())
                    v.nature += QStringLiteral("  :  ") + n;
            v.validDate = shownTime(h["ValidDate"]);
            if (v.validDate.isEmpty())
                v.validDate = QStringLiteral("No Date");
        } else {
            v.nature = QStringLiteral("A: ") + a + QStringLiteral("     ");
            // Once B is filled, C and D are labelled too, even when they are empty.
            if (!b.isEmpty())
                v.nature += QStringLiteral("B: ") + b + QLatin1Char('\n') + QStringLiteral("C: ") + c +
                            QStringLiteral("     ") + QStringLiteral("D: ") + dd;
            const QString when = shownTime(h["ValidDate"]);
            if (!when.isEmpty())
                v.validDate = QStringLiteral("Date : ") + when;
            if (v.validated)
                v.validatedBy = QStringLiteral("Validated by ") + TechNameFor(h["UserName"].toString());
        }
        v.report = h["report"].toString();
    }
    // Stands outside the row block because it needs no UserName: a validated cytology case without
    // a result row still says so.
    if (cyto && v.validated)
        v.validatedBy = QStringLiteral("Validated");
    return v;
}

QueuedRequest QueueReportReprint(CaseDept d, qint64 stored, const QString& year, const QString& clinician,
                                 const QString& gp, const QString& printer, int copies, const QString& copiesRead)
{
    PrintRequest p;
    p.SampleID = stored;
    p.Department = d == CaseDept::Cytology ? PrintLetter::Cytology : PrintLetter::Histology;
    p.Initiator = UserName;
    p.UsePrinter = printer;
    p.Hyear = year.trimmed();
    p.Clinician = clinician;
    p.GP = gp;
    p.NoOfCopies = copies;
    p.time = PrintTime::Workstation;
    // Spans both writes, so the copies are kept only together with a queued request; the commit
    // must stay last.
    db::Transaction tx;
    // The copies kept over the number as read: one stored at another
    // workstation meanwhile is not written over unseen.
    SaveShownOptionSetting(QStringLiteral("HistologyCopies"), QString::number(copies), copiesRead);
    const QueuedRequest q = QueuePrintRequest(p, PrintReuse::PrintRowSameTime);
    tx.commit();
    return q;
}

} // namespace qv
