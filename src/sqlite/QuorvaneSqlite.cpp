// The embedded file's text collation and functions as an SQLite loadable
// extension. The file's text columns compare under the program's own
// collation, so SQLite's own tools (the command-line shell, a browser, a
// backup check) refuse to read them without it; with this loaded they read,
// check and write the file with the same folding as the program, from the same
// source (db/SqliteFunctions.cpp):
//
//     sqlite3 -cmd ".load /path/to/quorvane_sqlite" quorvane.db
//
// SQLite finds the entry point from the file's name (quorvane_sqlite.so:
// sqlite3_quorvanesqlite_init). The audit triggers' user, qv_user(), is the
// empty text here: a change made through a tool is stamped by no one.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#include "db/SqliteFunctions.h"

extern "C" __attribute__((visibility("default"))) int
sqlite3_quorvanesqlite_init(sqlite3* handle, char** message, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (db::registerSqliteFunctions(handle, nullptr))
        return SQLITE_OK;
    if (message)
        *message = sqlite3_mprintf("the Quorvane text collation could not be registered");
    return SQLITE_ERROR;
}
