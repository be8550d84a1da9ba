// Signs of activity at the workstation and the ping of a host.
#include "db/Sql.h"
#include "frame/core/WorkstationActivity.h"
#include "support/TestSupport.h"
#include <QElapsedTimer>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
namespace tst_workstationactivity {
// Whether this workstation may send echo requests at all (the system lets only
// some groups open the unprivileged kind; raw ones need their own right).
bool maySendEchoRequests()
{
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}
} // namespace tst_workstationactivity
} // namespace

class TestWorkstationActivity : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::ForgetKeyboardState();
    }

    void aKeyboardChangeIsSeenOnceAndKept()
    {
        const QByteArray idle(256, '\0');
        QByteArray shift = idle;
        shift[16] = char(0x80);
        QVERIFY(qv::KeyboardStateChanged(idle));   // the first call after the start
        QVERIFY(!qv::KeyboardStateChanged(idle));  // nothing pressed since
        QVERIFY(qv::KeyboardStateChanged(shift));  // a key went down
        QVERIFY(!qv::KeyboardStateChanged(shift)); // still held: no change
        QVERIFY(qv::KeyboardStateChanged(idle));   // and released
        // The keyboard as the program reads it: the first read counts as a change.
        qv::ForgetKeyboardState();
        QVERIFY(qv::KeyboardChanged());
        QVERIFY(!qv::KeyboardChanged());
    }

    void pingAnswersOnlyForAHostThatAnswered_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("answered");
        QTest::newRow("no host named") << "  " << false;
        QTest::newRow("a name that cannot be resolved") << "no-such-host.invalid" << false;
        QTest::newRow("this workstation answers") << "127.0.0.1" << true;
    }
    void pingAnswersOnlyForAHostThatAnswered()
    {
        QFETCH(QString, host);
        QFETCH(bool, answered);
        if (answered && !tst_workstationactivity::maySendEchoRequests())
            QSKIP("this workstation may not send echo requests");
        QElapsedTimer t;
        t.start();
        QCOMPARE(qv::Ping(host), answered);
        QVERIFY(t.elapsed() < 3000); // one request, two seconds' wait at most
        // Not answering is no failure of the program.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }
};

QV_TEST(TestWorkstationActivity)
#include "tst_workstationactivity.moc"
