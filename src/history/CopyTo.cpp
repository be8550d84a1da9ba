/*
 * Keeps the list of people who get a copy of a sample's report, both as SendCopyTo rows and as the
 * lines edited on a screen. A line counts once it is named, and that test decides what is
 * compared, stored and kept. adjustBlanks and toggleDevice change lines in memory, and nothing
 * reaches the table until saveCopyTo replaces the sample's rows.
 */
#include "history/CopyTo.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basShared.h"

namespace qv::history {

bool CopyRecipient::named() const
{
    return !ward.trimmed().isEmpty() || !clinician.trimmed().isEmpty() || !gp.trimmed().isEmpty();
}

QList<CopyRecipient> loadCopyTo(qint64 sampleId)
{
    QList<CopyRecipient> out;
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT Ward, Clinician, GP, Device, Destination FROM SendCopyTo WHERE SampleID = ? "
                                 "ORDER BY Counter"),
                  {sampleId}))
        out << CopyRecipient{r[QStringLiteral("Ward")].toString(), r[QStringLiteral("Clinician")].toString(),
                             r[QStringLiteral("GP")].toString(), r[QStringLiteral("Device")].toString(),
                             r[QStringLiteral("Destination")].toString()};
    return out;
}

namespace copyto {
QList<CopyRecipient> namedOnly(const QList<CopyRecipient>& lines)
{
    QList<CopyRecipient> out;
    for (const CopyRecipient& l : lines)
        if (l.named())
            out << l;
    return out;
}
} // namespace copyto

bool saveCopyTo(qint64 sampleId, const QList<CopyRecipient>& lines, const std::optional<QList<CopyRecipient>>& readAs)
{
    db::Transaction t;
    // Compared before the delete, so a refusal has written nothing. Blank lines are left out on
    // both sides, but order counts: the same two recipients swapped are a change.
    if (readAs && copyto::namedOnly(loadCopyTo(sampleId)) != copyto::namedOnly(*readAs))
        return false;
    // The insert sets no Counter, which loadCopyTo sorts by, so the lines go in one by one in list
    // order.
    db::exec(0, QStringLiteral("DELETE FROM SendCopyTo WHERE SampleID = ?"), {sampleId});
    for (const CopyRecipient& l : lines) {
        if (!l.named())
            continue;
        const QString destination =
            l.destination.trimmed() == QLatin1String("Use Default") ? QString() : l.destination;
        db::exec(0,
                 QStringLiteral("INSERT INTO SendCopyTo (SampleID, Ward, Clinician, GP, Device, Destination) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {sampleId, l.ward, l.clinician, l.gp, l.device, destination});
    }
    t.commit();
    return true;
}

void adjustBlanks(QList<CopyRecipient>& lines)
{
    QList<CopyRecipient> kept;
    for (const CopyRecipient& l : lines)
        if (l.named())
            kept << l;
    // For example A, blank, B becomes A, B, blank, and an empty list becomes one blank line.
    kept << CopyRecipient();
    lines = kept;
}

void toggleDevice(CopyRecipient& line)
{
    if (!line.named())
        return;
    QString fax = IsFaxable(QStringLiteral("Wards"), line.ward);
    // A GP's answer replaces the ward's even when it is empty.
    if (!line.gp.trimmed().isEmpty())
        fax = IsFaxable(QStringLiteral("GPs"), line.gp);
    // A blank device also becomes "Printer" first.
    if (line.device != QLatin1String("Printer")) {
        line.device = QStringLiteral("Printer");
        line.destination.clear();
    } else if (!fax.trimmed().isEmpty()) {
        line.device = QStringLiteral("FAX");
        line.destination = fax;
    }
}

QString knownWard(const QString& typed, const QString& hospital)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || !FitsWidth(t, SourceWidth))
        return {};
    const QString code = ListCodeFor(QStringLiteral("HO"), hospital);
    const db::Field f = db::scalar(
        0, QStringLiteral("SELECT Text FROM Wards WHERE (Text = ? OR Code = ?) AND HospitalCode = ? ORDER BY ListOrder"),
        {t, t, code});
    return f.trimmed();
}

} // namespace qv::history
