/*
 * Runs the main window's update check against a local HTTP server and looks at what it sends,
 * shows, returns and opens in the browser. initTestCase builds one window that the tests share,
 * with the product site setting pointing at the server and a shell script standing in for the
 * browser. init clears the server, the recorded boxes and the opened urls before each test, and a
 * responder answers the message boxes in place of a user. isUpdate and shownVersion call the reply
 * parser directly; the other tests decide how the server behaves, start a check and compare the
 * recorded state.
 */
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "cvtesthttpserver.h"
#include "cvversion.h"
#include "cvwelcomecloser.h"
#include "vxbrowser.h"
#include "vxfolders.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxsettings.h"
#include "vxupdatecheck.h"

namespace {

QString version(int major, int minor, int release)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

const QString kRunning = version(CV_VERSION_MAJOR, CV_VERSION_MINOR, CV_VERSION_PATCH);
const QString kNewer = version(CV_VERSION_MAJOR, CV_VERSION_MINOR, CV_VERSION_PATCH + 1);
const QString kOlder = version(CV_VERSION_MAJOR - 1, 9, 9);

// The argument is the server's reply as displayed, already trimmed and escaped, not the version
// that is running.
QString latestText(const QString &shown)
{
    return QStringLiteral("<nobr>You are running the latest version of Corvelle (%1).</nobr>").arg(shown);
}

// replies() goes by the opening words to tell this box from the other one, so the two have to
// change together.
QString updateText(const QString &shown)
{
    return QStringLiteral("<nobr>A FREE update for Corvelle is available (version %1).</nobr>").arg(shown);
}

} // namespace

class tst_UpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isUpdate_data();
    void isUpdate();
    void shownVersion_data();
    void shownVersion();
    void request();
    void replies_data();
    void replies();
    void noServer();
    void silentServer();
    void helpMenu();

private:
    // The urls handed to the browser so far.
    QStringList openedUrls() const;
    // In the cases tested here the result is true for Install Now and false for the rest, failed
    // requests included.
    bool runCheck(bool interactive);

    // Members are destroyed from the bottom up, so the window goes first, while the closer, the
    // server, the browser's folder and the folders object still exist.
    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _bin;
    cvTestHttpServer _server;
    std::unique_ptr<cvWelcomeCloser> _closer;
    std::unique_ptr<vxMainWindow> _window;
    QList<vxMessageRequest> _boxes;
    QList<int> _answers; // given in turn; the box's default when none is left
};

void tst_UpdateCheck::initTestCase()
{
    QVERIFY(_bin.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    // The main window's start needs an engine catalogue.
    const QString pack = _folders->dataFilePath(QStringLiteral("natural.epk"));
    // QFile::copy() fails when the target exists, so a pack left by an earlier run is kept and
    // only a missing one is copied.
    QVERIFY(QFile::exists(pack) || QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), pack));
    // The server has to run before its url goes into the settings below.
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));

    QFile script(_bin.filePath(QStringLiteral("browser")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes one line per argument and appends, so several openings pile up in order
    // for openedUrls(). Only %1 is filled in by arg(); the %s is meant for printf in the shell.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n")
                     .arg(_bin.filePath(QStringLiteral("urls")))
                     .toUtf8());
    script.close();
    // Without the execute right the script could not be started as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before readBrowserCommand(), so that it finds the script instead of the system's
    // browser.
    qputenv("BROWSER", QFile::encodeName(script.fileName()));
    readBrowserCommand();

    {
        // Written before the window exists, so that its start runs with the check turned off and a
        // request can come only from a test.
        vxSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("/pref//app/checkVersion/"), false);
        // The pack kept from an earlier run is not from today: its download
        // would stop the start at a warning box.
        settings.setValue(QStringLiteral("/pref//app/checkEnginePacks/"), false);
        settings.setValue(QStringLiteral("/pref//app/productSite/"), _server.url(QString()));
    }
    // The closer has to be there before the window, whose start brings up the dialog it counts.
    _closer = std::make_unique<cvWelcomeCloser>();
    _window = std::make_unique<vxMainWindow>();
    // The start shows the Welcome dialog once, without a check.
    QTRY_COMPARE(_closer->closed, 1);
    QCOMPARE(_server.requestCount(), 0);
}

void tst_UpdateCheck::init()
{
    _boxes.clear();
    _answers.clear();
    // An answer is a button index. When the list runs out the default button is taken, which in
    // the update box is 0, Install Now, so rows that expect that box give an answer for each time
    // it appears.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return _answers.isEmpty() ? request.defaultButton : _answers.takeFirst();
    });
    // Nothing is there to remove when no url was opened, so the result is ignored.
    QFile::remove(_bin.filePath(QStringLiteral("urls")));
    _server.clearRoutes();
    // init() also runs before each data row, so requests are counted from zero per row.
    _server.clearRequests();
}

void tst_UpdateCheck::cleanup()
{
    // The responder holds a pointer to this object and must not stay in place after the tests.
    vxMessageBox::setResponder(nullptr);
}

QStringList tst_UpdateCheck::openedUrls() const
{
    QFile file(_bin.filePath(QStringLiteral("urls")));
    // The script creates the file on its first run, so a missing file means that the browser was
    // not called.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last line ends in a line break as well; skipping empty parts keeps it from adding an
    // empty url.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool tst_UpdateCheck::runCheck(bool interactive)
{
    return _window->checkVersion(interactive);
}

void tst_UpdateCheck::isUpdate_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("update");

    // Running 6.0.0 (build 12).
    QTest::newRow("next release") << "6.0.1" << true;
    QTest::newRow("next minor") << "6.1.0" << true;
    QTest::newRow("same") << "6.0.0" << false;
    QTest::newRow("next major") << "7.0.0" << false;
    QTest::newRow("older") << "5.9.9" << false;
    QTest::newRow("line break after") << "6.0.1\n" << true;
    QTest::newRow("blanks around digits") << " 6 . 0 . 2 " << true;
    QTest::newRow("two parts") << "6.0" << false;
    // One part too many, although the first three alone would be an update.
    QTest::newRow("four parts") << "6.0.1.3" << false;
    // Empty parts go before the parts are counted: 6, 0 and 1 remain, which is three parts and
    // later than 6.0.0.
    QTest::newRow("empty parts dropped") << ".6..0.1." << true;
    // The x becomes 0, which makes this 6.0.0, the running version.
    QTest::newRow("words count as 0") << "6.0.x" << false;
    QTest::newRow("error text") << "ERROR: no such product" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_UpdateCheck::isUpdate()
{
    QFETCH(QString, reply);
    QFETCH(bool, update);
    // The running version is passed in as 6, 0, 0, so the table holds whatever version is being
    // built.
    QCOMPARE(vxUpdateCheck::isUpdate(reply, 6, 0, 0), update);
}

void tst_UpdateCheck::shownVersion_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "6.0.1"
                           << "6.0.1";
    QTest::newRow("trimmed") << " 6.0.1\r\n"
                             << "6.0.1";
    // Shown with its dots as sent, although isUpdate() reads the same reply as 6.0.1.
    QTest::newRow("as received") << ".6..0.1."
                                 << ".6..0.1.";
    // The text goes into a box that interprets markup, so markup in a reply has to come out as
    // plain characters.
    QTest::newRow("markup escaped") << "<img src=x>6.0.1"
                                    << "&lt;img src=x&gt;6.0.1";
    QTest::newRow("first line only") << "Service unavailable\n<html>...</html>"
                                     << "Service unavailable";
    // The boxes do not wrap their text, so a long reply would stretch them: of 200 digits 64 are
    // left.
    QTest::newRow("cut to 64") << QString(200, QLatin1Char('9')) << QString(64, QLatin1Char('9'));
}

void tst_UpdateCheck::shownVersion()
{
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QCOMPARE(vxUpdateCheck::shownVersion(reply), shown);
}

void tst_UpdateCheck::request()
{
    // The running version as reply brings no box and a false result, which leaves just the request
    // to look at.
    _server.route("/wq/product_version.php", cvTestHttpServer::Reply::html(kRunning.toUtf8()));
    QVERIFY(!runCheck(false));
    // One check is one request. The call to first() below also needs the list to be filled.
    QCOMPARE(_server.requestCount(), 1);
    const cvTestHttpServer::Request request = _server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/wq/product_version.php"));
    // The four numbers go as form fields in this order. Version 6.0.0, build 12 would give
    // major=6&minor=0&release=0&build=12.
    QCOMPARE(request.body,
        QStringLiteral("major=%1&minor=%2&release=%3&build=%4")
            .arg(CV_VERSION_MAJOR)
            .arg(CV_VERSION_MINOR)
            .arg(CV_VERSION_PATCH)
            .arg(CV_VERSION_BUILD)
            .toUtf8());
    QCOMPARE(request.value("Accept"), QByteArray("*/*"));
    QCOMPARE(request.value("user-agent"), QByteArray("Corvelle/" CV_VERSION_FULL));
    QVERIFY(_boxes.isEmpty());
    // No override cursor may be left behind once the check has returned.
    QVERIFY(!QApplication::overrideCursor());
}

// A row gives the reply, the answers to the boxes in turn and what should come of them. Answer 0
// is Install Now, 1 is What's New, 2 is Skip and -1 is a box closed without a choice.
void tst_UpdateCheck::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts"); // the boxes shown, in order
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("urls"); // paths opened in the browser

    // The download page with this system's packages, not the Windows installer.
    const QString installer = QStringLiteral("/downloads/");
    const QString notes = QStringLiteral("/wq/whats_new.php");

    QTest::newRow("newer, Skip") << 200 << kNewer << false << QList<int> { 2 }
                                 << QStringList { updateText(kNewer) } << false << QStringList {};
    // The line break is trimmed for display, so the box text equals that of the bare version.
    QTest::newRow("newer, interactive, Install Now")
        << 200 << kNewer + "\n"
        << true << QList<int> { 0 } << QStringList { updateText(kNewer) } << true
        << QStringList { installer };
    // What's New opens the notes and brings the box back, so two of them and a Skip make three
    // boxes and two urls.
    QTest::newRow("newer, What's New twice, then Skip")
        << 200 << kNewer << false << QList<int> { 1, 1, 2 }
        << QStringList { updateText(kNewer), updateText(kNewer), updateText(kNewer) } << false
        << QStringList { notes, notes };
    QTest::newRow("newer, box closed") << 200 << kNewer << false << QList<int> { -1 }
                                       << QStringList { updateText(kNewer) } << false << QStringList {};
    QTest::newRow("same, start-up") << 200 << kRunning << false << QList<int> {} << QStringList {} << false
                                    << QStringList {};
    QTest::newRow("same, interactive") << 200 << kRunning << true << QList<int> {}
                                       << QStringList { latestText(kRunning) } << false << QStringList {};
    // The box repeats the server's number even though the running version is newer.
    QTest::newRow("older, interactive") << 200 << kOlder << true << QList<int> {}
                                        << QStringList { latestText(kOlder) } << false << QStringList {};
    QTest::newRow("four parts, interactive")
        << 200 << kNewer + ".3" << true << QList<int> {} << QStringList { latestText(kNewer + ".3") } << false
        << QStringList {};
    // A not-found page is a reply that is no version; a server error brings no reply at all.
    QTest::newRow("not found page, interactive")
        << 404 << "<b>Not Found</b>\n<p>The page is gone.</p>" << true << QList<int> {}
        << QStringList { latestText("&lt;b&gt;Not Found&lt;/b&gt;") } << false << QStringList {};
    QTest::newRow("error text, start-up") << 200 << "ERROR: unknown product" << false << QList<int> {}
                                          << QStringList {} << false << QStringList {};
    QTest::newRow("server error, interactive") << 500 << "<b>Internal Server Error</b>" << true
                                               << QList<int> {} << QStringList {} << false << QStringList {};
    // There is no text to show, so even a check the user asked for ends without a box.
    QTest::newRow("empty reply, interactive")
        << 200 << "" << true << QList<int> {} << QStringList {} << false << QStringList {};
}

void tst_UpdateCheck::replies()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, interactive);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(bool, result);
    QFETCH(QStringList, urls);

    _server.route("/wq/product_version.php", cvTestHttpServer::Reply::html(body.toUtf8(), status));
    _answers = answers;
    // The check returns after its boxes were answered, so the recorded list is complete from here
    // on.
    QCOMPARE(runCheck(interactive), result);

    QStringList shown;
    for (const vxMessageRequest &box : std::as_const(_boxes)) {
        shown << box.text;
        QCOMPARE(box.caption, QStringLiteral("Corvelle"));
        QCOMPARE(box.icon, QMessageBox::Information);
        if (box.text.startsWith(QLatin1String("<nobr>A FREE"))) {
            QCOMPARE(box.buttons, (QStringList { "Install Now", "What's New", "Skip" }));
            QCOMPARE(box.defaultButton, 0);
            QCOMPARE(box.escapeButton, -1);
        } else {
            QCOMPARE(box.buttons, QStringList { "OK" });
        }
    }
    QCOMPARE(shown, texts);

    QStringList expectedUrls;
    for (const QString &path : std::as_const(urls))
        expectedUrls << _server.url(path);
    // The browser is a process of its own and may write its lines after the check has returned, so
    // the file is polled.
    if (!expectedUrls.isEmpty())
        QTRY_COMPARE(openedUrls(), expectedUrls);
    // Where no url is expected there is nothing to poll for. A browser started by mistake gets 200
    // ms to leave its line before the list is compared.
    QTest::qWait(expectedUrls.isEmpty() ? 200 : 0);
    QCOMPARE(openedUrls(), expectedUrls);
    QVERIFY(!QApplication::overrideCursor());
}

void tst_UpdateCheck::noServer()
{
    // A port nobody listens on: silently no update, also from the menu.
    cvTestHttpServer closed;
    // A start followed by a stop yields a port that was free a moment ago. The url is taken in
    // between, while the server still holds the port.
    QVERIFY(closed.start());
    const QString site = closed.url(QString());
    closed.stop();
    vxSettings().setValue(QStringLiteral("/pref//app/productSite/"), site);
    // The guard puts the site back even when a QVERIFY leaves the function early; later tests need
    // the shared window to reach _server again.
    const auto restore = qScopeGuard(
        [this] { vxSettings().setValue(QStringLiteral("/pref//app/productSite/"), _server.url(QString())); });

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!runCheck(true));
    // A refused connection has to end the check soon, not after the long wait that silentServer()
    // measures.
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(_boxes.isEmpty());
}

void tst_UpdateCheck::silentServer()
{
    cvTestHttpServer::Reply silent;
    silent.silent = true;
    _server.route("/wq/product_version.php", silent);

    // The window keeps running its events while the check waits, and a
    // second check started meanwhile is refused at once.
    int ticks = 0;
    // -1 means that the second call did not happen, 0 that it returned false and 1 that it
    // returned true.
    int nested = -1;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        // The third tick, about 300 ms in, starts the second check; the others just count.
        if (++ticks == 3)
            nested = runCheck(true) ? 1 : 0;
    });
    ticker.start(100);

    QElapsedTimer timer;
    timer.start();
    // Returns when the check gives up; until then the ticker fires from the events handled inside
    // this call.
    QVERIFY(!runCheck(true));
    const qint64 elapsed = timer.elapsed();
    ticker.stop();
    // The timeout is in seconds and the measured time in milliseconds. Accepted is anything from
    // one second below the timeout to fifteen above it.
    QVERIFY2(elapsed >= (vxUpdateCheck::timeout - 1) * 1000 && elapsed < (vxUpdateCheck::timeout + 15) * 1000,
        qPrintable(QString::number(elapsed)));
    // More than ten ticks of 100 ms take over a second of event handling inside the check.
    QVERIFY(ticks > 10);
    QCOMPARE(nested, 0);
    // The refused check sent nothing, so the server saw the first one only.
    QCOMPARE(_server.requestCount(), 1);
    QVERIFY(_boxes.isEmpty());
    QVERIFY(!vxUpdateCheck::isRunning());
}

void tst_UpdateCheck::helpMenu()
{
    _server.route("/wq/product_version.php", cvTestHttpServer::Reply::html(kRunning.toUtf8()));
    // The menu command counts as an interactive check: for the same version a start-up check would
    // show no box.
    _window->helpUpdates();
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.first().text, latestText(kRunning));
}

// The test class is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
