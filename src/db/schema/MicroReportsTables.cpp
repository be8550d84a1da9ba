// Tables of microbiology reporting, review and surveillance.
#include "db/schema/Schema.h"

namespace db::schema {

void declareMicroReportsTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("microreports");
        return out.last();
    };

    // Print rules of the microbiology printing program; the schema upkeep creates the table when missing.
    table("PrintingRules")
        .text("TestName")
        .text("Criteria")
        .text("Type")
        .integer("Bold")
        .integer("Italic")
        .integer("Underline")
        .identity("Counter")
        .unique({"TestName"});

    // Pages held for consultant release, written by the printing program.
    table("UnauthorisedReports")
        .bigint("Sampleid")
        .text("Name")
        .text("Dept")
        .text("Initiator")
        .dateTime("PrintTime")
        .text("RepNo")
        .text("PageOne")
        .text("PageTwo")
        .text("Printer")
        .integer("Printed")
        .text("PageThree")
        .text("PageFour")
        .integer("PageNumber")
        .text("Report")
        .text("Notes")
        .integer("Year")
        .index({"Sampleid", "Dept"})
        .audit();

    // One row per microbiology sample sent to the consultant; Status 0 with the consultant, 1 authorised,
    // 2 returned, 3 released.
    table("ConsultantList")
        .bigint("SampleID").notNull()
        .text("Department")
        .integer("Status")
        .text("Username")
        .integer("Ack")
        .integer("ConAck")
        .dateTime("DateTimeOfRecord").defNow()
        .key({"SampleID"})
        .index({"Status"})
        .index({"DateTimeOfRecord"})
        .audit();

    table("CommentsArc")
        .addColumns(archiveColumnsOf(out, "Comments"))
        .dateTime("DateTimeOfArchive")
        .text("ArchivedBy")
        .index({"SampleID"});
}

} // namespace db::schema
