// Tables of test definitions and reference lists.
#include "db/schema/Schema.h"

namespace db::schema {

void declareDefinitionsTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("definitions");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
