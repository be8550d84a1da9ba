// Tables of the application frame: error log, options, users, comments, printers and
// the inter-laboratory link.
#include "db/schema/Schema.h"

namespace db::schema {

// Appends the frame's table descriptions to the caller's list; no SQL is run here. Each statement
// starts an entry with the local helper and then chains columns, defaults, keys and indexes onto
// that same entry. Order in the list matters beyond this function: the archive of Comments,
// declared with the microbiology reports, takes its columns from the Comments entry in the list,
// so this function has to run before that one.
void declareFrameTables(QList<Table>& out)
{
    // Returns a reference into the list, not a copy, so the chained calls fill the stored entry.
    // Finish one table's chain before starting the next: a further append may move the entries and
    // leave an older reference dangling.
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("frame");
        return out.last();
    };

    table(QStringLiteral("ErrorLog"))
        .guid(QStringLiteral("Guid")).notNull()
        .text(QStringLiteral("ModuleName"))
        .text(QStringLiteral("ProcedureName"))
        .integer(QStringLiteral("ErrorLineNumber"))
        .text(QStringLiteral("SQLStatement"))
        .text(QStringLiteral("ErrorDescription"))
        .text(QStringLiteral("UserName"))
        .text(QStringLiteral("MachineName"))
        .text(QStringLiteral("Eventdesc"))
        .text(QStringLiteral("AppName"))
        .text(QStringLiteral("AppVersion"))
        .integer(QStringLiteral("EventCounter")).def(1)
        .integer(QStringLiteral("eMailed")).def(0)
        .dateTime(QStringLiteral("DateTime")).defNow()
        .key({QStringLiteral("Guid")})
        .unique({QStringLiteral("ModuleName"), QStringLiteral("ProcedureName"), QStringLiteral("ErrorLineNumber"),
                 QStringLiteral("AppName"), QStringLiteral("AppVersion")})
        .index({QStringLiteral("DateTime")});

    table(QStringLiteral("Options"))
        .identity(QStringLiteral("OptionID"))
        .text(QStringLiteral("Description"))
        .text(QStringLiteral("Contents"))
        .text(QStringLiteral("UserName"))
        .integer(QStringLiteral("ListOrder"))
        .text(QStringLiteral("OptType"))
        .text(QStringLiteral("optCategory"))
        .text(QStringLiteral("Details"))
        .text(QStringLiteral("OptionName"))
        .index({QStringLiteral("Description"), QStringLiteral("UserName")})
        .audit();

    // Name alone identifies a user; Code is indexed but not unique, so a search by code can find
    // several. PassWord is declared with textCS because text columns compare case-blind. A default
    // fills a column left out of the insert, not one given an explicit null.
    table(QStringLiteral("Users"))
        .text(QStringLiteral("Name")).notNull()
        .text(QStringLiteral("Code"))
        .textCS(QStringLiteral("PassWord"))
        .text(QStringLiteral("MemberOf"))
        .integer(QStringLiteral("InUse")).def(1)
        .integer(QStringLiteral("LogOffDelay")).def(10)
        .dateTime(QStringLiteral("PassDate"))
        .integer(QStringLiteral("ListOrder")).def(999)
        .dateTime(QStringLiteral("DateTimeOfRecord")).defNow()
        .key({QStringLiteral("Name")})
        .index({QStringLiteral("Code")})
        .audit();

    // The mark of a database this program made (db::schema::MarkTable): written
    // by setup and by the first start of an empty database, read before anything
    // else is, so that another program's database is never taken for ours.
    table("SchemaIdentity")
        .text("Name").notNull()
        .integer("Version")
        .text("MarkedBy")
        .dateTime("MarkedDateTime").defNow()
        .key({"Name"});

    // UserName is outside the key: a second user in the same program on the same machine has to
    // take over the row, not add one.
    table("LoggedOnUsers")
        .text("MachineName").notNull()
        .text("UserName")
        .text("AppName").notNull()
        .key({"MachineName", "AppName"});

    table("UPDATEs")
        .text("upd")
        .dateTime("dtime");

    // A user's recently opened samples (sample numbers as typed).
    table("MRU")
        .text("SampleID")
        .dateTime("DateTime")
        .text("UserCode")
        .index({"UserCode", "DateTime"});

    // One comment per sample and discipline.
    table("Observations")
        .bigint("SampleID").notNull()
        .text("Discipline").notNull()
        .text("Comment")
        .text("UserName")
        .dateTime("DateTimeOfRecord").defNow()
        .key({"SampleID", "Discipline"})
        .audit();

    // One row holds a sample's comments for all these sections, so saving one section must update
    // its own column and leave the others as they are.
    table("Comments")
        .bigint("SampleID").notNull()
        .text("Biochemistry")
        .text("Haematology")
        .text("Demographic")
        .text("Coagulation")
        .text("Immunology")
        .text("Endocrinology")
        .text("BloodGas")
        .text("Semen")
        .text("MicroCS")
        .text("MicroIdent")
        .text("MicroGeneral")
        .text("MicroConsultant")
        .text("Film")
        .text("Histology")
        .text("Cytology")
        .text("CSFFluid")
        .text("UserName")
        .key({"SampleID"})
        .audit();

    table("SexNames")
        .text("Name").notNull()
        .text("Sex")
        .key({"Name"});

    table("SampleIds")
        .bigint("SID");

    table("printers")
        .text("MappedTo").notNull()
        .text("PrinterName")
        .key({"MappedTo"});

    table("InstalledPrinters")
        .text("PrinterName")
        .text("Location");

    // Inter-laboratory link messages; the sample number is held as text.
    table("CorvexCommunication")
        .text("SampleID").notNull()
        .text("Department").notNull()
        .text("SourceHospital")
        .text("TargetHospital")
        .text("MessageType")
        .text("Status")
        .integer("MessageState")
        .dateTime("DateTimeOfRecord")
        .identity("Counter")
        .index({"SampleID", "Department"});

    table("CorvexConnectionConfig")
        .text("LabName")
        .text("LocalIPAddress")
        .text("LocalPort")
        .text("RemoteIPAddress")
        .text("RemotePortIN")
        .text("RemotePortOut")
        .text("RequestFolder")
        .text("RequestFolderCopy")
        .text("ResultFolder")
        .text("ResultFolderCopy")
        .identity("Counter");

    // Nothing here stops two rows from mapping the same SourceValue for one type and hospital;
    // Counter tells them apart.
    table("CorvexMapping")
        .text("MappingType")
        .text("TargetHospital")
        .text("SourceValue")
        .text("TargetValue")
        .identity("Counter");
}

} // namespace db::schema
