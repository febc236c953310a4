#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QWindow>

#include "cvsandboxhome.h"
#include "vxfolders.h"
#include "vxmainwindow.h"
#include "vxmodulefactories.h"
#include "vxtoolboxcentertextstyle.h"

// The main window's frame under a real window manager: an X server of the
// test's own (Xvfb, 1366x768) with openbox, which puts a title bar above the
// window's client area. Each start is this test program started again with
// "--start" on that display; it shows the real main window, waits until the
// window manager has framed it, moves the frame where it is told to (as a
// user would drag it), notes where the frame is and closes the window, which
// stores its place for the next start.

namespace {

// The window's start without the Welcome dialog, which nobody answers here.
class StartedWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;

protected:
    void offerWelcomeDialog() override { }
};

// Until the frame's place has stayed the same for a while: the window
// manager answers a move, and the program may still correct the place.
QRect settledFrame(QWindow *handle)
{
    QRect frame = handle->frameGeometry();
    for (int still = 0, waited = 0; still < 10 && waited < 200; ++waited) {
        QTest::qWait(50);
        const QRect now = handle->frameGeometry();
        still = now == frame ? still + 1 : 0;
        frame = now;
    }
    return frame;
}

// argv: --start <out file> [<frame x> <frame y>]
int startOnce(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setStyle(new vxToolboxCenterTextStyle);
    vxFolders appFolders(vxFolders::Variant::Main);
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    StartedWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    // The window manager frames the window a little after it shows (later
    // on a busy machine); the frame's place then settles, within the screen
    // unless the program left it outside.
    QWindow *handle = window.windowHandle();
    (void)QTest::qWaitFor([handle] { return handle->frameGeometry() != handle->geometry(); }, 10000);
    const QRect available = window.screen()->availableGeometry();
    (void)QTest::qWaitFor([handle, available] { return available.contains(handle->frameGeometry()); }, 10000);
    settledFrame(handle);
    if (argc == 5) {
        handle->setFramePosition(QPoint(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt()));
        settledFrame(handle);
    }
    const QString shot = qEnvironmentVariable("CV_WINDOWFRAME_SHOT");
    if (!shot.isEmpty())
        QProcess::execute(
            QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), shot });
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    QTextStream stream(&out);
    for (const QRect &r :
        { handle->frameGeometry(), handle->geometry(), window.screen()->availableGeometry() })
        stream << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << ' ';
    stream << '\n';
    stream.flush();
    window.close();
    return 0;
}

bool readRects(const QString &fileName, QRect *frame, QRect *client, QRect *available)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    for (QRect *r : { frame, client, available }) {
        int x = 0, y = 0, width = 0, height = 0;
        stream >> x >> y >> width >> height;
        *r = QRect(x, y, width, height);
    }
    return stream.status() == QTextStream::Ok;
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()),
            QString::number(r.height()));
}

} // namespace

class tst_WindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameOnScreen_data();
    void frameOnScreen();
    void placeKeptOverStarts();

private:
    // A home whose settings keep the start off the network; stored: the
    // place stored by an earlier start (none when empty).
    void prepareHome(cvSandboxHome &home, const QRect &stored);
    // One start; frameAt: where the frame is moved to before the window
    // closes (nowhere when null).
    bool start(cvSandboxHome &home, const QString &out, QRect *frame, QRect *client, QRect *available,
        const QPoint &frameAt = QPoint(), const QString &shot = QString());

    QProcess _server;
    QProcess _windowManager;
    QString _display;
};

void tst_WindowFrame::initTestCase()
{
    for (const char *program : { "Xvfb", "openbox", "xprop" }) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(program))));
    }
    // Xvfb picks a free display and writes its number to the test.
    _server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    QVERIFY(_server.waitForStarted(10000));
    while (!_server.canReadLine())
        QVERIFY2(_server.waitForReadyRead(20000), "Xvfb gave no display");
    _display = QLatin1Char(':') + QString::fromLatin1(_server.readLine()).trimmed();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), _display);
    _windowManager.setProcessEnvironment(environment);
    // The window manager is there once it has named its check window. One
    // started before the server takes connections gives up: it is started
    // again.
    const bool managing = QTest::qWaitFor(
        [this, &environment] {
            if (_windowManager.state() == QProcess::NotRunning) {
                _windowManager.start(QStringLiteral("openbox"), {});
                _windowManager.waitForStarted(10000);
            }
            QProcess xprop;
            xprop.setProcessEnvironment(environment);
            xprop.start(QStringLiteral("xprop"),
                { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
            return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
        },
        60000);
    QVERIFY2(managing, "openbox did not start managing the display");
}

void tst_WindowFrame::cleanupTestCase()
{
    for (QProcess *process : { &_windowManager, &_server }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

void tst_WindowFrame::frameOnScreen_data()
{
    QTest::addColumn<QRect>("stored"); // the place stored; an empty rectangle: none

    QTest::newRow("first start") << QRect();
    QTest::newRow("stored at the top-left corner") << QRect(0, 0, 800, 600);
    QTest::newRow("stored at the bottom-right corner") << QRect(566, 168, 800, 600);
    QTest::newRow("stored partly below and right of the screen") << QRect(1200, 700, 800, 600);
}

// Every start shows the whole frame, title bar included, inside the screen's
// available area: a title bar above the screen's top cannot be taken to move
// the window.
void tst_WindowFrame::prepareHome(cvSandboxHome &home, const QRect &stored)
{
    QVERIFY(home.isValid());
    home.setSetting("app/checkVersion", false);
    home.setSetting("app/checkEnginePacks", false);
    home.setSetting("app/productSite", QStringLiteral("http://127.0.0.1:9"));
    home.setSetting("app/emptyCache/", false);
    // Without engines the start cannot go on.
    QDir().mkpath(home.dataPath());
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), home.dataPath() + "natural.epk"));
    if (!stored.isEmpty()) {
        QSettings settings(home.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("geometry/app/x"), stored.x());
        settings.setValue(QStringLiteral("geometry/app/y"), stored.y());
        settings.setValue(QStringLiteral("geometry/app/width"), stored.width());
        settings.setValue(QStringLiteral("geometry/app/height"), stored.height());
    }
    home.environment().insert(QStringLiteral("DISPLAY"), _display);
    home.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

bool tst_WindowFrame::start(cvSandboxHome &home, const QString &out, QRect *frame, QRect *client,
    QRect *available, const QPoint &frameAt, const QString &shot)
{
    QStringList arguments { QStringLiteral("--start"), out };
    if (!frameAt.isNull())
        arguments << QString::number(frameAt.x()) << QString::number(frameAt.y());
    if (shot.isEmpty())
        home.environment().remove(QStringLiteral("CV_WINDOWFRAME_SHOT"));
    else
        home.environment().insert(QStringLiteral("CV_WINDOWFRAME_SHOT"), shot);
    const cvRunResult result = home.run(arguments, QCoreApplication::applicationFilePath());
    if (!result.finished || result.exitStatus != QProcess::NormalExit || result.exitCode != 0) {
        qWarning("the start ended with %d: %s", result.exitCode, qPrintable(result.standardError));
        return false;
    }
    return readRects(out, frame, client, available);
}

// Every start shows the whole frame, title bar included, inside the screen's
// available area: a title bar above the screen's top cannot be taken to move
// the window.
void tst_WindowFrame::frameOnScreen()
{
    QFETCH(QRect, stored);

    cvSandboxHome home(120000);
    prepareHome(home, stored);
    QRect frame;
    QRect client;
    QRect available;
    QVERIFY(start(home, home.path(QStringLiteral("start.txt")), &frame, &client, &available));
    QVERIFY2(frame.top() < client.top(),
        qPrintable(QStringLiteral("no title bar: frame %1, client %2").arg(text(frame), text(client))));
    QVERIFY2(available.contains(frame),
        qPrintable(
            QStringLiteral("frame of Corvelle at %1, available %2").arg(text(frame), text(available))));
}

// The window moved to a place and closed comes back there at each of the
// next starts, frame and all: the place stored is the one restored.
void tst_WindowFrame::placeKeptOverStarts()
{
    cvSandboxHome home(120000);
    prepareHome(home, QRect());
    const QPoint left(300, 200);
    QRect frame;
    QRect client;
    QRect available;
    QVERIFY(start(home, home.path(QStringLiteral("moved.txt")), &frame, &client, &available, left));
    QCOMPARE(frame.topLeft(), left);
    const QRect moved = frame;
    const QString shotDir = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    QStringList places;
    bool same = true;
    for (int i = 1; i <= 3; ++i) {
        const QString shot = i == 3 && !shotDir.isEmpty()
            ? QDir(shotDir).filePath(QStringLiteral("windowframe-third-restart.png"))
            : QString();
        QVERIFY(start(home, home.path(QStringLiteral("start-%1.txt").arg(i)), &frame, &client, &available,
            QPoint(), shot));
        places << text(frame);
        same = same && frame == moved;
        QVERIFY2(available.contains(frame),
            qPrintable(QStringLiteral("frame at %1, available %2").arg(text(frame), text(available))));
    }
    QVERIFY2(same,
        qPrintable(
            QStringLiteral("left at %1, then at %2").arg(text(moved), places.join(QStringLiteral(", ")))));
}

int main(int argc, char *argv[])
{
    if ((argc == 3 || argc == 5) && qstrcmp(argv[1], "--start") == 0)
        return startOnce(argc, argv);
    QApplication application(argc, argv);
    tst_WindowFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowframe.moc"
