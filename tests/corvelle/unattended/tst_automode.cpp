// The auto mode end to end: the real corvelle works through a scheduling
// file's batches on two project files, querying the demo engine with the real
// trovik, mailing a notice to a local SMTP sink and running a program, and
// quits by itself. A query on a project whose disk is nearly full keeps
// nothing of the searches it could not store; nor does one whose stores the
// MariaDB server stops (a lock wait or statement time limit), and results
// that cannot be read back end the run with 1.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "aautooptions.h"
#include "cvfilesizelimit.h"
#include "cvsmalldisk.h"
#include "cvsqlclients.h"
#include "cvtestsmtpsink.h"
#include "cvtrickleproxy.h"
#include "trkproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxdatabaselock.h"

namespace {

struct ProjectFile
{
    QString path;
    int engineCategory = 0;
    int keywordCategory = 0;
};

// A project file holding two keywords (or keywords) and the demo engine, each
// in a category of its own; selections: stored as the dialog's last choice,
// else no last choice at all. missingEngine: the engine category also holds
// an engine (id 90) whose definition exists nowhere, so its searches fail.
// The categories, the demo engine and the keywords of an open project.
bool fillProject(tRkProject &project, bool selections, ProjectFile &made, bool missingEngine,
    const QStringList &keywords)
{
    made.engineCategory = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Demo"), 3);
    made.keywordCategory
        = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Batch"), 2);
    bool ok = made.engineCategory > 0 && made.keywordCategory > 0
        && project.addEngine(100, QStringLiteral("Corvelle demo search"), made.engineCategory, 1);
    for (int i = 0; i < keywords.size(); ++i)
        ok = ok && project.addKeyword(keywords.at(i), made.keywordCategory, i + 1) > 0;
    if (missingEngine)
        ok = ok && project.addEngine(90, QStringLiteral("Engine without definition"), made.engineCategory, 2);
    ok = ok && project.exec(QStringLiteral("DELETE FROM engine_selections"));
    if (ok && selections)
        ok = project.exec(
            QStringLiteral(
                "INSERT INTO engine_selections (keywords_category_id, se_category_id) VALUES (?, ?)"),
            { made.keywordCategory, made.engineCategory });
    return ok;
}

// alter: a change of the project's tables made before it is closed.
bool makeProject(const QString &path, bool selections, ProjectFile &made, bool missingEngine = false,
    const QStringList &keywords = { QStringLiteral("red apples"), QStringLiteral("green pears") },
    const std::function<bool(tRkProject &)> &alter = nullptr)
{
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), QFileInfo(path).path())) {
        qWarning().noquote() << project.error();
        return false;
    }
    made.path = path;
    bool ok = fillProject(project, selections, made, missingEngine, keywords);
    if (ok && alter && !alter(project)) {
        qWarning().noquote() << project.error();
        ok = false;
    }
    const QString file = currentProject.database();
    project.close();
    return ok && QFile::rename(file, path);
}

// name|results stored per query of a project file.
QStringList storedQueries(const QString &path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(
                QStringLiteral("SELECT r.name, (SELECT COUNT(*) FROM engine_rankings e WHERE "
                               "e.ranking_id=r.ranking_id AND e.total_natural > 0) FROM rankings r ORDER BY "
                               "r.ranking_id"));
            while (query.next())
                rows << query.value(0).toString() + QLatin1Char('|') + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

aOption option(const QString &name, const QList<QPair<QString, QString>> &params)
{
    aOption result;
    result._Name = name;
    for (const auto &[key, value] : params)
        result.aParams.emplace(key, value);
    return result;
}

aModule module(const QString &name, const QList<aTask> &tasks)
{
    aModule result;
    result._Name = name;
    for (const aTask &task : tasks)
        result.aTasks.push_back(task);
    return result;
}

aTask task(const QString &name, const QList<aOption> &options)
{
    aTask result;
    result._Name = name;
    for (const aOption &entry : options)
        result.aOptions.push_back(entry);
    return result;
}

aBatch batch(const QString &project, const QList<aModule> &modules)
{
    aBatch result;
    result._ProjectName = project;
    for (const aModule &entry : modules)
        result.aModules.push_back(entry);
    return result;
}

// The rows of sql on the project file at path, each "a|b|c"; the first row
// says "failed: ..." when the statement failed.
QStringList fileRows(const QString &path, const QString &sql)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(sql)) {
            rows << QStringLiteral("failed: ") + query.lastError().text() + db.lastError().text();
        } else {
            while (query.next()) {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i)
                    values << query.value(i).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return rows;
}

// What a query stored of each keyword, by keyword text: its engine ranking's
// totals and its result items and pages, in order.
QMap<QString, QStringList> storedByKeyword(const QString &path, int rankingId)
{
    QMap<QString, QStringList> stored;
    const QString ranking = QString::number(rankingId);
    for (const QString &row : fileRows(path,
             QStringLiteral("SELECT ranking_keyword_id, keyword FROM ranking_keywords WHERE ranking_id=")
                 + ranking)) {
        const QString id = row.section(QLatin1Char('|'), 0, 0);
        QStringList &rows = stored[row.section(QLatin1Char('|'), 1)];
        rows += fileRows(path,
            QStringLiteral("SELECT 'ranking', total_pages, total_natural, total_engine FROM engine_rankings "
                           "WHERE ranking_id=%1 AND ranking_keyword_id=%2")
                .arg(ranking, id));
        rows += fileRows(path,
            QStringLiteral(
                "SELECT 'page', p.page_num, (SELECT COUNT(*) FROM page_items i WHERE "
                "i.page_id=p.page_id), (SELECT COUNT(*) FROM page_text t WHERE t.page_id=p.page_id) "
                "FROM pages p, engine_rankings e WHERE p.engine_ranking_id=e.engine_ranking_id AND "
                "e.ranking_id=%1 AND e.ranking_keyword_id=%2 ORDER BY p.page_num")
                .arg(ranking, id));
        rows += fileRows(path,
            QStringLiteral("SELECT 'item', set_type, item_rank, item_page, item_position, item_url FROM "
                           "result_items WHERE ranking_id=%1 AND ranking_keyword_id=%2 ORDER BY set_type, "
                           "item_rank")
                .arg(ranking, id));
    }
    return stored;
}

// The messages of the auto-run log, without the lines the project opening
// adds about a file that does not open.
QStringList autoRunLines(const QString &fileName)
{
    QStringList lines = tUnattendedHome::logMessages(fileName);
    lines.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("Failed opening project."))
            || line.startsWith(QLatin1String("Failed opening server-based project."));
    });
    return lines;
}

// Copies of the settings anywhere below folder: "6.ini.XXXXXX" files and
// "settings-XXXXXX" folders.
QStringList settingsCopiesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (entries.fileName().startsWith(QLatin1String("6.ini."))
            || entries.fileName().startsWith(QLatin1String("settings-")))
            found << path;
    }
    return found;
}

// Whether the home's child setup leaves SIGXFSZ at its default: a shell
// writing past the limit is ended by the signal.
bool signalEndsAWritePastTheLimit(tUnattendedHome &home)
{
    const cvRunResult control
        = home.run({ QStringLiteral("-c"), QStringLiteral("exec head -c 65536 /dev/zero > \"$0\""),
                       home.path("control") },
            QStringLiteral("/bin/sh"), 30000);
    QFile::remove(home.path("control"));
    return control.finished && control.exitStatus == QProcess::CrashExit;
}

} // namespace

class tst_AutoMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoBatches();
    void noticeOnFullCache_data();
    void noticeOnFullCache();
    void failedSearches();
    void lockedProject();
    void lastChoiceUnreadable();
    void badInput_data();
    void badInput();
    void silentServer();
    void tricklingServer_data();
    void tricklingServer();
    void fifoLog_data();
    void fifoLog();
    void unwritableLog_data();
    void unwritableLog();
    void fifoBesideProject_data();
    void fifoBesideProject();
    void settingsLockTaken();
    void settingsCopyOfKilledRun();
    void settingsFileIsAFolder();
    void fullDiskKeepsNothing_data();
    void fullDiskKeepsNothing();
    void settingsNotSaved_data();
    void settingsNotSaved();
    void settingsCopyWhenFolderSwapped();
    void storeStoppedByServer_data();
    void storeStoppedByServer();
    void storedResultsUnreadable();
    void sizeLimitWithSignal_data();
    void sizeLimitWithSignal();
    void sideBySideKeepRecentProjects();
    void typedValueBounded();

private:
    tDemoServer _server;
};

void tst_AutoMode::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    QVERIFY2(tRkProject::prepareFolders(), "the sql folder must be beside the test");
    QVERIFY(_server.start());
}

void tst_AutoMode::twoBatches()
{
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    sink.requireLogin("mailer", "s3cret-pass");
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    ProjectFile alpha;
    ProjectFile beta;
    QVERIFY(makeProject(home.path("alpha.cvl"), false, alpha));
    QVERIFY(makeProject(home.path("beta.cvl"), true, beta));

    // The program of "exec" writes its arguments, one a line; the shell
    // characters in one of them must reach it untouched.
    const QString recorder = home.path("record-args");
    QVERIFY(tWriteFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out\"\n"));
    QVERIFY(QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches._StartTime = QStringLiteral("00:00:00");
    schedule.aBatches.push_back(batch(alpha.path,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"),
                { option(QStringLiteral("nr"),
                      { { "name", "Morning run" },
                          { "se_category_id", QString::number(alpha.engineCategory) },
                          { "keywords_category_id", QString::number(alpha.keywordCategory) } }),
                    option(QStringLiteral("notify"),
                        { { "from", "batch@corvelle.test" }, { "to", "team@corvelle.test" },
                            { "subject", "Query of [[PROJECT_NAME]] done" },
                            { "message", "The query of [[project_name]] has ended.\nCheck it." },
                            { "smtpserver", "127.0.0.1" }, { "port", QString::number(sink.port()) },
                            { "username", "mailer" }, { "password", "s3cret-pass" } }),
                    option(QStringLiteral("exec"),
                        { { "run", recorder }, { "arg", "first" }, { "arg2", "[[project_name]]" },
                            { "arg1", "two words; echo injected" }, { "wait", "30" } }),
                    // Neither the option nor the project names categories.
                    option(QStringLiteral("nr"), {}) }) }) }));
    schedule.aBatches.push_back(batch(beta.path,
        { module(QStringLiteral("1000"),
              { task(QStringLiteral("1100"),
                    { option(QStringLiteral("NR"), {}), option(QStringLiteral("nr"), {}) }),
                  task(QStringLiteral("9999"), {}) }),
            module(QStringLiteral("abc"), { task(QStringLiteral("1100"), {}) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    home.setUserLayout();
    const QMap<QString, QString> layout = home.layout();

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") });
    CV_VERIFY_EXIT(result, 0);
    // The run's windows are nobody's: the user's layout stays as it was.
    QCOMPARE(home.layout(), layout);
    // Only the task the batches name gets a window, once for both projects.
    QCOMPARE(tUnattendedHome::madeTaskWindows(home.debugLog()), QStringList { "vxTaskCheckPositions" });

    QCOMPARE(autoRunLines(home.path("auto.log")),
        (QStringList { "Batch Started", "Project Opened: " + alpha.path, "New Ranking: Morning run",
            "Completed!", "New Ranking: Untitled", "Missing engine category id.",
            "Missing keyword category id.", "Project Opened: " + beta.path, "New Ranking: Untitled",
            "Completed!", "Task not found: 9999", "Module not found: abc", "Batch Ended" }));

    // Each project holds its query, every job with results.
    QCOMPARE(storedQueries(alpha.path), (QStringList { "Morning run|2" }));
    QCOMPARE(storedQueries(beta.path), (QStringList { "Untitled|2" }));

    QVERIFY(sink.waitForMessages(1, 30000));
    const cvTestSmtpSink::Message mail = sink.messages().at(0);
    QCOMPARE(mail.mailFrom, QByteArray("batch@corvelle.test"));
    QCOMPARE(mail.recipients, (QList<QByteArray> { "team@corvelle.test" }));
    QCOMPARE(mail.authUser, QByteArray("mailer"));
    QCOMPARE(mail.authPassword, QByteArray("s3cret-pass"));
    // The notice's mailer runs on its own; what it showed every local user
    // while it ran holds no password.
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    QVERIFY2(!mail.clientCommandLine.contains("s3cret"),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
    QCOMPARE(mail.header("Subject"), QByteArray("Query of alpha done"));
    const QList<cvTestSmtpSink::Part> parts = mail.parts();
    QVERIFY(!parts.isEmpty());
    QCOMPARE(parts.at(0).contentType(), QByteArray("text/plain"));
    QCOMPARE(
        QString::fromUtf8(parts.at(0).body).trimmed().replace(QLatin1String("\r\n"), QLatin1String("\n")),
        QStringLiteral("The query of alpha has ended.\nCheck it."));

    QCOMPARE(
        tReadFile(recorder + QStringLiteral(".out")), QByteArray("first\ntwo words; echo injected\nalpha\n"));

    // The SMTP password is nowhere in the logs.
    for (const QString &log : { home.path("auto.log"), home.debugLog() })
        QVERIFY2(!tReadFile(log).contains("s3cret-pass"), qPrintable(log));
}

void tst_AutoMode::noticeOnFullCache_data()
{
    QTest::addColumn<qint64>("freeBytes"); // -1: the disk as it comes
    QTest::addColumn<bool>("written");

    QTest::newRow("space enough") << qint64(-1) << true;
    QTest::newRow("no space left") << qint64(0) << false;
    // The mail's folder is made; its text, larger, does not fit.
    QTest::newRow("8 KB left, the text is larger") << qint64(8 * 1024) << false;
}

// A notice whose text cannot be written to the cache goes without it, and
// the auto-run log names the file, as it names a report's attachment; the
// run ends as it would have anyway.
void tst_AutoMode::noticeOnFullCache()
{
    QFETCH(qint64, freeBytes);
    QFETCH(bool, written);
    cvSmallDisk disk;
    if (!disk.isValid()) {
        if (tRkProject::serversRequired())
            QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + disk.why()));
        QSKIP(qPrintable(disk.why()));
    }
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    tUnattendedHome home;
    // The small disk stands as the program's cache folder itself, as a
    // mount, so the program finds the folder it would make.
    const QString cache = home.dataPath() + QStringLiteral("cache");
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(QFile::setPermissions(disk.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY2(::mount(QFile::encodeName(disk.path()).constData(), QFile::encodeName(cache).constData(),
                 nullptr, MS_BIND, nullptr)
            == 0,
        std::strerror(errno));
    const auto unmount
        = qScopeGuard([&cache] { ::umount2(QFile::encodeName(cache).constData(), MNT_DETACH); });
    ProjectFile project;
    QVERIFY(makeProject(home.path("notice.cvl"), true, project));

    QString message = QStringLiteral("The query of [[project_name]] has ended.\n");
    for (int line = 0; line < 400; ++line)
        message += QStringLiteral("Line %1 of the notice, to make it longer than what is left.\n").arg(line);
    QString expected = message;
    expected.replace(QLatin1String("[[project_name]]"), QLatin1String("notice"));
    QVERIFY(expected.size() > 16 * 1024);

    aTask notify = task(QStringLiteral("1100"),
        { option(QStringLiteral("notify"),
            { { "from", "batch@corvelle.test" }, { "to", "team@corvelle.test" }, { "subject", "Done" },
                { "message", message }, { "smtpserver", "127.0.0.1" },
                { "port", QString::number(sink.port()) } }) });
    const QString schedule = tSaveOneTaskSchedule(home, notify, project.path);
    QVERIFY(!schedule.isEmpty());
    if (freeBytes >= 0)
        QVERIFY(disk.leaveFree(freeBytes));

    const cvRunResult result
        = home.run({ "-auto", schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    CV_VERIFY_EXIT(result, 0);

    const QStringList failed = autoRunLines(home.path("auto.log")).filter(QStringLiteral("notice text"));
    const QStringList messageFiles = [&disk] {
        QStringList files;
        QDirIterator it(
            disk.path(), { QStringLiteral("msg.txt") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }();
    QVERIFY(sink.waitForMessages(1, 30000));
    const QList<cvTestSmtpSink::Part> parts = sink.messages().at(0).parts();
    const QString body = parts.isEmpty()
        ? QString()
        : QString::fromUtf8(parts.at(0).body).trimmed().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (written) {
        QCOMPARE(failed, QStringList());
        QCOMPARE(messageFiles.size(), 1);
        QCOMPARE(QString::fromUtf8(tReadFile(messageFiles.at(0))), expected);
        QCOMPARE(body, expected.trimmed());
    } else {
        const QRegularExpression line(
            QStringLiteral("^Failed saving notice text: '%1/notify-\\w{6}/msg\\.txt'$")
                .arg(QRegularExpression::escape(cache)));
        QVERIFY2(failed.size() == 1 && line.match(failed.at(0)).hasMatch(),
            qPrintable(autoRunLines(home.path("auto.log")).join(QLatin1Char('\n'))));
        // No part of the text is left behind, nor mailed.
        QCOMPARE(messageFiles, QStringList());
        QVERIFY2(!body.contains(QLatin1String("Line 1 of the notice")), qPrintable(body.left(200)));
    }
}

// A query whose searches partly failed stores what it got, says how many
// failed, and the run ends with exit code 1.
void tst_AutoMode::failedSearches()
{
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    ProjectFile project;
    QVERIFY(makeProject(home.path("mixed.cvl"), true, project, true));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"), { option(QStringLiteral("nr"), { { "name", "Mixed" } }) }) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") });
    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = autoRunLines(home.path("auto.log"));
    QVERIFY2(lines.contains(QStringLiteral("Query failed: 2 of its searches stored no results")),
        qPrintable(lines.join('\n')));
    QCOMPARE(lines.filter(QStringLiteral("Failed ranking engine '90'")).size(), 2);
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList { "Completed!", "Batch Ended" }));
    QCOMPARE(storedQueries(project.path), (QStringList { "Mixed|2" }));
}

// Another program holds the project file locked while the scheduled run
// starts: a lock that ends within the SQLite busy time-out is waited out and
// the batch runs; one that outlasts it fails the open, and the run ends with
// exit code 1. Both runs go side by side.
void tst_AutoMode::lockedProject()
{
    tUnattendedHome home;
    ProjectFile brief;
    ProjectFile held;
    QVERIFY(makeProject(home.path("brief.cvl"), true, brief));
    QVERIFY(makeProject(home.path("held.cvl"), true, held));

    // Locks of this process, which is not the one that runs the batches.
    const auto lock = [](const QString &path, const QString &name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        return db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    };
    const auto unlock = [](const QString &name) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    QVERIFY(lock(brief.path, QStringLiteral("brief")));
    QVERIFY(lock(held.path, QStringLiteral("held")));

    struct Run
    {
        QString schedule;
        QString log;
        QString output;
        QProcess process;
    };
    Run runs[2];
    const QString paths[2] = { brief.path, held.path };
    for (int i = 0; i < 2; ++i) {
        Run &run = runs[i];
        run.schedule = home.path(QStringLiteral("schedule%1.xml").arg(i));
        run.log = home.path(QStringLiteral("auto%1.log").arg(i));
        run.output = home.path(QStringLiteral("summary%1.csv").arg(i));
        aAutoOptions schedule;
        schedule._LogFile = run.log;
        schedule.aBatches.push_back(batch(paths[i],
            { module(QStringLiteral("1000"),
                { task(QStringLiteral("1200"),
                    { option(QStringLiteral("report"),
                        { { "group_id", "1" }, { "standard_id", "1" }, { "action", "save" },
                            { "format", "csv" }, { "filename", run.output } }) }) }) }));
        QVERIFY(tUnattendedHome::save(schedule, run.schedule));
        run.process.setProcessEnvironment(home.environment());
        run.process.start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), { "-auto", run.schedule });
        QVERIFY(run.process.waitForStarted());
    }
    // Longer than Qt's own default wait of 5 s, well inside the program's.
    constexpr int kBriefMs = 8000;
    static_assert(kBriefMs + 5000 < vxDatabaseLock::sqliteBusyTimeoutMs);
    QTest::qWait(kBriefMs);
    unlock(QStringLiteral("brief"));
    const int limit = vxDatabaseLock::sqliteBusyTimeoutMs + 120000;
    for (Run &run : runs)
        QVERIFY(run.process.state() == QProcess::NotRunning || run.process.waitForFinished(limit));
    unlock(QStringLiteral("held"));

    QCOMPARE(runs[0].process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(runs[0].process.exitCode(), 0);
    QCOMPARE(autoRunLines(runs[0].log),
        (QStringList {
            "Batch Started", "Project Opened: " + brief.path, "Running Batch: report", "Batch Ended" }));
    QVERIFY(tReadFile(runs[0].output).startsWith("\"Engine\""));

    QCOMPARE(runs[1].process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(runs[1].process.exitCode(), 1);
    const QStringList lines = autoRunLines(runs[1].log);
    QVERIFY2(lines.contains("Failed to Open Project: " + held.path), qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    QVERIFY(!QFile::exists(runs[1].output));
}

// The project's last choice of categories cannot be read (here a value the
// database cannot compute; as well another program holding the project past
// the busy time-out): that is no missing choice, the scheduled query is
// undone and the run says so with exit code 1.
void tst_AutoMode::lastChoiceUnreadable()
{
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    ProjectFile project;
    QVERIFY(makeProject(home.path("unreadable.cvl"), true, project));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("view"));
        db.setDatabaseName(project.path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("ALTER TABLE engine_selections RENAME TO stored_selections")));
        QVERIFY(query.exec(QStringLiteral("CREATE VIEW engine_selections AS SELECT "
                                          "abs(-9223372036854775807 - 1) AS se_category_id, "
                                          "abs(-9223372036854775807 - 1) AS keywords_category_id")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("view"));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"), { option(QStringLiteral("nr"), { { "name", "Held" } }) }) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run({ "-auto", home.path("schedule.xml") });
    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = autoRunLines(home.path("auto.log"));
    QCOMPARE(
        lines.filter(QRegularExpression(QStringLiteral("^Failed reading the engine category id: .*overflow")))
            .size(),
        1);
    QCOMPARE(
        lines
            .filter(QRegularExpression(QStringLiteral("^Failed reading the keyword category id: .*overflow")))
            .size(),
        1);
    QVERIFY2(lines.filter(QStringLiteral("Missing")).isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    QCOMPARE(storedQueries(project.path), QStringList());
}

void tst_AutoMode::badInput_data()
{
    QTest::addColumn<QByteArray>("schedule"); // %LOG% is the auto-run log's path
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");

    // The log file's name is never read: the run logs nowhere and, like one
    // with an empty schedule, runs nothing and ends with 2.
    QTest::newRow("not parsable") << QByteArray("<aAutoOptions><_LogFile>%LOG%</_LogFile><aBatches><vec")
                                  << QStringList {} << 2;
    QTest::newRow("project missing") << QByteArray(
        "<aAutoOptions><_LogFile>%LOG%</_LogFile><aBatches><vector><aBatch>"
        "<_ProjectName>'/no/such/folder/x.cvl'</_ProjectName><aModules><vector><aModule>"
        "<_Name>1000</_Name></aModule></vector></aModules></aBatch></vector></aBatches>"
        "</aAutoOptions>")
                                     << QStringList { "Batch Started",
                                            "Stripped Quotes from Project Name: /no/such/folder/x.cvl",
                                            "Failed to Open Project: /no/such/folder/x.cvl", "Batch Ended" }
                                     << 1;
    QTest::newRow("server project missing")
        << QByteArray("<aAutoOptions><_LogFile>%LOG%</_LogFile><aBatches><vector><aBatch>"
                      "<_DatabaseDriver>QPSQL7</_DatabaseDriver><_DatabaseName>nodb</_DatabaseName>"
                      "<_HostName>127.0.0.1</_HostName><_HostPort>9</_HostPort><_Password>db-pass</_Password>"
                      "</aBatch></vector></aBatches></aAutoOptions>")
        << QStringList { "Batch Started", "Failed to Open Server-based Project: nodb", "Batch Ended" } << 1;
}

// Nothing waits for a user: each ends with the log lines; a project that
// could not be opened makes the exit code 1.
void tst_AutoMode::badInput()
{
    QFETCH(QByteArray, schedule);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);

    tUnattendedHome home;
    QVERIFY(tWriteFile(home.path("schedule.xml"), schedule.replace("%LOG%", home.path("auto.log").toUtf8())));
    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    CV_VERIFY_EXIT(result, exitCode);
    QCOMPARE(autoRunLines(home.path("auto.log")), lines);
    if (lines.isEmpty()) {
        const QString debug = tUnattendedHome::logMessages(home.debugLog()).join(QLatin1Char('\n'));
        QVERIFY2(debug.contains(QLatin1String(" in aAutoOptions at line=")), qPrintable(debug));
    }
    QVERIFY(!tReadFile(home.path("auto.log")).contains("db-pass"));
}

// The MariaDB server of a batch's project (the only server kind a batch
// opens) takes the connection and never answers: the run gives up on it,
// logs which server it was and ends with exit code 1.
void tst_AutoMode::silentServer()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    tUnattendedHome home;
    const QString schedule
        = QStringLiteral("<aAutoOptions><_LogFile>%1</_LogFile><aBatches><vector><aBatch>"
                         "<_DatabaseDriver>QMYSQL3</_DatabaseDriver><_DatabaseName>quiet</_DatabaseName>"
                         "<_HostName>127.0.0.1</_HostName><_HostPort>%2</_HostPort><_UserName>u</_UserName>"
                         "<_Password>p</_Password></aBatch></vector></aBatches></aAutoOptions>")
              .arg(home.path("auto.log"), QString::number(server.serverPort()));
    QVERIFY(tWriteFile(home.path("schedule.xml"), schedule.toUtf8()));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = tUnattendedHome::logMessages(home.path("auto.log"));
    QCOMPARE(autoRunLines(home.path("auto.log")),
        (QStringList { "Batch Started", "Failed to Open Server-based Project: quiet", "Batch Ended" }));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    QVERIFY2(lines.filter(address).size() == 1, qPrintable(lines.join('\n')));
}

void tst_AutoMode::tricklingServer_data()
{
    QTest::addColumn<QByteArray>("trigger"); // what the run sends before its server slows down
    QTest::addColumn<QString>("failure"); // the auto-run log's line of the failure, %1 the server
    QTest::addColumn<QString>("batchLine"); // the batch's own line of its project, %1 the database

    QTest::newRow("handshake") << QByteArray()
                               << QStringLiteral(
                                      "the server %1 did not complete the login within 30 s, which was "
                                      "given up")
                               << QStringLiteral("Failed to Open Server-based Project: %1");
    QTest::newRow("SET NAMES") << QByteArray("SET NAMES")
                               << QStringLiteral(
                                      "the server %1 did not complete the login within 30 s, which was "
                                      "given up")
                               << QStringLiteral("Failed to Open Server-based Project: %1");
    QTest::newRow("the open's BEGIN")
        << QByteArray("BEGIN WORK")
        << QStringLiteral(
               "Failed opening tables for module Website Ranking: the server %1 "
               "gave no whole answer within 61 s (opening the project's tables), and the connection "
               "was given up")
        << QStringLiteral("Failed to Open Server-based Project: %1");
    QTest::newRow("the report's SELECT")
        << QByteArray("FROM rankings")
        << QStringLiteral(
               "Report failed: group_id=1, standard_id=1, custom_id=0: The report did not end within its "
               "time limit of 1 seconds and was stopped. Then the server %1 gave no whole answer within "
               "61 s (the report's statements), and the connection was given up.")
        << QStringLiteral("Server-based Project Opened: %1");
}

// The MariaDB server of a batch's project sends a byte every 5 s from a point
// on: from its greeting, from the answer to the login's SET NAMES, to the
// BEGIN of the open, or to the report's statement (the time limit of reports
// at its least, 1 s). However long the server goes on, the run gives up on it
// once the login has taken 30 s, or the statements the report's time limit
// and 60 s more: it logs which server it gave up on and what it was doing,
// and ends with exit code 1.
void tst_AutoMode::tricklingServer()
{
    QFETCH(QByteArray, trigger);
    QFETCH(QString, failure);
    QFETCH(QString, batchLine);

    tUnattendedHome home;
    home.setSetting("reports/timeLimit", 0);
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tRkProject project;
    if (!project.open(QStringLiteral("mariadb"), home.path(QStringLiteral("project")))) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.error() + project.skipReason()));
    }
    const vxProject server = currentProject;
    cvTrickleProxy proxy;
    QVERIFY(proxy.start(server.host(), quint16(server.port().toUInt()), trigger, 5000));

    aTask report = task(QStringLiteral("1200"),
        { option(QStringLiteral("report"),
            { { "group_id", "1" }, { "standard_id", "1" }, { "action", "save" }, { "format", "csv" },
                { "filename", home.path("summary") } }) });
    aBatch onServer = batch(QString(), { module(QStringLiteral("1000"), { report }) });
    onServer._DatabaseDriver = server.driver();
    onServer._DatabaseName = server.database();
    onServer._UserName = server.user();
    onServer._Password = server.password();
    onServer._HostName = QStringLiteral("127.0.0.1");
    onServer._HostPort = QString::number(proxy.port());
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(onServer);
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    QElapsedTimer took;
    took.start();
    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 150000);
    qInfo("the run ended after %lld ms (finished: %d)", took.elapsed(), int(result.finished));
    QVERIFY2(proxy.trickling() > 0, "the server never slowed down");
    CV_VERIFY_EXIT(result, 1);
    const QString address = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    const QStringList lines = tUnattendedHome::logMessages(home.path("auto.log"));
    const QStringList named = lines.filter(address);
    QVERIFY2(named.size() == 1 && named.first().contains(failure.arg(address)), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains(batchLine.arg(server.database())), qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    QVERIFY(!QFile::exists(home.path("summary.csv")));
}

void tst_AutoMode::fifoLog_data()
{
    QTest::addColumn<bool>("linked"); // the log's name is a link to the FIFO
    QTest::newRow("FIFO") << false;
    QTest::newRow("link to a FIFO") << true;
}

// A FIFO that nobody reads stands where the schedule names the log: the run
// does not wait for a reader. A FIFO in the log's place gives way to a
// regular file that gets the log; one behind a link the user made is left
// alone, and the run goes on without its log.
void tst_AutoMode::fifoLog()
{
    QFETCH(bool, linked);
    tUnattendedHome home;
    const QString fifo = home.path("fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString log = home.path("auto.log");
    QVERIFY(linked ? QFile::link(fifo, log) : QFile::rename(fifo, log));
    aAutoOptions schedule;
    schedule._LogFile = log;
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 0);
    const QFileInfo info(log);
    if (linked) {
        QVERIFY(info.isSymLink());
        QVERIFY(!QFileInfo(fifo).isFile());
    } else {
        QVERIFY(info.isFile() && !info.isSymLink());
        QCOMPARE(autoRunLines(log), (QStringList { "Batch Started", "Batch Ended" }));
    }
}

void tst_AutoMode::unwritableLog_data()
{
    QTest::addColumn<QString>("log"); // relative: in the run's home folder
    QTest::addColumn<QString>("why");
    QTest::newRow("device that takes nothing") << "/dev/full"
                                               << "No space left on device";
    QTest::newRow("folder missing") << "no such folder/auto.log"
                                    << "No such file or directory";
}

// The schedule names a log that cannot be opened or takes no line: the run
// goes on, and says so once on its standard error, since the log cannot.
void tst_AutoMode::unwritableLog()
{
    QFETCH(QString, log);
    QFETCH(QString, why);
    tUnattendedHome home;
    if (!log.startsWith(QLatin1Char('/')))
        log = home.path(log);
    aAutoOptions schedule;
    schedule._LogFile = log;
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run(
        { "-auto", home.path("schedule.xml") }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 0);
    const QStringList said
        = result.standardError.split(QLatin1Char('\n')).filter(QStringLiteral("auto-run log"));
    QCOMPARE(said,
        QStringList { QStringLiteral("corvelle: The auto-run log %1 cannot be written: %2").arg(log, why) });
}

void tst_AutoMode::fifoBesideProject_data()
{
    QTest::addColumn<QString>("suffix"); // appended to the project file's name
    QTest::newRow("journal") << QStringLiteral("-journal");
    QTest::newRow("write-ahead log") << QStringLiteral("-wal");
    QTest::newRow("write-ahead log index") << QStringLiteral("-shm");
}

// A FIFO stands where SQLite looks beside the project file for a journal or
// a write-ahead log: opening the project would wait for good for a writer, or
// take the FIFO for a stale log and remove it. The batch fails at once and
// its log names the FIFO; the FIFO and the project file stay as they were.
void tst_AutoMode::fifoBesideProject()
{
    QFETCH(QString, suffix);
    tUnattendedHome home;
    ProjectFile project;
    QVERIFY(makeProject(home.path("pj.cvl"), true, project));
    const QString fifo = project.path + suffix;
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QByteArray before = tReadFile(project.path);
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path, {}));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = tUnattendedHome::logMessages(home.path("auto.log"));
    QVERIFY2(lines.contains(QStringLiteral("Failed opening project. A file that the project's database keeps "
                                           "beside the project file is not a regular file. (%1)")
                                .arg(fifo)),
        qPrintable(lines.join('\n')));
    QCOMPARE(autoRunLines(home.path("auto.log")),
        (QStringList { "Batch Started", "Failed to Open Project: " + project.path, "Batch Ended" }));
    struct stat status;
    QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    QCOMPARE(tReadFile(project.path), before);
}

// A folder stands in the place of the settings lock: the run waits for it a
// few seconds, not for good, says why in its log, and ends after "Batch
// Ended" with the code of a failed batch; the settings stay as they were.
void tst_AutoMode::settingsLockTaken()
{
    tUnattendedHome home;
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    QVERIFY(QDir().mkdir(home.settingsFile() + QStringLiteral(".lock")));
    const QByteArray settings = tReadFile(home.settingsFile());

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 90000);
    CV_VERIFY_EXIT(result, 1);
    QCOMPARE(autoRunLines(home.path("auto.log")),
        (QStringList { "Batch Started",
            QStringLiteral(
                "Settings Not Saved: The settings file %1 cannot be saved: its lock %1.lock could not be "
                "taken within 5 s (a folder stands in its place).")
                .arg(home.settingsFile()),
            "Batch Ended" }));
    QCOMPARE(tReadFile(home.settingsFile()), settings);
}

// A run that cannot save its settings works on a private copy of them, mail
// password and all, in its own folder of the cache, never in the shared
// temporary folder; killed, it cannot remove it, so the next start does.
void tst_AutoMode::settingsCopyOfKilledRun()
{
    tUnattendedHome home;
    const QString temp = home.path("tmp");
    QVERIFY(QDir().mkdir(temp));
    home.environment().insert(QStringLiteral("TMPDIR"), temp);
    QVERIFY(QDir().mkdir(home.settingsFile() + QStringLiteral(".lock")));
    const QString cache = home.dataPath() + QStringLiteral("cache");
    const auto copies = [&cache] {
        QStringList found;
        for (const QString &process : QDir(cache).entryList({ QStringLiteral("corvelle-*") }, QDir::Dirs)) {
            for (const QString &copy : QDir(cache + QLatin1Char('/') + process)
                                           .entryList({ QStringLiteral("settings-*") }, QDir::Dirs))
                found << process + QLatin1Char('/') + copy;
        }
        return found;
    };

    ProjectFile project;
    QVERIFY(makeProject(home.path("p.cvl"), false, project));
    const QString sleeper = home.path("sleeper");
    QVERIFY(tWriteFile(sleeper, "#!/bin/sh\ntouch \"$0.started\"\nexec sleep 60\n"));
    QVERIFY(QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"),
                { option(QStringLiteral("exec"), { { "run", sleeper }, { "wait", "60" } }) }) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    const cvRunResult killed = home.run(
        { "-auto", home.path("schedule.xml") }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 20000);
    QVERIFY2(!killed.finished, "the run was to be killed while its program ran");
    QVERIFY(QFile::exists(sleeper + QStringLiteral(".started")));
    QCOMPARE(copies().size(), 1);
    QCOMPARE(QDir(temp).entryList({ QStringLiteral("corvelle-settings-*") }, QDir::AllEntries | QDir::Hidden),
        QStringList());
    const QString copy = cache + QLatin1Char('/') + copies().value(0);
    QVERIFY(QFile::exists(copy + QStringLiteral("/Bexmoor/Corvelle/6.ini")));
    QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    aAutoOptions nothing;
    nothing._LogFile = home.path("auto2.log");
    QVERIFY(tUnattendedHome::save(nothing, home.path("nothing.xml")));
    const cvRunResult next = home.run(
        { "-auto", home.path("nothing.xml") }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 90000);
    CV_VERIFY_EXIT(next, 1);
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(copies(), QStringList());
}

// A folder stands in the place of the settings file itself: the run cannot
// save its settings, says why in its log, and ends after "Batch Ended" with
// the code of a failed batch, as when the lock cannot be taken; the folder
// and what it holds stay.
void tst_AutoMode::settingsFileIsAFolder()
{
    tUnattendedHome home;
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    // The home's settings (off the network) go on from the maker's file,
    // which the program's settings fall back on.
    const QString ini = home.settingsFile();
    QVERIFY(tWriteFile(home.path("config") + QStringLiteral("/Bexmoor.ini"), tReadFile(ini)));
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
    QVERIFY(tWriteFile(ini + QStringLiteral("/inside"), "kept"));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 90000);
    CV_VERIFY_EXIT(result, 1);
    QCOMPARE(autoRunLines(home.path("auto.log")),
        (QStringList { "Batch Started",
            QStringLiteral(
                "Settings Not Saved: The settings file %1 cannot be saved: a folder stands in its place.")
                .arg(ini),
            "Batch Ended" }));
    QCOMPARE(tReadFile(ini + QStringLiteral("/inside")), QByteArray("kept"));
}

void tst_AutoMode::fullDiskKeepsNothing_data()
{
    QTest::addColumn<int>("freeKb"); // left free on the project's disk; -1: room for all
    // Up to 20 KB the query itself cannot be stored, up to 64 KB none of its
    // searches, at 68 KB one (the tmpfs gives 4 KB blocks); from 72 KB all.
    for (const int kb : { 0, 20, 40, 60, 68, 80 })
        QTest::addRow("%d KB free", kb) << kb;
    QTest::newRow("room for all") << -1;
}

// A scheduled query on a project whose disk fills up while its searches are
// stored (a real 1 MB tmpfs left with so much free): SQLite takes a search's
// transaction back by itself, and nothing of that search may stay: no
// engine ranking, page, page text, page item or result item of it, while a
// search stored before the disk filled up stays whole. The project passes
// sqlite3's integrity check, the earlier query is as it was, and the stock
// Position Summary the same run saves shows only whole searches. With room
// for all, all is stored and the run ends with 0.
void tst_AutoMode::fullDiskKeepsNothing()
{
    QFETCH(int, freeKb);
    const QStringList keywords { QStringLiteral("red apples"), QStringLiteral("green pears"),
        QStringLiteral("blue plums") };
    // The sample project, made once: its one earlier query run whole on a
    // disk with room, and that query's Position Summary.
    static QTemporaryDir baseFolder;
    static ProjectFile base;
    static QStringList earlierSummary;
    if (base.path.isEmpty()) {
        tUnattendedHome home;
        QVERIFY(home.installDemoEngine(_server.port()));
        ProjectFile made;
        QVERIFY(makeProject(baseFolder.filePath(QStringLiteral("sample.cvl")), true, made, false, keywords));
        aAutoOptions schedule;
        schedule._LogFile = home.path("auto.log");
        schedule.aBatches.push_back(batch(made.path,
            { module(QStringLiteral("1000"),
                { task(QStringLiteral("1100"), { option(QStringLiteral("nr"), { { "name", "Earlier" } }) }),
                    task(QStringLiteral("1200"),
                        { option(QStringLiteral("report"),
                            { { "group_id", "1" }, { "standard_id", "1" }, { "action", "save" },
                                { "format", "csv" }, { "filename", home.path("summary.csv") } }) }) }) }));
        QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
        const cvRunResult result = home.run({ "-auto", home.path("schedule.xml") });
        CV_VERIFY_EXIT(result, 0);
        QCOMPARE(storedQueries(made.path), QStringList { "Earlier|3" });
        earlierSummary = QString::fromUtf8(tReadFile(home.path("summary.csv"))).split(QLatin1Char('\n'));
        base = made;
    }
    const QMap<QString, QStringList> earlier = storedByKeyword(base.path, 1);
    QCOMPARE(earlier.keys(), (QStringList { "blue plums", "green pears", "red apples" }));

    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    cvSmallDisk disk(1024 * 1024);
    if (!disk.isValid()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL(qPrintable(QStringLiteral("no small disk: ") + disk.why()));
        QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk.why()));
    }
    const QString project = disk.filePath(QStringLiteral("sample.cvl"));
    QVERIFY(QFile::copy(base.path, project));
    if (freeKb >= 0)
        QVERIFY(disk.leaveFree(qint64(freeKb) * 1024));

    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"), { option(QStringLiteral("nr"), { { "name", "Later" } }) }),
                task(QStringLiteral("1200"),
                    { option(QStringLiteral("report"),
                        { { "group_id", "1" }, { "standard_id", "1" }, { "action", "save" },
                            { "format", "csv" }, { "filename", home.path("summary.csv") } }) }) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    const cvRunResult result = home.run({ "-auto", home.path("schedule.xml") });
    const QStringList lines = autoRunLines(home.path("auto.log"));
    QVERIFY2(result.finished, qPrintable(lines.join('\n')));
    QCOMPARE(result.exitStatus, QProcess::NormalExit);
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));

    // Looked at as a user would once there is room again.
    QVERIFY(disk.freeAll());
    bool checked = false;
    QCOMPARE(cvSqlClients::run(QStringLiteral("sqlite3"),
                 { project, QStringLiteral("PRAGMA integrity_check") }, QByteArray(), &checked),
        QByteArray("ok\n"));
    QVERIFY(checked);
    QCOMPARE(storedByKeyword(project, 1), earlier);

    // Of the later query, each search is stored whole or not at all.
    const QStringList later
        = fileRows(project, QStringLiteral("SELECT ranking_id FROM rankings WHERE ranking_id > 1"));
    QVERIFY2(later.size() <= 1, qPrintable(later.join('\n')));
    QStringList whole;
    int partial = 0;
    if (!later.isEmpty()) {
        const int ranking = later.first().toInt();
        const QMap<QString, QStringList> stored = storedByKeyword(project, ranking);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it.value() == earlier.value(it.key()))
                whole << it.key();
            else if (!it.value().isEmpty())
                ++partial;
        }
        qInfo("%d KB free: %lld of %d searches whole, %d in part; result items: %s", freeKb,
            qlonglong(whole.size()), int(stored.size()), partial,
            qPrintable(fileRows(
                project, QStringLiteral("SELECT COUNT(*) FROM result_items WHERE ranking_id=%1").arg(ranking))
                           .join(QString())));
        QVERIFY2(partial == 0, qPrintable(QStringLiteral("%1 searches stored in part").arg(partial)));
        // Nothing of a search without its engine ranking, anywhere.
        const QString orphans = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM pages WHERE ranking_id=%1 AND engine_ranking_id NOT IN (SELECT "
            "engine_ranking_id FROM engine_rankings)) + (SELECT COUNT(*) FROM page_items WHERE ranking_id=%1 "
            "AND page_id NOT IN (SELECT page_id FROM pages)) + (SELECT COUNT(*) FROM page_text WHERE "
            "ranking_id=%1 AND page_id NOT IN (SELECT page_id FROM pages)) + (SELECT COUNT(*) FROM "
            "result_items WHERE ranking_id=%1 AND ranking_keyword_id NOT IN (SELECT ranking_keyword_id FROM "
            "engine_rankings WHERE ranking_id=%1))");
        QCOMPARE(fileRows(project, orphans.arg(ranking)), QStringList { "0" });
    }
    // What was not stored is said, and only that.
    if (freeKb < 0)
        QCOMPARE(whole.size(), keywords.size());
    QCOMPARE(result.exitCode, whole.size() == keywords.size() ? 0 : 1);
    if (later.isEmpty())
        QVERIFY2(
            lines.contains(QStringLiteral("Failed creating ranking 'Later'")), qPrintable(lines.join('\n')));
    else if (whole.size() < keywords.size())
        QVERIFY2(lines.contains(QStringLiteral("Query failed: %1 of its searches stored no results")
                                    .arg(keywords.size() - whole.size())),
            qPrintable(lines.join('\n')));

    // The report of the later query shows the searches stored whole, as the
    // earlier query showed them, and nothing else (without a later query,
    // the earlier one as it was).
    QStringList expected;
    for (qsizetype i = 0; i < earlierSummary.size(); ++i) {
        const QString &line = earlierSummary.at(i);
        const bool ofWhole = std::any_of(whole.cbegin(), whole.cend(), [&line](const QString &keyword) {
            return line.contains(QLatin1Char('"') + keyword + QLatin1Char('"'));
        });
        if (later.isEmpty() || i == 0 || ofWhole || line.isEmpty())
            expected << line;
    }
    QCOMPARE(QString::fromUtf8(tReadFile(home.path("summary.csv"))).split(QLatin1Char('\n')), expected);
}

void tst_AutoMode::settingsNotSaved_data()
{
    QTest::addColumn<qint64>("free"); // left on the settings' disk; -1: all it has
    QTest::addColumn<qint64>("sizeLimit"); // the run's file size limit; 0: none
    QTest::addColumn<QString>("why"); // empty: the settings are saved
    const QString full = QStringLiteral("No space left on device");
    QTest::newRow("no space left") << qint64(0) << qint64(0) << full;
    QTest::newRow("4 KB free") << qint64(4096) << qint64(0) << full;
    QTest::newRow("8 KB free") << qint64(8192) << qint64(0) << full;
    // The project the batch opens is some 200 KB, which the limit must
    // leave room for: the settings hold long texts here (mail templates,
    // say), 250 keys still.
    QTest::newRow("512 KiB file size limit")
        << qint64(-1) << qint64(512 * 1024) << QStringLiteral("File too large");
    QTest::newRow("room enough") << qint64(-1) << qint64(0) << QString();
}

// The run's batch opens a project, which the recent projects record, in a
// settings file of 250 keys on a disk nearly full, or under a file size
// limit, which the new file cannot fit: the log says why ahead of "Batch
// Ended", the run ends with the code of a failed batch, and the settings
// file stays byte for byte, nothing left beside it. With room enough the
// file reads, in Qt's own INI reader, with every value it held and the
// project recorded.
void tst_AutoMode::settingsNotSaved()
{
    QFETCH(qint64, free);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, why);
    tUnattendedHome home;
    ProjectFile project;
    QVERIFY(makeProject(home.path("p.cvl"), false, project));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path, {}));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    cvSmallDisk disk;
    T_REQUIRE_SMALL_DISK(disk);
    const QString ini = home.moveLargeSettings(
        disk.filePath(QStringLiteral("config")), sizeLimit > 0 ? int(sizeLimit / 200) : 0);
    QVERIFY(!ini.isEmpty());
    const QByteArray before = tReadFile(ini);
    QVERIFY(before.size() > qMax(qint64(10000), sizeLimit));
    if (free >= 0)
        QVERIFY(disk.leaveFree(free));
    if (sizeLimit > 0)
        home.setChildSetup(cvFileSizeLimit::inChild(rlim_t(sizeLimit)));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    QStringList lines { "Batch Started", "Project Opened: " + project.path, "No Modules found to process!" };
    if (why.isEmpty()) {
        CV_VERIFY_EXIT(result, 0);
        QCOMPARE(autoRunLines(home.path("auto.log")), lines << "Batch Ended");
        int keys = 0;
        QCOMPARE(tFirstChangedSetting(ini, before, keys), QString());
        QCOMPARE(keys, 250);
        const QString recorded
            = QSettings(ini, QSettings::IniFormat).value(QStringLiteral("mru/file/project0")).toString();
        QVERIFY2(recorded.contains(project.path), qPrintable(recorded));
        return;
    }
    CV_VERIFY_EXIT(result, 1);
    QCOMPARE(autoRunLines(home.path("auto.log")),
        lines << QStringLiteral("Settings Not Saved: The settings file %1 could not be saved (%2); it was left "
                                "as it was.")
                     .arg(ini, why)
              << "Batch Ended");
    QCOMPARE(tReadFile(ini), before);
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("6.ini") });
}

// The run works on a private copy of its settings (their lock cannot be
// taken), in its own folder of the cache. While a batch runs, that folder is
// swapped for a link to another folder: what the run saves of its settings
// from then on (the recent projects as the batches end, and as it ends)
// stays in the folder it made, which goes as the run ends; nothing appears
// where the link leads.
void tst_AutoMode::settingsCopyWhenFolderSwapped()
{
    tUnattendedHome home;
    QVERIFY(QDir().mkdir(home.settingsFile() + QStringLiteral(".lock")));
    const QByteArray settings = tReadFile(home.settingsFile());
    ProjectFile project;
    QVERIFY(makeProject(home.path("p.cvl"), false, project));
    const QString sleeper = home.path("sleeper");
    QVERIFY(tWriteFile(sleeper,
        "#!/bin/sh\ntouch \"$0.started\"\ni=0\nwhile [ ! -e \"$0.go\" ] && [ $i -lt 600 ]; do sleep 0.1; "
        "i=$((i+1)); done\n"));
    QVERIFY(QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"),
                { option(QStringLiteral("exec"), { { "run", sleeper }, { "wait", "60" } }) }) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    const QString elsewhere = home.path("elsewhere/");
    QVERIFY(tWriteFile(elsewhere + QStringLiteral("kept"), "not the run's"));
    const QString cache = home.dataPath() + QStringLiteral("cache/");
    const QString link = cache + QStringLiteral("link");
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(QFile::link(elsewhere, link));

    QProcess run;
    run.setProcessEnvironment(home.environment());
    run.start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), { "-auto", home.path("schedule.xml") });
    QVERIFY(run.waitForStarted());
    auto end = qScopeGuard([&run] {
        run.kill();
        run.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sleeper + QStringLiteral(".started")), 60000);
    const QStringList own = QDir(cache).entryList(
        { QStringLiteral("corvelle-%1-*").arg(run.processId()) }, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(own.size(), 1);
    const QString folder = cache + own.first();
    QCOMPARE(QDir(folder).entryList({ QStringLiteral("settings-*") }, QDir::Dirs).size(), 1);
    QVERIFY(::renameat2(AT_FDCWD, QFile::encodeName(folder).constData(), AT_FDCWD,
                QFile::encodeName(link).constData(), RENAME_EXCHANGE)
        == 0);
    QVERIFY(tWriteFile(sleeper + QStringLiteral(".go"), ""));

    QVERIFY(run.waitForFinished(120000));
    end.dismiss();
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("kept") });
    // The folder it made, under the link's name now, was emptied through
    // its descriptor, the copy with it.
    QCOMPARE(QDir(link).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(tReadFile(home.settingsFile()), settings);
    const QStringList lines = autoRunLines(home.path("auto.log"));
    QVERIFY2(lines.contains(QStringLiteral("Project Opened: ") + project.path), qPrintable(lines.join('\n')));
}


void tst_AutoMode::storeStoppedByServer_data()
{
    QTest::addColumn<bool>("statementTime"); // the limit: max_statement_time, else innodb_lock_wait_timeout
    QTest::addColumn<QString>("held"); // the statement of another session that holds the gap
    for (const bool statementTime : { false, true }) {
        const char *limit = statementTime ? "max_statement_time=1" : "innodb_lock_wait_timeout=1";
        QTest::addRow("%s, the gap at the end of pages", limit)
            << statementTime << QStringLiteral("SELECT page_id FROM pages WHERE page_id > 2000000000 FOR UPDATE");
        QTest::addRow("%s, the gap at the end of result_items", limit)
            << statementTime
            << QStringLiteral("SELECT page_id FROM result_items WHERE page_id > 2000000000 FOR UPDATE");
    }
}

// A sample project on the test MariaDB (the demo engine, 3 keywords), run by
// a user whose statements the server stops after 1 s (its lock wait
// time-out, or its statement time limit), while another session holds the
// gap where the searches' pages or result items go. Every store is stopped
// and kept not at all: no engine ranking without its pages or items. The
// run says so and ends with 1.
void tst_AutoMode::storeStoppedByServer()
{
    QFETCH(bool, statementTime);
    QFETCH(QString, held);
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tRkProject project;
    if (!project.open(QStringLiteral("mariadb"), home.path(QStringLiteral("project")))) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.error() + project.skipReason()));
    }
    ProjectFile made;
    QVERIFY2(fillProject(project, true, made, false, { "widgets", "example shop", "ten tips" }),
        qPrintable(project.error()));
    const vxProject server = currentProject;

    // The run's own user, so that the limit holds for its sessions alone.
    const QString user = QStringLiteral("cvstop%1").arg(QCoreApplication::applicationPid());
    QVERIFY2(project.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'stopped'%2")
                              .arg(user, statementTime ? QStringLiteral(" WITH MAX_STATEMENT_TIME 1") : QString())),
        qPrintable(project.error()));
    const QString previousInit = project.scalar(QStringLiteral("SELECT @@GLOBAL.init_connect")).toString();
    const auto dropUser = qScopeGuard([&project, &user, &previousInit, statementTime] {
        if (!statementTime)
            project.exec(QStringLiteral("SET GLOBAL init_connect = ?"), { previousInit });
        project.exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));
    });
    QVERIFY2(project.exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(server.database(), user)),
        qPrintable(project.error()));
    // A session of a user without SUPER runs init_connect first: this one
    // only for the run's user.
    if (!statementTime)
        QVERIFY2(project.exec(QStringLiteral("SET GLOBAL init_connect = ?"),
                     { QStringLiteral("SET SESSION innodb_lock_wait_timeout = IF(SUBSTRING_INDEX(USER(), '@', "
                                      "1) = '%1', 1, @@SESSION.innodb_lock_wait_timeout)")
                             .arg(user) }),
            qPrintable(project.error()));

    const QString holderName = QStringLiteral("holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), holderName);
        holder.setHostName(server.host());
        holder.setPort(server.port().toInt());
        holder.setUserName(server.user());
        holder.setPassword(server.password());
        holder.setDatabaseName(server.database());
        QVERIFY(holder.open());
        QSqlQuery query(holder);
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        QVERIFY2(query.exec(held), qPrintable(query.lastError().text()));
    }
    const auto release = qScopeGuard([&holderName] {
        {
            QSqlDatabase holder = QSqlDatabase::database(holderName, false);
            QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
            holder.close();
        }
        QSqlDatabase::removeDatabase(holderName);
    });

    aBatch onServer = batch(QString(),
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"), { option(QStringLiteral("nr"), { { "name", "Held" } }) }) }) });
    onServer._DatabaseDriver = server.driver();
    onServer._DatabaseName = server.database();
    onServer._UserName = user;
    onServer._Password = QStringLiteral("stopped");
    onServer._HostName = server.host();
    onServer._HostPort = server.port();
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(onServer);
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 180000);
    const QStringList lines = autoRunLines(home.path("auto.log"));
    const QString log = lines.join(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("New Ranking: Held")), qPrintable(log));
    QVERIFY2(lines.contains(QStringLiteral("Query failed: 3 of its searches stored no results")), qPrintable(log));
    QVERIFY2(lines.filter(QStringLiteral("Failed: results not stored")).size() >= 3, qPrintable(log));
    CV_VERIFY_EXIT(result, 1);
    for (const char *table : { "engine_rankings", "pages", "page_text", "page_items", "result_items" })
        QVERIFY2(project.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt() == 0, table);
    // Why is in the program's log.
    const QString debug = tUnattendedHome::logMessages(home.debugLog()).join(QLatin1Char('\n'));
    QVERIFY2(debug.contains(QLatin1String("Results not stored: 100, "))
            && debug.contains(statementTime ? QLatin1String("max_statement_time") : QLatin1String("Lock wait timeout")),
        qPrintable(debug.right(4000)));
}

// The stored results of a query cannot be read back once its searches are
// stored (here a value the database cannot compute; as well a connection
// lost meanwhile): the auto-run log says which and the run ends with 1.
void tst_AutoMode::storedResultsUnreadable()
{
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    ProjectFile project;
    QVERIFY(makeProject(home.path("unreadable.cvl"), true, project, false,
        { QStringLiteral("red apples"), QStringLiteral("green pears") }, [](tRkProject &made) {
            return made.failReads(QStringLiteral("engine_rankings"), { QStringLiteral("total_engine") });
        }));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path,
        { module(QStringLiteral("1000"),
            { task(QStringLiteral("1100"), { option(QStringLiteral("nr"), { { "name", "Unread" } }) }) }) }));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));

    const cvRunResult result = home.run({ "-debug", "-auto", home.path("schedule.xml") });
    const QStringList lines = autoRunLines(home.path("auto.log"));
    QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^The results of .* could not be read: .*overflow")))
                  .isEmpty(),
        qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    CV_VERIFY_EXIT(result, 1);
}

void tst_AutoMode::sizeLimitWithSignal_data()
{
    QTest::addColumn<int>("limitKb"); // as ulimit -f counts
    QTest::addColumn<bool>("linked"); // 6.ini a link to the settings
    QTest::newRow("16 KB") << 16 << false;
    QTest::newRow("31 KB") << 31 << false;
    QTest::newRow("16 KB, linked") << 16 << true;
    QTest::newRow("31 KB, linked") << 31 << true;
}

// Settings of 32 KB, a run under a file size limit they cannot fit, SIGXFSZ
// left at its default as a shell leaves it: the signal does not end the
// run. It ends by itself with 1, its log says the settings were not saved
// ahead of "Batch Ended", the settings (and a link in their place) stay as
// they were, and no copy of them is left beside them or in the cache.
void tst_AutoMode::sizeLimitWithSignal()
{
    QFETCH(int, limitKb);
    QFETCH(bool, linked);
    tUnattendedHome home;
    ProjectFile project;
    QVERIFY(makeProject(home.path("p.cvl"), false, project));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path, {}));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    const QString ini = home.moveLargeSettings(home.path("cfg"), 92);
    QVERIFY(!ini.isEmpty());
    const QByteArray before = tReadFile(ini);
    QVERIFY2(
        before.size() > 32 * 1024 && before.size() < 34 * 1024, qPrintable(QString::number(before.size())));
    QString shown = ini;
    if (linked) {
        shown = home.path("elsewhere/6.ini");
        QVERIFY(QDir().mkpath(home.path("elsewhere")));
        QVERIFY(QFile::rename(ini, shown));
        QVERIFY(QFile::link(shown, ini));
    }
    home.setChildSetup(cvFileSizeLimit::inChildSignalAtDefault(rlim_t(limitKb) * 1024));
    QVERIFY2(signalEndsAWritePastTheLimit(home), "the child must start with SIGXFSZ at its default");

    const cvRunResult result = home.run(
        { "-auto", home.path("schedule.xml") }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    CV_VERIFY_EXIT(result, 1);
    // The project cannot be written under such a limit either: the batch
    // fails. A linked 6.ini is found not to fit as the run starts.
    const QStringList lines = autoRunLines(home.path("auto.log"));
    QVERIFY2(lines.size() >= 2 && lines.first() == QLatin1String("Batch Started")
            && lines.last() == QLatin1String("Batch Ended"),
        qPrintable(lines.join('\n')));
    const QString notSaved = QStringLiteral(
        "Settings Not Saved: The settings file %1 could not be saved (File too large); it was left as it was.")
                                 .arg(ini);
    if (linked)
        QVERIFY2(lines.at(lines.size() - 2) == notSaved, qPrintable(lines.join('\n')));
    QCOMPARE(tReadFile(shown), before);
    QCOMPARE(QFileInfo(ini).isSymLink(), linked);
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("6.ini") });
    QCOMPARE(settingsCopiesBelow(home.path("cache")), QStringList());
    QCOMPARE(settingsCopiesBelow(home.path("elsewhere")), QStringList());
}

// Six runs start at once, each opening a project of its own, on settings
// whose recent-project list is empty: afterwards the list names all six,
// round after round.
void tst_AutoMode::sideBySideKeepRecentProjects()
{
    constexpr int runs = 6;
    tUnattendedHome home;
    QStringList projects;
    for (int i = 0; i < runs; ++i) {
        ProjectFile project;
        QVERIFY(makeProject(home.path(QStringLiteral("p%1.cvl").arg(i)), false, project));
        projects << project.path;
        aAutoOptions schedule;
        schedule._LogFile = home.path(QStringLiteral("auto%1.log").arg(i));
        schedule.aBatches.push_back(batch(project.path, {}));
        QVERIFY(tUnattendedHome::save(schedule, home.path(QStringLiteral("schedule%1.xml").arg(i))));
    }
    for (int round = 0; round < 3; ++round) {
        {
            QSettings settings(home.settingsFile(), QSettings::IniFormat);
            settings.remove(QStringLiteral("mru"));
            settings.setValue(QStringLiteral("mru/file/projects"), 0);
        }
        std::vector<std::unique_ptr<QProcess>> started;
        for (int i = 0; i < runs; ++i) {
            QFile::remove(home.path(QStringLiteral("auto%1.log").arg(i)));
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(home.environment());
            process->setWorkingDirectory(home.path(QString()));
            process->start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"),
                { QStringLiteral("-auto"), home.path(QStringLiteral("schedule%1.xml").arg(i)) });
            started.push_back(std::move(process));
        }
        for (int i = 0; i < runs; ++i) {
            QProcess &process = *started[size_t(i)];
            if (!process.waitForFinished(120000))
                process.kill();
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                qPrintable(QString::fromUtf8(process.readAllStandardError())));
            QVERIFY(autoRunLines(home.path(QStringLiteral("auto%1.log").arg(i)))
                        .contains("Project Opened: " + projects.at(i)));
        }
        const QSettings settings(home.settingsFile(), QSettings::IniFormat);
        QStringList named;
        for (int i = 0; i < settings.value(QStringLiteral("mru/file/projects")).toInt(); ++i)
            named << settings.value(QStringLiteral("mru/file/project%1").arg(i)).toString();
        QStringList missing;
        for (const QString &project : std::as_const(projects)) {
            if (!std::any_of(named.cbegin(), named.cend(),
                    [&project](const QString &entry) { return entry.contains(project); }))
                missing << project;
        }
        QVERIFY2(missing.isEmpty() && named.size() == runs,
            qPrintable(QStringLiteral("round %1: %2 named, missing %3")
                           .arg(QString::number(round), QString::number(named.size()), missing.join(", "))));
    }
}

// A typed value in a section the program never reads, whose nine streamed
// bytes say a list of half a billion texts: the start reads past it at
// once, in little memory, and the run goes on; the value stays in the file.
void tst_AutoMode::typedValueBounded()
{
    tUnattendedHome home;
    ProjectFile project;
    QVERIFY(makeProject(home.path("p.cvl"), false, project));
    aAutoOptions schedule;
    schedule._LogFile = home.path("auto.log");
    schedule.aBatches.push_back(batch(project.path, {}));
    QVERIFY(tUnattendedHome::save(schedule, home.path("schedule.xml")));
    const QByteArray line("shape=@DateTime(\\0\\0\\0\\xb\\0\\x20\\0\\0\\0)\n");
    QVERIFY(tWriteFile(home.settingsFile(), tReadFile(home.settingsFile()) + "\n[x]\n" + line));
    // Its peak size (VmHWM) is read while it runs, under an address space
    // limit far below what the value says.
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setWorkingDirectory(home.path(QString()));
    process.setChildProcessModifier([] {
        rlimit limit { rlim_t(2048) << 20, rlim_t(2048) << 20 };
        setrlimit(RLIMIT_AS, &limit);
    });
    QElapsedTimer took;
    took.start();
    process.start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), { "-auto", home.path("schedule.xml") });
    QVERIFY(process.waitForStarted(10000));
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    qint64 peakKb = 0;
    while (!process.waitForFinished(20) && took.elapsed() < 60000) {
        const QByteArray text = tReadFile(status);
        const qsizetype at = text.indexOf("VmHWM:");
        if (at >= 0)
            peakKb = qMax(peakKb,
                text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().split(' ').value(0).toLongLong());
    }
    const qint64 ms = took.elapsed();
    cvRunResult result;
    result.finished = process.state() == QProcess::NotRunning;
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    qInfo("the run took %lld ms, at most %lld KB", ms, peakKb);
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    CV_VERIFY_EXIT(result, 0);
    QCOMPARE(autoRunLines(home.path("auto.log")),
        (QStringList { "Batch Started", "Project Opened: " + project.path, "No Modules found to process!",
            "Batch Ended" }));
    // Generous: the start itself, without the value, takes well under a second.
    QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
    QVERIFY2(peakKb > 0 && peakKb < 100 * 1024, qPrintable(QString::number(peakKb)));
    QVERIFY(tReadFile(home.settingsFile()).contains("\n[x]\nshape=@DateTime("));
}

QTEST_GUILESS_MAIN(tst_AutoMode)
#include "tst_automode.moc"
