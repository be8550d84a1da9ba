// Tables of microbiology results entry.
#include "db/schema/Schema.h"

namespace db::schema {

void declareMicroTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("micro");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
