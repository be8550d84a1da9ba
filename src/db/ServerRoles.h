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

// The schema that holds the site's tables, as the connection's role (the owner)
// must own it: the one of the owner's schemas that holds the database's mark
// (or, in an older database not marked yet, the site's tables), else public. A
// schema another role made cannot be it, whatever its name (the server's default
// path would take a schema named like the owner first). Raises, naming the
// schemas, when two of the owner's hold a site, and naming the schema when the
// owner does not own it.
QString siteSchema(Connection& owner);

// What bringing a database to the known state did: each change made, each
// object setup did not make (named for the administrator, left as it is), and
// what it could not bring about (the database is not ready while any is left).
struct SiteState {
    QStringList changed;
    QStringList named;
    QStringList refused;
};

// Brings the owner's database, whatever was done to it, to the one state this
// version declares, on the owner's connection (its path pinned to the site's
// schema), comparing the whole database with that list rather than looking for
// known faults: the login a member of no role, without the right to make roles
// or databases; no other role a member of the owner's; no role but the owner
// with CREATE on the database or on a schema of the owner's; no setting of the
// owner's, the login's or the database's (logging only named); no default
// privilege of the owner's objects to any role; no right on the owner's tables
// and functions in the site's schema for any role but the login (PUBLIC
// included); in the site's schema no view and no function but the site's own (by
// name and argument types; their definitions are made afresh by every setup), no
// rule, policy or row-level security, and no trigger but each declared table's
// audit trigger exactly as setup makes it, there and enabled; no function running
// with its owner's rights hidden in an extension; every declared table and audit
// copy the owner's. What the owner may undo it undoes, naming the statement; the
// rest is refused naming the statement someone else must run, and the database
// is not ready while any is. Tables setup did not make hold data: they are only
// named, as are other schemas and their plain functions, except a schema named
// like the login or the owner, which their default path reads before the site's:
// removed when empty and the owner may, else refused; a function running with
// the owner's rights elsewhere is taken from every caller and refused until it is
// removed. Each step stands alone: one refused does not stop the others.
SiteState bringToKnownState(Connection& owner, const QString& login);

// Gives the login its rights on every table of the schema, on the owner's
// connection, in one transaction: reading and writing the data tables, reading
// the audit copies and the schema's mark, reading and adding to the archive
// copies (`Arc<Table>`, `<Table>Arc`), numbering new rows, calling the owner's
// password functions; and takes from every other role the right to make tables
// in the schema and temporary tables in the database. Only the owner's own
// tables and sequences are touched; another role's are named by
// bringToKnownState.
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
