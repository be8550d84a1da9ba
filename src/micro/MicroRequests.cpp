#include "micro/MicroRequests.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "micro/MicroSample.h"
#include <QRegularExpression>

namespace qv::micro {

QueuedRequest QueueMicroPrint(qint64 stored, const QString& action, const MicroRequestSources& sources,
                              const QString& printer, int copies, bool interim)
{
    PrintRequest r;
    r.SampleID = stored;
    r.Department = PrintLetter::Micro;
    r.Initiator = UserName;
    r.Ward = sources.ward;
    r.Clinician = sources.clinician;
    r.GP = sources.gp;
    r.UsePrinter = printer;
    r.NoOfCopies = copies;
    r.FinalInterim = interim || action == MicroAction::SaveTemp ? QStringLiteral("I") : QStringLiteral("F");
    r.PrintAction = action;
    r.time = PrintTime::Workstation;
    return QueuePrintRequest(r, PrintReuse::PrintRowSameAction);
}

QueuedRequest QueueMicroFax(qint64 stored, const QString& faxNumber, const MicroRequestSources& sources)
{
    PrintRequest r;
    r.SampleID = stored;
    r.Department = PrintLetter::Micro;
    r.Initiator = UserName;
    r.Ward = sources.ward;
    r.Clinician = sources.clinician;
    r.GP = sources.gp;
    r.UsePrinter = QStringLiteral("Fax");
    r.FaxNumber = faxNumber;
    r.time = PrintTime::Keep;
    return QueuePrintRequest(r, PrintReuse::AnyFax);
}

void PrintResultUrnWin(const QString& typedSampleID)
{
    trap(QStringLiteral("basMicro"), QStringLiteral("PrintResultUrnWin"), [&] {
        const qint64 stored = StoredMicroNumber(typedSampleID);
        if (stored == 0)
            return;
        QueueDepartmentReport(stored, PrintLetter::Micro);
    });
}

int ConsultantStatus(qint64 stored)
{
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Status FROM ConsultantList WHERE SampleID = ? ORDER BY Department"), {stored});
    if (rows.isEmpty())
        return -1;
    const db::Field status = rows.first()[0];
    return status.isNull() ? -1 : status.toInt();
}

bool ReleasedToResultsService(qint64 stored)
{
    return ReleasedToResultsServiceMark(
        db::scalar(0, QStringLiteral("SELECT ForMicro FROM Demographics WHERE SampleID = ?"), {stored}).toString());
}

bool ReleasedToResultsServiceMark(const QString& forMicro)
{
    const int state = forMicro.trimmed().toInt();
    return state == 1 || state == 2;
}

QString CommentToStore(const QString& shown, const QString& placeholder)
{
    const QString t = shown.trimmed();
    return !placeholder.isEmpty() && t == placeholder ? QString() : t;
}

bool MentionsCysticFibrosis(const QString& comment)
{
    return comment.toUpper().contains(QLatin1String("CYSTIC FIBROSIS PATIENT"));
}

QString WithoutCysticFibrosis(const QString& comment)
{
    QString out = comment;
    out.remove(QRegularExpression(QStringLiteral("cystic fibrosis patient"), QRegularExpression::CaseInsensitiveOption));
    out.replace(QRegularExpression(QStringLiteral("[ \\t]{2,}")), QStringLiteral(" "));
    return out.trimmed();
}

QString CommentForCode(const QString& typed)
{
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'BA' AND Code = ?"), {typed});
    return rows.isEmpty() ? typed : rows.first()[0].toString();
}

QStringList CommentPickList()
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'BA' ORDER BY ListOrder"), {}))
        out << r[0].toString();
    return out;
}

} // namespace qv::micro
