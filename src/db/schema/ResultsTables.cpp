// Tables of general laboratory results, repeats, requests and sample demographics.
#include "db/schema/Schema.h"

namespace db::schema {

void declareResultsTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("results");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
