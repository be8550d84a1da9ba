// Tables of microbiology reporting, review and surveillance.
#include "db/schema/Schema.h"

namespace db::schema {

void declareMicroReportsTables(QList<Table>& out)
{
    auto table = [&](const QString& name) -> Table& {
        out.append(Table{});
        out.last().name = name;
        out.last().area = QStringLiteral("microreports");
        return out.last();
    };
    Q_UNUSED(table);
}

} // namespace db::schema
