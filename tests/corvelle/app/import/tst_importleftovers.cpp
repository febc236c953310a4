#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include "cvsandboxhome.h"

// A program killed in the middle of an import leaves the new project it was
// building beside the target; the next start of corvelle removes it, and
// never the one that a running program is still building. Real processes:
// import_runner imports through the main window while fake_gbpro (the
// outside tool) hangs, is killed with SIGKILL, and corvelle is started.

namespace {

const QString kCorvelle = QStringLiteral(CORVELLE_BIN_DIR "/corvelle");
const QString kRunner = QStringLiteral(CV_IMPORT_RUNNER);

// An import in a process of its own, held in the outside tool's step.
class Import
{
public:
    Import(const QProcessEnvironment &environment, const QString &gml, const QString &log)
        : _log(log)
    {
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("CV_FAKE_GBPRO_SLEEP_MS"), QStringLiteral("120000"));
        env.insert(QStringLiteral("CV_FAKE_GBPRO_LOG"), log);
        _runner.setProcessEnvironment(env);
        _runner.start(kRunner, { gml, QStringLiteral(CV_FAKE_GBPRO) });
    }
    ~Import()
    {
        kill();
        _runner.waitForFinished();
    }

    // True once the tool runs: the new project is being built.
    bool waitForTool()
    {
        if (!_runner.waitForStarted())
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000 && _runner.state() == QProcess::Running) {
            if (toolPid() > 0)
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    qint64 pid() const { return _runner.processId(); }
    // Both processes, with no chance to tidy up.
    void kill()
    {
        if (const qint64 tool = toolPid(); tool > 0)
            ::kill(pid_t(tool), SIGKILL);
        _runner.kill();
        _runner.waitForFinished();
    }

private:
    qint64 toolPid() const
    {
        QFile file(_log);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("pid "))
                return line.mid(4).toLongLong();
        }
        return 0;
    }

    QString _log;
    QProcess _runner;
};

} // namespace

class tst_ImportLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedImportLeavesNothing();

private:
    QString path(const QString &name) const { return _home.path(name); }
    QStringList building() const
    {
        return QDir(path("projects")).entryList({ QStringLiteral("*.cvl*") }, QDir::Files, QDir::Name);
    }
    QStringList processFolders() const
    {
        return QDir(path("data/Bexmoor/Corvelle/6/cache"))
            .entryList({ QStringLiteral("corvelle-*") }, QDir::Dirs, QDir::Name);
    }

    cvSandboxHome _home;
};

void tst_ImportLeftovers::initTestCase()
{
    QVERIFY(_home.isValid());
    // What an installation puts beside a program: the table scripts.
    const QString sql = QFileInfo(kRunner).absolutePath() + QStringLiteral("/sql");
    if (!QFileInfo::exists(sql))
        QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/sql"), sql));
    QVERIFY(QDir().mkpath(path("projects")));
    for (const char *name : { "killed.gml", "running.gml" })
        QVERIFY(QFile(path("projects/") + QLatin1String(name)).open(QIODevice::WriteOnly));
}

void tst_ImportLeftovers::killedImportLeavesNothing()
{
    Import killed(_home.environment(), path("projects/killed.gml"), path("killed.log"));
    QVERIFY(killed.waitForTool());
    const qint64 killedPid = killed.pid();
    killed.kill();
    const QStringList left = building();
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.at(0).startsWith(QLatin1String("killed.")), qPrintable(left.join(QLatin1Char(' '))));
    QCOMPARE(processFolders().filter(QStringLiteral("corvelle-%1-").arg(killedPid)).size(), 1);

    Import running(_home.environment(), path("projects/running.gml"), path("running.log"));
    QVERIFY(running.waitForTool());
    const QStringList both = building();
    QCOMPARE(both.size(), 2);
    const QString runningFile = both.filter(QStringLiteral("running.")).value(0);
    QVERIFY(!runningFile.isEmpty());
    const QString runningFolder
        = processFolders().filter(QStringLiteral("corvelle-%1-").arg(running.pid())).value(0);
    QVERIFY(!runningFolder.isEmpty());
    // The running program holds its folder's lock.
    QVERIFY(QProcess::execute(QStringLiteral("flock"),
                { QStringLiteral("-n"), path("data/Bexmoor/Corvelle/6/cache/") + runningFolder,
                    QStringLiteral("true") })
        != 0);

    // corvelle starts and ends at once: an empty service request.
    QFile request(path("request.xml"));
    QVERIFY(request.open(QIODevice::WriteOnly));
    request.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rRequest><_GUID>{g}</_GUID></rRequest>\n");
    request.close();
    const cvRunResult corvelle
        = _home.run({ QStringLiteral("-service"), QStringLiteral("-request"), path("request.xml"),
                        QStringLiteral("-answer"), path("answer.xml") },
            kCorvelle, 60000);
    QVERIFY2(corvelle.finished, qPrintable(corvelle.standardError));
    QCOMPARE(corvelle.exitStatus, QProcess::NormalExit);

    QCOMPARE(building(), QStringList { runningFile });
    QCOMPARE(processFolders(), QStringList { runningFolder });
}

QTEST_GUILESS_MAIN(tst_ImportLeftovers)
#include "tst_importleftovers.moc"
