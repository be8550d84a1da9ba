#pragma once
// The bare side of the benchmark: statements prepared once on the working site
// and run straight on the driver.
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace bench {

// The statements the bare side has sent (BEGIN and COMMIT included), so the
// table can set them beside the program's.
inline qint64& bareStatements()
{
    static qint64 count = 0;
    return count;
}

// A statement prepared once on the working site and run many times: the least a
// fetch can cost through the database driver.
class Bare {
public:
    explicit Bare(const QString& sql) : m_q(db::Cnxn(0).database()), m_sql(sql)
    {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(sql))
            throw db::SqlError(m_q.lastError().text(), sql, 0);
    }
    // Runs with the given values; returns the number of rows, every value read
    // (and each row handed to `each` when given).
    int run(const db::Params& params, QList<QVariant>* first = nullptr,
            const std::function<void(const QSqlQuery&)>& each = {})
    {
        const db::Dialect& d = db::Cnxn(0).dialect();
        for (int i = 0; i < params.size(); ++i)
            m_q.bindValue(i, db::bindable(d, params[i]));
        ++bareStatements();
        if (!m_q.exec())
            throw db::SqlError(m_q.lastError().text(), m_sql, 0);
        const int columns = m_q.record().count();
        if (first)
            m_columns = m_q.record();
        int rows = 0;
        while (m_q.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = m_q.value(c);
                if (first && rows == 0)
                    first->append(v);
            }
            if (each)
                each(m_q);
            ++rows;
        }
        m_q.finish();
        return rows;
    }

    // The columns of the last run that asked for its first row.
    const QSqlRecord& columns() const { return m_columns; }

    // Runs a statement that writes; returns the rows it touched.
    int write(const db::Params& params)
    {
        run(params);
        return m_q.numRowsAffected();
    }

private:
    QSqlQuery m_q;
    QString m_sql;
    QSqlRecord m_columns;
};

// A transaction of the bare side, straight on the driver.
class BareTransaction {
public:
    BareTransaction() : m_db(db::Cnxn(0).database())
    {
        ++bareStatements();
        if (!m_db.transaction())
            throw db::SqlError(m_db.lastError().text(), QStringLiteral("BEGIN"), 0);
    }
    ~BareTransaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        ++bareStatements();
        if (!m_db.commit())
            throw db::SqlError(m_db.lastError().text(), QStringLiteral("COMMIT"), 0);
        m_done = true;
    }

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace bench
