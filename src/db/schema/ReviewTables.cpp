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
    Q_UNUSED(table);
}

} // namespace db::schema
