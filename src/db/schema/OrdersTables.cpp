// Tables of test ordering and referred tests.
#include "db/schema/Schema.h"

namespace db::schema {

// Appends the descriptions of the ordering and referral tables to the caller's list; no database
// is touched here. Each statement starts a table and chains calls that fill in columns, indexes
// and the audit flag. notNull, def and defNow act on the column added last, so they must directly
// follow it. tables() runs this once and keeps the list, and createMissing later turns the entries
// into SQL in list order.
void declareOrdersTables(QList<Table>& out)
{
    // The reference points into the list, and the next append may move the elements. Each chain
    // must therefore end before table() is called again, and no result may be kept across calls.
    auto table = [&](const QString& name) -> Table& {
        // The empty entry goes in first so that the chained calls change the stored table, not a
        // copy of it.
        out.append(Table{});
        out.last().name = name;
        // auditTable copies the area, so an audit copy stays grouped with its source table.
        out.last().area = QStringLiteral("orders");
        return out.last();
    };

    // Referral-laboratory link results (written by the link; QuillonRequests are read by it).
    table("QuillonResults")
        .bigint("SampleID")
        .text("TestName")
        .text("Source")
        .text("Department")
        .dateTime("MessageTime")
        .text("Request")
        .text("Result")
        .index({"SampleID"})
        .audit();

    // The unique index becomes ux_quillonrequests_sampleid_testname. It does not hold apart rows
    // whose SampleID or TestName is null, since both databases treat nulls as distinct.
    table("QuillonRequests")
        .bigint("SampleID")
        .text("TestName")
        .text("TestCode")
        .dateTime("SampleDateTime")
        .text("ClinDetails")
        .text("Orderer")
        .text("Dept")
        .text("SpecimenSource")
        .text("Status")
        .unique({"SampleID", "TestName"});

    // Referral requests read by the outside interface; the sample number is held as text.
    table("BiomnisRequests")
        .text("SampleID")
        .text("TestCode")
        .text("TestName")
        .text("SampleType")
        .dateTime("SampleDateTime")
        .text("Department")
        .text("RequestedBy")
        .text("SendTo")
        .text("Status")
        .dateTime("DateTimeOfRecord").defNow()
        .unique({"SampleID", "TestCode"});

    // The key allows one row per sample, so a further order for the same sample has to change the
    // existing row.
    table("HaemRequests")
        .bigint("SampleID").notNull()
        .integer("Anl1")
        .integer("Anl2")
        .text("Orders")
        .text("Code")
        .text("AnalyserID")
        .key({"SampleID"});

    // The index is not unique, so a sample may have several rows. An insert that omits Programmed
    // stores 0.
    table("HaeRequests")
        .bigint("SampleId")
        .integer("Programmed").def(0)
        .text("Code")
        .dateTime("DateTimeOfRecord").defNow()
        .text("SampleType")
        .text("Units")
        .text("UserName")
        .text("Analyser")
        .index({"SampleId"});

    // Referred tests, unique by link code within a department.
    table("ExternalDefinitions")
        .text("AnalyteName")
        .text("Department")
        .text("NormalRange")
        .text("Units")
        .text("SendTo")
        .text("QlnCode")
        .integer("InUse").def(1)
        .text("BiomnisCode")
        .identity("EntryNum")
        .text("Comment")
        .text("SampleType")
        .integer("PrintPriority")
        .unique({"QlnCode", "Department"})
        .index({"AnalyteName"});

    // One row per sample and referred test.
    table("ExtResults")
        .bigint("SampleID").notNull()
        .text("Analyte").notNull()
        .integer("OrderList")
        .integer("Valid").def(0)
        .text("UserName")
        .integer("HealthLink").def(0)
        .text("Result")
        .text("NormalRange")
        .text("Units")
        .text("SendTo")
        .dateTime("SentDate")
        .dateTime("RetDate")
        .text("SapCode")
        .dateTime("SaveTime")
        .text("Department")
        .dateTime("InterimReportDate")
        .text("InterimReportComment")
        .dateTime("FinalReportDate")
        .text("FinalReportComment")
        .dateTime("DateTimeOfRecord")
        .dateTime("Date")
        .key({"SampleID", "Analyte"})
        .index({"SentDate"})
        .index({"RetDate"})
        // The result batch reads the tests still without a result, lowest samples first.
        .partialIndex({"SampleID"}, "noresult", "COALESCE(Result, '') = ''")
        .audit();

    // Open requests read by the analyser programs. Re-saves delete the unprogrammed rows and insert again,
    // so a code may stand twice (one programmed, one not).
    table("BioRequests")
        .bigint("SampleID")
        .text("Code")
        .text("AnalyserID")
        .text("SampleType")
        .dateTime("DateTime")
        .text("Hospital")
        .integer("Programmed").def(0)
        .integer("GBottle")
        .index({"SampleID", "Code"})
        .index({"Programmed"});

    // Unlike BioRequests, a repeated sample, code and analyser is refused here, whether or not the
    // first row is programmed. The same code for two analysers makes two rows.
    table("EndRequests")
        .bigint("SampleID")
        .text("Code")
        .dateTime("DateTime")
        .text("Hospital")
        .integer("Programmed").def(0)
        .text("SampleType")
        .text("AnalyserID")
        .unique({"SampleID", "Code", "AnalyserID"})
        .index({"Programmed"});

    // Method is outside the unique index, so a second row differing only in Method is refused.
    table("ImmRequests")
        .bigint("SampleID")
        .text("Code")
        .dateTime("DateTime")
        .text("Hospital")
        .integer("Programmed").def(0)
        .text("SampleType")
        .text("AnalyserID")
        .text("Method")
        .unique({"SampleID", "Code", "AnalyserID"})
        .index({"Programmed"});

    // The sample and code index only speeds up lookups; the database accepts the same code twice
    // for a sample.
    table("CoagRequests")
        .bigint("SampleID")
        .text("Code")
        .text("Units")
        .integer("Programmed").def(0)
        .text("AnalyserID")
        .text("Analyser")
        .index({"SampleID", "Code"})
        .index({"Programmed"});

    // Rows carry no analyser, so a request is told apart only by sample, code and Programmed.
    table("BgaRequests")
        .bigint("SampleID")
        .text("Code")
        .integer("Programmed").def(0)
        .index({"SampleID", "Code"})
        .index({"Programmed"});

    // One row per sample; without audit(), an update leaves no copy of the earlier details.
    table("RemisolPatientDetails")
        .bigint("SampleID").notNull()
        .text("Chart")
        .text("PatName")
        .dateTime("Dob")
        .text("sex")
        .text("username")
        .key({"SampleID"});

    // Department leads the index, so it serves searches by department, alone or with the panel
    // name, but not by panel name alone.
    table("ExtPanels")
        .text("PanelName")
        .text("Content")
        .text("Department")
        .text("TestName")
        .index({"Department", "PanelName"});

    // Content is part of the unique index, so a panel takes one row per content: contents X and Y
    // under one name are two rows. BarCode is indexed without being unique, since those rows may
    // share it.
    table("IPanels")
        .text("PanelName")
        .text("PanelType")
        .text("Content")
        .text("Hospital")
        .text("BarCode")
        .integer("ListOrder")
        .unique({"PanelName", "PanelType", "Hospital", "Content"})
        .index({"BarCode"});

    // Same columns and indexes as IPanels but in another column order, so copying rows between
    // them must name the columns.
    table("Panels")
        .text("PanelName")
        .text("BarCode")
        .integer("ListOrder")
        .text("Content")
        .text("PanelType")
        .text("Hospital")
        .unique({"PanelName", "PanelType", "Hospital", "Content"})
        .index({"BarCode"});

    table("EndPanels")
        .text("PanelName")
        .text("BarCode")
        .integer("ListOrder")
        .text("Content")
        .text("PanelType")
        .text("Hospital")
        .unique({"PanelName", "PanelType", "Hospital", "Content"})
        .index({"BarCode"});

    // With no key or index declared, createStatements yields only the CREATE TABLE for it.
    table("HaePanels")
        .text("PanelName")
        .integer("ListOrder")
        .text("Hospital");

    // Keyed by Text, so each text has one Code, while several texts may share a code.
    table("BarCodeControl")
        .text("Text").notNull()
        .text("Code")
        .key({"Text"});

    // Electrophoresis requests read by the instrument program.
    table("PhoresisRequests")
        .text("AnalysisProgramCode")
        .text("PhoresisSampleNumber")
        .text("PatientID")
        .text("PatientName")
        .dateTime("Dob")
        .text("sex")
        .text("Age")
        .text("Department")
        .dateTime("SampleDate")
        .text("UserName")
        .integer("Programmed").def(0)
        .dateTime("DateTimeOfRecord").defNow()
        .bigint("SampleID")
        .real("Concentration")
        .text("Albumin")
        .text("IgA")
        .text("IgG")
        .text("IgM")
        .index({"SampleID"})
        .index({"PatientID", "SampleDate"});

    // There is no primary key, so auditTable indexes EResultsAudit by the first index listed here,
    // SampleID. An index placed before it would change how the archived copies are looked up.
    table("EResults")
        .bigint("SampleID")
        .text("Analyte")
        .text("Result")
        .text("Units")
        .index({"SampleID"})
        .audit();

    // Table::column ignores case, so the mixed spelling of Addr1 and addr2 does not affect lookups
    // through it.
    table("ExtAddress")
        .text("Code").notNull()
        .text("Addr0")
        .text("Addr1")
        .text("addr2")
        .text("addr3")
        .text("Phone")
        .text("FAX")
        .key({"Code"});
}

} // namespace db::schema
