#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextStream>

#include "cvsandboxhome.h"
#include "vxfolders.h"
#include "vxmainwindow.h"
#include "vxmodulefactories.h"
#include "vxtoolboxcentertextstyle.h"

// The main window's place over several starts of the program at different
// scale factors. The scale factor holds for a process's whole life, so each
// start is a process of its own: this test program started again with
// "--start", which opens the main window with the program's modules, notes
// where it shows and closes it as the user would.

namespace {

// The window's start without the Welcome dialog, which nobody answers here.
class StartedWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;

protected:
    void offerWelcomeDialog() override { }
};

// One start: the window's frame and client area, its screen's available
// area, all in logical pixels, and the screen's pixels per logical pixel.
struct Start
{
    QRect frame;
    QRect client;
    QRect available;
    qreal scale = 0;
};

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
    QTest::qWait(50); // the start's own timer
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    QTextStream stream(&out);
    const auto rect = [&stream](const QRect &r) {
        stream << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << ' ';
    };
    rect(window.frameGeometry());
    rect(window.geometry());
    rect(window.screen()->availableGeometry());
    stream << window.screen()->devicePixelRatio() << '\n';
    stream.flush();
    window.close();
    return 0;
}

bool readStart(const QString &fileName, Start *start)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    int v[12];
    for (int &value : v)
        stream >> value;
    stream >> start->scale;
    start->frame = QRect(v[0], v[1], v[2], v[3]);
    start->client = QRect(v[4], v[5], v[6], v[7]);
    start->available = QRect(v[8], v[9], v[10], v[11]);
    return stream.status() == QTextStream::Ok;
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_WindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void keptOnScreen_data();
    void keptOnScreen();
};

void tst_WindowPlace::keptOnScreen_data()
{
    QTest::addColumn<QString>("screen"); // the screen's own pixels
    QTest::addColumn<QList<qreal>>("scales"); // one start each, in order

    QTest::newRow("scale 2, then a normal start") << "1600x1000" << QList<qreal> { 2, 1 };
    QTest::newRow("a normal start, then scale 2") << "1600x1000" << QList<qreal> { 1, 2 };
    QTest::newRow("normal starts") << "1600x1000" << QList<qreal> { 1, 1 };
    QTest::newRow("starts at scale 2") << "1600x1000" << QList<qreal> { 2, 2 };
    QTest::newRow("small screen, then scale 1.5") << "1024x768" << QList<qreal> { 1, 1.5, 1 };
}

// Every start shows the whole window inside the screen, whatever an earlier
// start at another scale stored; and a start that applies the stored size
// (on a screen larger than 1024x768) finds the window as large on the screen
// as it was left, at the place it was left.
void tst_WindowPlace::keptOnScreen()
{
    QFETCH(QString, screen);
    QFETCH(QList<qreal>, scales);

    cvSandboxHome home(120000);
    QVERIFY(home.isValid());
    home.setSetting("app/checkVersion", false);
    home.setSetting("app/checkEnginePacks", false);
    home.setSetting("app/productSite", QStringLiteral("http://127.0.0.1:9"));
    home.setSetting("app/emptyCache/", false);
    // Without engines the start cannot go on.
    QDir().mkpath(home.dataPath());
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), home.dataPath() + "natural.epk"));
    const QStringList size = screen.split(QLatin1Char('x'));
    {
        QFile config(home.path("screen.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,
                                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(size.at(0), size.at(1))
                         .toUtf8());
    }
    home.environment().insert(
        QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + home.path("screen.json"));

    std::vector<Start> starts;
    for (const qreal scale : scales) {
        home.environment().insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        const QString out = home.path(QStringLiteral("start-%1.txt").arg(starts.size()));
        const cvRunResult result = home.run({ QStringLiteral("--start"), out }, QCoreApplication::applicationFilePath());
        CV_VERIFY_EXIT(result, 0);
        Start start;
        QVERIFY(readStart(out, &start));
        QCOMPARE(start.scale, scale);
        QVERIFY2(start.available.contains(start.frame),
            qPrintable(QStringLiteral("start %1 at scale %2: window %3 on %4")
                           .arg(starts.size() + 1)
                           .arg(scale)
                           .arg(text(start.frame), text(start.available))));
        starts.push_back(start);
    }

    for (size_t i = 1; i < starts.size(); ++i) {
        const Start &earlier = starts[i - 1];
        const Start &later = starts[i];
        const bool applied = later.available.width() > 1024 && later.available.height() > 768;
        if (!applied)
            continue;
        const auto onScreen = [](int logical, qreal scale) { return qRound(logical * scale); };
        const QString where = QStringLiteral("start %1: %2 at scale %3, start %4: %5 at scale %6")
                                  .arg(i)
                                  .arg(text(earlier.client))
                                  .arg(earlier.scale)
                                  .arg(i + 1)
                                  .arg(text(later.client))
                                  .arg(later.scale);
        QVERIFY2(onScreen(later.client.width(), later.scale) == onScreen(earlier.client.width(), earlier.scale)
                && onScreen(later.client.height(), later.scale)
                    == onScreen(earlier.client.height(), earlier.scale)
                && onScreen(later.frame.x(), later.scale) == onScreen(earlier.frame.x(), earlier.scale)
                && onScreen(later.frame.y(), later.scale) == onScreen(earlier.frame.y(), earlier.scale),
            qPrintable(where));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return startOnce(argc, argv);
    QApplication application(argc, argv);
    tst_WindowPlace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplace.moc"
