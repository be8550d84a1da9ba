#include "frame/core/WorkstationActivity.h"
#include "frame/core/ErrorTrap.h"
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {
namespace workstationactivity {

const QString kModule = QStringLiteral("WorkstationActivity");
// ICMP message types.
constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kEchoReply = 0;

// Only a program with a screen has a pointer and windows to ask about.
bool hasScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QString& keptKeyboardState()
{
    static QString kept;
    return kept;
}

// The socket of one ping, closed however the ping ends.
struct Socket {
    int fd = -1;
    bool raw = false;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

quint16 checksum(const unsigned char* data, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += quint32(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// The host's first IPv4 address; false when the name cannot be resolved.
bool resolve(const QString& host, in_addr& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// An echo socket: the unprivileged kind where the system allows it to this
// user, else a raw one (which needs the right to send raw packets).
bool openEchoSocket(Socket& s)
{
    s.fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (s.fd >= 0)
        return true;
    s.fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    s.raw = true;
    return s.fd >= 0;
}

bool ping(const QString& host)
{
    const QString name = host.trimmed();
    in_addr target{};
    if (name.isEmpty() || !resolve(name, target))
        return false; // nothing to send to: no answer can come
    Socket s;
    if (!openEchoSocket(s))
        return false;
    const int ttl = 255;
    ::setsockopt(s.fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    static quint16 sequence = 0;
    const quint16 seq = ++sequence;
    const quint16 id = quint16(::getpid() & 0xFFFF); // the unprivileged socket puts its own
    unsigned char packet[8 + 32];
    std::memset(packet, 'A', sizeof packet);
    packet[0] = kEchoRequest;
    packet[1] = 0;
    packet[2] = packet[3] = 0;
    packet[4] = quint8(id >> 8);
    packet[5] = quint8(id);
    packet[6] = quint8(seq >> 8);
    packet[7] = quint8(seq);
    const quint16 sum = checksum(packet, int(sizeof packet));
    packet[2] = quint8(sum >> 8);
    packet[3] = quint8(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    if (::sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return false;

    QElapsedTimer waited;
    waited.start();
    unsigned char answer[1500];
    for (;;) {
        const qint64 left = 2000 - waited.elapsed();
        if (left <= 0)
            return false;
        pollfd p{s.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(s.fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0)
            continue;
        // A raw socket hears every ICMP packet of the workstation, behind its
        // IP header: only the echo reply from that host to this request counts.
        const unsigned char* icmp = answer;
        ssize_t size = got;
        if (s.raw) {
            const int header = (answer[0] & 0x0F) * 4;
            if (got < header + 8)
                continue;
            icmp += header;
            size -= header;
        }
        if (size < 8 || from.sin_addr.s_addr != target.s_addr || icmp[0] != kEchoReply)
            continue;
        const quint16 replySeq = quint16(icmp[6] << 8 | icmp[7]);
        const quint16 replyId = quint16(icmp[4] << 8 | icmp[5]);
        if (replySeq == seq && (!s.raw || replyId == id))
            return true;
    }
}

} // namespace workstationactivity
} // namespace

int GetCursorX(const QWindow* window)
{
    if (!workstationactivity::hasScreen())
        return 0;
    return window ? window->mapFromGlobal(QCursor::pos()).x() : QCursor::pos().x();
}

int GetCursorY(const QWindow* window)
{
    if (!workstationactivity::hasScreen())
        return 0;
    return window ? window->mapFromGlobal(QCursor::pos()).y() : QCursor::pos().y();
}

QString GetForegroundTitle()
{
    if (!workstationactivity::hasScreen())
        return {};
    const QWindow* front = QGuiApplication::focusWindow();
    return front ? front->title().left(255) : QString();
}

bool KeyboardStateChanged(const QByteArray& state)
{
    QString text;
    for (const char b : state)
        text += QString::number(quint8(b));
    // Kept empty at the start, so the first state read counts as a change.
    if (text == workstationactivity::keptKeyboardState())
        return false;
    workstationactivity::keptKeyboardState() = text;
    return true;
}

bool KeyboardChanged()
{
    quint32 modifiers = 0;
    if (workstationactivity::hasScreen())
        modifiers = quint32(QGuiApplication::queryKeyboardModifiers());
    QByteArray state(4, '\0');
    for (int i = 0; i < 4; ++i)
        state[i] = char((modifiers >> (8 * i)) & 0xFF);
    return KeyboardStateChanged(state);
}

void ForgetKeyboardState()
{
    workstationactivity::keptKeyboardState().clear();
}

bool Ping(const QString& host)
{
    bool answered = false;
    trap(workstationactivity::kModule, QStringLiteral("Ping"), [&] { answered = workstationactivity::ping(host); });
    return answered;
}

} // namespace qv
