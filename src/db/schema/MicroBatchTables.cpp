// Tables of microbiology batch entry, urinalysis and reference data.
#include "db/schema/Schema.h"

namespace db::schema {

void declareMicroBatchTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("microbatch");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
