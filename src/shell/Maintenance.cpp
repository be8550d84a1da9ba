/*
 * Deletes a sample's rows from a fixed list of tables as one unit, and finds the highest sample
 * number in a chosen table. The removal walks the list that SampleTables also hands to callers, so
 * a table added there is cleared as well.
 */
#include "shell/Maintenance.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/basShared.h"

namespace qv {

const QStringList& SampleTables()
{
    static const QStringList tables = {
        QStringLiteral("EndResults"), QStringLiteral("EndRequests"), QStringLiteral("ImmResults"),
        QStringLiteral("ImmRequests"), QStringLiteral("HaemResults"), QStringLiteral("BioResults"),
        QStringLiteral("BioRequests"), QStringLiteral("CoagResults"), QStringLiteral("CoagRequests"),
        QStringLiteral("ExtResults"), QStringLiteral("Demographics")};
    return tables;
}

void RemoveSampleReferences(qint64 sampleId)
{
    db::Transaction tx(db::Cnxn(0));
    // The haematology row keeps its copy as an amendment does; the other result
    // tables keep theirs by trigger.
    ArchiveHaemRow(sampleId);
    // Runs after the archiving, which needs the HaemResults row still in place. Table names cannot
    // be bound as values, so they come from the fixed list; the sample number is bound.
    for (const QString& table : SampleTables())
        db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID = ?").arg(table), {sampleId});
    tx.commit();
}

std::optional<qint64> HighestSampleID(AutoSelectFrom source)
{
    QString table;
    switch (source) {
    case AutoSelectFrom::Haematology: table = QStringLiteral("HaemResults"); break;
    case AutoSelectFrom::Biochemistry: table = QStringLiteral("BioResults"); break;
    case AutoSelectFrom::Coagulation: table = QStringLiteral("CoagResults"); break;
    case AutoSelectFrom::Externals: table = QStringLiteral("ExtResults"); break;
    case AutoSelectFrom::Demographics: table = QStringLiteral("Demographics"); break;
    }
    // MAX over an empty table gives null, which becomes nullopt rather than 0.
    const db::Field f = db::scalar(0, QStringLiteral("SELECT MAX(SampleID) FROM %1").arg(table));
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

} // namespace qv
