// Tables of histology, cytology and semen analysis.
#include "db/schema/Schema.h"

namespace db::schema {

// Appends the tables of histology and cytology cases and of semen analysis to the caller's list. A
// case is found by sample number and year together, and its parts nest by longer keys: specimen,
// then block, then grid position. No foreign keys tie these levels, so code that removes or
// renumbers a specimen must also see to its blocks and stains. Semen results go by sample number
// alone, and their archive is built from the entry already in the list.
void declareHistologyTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("histology");
        return out.last();
    };

    // Histology and cytology reports, one per case (stored number and case year).
    table("HistoResults")
        .bigint("SampleID").notNull()
        .text("Hyear").notNull()
        .text("histocomment")
        .text("NatureOfSpecimen")
        .text("natureofspecimenB")
        .text("natureofspecimenC")
        .text("natureofspecimenD")
        .text("natureofspecimene")
        .text("natureofspecimenf")
        .text("historeport")
        .integer("ncri")
        .dateTime("ValidDate")
        .text("UserName")
        .key({"SampleID", "Hyear"})
        .index({"Hyear", "SampleID"}) // the case screen's previous, next and last case
        .audit();

    // A separate table from HistoResults with the same key, so one number and year can have a
    // report in each.
    table("CytoResults")
        .bigint("SampleID").notNull()
        .text("Hyear").notNull()
        .text("cytocomment")
        .text("NatureOfSpecimen")
        .text("natureofspecimenB")
        .text("natureofspecimenC")
        .text("natureofspecimenD")
        .text("cytoreport")
        .integer("ncri")
        .dateTime("ValidDate")
        .text("UserName")
        .key({"SampleID", "Hyear"})
        .index({"Hyear", "SampleID"})
        .audit();

    // The key starts with the case, so its index also serves reading all specimens of one case.
    table("HistoSpecimen")
        .bigint("SampleID").notNull()
        .integer("Specimen").notNull()
        .text("Type")
        .integer("Blocks")
        .dateTime("Rundate")
        .text("Remark")
        .text("HYear").notNull()
        .text("Status")
        .integer("FS")
        .key({"SampleID", "HYear", "Specimen"})
        .index({"Rundate"})
        .audit();

    table("HistoBlock")
        .bigint("SampleID").notNull()
        .integer("Specimen").notNull()
        .integer("Block").notNull()
        .integer("Pieces")
        .text("Type")
        .text("HYear").notNull()
        .text("PiComm")
        .integer("Checked").def(0)
        .key({"SampleID", "HYear", "Specimen", "Block"})
        .audit();

    // Stain is not part of the key: specimen 1, block 2 can hold the same stain at grid 0 and at
    // grid 1, as two rows.
    table("HistoStain")
        .bigint("SampleID").notNull()
        .text("Stain")
        .text("Result")
        .integer("Block").notNull()
        .integer("Grid").notNull()
        .integer("Specimen").notNull()
        .text("HYear").notNull()
        .text("ResComm")
        .key({"SampleID", "HYear", "Specimen", "Block", "Grid"})
        .audit();

    // A user's recently opened histology cases (case keys as text).
    table("HMRU")
        .text("SampleID")
        .dateTime("DateTime")
        .text("UserCode")
        .index({"UserCode", "DateTime"});

    // Semen analysis results are text as shown.
    table("SemenResults")
        .bigint("SampleID").notNull()
        .text("Volume")
        .text("SemenCount")
        .text("MotilityPro")
        .text("MotilityNonPro")
        .text("MotilityNonMotile")
        .text("Motility")
        .text("MotilitySlow")
        .text("Consistency")
        .text("SpecimenType")
        .integer("Valid").def(0)
        .text("UserName")
        .dateTime("DateTimeOfRecord").defNow()
        .key({"SampleID"})
        .audit();

    // Must stay below SemenResults, whose entry supplies the columns. The index is not unique,
    // since a sample may be archived more than once.
    table("SemenResultsArc")
        .addColumns(archiveColumnsOf(out, "SemenResults"))
        .text("ArchivedBy")
        .dateTime("ArchiveDateTime")
        .index({"SampleID"});
}

} // namespace db::schema
