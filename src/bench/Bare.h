#pragma once
// The bare side of the benchmark: statements prepared once on the working site
// and run straight on the driver.
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/StatementCount.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <map>
#include <memory>
#include <vector>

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
        m_affected = m_q.numRowsAffected();
        m_q.finish();
        return rows;
    }

    // The columns of the last run that asked for its first row.
    const QSqlRecord& columns() const { return m_columns; }

    // Runs a statement that writes; returns the rows it touched.
    int write(const db::Params& params)
    {
        run(params);
        return m_affected;
    }

private:
    QSqlQuery m_q;
    int m_affected = -1;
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

// The reads a piece of the program sends for each input, recorded once and then
// replayed on the driver: the same statements with the same values, fetching the
// same rows, without the program's own work between them. For reads whose
// statements depend on what the rows before them held (a report that reads a
// section only when the sample has it), where writing each twin out by hand
// would only copy the program.
class Replay {
public:
    // Runs `read` for the next input with its statements recorded; keeps what it
    // returned and the rows its statements fetched.
    void record(const std::function<int()>& read)
    {
        Input in;
        db::recordStatements([&in](const QString& sql, const QList<QVariant>& params) {
            if (isRead(sql))
                in.statements.push_back({sql, params});
        });
        try {
            in.result = read();
        } catch (...) {
            db::recordStatements({});
            throw;
        }
        db::recordStatements({});
        in.rows = replay(in);
        m_inputs.push_back(std::move(in));
    }
    int inputs() const { return int(m_inputs.size()); }
    // Replays input i: what the program returned when its statements fetched the
    // rows they fetched then, -1 when they fetched others.
    int run(int i)
    {
        const Input& in = m_inputs[size_t(i)];
        return replay(in) == in.rows ? in.result : -1;
    }

private:
    struct Input {
        std::vector<std::pair<QString, db::Params>> statements;
        int result = 0;
        qint64 rows = 0;
    };
    static bool isRead(const QString& sql)
    {
        const QString t = sql.trimmed();
        return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
               t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
    }
    qint64 replay(const Input& in)
    {
        qint64 rows = 0;
        for (const auto& [sql, params] : in.statements) {
            std::unique_ptr<Bare>& b = m_prepared[sql];
            if (!b)
                b = std::make_unique<Bare>(sql);
            rows += b->run(params);
        }
        return rows;
    }
    std::vector<Input> m_inputs;
    std::map<QString, std::unique_ptr<Bare>> m_prepared;
};

} // namespace bench
