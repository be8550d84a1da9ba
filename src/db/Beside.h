#pragma once
// A read that runs beside the caller's own statements: on a thread of its own,
// over a connection of its own to the same site, opened with the site's
// settings for the read. For a long read that does not depend on the one the
// caller runs meanwhile (a year's isolates beside its samples): the two then
// take the time of the longer rather than of both.
//
// The thread and its connection are kept for the next read beside the same
// site (opening a connection costs the embedded engine a reading of the whole
// schema, some 20 ms, which a month's read in a small laboratory would spend
// twice over), until the site's own connection is closed or opened again, a
// read beside fails, or none has come for a while.
//
// The read sees the database as its own statements find it, as two statements
// of one connection outside a transaction do. It must not touch the widgets,
// the site connections (Cnxn) or anything else the caller's thread changes
// meanwhile; its result is handed over whole by get().
#include "db/Connection.h"
#include "db/SqlError.h"
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace db {

namespace beside {
// Runs `read` on a kept thread over its connection to `site`'s database (null,
// with the message that says why, when it could not be opened). `read` answers whether the
// connection may be kept, and the work that hands its result over: run once
// the thread is free for the next read.
using Read = std::function<std::pair<bool, std::function<void()>>(Connection* c, const QString& failure)>;
void run(Connection& site, Read read);
// The connections kept beside `site` are closed (the site's connection is
// closing); called by Connection::close.
void siteClosed(const Connection* site);
// How many connections are kept open beside the sites now (tests).
int keptConnections();
} // namespace beside

template <class T>
class Beside {
public:
    Beside(int site, std::function<T(Connection&)> read)
    {
        auto promise = std::make_shared<std::promise<T>>();
        m_result = promise->get_future();
        beside::run(Cnxn(site), [promise, read = std::move(read)](Connection* c, const QString& failure) {
            try {
                if (!c)
                    throw SqlError(failure, QString(), 0);
                auto value = std::make_shared<T>(read(*c));
                return std::pair<bool, std::function<void()>>(
                    true, [promise, value] { promise->set_value(std::move(*value)); });
            } catch (...) {
                return std::pair<bool, std::function<void()>>(
                    false, [promise, error = std::current_exception()] { promise->set_exception(error); });
            }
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
