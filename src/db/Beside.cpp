#include "db/Beside.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace db::beside {

// How long a kept connection waits for its next read before it is closed.
constexpr auto KeptFor = std::chrono::minutes(2);

bool sameSite(const SiteConfig& a, const SiteConfig& b)
{
    return a.engine == b.engine && a.path == b.path && a.host == b.host && a.port == b.port &&
           a.database == b.database && a.login == b.login && a.password == b.password && a.sslMode == b.sslMode &&
           a.sslRootCert == b.sslRootCert && a.schema == b.schema;
}

// One kept thread. Everything but the connection is guarded by the pool's
// mutex; the connection is the thread's own (a connection is used only on
// the thread that opened it).
struct Worker {
    std::condition_variable wake;
    Read read;                       // the read waiting to run; empty when none
    const Connection* site = nullptr; // the site of the read, then of the kept connection
    SiteConfig config;
    bool busy = false;
    bool drop = false;               // close the kept connection before the next read
    bool kept = false;               // a connection is open
    std::unique_ptr<Connection> connection;
};

struct Pool {
    std::mutex mutex;
    std::condition_variable closed;
    std::vector<Worker*> workers;
};

// Never destroyed, as the site connections are not: the driver registry is gone
// by the time statics die. The threads wait without their connections once the
// sites are closed, and end with the program.
std::atomic<Pool*> pool{nullptr};

Pool& thePool()
{
    static Pool* p = [] {
        auto* made = new Pool;
        pool.store(made, std::memory_order_release);
        return made;
    }();
    return *p;
}

// Closes the worker's connection, the pool's mutex let go of meanwhile.
void closeKept(Worker& w, std::unique_lock<std::mutex>& lock)
{
    std::unique_ptr<Connection> c = std::move(w.connection);
    w.kept = false;
    w.drop = false;
    lock.unlock();
    c.reset();
    lock.lock();
}

void serve(Pool& p, Worker& w)
{
    std::unique_lock lock(p.mutex);
    for (;;) {
        const bool woken = w.wake.wait_for(lock, KeptFor, [&] { return bool(w.read) || (w.drop && w.kept); });
        if (!woken || !w.read) {
            // Idle for a while, or its site closed: the connection goes.
            if (w.kept)
                closeKept(w, lock);
            p.closed.notify_all();
            continue;
        }
        if (w.drop)
            closeKept(w, lock);
        Read read = std::move(w.read);
        w.read = nullptr;
        const SiteConfig config = w.config;
        lock.unlock();

        // A file removed or put in another's place since is not read from.
        if (w.connection && (!w.connection->isOpen() || w.connection->fileGone()))
            w.connection.reset();
        QString failure;
        if (!w.connection) {
            auto c = std::make_unique<Connection>();
            if (c->open(config))
                w.connection = std::move(c);
            else
                failure = QStringLiteral("A second connection to %1 could not be opened: %2")
                              .arg(config.describe(), c->lastError());
        }
        auto [keep, handOver] = read(w.connection.get(), failure);
        // A read that failed may have left its connection in any state.
        if (!keep)
            w.connection.reset();

        lock.lock();
        w.kept = bool(w.connection);
        if (!w.kept)
            w.site = nullptr;
        w.busy = false;
        // Free before the caller has the result, so that its next read finds
        // this thread and its connection.
        lock.unlock();
        if (handOver)
            handOver();
        lock.lock();
    }
}

void run(Connection& site, Read read)
{
    Pool& p = thePool();
    const SiteConfig config = site.config();
    std::lock_guard lock(p.mutex);
    // A free thread whose connection is to this site first, then any free one.
    Worker* chosen = nullptr;
    for (Worker* w : p.workers) {
        if (w->busy)
            continue;
        if (w->kept && w->site == &site && !w->drop && sameSite(w->config, config)) {
            chosen = w;
            break;
        }
        if (!chosen)
            chosen = w;
    }
    if (!chosen) {
        // Listed only once its thread runs: a thread that could not be started
        // raises here, as the read's own would have.
        auto made = std::make_unique<Worker>();
        std::thread([&p, w = made.get()] { serve(p, *w); }).detach();
        chosen = made.release();
        p.workers.push_back(chosen);
    }
    if (chosen->kept && (chosen->site != &site || !sameSite(chosen->config, config)))
        chosen->drop = true;
    chosen->busy = true;
    chosen->site = &site;
    chosen->config = config;
    chosen->read = std::move(read);
    chosen->wake.notify_one();
}

void siteClosed(const Connection* site)
{
    Pool* p = pool.load(std::memory_order_acquire);
    if (!p)
        return;
    std::unique_lock lock(p->mutex);
    bool waiting = false;
    for (Worker* w : p->workers)
        if (w->site == site && w->kept) {
            w->drop = true;
            if (!w->busy) {
                w->wake.notify_one();
                waiting = true;
            }
        }
    // The free ones close theirs now; a busy one closes it after its read.
    if (waiting)
        p->closed.wait(lock, [&] {
            for (const Worker* w : p->workers)
                if (w->site == site && w->kept && !w->busy)
                    return false;
            return true;
        });
}

int keptConnections()
{
    Pool* p = pool.load(std::memory_order_acquire);
    if (!p)
        return 0;
    std::lock_guard lock(p->mutex);
    int n = 0;
    for (const Worker* w : p->workers)
        n += w->kept ? 1 : 0;
    return n;
}

} // namespace db::beside
