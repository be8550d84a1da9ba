// Tables of result review, quality control and special tests.
#include "db/schema/Schema.h"

namespace db::schema {

void declareReviewTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("review");
        return out.last();
    };

    // Quality-control targets per material and test.
    table("Controls")
        .text("ControlName")
        .text("Parameter")
        .real("mean")
        .real("1sd")
        .unique({"ControlName", "Parameter"});

    table("CoagControls")
        .text("ControlName")
        .text("Parameter")
        .real("mean")
        .real("1sd")
        .unique({"ControlName", "Parameter"});

    // Creatinine clearance, one row per serum and urine sample pair; values as shown.
    table("Creatinine")
        .bigint("SerumNumber").notNull()
        .bigint("UrineNumber").notNull()
        .text("urinevolume")
        .text("serumcreat")
        .text("urinecreat")
        .text("urineprol")
        .text("urinepro24hr")
        .text("ccl")
        .text("Name")
        .text("Chart")
        .dateTime("Dob")
        .text("Comment")
        .key({"SerumNumber", "UrineNumber"})
        .audit();
}

} // namespace db::schema
