#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "../../../trovik/trovikkeys.h"
#include "cvtesthttpserver.h"
#include "cvwelcomecloser.h"
#include "cvversion.h"
#include "cvxmlforms.h"
#include "elenginefile.h"
#include "vxenginepackkeys.h"
#include "vxfolders.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxpreferenceskeys.h"
#include "vxsettings.h"

// The engine packs of the main window: the shipped packs installed into the
// data folder, the once-a-day refresh from a local update server (a reply
// that is not a pack never replaces one), the merge into the catalogue and
// the start that cannot go on without engines. Runs from a folder of its own,
// which holds the shipped packs.

namespace {

QByteArray pack(const QList<QPair<int, QString>> &engines)
{
    elEngines catalogue;
    for (const auto &[id, name] : engines) {
        elEngine engine;
        engine._EngineID = id;
        engine._Name = name;
        engine._DateCreated = QStringLiteral("2024-01-01");
        catalogue.emplace(id, engine);
    }
    return catalogue.toCompressed();
}

QMap<int, QString> catalogueNames()
{
    QMap<int, QString> names;
    for (const auto &[id, engine] : std::as_const(engineFile))
        names.insert(id, engine._Name);
    return names;
}

void writeFile(const QString &path, const QByteArray &bytes, int daysOld = 0)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush());
    if (daysOld > 0)
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_EnginePacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shippedPacks();
    void refresh_data();
    void refresh();
    void failedRefreshText();
    void tricklingServer();
    void noRefresh_data();
    void noRefresh();
    void firstDownloadAndUnwritablePack();
    void mergeOrder();
    void welcomeWaitsForTheDownload();
    void noEnginesEndsTheProgram();

private:
    QString dataPack(const QString &name) const { return _folders->dataFilePath(name); }

    std::unique_ptr<vxFolders> _folders;
    std::unique_ptr<vxMainWindow> _window;
    std::unique_ptr<cvWelcomeCloser> _closer;
    cvTestHttpServer _server;
    QStringList _boxes;
};

void tst_EnginePacks::initTestCase()
{
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    const QString app = _folders->path(QStringLiteral("app"));
    for (const char *name : { "natural.epk", "demo.epk" }) {
        QFile::remove(app + QLatin1String(name));
        QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/") + QLatin1String(name), app + QLatin1String(name)));
    }
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

void tst_EnginePacks::init()
{
    {
        vxSettings settings;
        settings.clear();
    }
    QVERIFY(trovikKeys::updateHost.setValue(_server.url(QString())));
    vxPrefKeys::checkVersion.setValue(false);
    QDir data(_folders->dataPath());
    for (const QString &name : data.entryList({ QStringLiteral("*.epk") }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY(QFileInfo(data.filePath(name)).isDir() ? QDir(data.filePath(name)).removeRecursively()
                                                         : QFile::remove(data.filePath(name)));
    _boxes.clear();
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request.caption + QStringLiteral(": ") + request.text;
        return request.defaultButton;
    });
    _server.clearRoutes();
    _server.clearRequests();
    // Built with the shipped pack, which is today's: nothing goes out.
    _closer = std::make_unique<cvWelcomeCloser>();
    _window = std::make_unique<vxMainWindow>();
    QCOMPARE(_server.requestCount(), 0);
    // The start offers the Welcome dialog; it is done with before each test.
    QTRY_COMPARE(_closer->closed, 1);
    _closer->closed = 0;
}

void tst_EnginePacks::cleanup()
{
    _window.reset();
    _closer.reset();
    vxMessageBox::setResponder(nullptr);
}

void tst_EnginePacks::shippedPacks()
{
    // Only the natural pack reaches the data folder, and the catalogue.
    QVERIFY(QFile::exists(dataPack(QStringLiteral("natural.epk"))));
    QVERIFY(!QFile::exists(dataPack(QStringLiteral("demo.epk"))));
    QCOMPARE(catalogueNames().keys(), QList<int>({ 1, 2, 3 }));

    // A pack in the data folder is never replaced by the shipped one.
    writeFile(dataPack(QStringLiteral("natural.epk")), pack({ { 1, QStringLiteral("Mine") } }));
    // The demo engine joins when asked for.
    QVERIFY(vxEnginePackKeys::demoEnginePack.setValue(true));
    _window->initEnginePacks();
    QVERIFY(QFile::exists(dataPack(QStringLiteral("demo.epk"))));
    QCOMPARE(catalogueNames(), (QMap<int, QString> { { 1, QStringLiteral("Mine") }, { 100, QStringLiteral("Corvelle demo search") } }));
    QVERIFY(_boxes.isEmpty());
}

void tst_EnginePacks::refresh_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("replaced");

    const QByteArray binary = "bexmoor/binary";
    QTest::newRow("a new pack") << 200 << binary << pack({ { 50, QStringLiteral("Fifty") } }) << true;
    QTest::newRow("an error page") << 404 << QByteArray("text/html") << QByteArray("<html>Not Found</html>") << false;
    QTest::newRow("a server error with a pack") << 500 << binary << pack({ { 50, QStringLiteral("Fifty") } }) << false;
    QTest::newRow("garbage") << 200 << binary << QByteArray("\x00\x00\x01\x00garbage", 11) << false;
    QTest::newRow("another document") << 200 << binary << qCompress(QByteArray("<seSearchEngine/>")) << false;
    QTest::newRow("an empty reply") << 200 << binary << QByteArray() << false;
    // A pack is UTF-8 text: one behind an ASCII declaration naming UTF-16 or
    // UTF-32, and in it, deep or expanding, is no pack.
    const QString text = QString::fromUtf8(qUncompress(pack({ { 50, QStringLiteral("Fifty") } })));
    for (const cvXmlForms::Wide wide : cvXmlForms::allWide()) {
        QTest::addRow("a pack 20,000 deep, declared %s in ASCII", cvXmlForms::label(wide))
            << 200 << binary << qCompress(cvXmlForms::disguised(cvXmlForms::deepened(text, 20000), wide))
            << false;
        QTest::addRow(
            "a pack of 2,000 references to a long entity, declared %s in ASCII", cvXmlForms::label(wide))
            << 200 << binary << qCompress(cvXmlForms::disguised(cvXmlForms::expanded(text, 2000), wide))
            << false;
    }
}

void tst_EnginePacks::refresh()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, replaced);

    const QByteArray old = pack({ { 1, QStringLiteral("Old") } });
    writeFile(dataPack(QStringLiteral("natural.epk")), old, 2);
    cvTestHttpServer::Reply reply;
    reply.status = status;
    reply.header("Content-Type", contentType);
    reply.body = body;
    _server.route("/wq/engine_pack_update.php", reply);

    _window->initEnginePacks();

    QCOMPARE(_server.requestCount(), 1);
    const cvTestHttpServer::Request request = _server.requests().at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body,
        "package=natural&module=rk&dir=6&last_modified="
            + QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd")).toLatin1());
    QCOMPARE(request.value("Accept"), QByteArray("*/*"));
    QCOMPARE(request.value("user-agent"), QByteArray("Corvelle/" CV_VERSION_FULL));

    if (replaced) {
        QCOMPARE(readFile(dataPack(QStringLiteral("natural.epk"))), body);
        QCOMPARE(catalogueNames(), (QMap<int, QString> { { 50, QStringLiteral("Fifty") } }));
        QVERIFY(_boxes.isEmpty());
        // Refreshed today: the next start asks nothing.
        _window->initEnginePacks();
        QCOMPARE(_server.requestCount(), 1);
    } else {
        QCOMPARE(readFile(dataPack(QStringLiteral("natural.epk"))), old);
        QCOMPARE(catalogueNames(), (QMap<int, QString> { { 1, QStringLiteral("Old") } }));
        QCOMPARE(_boxes.size(), 1);
        QVERIFY2(_boxes.at(0).startsWith(QLatin1String(
                     "Downloading Engine Pack: <qt><nobr>Corvelle was unable to download the latest 'natural' engine pack.")),
            qPrintable(_boxes.at(0)));
        QVERIFY(_boxes.at(0).contains(QStringLiteral("'127.0.0.1' on port %1").arg(_server.port())));
        // The old date stays, so the next start tries again.
        QVERIFY(QFileInfo(dataPack(QStringLiteral("natural.epk"))).lastModified().date() < QDate::currentDate());
    }
}

void tst_EnginePacks::failedRefreshText()
{
    // The warning names this system's programs and where they lie, and a
    // pack whose name holds "%3" keeps it (the values go in at once).
    writeFile(dataPack(QStringLiteral("n%3.epk")), pack({ { 7, QStringLiteral("Seven") } }), 2);
    cvTestHttpServer::Reply reply;
    reply.status = 404;
    _server.route("/wq/engine_pack_update.php", reply);

    _window->initEnginePacks();
    QCOMPARE(_boxes.size(), 1); // the natural pack is today's
    const QString text = _boxes.at(0);
    QString folder = _folders->path(QStringLiteral("app"));
    folder.chop(1);
    QVERIFY2(text.contains(QStringLiteral("the latest 'n%3' engine pack")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("allow the programs 'corvelle' and 'trovik' in %1 to connect").arg(folder)),
        qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("'127.0.0.1' on port %1.</qt>").arg(_server.port())), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String(".exe")));
}

void tst_EnginePacks::tricklingServer()
{
    // A server that sends a byte now and then never trips the idle limit: the
    // limit on a whole exchange gives the download up, and the start goes on
    // with the pack it has. The test's own limit (the server stopped after
    // 120 s) keeps a download without that limit from holding the test.
    const QByteArray old = pack({ { 1, QStringLiteral("Old") } });
    writeFile(dataPack(QStringLiteral("natural.epk")), old, 2);
    cvTestHttpServer trickling;
    QVERIFY2(trickling.start(), qPrintable(trickling.errorString()));
    cvTestHttpServer::Reply reply;
    reply.header("Content-Type", "bexmoor/binary");
    reply.body = QByteArray(100000, 'x');
    reply.trickleBytes = 1;
    reply.trickleMs = 500;
    trickling.route("/wq/engine_pack_update.php", reply);
    QVERIFY(trovikKeys::updateHost.setValue(trickling.url(QString())));
    bool stillWaiting = false;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [&] {
        stillWaiting = true;
        trickling.stop();
    });
    limit.start(120000);

    _window->initEnginePacks();
    limit.stop();

    QVERIFY2(!stillWaiting, "the engine pack download was still running after 120 s");
    QCOMPARE(trickling.requestCount(), 1);
    QCOMPARE(readFile(dataPack(QStringLiteral("natural.epk"))), old);
    QCOMPARE(catalogueNames(), (QMap<int, QString> { { 1, QStringLiteral("Old") } }));
    QCOMPARE(_boxes.size(), 1);
    QVERIFY2(_boxes.at(0).contains(QLatin1String("unable to download the latest 'natural' engine pack")),
        qPrintable(_boxes.at(0)));
}

void tst_EnginePacks::noRefresh_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<int>("daysOld");
    QTest::newRow("check switched off") << false << 3;
    QTest::newRow("refreshed today") << true << 0;
}

void tst_EnginePacks::noRefresh()
{
    QFETCH(bool, check);
    QFETCH(int, daysOld);
    QVERIFY(vxPrefKeys::checkEnginePacks.setValue(check));
    const QByteArray old = pack({ { 1, QStringLiteral("Old") } });
    writeFile(dataPack(QStringLiteral("natural.epk")), old, daysOld);
    _window->initEnginePacks();
    QCOMPARE(_server.requestCount(), 0);
    QCOMPARE(readFile(dataPack(QStringLiteral("natural.epk"))), old);
    QCOMPARE(catalogueNames(), (QMap<int, QString> { { 1, QStringLiteral("Old") } }));
}

void tst_EnginePacks::firstDownloadAndUnwritablePack()
{
    const QByteArray news = pack({ { 60, QStringLiteral("News") } });
    cvTestHttpServer::Reply reply;
    reply.header("Content-Type", "bexmoor/binary");
    reply.body = news;
    _server.route("/wq/engine_pack_update.php", reply);

    // No local file: no last_modified.
    QCOMPARE(_window->downloadEnginePack(QStringLiteral("news")), 0);
    QCOMPARE(_server.requests().value(0).body, QByteArray("package=news&module=rk&dir=6"));
    QCOMPARE(readFile(dataPack(QStringLiteral("news.epk"))), news);

    // A pack that cannot be written (here a folder in its place).
    QVERIFY(QDir().mkpath(dataPack(QStringLiteral("blocked.epk"))));
    QCOMPARE(_window->downloadEnginePack(QStringLiteral("blocked")), 1);
    QVERIFY(QFileInfo(dataPack(QStringLiteral("blocked.epk"))).isDir());
}

void tst_EnginePacks::mergeOrder()
{
    // Packs are read in name order without regard to case; the first entry
    // of an engine id wins.
    writeFile(dataPack(QStringLiteral("aa.epk")), pack({ { 5, QStringLiteral("From aa") } }));
    writeFile(dataPack(QStringLiteral("B.epk")), pack({ { 5, QStringLiteral("From B") }, { 6, QStringLiteral("Six") } }));
    writeFile(dataPack(QStringLiteral("broken.epk")), QByteArray("not a pack"));
    _window->initEnginePacks();
    const QMap<int, QString> names = catalogueNames();
    QCOMPARE(names.value(5), QStringLiteral("From aa"));
    QCOMPARE(names.value(6), QStringLiteral("Six"));
    QVERIFY(names.contains(1));
    QVERIFY(_boxes.isEmpty());
}

void tst_EnginePacks::welcomeWaitsForTheDownload()
{
    // Due while a download waits for its (slow) reply, the modal Welcome
    // dialog would hold the download until closed: it comes after it.
    cvTestHttpServer::Reply reply;
    reply.header("Content-Type", "bexmoor/binary");
    reply.body = pack({ { 70, QStringLiteral("Seventy") } });
    reply.delayMs = 300;
    _server.route("/wq/engine_pack_update.php", reply);
    int closedDuringDownload = -1;
    QTimer::singleShot(0, _window.get(), [this] { _window->showWelcomeDialog(); });
    QTimer::singleShot(150, _window.get(), [this, &closedDuringDownload] { closedDuringDownload = _closer->closed; });

    QCOMPARE(_window->downloadEnginePack(QStringLiteral("natural")), 0);
    QCOMPARE(closedDuringDownload, 0);
    QCOMPARE(_closer->closed, 0);
    QTRY_COMPARE(_closer->closed, 1);
    QVERIFY(_boxes.isEmpty());
}

void tst_EnginePacks::noEnginesEndsTheProgram()
{
    writeFile(dataPack(QStringLiteral("natural.epk")), QByteArray("damaged"));
    _window->initEnginePacks();
    QVERIFY(engineFile.empty());
    QCOMPARE(_boxes.size(), 1);
    QVERIFY(_boxes.at(0).startsWith(QLatin1String("Corvelle: Failed loading the search engine packs!")));
    // The program ends with code 1 once its event loop runs.
    QCOMPARE(QCoreApplication::exec(), 1);
}

QTEST_MAIN(tst_EnginePacks)
#include "tst_enginepacks.moc"
