// The standalone test server as other tests and the demo start it: config
// routes, a folder of files, the port on standard output, the request log.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "vxhttp.h"

class Tst_cvhttpd : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the tests, to lay out the files they share in _dir. Two levels of folders
    // let a test ask for a folder as well as for a file in it.
    void initTestCase();
    void routesFilesAndLog();
    void tls();
    void badConfig();

private:
    // Starts cvhttpd and reads the lines it prints; false when it did not start.
    bool start(QProcess &process, const QStringList &arguments, int lines, QStringList &output);

    QTemporaryDir _dir;
};

void Tst_cvhttpd::initTestCase()
{
    QVERIFY(_dir.isValid());
    QDir(_dir.path()).mkpath("pages/sub");
    QFile page(_dir.filePath("pages/sub/index.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html>index</html>");
    page.close();
    QFile config(_dir.filePath("config.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The root is relative and start() sets no working directory, so "pages" has to be found from
    // the folder of config.json.
    config.write(R"({ "root": "pages",
                      "routes": [ { "target": "/gz", "headers": [["Content-Type", "text/html"]],
                                    "body": "<html>zipped</html>", "encoding": "gzip", "chunked": true },
                                  { "target": "/moved", "status": 302, "headers": [["Location", "/sub/"]] } ] })");
}

// The output list must come in empty, since its size is what the loop counts, and it may end up
// with more than the lines asked for. The caller owns the process and ends it.
bool Tst_cvhttpd::start(QProcess &process, const QStringList &arguments, int lines, QStringList &output)
{
    process.start(CV_HTTPD_PATH, arguments);
    if (!process.waitForStarted(10000))
        return false;
    while (output.size() < lines) {
        // Lines already buffered are taken first, as waitForReadyRead() waits for new data and
        // would time out on a server that has said all it has to say.
        if (!process.canReadLine() && !process.waitForReadyRead(30000))
            return false;
        while (process.canReadLine())
            output.append(QString::fromLocal8Bit(process.readLine()).trimmed());
    }
    return true;
}

void Tst_cvhttpd::routesFilesAndLog()
{
    const QString log = _dir.filePath("requests.log");
    QProcess server;
    QStringList output;
    QVERIFY(start(server, { "--config", _dir.filePath("config.json"), "--log", log }, 1, output));
    const QString base = "http://127.0.0.1:" + output.at(0);

    vxHttp http;
    http.get(vxUrl(base + "/gz"));
    QCOMPARE(http._text, QString("<html>zipped</html>"));
    // The client follows the 302 to /sub/ and gets index.html there, so this one call makes two
    // requests.
    http.get(vxUrl(base + "/moved"));
    QCOMPARE(http._text, QString("<html>index</html>"));
    http.get(vxUrl(base + "/../config.json"));
    QCOMPARE(http.response().statusCode(), 404);

    // A process that SIGTERM kills counts as a crash exit, so the server has to catch the signal
    // and leave by itself. The log is read only after that.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 5); // four requests and the final line end
    const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
    QCOMPARE(first.value("method").toString(), QString("GET"));
    QCOMPARE(first.value("target").toString(), QString("/gz"));
    QCOMPARE(first.value("connection").toInt(), 1);
    QVERIFY(first.value("head").toString().startsWith("GET /gz HTTP/1.1\r\nAccept: "));
    // Index 2 is the redirected request: the log runs /gz, /moved, /sub/, then the refused path.
    QCOMPARE(QJsonDocument::fromJson(lines.at(2)).object().value("target").toString(), QString("/sub/"));
}

void Tst_cvhttpd::tls()
{
    QProcess server;
    QStringList output;
    QVERIFY(start(server, { "--tls", "--root", _dir.filePath("pages") }, 2, output));
    QVERIFY(QFile::exists(output.at(1)));
    vxHttp::setCaFile(output.at(1));
    vxHttp http;
    http.get(vxUrl("https://127.0.0.1:" + output.at(0) + "/sub/index.html"));
    // The CA file is static to vxHttp. It is reset before the comparison, because a failing
    // QCOMPARE returns at once and would leave it set.
    vxHttp::setCaFile(QString());
    QCOMPARE(http._text, QString("<html>index</html>"));
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

void Tst_cvhttpd::badConfig()
{
    QProcess server;
    server.start(CV_HTTPD_PATH, { "--config", _dir.filePath("missing.json") });
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 2);
    QVERIFY(server.readAllStandardError().contains("cannot open"));
}

QTEST_GUILESS_MAIN(Tst_cvhttpd)
#include "tst_cvhttpd.moc"
