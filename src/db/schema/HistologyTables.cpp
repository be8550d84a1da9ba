// Tables of histology, cytology and semen analysis.
#include "db/schema/Schema.h"

namespace db::schema {

void declareHistologyTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("histology");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
