// Tables of microbiology batch entry, urinalysis and reference data.
#include "db/schema/Schema.h"

namespace db::schema {

// Appends the tables of urinalysis results and requests and the reference lists of antibiotics and
// organisms to the caller's list. Requests, results and repeats share the sample number, while the
// reference lists are tied to each other by names and codes alone. No foreign keys are declared,
// so renaming an antibiotic in one list leaves the old name in the others.
void declareMicroBatchTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("microbatch");
        return out.last();
    };

    // Which microbiology tabs each specimen site shows.
    table("MicroSetup")
        .text("Site").notNull()
        .integer("Urine")
        .integer("UrIdent")
        .integer("Faeces")
        .integer("cS")
        .integer("FOB")
        .integer("Rota")
        .integer("RS")
        .integer("RSV")
        .integer("Fluids")
        .integer("CDiff")
        .integer("OP")
        .integer("BC")
        .integer("HPylori")
        .key({"Site"});

    // Urinalysis analyser results (IQ200Repeats: earlier runs); written by the analyser program.
    table("IQ200")
        .bigint("SampleID")
        .text("TestCode")
        .text("LongName")
        .text("Result")
        .text("Unit")
        .text("ShortName")
        .text("Range")
        .integer("WorkListPrinted").def(0)
        .dateTime("DateTimeOfRecord")
        .integer("Validated")
        .text("ValidatedBy")
        .integer("Printed")
        .text("PrintedBy")
        .index({"SampleID", "TestCode"})
        .index({"DateTimeOfRecord"})
        .audit();

    // The index is not unique: a sample can have several requests, even for the same code. A row
    // inserted without Programmed starts at 0.
    table("IQ200Requests")
        .bigint("SampleID")
        .text("Code")
        .dateTime("DateTime")
        .text("SampleType")
        .integer("Programmed").def(0)
        .text("AnalyserID")
        .text("Hospital")
        .index({"SampleID"});

    // The columns are written out here, not taken from IQ200, so a column added there must be
    // added here by hand to be kept for repeats. Counter is a plain integer, not an identity, so
    // the writer has to supply it.
    table("IQ200Repeats")
        .bigint("SampleID")
        .text("TestCode")
        .text("LongName")
        .text("Result")
        .text("Unit")
        .integer("Counter")
        .text("ShortName")
        .text("Range")
        .integer("WorkListPrinted").def(0)
        .dateTime("DateTimeOfRecord")
        .integer("Validated")
        .text("ValidatedBy")
        .integer("Printed")
        .text("PrintedBy")
        .index({"SampleID", "Counter"})
        .audit();

    table("IQ200TestDefinitions")
        .text("Code")
        .text("HostCode")
        .text("SampleType")
        .text("LongName")
        .text("ShortName")
        .text("PrintPriority")
        .text("DP")
        .text("Units")
        .text("Category")
        .integer("Printable")
        .integer("KnownToAnalyser")
        .integer("InUse")
        .text("Analyser");

    // Low and High are text: compared as they stand, "10" comes before "9", so a range check must
    // turn them into numbers first.
    table("UwamRanges")
        .text("test")
        .text("Low")
        .text("High")
        .text("symbol");

    // Antibiotic panels per site and organism group.
    table("ABDefinitions")
        .text("Site")
        .text("OrganismGroup")
        .text("AntibioticName")
        .integer("ListOrder")
        .text("PriSec")
        .integer("AutoReport")
        .text("AutoReportIf")
        .integer("AutoPriority")
        // An antibiotic stands once in a list of a site's panel of a group.
        .unique({"Site", "OrganismGroup", "PriSec", "AntibioticName"})
        .index({"Site", "OrganismGroup", "PriSec"});

    // Names are unique but codes are only indexed, so a search by Code may find more than one row.
    table("Antibiotics")
        .text("AntibioticName")
        .text("Code")
        .text("ReportName")
        .integer("ListOrder")
        .integer("AllowIfChild")
        .integer("AllowIfPregnant")
        .integer("AllowIfOutPatient")
        .integer("AllowIfPenAll")
        .text("MystriaName")
        .unique({"AntibioticName"})
        .index({"Code"});

    // Name is not unique, so an organism can be listed under several groups or sites. The second
    // index serves a search by group, or by group and site, but not well by site alone.
    table("Organisms")
        .text("Name")
        .text("Code")
        .text("GroupName")
        .text("Site")
        .integer("ListOrder")
        .text("ShortName")
        .text("ReportName")
        .text("MystriaName")
        .index({"Name"})
        .index({"GroupName", "Site"});
}

} // namespace db::schema
