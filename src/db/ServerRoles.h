#pragma once
// The two roles of a site's database on the server. The owner holds the
// tables, their audit copies, the triggers that fill them and the functions
// behind them, and alone may change the schema. The program's login, which
// every workstation holds, may read and write the data, may only read the audit
// copies, and can neither disable a trigger nor make a table; the triggers run
// with their owner's rights, so its writes still leave their copies.
// (An SQLite file has no roles: whoever may write the file may do anything.)
#include "db/Connection.h"
#include <QString>
#include <optional>

namespace db {

// A role name as it may be given: letters, digits and '_', at most 63, not
// starting with a digit (it goes into SQL text as an identifier).
bool validRoleName(const QString& name);

// Makes the login role when the server has none of that name, with the password
// when one is given (bound, never written into SQL text). True when it was made.
// The connection's role needs the right to make roles.
bool ensureLoginRole(Connection& owner, const QString& login, const std::optional<QString>& password);

// Gives the login its rights on every table of the schema, on the owner's
// connection, in one transaction: reading and writing the data tables, reading
// the audit copies, numbering new rows; and takes from every other role the
// right to make tables in the schema.
void grantProgramLogin(Connection& owner, const QString& login);

} // namespace db
