#pragma once
// A table that refuses one kind of write while the guard lives, to make a
// statement fail half-way through a series (on either engine).
#include "db/Sql.h"
#include "support/TestSupport.h"

class RefuseWrites {
public:
    // event: "DELETE", "UPDATE" or "INSERT"; oldRowIs: a condition on the row
    // before the write ("old.OptionID = 7") to refuse only that row.
    RefuseWrites(const QString& table, const QString& event, const QString& oldRowIs = QString()) : m_table(table)
    {
        const QString when = oldRowIs.isEmpty() ? QStringLiteral("true") : oldRowIs;
        if (qvtest::engine() == db::Engine::SQLite) {
            db::exec(0, QStringLiteral("CREATE TRIGGER qv_refuse BEFORE %1 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(event, table, when));
        } else {
            db::exec(0, QStringLiteral("CREATE OR REPLACE FUNCTION qv_refuse() RETURNS trigger AS $$ BEGIN IF %1 THEN "
                                       "RAISE EXCEPTION 'refused'; END IF; IF TG_OP = 'DELETE' THEN RETURN old; END IF; "
                                       "RETURN new; END $$ LANGUAGE plpgsql").arg(when));
            db::exec(0, QStringLiteral("CREATE TRIGGER qv_refuse BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION qv_refuse()")
                            .arg(event, table));
        }
    }
    ~RefuseWrites()
    {
        try {
            if (qvtest::engine() == db::Engine::SQLite)
                db::exec(0, "DROP TRIGGER IF EXISTS qv_refuse");
            else
                db::exec(0, QStringLiteral("DROP TRIGGER IF EXISTS qv_refuse ON %1").arg(m_table));
        } catch (...) {
        }
    }
    RefuseWrites(const RefuseWrites&) = delete;
    RefuseWrites& operator=(const RefuseWrites&) = delete;

private:
    QString m_table;
};
