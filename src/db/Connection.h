#pragma once
// A site connection: an SQLite database file (the embedded default) or a
// PostgreSQL database. Cnxn(0) is the working site; 1 and 2 are further sites.
#include "db/Dialect.h"
#include "db/Engine.h"
#include <QSqlDatabase>
#include <QString>
#include <QHash>
#include <QSqlError>
#include <functional>
#include <memory>

class QSqlQuery;

namespace db {

struct SiteConfig {
    Engine engine = Engine::SQLite;
    QString path;      // SQLite: the database file
    QString host;      // PostgreSQL: server name or socket folder; empty = libpq's PGHOST
    int port = 0;      // 0 = libpq's default
    QString database;  // PostgreSQL database; empty = libpq's PGDATABASE
    QString login;     // empty = libpq's PGUSER
    QString password;  // never logged or shown
    // PostgreSQL: libpq's sslmode and sslrootcert; empty leaves libpq's own
    // default (which falls back to an unencrypted connection when the server
    // offers no TLS).
    QString sslMode;
    QString sslRootCert;
    // PostgreSQL: the schema that holds the site's tables. When set, the session
    // looks names up in it alone (then in its own temporary objects), never in a
    // schema another role made with a name the server's default path would take
    // first. Set by quorvane-setup for the owner's sessions.
    QString schema;

    // A description without the password, for messages and the about box.
    QString describe() const;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the site; false with lastError() set when it cannot.
    bool open(const SiteConfig& config);
    void close();
    bool isOpen() const;

    // A connection found broken (the server restarted, the session was ended) is
    // opened again before its next statement, outside a transaction: one that was
    // open when the connection broke has failed with it. A connection closed on
    // purpose stays closed.
    void markBroken() { m_broken = true; }
    bool inService() const { return m_inService; }
    // True when the connection can take a statement now, after opening it again
    // when it was found broken.
    bool ensureOpen();
    // Work to run each time a broken connection has been opened again (the error
    // log writes what it kept meanwhile). The work must not raise.
    static void setReopenedHook(std::function<void(Connection&)> hook);
    QString lastError() const { return m_lastError; }

    Engine engine() const { return m_config.engine; }
    const Dialect& dialect() const { return m_dialect; }
    const SiteConfig& config() const { return m_config; }
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    QString serverVersion() const;
    // An embedded database file removed or replaced since it was opened (its
    // folder deleted, another file put in its place): the connection still
    // reads and writes the file it holds open, which exists nowhere else and is
    // gone when it closes. Always false on the server.
    bool fileGone() const;
    // What a save into such a file raises instead of being reported saved.
    QString fileGoneText() const;

    // The user the audit triggers record as the archiver of a changed row.
    void setAuditUser(const QString& user);
    QString auditUser() const;

    // Transaction nesting (used by db::Transaction).
    int& transactionDepth() { return m_depth; }
    // The depth of a joined part of the open transaction that ended without
    // its commit (0: none); given up with the savepoint that holds it.
    int& transactionSpoilt() { return m_spoilt; }

    // Work to run once the outermost transaction has ended, committed or rolled
    // back (at once when none is open). The error log uses it so that its row does
    // not share the fate of the transaction whose failure it records. The work
    // must not raise.
    void afterTransaction(std::function<void()> work);
    // Runs the waiting work (used by db::Transaction when the outermost one ends).
    void transactionEnded();

    // Statements prepared once and kept for the connection's life, by their SQL
    // text (used by db::exec and the other statement calls). `fresh` tells
    // whether it was prepared just now; null, with `error` set, when the server
    // refuses to prepare it.
    QSqlQuery* prepared(const QString& sql, bool* fresh, QSqlError* error, QStringList** names = nullptr);
    void forget(const QString& sql);

    // A kept statement and, once read, the names of its columns.
    struct Kept {
        std::shared_ptr<QSqlQuery> query;
        QStringList names;
        quint64 generation = 0;
    };
    // The kept statement of `sql` taken out of the store for a read whose rows are
    // handed on while other statements run (the same text among them, which then
    // prepares its own); prepared now when none is kept (`fresh` set). Null query,
    // with `error` set, when the server refuses it. giveBack keeps it again, unless
    // the connection was closed since or the text was prepared again meanwhile.
    Kept borrow(const QString& sql, bool* fresh, QSqlError* error);
    void giveBack(const QString& sql, Kept kept);

private:
    QString m_name;
    SiteConfig m_config;
    Dialect m_dialect{Engine::SQLite};
    QString m_lastError;
    std::unique_ptr<QString> m_auditUser; // stable address for the SQLite function
    int m_depth = 0;
    int m_spoilt = 0;
    bool m_inService = false; // opened, and not closed on purpose since
    bool m_broken = false;
    QHash<QString, Kept> m_statements;
    quint64 m_generation = 0; // counts the closes, so a statement of a closed connection is not kept again
    QList<std::function<void()>> m_afterTransaction;
};

// How long a statement waits for a row, table or file locked by another
// workstation before it fails (SQLite's busy time-out, PostgreSQL's
// lock_timeout): 10 s. Connections opened after a change take the new wait
// (tests shorten it).
int lockWaitMs();
void setLockWaitMs(int ms);

constexpr int MaxSites = 3;

// The site connections (index 0 = the working site).
Connection& Cnxn(int site = 0);

} // namespace db
