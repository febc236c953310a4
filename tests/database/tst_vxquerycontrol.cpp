// Cancel of a statement on MySQL/MariaDB: the KILL goes over a connection of
// its own, to a server that may be slow to take it or to answer it. Here
// stand-in servers do either: the window thread that pressed Cancel goes on,
// Cancel pressed again opens no second connection while the first waits, the
// wait ends by itself, and the job the KILL was meant for ends only once the
// server has answered it.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vxquerycontrol.h"

namespace {

// A stand-in MariaDB server on 127.0.0.1, on a thread of its own.
// Silent: takes every connection and never writes a byte, as a server too
// busy to answer would. Answering: greets, takes any login and answers every
// statement at once, except a KILL, which waits for its answer until
// release(); it refuses prepared statements. Counts the connections taken and those the client still holds.
class tFakeServer
{
public:
    enum Mode
    {
        Silent,
        Answering
    };

    explicit tFakeServer(Mode mode)
        : _mode(mode)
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
    ~tFakeServer()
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
    // A KILL has come and has no answer yet.
    bool killWaiting() const { return _killWaiting; }
    QStringList kills() const
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        return _kills;
    }
    void release() { _released = true; }

private:
    struct Client
    {
        int fd;
        QByteArray in;
        bool loggedIn = false;
        int killSequence = -1; // the waiting KILL's packet number
        bool closed = false;
    };

    static void send(int fd, int sequence, const QByteArray &payload)
    {
        QByteArray packet;
        const int size = int(payload.size());
        packet += char(size & 0xff);
        packet += char((size >> 8) & 0xff);
        packet += char((size >> 16) & 0xff);
        packet += char(sequence & 0xff);
        packet += payload;
        (void)!::write(fd, packet.constData(), size_t(packet.size()));
    }
    static void sendOk(int fd, int sequence) { send(fd, sequence, QByteArray("\0\0\0\2\0\0\0", 7)); }
    static void greet(int fd)
    {
        // Protocol 41 with the native password, no TLS.
        const quint32 abilities = 0x1 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000;
        QByteArray hello;
        hello += char(10);
        hello += QByteArray("10.11.0-stand-in", 17);
        hello += QByteArray("\1\0\0\0", 4);
        hello += QByteArray("abcdefgh\0", 9);
        hello += char(abilities & 0xff);
        hello += char((abilities >> 8) & 0xff);
        hello += char(45); // utf8mb4
        hello += QByteArray("\2\0", 2);
        hello += char((abilities >> 16) & 0xff);
        hello += char((abilities >> 24) & 0xff);
        hello += char(21);
        hello += QByteArray(10, '\0');
        hello += QByteArray("ijklmnopqrst\0", 13);
        hello += QByteArray("mysql_native_password\0", 22);
        send(fd, 0, hello);
    }

    void take(Client &client)
    {
        while (client.in.size() >= 4) {
            const int size = uchar(client.in[0]) | uchar(client.in[1]) << 8 | uchar(client.in[2]) << 16;
            if (client.in.size() < 4 + size)
                return;
            const int sequence = uchar(client.in[3]);
            const QByteArray payload = client.in.mid(4, size);
            client.in.remove(0, 4 + size);
            if (!client.loggedIn) {
                client.loggedIn = true;
                sendOk(client.fd, sequence + 1);
            } else if (payload.startsWith('\1')) {
                client.closed = true;
            } else if (payload.startsWith("\3KILL")) {
                const std::lock_guard<std::mutex> guard(_mutex);
                _kills << QString::fromUtf8(payload.mid(1));
                client.killSequence = sequence;
                _killWaiting = true;
            } else if (payload.startsWith('\3') || payload.startsWith('\2')) {
                sendOk(client.fd, sequence + 1); // a statement, the choice of database
            } else {
                // No prepared statements and nothing else.
                send(client.fd, sequence + 1, QByteArray("\xff\x28\x04#42000no", 12));
            }
        }
    }

    void serve()
    {
        std::vector<Client> clients;
        while (!_stop) {
            std::vector<pollfd> polled { { _listener, POLLIN, 0 } };
            for (const Client &client : clients)
                polled.push_back({ client.fd, POLLIN, 0 });
            ::poll(polled.data(), polled.size(), 10);
            for (size_t i = 1; i < polled.size(); ++i) {
                Client &client = clients[i - 1];
                if (polled[i].revents == 0)
                    continue;
                char buffer[4096];
                const ssize_t got = ::read(client.fd, buffer, sizeof buffer);
                if (got <= 0)
                    client.closed = true;
                else if (_mode == Answering)
                    client.in.append(buffer, got);
                take(client);
            }
            for (Client &client : clients) {
                if (client.killSequence >= 0 && _released) {
                    sendOk(client.fd, client.killSequence + 1);
                    client.killSequence = -1;
                    _killWaiting = false;
                }
            }
            for (auto it = clients.begin(); it != clients.end();) {
                if (it->closed) {
                    ::close(it->fd);
                    it = clients.erase(it);
                } else {
                    ++it;
                }
            }
            if (polled[0].revents & POLLIN) {
                const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    clients.push_back({ fd, QByteArray() });
                    ++_accepted;
                    if (_mode == Answering)
                        greet(fd);
                }
            }
            _open = int(clients.size());
        }
        for (const Client &client : clients)
            ::close(client.fd);
    }

    const Mode _mode;
    int _listener = -1;
    quint16 _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop { false };
    std::atomic<int> _accepted { 0 };
    std::atomic<int> _open { 0 };
    std::atomic<bool> _killWaiting { false };
    std::atomic<bool> _released { false };
    mutable std::mutex _mutex;
    QStringList _kills; // guarded by _mutex
};

// The statement's connection as the worker attaches it (it need not be open:
// the KILL only logs in the way it did).
QSqlDatabase statementConnection(quint16 port)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("statement"));
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port);
    db.setUserName(QStringLiteral("cvtest"));
    db.setDatabaseName(QStringLiteral("project"));
    return db;
}

} // namespace

class tst_vxQueryControl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killOfSilentServer();
    void jobEndsAfterItsKill();
};

void tst_vxQueryControl::init()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        QSKIP("The Qt MySQL driver is not installed");
}

void tst_vxQueryControl::cleanup()
{
    QSqlDatabase::removeDatabase(QStringLiteral("statement"));
}

void tst_vxQueryControl::killOfSilentServer()
{
    tFakeServer server(tFakeServer::Silent);
    QVERIFY(server.port() != 0);
    QSqlDatabase db = statementConnection(server.port());
    vxQueryControl control;
    control.arm();
    control.attach(db, 42);

    control.cancel();
    QVERIFY(control.isCancelled());
    // The KILL's connection waits for the server's greeting; meanwhile the
    // window thread handles what comes to it at once.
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

// A KILL that the server has not answered yet may still reach the worker's
// connection: the job it was meant for ends only after it, so that it never
// stops the first statements of the next job.
void tst_vxQueryControl::jobEndsAfterItsKill()
{
    tFakeServer server(tFakeServer::Answering);
    QVERIFY(server.port() != 0);
    QSqlDatabase db = statementConnection(server.port());
    vxQueryControl control;
    control.arm();
    control.attach(db, 42);
    control.cancel();
    QTRY_VERIFY(server.killWaiting());
    QCOMPARE(server.kills(), QStringList { QStringLiteral("KILL QUERY 42") });

    // The statement ended meanwhile; the worker ends its job.
    control.detach();
    std::atomic<bool> ended { false };
    std::thread worker([&] {
        control.finish();
        ended = true;
    });
    const auto joinWorker = qScopeGuard([&] {
        server.release();
        worker.join();
    });
    QTest::qWait(100); // room for finish() to return, were it not to wait
    QVERIFY(!ended);
    QVERIFY(control.isBusy());
    server.release();
    QTRY_VERIFY(ended);
    QVERIFY(!control.isBusy());
    QCOMPARE(server.kills().size(), 1);
}

QTEST_GUILESS_MAIN(tst_vxQueryControl)
#include "tst_vxquerycontrol.moc"
