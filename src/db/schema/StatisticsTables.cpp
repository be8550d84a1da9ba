// Tables of statistics, print control and audit.
#include "db/schema/Schema.h"

namespace db::schema {

void declareStatisticsTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("statistics");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
