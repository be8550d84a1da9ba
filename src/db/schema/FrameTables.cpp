// Tables of the application frame: error log, options, users, code lists,
// printers.
#include "db/schema/Schema.h"

namespace db::schema {

void declareFrameTables(QList<Table>& out)
{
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
        .index({QStringLiteral("Description"), QStringLiteral("UserName")});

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

    // Every short code list, one row per list type and code. "Default" holds a
    // per-row extra value (the "back|fore" colours of a colour list).
    table(QStringLiteral("Lists"))
        .text(QStringLiteral("ListType")).notNull()
        .text(QStringLiteral("Code")).notNull()
        .text(QStringLiteral("Text"))
        .integer(QStringLiteral("ListOrder"))
        .integer(QStringLiteral("InUse")).def(1)
        .text(QStringLiteral("\"Default\""))
        .unique({QStringLiteral("ListType"), QStringLiteral("Code")})
        .index({QStringLiteral("ListType"), QStringLiteral("ListOrder")});

    // Logical printer names of the laboratory and the printers they go to
    // (both upper case, trimmed).
    table(QStringLiteral("printers"))
        .text(QStringLiteral("MappedTo")).notNull()
        .text(QStringLiteral("PrinterName"))
        .unique({QStringLiteral("MappedTo")});

    // Printers known to the printing program; those at Location 'Lab' may be
    // forced. Read only here.
    table(QStringLiteral("InstalledPrinters"))
        .text(QStringLiteral("PrinterName"))
        .text(QStringLiteral("Location"))
        .index({QStringLiteral("Location")});
}

} // namespace db::schema
