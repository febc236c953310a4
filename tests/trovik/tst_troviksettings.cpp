// trovik reads corvelle's settings and never changes them: run as a job that
// reads them (an engine to download), it reads what it can, within bounds,
// and leaves every file in place, byte for byte and kind for kind, for the
// main program to deal with; what it does not read its log says.

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "cvplantedlink.h"
#include "cvsanitizer.h"
#include "cvtesthttpserver.h"
#include "eosearchengine.h"
#include "vxfolders.h"
#include "vxsettings.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

QByteArray hostSetting(const QString &url)
{
    return "[pref]\napp\\updateHost=" + url.toUtf8() + "\n";
}

// What the query program may use at most: a settings file read whole would
// need more, and the machine is shared. Its address space, or, where the
// sanitizer's shadow memory alone takes more addresses than that (an
// address-sanitized build), what it allocates and holds.
constexpr int kMemoryMb = 1536;
constexpr rlim_t kAddressSpace = rlim_t(kMemoryMb) * 1024 * 1024;

struct JobRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString errors; // trovik's standard error: a sanitizer's report
    QString log; // trovik's log
};

} // namespace

class Tst_troviksettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void damagedSettingsStayInPlace();
    void writtenEitherWay_data();
    void writtenEitherWay();
    void filesNotRead_data();
    void filesNotRead();
    void fileSwappedWhileRead();

private:
    // A job whose engine file is missing: trovik asks the update host from
    // the settings. The system settings folder is "sys" of the configuration
    // folder; the run is bounded in time and address space.
    JobRun runJob();
    QString config(const QString &name) const { return _config + QLatin1Char('/') + name; }

    cvTestHttpServer _server;
    QString _config;
    QString _settings; // the program's settings file
};

void Tst_troviksettings::initTestCase()
{
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
    _server.route("/wq/engine_update.php", cvTestHttpServer::Reply::html("ERROR:\r\nnot here\r\n"));
    _config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!_config.isEmpty());
    _settings = config(QStringLiteral("Bexmoor/Corvelle/6.ini"));
}

void Tst_troviksettings::init()
{
    for (const char *folder : { "Bexmoor", "sys", "elsewhere" })
        QVERIFY(QDir(config(QLatin1String(folder))).removeRecursively());
    QFile::remove(config(QStringLiteral("Bexmoor.ini")));
    QVERIFY(QDir().mkpath(config(QStringLiteral("Bexmoor/Corvelle"))));
    _server.clearRequests();
}

JobRun Tst_troviksettings::runJob()
{
    vxFolders folders(vxFolders::Variant::Query);
    QFile::remove(folders.engineFilePath(QStringLiteral("12.edf")));
    const QString log = folders.cacheFilePath(QStringLiteral("settings.log"));
    QFile::remove(log);
    eoSearchEngine options;
    options._EngineID = 12;
    options._RankingKeywordID = 77;
    options._Keyword = QStringLiteral("red apples");
    options._MaxAttempts = 1;
    options._PageLimit = 1;
    options._Timeout = 10;
    options._BlockUpdate = 0;
    QFile file(folders.cacheFilePath(QStringLiteral("12.77.o")));
    if (!file.open(QIODevice::WriteOnly) || !options.save(&file))
        return JobRun();
    file.close();

    QProcess trovik;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), config(QStringLiteral("sys")));
    if (cvSanitizer::addressSanitized) {
        cvSanitizer::limitMemory(environment, kMemoryMb);
    } else {
        trovik.setChildProcessModifier([] {
            const rlimit limit { kAddressSpace, kAddressSpace };
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    trovik.setProcessEnvironment(environment);
    trovik.start(QStringLiteral(CORVELLE_BIN_DIR "/trovik"),
        { "-options", "12.77.o", "-results", "12.77.r", "-log", "settings.log" });
    JobRun run;
    run.finished = trovik.waitForFinished(60000);
    if (!run.finished) {
        trovik.kill();
        trovik.waitForFinished();
    }
    run.status = trovik.exitStatus();
    run.exitCode = trovik.exitCode();
    run.errors = QString::fromLocal8Bit(trovik.readAllStandardError());
    run.log = QString::fromUtf8(readFile(log));
    return run;
}

// A damaged settings file: what can be read of it is.
void Tst_troviksettings::damagedSettingsStayInPlace()
{
    const QString folder = QFileInfo(_settings).path();
    // A sound group that trovik needs, then damage.
    const QByteArray damaged = hostSetting(_server.url(QString())) + "[broken\n\x01\xff=";
    QVERIFY(writeFile(_settings, damaged));
    QCOMPARE(QSettings(_settings, QSettings::IniFormat).status(), QSettings::FormatError);

    const JobRun run = runJob();
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(!cvSanitizer::reported(run.exitCode), qPrintable(run.errors));

    QCOMPARE(_server.requests().size(), 1);
    QCOMPARE(_server.requests().first().target, QByteArray("/wq/engine_update.php"));
    QCOMPARE(readFile(_settings), damaged);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "6.ini" });
}

void Tst_troviksettings::writtenEitherWay_data()
{
    QTest::addColumn<bool>("byQt"); // else by the settings of the programs
    QTest::newRow("written by Qt") << true;
    QTest::newRow("written by the programs") << false;
}

// A settings file of 250 keys, texts that are quoted and escaped among them,
// written by Qt's own INI writer (an older version's file) or by the
// programs' own: trovik reads the update server from either, and leaves the
// file as it was.
void Tst_troviksettings::writtenEitherWay()
{
    QFETCH(bool, byQt);
    {
        std::unique_ptr<QSettings> settings = byQt
            ? std::make_unique<QSettings>(_settings, QSettings::IniFormat)
            : std::unique_ptr<QSettings>(new vxSettings);
        QCOMPARE(settings->fileName(), _settings);
        settings->setValue(QStringLiteral("pref/app/updateHost"), _server.url(QString()));
        settings->setValue(QStringLiteral("pref/email/subject"), QStringLiteral(" \"a;b\", c=d\t\u00e9 "));
        settings->setValue(QStringLiteral("pref/email/to"), QStringList { "a@b.c", "d@e.f" });
        for (int i = 3; i < 250; ++i)
            settings->setValue(
                QStringLiteral("colors/saved/entry%1").arg(i), QStringLiteral("%1,%1,%1").arg(i));
        settings->sync();
        QCOMPARE(settings->status(), QSettings::NoError);
    }
    const QByteArray written = readFile(_settings);
    QVERIFY(written.contains("updateHost=" + _server.url(QString()).toUtf8()));

    const JobRun run = runJob();
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(!cvSanitizer::reported(run.exitCode), qPrintable(run.errors));
    QCOMPARE(_server.requests().size(), 1);
    QCOMPARE(_server.requests().first().target, QByteArray("/wq/engine_update.php"));
    QVERIFY2(!run.log.contains(QLatin1String("was not read")), qPrintable(run.log));
    QCOMPARE(readFile(_settings), written);
}

void Tst_troviksettings::filesNotRead_data()
{
    QTest::addColumn<QString>("planted"); // in the configuration folder
    QTest::addColumn<QString>("kind"); // large (3 GB, sparse), link (to a file), fifo
    QTest::addColumn<QString>("hostIn"); // the file that names the test's update server
    QTest::addColumn<QString>("said"); // in trovik's log after the planted file's path; empty: nothing

    const QString own = QStringLiteral("Bexmoor/Corvelle/6.ini");
    const QString maker = QStringLiteral("Bexmoor.ini");
    const QString large = QStringLiteral(" was not read: it is larger than 16777216 bytes");
    const QString irregular = QStringLiteral(" was not read: it is not a regular file");
    QTest::newRow("settings file of 3 GB") << own << "large" << maker << large;
    QTest::newRow("settings file a link") << own << "link" << maker << " was not read: it is a symbolic link";
    QTest::newRow("settings file a FIFO") << own << "fifo" << maker << irregular;
    QTest::newRow("maker's file of 3 GB") << maker << "large" << own << large;
    QTest::newRow("maker's file a FIFO") << maker << "fifo" << own << irregular;
    // Nothing reads the lock: nothing to say.
    QTest::newRow("settings lock a FIFO") << own + QStringLiteral(".lock") << "fifo" << own << "";
    QTest::newRow("system maker's file a FIFO") << "sys/" + maker << "fifo" << own << irregular;
    QTest::newRow("system settings file of 3 GB") << "sys/" + own << "large" << maker << large;
}

// A file Qt would read that is no regular file, or far too large, is left as
// it is and not read; the rest of the settings are (the update server is
// asked), and the run ends, having never held a file read whole.
void Tst_troviksettings::filesNotRead()
{
    QFETCH(QString, planted);
    QFETCH(QString, kind);
    QFETCH(QString, hostIn);
    QFETCH(QString, said);

    // A closed port in the files read after the one naming the server, and
    // in the link's target: read from there, the request would never come.
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    QVERIFY(writeFile(config(hostIn), hostSetting(_server.url(QString()))));
    for (const QString &other : { QStringLiteral("Bexmoor.ini"), QStringLiteral("sys/Bexmoor/Corvelle/6.ini"),
             QStringLiteral("sys/Bexmoor.ini") }) {
        if (other != hostIn && other != planted && !QFileInfo::exists(config(other)))
            QVERIFY(writeFile(config(other), hostSetting(closed)));
    }
    const QString path = config(planted);
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QString target = config(QStringLiteral("elsewhere/6.ini"));
    const QByteArray targetBytes = hostSetting(closed);
    const qint64 threeGb = qint64(3) * 1024 * 1024 * 1024;
    if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(hostSetting(closed)) > 0);
        QVERIFY(file.resize(threeGb));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(target, targetBytes));
        QVERIFY(QFile::link(target, path));
    } else {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    const QStringList before
        = QDir(QFileInfo(path).path())
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    const JobRun run = runJob();
    QVERIFY2(run.finished, "trovik waited for good");
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(!cvSanitizer::reported(run.exitCode), qPrintable(run.errors));
    rusage usage {};
    QVERIFY(::getrusage(RUSAGE_CHILDREN, &usage) == 0);
    QVERIFY2(usage.ru_maxrss < 512 * 1024, qPrintable(QStringLiteral("%1 KB").arg(usage.ru_maxrss)));

    QCOMPARE(_server.requests().size(), 1);
    if (said.isEmpty())
        QVERIFY2(!run.log.contains(QLatin1String("settings file")), qPrintable(run.log));
    else
        QVERIFY2(run.log.contains(path + said), qPrintable(run.log));
    QVERIFY2(run.log.count(QLatin1String("was not read")) <= 1, qPrintable(run.log));

    // Left as it was, and nothing beside it.
    QCOMPARE(QDir(QFileInfo(path).path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        before);
    const QString left = cvPlantedLink::entryKind(path);
    if (kind == QLatin1String("large")) {
        QCOMPARE(left, QStringLiteral("file"));
        QCOMPARE(QFileInfo(path).size(), threeGb);
    } else if (kind == QLatin1String("link")) {
        QCOMPARE(left, QStringLiteral("link"));
        QCOMPARE(QFile::symLinkTarget(path), target);
        QCOMPARE(readFile(target), targetBytes);
    } else {
        QCOMPARE(left, QStringLiteral("fifo"));
    }
}

// While trovik starts, another process swaps the settings file with a FIFO,
// again and again: whichever it finds when it opens the file, it neither
// waits on it nor removes it, and asks the server named in the file or,
// when it could not read it, in the maker's file.
void Tst_troviksettings::fileSwappedWhileRead()
{
    QVERIFY(writeFile(_settings, hostSetting(_server.url(QString()))));
    QVERIFY(writeFile(config(QStringLiteral("Bexmoor.ini")), hostSetting(_server.url(QString()))));
    const QString fifo = config(QStringLiteral("Bexmoor/Corvelle/fifo"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QByteArray from = QFile::encodeName(_settings);
    const QByteArray to = QFile::encodeName(fifo);
    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
            std::this_thread::yield();
        }
    });
    auto join = qScopeGuard([&] {
        stop = true;
        swapper.join();
    });

    for (int run = 1; run <= 10; ++run) {
        const JobRun job = runJob();
        QVERIFY2(job.finished, qPrintable(QStringLiteral("run %1 waited for good").arg(run)));
        QCOMPARE(job.status, QProcess::NormalExit);
        QVERIFY2(!cvSanitizer::reported(job.exitCode), qPrintable(job.errors));
        QCOMPARE(_server.requests().size(), run);
    }
    stop = true;
    swapper.join();
    join.dismiss();
    QCOMPARE(QDir(QFileInfo(_settings).path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        (QStringList { "6.ini", "fifo" }));
    const QStringList kinds { cvPlantedLink::entryKind(_settings), cvPlantedLink::entryKind(fifo) };
    QVERIFY2(kinds.contains(QStringLiteral("fifo")) && kinds.contains(QStringLiteral("file")),
        qPrintable(kinds.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(Tst_troviksettings)
#include "tst_troviksettings.moc"
