// Tables of statistics, print control and audit.
#include "db/schema/Schema.h"

namespace db::schema {

void declareStatisticsTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("statistics");
        return out.last();
    };

    // Written by the outside ward enquiry program.
    table("ViewedReports")
        .dateTime("DateTime")
        .text("Chart")
        .bigint("SampleID")
        .text("Name")
        .dateTime("Dob")
        .text("Viewer")
        .text("Discipline")
        .index({"DateTime"})
        .index({"SampleID"});

    // Older archive copy of ExtResults.
    table("ArcExtResults")
        .addColumns(archiveColumnsOf(out, "ExtResults"))
        .index({"SampleID"});

    // The unvalidated and unprinted lists read a period's results not yet
    // validated or printed: those rows alone, however long the period.
    auto declared = [&](const QString& name) -> Table& {
        for (Table& t : out)
            if (t.name == name)
                return t;
        qFatal("schema: %s is used before it is declared", qPrintable(name));
    };
    declared("BioResults").partialIndex({"RunTime", "SampleID"}, "unvalidated", "Valid = 0");
    for (const char* results : {"HaemResults", "CoagResults", "EndResults", "ImmResults", "BgaResults"}) {
        declared(QLatin1String(results))
            .partialIndex({"RunDate", "SampleID"}, "unvalidated", "Valid = 0")
            .partialIndex({"RunDate", "SampleID"}, "unprinted", "COALESCE(Printed, 0) = 0");
    }
    // The turnaround statistics take a period's samples by the time they were
    // registered, and each sample's finish time from its last result.
    declared("Demographics").index({"DateTimeDemographics"});
    declared("BioResults").index({"SampleID", "RunTime"});
}

} // namespace db::schema
