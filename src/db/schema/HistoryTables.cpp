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
    Q_UNUSED(table);
}

} // namespace db::schema
