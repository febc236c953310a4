/*
 * Receives mail over SMTP on a worker thread and keeps it for the calling thread to look at. The
 * bytes of a socket reach read(), which cuts them into lines; handleLine() then takes each line as
 * message data, a login step or a command, depending on the state of the session. The lone dot
 * after DATA finishes a message and puts it on a list guarded by the mutex, where
 * waitForMessages() waits for it. Sessions and sockets are used on the worker thread only. MIME
 * parts are worked out from the raw data when asked for.
 */
#include "cvtestsmtpsink.h"

#include <dirent.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>

namespace {

// Takes the first header of this name and joins its folded lines with one blank each: "Subject:
// a\r\n b" gives "a b". Later headers of the same name are ignored.
QByteArray headerOf(const QByteArray &headers, const QByteArray &name)
{
    const QList<QByteArray> lines = headers.split('\n');
    QByteArray value;
    bool found = false;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Once the header is found, a line without a leading blank or tab no longer belongs to it
        // and ends the search.
        if (found) {
            if (line.startsWith(' ') || line.startsWith('\t')) {
                value += ' ' + line.trimmed();
                continue;
            }
            break;
        }
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            value = line.mid(colon + 1).trimmed();
            found = true;
        }
    }
    return found ? value : QByteArray();
}

// Finds a parameter behind the main value of a header: "filename" in attachment; filename="a
// b.txt" gives a b.txt. Null when there is no such parameter.
QByteArray parameterOf(const QByteArray &value, const QByteArray &name)
{
    const QList<QByteArray> pieces = value.split(';');
    // Piece 0 is the main value itself, such as "attachment", so the search begins at 1.
    for (int i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        const int equals = piece.indexOf('=');
        if (equals <= 0 || piece.left(equals).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray v = piece.mid(equals + 1).trimmed();
        // A single quote character both starts and ends with a quote; the size check keeps it from
        // being stripped as a pair.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return QByteArray();
}

// "=41" becomes "A", and a "=" at the end of a line is a soft break that vanishes: "ab=\r\ncd"
// becomes "abcd".
QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // The loop's own ++i steps over the "=", so i is moved only by what follows it: two for
        // CRLF or hex digits, one for a bare LF.
        if (text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text.mid(i + 1, 1) == "\n") {
            i += 1;
        } else {
            out += QByteArray::fromHex(text.mid(i + 1, 2));
            i += 2;
        }
    }
    return out;
}

// Splits a block into its header and body at the first empty line.
void splitBlock(const QByteArray &block, QByteArray *headers, QByteArray *body)
{
    // Bare LF line ends are tried only when no CRLF pair is found. Half of skip stays with the
    // headers, so the last header line keeps its line end: "A: b\r\n\r\nx" is cut at 4 into "A:
    // b\r\n" and "x".
    int at = block.indexOf("\r\n\r\n");
    int skip = 4;
    if (at < 0) {
        at = block.indexOf("\n\n");
        skip = 2;
    }
    // Without an empty line the whole block counts as headers.
    if (at < 0) {
        *headers = block;
        body->clear();
        return;
    }
    *headers = block.left(at + skip / 2);
    *body = block.mid(at + skip);
}

// Appends the leaves of a MIME tree to parts in their order. A multipart block is cut at its
// delimiter lines and each piece goes through this function again, so the container gives no entry
// of its own.
void collectParts(const QByteArray &block, QList<cvTestSmtpSink::Part> &parts, int depth)
{
    cvTestSmtpSink::Part part;
    QByteArray body;
    splitBlock(block, &part.headers, &body);
    const QByteArray type = part.contentType();
    const QByteArray boundary = part.parameter("Content-Type", "boundary");
    // A multipart without a boundary, or one at depth 8, is kept as a leaf instead of being split;
    // the limit bounds the recursion.
    if (type.startsWith("multipart/") && !boundary.isEmpty() && depth < 8) {
        const QByteArray delimiter = "--" + boundary;
        // Splitting at LF leaves each raw line its CR, so adding '\n' back below restores the
        // bytes. Only the comparison with the delimiter goes without the CR.
        const QList<QByteArray> lines = body.split('\n');
        QByteArray current;
        bool inside = false;
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw;
            if (line == delimiter || line == delimiter + "--") {
                // The line end before a delimiter belongs to the delimiter, so it is taken off the
                // part. Text before the first delimiter was never collected.
                if (inside) {
                    if (current.endsWith("\r\n"))
                        current.chop(2);
                    collectParts(current, parts, depth + 1);
                }
                current.clear();
                // The closing delimiter, with "--" at its end, leaves inside false, so the text
                // behind it is dropped.
                inside = line == delimiter;
                continue;
            }
            if (inside)
                current += raw + '\n';
        }
        return;
    }
    const QByteArray encoding = part.header("Content-Transfer-Encoding").toLower();
    if (encoding == "base64")
        part.body = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable")
        part.body = decodeQuotedPrintable(body);
    else
        part.body = body;
    parts << part;
}

// The command line of the process that holds the TCP connection from
// 127.0.0.1:clientPort to serverPort: the socket's inode from /proc/net/tcp,
// then the process with a descriptor of that socket (only processes of this
// user can be looked into, which the clients of a test are).
QByteArray clientCommandLine(quint16 clientPort, quint16 serverPort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return QByteArray();
    // The table writes ports as four upper-case hex digits: 8080 becomes ":1F90" and 25 becomes
    // ":0019".
    const auto port = [](quint16 number) {
        return ':' + QByteArray::number(number, 16).toUpper().rightJustified(4, '0');
    };
    QByteArray inode;
    // A file of /proc tells no size: read to its end.
    for (const QByteArray &line : table.readAll().split('\n')) {
        // sl local_address rem_address st queues timer retransmits uid timeout inode
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The size check keeps the empty last line from being indexed. The client's port must be
        // the local one: the sink's own end of the connection is listed with the two ports swapped
        // and must not match.
        if (fields.size() > 9 && fields.at(1).endsWith(port(clientPort))
            && fields.at(2).endsWith(port(serverPort))) {
            inode = fields.at(9);
            break;
        }
    }
    if (inode.isEmpty() || inode == "0")
        return QByteArray();
    const QByteArray socket = "socket:[" + inode + "]";
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return QByteArray();
    QByteArray found;
    while (dirent *process = ::readdir(processes)) {
        const QByteArray pid(process->d_name);
        // Only the folders of /proc with a numeric name are processes.
        bool numeric = false;
        pid.toLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray fdFolder = "/proc/" + pid + "/fd";
        // This fails for processes of other users and for those that have ended meanwhile; both
        // are passed over.
        DIR *descriptors = ::opendir(fdFolder.constData());
        if (!descriptors)
            continue;
        bool holds = false;
        while (!holds) {
            dirent *fd = ::readdir(descriptors);
            if (!fd)
                break;
            char target[64];
            // readlink() writes no terminating NUL, so the text is built from the length it
            // returns, which is -1 for entries that are no links, such as "." and "..".
            const ssize_t length
                = ::readlink((fdFolder + '/' + fd->d_name).constData(), target, sizeof target);
            holds = length > 0 && QByteArray(target, int(length)) == socket;
        }
        ::closedir(descriptors);
        if (holds) {
            QFile commandLine(QString::fromLatin1("/proc/" + pid + "/cmdline"));
            if (commandLine.open(QIODevice::ReadOnly))
                found = commandLine.readAll();
            break;
        }
    }
    ::closedir(processes);
    return found;
}

// What is known of one connection. The login is kept here and not only in message, because MAIL
// and RSET replace the message while the login goes on to hold for the connection.
struct Session
{
    enum class State
    {
        Command,
        Data,
        AuthLoginUser,
        AuthLoginPassword,
        AuthPlain
    };
    QTcpSocket *socket = nullptr;
    // Bytes received after the last line end, kept until the rest of their line arrives.
    QByteArray buffer;
    State state = State::Command;
    QByteArray authUser;
    QByteArray authPassword;
    QByteArray clientCommandLine;
    bool loggedIn = false;
    cvTestSmtpSink::Message message;
};

} // namespace

QByteArray cvTestSmtpSink::Part::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

QByteArray cvTestSmtpSink::Part::contentType() const
{
    const QByteArray value = header("Content-Type");
    const int semicolon = value.indexOf(';');
    return (semicolon < 0 ? value : value.left(semicolon)).trimmed().toLower();
}

QByteArray cvTestSmtpSink::Part::parameter(const QByteArray &headerName, const QByteArray &name) const
{
    return parameterOf(header(headerName), name);
}

// Looks at the topmost header block only, so a header inside a MIME part is not found here.
QByteArray cvTestSmtpSink::Message::header(const QByteArray &name) const
{
    QByteArray headers;
    QByteArray body;
    splitBlock(data, &headers, &body);
    return headerOf(headers, name);
}

QList<cvTestSmtpSink::Part> cvTestSmtpSink::Message::parts() const
{
    QList<Part> parts;
    collectParts(data, parts, 0);
    return parts;
}

struct cvTestSmtpSink::Private
{
    mutable QMutex mutex;
    mutable QWaitCondition arrived;
    QList<Message> messages; // guarded by mutex
    QString error; // guarded by mutex
    bool loginRequired = false; // guarded by mutex, as the two below
    QByteArray requiredUser;
    QByteArray requiredPassword;

    QThread thread;
    // Null while the sink is stopped; stop() relies on this to do nothing then.
    QObject *worker = nullptr; // lives in thread
    QTcpServer *listener = nullptr; // lives in thread
    QHash<QTcpSocket *, Session> sessions; // used in thread only
    quint16 port = 0;

    bool listen(quint16 wanted);
    void accept();
    void read(QTcpSocket *socket);
    void handleLine(Session &s, const QByteArray &line);
    void command(Session &s, const QByteArray &line);
    void login(Session &s);
    static void reply(Session &s, const QByteArray &text) { s.socket->write(text + "\r\n"); }
};

// Must run on the worker thread, because the listener and its sockets belong to the thread that
// creates them.
bool cvTestSmtpSink::Private::listen(quint16 wanted)
{
    listener = new QTcpServer(worker);
    QObject::connect(listener, &QTcpServer::pendingConnectionAvailable, worker, [this] { accept(); });
    if (!listener->listen(QHostAddress::LocalHost, wanted)) {
        QMutexLocker lock(&mutex);
        error = listener->errorString();
        return false;
    }
    // For wanted 0 the system has picked the port, so the listener is asked for the real one.
    port = listener->serverPort();
    return true;
}

void cvTestSmtpSink::Private::accept()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = listener->nextPendingConnection()) {
        socket->setParent(worker);
        Session &s = sessions[socket];
        s.socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, worker, [this, socket] { read(socket); });
        // The signal comes from the socket itself, so the socket is deleted later and not inside
        // its own handler.
        QObject::connect(socket, &QTcpSocket::disconnected, worker, [this, socket] {
            sessions.remove(socket);
            socket->deleteLater();
        });
        reply(s, "220 127.0.0.1 ESMTP cvTestSmtpSink");
    }
}

// A read may end anywhere: from "NOOP\r\nQU" the NOOP is handled and "QU" waits in the buffer for
// the next read.
void cvTestSmtpSink::Private::read(QTcpSocket *socket)
{
    auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    Session &s = it.value();
    s.buffer += socket->readAll();
    int end;
    while ((end = s.buffer.indexOf('\n')) >= 0) {
        QByteArray line = s.buffer.left(end);
        s.buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(s, line);
        // QUIT can close the socket at once, and the disconnected handler then removes the
        // session. s is a dangling reference in that case and must not be touched before this
        // check.
        if (!sessions.contains(socket))
            return;
    }
}

void cvTestSmtpSink::Private::handleLine(Session &s, const QByteArray &line)
{
    switch (s.state) {
    case Session::State::Data:
        if (line == ".") {
            s.message.authUser = s.authUser;
            s.message.authPassword = s.authPassword;
            s.message.clientCommandLine = s.clientCommandLine;
            {
                // The message is listed before the 250 is sent, so a client that has seen the 250
                // can count on messages() holding it.
                QMutexLocker lock(&mutex);
                messages << s.message;
                arrived.wakeAll();
            }
            s.message = Message();
            s.state = Session::State::Command;
            reply(s, "250 2.0.0 OK: queued");
        } else {
            // Clients double a dot at the start of a line so that it is not taken for the end:
            // "..a" is stored as ".a". The line end cut off by read() is put back.
            s.message.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
        }
        return;
    case Session::State::AuthLoginUser:
        s.authUser = QByteArray::fromBase64(line);
        s.state = Session::State::AuthLoginPassword;
        reply(s, "334 UGFzc3dvcmQ6");
        return;
    case Session::State::AuthLoginPassword:
        s.authPassword = QByteArray::fromBase64(line);
        login(s);
        return;
    case Session::State::AuthPlain: {
        // authorization id NUL user NUL password
        const QList<QByteArray> fields = QByteArray::fromBase64(line).split('\0');
        // value() gives an empty array for a missing field, so a malformed answer leads to an
        // empty user or password and not to an index out of range.
        s.authUser = fields.value(1);
        s.authPassword = fields.value(2);
        login(s);
        return;
    }
    case Session::State::Command:
        command(s, line);
        return;
    }
}

// Both mechanisms end here, with user and password already in the session. The reply must stay
// last, since the lookup of the client's process needs it still waiting.
void cvTestSmtpSink::Private::login(Session &s)
{
    // The client waits for the answer meanwhile: its command line is the
    // one it runs with.
    s.clientCommandLine = clientCommandLine(s.socket->peerPort(), s.socket->localPort());
    s.state = Session::State::Command;
    {
        QMutexLocker lock(&mutex);
        s.loggedIn = !loginRequired || (s.authUser == requiredUser && s.authPassword == requiredPassword);
    }
    reply(s,
        s.loggedIn ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication credentials invalid");
}

void cvTestSmtpSink::Private::command(Session &s, const QByteArray &line)
{
    const int blank = line.indexOf(' ');
    const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1).trimmed();
    // Takes what stands between the angle brackets, else what follows the colon: "FROM:<a@b>
    // SIZE=10" and "FROM:a@b" both give "a@b", and the empty sender "FROM:<>" gives an empty
    // address.
    const auto address = [&rest] {
        const int open = rest.indexOf('<');
        const int close = rest.indexOf('>', open + 1);
        if (open >= 0 && close > open)
            return rest.mid(open + 1, close - open - 1);
        const int colon = rest.indexOf(':');
        return rest.mid(colon + 1).trimmed();
    };

    if (verb == "EHLO") {
        // A hyphen after the code announces a further line; the last line has a blank there.
        reply(s, "250-127.0.0.1\r\n250-AUTH LOGIN PLAIN\r\n250-8BITMIME\r\n250 SIZE 33554432");
    } else if (verb == "HELO") {
        reply(s, "250 127.0.0.1");
    } else if (verb == "AUTH") {
        const QList<QByteArray> words = rest.split(' ');
        const QByteArray mechanism = words.value(0).toUpper();
        if (mechanism == "LOGIN") {
            // The client may send the user name along with the command, which saves one round: the
            // password is then asked for at once.
            if (words.size() > 1) {
                s.authUser = QByteArray::fromBase64(words.at(1));
                s.state = Session::State::AuthLoginPassword;
                reply(s, "334 UGFzc3dvcmQ6");
            } else {
                s.state = Session::State::AuthLoginUser;
                reply(s, "334 VXNlcm5hbWU6");
            }
        } else if (mechanism == "PLAIN") {
            // The state is set first because handleLine() goes by it, be it for an answer given on
            // the same line or for the next line.
            s.state = Session::State::AuthPlain;
            if (words.size() > 1)
                handleLine(s, words.at(1));
            else
                reply(s, "334 ");
        } else {
            reply(s, "504 5.5.4 Unrecognized authentication type");
        }
    } else if (verb == "MAIL") {
        bool refused;
        {
            // Only the comparison needs the lock; it is released before the socket is written to.
            QMutexLocker lock(&mutex);
            refused = loginRequired && !s.loggedIn;
        }
        if (refused) {
            reply(s, "530 5.7.0 Authentication required");
            return;
        }
        // Each MAIL starts afresh, so recipients of a transaction that was broken off do not leak
        // into the next one.
        s.message = Message();
        s.message.mailFrom = address();
        reply(s, "250 2.1.0 OK");
    } else if (verb == "RCPT") {
        s.message.recipients << address();
        reply(s, "250 2.1.5 OK");
    } else if (verb == "DATA") {
        s.state = Session::State::Data;
        reply(s, "354 End data with <CR><LF>.<CR><LF>");
    } else if (verb == "RSET") {
        s.message = Message();
        reply(s, "250 2.0.0 OK");
    } else if (verb == "NOOP") {
        reply(s, "250 2.0.0 OK");
    } else if (verb == "QUIT") {
        reply(s, "221 2.0.0 Bye");
        // Closes only after the pending bytes are written, so the 221 still goes out.
        s.socket->disconnectFromHost();
    } else {
        reply(s, "502 5.5.2 Command not recognized");
    }
}

cvTestSmtpSink::cvTestSmtpSink()
    : d(new Private)
{ }

// The thread has to end before d goes, because destroying a running QThread aborts the program.
cvTestSmtpSink::~cvTestSmtpSink()
{
    stop();
}

// Can be called again to restart, as it stops a running sink first. Must not be called from the
// worker thread, which would then wait for itself.
bool cvTestSmtpSink::start(quint16 port)
{
    stop();
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    d->thread.setObjectName("cvTestSmtpSink");
    d->thread.start();
    bool ok = false;
    // The call blocks until listen() has returned, so the reference to the local ok stays valid
    // and the port is known when start() returns.
    QMetaObject::invokeMethod(
        d->worker, [this, port, &ok] { ok = d->listen(port); }, Qt::BlockingQueuedConnection);
    // Ends the thread again; the error text set by listen() is left for errorString().
    if (!ok)
        stop();
    return ok;
}

void cvTestSmtpSink::stop()
{
    if (!d->worker)
        return;
    if (d->thread.isRunning()) {
        QMetaObject::invokeMethod(
            d->worker,
            [this] {
                // abort() sets off the disconnected handlers, which then find no session left to
                // remove.
                d->sessions.clear();
                const QList<QTcpSocket *> sockets = d->worker->findChildren<QTcpSocket *>();
                for (QTcpSocket *s : sockets)
                    s->abort();
                qDeleteAll(d->worker->children());
                d->listener = nullptr;
            },
            Qt::BlockingQueuedConnection);
        // After wait() nothing runs on the thread any more, so the worker can be deleted from
        // here.
        d->thread.quit();
        d->thread.wait();
    }
    delete d->worker;
    d->worker = nullptr;
    d->listener = nullptr;
    d->port = 0;
}

QString cvTestSmtpSink::errorString() const
{
    QMutexLocker lock(&d->mutex);
    return d->error;
}

quint16 cvTestSmtpSink::port() const
{
    return d->port;
}

// Applies to logins and MAIL commands handled from now on; messages already listed stay.
void cvTestSmtpSink::requireLogin(const QByteArray &user, const QByteArray &password)
{
    QMutexLocker lock(&d->mutex);
    d->loginRequired = true;
    d->requiredUser = user;
    d->requiredPassword = password;
}

QList<cvTestSmtpSink::Message> cvTestSmtpSink::messages() const
{
    QMutexLocker lock(&d->mutex);
    return d->messages;
}

// One deadline covers the whole wait, so wake-ups by earlier messages do not prolong it. wait()
// gives up the mutex while it sleeps, which lets the worker add messages.
bool cvTestSmtpSink::waitForMessages(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&d->mutex);
    while (d->messages.size() < count) {
        if (!d->arrived.wait(&d->mutex, deadline))
            return d->messages.size() >= count;
    }
    return true;
}

// Later calls of waitForMessages() count from zero again. A message still being received is not
// affected and is listed when it is complete.
void cvTestSmtpSink::clear()
{
    QMutexLocker lock(&d->mutex);
    d->messages.clear();
}
