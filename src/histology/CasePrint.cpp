/*
 * Reads and steps the copies box, then stores a case and queues its print request as one unit.
 * QueueCasePrint fills the request from the save itself, so number, year and letter belong to the
 * case being stored.
 */
#include "histology/CasePrint.h"
#include "db/Transaction.h"
#include <algorithm>

namespace qv {

std::optional<int> CopiesFromText(const QString& typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 9)
        return std::nullopt;
    return n;
}

QString StepCopies(const QString& typed, bool up)
{
    // Unreadable text stepped down gives 0 - 1 = -1, raised to 1; "9" stepped up gives 10, cut to
    // 9.
    const int n = typed.trimmed().toInt() + (up ? 1 : -1);
    return QString::number(std::clamp(n, 1, 9));
}

QString CasePrintLetter(CaseDept d)
{
    return d == CaseDept::Cytology ? PrintLetter::Cytology : PrintLetter::Histology;
}

QueuedRequest QueueCasePrint(const CaseSave& save, const CasePrintRequest& r)
{
    PrintRequest p;
    p.SampleID = save.stored;
    p.Department = CasePrintLetter(save.dept);
    p.Ward = r.sources.Ward;
    p.Clinician = r.sources.Clinician;
    p.GP = r.sources.GP;
    p.Initiator = r.user;
    p.UsePrinter = r.printer;
    p.Hyear = save.year;
    p.NoOfCopies = r.copies;
    p.time = PrintTime::Workstation;
    db::Transaction tx;
    SaveCase(save);
    const QueuedRequest q = QueuePrintRequest(p, PrintReuse::PrintRowSameTime);
    tx.commit();
    return q;
}

} // namespace qv
