#pragma once
// A read that runs beside the caller's own statements: on a thread of its own,
// over a connection of its own to the same site, opened with the site's
// settings for the read and closed after it. For a long read that does not
// depend on the one the caller runs meanwhile (a year's isolates beside its
// samples): the two then take the time of the longer rather than of both.
//
// The read sees the database as its own statements find it, as two statements
// of one connection outside a transaction do. It must not touch the widgets,
// the site connections (Cnxn) or anything else the caller's thread changes
// meanwhile; its result is handed over whole by get().
#include "db/Connection.h"
#include "db/SqlError.h"
#include <chrono>
#include <functional>
#include <future>

namespace db {

template <class T>
class Beside {
public:
    Beside(int site, std::function<T(Connection&)> read)
    {
        const SiteConfig config = Cnxn(site).config();
        m_result = std::async(std::launch::async, [config, read = std::move(read)] {
            Connection c;
            if (!c.open(config))
                throw SqlError(QStringLiteral("A second connection to %1 could not be opened: %2")
                                   .arg(config.describe(), c.lastError()),
                               QString(), 0);
            return read(c);
        });
    }
    // Left without get(), the read is still waited for.
    ~Beside()
    {
        if (m_result.valid())
            m_result.wait();
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

    // Waits for the read: its result, or what it raised.
    T get() { return m_result.get(); }
    // Whether the read has ended (get() would not wait).
    bool ready() const { return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    std::future<T> m_result;
};

} // namespace db
