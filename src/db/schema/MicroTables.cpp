// Tables of microbiology results entry.
#include "db/schema/Schema.h"

namespace db::schema {

// Appends the tables of microbiology requests, results, validation state and archives to the
// caller's list. Most of them hang on the sample number; isolates add a number within the sample,
// and sensitivities add an antibiotic code to that. Archive and repeat tables take their columns
// from the source table's entry in the same list, so each must stay below its source, and a change
// to the source's columns reaches them too. Live tables mostly hold one current row per key, while
// the archives have plain indexes so that several older rows can stand side by side.
void declareMicroTables(QList<Table>& out)
{
    // Adds the entry first and hands back a reference to it, so the archive tables further down
    // find the earlier tables already in the list. Do not keep the reference past the next call,
    // which may move the entries.
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("micro");
        return out.last();
    };

    // One worksheet per faeces sample.
    table("FaecesWorksheet")
        .bigint("SampleID").notNull()
        .dateTime("TimeOfRecord")
        .text("Operator")
        .text("Day111")
        .text("Day112")
        .text("Day113")
        .text("Day121")
        .text("Day122")
        .text("Day123")
        .text("Day131")
        .text("Day132")
        .text("Day133")
        .text("Day141")
        .text("Day142")
        .text("Day143")
        .text("Day211")
        .text("Day212")
        .text("Day213")
        .text("Day221")
        .text("Day222")
        .text("Day223")
        .text("Day231")
        .text("Day232")
        .text("Day233")
        .text("Day241")
        .text("Day242")
        .text("Day243")
        .text("Day251")
        .text("Day252")
        .text("Day253")
        .text("Day31")
        .text("Day32")
        .text("Day33")
        .text("Day34")
        .text("Day35")
        .text("Day36")
        .key({"SampleID"})
        .audit();

    // Has no columns of its own: TimeOfRecord in the index comes from FaecesWorksheet, so renaming
    // or dropping it there breaks this index. It is also what tells apart several copies of one
    // sample's worksheet.
    table("ArcFaecesWorksheet")
        .addColumns(archiveColumnsOf(out, "FaecesWorksheet"))
        .index({"SampleID", "TimeOfRecord"});

    // Coloured results are held as "value|fore|back" text.
    table("Faeces")
        .bigint("SampleID").notNull()
        .text("GDH")
        .text("PCR")
        .text("GiardiaLambila")
        .text("GDHDetail")
        .text("PCRDetail")
        .text("OB0")
        .text("OB1")
        .text("OB2")
        .text("Rota")
        .text("Adeno")
        .text("ToxinAB")
        .text("CDiffCulture")
        .text("Cryptosporidium")
        .text("HPylori")
        .text("OP0")
        .text("OP1")
        .text("OP2")
        .text("OP")
        .text("UserName")
        .integer("Valid").def(0)
        .text("Pc")
        .text("selenite")
        .text("Screen")
        .text("purity")
        .text("lact")
        .text("urea")
        .text("camp")
        .text("CampCulture")
        .text("pc0157")
        .text("pc0157report")
        .text("pcdone")
        .text("selenitedone")
        .text("Gram")
        .key({"SampleID"})
        .audit();

    // One row per sample with a column for each test, so asking for another test updates the row.
    // The test columns have no default: a test never set is null, not 0, and a condition such as
    // "Rota = 0" does not find it.
    table("FaecalRequests")
        .bigint("SampleID").notNull()
        .integer("GDH")
        .integer("PCR")
        .integer("GL")
        .integer("cS")
        .integer("ssScreen")
        .integer("Campylobacter")
        .integer("Coli0157")
        .integer("Cryptosporidium")
        .integer("Rota")
        .integer("Adeno")
        .integer("OB0")
        .integer("OB1")
        .integer("OB2")
        .integer("OP")
        .integer("ToxinAB")
        .integer("HPylori")
        .integer("RedSub")
        .integer("CDiff")
        .text("UserName")
        .dateTime("DateTimeOfRecord").defNow()
        .integer("EPC")
        .integer("Culture")
        .integer("ToxinA")
        .key({"SampleID"})
        .index({"DateTimeOfRecord"})
        .audit();

    // Name-and-value results, one per sample and test name.
    table("GenericResults")
        .bigint("SampleID")
        .text("TestName")
        .text("Result")
        .text("UserName")
        .integer("HealthLink").def(0)
        .dateTime("TestDateTime")
        .dateTime("DateTimeOfRecord").defNow()
        .integer("Valid").def(0)
        .integer("Printed").def(0)
        .unique({"SampleID", "TestName"})
        .audit();

    // Validated and printed state per microbiology sample and section letter; PrintValidLogArc takes the
    // old row with who replaced it and when.
    table("PrintValidLog")
        .bigint("SampleID")
        .text("Department")
        .integer("Valid").def(0)
        .text("ValidatedBy")
        .dateTime("ValidatedDateTime")
        .integer("Printed").def(0)
        .text("PrintedBy")
        .dateTime("PrintedDateTime")
        .unique({"SampleID", "Department"})
        .audit();

    // PrintValidLog allows one row per sample and department; here the same pair may repeat. A
    // section whose row is replaced twice leaves two rows here and one there.
    table("PrintValidLogArc")
        .addColumns(archiveColumnsOf(out, "PrintValidLog"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID", "Department"});

    // A search gains from the sitelike index only when it uses the same expression,
    // lower(CAST(Site AS text)), with a lower-case pattern fixed at its start. For "ur%" the
    // server can then read just the range from "ur" up to "us"; a pattern such as "%ur" has no
    // fixed start and cannot be narrowed so. The operator class is needed because an ordinary text
    // index serves LIKE only under the C collation.
    table("MicroSiteDetails")
        .bigint("SampleID").notNull()
        .text("Site")
        .text("SiteDetails")
        .text("UserName")
        .text("PCA0")
        .text("PCA1")
        .text("PCA2")
        .text("PCA3")
        .key({"SampleID"})
        .index({"Site"})
        .index({"Site", "SampleID"})
        // The site history's search by the start of a site: a LIKE on the
        // case-blind column cannot use a plain index on the server.
        .serverExpressionIndex("sitelike", "lower(CAST(Site AS text)) text_pattern_ops")
        .audit();

    // ArchiveDateTime has no default, here or in the archives below, so the statement that
    // archives a row must give the time itself.
    table("MicroSiteDetailsArc")
        .addColumns(archiveColumnsOf(out, "MicroSiteDetails"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    // Indexed by sample alone, so a read for one test has to filter the sample's archived rows by
    // TestName.
    table("GenericResultsArc")
        .addColumns(archiveColumnsOf(out, "GenericResults"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    // No unique rule: the same test can be ordered again for a sample, as a second row.
    table("BactOrders")
        .bigint("SampleID")
        .text("Analyser")
        .text("TestRequested")
        .integer("Programmed").def(0)
        .dateTime("DateTimeOfRecord").defNow()
        .index({"SampleID"});

    // Lock may be null and a sample may have no row at all for a DeptIndex, so a reader has to
    // settle what both cases mean.
    table("LockStatus")
        .bigint("SampleID").notNull()
        .integer("DeptIndex").notNull()
        .integer("Lock")
        .key({"SampleID", "DeptIndex"});

    // The two sample numbers differ in type: MicroSID is a number and InHouseSID is text, which
    // must be converted before it is matched with a numeric SampleID.
    table("MicroExternals")
        .bigint("MicroSID").notNull()
        .text("InHouseSID")
        .integer("OrderGlu")
        .integer("OrderTP")
        .integer("OrderAlb")
        .integer("OrderGlo")
        .integer("OrderLDH")
        .integer("OrderAmy")
        .integer("OrderCSFGlu")
        .integer("OrderCSFTP")
        .text("UserName")
        .key({"MicroSID"})
        .audit();

    table("MicroExternalResults")
        .bigint("SampleID")
        .index({"SampleID"})
        .audit();

    // The findings are text, even those that look like numbers such as pH and SG, so comparing
    // them by size needs a conversion. The state columns start at 0, but rowguid has no default
    // and stays null unless the writer fills it.
    table("Urine")
        .bigint("SampleID").notNull()
        .text("Pregnancy")
        .text("HCGLevel")
        .text("Bacteria")
        .text("WCC")
        .text("RCC")
        .text("Crystals")
        .text("Casts")
        .text("Misc0")
        .text("Misc1")
        .text("Misc2")
        .text("UserName")
        .text("BenceJones")
        .text("SG")
        .text("FatGlobules")
        .text("pH")
        .text("Protein")
        .text("Glucose")
        .text("Ketones")
        .text("Urobilinogen")
        .text("Bilirubin")
        .text("BloodHb")
        .integer("Valid").def(0)
        .integer("Printed").def(0)
        .integer("Healthlink").def(0)
        .guid("rowguid")
        .bigint("runnumber")
        .text("cult0")
        .text("cult1")
        .key({"SampleID"})
        .audit();

    // DoNotDisplayInBatchEntry has no default. In SQL both "= 0" and "<> 1" pass over a null, so a
    // list of the samples to display must allow for null explicitly.
    table("UrineRequests")
        .bigint("SampleID").notNull()
        .integer("CS")
        .integer("Pregnancy")
        .integer("RedSub")
        .text("UserName")
        .integer("DoNotDisplayInBatchEntry")
        .dateTime("DateTimeOfRecord").defNow()
        .key({"SampleID"})
        .index({"DateTimeOfRecord"})
        .audit();

    // IsolateNumber counts within a sample and ties the row to Sensitivities. A sample with
    // isolates 1 and 2, each tested against three antibiotics, has two rows here and six there. No
    // foreign key guards this, so removing or renumbering an isolate must be carried through to
    // the other tables by the code that does it.
    table("Isolates")
        .bigint("SampleID").notNull()
        .integer("IsolateNumber").notNull()
        .text("OrganismGroup")
        .text("OrganismName")
        .text("Qualifier")
        .integer("NonReportable")
        .text("UserName")
        .dateTime("RecordDateTime").defNow()
        .integer("Valid").def(0)
        .key({"SampleID", "IsolateNumber"})
        .index({"OrganismName"})
        .audit();

    // The isolate's number is called Isolate here but IsolateNumber in Isolates and Sensitivities;
    // a join has to name both.
    table("UrineIdent")
        .bigint("SampleID").notNull()
        .integer("Isolate").notNull()
        .text("Gram")
        .text("ZN")
        .text("WetPrep")
        .text("Indole")
        .text("Coagulase")
        .text("Catalase")
        .text("Oxidase")
        .text("Reincubation")
        .text("Notes")
        .text("UserName")
        .text("Rapidec")
        .text("Chromogenic")
        .text("UrineSensitivity")
        .text("ExtraSensitivity")
        .integer("Valid").def(0)
        .key({"SampleID", "Isolate"})
        .audit();

    // One row per sample, isolate and antibiotic code (read or added by that key).
    table("Sensitivities")
        .bigint("SampleID")
        .integer("IsolateNumber")
        .text("AntibioticCode")
        .text("Antibiotic")
        .text("Organism")
        .text("RSI")
        .text("Result")
        .integer("Report")
        .text("CPOFlag")
        .dateTime("RunDate")
        .dateTime("RunDateTime")
        .text("UserName")
        .integer("Forced")
        .integer("Secondary")
        .integer("Valid").def(0)
        .text("AuthoriserCode")
        .bigint("Samplenumber")
        .text("UserCode")
        .unique({"SampleID", "IsolateNumber", "AntibioticCode"})
        .index({"RunDate"})
        .audit();

    // Index is part of the unique rule, so one antibiotic may stand several times for a sample
    // under different values. The name is an SQL keyword, which SQLite accepts as a column only
    // when quoted.
    table("ForcedABReport")
        .bigint("SampleID")
        .text("ABName")
        .integer("Report")
        .integer("Index")
        .unique({"SampleID", "ABName", "Index"})
        .audit();

    // The index is not unique, so a bottle can have several results. Valid has no default, unlike
    // in Urine or Isolates: a new row that leaves it out holds null, not 0.
    table("BloodCultureResults")
        .bigint("SampleID")
        .text("BottleNumber")
        .text("TypeOfTest")
        .text("Result")
        .dateTime("RunDateTime")
        .real("TTD")
        .integer("Valid")
        .index({"SampleID", "BottleNumber"})
        .audit();

    // The key allows one request per sample; a repeated request has to update the row.
    table("BloodCultureRequests")
        .bigint("SampleID").notNull()
        .dateTime("RequestedDateTime")
        .text("RequestedBy")
        .integer("Programmed")
        .key({"SampleID"});

    // Unlike BloodCultureRequests, a sample may have many rows here, one for each code or even
    // several for the same one. Programmed is null until set, so a search for rows still to be
    // sent cannot rely on 0 alone.
    table("MicRequests")
        .bigint("SampleID")
        .text("Code")
        .dateTime("DateTime")
        .text("SampleType")
        .integer("Programmed")
        .text("AnalyserID")
        .text("Hospital")
        .text("OrderControl")
        .index({"SampleID"});

    table("MicroPanels")
        .text("Hospital")
        .text("PanelName");

    // The unique rule covers the pair in its given order: 100 with 200 and 200 with 100 are two
    // different rows. Its index starts with SampleID, so the separate one on AssID is needed to
    // look up a link from the other side.
    table("AssociatedIDs")
        .bigint("SampleID")
        .bigint("AssID")
        .unique({"SampleID", "AssID"})
        .index({"AssID"});

    table("MicroExtLabName")
        .text("LabName")
        .text("Address0")
        .text("Address1")
        .text("Address2")
        .unique({"LabName"});

    // Takes the columns of Isolates but not its one-row rule, so the same isolate number can recur
    // for a sample.
    table("IsolatesRepeats")
        .addColumns(archiveColumnsOf(out, "Isolates"))
        .index({"SampleID"})
        .audit();

    // Adds no column for who moved a row or when; the dates and user found here are those copied
    // from Sensitivities.
    table("SensitivitiesRepeats")
        .addColumns(archiveColumnsOf(out, "Sensitivities"))
        .index({"SampleID"})
        .audit();

    table("CSFResults")
        .bigint("SampleID").notNull()
        .text("Appearance0")
        .text("WCC0")
        .key({"SampleID"})
        .audit();

    table("MicroRequests")
        .bigint("SampleID")
        .index({"SampleID"});

    // Older archive copies of the microbiology tables, read by the archive views only.
    table("FaecesArc")
        .addColumns(archiveColumnsOf(out, "Faeces"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    table("UrineArc")
        .addColumns(archiveColumnsOf(out, "Urine"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    // Isolates feeds both this table and IsolatesRepeats, so a column changed there changes three
    // tables.
    table("IsolatesArc")
        .addColumns(archiveColumnsOf(out, "Isolates"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    // Several archived rows may share sample, isolate and antibiotic code; ArchiveDateTime tells
    // them apart.
    table("SensitivitiesArc")
        .addColumns(archiveColumnsOf(out, "Sensitivities"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    // The copied UserName and DateTimeOfRecord belong to the request itself; ArchivedBy and
    // ArchiveDateTime tell of its archiving.
    table("UrineRequestsArc")
        .addColumns(archiveColumnsOf(out, "UrineRequests"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    table("FaecalRequestsArc")
        .addColumns(archiveColumnsOf(out, "FaecalRequests"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});

    // Rows of all isolates of a sample lie together under the index, so a reader after one isolate
    // must also filter by Isolate.
    table("UrineIdentArc")
        .addColumns(archiveColumnsOf(out, "UrineIdent"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});
}

} // namespace db::schema
