// Cancel of a statement on MySQL/MariaDB: the KILL goes over a connection of
// its own, to a server that may be slow to take it. Here the server accepts
// the connection and then says nothing: the window thread that pressed
// Cancel goes on, Cancel pressed again opens no second connection while the
// first waits, and the wait ends by itself.

#include <atomic>
#include <thread>
#include <vector>

#include <QSqlDatabase>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vxquerycontrol.h"

namespace {

// Listens on 127.0.0.1 on a thread of its own; takes every connection and
// never writes a byte, as a server too busy to answer would. Counts the
// connections taken and those the client still holds open.
class tSilentServer
{
public:
    tSilentServer()
    {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(_listener, 16) != 0
            || ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    ~tSilentServer()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        if (_listener >= 0)
            ::close(_listener);
    }
    quint16 port() const { return _port; }
    int accepted() const { return _accepted; }
    int open() const { return _open; }

private:
    void serve()
    {
        std::vector<int> held;
        while (!_stop) {
            std::vector<pollfd> polled { { _listener, POLLIN, 0 } };
            for (int fd : held)
                polled.push_back({ fd, POLLIN, 0 });
            ::poll(polled.data(), polled.size(), 10);
            // The client sends nothing before the server's greeting: a
            // readable connection is one the client closed.
            std::vector<int> kept;
            for (size_t i = 1; i < polled.size(); ++i) {
                if (polled[i].revents != 0)
                    ::close(polled[i].fd);
                else
                    kept.push_back(polled[i].fd);
            }
            held.swap(kept);
            if (polled[0].revents & POLLIN) {
                const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    held.push_back(fd);
                    ++_accepted;
                }
            }
            _open = int(held.size());
        }
        for (int fd : held)
            ::close(fd);
    }

    int _listener = -1;
    quint16 _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop { false };
    std::atomic<int> _accepted { 0 };
    std::atomic<int> _open { 0 };
};

} // namespace

class tst_vxQueryControl : public QObject
{
    Q_OBJECT

private slots:
    void killOfSilentServer();
};

void tst_vxQueryControl::killOfSilentServer()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        QSKIP("The Qt MySQL driver is not installed");
    tSilentServer server;
    QVERIFY(server.port() != 0);
    {
        // The statement's connection as the worker attaches it (it need not
        // be open: the KILL only logs in the way it did).
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("statement"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.port());
        db.setUserName(QStringLiteral("cvtest"));
        db.setDatabaseName(QStringLiteral("project"));
        vxQueryControl control;
        control.arm();
        control.attach(db, 42);

        control.cancel();
        QVERIFY(control.isCancelled());
        // The KILL's connection waits for the server's greeting; meanwhile
        // the window thread handles what comes to it at once.
        QTRY_COMPARE(server.open(), 1);
        bool handledWhileKilling = false;
        QTimer::singleShot(0, [&] { handledWhileKilling = server.open() == 1; });
        QTRY_VERIFY(handledWhileKilling);
        // Cancel pressed again, twice: the KILL under way serves them.
        control.cancel();
        control.cancel();
        QTest::qWait(100); // room for a second connection, were one opened
        QCOMPARE(server.accepted(), 1);
        // The KILL gives up by itself, the server still silent.
        QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 30000);
        QCOMPARE(server.accepted(), 1);
        control.detach();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("statement"));
}

QTEST_GUILESS_MAIN(tst_vxQueryControl)
#include "tst_vxquerycontrol.moc"
