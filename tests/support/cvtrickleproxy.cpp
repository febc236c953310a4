/*
 * Relays TCP connections from a local port to a given server and can slow the server's answers
 * down to one byte per timer tick. Each accepted client gets a Link, which copies both ways at
 * full speed until the trigger turns up in what the client sends; from then on the bytes from the
 * server wait in a queue that the timer empties. Listener and links live on a worker thread, and
 * callers see only the port and the number of slowed links, both atomic.
 */
#include "cvtrickleproxy.h"

#include <atomic>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

// One client's connection and the proxy's own to the server; its objects are
// children of the client socket and go with it.
class Link : public QObject
{
public:
    // The signals are connected before connectToHost(), so an early failure is noticed too. An
    // empty trigger makes the link slow from the start.
    Link(QTcpSocket *client, const QString &host, quint16 port, const QByteArray &trigger, int intervalMs,
        std::atomic<int> &trickling)
        : QObject(client)
        , _client(client)
        , _server(new QTcpSocket(this))
        , _timer(new QTimer(this))
        , _trigger(trigger)
        , _trickling(trickling)
    {
        _timer->setInterval(intervalMs);
        connect(_timer, &QTimer::timeout, this, &Link::sendOne);
        connect(_client, &QTcpSocket::readyRead, this, &Link::fromClient);
        connect(_server, &QTcpSocket::connected, this, &Link::fromClient);
        connect(_server, &QTcpSocket::readyRead, this, &Link::fromServer);
        connect(_client, &QTcpSocket::disconnected, this, &Link::end);
        // The server may leave unread bytes behind, so they are fetched before the link ends.
        connect(_server, &QTcpSocket::disconnected, this, [this] {
            _serverGone = true;
            fromServer();
        });
        connect(_server, &QTcpSocket::errorOccurred, this, [this] {
            _serverGone = true;
            fromServer();
        });
        if (_trigger.isEmpty())
            startTrickle();
        _server->connectToHost(host, port);
    }

private:
    // Also runs when the server connection is made, perhaps with nothing new to read, to send what
    // has queued up until then.
    void fromClient()
    {
        if (!_client->isOpen())
            return;
        const QByteArray bytes = _client->readAll();
        if (!_slow && !_trigger.isEmpty()) {
            // The tail kept from earlier reads finds a trigger that is split: for "/slow", "GET
            // /sl" leaves "T /sl", and "ow" completes it.
            _seen += bytes;
            if (_seen.contains(_trigger))
                startTrickle();
            else
                _seen = _seen.right(_trigger.size());
        }
        // The trigger itself is forwarded as well, after the link has turned slow, so the answer
        // to it trickles from its first byte.
        _toServer += bytes;
        if (_server->state() == QAbstractSocket::ConnectedState) {
            _server->write(_toServer);
            _toServer.clear();
        }
    }

    void fromServer()
    {
        if (_server->isOpen())
            _toClient += _server->readAll();
        // A slow link only queues here; sendOne() does the sending and ends the link once the
        // queue is empty.
        if (!_slow) {
            _client->write(_toClient);
            _toClient.clear();
            if (_serverGone)
                end();
        }
    }

    // Runs at most once for a link, so the counter gives the links slowed since start(), including
    // those that have ended.
    void startTrickle()
    {
        _slow = true;
        ++_trickling;
        _timer->start();
    }

    // With an interval of 20 ms, an answer of 500 bytes takes about 10 seconds.
    void sendOne()
    {
        if (_toClient.isEmpty()) {
            if (_serverGone)
                end();
            return;
        }
        _client->write(_toClient.left(1));
        _toClient.remove(0, 1);
    }

    // Can be reached again through the disconnected signals it causes; repeating these calls does
    // no harm. Deleting the client deletes this link too, as its child.
    void end()
    {
        _timer->stop();
        _server->abort();
        _client->disconnectFromHost();
        _client->deleteLater();
    }

    QTcpSocket *_client;
    QTcpSocket *_server;
    QTimer *_timer;
    const QByteArray _trigger;
    std::atomic<int> &_trickling;
    QByteArray _seen; // the end of what the client sent, to find the trigger across reads
    QByteArray _toServer;
    QByteArray _toClient;
    bool _slow = false;
    bool _serverGone = false;
};

} // namespace

struct cvTrickleProxy::Private
{
    QThread thread;
    QObject *worker = nullptr; // lives in thread
    std::atomic<quint16> port { 0 };
    std::atomic<int> trickling { 0 };
};

cvTrickleProxy::cvTrickleProxy()
    : d(new Private)
{ }

cvTrickleProxy::~cvTrickleProxy()
{
    stop();
}

// Blocks until the listener is set up, so ok and the port are settled on return. Must not be
// called from the worker thread.
bool cvTrickleProxy::start(const QString &host, quint16 port, const QByteArray &trigger, int intervalMs)
{
    stop();
    d->trickling = 0;
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    d->thread.setObjectName(QStringLiteral("cvTrickleProxy"));
    d->thread.start();
    bool ok = false;
    QMetaObject::invokeMethod(
        d->worker,
        [this, host, port, trigger, intervalMs, &ok] {
            auto *listener = new QTcpServer(d->worker);
            QObject::connect(listener, &QTcpServer::pendingConnectionAvailable, d->worker,
                [this, listener, host, port, trigger, intervalMs] {
                    while (QTcpSocket *client = listener->nextPendingConnection()) {
                        client->setParent(d->worker);
                        // Owned by the client socket, its parent.
                        new Link(client, host, port, trigger, intervalMs, d->trickling);
                    }
                });
            ok = listener->listen(QHostAddress::LocalHost);
            d->port = ok ? listener->serverPort() : 0;
        },
        Qt::BlockingQueuedConnection);
    if (!ok)
        stop();
    return ok;
}

void cvTrickleProxy::stop()
{
    if (!d->worker)
        return;
    if (d->thread.isRunning()) {
        QMetaObject::invokeMethod(
            d->worker,
            [this] {
                // The search goes down through the links, so their server sockets are aborted too.
                for (QTcpSocket *socket : d->worker->findChildren<QTcpSocket *>())
                    socket->abort();
                qDeleteAll(d->worker->children());
            },
            Qt::BlockingQueuedConnection);
        // The worker may be deleted from this thread only once its own has ended.
        d->thread.quit();
        d->thread.wait();
    }
    delete d->worker;
    d->worker = nullptr;
    d->port = 0;
}

quint16 cvTrickleProxy::port() const
{
    return d->port;
}

int cvTrickleProxy::trickling() const
{
    return d->trickling;
}
