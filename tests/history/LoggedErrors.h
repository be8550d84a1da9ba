#pragma once
// The errors the screens logged (a handler's failure never reaches the test).
#include "db/Sql.h"
#include <QStringList>

namespace historytest {

inline QString loggedErrors()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ModuleName, ProcedureName, ErrorDescription FROM ErrorLog")))
        out << r[0].toString() + QLatin1Char('.') + r[1].toString() + QStringLiteral(": ") + r[2].toString();
    return out.join(QLatin1Char('\n'));
}

} // namespace historytest
