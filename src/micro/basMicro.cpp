/*
 * Looks up and records facts about a microbiology sample: its site, whether given tables hold rows
 * for it, and its Observa order. Two forms of sample number are in use: the Observa functions take
 * typed text and convert it through typedNumber, while the other sample functions take the stored
 * number as it is. Results are not cached, so a repeated call reads the database again.
 */
#include "micro/basMicro.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include <cmath>

namespace qv {

namespace basMicroFile {

// Text that is not numeric gives 0, which OrderOnObserva takes as nothing to order. A fraction is
// rounded down: "12.7" gives 12.
qint64 typedNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    return IsNumeric(t) ? qint64(std::floor(CDbl(t))) : 0;
}

} // namespace basMicroFile

QString LeftOfBar(const QString& text)
{
    // Text without a bar comes back whole; "12|255|65535" gives "12".
    return text.section(QLatin1Char('|'), 0, 0).trimmed();
}

bool IsFluid(const QString& site)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Lists WHERE ListType = 'FF' AND Text = ?"), {site});
}

bool IsAnyRecordPresent(const QString& table, qint64 sampleId)
{
    static const QStringList tables{
        QStringLiteral("Urine"),         QStringLiteral("Faeces"),         QStringLiteral("Isolates"),
        QStringLiteral("Sensitivities"), QStringLiteral("UrineIdent"),     QStringLiteral("GenericResults"),
        QStringLiteral("BloodCultureResults"), QStringLiteral("FaecesWorksheet"), QStringLiteral("MicroSiteDetails"),
        QStringLiteral("Demographics")};
    // A table name cannot be bound as a parameter, so it goes into the SQL text. Only the spelling
    // held in the list gets there, not the caller's: "urine" reads Urine.
    const auto it = std::find_if(tables.begin(), tables.end(),
                                 [&](const QString& t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
    if (it == tables.end())
        fail(QStringLiteral("No microbiology table is named %1").arg(table));
    return db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ?").arg(*it), {sampleId});
}

void SaveInitialMicroSiteDetails(const QString& site, qint64 sampleId, const QString& siteDetails, const QString& user)
{
    db::upsert(db::Cnxn(0), QStringLiteral("MicroSiteDetails"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), sampleId},
                {QStringLiteral("Site"), site},
                {QStringLiteral("SiteDetails"), siteDetails},
                {QStringLiteral("UserName"), user}});
}

QString GetMicroSite(qint64 sampleId)
{
    return db::scalar(0, QStringLiteral("SELECT Site FROM MicroSiteDetails WHERE SampleID = ?"), {sampleId})
        .trimmed()
        .toUpper();
}

void OrderOnObserva(const QString& typedSampleId)
{
    const qint64 n = basMicroFile::typedNumber(typedSampleId);
    if (n == 0)
        return;
    db::Transaction t;
    // This is SQL text placed into both statements, so the database server works out the time, not
    // the workstation.
    const QString now = db::Cnxn(0).dialect().now();
    // The count of rows updated decides the next step: a sample with two rows has both reset and
    // gets no insert, while 0 means it has no row yet. Both statements share the transaction.
    const qint64 reset = db::exec(
        0, QStringLiteral("UPDATE BactOrders SET Programmed = 0, DateTimeOfRecord = %1 WHERE SampleID = ?").arg(now),
        {n});
    if (reset == 0)
        db::exec(0,
                 QStringLiteral("INSERT INTO BactOrders (SampleID, Analyser, TestRequested, Programmed, "
                                "DateTimeOfRecord) VALUES (?, 'Observa', '', 0, %1)")
                     .arg(now),
                 {n});
    t.commit();
}

// Text that is not a number is looked up as sample 0 here, whereas OrderOnObserva stops at it.
bool IsObservaOrdered(const QString& typedSampleId)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM BactOrders WHERE SampleID = ?"),
                      {basMicroFile::typedNumber(typedSampleId)});
}

bool HasExternalResults(qint64 sampleId)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM MicroExternalResults WHERE SampleID = ?"), {sampleId});
}

bool HasCopies(qint64 sampleId)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM SendCopyTo WHERE SampleID = ?"), {sampleId});
}

bool HasNotePad(qint64 sampleId)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM PatientNotePad WHERE SampleID = ?"), {sampleId});
}

SampleButtonMarks LoadSampleButtonMarks(qint64 sampleId)
{
    // The SELECT has no FROM, so it gives one row even for a sample found in none of the tables.
    // The number is bound once for each placeholder, and the column order must match the
    // assignments below.
    const db::Row r =
        db::rows(0,
                 QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM MicroExternalResults WHERE SampleID = ?) THEN 1 ELSE 0 END, "
                                "CASE WHEN EXISTS (SELECT 1 FROM PhoneLog WHERE SampleID = ?) THEN 1 ELSE 0 END, "
                                "CASE WHEN EXISTS (SELECT 1 FROM SendCopyTo WHERE SampleID = ?) THEN 1 ELSE 0 END, "
                                "CASE WHEN EXISTS (SELECT 1 FROM PatientNotePad WHERE SampleID = ?) THEN 1 ELSE 0 END"),
                 {sampleId, sampleId, sampleId, sampleId})
            .value(0);
    SampleButtonMarks m;
    m.externals = r[0].toBool();
    m.phoned = r[1].toBool();
    m.copies = r[2].toBool();
    m.notePad = r[3].toBool();
    return m;
}

} // namespace qv
