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
}

} // namespace db::schema
