// Tables of patient search, history and result communication.
#include "db/schema/Schema.h"

namespace db::schema {

void declareHistoryTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("history");
        return out.last();
    };

    // Printed pages stored by the printing program.
    table("Reports")
        .bigint("SampleID")
        .text("Dept")
        .text("Status")
        .dateTime("PrintTime")
        .integer("PageNumber")
        .text("Report")
        .text("Notes")
        .text("Initiator")
        .text("Printer")
        .index({"SampleID", "Dept"})
        .audit();

    // Calls made about a sample; Counter finds one call.
    table("PhoneLog")
        .bigint("SampleID")
        .dateTime("DateTime")
        .text("PhonedTo")
        .text("PhonedBy")
        .text("Comment")
        .text("Discipline")
        .text("Title")
        .text("PersonName")
        .identity("Counter")
        .index({"SampleID"})
        .index({"DateTime"})
        .audit();

    // Copy recipients of a report; Counter finds one recipient.
    table("SendCopyTo")
        .bigint("SampleID")
        .text("Ward")
        .text("Clinician")
        .text("GP")
        .text("Device")
        .text("Destination")
        .identity("Counter")
        .index({"SampleID"})
        .audit();

    table("HbA1c")
        .bigint("SampleID").notNull()
        .text("hba1")
        .text("hbf")
        .text("block")
        .key({"SampleID"})
        .audit();

    table("PatientNotePad")
        .bigint("SampleID").notNull()
        .dateTime("DateTimeofRecord").notNull().defNow()
        .text("Comment").notNull()
        .text("UserName").notNull()
        .text("Descipline")
        .bigint("LabNo")
        .index({"SampleID"})
        .index({"LabNo"})
        .audit();
}

} // namespace db::schema
