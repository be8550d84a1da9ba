#pragma once
// Fast loading of many rows into one database, for the data generator: a
// prepared statement stepped in one transaction on SQLite, COPY FROM STDIN on
// PostgreSQL. Values go in column order, one row at a time:
//
//   bench::BulkLoader loader(conn);
//   loader.beginBulk({"BioResults"});         // drops the tables' search indexes
//   auto rows = loader.open("BioResults", {"SampleID", "Code", "Result"});
//   rows->add(qint64(1001)).add("NA").add("140").end();
//   rows->finish();
//   loader.endBulk();                         // builds the indexes again
//
// Table and column names come from code, never from input.
#include "db/Connection.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bench {

class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual RowWriter& add(qint64 v) = 0;
    virtual RowWriter& add(double v) = 0;
    virtual RowWriter& add(std::string_view utf8) = 0; // text, or a timestamp as "yyyy-MM-dd HH:mm:ss"
    virtual RowWriter& null() = 0;
    RowWriter& add(int v) { return add(qint64(v)); }
    RowWriter& add(const char* utf8) { return add(std::string_view(utf8)); }
    RowWriter& add(const std::string& utf8) { return add(std::string_view(utf8)); }
    // Ends the row. Raises qv::Error when the database refuses it.
    virtual void end() = 0;
    // Sends what is buffered and ends the load of this table.
    virtual void finish() = 0;
    qint64 rows() const { return m_rows; }

protected:
    qint64 m_rows = 0;
};

class BulkLoader {
public:
    explicit BulkLoader(db::Connection& c);
    ~BulkLoader();
    BulkLoader(const BulkLoader&) = delete;
    BulkLoader& operator=(const BulkLoader&) = delete;

    // Prepares the database for a bulk load of the given tables: drops their search
    // indexes (kept to be built again by endBulk) and, on SQLite, turns the journal
    // off and opens one transaction.
    void beginBulk(const QStringList& tables);
    // Commits, builds the dropped indexes again and brings the database back to its
    // working settings; `progress` hears of each index built.
    void endBulk(const std::function<void(const QString&)>& progress = {});

    // A writer for the given columns of a table; several may be open at once.
    std::unique_ptr<RowWriter> open(const QString& table, const QStringList& columns);

private:
    db::Connection& m_conn;
    QStringList m_indexSql;
    bool m_inBulk = false;
};

} // namespace bench
