#pragma once
// The two roles of a site's database on the server. The owner holds the
// tables, their audit copies, the triggers that fill them and the functions
// behind them, and alone may change the schema. The program's login, which
// every workstation holds, may read and write the data, may only read the audit
// copies, may only add to the archive copies, and can neither disable a trigger
// nor make a table (not even a temporary one); the triggers run with their
// owner's rights, so its writes still leave their copies.
// (An SQLite file has no roles: whoever may write the file may do anything.)
#include "db/Connection.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace db {

// A role name as it may be given: letters, digits and '_', at most 63, not
// starting with a digit (it goes into SQL text as an identifier).
bool validRoleName(const QString& name);

// Makes the login role when the server has none of that name, with the password
// when one is given. True when it was made. The password never leaves this
// workstation: the server gets the SCRAM verifier made from it here. The
// connection's role needs the right to make roles.
bool ensureLoginRole(Connection& owner, const QString& login, const std::optional<QString>& password);

// Gives the login its rights on every table of the schema, on the owner's
// connection, in one transaction: reading and writing the data tables, reading
// the audit copies and the schema's mark, reading and adding to the archive
// copies (`Arc<Table>`, `<Table>Arc`), numbering new rows, calling the owner's
// password functions; and takes from every other role the right to make tables
// in the schema and temporary tables in the database.
void grantProgramLogin(Connection& owner, const QString& login);

// What the login may still do that the owner could not take from it (the owner
// of the database is another role): a line for the administrator per right.
QStringList rightsLeftToLogin(Connection& owner, const QString& login);

// The owner needs the right to make roles only while setup makes the login:
// code that runs with the owner's rights could otherwise make roles or give the
// owner's own membership away. Takes it from the connection's role when it has
// it (a superuser is left as it is). False when the server refuses.
bool giveUpMakingRoles(Connection& owner);

} // namespace db
