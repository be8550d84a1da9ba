// Tables of test ordering and referred tests.
#include "db/schema/Schema.h"

namespace db::schema {

void declareOrdersTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("orders");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
