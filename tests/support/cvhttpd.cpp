// cvhttpd: the scripted test HTTP server as a program, for tests that start a
// child process and for the offline demo.
//
//   cvhttpd [--config FILE] [--root DIR] [--port N] [--tls] [--log FILE]
//
// Listens on 127.0.0.1 (port 0 or none: a free port) and prints the port on the
// first line of standard output; with --tls the second line is the path of the
// certificate (PEM) that clients must trust. Runs until SIGTERM or SIGINT.
// --log appends every request as one JSON line: connection, method, target,
// head (request line and header lines as received) and body (Base64).
//
// The config file is JSON; paths in it are relative to its folder:
//   { "root": "pages",
//     "routes": [ { "target": "/search",            // exact target, or path when it holds no "?"
//                   "status": 200, "reason": "OK",
//                   "headers": [ ["Content-Type", "text/html"], ["Set-Cookie", "a=1"] ],
//                   "body": "text" | "bodyFile": "page.html",
//                   "encoding": "gzip" | "deflate" | "rawdeflate",  // compresses, adds Content-Encoding
//                   "chunked": false, "noLength": false, "close": false, "silent": false,
//                   "delayMs": 0, "dropAfter": -1, "trickleBytes": 0, "trickleMs": 0 } ] }
// Files under root are served for GET and HEAD requests that no route takes.

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include "cvtesthttpserver.h"

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

bool loadConfig(const QString &fileName, cvTestHttpServer &server, QString &root, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot open %1").arg(fileName);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        error = QString("%1: %2").arg(fileName, parseError.errorString());
        return false;
    }
    const QDir base = QFileInfo(fileName).absoluteDir();
    const QJsonObject config = doc.object();
    if (config.contains("root"))
        root = base.absoluteFilePath(config.value("root").toString());

    for (const QJsonValue &value : config.value("routes").toArray()) {
        const QJsonObject o = value.toObject();
        cvTestHttpServer::Reply reply;
        reply.status = o.value("status").toInt(200);
        reply.reason = o.value("reason").toString().toUtf8();
        for (const QJsonValue &h : o.value("headers").toArray())
            reply.header(h.toArray().at(0).toString().toUtf8(), h.toArray().at(1).toString().toUtf8());
        if (o.contains("bodyFile")) {
            QFile body(base.absoluteFilePath(o.value("bodyFile").toString()));
            if (!body.open(QIODevice::ReadOnly)) {
                error = QString("cannot open %1").arg(body.fileName());
                return false;
            }
            reply.body = body.readAll();
        } else {
            reply.body = o.value("body").toString().toUtf8();
        }
        const QString encoding = o.value("encoding").toString();
        if (encoding == "gzip") {
            reply.body = cvTestHttpServer::gzip(reply.body);
            reply.header("Content-Encoding", "gzip");
        } else if (encoding == "deflate") {
            reply.body = cvTestHttpServer::zlibDeflate(reply.body);
            reply.header("Content-Encoding", "deflate");
        } else if (encoding == "rawdeflate") {
            reply.body = cvTestHttpServer::rawDeflate(reply.body);
            reply.header("Content-Encoding", "deflate");
        } else if (!encoding.isEmpty()) {
            error = QString("unknown encoding %1").arg(encoding);
            return false;
        }
        reply.chunked = o.value("chunked").toBool();
        reply.noLength = o.value("noLength").toBool();
        reply.close = o.value("close").toBool();
        reply.silent = o.value("silent").toBool();
        reply.delayMs = o.value("delayMs").toInt();
        reply.dropAfter = o.value("dropAfter").toInt(-1);
        reply.trickleBytes = o.value("trickleBytes").toInt();
        reply.trickleMs = o.value("trickleMs").toInt();
        server.route(o.value("target").toString().toUtf8(), reply);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Scripted HTTP server on 127.0.0.1 for tests.");
    parser.addHelpOption();
    const QCommandLineOption configOption("config", "Routes (JSON).", "file");
    const QCommandLineOption rootOption("root", "Folder whose files are served.", "dir");
    const QCommandLineOption portOption("port", "Port (0: a free one).", "n", "0");
    const QCommandLineOption tlsOption("tls", "Serve HTTPS with a certificate made now.");
    const QCommandLineOption logOption("log", "Append each request as a JSON line.", "file");
    parser.addOptions({ configOption, rootOption, portOption, tlsOption, logOption });
    parser.process(app);

    cvTestHttpServer server;
    QString root;
    QString error;
    if (parser.isSet(configOption) && !loadConfig(parser.value(configOption), server, root, error)) {
        std::fprintf(stderr, "cvhttpd: %s\n", qPrintable(error));
        return 2;
    }
    if (parser.isSet(rootOption))
        root = QDir(parser.value(rootOption)).absolutePath();
    if (!root.isEmpty())
        server.setRoot(root);
    if (parser.isSet(logOption))
        server.setLogFile(QFileInfo(parser.value(logOption)).absoluteFilePath());
    if (!server.start(parser.isSet(tlsOption), quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "cvhttpd: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    std::printf("%u\n", unsigned(server.port()));
    if (server.isTls())
        std::printf("%s\n", qPrintable(cvTestHttpServer::caFile()));
    std::fflush(stdout);
    const int rc = app.exec();
    server.stop();
    return rc;
}
