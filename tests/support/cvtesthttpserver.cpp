/*
 * Runs a small HTTP or HTTPS server on its own thread, so that a test can block on a client while
 * the server answers. start() builds the listener in that thread; from there a connection's bytes
 * go through readFrom(), takeRequest(), record() and answer() to send(), which turns the reply
 * into timed steps that runSteps() writes. Tests set routes, the folder and the log from their own
 * thread and read the recorded requests back, all under one mutex. Handlers run in the server's
 * thread, so they must not call start() or stop(), which wait for that thread.
 */
#include "cvtesthttpserver.h"

#include <mutex>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWaitCondition>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <zlib.h>

namespace {

// windowBits picks the wrapper as zlib defines it: 15 + 16 gives gzip, 15 zlib and -15 bare
// deflate data. Empty when zlib fails, never a partial stream.
QByteArray compress(const QByteArray &data, int windowBits)
{
    z_stream z {};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out;
    // deflateBound() gives the most a single pass can produce, so one deflate() call with Z_FINISH
    // is enough and no output loop is needed.
    out.resize(int(deflateBound(&z, uLong(data.size()))) + 32);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Cuts the buffer from its upper bound to what was written; without it the spare bytes would
    // go out as part of the body.
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Stands in only when the reply has no reason text of its own; a status not listed gets "Status",
// so the status line is complete in any case.
QByteArray reasonFor(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray contentTypeFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "html" || suffix == "htm")
        return "text/html";
    if (suffix == "xml" || suffix == "edf")
        return "text/xml";
    if (suffix == "txt")
        return "text/plain";
    return "application/octet-stream";
}

// The target up to its query: "/a?b=1" gives "/a", and a target without a query comes back whole.
QByteArray pathOf(const QByteArray &target)
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

bool hasHeader(const QList<cvTestHttpServer::Header> &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The outgoing bytes of one reply: pieces sent one after another, each after its delay.
struct Step
{
    // Waited before bytes are written, not after.
    int delayMs = 0;
    QByteArray bytes;
};

// How a connection goes on once a reply is sent.
enum class End
{
    KeepOpen,
    Close,
    Reset,
};

// Everything written reaches the client before the reset: a zero linger time
// would drop what still waits in the socket's send queue.
void resetConnection(QTcpSocket *socket)
{
    // First empties Qt's own write buffer into the kernel; the loop below then waits for the
    // kernel's queue.
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) { }
    const int fd = int(socket->socketDescriptor());
    QDeadlineTimer deadline(5000);
    int queued = 0;
    // SIOCOUTQ counts the bytes the peer has not acknowledged yet. The deadline keeps a client
    // that stopped reading from holding up the server's thread for more than five seconds here.
    while (::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired())
        QThread::msleep(5);
    // Linger switched on with a time of zero makes the close inside abort() send a TCP reset
    // instead of the normal end of stream.
    const linger now { 1, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket->abort();
}

// Shared by the socket's readyRead lambda and the steps still waiting on a timer, so it can
// outlive the socket.
struct Connection
{
    // Turns null when the socket is deleted, which later steps check before they write.
    QPointer<QTcpSocket> socket;
    int id = 0;
    // Bytes received but not yet taken as a request: part of one, or further ones sent ahead while
    // a reply is under way.
    QByteArray in;
    bool busy = false; // a reply is being sent or the connection was told to stay silent
};

} // namespace

struct cvTestHttpServer::Private
{
    // Not recursive: a method holding it must not call another one that locks it, nor a handler.
    mutable QMutex mutex;
    mutable QWaitCondition requestArrived;
    QHash<QByteArray, Handler> routes; // guarded by mutex
    QString root; // guarded by mutex
    QString logFile; // guarded by mutex
    QList<Request> requests; // guarded by mutex
    int connections = 0; // guarded by mutex
    QString error; // guarded by mutex

    QThread thread;
    QObject *worker = nullptr; // lives in thread
    QTcpServer *listener = nullptr; // lives in thread
    // Needs no mutex, as tls: listen() sets both while start() waits for it, and stop() clears the
    // port after the thread has ended.
    quint16 port = 0;
    bool tls = false;

    bool listen(bool useTls, quint16 wanted);
    void accept();
    void readFrom(const std::shared_ptr<Connection> &c);
    bool takeRequest(Connection &c, Request &r);
    void record(const Request &r);
    Reply answer(const Request &r);
    void send(const std::shared_ptr<Connection> &c, const Request &r, const Reply &reply);
    void runSteps(const std::shared_ptr<Connection> &c, QList<Step> steps, End end);
};

// Runs in the server's thread, called by start(), so that the listener and its sockets belong to
// that thread's event loop. On failure it leaves a text for errorString().
bool cvTestHttpServer::Private::listen(bool useTls, quint16 wanted)
{
    if (useTls) {
        const QString cert = caFile();
        // caFile() writes the key beside the certificate under this name.
        QFile keyFile(QFileInfo(cert).dir().filePath("key.pem"));
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert);
        if (cert.isEmpty() || certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
            QMutexLocker lock(&mutex);
            error = "no test certificate (is the openssl program installed?)";
            return false;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certs.first());
        // The key type must match the "ec" key that caFile() asks openssl for.
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        // As the worker's child it is deleted by stop(), in the thread it lives in.
        auto *server = new QSslServer(worker);
        server->setSslConfiguration(config);
        listener = server;
    } else {
        listener = new QTcpServer(worker);
    }
    // Comes once a connection is in the pending queue, which for TLS is after the handshake;
    // newConnection may come before nextPendingConnection() has anything to return.
    QObject::connect(listener, &QTcpServer::pendingConnectionAvailable, worker, [this] { accept(); });
    // Listens on the loopback address only. With wanted 0 the system picks a free port, which is
    // why the port is read back below.
    if (!listener->listen(QHostAddress::LocalHost, wanted)) {
        QMutexLocker lock(&mutex);
        error = listener->errorString();
        return false;
    }
    port = listener->serverPort();
    tls = useTls;
    return true;
}

void cvTestHttpServer::Private::accept()
{
    // Takes all that wait, since several connections may be queued by the time this runs.
    while (QTcpSocket *socket = listener->nextPendingConnection()) {
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        {
            QMutexLocker lock(&mutex);
            // Ids count from 1, in the order of acceptance.
            c->id = ++connections;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] { readFrom(c); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Data that came before readyRead was connected raises no signal for it, so it is read at
        // once; otherwise such a request could wait for ever.
        if (socket->bytesAvailable() > 0)
            readFrom(c);
    }
}

// Called for new data, for a fresh connection and by runSteps() after a reply. Input is collected
// even while busy, but requests are taken one at a time, so replies leave in the order of their
// requests.
void cvTestHttpServer::Private::readFrom(const std::shared_ptr<Connection> &c)
{
    if (!c->socket || !c->socket->isOpen())
        return;
    c->in += c->socket->readAll();
    // send() sets busy and runSteps() clears it once the reply is out. After a silent, closing or
    // resetting reply it stays set, and what the client still sends is not answered.
    while (!c->busy) {
        Request r;
        if (!takeRequest(*c, r))
            return;
        record(r);
        send(c, r, answer(r));
    }
}

// Takes one complete request off the front of the connection's input.
bool cvTestHttpServer::Private::takeRequest(Connection &c, Request &r)
{
    // As long as the request is incomplete the method returns false and leaves c.in untouched; the
    // next call parses again from the start.
    const int headEnd = c.in.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    r.head = c.in.left(headEnd + 4);
    const QList<QByteArray> lines = c.in.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    r.version = first.value(2);
    for (int i = 1; i < lines.size(); ++i) {
        // Splitting at '\n' leaves the '\r' at the end of each line.
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const int colon = line.indexOf(':');
        // Names keep their spelling and order, and repeated headers stay separate, so that tests
        // can check exactly what the client sent.
        if (colon > 0)
            r.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }
    int pos = headEnd + 4;
    // Chunked coding wins over a Content-Length. Example: "5\r\nhello\r\n0\r\n\r\n" gives size 5,
    // the body "hello" and a pos 10 further on, then size 0 and an end 15 bytes after the start.
    if (r.value("Transfer-Encoding").toLower().contains("chunked")) {
        QByteArray body;
        for (;;) {
            const int lineEnd = c.in.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            // The size is hexadecimal and may carry an extension after ';': "1a;x=1" is 26 bytes.
            const int size = c.in.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toInt(&ok, 16);
            if (!ok)
                return false;
            pos = lineEnd + 2;
            if (size == 0) {
                const int trailerEnd = c.in.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return false;
                pos = trailerEnd + 2;
                break;
            }
            // The 2 is the line end that follows the chunk's data.
            if (c.in.size() < pos + size + 2)
                return false;
            body += c.in.mid(pos, size);
            pos += size + 2;
        }
        r.body = body;
    } else {
        // Without the header the value is empty and converts to 0, so the request has no body.
        const qsizetype length = r.value("Content-Length").trimmed().toLongLong();
        if (c.in.size() < pos + length)
            return false;
        r.body = c.in.mid(pos, length);
        pos += int(length);
    }
    // Removed only now that the request is complete; bytes after it are the start of the next
    // request.
    c.in.remove(0, pos);
    r.connection = c.id;
    return true;
}

// Comes before the reply is made, so a test woken by it can't take the reply as sent.
void cvTestHttpServer::Private::record(const Request &r)
{
    QMutexLocker lock(&mutex);
    requests.append(r);
    if (!logFile.isEmpty()) {
        QFile log(logFile);
        if (log.open(QIODevice::Append))
            log.write(toJsonLine(r));
    }
    // The log file is already closed here, so a test that waited for the request can read its
    // line.
    requestArrived.wakeAll();
}

// Looks for a route first, then for a file under the root folder, and ends with a 404.
cvTestHttpServer::Reply cvTestHttpServer::Private::answer(const Request &r)
{
    Handler handler;
    QString folder;
    {
        QMutexLocker lock(&mutex);
        // A route for the full target goes before one for its path: with routes "/a?x=1" and "/a",
        // the target "/a?x=2" takes the second.
        handler = routes.value(r.target, routes.value(pathOf(r.target)));
        folder = root;
    }
    // Runs with the mutex released, so that a handler may itself call route() or requests().
    if (handler)
        return handler(r);

    if (!folder.isEmpty() && (r.method == "GET" || r.method == "HEAD")) {
        QString path = QUrl::fromPercentEncoding(pathOf(r.target));
        if (path.endsWith('/'))
            path += "index.html";
        // The canonical path has links and ".." resolved, and is empty for a path that does not
        // exist.
        const QString base = QFileInfo(folder).canonicalFilePath();
        const QString file = QFileInfo(base + '/' + path).canonicalFilePath();
        QFile f(file);
        // The file must lie under the root after decoding and resolving. The slash keeps
        // "/tmp/ab/x" out of the root "/tmp/a"; an empty base would let the prefix "/" match every
        // absolute path.
        if (!base.isEmpty() && file.startsWith(base + '/') && QFileInfo(file).isFile()
            && f.open(QIODevice::ReadOnly)) {
            Reply reply;
            reply.header("Content-Type", contentTypeFor(file));
            // Read for HEAD too: send() leaves the body out but takes its length for
            // Content-Length.
            reply.body = f.readAll();
            return reply;
        }
    }
    Reply notFound = Reply::html("<html><body>Not Found</body></html>", 404);
    return notFound;
}

// Builds the header and the body pieces, then hands them to runSteps(). Headers set in the reply
// win over the ones that would be added here.
void cvTestHttpServer::Private::send(
    const std::shared_ptr<Connection> &c, const Request &r, const Reply &reply)
{
    // Set before the return for a silent reply, which so leaves the connection open and mute for
    // good.
    c->busy = true;
    if (reply.silent)
        return;

    const bool noBody = r.method == "HEAD" || (reply.status >= 100 && reply.status < 200)
        || reply.status == 204 || reply.status == 304;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + (reply.reason.isEmpty() ? reasonFor(reply.status) : reply.reason) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (reply.chunked && !hasHeader(reply.headers, "Transfer-Encoding"))
        head += "Transfer-Encoding: chunked\r\n";
    // Differs from noBody for HEAD, which has no body but still states the length that GET would
    // give.
    const bool lengthAllowed
        = !(reply.status >= 100 && reply.status < 200) && reply.status != 204 && reply.status != 304;
    if (lengthAllowed && !reply.chunked && !reply.noLength && !hasHeader(reply.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "\r\n";

    QByteArray body = noBody ? QByteArray() : reply.body;
    // With no length stated, only the end of the connection tells the client where the body ends.
    bool closeAfter
        = reply.close || reply.noLength || r.value("Connection").compare("close", Qt::CaseInsensitive) == 0;
    // Content-Length was written from the full body, so the client sees a broken transfer: with
    // 100 bytes and dropAfter 40 it is promised 100, gets 40 and then the close. A dropAfter at or
    // beyond the size changes nothing.
    if (reply.dropAfter >= 0 && reply.dropAfter < body.size()) {
        body.truncate(reply.dropAfter);
        closeAfter = true;
    }

    // At least 1, so that the loop below advances. A chunked body of 10000 bytes without trickling
    // goes in chunks of 4096, 4096 and 1808.
    const int piece
        = reply.trickleBytes > 0 ? reply.trickleBytes : (reply.chunked ? 4096 : qMax(1, int(body.size())));
    QList<Step> steps;
    steps.append({ reply.delayMs, head });
    for (int pos = 0; pos < body.size(); pos += piece) {
        QByteArray part = body.mid(pos, piece);
        if (reply.chunked)
            part = QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        steps.append({ reply.trickleBytes > 0 ? reply.trickleMs : 0, part });
    }
    // A dropped body gets no closing chunk, so that the client can tell it was cut off.
    if (reply.chunked && !noBody && !(reply.dropAfter >= 0 && reply.dropAfter < reply.body.size()))
        steps.append({ 0, "0\r\n\r\n" });
    if (reply.trickleBytes <= 0) { // one write for everything sent without pauses
        QList<Step> merged { steps.first() };
        // The merged step keeps the first one's delay, delayMs.
        for (int i = 1; i < steps.size(); ++i)
            merged.first().bytes += steps.at(i).bytes;
        steps = merged;
    }
    runSteps(c, steps, reply.reset ? End::Reset : closeAfter ? End::Close : End::KeepOpen);
}

// Sends one step and calls itself with the rest. Waiting is left to a timer, so other connections
// are served during a delay.
void cvTestHttpServer::Private::runSteps(const std::shared_ptr<Connection> &c, QList<Step> steps, End end)
{
    if (!c->socket)
        return;
    if (steps.isEmpty()) {
        if (end == End::Reset) {
            resetConnection(c->socket);
            return;
        }
        if (end == End::Close) {
            // Closes only after the bytes still buffered have been written.
            c->socket->disconnectFromHost();
            return;
        }
        // Must come before readFrom(), whose loop does nothing while busy is set.
        c->busy = false;
        readFrom(c); // a request that came while we were busy
        return;
    }
    const Step step = steps.takeFirst();
    // Captures copies, since it may run long after this call has returned; the copy of c keeps the
    // connection's state alive.
    auto go = [this, c, step, steps, end] {
        if (!c->socket)
            return;
        c->socket->write(step.bytes);
        // Passes the piece to the system now instead of letting Qt gather it with the next one.
        c->socket->flush();
        runSteps(c, steps, end);
    };
    // The socket is the timer's context: when it is deleted, the pending step is dropped.
    if (step.delayMs > 0)
        QTimer::singleShot(step.delayMs, c->socket.data(), go);
    else
        go();
}

// Adds without replacing, so the same name set twice is sent twice. Returns the reply for chained
// calls.
cvTestHttpServer::Reply &cvTestHttpServer::Reply::header(const QByteArray &name, const QByteArray &value)
{
    headers.append({ name, value });
    return *this;
}

cvTestHttpServer::Reply cvTestHttpServer::Reply::html(const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.header("Content-Type", "text/html");
    r.body = body;
    return r;
}

cvTestHttpServer::Reply cvTestHttpServer::Reply::redirect(int status, const QByteArray &location)
{
    Reply r;
    r.status = status;
    r.header("Location", location);
    return r;
}

// The first header of that name in any case. A missing header and an empty one both give an empty
// value; has() tells them apart.
QByteArray cvTestHttpServer::Request::value(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool cvTestHttpServer::Request::has(const QByteArray &name) const
{
    return hasHeader(headers, name);
}

QList<QByteArray> cvTestHttpServer::Request::names() const
{
    QList<QByteArray> result;
    for (const auto &h : headers)
        result.append(h.first);
    return result;
}

cvTestHttpServer::cvTestHttpServer()
    : d(new Private)
{ }

cvTestHttpServer::~cvTestHttpServer()
{
    // A QThread must not be destroyed while it runs, so the thread is ended first.
    stop();
}

// Stops a running server first, so it also serves as a restart; routes and recorded requests stay.
bool cvTestHttpServer::start(bool tls, quint16 port)
{
    stop();
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    d->thread.setObjectName("cvTestHttpServer");
    d->thread.start();
    bool ok = false;
    // The blocking call is what allows ok to be captured by reference, and makes port and tls
    // ready when start() returns.
    QMetaObject::invokeMethod(
        d->worker, [this, tls, port, &ok] { ok = d->listen(tls, port); }, Qt::BlockingQueuedConnection);
    // Ends the thread and deletes a listener that could not listen.
    if (!ok)
        stop();
    return ok;
}

// Does nothing when the server is not running. Sockets and listener must be deleted in their own
// thread, so that part is sent there before the thread is told to quit.
void cvTestHttpServer::stop()
{
    if (!d->worker)
        return;
    if (d->thread.isRunning()) {
        QMetaObject::invokeMethod(
            d->worker,
            [this] {
                // Sockets and the listener are the worker's children.
                const QList<QTcpSocket *> sockets = d->worker->findChildren<QTcpSocket *>();
                // The search covers the whole tree below the worker, as accepted sockets are
                // children of the listener.
                for (QTcpSocket *s : sockets)
                    s->abort();
                qDeleteAll(d->worker->children());
                d->listener = nullptr;
            },
            Qt::BlockingQueuedConnection);
        d->thread.quit();
        d->thread.wait();
    }
    // The thread has ended, so the worker can be deleted from the caller's.
    delete d->worker;
    d->worker = nullptr;
    d->listener = nullptr;
    d->port = 0;
}

// Set by a failed listen() and not cleared by a later start that succeeds, so it has a meaning
// only after start() returned false.
QString cvTestHttpServer::errorString() const
{
    QMutexLocker lock(&d->mutex);
    return d->error;
}

quint16 cvTestHttpServer::port() const
{
    return d->port;
}

bool cvTestHttpServer::isTls() const
{
    return d->tls;
}

QString cvTestHttpServer::url(const QString &target) const
{
    // The target is filled in last, so that a "%20" in it is not taken for a place marker. It
    // needs its leading slash.
    return QString("%1://127.0.0.1:%2%3").arg(d->tls ? "https" : "http").arg(d->port).arg(target);
}

// Makes a self-signed certificate once per process, for clients to trust as their CA. Empty when
// openssl failed, and then not tried again.
QString cvTestHttpServer::caFile()
{
    static QTemporaryDir *dir = nullptr;
    static QString path;
    static std::once_flag once;
    std::call_once(once, [] {
        dir = new QTemporaryDir; // removed by the operating system's temp clean-up if the process dies
        if (!dir->isValid())
            return;
        const QString cert = dir->filePath("cert.pem");
        QProcess openssl;
        openssl.start("openssl",
            { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", dir->filePath("key.pem"), "-out", cert, "-days", "3", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost" });
        if (openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0 && QFileInfo(cert).size() > 0)
            path = cert;
        // Deleting the QTemporaryDir removes the folder with the key at a normal exit.
        std::atexit([] { delete dir; });
    });
    return path;
}

void cvTestHttpServer::route(const QByteArray &target, const Reply &reply)
{
    route(target, [reply](const Request &) { return reply; });
}

// Replaces an earlier route for the same target and holds from the next request looked up.
void cvTestHttpServer::route(const QByteArray &target, const Handler &handler)
{
    QMutexLocker lock(&d->mutex);
    d->routes.insert(target, handler);
}

void cvTestHttpServer::clearRoutes()
{
    QMutexLocker lock(&d->mutex);
    d->routes.clear();
}

// An empty folder turns file serving off.
void cvTestHttpServer::setRoot(const QString &folder)
{
    QMutexLocker lock(&d->mutex);
    d->root = folder;
}

void cvTestHttpServer::setLogFile(const QString &path)
{
    QMutexLocker lock(&d->mutex);
    d->logFile = path;
}

QList<cvTestHttpServer::Request> cvTestHttpServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

int cvTestHttpServer::requestCount() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->requests.size());
}

// Counts all requests since the last clearRequests(), not just new ones.
bool cvTestHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&d->mutex);
    while (d->requests.size() < count) {
        // Waiting releases the mutex so that record() can add. After a timeout the count is
        // checked once more, as a request may have come at the last moment.
        if (!d->requestArrived.wait(&d->mutex, deadline))
            return d->requests.size() >= count;
    }
    return true;
}

void cvTestHttpServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
    // New connections get ids from 1 again while open ones keep theirs, so ids may repeat across
    // this call.
    d->connections = 0;
}

// Connections accepted since the last clearRequests(), closed ones included; a test can tell from
// it whether a client reused one.
int cvTestHttpServer::connectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->connections;
}

QByteArray cvTestHttpServer::gzip(const QByteArray &data)
{
    return compress(data, 15 + 16);
}

QByteArray cvTestHttpServer::zlibDeflate(const QByteArray &data)
{
    return compress(data, 15);
}

QByteArray cvTestHttpServer::rawDeflate(const QByteArray &data)
{
    return compress(data, -15);
}

// Latin-1 maps each byte to one character, so the head can be restored exactly; the body is
// Base64. Compact JSON has no line breaks, which keeps one request to a line.
QByteArray cvTestHttpServer::toJsonLine(const Request &r)
{
    QJsonObject o;
    o.insert("connection", r.connection);
    o.insert("method", QString::fromLatin1(r.method));
    o.insert("target", QString::fromLatin1(r.target));
    o.insert("head", QString::fromLatin1(r.head));
    o.insert("body", QString::fromLatin1(r.body.toBase64()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
