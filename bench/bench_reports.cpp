// Report runs on a synthetic project (bench/genproject.h), two views per case:
//
//   end to end, like for like: a fresh "corvelle -auto" process whose
//   scheduling file runs the report and saves it as CSV, against a fresh
//   "sqlite3 -csv -header" process running the same statements into a CSV
//   file; each from its start to its exit, the file written. The two sides
//   alternate, one run of each a round, after one run of each that is not
//   counted; median and min of BENCH_ROUNDS (7) rounds per side, the ratio of
//   the medians and of the mins, the rows and bytes of both files and each
//   process's peak resident memory. The program's file is checked against the
//   in-process CSV of the same report.
//
//   in process: the build (SQL and tree) as the program makes it, best of the
//   rounds; the longest database lock hold (a probe thread tries the lock
//   every 0.2 ms; it can only miss part of a hold, so the longest over the
//   rounds counts); printing as rich text and CSV; the heap the tree keeps
//   and the peak resident memory of the build (each round starts from a
//   fresh report with freed memory given back, the last round's figures);
//   then the size estimate and EXPLAIN QUERY PLAN.
//
// Cases: Position Summary (its own columns), a columnar report with
// aggregates and a keyword x engine cross-tab (MIN rank), stored as custom
// reports of the Position Summary with the default filters (the latest
// ranking, natural results of the project's own domain); on tier S also
// Position Summary over every host; each stock report as the Run Reports task
// makes it, named "stock <name>". A case may bring its own statements for the
// sqlite3 side: Position Change's is one grouped statement written by hand
// that gives the very file the program saves (checked byte for byte), its
// CSV made inside SQL; besides it, the plain side: the same grouped
// statement as it is, its rows printed by sqlite3 -csv (rows checked, as
// sqlite3 quotes only what needs it). The plain side is the measure.
// Then "Position Summary chart, all hosts": Position Summary over every host
// as a grouped series chart against the same definition as a columnar
// report, no sqlite3 side: each built in process, then end to end a fresh
// corvelle -auto process saving the chart as PNG and one saving the
// columnar report as CSV, with the time, CPU time and peak memory of each
// (BENCH_BASELINE adds that build's two, their files checked against the
// program's). Last, how long Cancel takes to stop a run (pressed during
// pass 2).
//
// Each case first prints the statements the sqlite3 side runs (shortened
// when long), and a cross-tab which way the program made it: the
// one-statement pivot or the work table.
//
// Arguments: [S|M|L] [--seed N] [--only NAME] (cases whose name starts with
// NAME) [--index "CREATE INDEX ..."] (extra index for a trial; the generated
// file is copied first) [--case-differing] (the generated project with one
// result title changed so that two titles of one keyword and engine differ
// in letter case only; a copy of the generated file, made once)
// [--long-titles] (the generated project with result titles of about 265
// characters, 55% of the items on the project's domain, so stock Position
// Change reads some 50,000 items of some 45,000 titles; a copy made once;
// with --server too; not with --case-differing).
// BENCH_NO_E2E=1 leaves out the end-to-end view,
// BENCH_SCRIPT=1 only prints each case's statements, BENCH_CORVELLE=PATH
// runs another build of the program (with the folders it needs beside it),
// BENCH_BASELINE=PATH runs a second build as a third side of the same rounds
// (its file checked against the program's, byte for byte), so two builds
// compare under the same load; each side also gives its CPU time (user and
// system), which the load of the machine moves less than the wall time,
// BENCH_CSV=FILE writes each case's in-process CSV there. The project is
// generated into build/bench/data once and reused.
//
// --server postgresql|mariadb (the test servers started, see
// scripts/test-servers.sh): stock Position Change on a server project
// instead. The tier's project is copied table by table into a fresh
// database of that server (dropped at the end); per round a fresh program
// process (corvelle -auto on MariaDB; on PostgreSQL, which the auto mode
// does not open, the test suite's cvreportrun, the same batch report in a
// process of its own) against a fresh psql or mariadb client running the
// hand-written statement in that dialect into a file, checked against the
// program's byte for byte. BENCH_BASELINE names a build's corvelle as a
// third side (on PostgreSQL that build's cvreportrun).

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "aautooptions.h"
#include "cvsandboxhome.h"
#include "genproject.h"
#include "lockprobe.h"
#include "re_report.h"
#include "trkproject.h"
#include "tschedule.h"
#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxrankingstandardreport.h"
#include "vxsqlsession.h"

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Heap the process holds at the moment (small blocks and mapped ones).
qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Freed memory goes back to the system and the peak resident size starts
// again from the current one, so what a run adds shows in both.
void settleMemory()
{
    QThreadPool::globalInstance()->waitForDone(); // trees and rows are freed on workers
    malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double minimum(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::min_element(values.cbegin(), values.cend());
}

// The detail rows of the report's tree.
int treeRows(const vxReportBuilder &report)
{
    int count = 0;
    std::function<void(const reNode *)> walk = [&](const reNode *node) {
        if (const reGroup *group = node->get_group()) {
            for (const reNode *child : group->_children)
                walk(child);
        } else {
            ++count;
        }
    };
    if (report.report())
        walk(report.report());
    return count;
}

crColumn column(const QString &heading, const QString &table, const QString &alias, const QString &field,
    const QString &type, const QString &fieldAlias, int format = 0, int sort = 0,
    const QString &function = QString())
{
    crColumn c;
    c._Name = heading;
    c._Format = format;
    c._Sort = sort;
    c.crField._Table = table;
    c.crField._TableAlias = alias;
    c.crField._Name = field;
    c.crField._Type = type;
    c.crField._FieldAlias = fieldAlias;
    c.crAggregate._FunctionName = function;
    return c;
}

crPositionSummary positionSummary()
{
    crPositionSummary rc;
    rc._Style = 2;
    rc.crColumns.push_back(column("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0"));
    crColumn keyword = column("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1");
    keyword.crEmphasize2._Prepend = QStringLiteral("<b>");
    keyword.crEmphasize2._Append = QStringLiteral("</b>");
    rc.crColumns.push_back(keyword);
    rc.crColumns.push_back(
        column("Rank", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2", 1, 1));
    rc.crColumns.push_back(column("Page", "result_items", "ri", "item_page", "TINYINT", "ri_item_page3", 1));
    rc.crColumns.push_back(
        column("Position", "result_items", "ri", "item_position", "SMALLINT", "ri_item_position4", 1));
    rc.crColumns.push_back(column("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url5"));
    return rc;
}

crPositionSummary aggregates()
{
    crPositionSummary rc;
    rc.crColumns.push_back(column("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0", 0, 1));
    rc.crColumns.push_back(
        column("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1", 0, 1));
    rc.crColumns.push_back(
        column("Best", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2", 1, 0, "MIN"));
    rc.crColumns.push_back(
        column("Results", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank3", 1, 0, "COUNT"));
    crColumn average
        = column("Average", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank4", 2, 0, "AVG");
    average.crAggregate._RoundValue = 1;
    average.crAggregate._DecimalPlaces = 2;
    rc.crColumns.push_back(average);
    return rc;
}

crPositionSummary crosstab()
{
    crPositionSummary rc;
    rc._Type = 1;
    rc.crColumns.push_back(
        column("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword0"));
    rc.crColumns.push_back(column("Engine", "se", "se", "name", "VARCHAR(255)", "se_name1"));
    rc.crColumns.push_back(
        column("Best", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2", 1, 0, "MIN"));
    return rc;
}

// The statements a run executes, in its order, as one script for sqlite3.
QString script(vxRankingStandardReport &report)
{
    if (report.type() != 1)
        return report.statement() + QStringLiteral(";\n");
    const QString table = QStringLiteral("xtab");
    QStringList statements { report.dropTableStatement(table), report.keysDropStatement(),
        report.createTableStatement(table), report.insertSelectStatement(table),
        report.rowKeysStatement(table), report.zeroRowsStatement(table),
        report.distinctValuesStatement(table), report.crosstabSelectStatement(table) };
    statements.removeAll(QString());
    return statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
}

int rounds()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("BENCH_ROUNDS", &ok);
    return ok ? std::clamp(wanted, 1, 50) : 7;
}

void explain(const QString &sql)
{
    vxDatabaseLocker locker;
    QSqlQuery query(*locker.database());
    if (!query.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
        std::printf("    (no plan: %s)\n", qUtf8Printable(query.lastError().text()));
        return;
    }
    while (query.next())
        std::printf("    %s\n", qUtf8Printable(query.value(3).toString()));
}

// --- fresh processes ---------------------------------------------------------

// The program the end-to-end runs start: BENCH_CORVELLE, else the one built here.
QString programPath()
{
    const QString chosen = qEnvironmentVariable("BENCH_CORVELLE");
    return chosen.isEmpty() ? QStringLiteral(CORVELLE_BIN_DIR "/corvelle") : chosen;
}

struct tChild
{
    bool finished = false;
    int exitCode = -1;
    double ms = 0;
    double cpuMs = 0; // user and system time of the child
    qint64 peakKb = 0; // the child's peak resident size
};

// Runs program from start to exit with standard input and output from and to
// files (empty: /dev/null) and standard error into errorFile; killed after
// limitMs.
tChild runChild(const QString &program, const QStringList &arguments, const QStringList &environment,
    const QString &workingFolder, const QString &inputFile, const QString &outputFile,
    const QString &errorFile, int limitMs = 1800000)
{
    QList<QByteArray> argv { program.toLocal8Bit() };
    for (const QString &argument : arguments)
        argv << argument.toLocal8Bit();
    QList<QByteArray> envp;
    for (const QString &entry : environment)
        envp << entry.toLocal8Bit();
    std::vector<char *> args, env;
    for (QByteArray &a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (QByteArray &e : envp)
        env.push_back(e.data());
    env.push_back(nullptr);
    const QByteArray in = inputFile.isEmpty() ? QByteArray("/dev/null") : inputFile.toLocal8Bit();
    const QByteArray out = outputFile.isEmpty() ? QByteArray("/dev/null") : outputFile.toLocal8Bit();
    const QByteArray err = errorFile.isEmpty() ? QByteArray("/dev/null") : errorFile.toLocal8Bit();
    const QByteArray cwd = workingFolder.toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    tChild child;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return child;
    // The child's peak is read from its own high-water mark while it runs:
    // the rusage of a spawned child starts from this process's size (the
    // exec leaves the parent's high-water mark in the child's rusage), so
    // both sides would read this benchmark's own peak. The mark only grows;
    // reads 2 ms apart miss at most what the last 2 ms before the exit add.
    const QByteArray statusPath = "/proc/" + QByteArray::number(pid) + "/status";
    const auto readPeak = [&] {
        QFile file(QString::fromLatin1(statusPath));
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                child.peakKb = std::max(child.peakKb, line.mid(6).trimmed().split(' ').value(0).toLongLong());
    };
    // Woken the moment the child ends, with a limit.
    const int handle = int(syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        pollfd watch { handle, POLLIN, 0 };
        for (;;) {
            readPeak();
            const qint64 left = limitMs - timer.elapsed();
            if (left <= 0) {
                kill(pid, SIGKILL);
                break;
            }
            if (poll(&watch, 1, int(std::min<qint64>(left, 2))) != 0)
                break;
        }
        close(handle);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    child.ms = msSince(timer);
    child.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    child.finished = WIFEXITED(status);
    child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child;
}

// A home of its own for the program: HOME and the XDG folders in a temporary
// folder, the offscreen platform, no network checks, no cache sweeper
// started at the end (it would still run when the next round starts).
class tProgramHome : public cvSandboxHome
{
public:
    tProgramHome()
    {
        QDir().mkpath(path(QStringLiteral("out")));
        setSetting("app/checkVersion", false);
        setSetting("app/checkEnginePacks", false);
        setSetting("app/updateHost", QStringLiteral("http://127.0.0.1:9"));
        setSetting("app/emptyCache", false);
        _environmentList = environment().toStringList();
    }
    const QStringList &environmentList() const { return _environmentList; }

private:
    QStringList _environmentList;
};

// How a scheduling file names a report.
struct tReportId
{
    int group = 1;
    int standard = 0;
    int custom = 0;
};

QString csvFile(const tProgramHome &home, const char *side)
{
    return home.path(QStringLiteral("out/%1.csv").arg(QLatin1String(side)));
}

// Where side's program saves a chart.
QString pngFile(const tProgramHome &home, const char *side)
{
    return home.path(QStringLiteral("out/%1.png").arg(QLatin1String(side)));
}

QString scheduleFile(const tProgramHome &home, const char *side)
{
    return qstrcmp(side, "program") == 0 ? home.path(QStringLiteral("schedule.xml"))
                                         : home.path(QStringLiteral("schedule-%1.xml").arg(QLatin1String(side)));
}

// The scheduling file that opens the project and runs the report once,
// saving it as CSV into side's file, or as a chart (format "chart") into its
// PNG (no report: only opens the project).
bool writeSchedule(const tProgramHome &home, const QString &project, const std::optional<tReportId> &id,
    const char *side = "program", const vxProject *server = nullptr, const char *format = "csv")
{
    const bool chart = qstrcmp(format, "chart") == 0;
    aTask task;
    task._Name = QStringLiteral("1200");
    if (id) {
        aOption option;
        option._Name = QStringLiteral("report");
        const QList<QPair<const char *, QString>> params { { "group_id", QString::number(id->group) },
            { "standard_id", QString::number(id->standard) }, { "custom_id", QString::number(id->custom) },
            { "action", QStringLiteral("save") }, { "format", QString::fromLatin1(format) },
            { "filename", chart ? pngFile(home, side) : csvFile(home, side) } };
        for (const auto &[key, value] : params)
            option.aParams.emplace(QString::fromLatin1(key), value);
        task.aOptions.push_back(option);
    }
    aModule module;
    module._Name = QStringLiteral("1000");
    module.aTasks.push_back(task);
    aBatch batch;
    if (server) {
        batch._DatabaseDriver = server->driver();
        batch._DatabaseName = server->database();
        batch._UserName = server->user();
        batch._Password = server->password();
        batch._HostName = server->host();
        batch._HostPort = server->port();
    } else {
        batch._ProjectName = project;
    }
    batch.aModules.push_back(module);
    aAutoOptions schedule;
    schedule._LogFile = home.path(QStringLiteral("auto.log"));
    schedule.aBatches._StartTime = QStringLiteral("00:00:00");
    schedule.aBatches.push_back(batch);
    QFile file(scheduleFile(home, side));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && schedule.save(&file);
}

// The program brings a project's engine table in step with its engine pack
// when it opens it: opened once before anything is measured, the generated
// project is as every run of the program finds it.
void openInProgram(const QString &project)
{
    tProgramHome home;
    if (!writeSchedule(home, project, std::nullopt)) {
        std::printf("the project could not be opened in the program\n");
        return;
    }
    const tChild run
        = runChild(programPath(), { QStringLiteral("-auto"), home.path(QStringLiteral("schedule.xml")) },
            home.environmentList(), home.path(QString()), QString(), QString(), QString());
    if (!run.finished)
        std::printf("the program did not open the project\n");
}

struct tFileShape
{
    qint64 bytes = 0;
    qint64 rows = 0; // lines after the header
};

tFileShape shapeOf(const QString &path)
{
    tFileShape shape;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return shape;
    shape.bytes = file.size();
    qint64 lines = 0;
    char buffer[1 << 16];
    qint64 read = 0;
    char last = '\n';
    while ((read = file.read(buffer, sizeof buffer)) > 0) {
        lines += std::count(buffer, buffer + read, '\n');
        last = buffer[read - 1];
    }
    if (last != '\n')
        ++lines;
    shape.rows = std::max<qint64>(0, lines - 1);
    return shape;
}

struct tSide
{
    QList<double> ms;
    QList<double> cpuMs;
    qint64 peakKb = 0;
    bool failed = false;

    void add(const tChild &run)
    {
        ms << run.ms;
        cpuMs << run.cpuMs;
        peakKb = std::max(peakKb, run.peakKb);
    }
};

// The rows of a CSV text: fields split at commas outside quotes, a quoted
// field's doubled quotes made one, lines ending in CRLF or LF.
QList<QStringList> csvRows(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += c, ++i;
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << std::exchange(field, QString());
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << std::exchange(field, QString());
            rows << std::exchange(row, QStringList());
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

void endToEnd(const QString &name, const QString &project, const tReportId &id, const QString &sql,
    const QByteArray &inProcessCsv, bool sameFiles, const QString &plainSql)
{
    tProgramHome home;
    if (qEnvironmentVariableIsSet("BENCH_KEEP_HOME")) {
        home.keep();
        std::printf("  %-28s home %s\n", "", qUtf8Printable(home.path(QString())));
    }
    const QString scriptFile = home.path(QStringLiteral("script.sql"));
    QFile script(scriptFile);
    const QString plainFile = home.path(QStringLiteral("plain.sql"));
    const bool withPlain = !plainSql.isEmpty();
    if (withPlain) {
        QFile plain(plainFile);
        if (!plain.open(QIODevice::WriteOnly) || plain.write(plainSql.toUtf8()) < 0) {
            std::printf("  %s: the end-to-end run could not be set up\n", qUtf8Printable(name));
            return;
        }
    }
    const QString baselineProgram = qEnvironmentVariable("BENCH_BASELINE");
    const bool withBaseline = !baselineProgram.isEmpty();
    if (!home.isValid() || !writeSchedule(home, project, id)
        || (withBaseline && !writeSchedule(home, project, id, "baseline")) || !script.open(QIODevice::WriteOnly)
        || script.write(sql.toUtf8()) < 0) {
        std::printf("  %s: the end-to-end run could not be set up\n", qUtf8Printable(name));
        return;
    }
    script.close();
    const QString corvelle = programPath();
    const QStringList sqliteArguments { QStringLiteral("-batch"), QStringLiteral("-csv"),
        QStringLiteral("-header"), project };
    const QString sqlite = QStringLiteral("/usr/bin/sqlite3");
    tSide program, bare, baseline, plain;
    const auto runProgram = [&](const QString &path, const char *side, tSide &into, bool counted) {
        QFile::remove(csvFile(home, side));
        const tChild run = runChild(path, { QStringLiteral("-auto"), scheduleFile(home, side) },
            home.environmentList(), home.path(QString()), QString(), QString(),
            home.path(QStringLiteral("%1.err").arg(QLatin1String(side))));
        if (!run.finished || run.exitCode != 0 || !QFile::exists(csvFile(home, side)))
            into.failed = true;
        if (counted)
            into.add(run);
    };
    const auto once = [&](bool counted) {
        runProgram(corvelle, "program", program, counted);
        if (withBaseline)
            runProgram(baselineProgram, "baseline", baseline, counted);
        const tChild run = runChild(sqlite, sqliteArguments, home.environmentList(), home.path(QString()), scriptFile,
            csvFile(home, "sqlite3"), home.path(QStringLiteral("sqlite3.err")));
        if (!run.finished || run.exitCode != 0)
            bare.failed = true;
        if (counted)
            bare.add(run);
        if (withPlain) {
            const tChild plainRun = runChild(sqlite, sqliteArguments, home.environmentList(), home.path(QString()),
                plainFile, csvFile(home, "plain"), home.path(QStringLiteral("plain.err")));
            if (!plainRun.finished || plainRun.exitCode != 0)
                plain.failed = true;
            if (counted)
                plain.add(plainRun);
        }
    };
    once(false);
    for (int round = 0;
         round < rounds() && !program.failed && !bare.failed && !baseline.failed && !plain.failed; ++round)
        once(true);
    if (program.failed) {
        QFile log(home.path(QStringLiteral("auto.log")));
        log.open(QIODevice::ReadOnly);
        std::printf(
            "  %-28s the program failed; its log ends:\n%s\n", "", log.readAll().right(600).constData());
    }
    if (bare.failed) {
        QFile error(home.path(QStringLiteral("sqlite3.err")));
        error.open(QIODevice::ReadOnly);
        std::printf("  %-28s sqlite3 failed: %s\n", "", error.readAll().left(400).constData());
    }
    const tFileShape programFile = shapeOf(csvFile(home, "program"));
    const tFileShape bareFile = shapeOf(csvFile(home, "sqlite3"));
    QFile saved(csvFile(home, "program"));
    const QByteArray savedBytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    const bool same = savedBytes == inProcessCsv;
    const double programMedian = median(program.ms);
    const double bareMedian = median(bare.ms);
    std::printf("  %-28s end to end: program %8.1f ms (min %8.1f)  sqlite3 %8.1f ms (min %8.1f)  "
                "ratio %5.2fx (min %5.2fx)\n",
        qUtf8Printable(name), programMedian, minimum(program.ms), bareMedian, minimum(bare.ms),
        bareMedian > 0 ? programMedian / bareMedian : 0.0,
        minimum(bare.ms) > 0 ? minimum(program.ms) / minimum(bare.ms) : 0.0);
    std::printf("  %-28s   cpu: program %8.1f ms (min %8.1f)  sqlite3 %8.1f ms (min %8.1f)\n", "",
        median(program.cpuMs), minimum(program.cpuMs), median(bare.cpuMs), minimum(bare.cpuMs));
    if (withPlain) {
        // The statement as it is, its rows printed by sqlite3 -csv, which
        // quotes only where a value needs it: the rows are compared, not the bytes.
        const double plainMedian = median(plain.ms);
        QFile plainSaved(csvFile(home, "plain"));
        const bool sameRows
            = plainSaved.open(QIODevice::ReadOnly) && csvRows(plainSaved.readAll()) == csvRows(savedBytes);
        std::printf("  %-28s   plain statement (sqlite3 -csv printing its rows) %8.1f ms (min %8.1f), cpu %8.1f "
                    "ms (min %8.1f), peak %lld MB  program/plain %5.2fx (min %5.2fx)  %s\n",
            "", plainMedian, minimum(plain.ms), median(plain.cpuMs), minimum(plain.cpuMs), plain.peakKb / 1024,
            plainMedian > 0 ? programMedian / plainMedian : 0.0,
            minimum(plain.ms) > 0 ? minimum(program.ms) / minimum(plain.ms) : 0.0,
            plain.failed ? "(THE PLAIN STATEMENT FAILED)"
                : sameRows ? "(its rows are the program's)"
                           : "(ITS ROWS DIFFER from the program's)");
        if (withBaseline)
            std::printf("  %-28s   baseline/plain %5.2fx (min %5.2fx)\n", "",
                plainMedian > 0 ? median(baseline.ms) / plainMedian : 0.0,
                minimum(plain.ms) > 0 ? minimum(baseline.ms) / minimum(plain.ms) : 0.0);
    }
    if (withBaseline) {
        const double baselineMedian = median(baseline.ms);
        QFile baselineSaved(csvFile(home, "baseline"));
        const bool equal = baselineSaved.open(QIODevice::ReadOnly) && baselineSaved.readAll() == savedBytes;
        std::printf("  %-28s   baseline %8.1f ms (min %8.1f), cpu %8.1f ms (min %8.1f), peak %lld MB  "
                    "ratio to sqlite3 %5.2fx (min %5.2fx)  program/baseline %5.2fx  %s\n",
            "", baselineMedian, minimum(baseline.ms), median(baseline.cpuMs), minimum(baseline.cpuMs),
            baseline.peakKb / 1024, bareMedian > 0 ? baselineMedian / bareMedian : 0.0,
            minimum(bare.ms) > 0 ? minimum(baseline.ms) / minimum(bare.ms) : 0.0,
            baselineMedian > 0 ? programMedian / baselineMedian : 0.0,
            baseline.failed ? "(THE BASELINE FAILED)"
                : equal     ? "(its file is the program's, byte for byte)"
                            : "(ITS FILE DIFFERS from the program's)");
    }
    std::printf("  %-28s   csv: program %lld rows %lld kB, peak %lld MB (%.1fx the file)  sqlite3 %lld rows "
                "%lld kB, peak %lld MB  %s\n",
        "", programFile.rows, programFile.bytes / 1024, program.peakKb / 1024,
        programFile.bytes ? program.peakKb * 1024.0 / double(programFile.bytes) : 0.0, bareFile.rows,
        bareFile.bytes / 1024, bare.peakKb / 1024,
        same ? "(file as the in-process CSV)" : "(FILE DIFFERS from the in-process CSV)");
    if (sameFiles) {
        QFile bareSaved(csvFile(home, "sqlite3"));
        const bool equal = bareSaved.open(QIODevice::ReadOnly) && bareSaved.readAll() == savedBytes;
        std::printf("  %-28s   %s\n", "",
            equal ? "sqlite3's file is the program's, byte for byte"
                  : "SQLITE3'S FILE DIFFERS from the program's");
    }
    if (!same) {
        qsizetype at = 0;
        while (at < savedBytes.size() && at < inProcessCsv.size() && savedBytes.at(at) == inProcessCsv.at(at))
            ++at;
        std::printf("  %-28s   first difference at byte %lld: file \"%s\", in process \"%s\"\n", "",
            qint64(at),
            savedBytes.mid(std::max<qsizetype>(0, at - 40), 80).toPercentEncoding(" ,\"").constData(),
            inProcessCsv.mid(std::max<qsizetype>(0, at - 40), 80).toPercentEncoding(" ,\"").constData());
    }
}

// --- cases -------------------------------------------------------------------

struct tCase
{
    QString name;
    // The report, initialised and prepared.
    std::function<vxRankingStandardReport *()> make;
    // How the scheduling file names it.
    tReportId id;
    // The sqlite3 side's statements, when they are not the report's own;
    // they write the program's file, byte for byte.
    std::function<QString(vxRankingStandardReport &)> bareScript;
    // A plain statement of the same rows, which sqlite3 -csv prints as it
    // prints any rows (a second sqlite3 side; its rows are checked).
    std::function<QString(vxRankingStandardReport &)> plainScript;
};

// The hand-written Position Change statement's columns in any dialect: the
// headings as the report prints them (dates in the C locale) and a cell per
// key and date, each quoted by quoted.
void positionChangeColumns(const std::function<QString(const QString &)> &quoted, const QStringList &dates,
    QStringList &headings, QStringList &cells)
{
    headings = QStringList { QStringLiteral("\"Keyword\""), QStringLiteral("\"Engine\""),
        QStringLiteral("\"Title\"") };
    cells = QStringList { quoted(QStringLiteral("rk.keyword")), quoted(QStringLiteral("se.name")),
        quoted(QStringLiteral("ri.item_title")) };
    for (const QString &date : dates) {
        const QDateTime day(QDate::fromString(date, Qt::ISODate), QTime(0, 0));
        headings << QLatin1Char('"') + QLocale::c().toString(day, QLocale::ShortFormat) + QLatin1Char('"');
        cells << quoted(QStringLiteral("COALESCE(MIN(CASE WHEN substr(r.started, 1, 10) = '%1' "
                                       "THEN ri.item_rank END), 0)")
                            .arg(date));
    }
}

// Its FROM, WHERE, GROUP BY and the start of its ORDER BY, the same in every dialect.
QString positionChangeFrom()
{
    return QStringLiteral("\nFROM result_items ri, se, ranking_keywords rk, rankings r\n"
                          "WHERE ri.item_host IN (SELECT u.name FROM urls_link l, urls u WHERE l.url_id = "
                          "u.url_id AND l.category_id IN (1)) AND ri.set_type IN (0) AND ri.engine_id = "
                          "se.engine_id AND ri.ranking_keyword_id = rk.ranking_keyword_id AND ri.ranking_id = "
                          "r.ranking_id AND se.engine_type IN (0,3,5,99)\n"
                          "GROUP BY rk.keyword, se.name, ri.item_title\n"
                          "ORDER BY lower(rk.keyword), lower(se.name), lower(ri.item_title)");
}

// Position Change written by hand: one grouped statement with a column per
// ranking date, its CSV made as the report prints it (headings, every value
// quoted, CRLF).
QStringList positionChangeDates()
{
    QStringList dates;
    vxDatabaseLocker locker;
    QSqlQuery query(*locker.database());
    query.exec(QStringLiteral("SELECT DISTINCT substr(started, 1, 10) FROM rankings ORDER BY 1"));
    while (query.next())
        dates << query.value(0).toString();
    return dates;
}

QString positionChangeScript(vxRankingStandardReport &)
{
    const QStringList dates = positionChangeDates();
    QStringList headings;
    QStringList cells;
    positionChangeColumns(
        [](const QString &expression) {
            return QStringLiteral("'\"' || replace(%1, '\"', '\"\"') || '\"'").arg(expression);
        },
        dates, headings, cells);
    return QStringLiteral(".headers off\n.mode list\n.separator \",\" \"\\r\\n\"\n")
        + QStringLiteral("SELECT '%1';\n").arg(headings.join(QLatin1Char(','))) + QStringLiteral("SELECT ")
        + cells.join(QStringLiteral(" || ',' || ")) + positionChangeFrom() + QStringLiteral(";\n");
}

// The same grouped statement as it is, its columns named as the report heads
// them: sqlite3 -csv prints its rows (quoting only what needs it) with the
// report's headings.
QString positionChangePlainScript(vxRankingStandardReport &)
{
    QStringList headings;
    QStringList cells;
    positionChangeColumns([](const QString &expression) { return expression; }, positionChangeDates(), headings,
        cells);
    for (qsizetype i = 0; i < cells.size(); ++i)
        cells[i] += QStringLiteral(" AS ") + headings.at(i);
    return QStringLiteral("SELECT ") + cells.join(QStringLiteral(", ")) + positionChangeFrom() + QStringLiteral(";\n");
}

// The report make() gives, stored in the project as the custom report
// title (an earlier copy replaced), so the program can run it unattended.
tCase storedCase(
    const QString &name, const QString &title, const std::function<vxRankingStandardReport *()> &make)
{
    tCase c { name, make, {}, {}, {} };
    {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        query.prepare(QStringLiteral("DELETE FROM rk_custom_reports WHERE name=?"));
        query.addBindValue(title);
        query.exec();
    }
    std::unique_ptr<vxRankingStandardReport> report(make());
    QString error;
    if (!vxReportBuilder::insertCustomReport(report.get(), &error))
        std::printf("  %s: not stored as a custom report: %s\n", qUtf8Printable(name), qUtf8Printable(error));
    c.id = { 1, report->id(), report->customReportId() };
    return c;
}

// A definition stored as a custom report of the Position Summary (with its
// default filters), so the program can run it unattended. Earlier copies of
// the benchmark's reports are replaced.
tCase definitionCase(const char *name, const crPositionSummary &rc, bool everyHost = false)
{
    const QString title = QStringLiteral("bench ") + QString::fromLatin1(name);
    const auto make = [rc, everyHost, title]() -> vxRankingStandardReport * {
        auto *report = static_cast<vxRankingStandardReport *>(vxRankingReportFactory().create(1, 1));
        report->setReportColumnsXml(rc.toString());
        crReportSettings settings = report->settings();
        settings._Name = title;
        report->setSettings(settings);
        if (everyHost) {
            crReportFilters filters = report->filters();
            filters.crDomains.crCategories.clear();
            report->setFilters(filters);
        }
        report->prepare();
        return report;
    };
    return storedCase(QString::fromLatin1(name), title, make);
}

// Stock Position Change with a row limit above its rows, stored as a custom
// report of it: the same rows, which the program builds through its work
// table (the one-statement pivot takes no limit).
tCase limitedPositionChangeCase()
{
    constexpr int kAboveTheRows = 10000000;
    const QString title = QStringLiteral("bench Position Change, row limit");
    const auto make = [title]() -> vxRankingStandardReport * {
        auto *report = static_cast<vxRankingStandardReport *>(vxRankingReportFactory().create(1, 12));
        crReportSettings settings = report->settings();
        settings._Name = title;
        settings._LimitResults = kAboveTheRows;
        report->setSettings(settings);
        report->prepare();
        return report;
    };
    return storedCase(QStringLiteral("Position Change, row limit"), title, make);
}

// A stock report as the Run Reports task gets it from the factory.
tCase stockCase(int kind, int id)
{
    std::unique_ptr<vxReportBuilder> probe(vxRankingReportFactory().create(kind, id));
    return { QStringLiteral("stock ") + probe->name(),
        [kind, id]() {
            return static_cast<vxRankingStandardReport *>(vxRankingReportFactory().create(kind, id));
        },
        { kind, id, 0 }, {}, {} };
}

// The statements on one line, their middle left out when long.
QString shortened(const QString &sql)
{
    constexpr qsizetype kHead = 700;
    constexpr qsizetype kTail = 300;
    const QString line = sql.simplified();
    if (line.size() <= kHead + kTail + 40)
        return line;
    return line.left(kHead) + QStringLiteral(" [... %1 characters ...] ").arg(line.size() - kHead - kTail)
        + line.right(kTail);
}

// Which way a cross-tab run went, from its statements: the work table's
// columns are its distinct pivot values.
const char *crosstabPath(vxRankingStandardReport &report)
{
    const QString log = report.sqlLog();
    const QString distinct = report.distinctValuesStatement(QStringLiteral("xtab"));
    if (log.contains(distinct.left(distinct.indexOf(QLatin1String(" FROM ")) + 6)))
        return log.contains(QLatin1String("COUNT(*) - COUNT("))
            ? "work-table (the one-statement pivot declined)"
            : "work-table";
    return log.contains(QLatin1String("INSERT INTO"))
        ? "one-statement pivot (with the zero rows of some keys)"
        : "one-statement pivot";
}

void measure(const tCase &c, const QString &file)
{
    std::unique_ptr<vxRankingStandardReport> made(c.make());
    const QString sql = c.bareScript ? c.bareScript(*made) : script(*made);
    if (qEnvironmentVariableIsSet("BENCH_SCRIPT")) {
        std::printf("-- %s\n%s\n", qUtf8Printable(c.name), qUtf8Printable(sql));
        return;
    }
    std::printf("  %-28s baseline (sqlite3): %s\n", qUtf8Printable(c.name), qUtf8Printable(shortened(sql)));

    // In process: the best build of the rounds; the longest lock hold seen.
    // Each round a fresh report, the previous one and its tree gone first, so
    // the heap after the build holds this tree alone.
    double buildMs = 1e12;
    double lockMs = 0;
    qint64 treeKb = 0;
    qint64 peakKb = 0;
    for (int round = 0; round < rounds(); ++round) {
        made.reset();
        made.reset(c.make());
        settleMemory();
        const qint64 rssBefore = statusKb("VmRSS:");
        const qint64 heapBefore = heapBytes();
        std::optional<tLockProbe> probe;
        if (!qEnvironmentVariableIsSet("BENCH_NO_PROBE"))
            probe.emplace();
        QElapsedTimer timer;
        timer.start();
        made->setStale(true);
        made->prepare();
        const bool ok = made->generateReport();
        const double ms = msSince(timer);
        if (probe)
            probe->finish();
        const double held = probe ? probe->longestMs() : 0.0;
        probe.reset();
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("    round %d: build %.1f ms, lock %.1f ms\n", round, ms, held);
        buildMs = std::min(buildMs, ms);
        lockMs = std::max(lockMs, held);
        if (!ok || made->runFailed())
            std::printf(
                "  %s: the run failed: %s\n", qUtf8Printable(c.name), qUtf8Printable(made->failureText()));
        // The last round's: the first one also holds what the process keeps from its first run.
        peakKb = statusKb("VmHWM:") - rssBefore;
        QThreadPool::globalInstance()->waitForDone(); // the statement's rows are freed on a worker
        treeKb = (heapBytes() - heapBefore) / 1024;
    }
    vxRankingStandardReport &report = *made;
    QElapsedTimer timer;
    timer.start();
    report.printReport(1);
    const double htmlMs = msSince(timer);
    const qint64 htmlBytes = report.output().toUtf8().size();
    timer.restart();
    report.printReport(2);
    const double csvMs = msSince(timer);
    const QByteArray csv = report.output().toUtf8();
    if (qEnvironmentVariableIsSet("BENCH_CSV")) {
        QFile out(qEnvironmentVariable("BENCH_CSV"));
        if (out.open(QIODevice::WriteOnly))
            out.write(csv);
    }
    const int rows = treeRows(report);
    if (report.type() == 1)
        std::printf("  %-28s path: %s\n", qUtf8Printable(c.name), crosstabPath(report));
    std::printf("  %-28s rows %8d  build %9.1f ms  lock %8.1f ms  rich text %8.1f ms (%lld kB)  csv %7.1f ms "
                "(%lld kB)  tree %7lld kB (%.0f B/row)  build peak +%lld kB\n",
        qUtf8Printable(c.name), rows, buildMs, lockMs, htmlMs, htmlBytes / 1024, csvMs,
        qint64(csv.size()) / 1024, treeKb, rows ? treeKb * 1024.0 / rows : 0.0, peakKb);
    // The program's process needs the memory more than this one's tree.
    made.reset(c.make());
    settleMemory();
    if (!qEnvironmentVariableIsSet("BENCH_NO_E2E"))
        endToEnd(c.name, file, c.id, sql, csv, bool(c.bareScript), c.plainScript ? c.plainScript(*made) : QString());
    timer.restart();
    const qint64 estimate = made->estimatedRecordCount();
    std::printf("  %-28s estimate %lld in %.1f ms\n", "", estimate, msSince(timer));
    if (made->type() == 1) {
        const QString table = QStringLiteral("xtab");
        explain(made->insertSelectStatement(table));
    } else {
        explain(made->statement());
    }
}

// The generated project copied to a part file, changed by edit on a SQLite
// connection to it, and renamed to copy only when edit succeeded; the part
// file is removed otherwise.
bool editedCopy(const QString &generated, const QString &copy, QString *error,
    const std::function<bool(QSqlDatabase &, QString *)> &edit)
{
    const QString part = copy + QStringLiteral(".part");
    const QString connection = QStringLiteral("editedcopy");
    QFile::remove(part);
    if (!QFile::copy(generated, part))
        return *error = QStringLiteral("%1 could not be copied").arg(generated), false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(part);
        ok = db.open() ? edit(db, error) : (*error = db.lastError().text(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok && !QFile::rename(part, copy))
        ok = false, *error = QStringLiteral("%1 could not be written").arg(copy);
    if (!ok)
        QFile::remove(part);
    return ok;
}

// A copy of the generated project with one title changed: a natural result
// of the project's domain in the first ranking takes the title of another
// one of its keyword and engine there, in capitals. Its row has data on the
// first date alone, so it comes before the other title's row either way, and
// the hand-written statement still gives the program's file.
bool caseDifferingCopy(const QString &generated, const QString &copy, QString *error)
{
    return editedCopy(generated, copy, error, [](QSqlDatabase &db, QString *error) {
        QSqlQuery query(db);
        bool ok = query.exec(QStringLiteral(
                      "SELECT b.rowid, a.item_title FROM result_items a, result_items b WHERE a.ranking_id = 1 "
                      "AND b.ranking_id = 1 AND a.engine_id = b.engine_id AND a.ranking_keyword_id = "
                      "b.ranking_keyword_id AND a.set_type = 0 AND b.set_type = 0 AND a.item_host = "
                      "'example.com' AND b.item_host = 'example.com' AND a.rowid < b.rowid ORDER BY a.rowid "
                      "LIMIT 1"))
            && query.next();
        if (ok) {
            const qint64 row = query.value(0).toLongLong();
            const QString title = query.value(1).toString().toUpper();
            QSqlQuery update(db);
            ok = update.prepare(QStringLiteral("UPDATE result_items SET item_title = ? WHERE rowid = ?"));
            update.addBindValue(title);
            update.addBindValue(row);
            ok = ok && update.exec() && update.numRowsAffected() == 1;
            if (ok)
                std::printf("case-differing copy: result item %lld is now titled \"%s\"\n", row,
                    qUtf8Printable(title));
        }
        if (!ok)
            *error = QStringLiteral("the case-differing copy failed: ") + query.lastError().text();
        return ok;
    });
}

// A copy of the generated project whose result titles run past 255
// characters, as titles of outside pages can: 55% of the result items are
// on the project's domain (about 50,000 natural ones on tier S, the rows of
// stock Position Change), and each title is its own one, a filler, and one
// of 40 endings drawn per item, so that about 9 in 10 of them are distinct
// and the titles of a keyword's result differ only past their 255th
// character. Prints the shape it made.
bool longTitlesCopy(const QString &generated, const QString &copy, QString *error)
{
    QString filler;
    while (filler.size() < 231)
        filler += QStringLiteral("a long title of a result page that goes on and on ");
    filler.truncate(231);
    return editedCopy(generated, copy, error, [&filler](QSqlDatabase &db, QString *error) {
        QSqlQuery query(db);
        const bool ok = query.exec(QStringLiteral(
                            "UPDATE result_items SET item_host = 'example.com', item_url = replace(item_url, "
                            "'http://' || item_host || '/', 'http://example.com/') WHERE rowid % 20 < 11"))
            && query.prepare(QStringLiteral(
                "UPDATE result_items SET item_title = item_title || ', ' || ? || ', variant ' || "
                "(((rowid * 1103515245 + 12345) / 65536) % 40)"))
            && (query.addBindValue(filler), query.exec())
            && query.exec(QStringLiteral(
                "SELECT COUNT(*), COUNT(DISTINCT item_title), AVG(length(item_title)), COUNT(DISTINCT "
                "substr(item_title, 1, 255)) FROM result_items WHERE item_host = 'example.com' AND set_type "
                "= 0"))
            && query.next();
        if (ok)
            std::printf("long-titles copy: %lld natural result items of the project's domain, %lld distinct "
                        "titles of %.1f characters on average, %lld distinct in their first 255\n",
                query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toDouble(),
                query.value(3).toLongLong());
        else
            *error = QStringLiteral("the long-titles copy failed: ") + query.lastError().text();
        return ok;
    });
}

// --- Position Change on a server project ---------------------------------------

// The generated project's rows copied into the fresh server project, table
// by table in batches, the columns both have; the rows the schema scripts
// put in are replaced.
bool copyToServer(const QString &file, tRkProject &project, QString *error)
{
    const QString connection = QStringLiteral("benchcopy");
    bool ok = true;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        source.setDatabaseName(file);
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QStringList tables;
        QSqlQuery list(source);
        if (!source.open()
            || !list.exec(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
            *error = file + QStringLiteral(": ") + source.lastError().text();
            ok = false;
        }
        while (ok && list.next())
            tables << list.value(0).toString();
        vxDatabaseLocker locker;
        QSqlDatabase &db = *locker.database();
        for (const QString &table : std::as_const(tables)) {
            const QSqlRecord target = db.record(table);
            if (!ok || target.isEmpty())
                continue;
            const QSqlRecord from = source.record(table);
            QStringList columns;
            for (int i = 0; i < from.count(); ++i)
                if (target.contains(from.fieldName(i)))
                    columns << from.fieldName(i);
            const int width = int(columns.size());
            // A statement of many rows: a round trip per row would take longer than the runs.
            const int perStatement = std::max(1, 20000 / width);
            const QString row = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QStringLiteral(", "))
                + QLatin1Char(')');
            const auto insertOf = [&](qsizetype rows) {
                return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES ") + QStringList(rows, row).join(QStringLiteral(", "));
            };
            QVariantList batch;
            const auto flush = [&](QSqlQuery &insert) {
                for (int i = 0; i < batch.size(); ++i)
                    insert.bindValue(i, batch.at(i));
                const bool done = insert.exec();
                if (!done)
                    *error = table + QStringLiteral(": ") + insert.lastError().text();
                batch.clear();
                return done;
            };
            QSqlQuery clear(db);
            QSqlQuery read(source);
            read.setForwardOnly(true);
            QSqlQuery full(db);
            ok = db.transaction() && clear.exec(QStringLiteral("DELETE FROM ") + table)
                && read.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                    + table)
                && full.prepare(insertOf(perStatement));
            if (!ok)
                *error = table + QStringLiteral(": ") + clear.lastError().text() + read.lastError().text()
                    + full.lastError().text();
            while (ok && read.next()) {
                for (int i = 0; i < width; ++i)
                    batch << (read.isNull(i) ? QVariant() : read.value(i));
                if (batch.size() == qsizetype(perStatement) * width)
                    ok = flush(full);
            }
            if (ok && !batch.isEmpty()) {
                QSqlQuery rest(db);
                ok = rest.prepare(insertOf(batch.size() / width)) && flush(rest);
            }
            if (ok && !db.commit()) {
                *error = table + QStringLiteral(": ") + db.lastError().text();
                ok = false;
            }
            if (!ok)
                db.rollback();
        }
        // Serial columns go on after the copied ids.
        if (ok && project.backend() == QLatin1String("postgresql")) {
            QSqlQuery serials(db);
            serials.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns WHERE "
                                        "table_schema = 'public' AND column_default LIKE 'nextval%'"));
            QList<QPair<QString, QString>> found;
            while (serials.next())
                found << qMakePair(serials.value(0).toString(), serials.value(1).toString());
            for (const auto &[table, column] : std::as_const(found)) {
                QSqlQuery next(db);
                next.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE((SELECT "
                                         "MAX(%2) FROM %1), 0) + 1, false)")
                              .arg(table, column));
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Position Change written by hand for psql (-A -t) or mariadb (--batch
// --raw): positionChangeScript's statement in the dialect, each line one
// value ending in a carriage return; keys that sort alike in the order of
// their exact texts, as the program reads them on a server.
QString serverPositionChangeScript(bool postgres, const QStringList &dates)
{
    const auto quoted = [postgres](const QString &expression) {
        return (postgres ? QStringLiteral("'\"' || replace(CAST(%1 AS TEXT), '\"', '\"\"') || '\"'")
                         : QStringLiteral("CONCAT('\"', REPLACE(CAST(%1 AS CHAR), '\"', '\"\"'), '\"')"))
            .arg(expression);
    };
    const QString cr = postgres ? QStringLiteral("chr(13)") : QStringLiteral("CHAR(13 USING utf8mb4)");
    QStringList headings;
    QStringList cells;
    positionChangeColumns(quoted, dates, headings, cells);
    const QString heading = QLatin1Char('\'') + headings.join(QLatin1Char(',')) + QLatin1Char('\'');
    const QString line = postgres ? cells.join(QStringLiteral(" || ',' || ")) + QStringLiteral(" || ") + cr
                                  : QStringLiteral("CONCAT(") + cells.join(QStringLiteral(", ',', "))
            + QStringLiteral(", ") + cr + QLatin1Char(')');
    return QStringLiteral("SELECT ")
        + (postgres ? heading + QStringLiteral(" || ") + cr
                    : QStringLiteral("CONCAT(") + heading + QStringLiteral(", ") + cr + QLatin1Char(')'))
        + QStringLiteral(";\nSELECT ") + line + positionChangeFrom()
        + QStringLiteral(", rk.keyword, se.name, ri.item_title;\n");
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
}

// A server case end to end: per round a fresh program process against a
// fresh client process running sql; median and min of the rounds, the
// program's file checked against the in-process CSV, the client's file and
// the SQLite project's (when given).
int serverEndToEnd(const tCase &c, bool postgres, const vxProject &server, const QString &sql,
    const QByteArray &csv, const QByteArray &sqliteCsv)
{
    tProgramHome home;
    QStringList environment = home.environmentList();
    environment << QStringLiteral("CV_REPORTRUN_PASSWORD=") + server.password()
                << QStringLiteral("PGPASSWORD=") + server.password();
    const QString scriptFile = home.path(QStringLiteral("script.sql"));
    QFile script(scriptFile);
    if (!script.open(QIODevice::WriteOnly) || script.write(sql.toUtf8()) < 0) {
        std::printf("  the script could not be written\n");
        return 1;
    }
    script.close();
    // BENCH_BASELINE names a build's corvelle; on PostgreSQL its cvreportrun stands in.
    QString baselineProgram = qEnvironmentVariable("BENCH_BASELINE");
    if (postgres && !baselineProgram.isEmpty())
        baselineProgram = QFileInfo(baselineProgram).absolutePath()
            + QStringLiteral("/../tests/unattended/tst_autoreports/cvreportrun");
    const bool withBaseline = !baselineProgram.isEmpty();
    // Where a side's program saves its file.
    const auto savedFile = [&](const char *side) {
        return postgres ? home.path(QStringLiteral("%1/change.csv").arg(QLatin1String(side))) : csvFile(home, side);
    };
    for (const char *side : { "program", "baseline" }) {
        QDir().mkpath(home.path(QLatin1String(side)));
        if (!postgres && !writeSchedule(home, QString(), c.id, side, &server)) {
            std::printf("  the scheduling file could not be written\n");
            return 1;
        }
    }
    const QString clientFile = csvFile(home, "client");
    const QString client = postgres ? QStringLiteral("/usr/bin/psql") : QStringLiteral("/usr/bin/mariadb");
    const QStringList clientArguments = postgres
        ? QStringList { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
              QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), server.host(),
              QStringLiteral("-p"), server.port(), QStringLiteral("-U"), server.user(), QStringLiteral("-d"),
              server.database() }
        : QStringList { QStringLiteral("--no-defaults"), QStringLiteral("--batch"), QStringLiteral("--raw"),
              QStringLiteral("--skip-column-names"), QStringLiteral("-h"), server.host(), QStringLiteral("-P"),
              server.port(), QStringLiteral("-u"), server.user(), QStringLiteral("--password=") + server.password(),
              server.database() };
    tSide program, bare, baseline;
    const auto runProgram = [&](const QString &path, const char *side, tSide &into, bool counted) {
        QFile::remove(savedFile(side));
        QStringList arguments { QStringLiteral("-auto"), scheduleFile(home, side) };
        if (postgres) {
            arguments = QStringList { server.driver(), server.database(), server.user(), server.host(),
                server.port(), home.path(QStringLiteral("%1/auto.log").arg(QLatin1String(side))) };
            // cvreportrun takes a custom report of Position Change by its id.
            if (c.id.custom != 0)
                arguments << QString::number(c.id.custom);
        }
        const tChild run = runChild(path, arguments, environment, home.path(QString()), QString(), QString(),
            home.path(QStringLiteral("%1.err").arg(QLatin1String(side))));
        if (!run.finished || run.exitCode != 0 || !QFile::exists(savedFile(side)))
            into.failed = true;
        if (counted)
            into.add(run);
    };
    const QString programPath
        = postgres ? QStringLiteral(CV_REPORTRUN_PATH) : QStringLiteral(CORVELLE_BIN_DIR "/corvelle");
    const auto once = [&](bool counted) {
        runProgram(programPath, "program", program, counted);
        if (withBaseline)
            runProgram(baselineProgram, "baseline", baseline, counted);
        const tChild run = runChild(client, clientArguments, environment, home.path(QString()), scriptFile,
            clientFile, home.path(QStringLiteral("client.err")));
        if (!run.finished || run.exitCode != 0)
            bare.failed = true;
        if (counted)
            bare.add(run);
    };
    const QString loadBefore = loadAverage();
    once(false);
    for (int round = 0; round < rounds() && !program.failed && !bare.failed && !baseline.failed; ++round)
        once(true);
    const QString loadAfter = loadAverage();
    for (const char *side : { "program", "baseline", "client" }) {
        const tSide &failed = qstrcmp(side, "program") == 0 ? program : qstrcmp(side, "client") == 0 ? bare : baseline;
        if (!failed.failed)
            continue;
        QFile log(qstrcmp(side, "client") == 0 ? home.path(QStringLiteral("client.err"))
                : postgres ? home.path(QStringLiteral("%1/auto.log").arg(QLatin1String(side)))
                           : home.path(QStringLiteral("auto.log")));
        log.open(QIODevice::ReadOnly);
        std::printf("  %-28s the %s side failed; its log ends:\n%s\n", "", side, log.readAll().right(600).constData());
    }
    QFile saved(savedFile("program"));
    const QByteArray savedBytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    QFile clientSaved(clientFile);
    const QByteArray clientBytes = clientSaved.open(QIODevice::ReadOnly) ? clientSaved.readAll() : QByteArray();
    const double programMedian = median(program.ms);
    const double bareMedian = median(bare.ms);
    const char *clientName = postgres ? "psql" : "mariadb";
    const QString name = c.name;
    std::printf("  %-28s end to end: program %8.1f ms (min %8.1f)  %s %8.1f ms (min %8.1f)  "
                "ratio %5.2fx (min %5.2fx)\n",
        qUtf8Printable(name), programMedian, minimum(program.ms), clientName, bareMedian, minimum(bare.ms),
        bareMedian > 0 ? programMedian / bareMedian : 0.0,
        minimum(bare.ms) > 0 ? minimum(program.ms) / minimum(bare.ms) : 0.0);
    std::printf("  %-28s   cpu: program %8.1f ms (min %8.1f)  %s %8.1f ms (min %8.1f)\n", "",
        median(program.cpuMs), minimum(program.cpuMs), clientName, median(bare.cpuMs), minimum(bare.cpuMs));
    if (withBaseline) {
        const double baselineMedian = median(baseline.ms);
        QFile baselineSaved(savedFile("baseline"));
        const bool equal = baselineSaved.open(QIODevice::ReadOnly) && baselineSaved.readAll() == savedBytes;
        std::printf("  %-28s   baseline %8.1f ms (min %8.1f), cpu %8.1f ms (min %8.1f), peak %lld MB  "
                    "ratio to %s %5.2fx (min %5.2fx)  program/baseline %5.2fx  %s\n",
            "", baselineMedian, minimum(baseline.ms), median(baseline.cpuMs), minimum(baseline.cpuMs),
            baseline.peakKb / 1024, clientName, bareMedian > 0 ? baselineMedian / bareMedian : 0.0,
            minimum(bare.ms) > 0 ? minimum(baseline.ms) / minimum(bare.ms) : 0.0,
            baselineMedian > 0 ? programMedian / baselineMedian : 0.0,
            baseline.failed ? "(THE BASELINE FAILED)"
                : equal     ? "(its file is the program's, byte for byte)"
                            : "(ITS FILE DIFFERS from the program's)");
    }
    const tFileShape programShape = shapeOf(savedFile("program"));
    const tFileShape clientShape = shapeOf(clientFile);
    std::printf("  %-28s   csv: program %lld rows %lld kB, peak %lld MB  %s %lld rows %lld kB, peak %lld MB  %s\n",
        "", programShape.rows, programShape.bytes / 1024, program.peakKb / 1024, clientName, clientShape.rows,
        clientShape.bytes / 1024, bare.peakKb / 1024,
        savedBytes == csv ? "(file as the in-process CSV)" : "(FILE DIFFERS from the in-process CSV)");
    std::printf("  %-28s   %s's file %s\n", "", clientName,
        clientBytes == savedBytes ? "is the program's, byte for byte" : "DIFFERS FROM THE PROGRAM'S");
    if (!sqliteCsv.isEmpty())
        std::printf("  %-28s   the program's file %s\n", "",
            savedBytes == sqliteCsv ? "is the SQLite project's, byte for byte"
                                    : "DIFFERS FROM THE SQLITE PROJECT'S");
    std::printf("  %-28s   rounds %d, load average before %s, after %s\n", "", int(program.ms.size()),
        qUtf8Printable(loadBefore), qUtf8Printable(loadAfter));
    if (qEnvironmentVariableIsSet("BENCH_KEEP_HOME")) {
        home.keep();
        std::printf("  %-28s home %s\n", "", qUtf8Printable(home.path(QString())));
    }
    return program.failed || bare.failed || clientBytes != savedBytes
            || (!sqliteCsv.isEmpty() && savedBytes != sqliteCsv)
        ? 1
        : 0;
}

// Stock Position Change of the generated project copied into a fresh
// database of the test server, and the same report with a row limit above
// its rows (which the program builds through its work table): per case a
// fresh program process (corvelle -auto on MariaDB; on PostgreSQL, which the
// auto mode does not open, cvreportrun, the same batch report in a process
// of its own) against a fresh psql or mariadb client running the
// hand-written statement, alternating; each file is checked against the
// client's and against the program's file of the SQLite project (sqliteCsv,
// when given). The database is dropped at the end.
int serverPositionChange(
    const QString &backend, const QString &file, const QString &only, const QByteArray &sqliteCsv)
{
    const bool postgres = backend == QLatin1String("postgresql");
    QTemporaryDir folder;
    tRkProject project;
    QElapsedTimer timer;
    timer.start();
    if (!project.open(backend, folder.path())) {
        std::printf("%s: %s\n", qUtf8Printable(backend),
            qUtf8Printable(project.skipReason().isEmpty() ? project.error() : project.skipReason()));
        return 1;
    }
    QString error;
    if (!copyToServer(file, project, &error)) {
        std::printf("%s: the copy failed: %s\n", qUtf8Printable(backend), qUtf8Printable(error));
        return 1;
    }
    const vxProject server = currentProject;
    std::printf("%s: %s copied into database %s in %.1f s (%s result items)\n", qUtf8Printable(backend),
        qUtf8Printable(QFileInfo(file).fileName()), qUtf8Printable(server.database()),
        timer.elapsed() / 1000.0,
        qUtf8Printable(project.scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toString()));
    const QStringList dates
        = project.rows(QStringLiteral("SELECT DISTINCT substr(started, 1, 10) FROM rankings ORDER BY 1"));
    const QString sql = serverPositionChangeScript(postgres, dates);

    // The auto mode brings the engine table in step with the engine pack
    // (openInProgram); cvreportrun leaves it.
    tProgramHome opener;
    const auto openProject = [&opener] {
        return runChild(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"),
            { QStringLiteral("-auto"), opener.path(QStringLiteral("schedule.xml")) },
            opener.environmentList(), opener.path(QString()), QString(), QString(), QString());
    };
    tChild openedAlone;
    if (!postgres
        && (!writeSchedule(opener, QString(), std::nullopt, "program", &server)
            || !(openedAlone = openProject()).finished))
        std::printf("the program did not open the project\n");

    QList<tCase> cases { stockCase(1, 12), limitedPositionChangeCase() };
    int failures = 0;
    for (const tCase &c : std::as_const(cases)) {
        if (!only.isEmpty() && !c.name.startsWith(only))
            continue;
        std::printf("  %-28s baseline (%s): %s\n", qUtf8Printable(c.name), postgres ? "psql" : "mariadb",
            qUtf8Printable(shortened(sql)));
        // In process once: which way the program goes, and the file it must save.
        QByteArray csv;
        {
            std::unique_ptr<vxRankingStandardReport> report(c.make());
            report->prepare();
            // A second process opens the project a second into the run, as one
            // more window or scheduled run would (the auto mode opens MariaDB
            // projects only).
            std::thread second;
            std::atomic<bool> running { true };
            if (openedAlone.finished)
                second = std::thread([&] {
                    QThread::msleep(1000);
                    const tChild opened = openProject();
                    std::printf("  %-28s a second process, started 1 s into the run, opened the project in "
                                "%.1f ms (exit code %d; %.1f ms alone), %s\n",
                        "", opened.ms, opened.exitCode, openedAlone.ms,
                        running ? "while the run went on" : "the run having ended");
                });
            timer.restart();
            const bool ok = report->generateReport() && !report->runFailed();
            const double buildMs = msSince(timer);
            running = false;
            if (second.joinable())
                second.join();
            report->printReport(2);
            csv = report->output().toUtf8();
            if (qEnvironmentVariableIsSet("BENCH_CSV")) {
                QFile out(qEnvironmentVariable("BENCH_CSV"));
                if (out.open(QIODevice::WriteOnly))
                    out.write(csv);
            }
            std::printf("  %-28s path: %s\n", qUtf8Printable(c.name), crosstabPath(*report));
            std::printf("  %-28s rows %8d  build %9.1f ms (in process)%s\n", qUtf8Printable(c.name),
                treeRows(*report), buildMs, ok ? "" : "  THE RUN FAILED");
            if (!sqliteCsv.isEmpty())
                std::printf("  %-28s   in-process CSV %s\n", "",
                    csv == sqliteCsv ? "is the SQLite project's, byte for byte"
                                     : "DIFFERS FROM THE SQLITE PROJECT'S");
            if (!ok || (!sqliteCsv.isEmpty() && csv != sqliteCsv))
                ++failures;
        }
        settleMemory();
        if (!qEnvironmentVariableIsSet("BENCH_NO_E2E")
            && serverEndToEnd(c, postgres, server, sql, csv, sqliteCsv) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// --- a chart against the same report as columnar --------------------------------

// Position Summary over every host of the latest ranking as a grouped series
// chart (type 2: engines along X, a series per keyword, the rank), or as the
// columnar report it is (type 0). The statement reads every natural result
// of the ranking either way.
crPositionSummary hostChart(int type)
{
    crPositionSummary rc = positionSummary();
    rc._Type = type;
    rc._ChartStyle = 1;
    return rc;
}

// The chart and its columnar twin, each as the window builds it (the best
// build of the rounds and the last one's peak), then end to end: per round a
// fresh corvelle -auto process saving the chart as PNG and one saving the
// columnar report as CSV (printed as it is read), with BENCH_BASELINE that
// build's two as well; median and min time, CPU time and peak memory of each.
void measureChart(const QString &file)
{
    const tCase chart = definitionCase("Position Summary chart, all hosts", hostChart(2), true);
    const tCase columnar = definitionCase("Position Summary, all hosts", hostChart(0), true);
    {
        std::unique_ptr<vxRankingStandardReport> report(chart.make());
        std::printf("  %-28s statement: %s\n", qUtf8Printable(chart.name),
            qUtf8Printable(shortened(report->statement())));
    }
    for (const tCase *c : { &chart, &columnar }) {
        double buildMs = 1e12;
        qint64 peakKb = 0;
        std::unique_ptr<vxRankingStandardReport> made;
        for (int round = 0; round < rounds(); ++round) {
            made.reset();
            made.reset(c->make());
            settleMemory();
            const qint64 rssBefore = statusKb("VmRSS:");
            QElapsedTimer timer;
            timer.start();
            made->setStale(true);
            made->prepare();
            if (!made->generateReport() || made->runFailed())
                std::printf("  %s: the run failed: %s\n", qUtf8Printable(c->name),
                    qUtf8Printable(made->failureText()));
            buildMs = std::min(buildMs, msSince(timer));
            peakKb = statusKb("VmHWM:") - rssBefore;
        }
        if (made->type() == 2)
            std::printf("  %-28s rows %8d  build %9.1f ms (in process)  build peak +%lld kB  chart %d x %d\n",
                qUtf8Printable(c->name), made->chartRecordCount(), buildMs, peakKb, made->chartData().rows(),
                made->chartData().cols());
        else
            std::printf("  %-28s rows %8d  build %9.1f ms (in process)  build peak +%lld kB\n",
                qUtf8Printable(c->name), treeRows(*made), buildMs, peakKb);
    }
    settleMemory();
    if (qEnvironmentVariableIsSet("BENCH_NO_E2E"))
        return;

    tProgramHome home;
    const QString baselineProgram = qEnvironmentVariable("BENCH_BASELINE");
    const bool withBaseline = !baselineProgram.isEmpty();
    struct tChartSide
    {
        const char *side;
        QString program;
        tReportId id;
        const char *format;
        tSide figures;
    };
    QList<tChartSide> sides { { "chart", programPath(), chart.id, "chart", {} },
        { "columnar", programPath(), columnar.id, "csv", {} } };
    if (withBaseline)
        sides << tChartSide { "baseline-chart", baselineProgram, chart.id, "chart", {} }
              << tChartSide { "baseline-columnar", baselineProgram, columnar.id, "csv", {} };
    const auto saved = [&](const tChartSide &side) {
        return qstrcmp(side.format, "chart") == 0 ? pngFile(home, side.side) : csvFile(home, side.side);
    };
    for (const tChartSide &side : std::as_const(sides))
        if (!writeSchedule(home, file, side.id, side.side, nullptr, side.format)) {
            std::printf("  %s: the end-to-end run could not be set up\n", qUtf8Printable(chart.name));
            return;
        }
    const auto once = [&](bool counted) {
        for (tChartSide &side : sides) {
            QFile::remove(saved(side));
            const tChild run
                = runChild(side.program, { QStringLiteral("-auto"), scheduleFile(home, side.side) },
                    home.environmentList(), home.path(QString()), QString(), QString(),
                    home.path(QStringLiteral("%1.err").arg(QLatin1String(side.side))));
            if (!run.finished || run.exitCode != 0 || !QFile::exists(saved(side)))
                side.figures.failed = true;
            if (counted)
                side.figures.add(run);
        }
    };
    const auto failed = [&] {
        return std::any_of(
            sides.cbegin(), sides.cend(), [](const tChartSide &side) { return side.figures.failed; });
    };
    const QString loadBefore = loadAverage();
    once(false);
    for (int round = 0; round < rounds() && !failed(); ++round)
        once(true);
    const QString loadAfter = loadAverage();
    if (failed()) {
        QFile log(home.path(QStringLiteral("auto.log")));
        log.open(QIODevice::ReadOnly);
        std::printf("  %-28s a side failed; the log ends:\n%s\n", "", log.readAll().right(600).constData());
    }
    const auto bytesOf = [](const QString &path) {
        QFile saved(path);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    for (qsizetype i = 0; i < sides.size(); ++i) {
        const tChartSide &side = sides.at(i);
        const tFileShape shape = shapeOf(saved(side));
        QString same;
        if (withBaseline && i < 2)
            same = bytesOf(saved(side)) == bytesOf(saved(sides.at(i + 2)))
                ? QStringLiteral("(its file is the baseline's, byte for byte)")
                : QStringLiteral("(ITS FILE DIFFERS from the baseline's)");
        std::printf("  %-28s end to end %-18s %8.1f ms (min %8.1f), cpu %8.1f ms (min %8.1f), peak %4lld MB, "
                    "file %lld kB%s %s\n",
            qUtf8Printable(chart.name), side.side, median(side.figures.ms), minimum(side.figures.ms),
            median(side.figures.cpuMs), minimum(side.figures.cpuMs), side.figures.peakKb / 1024,
            shape.bytes / 1024,
            qstrcmp(side.format, "csv") == 0 ? qPrintable(QStringLiteral(" (%1 rows)").arg(shape.rows)) : "",
            qUtf8Printable(same));
    }
    const auto peakRatio = [&](int a, int b) {
        return sides.at(b).figures.peakKb > 0
            ? double(sides.at(a).figures.peakKb) / double(sides.at(b).figures.peakKb)
            : 0.0;
    };
    std::printf("  %-28s   peak chart/columnar %5.2fx", "", peakRatio(0, 1));
    if (withBaseline)
        std::printf(", baseline chart/columnar %5.2fx, chart program/baseline %5.2fx", peakRatio(2, 3),
            peakRatio(0, 2));
    std::printf("\n  %-28s   rounds %d, load average before %s, after %s\n", "",
        int(sides.first().figures.ms.size()), qUtf8Printable(loadBefore), qUtf8Printable(loadAfter));
}

// Presses Cancel once pass 2 shows; the time from the press to the end of the run.
void cancelLatency()
{
    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    vxReportBuilder::progressDialog = &dialog;
    // Every host, so that the rows take a while.
    std::unique_ptr<vxReportBuilder> made(vxRankingReportFactory().create(1, 1));
    auto &report = static_cast<vxRankingStandardReport &>(*made);
    crPositionSummary rc = positionSummary();
    rc._Style = 0;
    report.setReportColumnsXml(rc.toString());
    crReportFilters filters = report.filters();
    filters.crDomains.crCategories.clear();
    report.setFilters(filters);
    report.prepare();
    QElapsedTimer pressed;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (pressed.isValid() || dialog.labelText() != QLatin1String("Processing Data (pass 2 of 4)"))
            return;
        if (auto *button = dialog.findChild<QPushButton *>()) {
            pressed.start();
            button->click();
        }
    });
    poll.start();
    QElapsedTimer whole;
    whole.start();
    report.run(1);
    const double wholeMs = msSince(whole);
    if (pressed.isValid()) {
        const double afterPress = msSince(pressed);
        std::printf(
            "  cancel: pressed %.0f ms into the run, the run ended %.1f ms after the press (rows kept: %d)\n",
            wholeMs - afterPress, afterPress, treeRows(report));
    } else {
        std::printf(
            "  cancel: not pressed: pass 2 gave no chance to press it (the run took %.0f ms, %d rows)\n",
            wholeMs, treeRows(report));
    }
    vxReportBuilder::progressReset();
    vxReportBuilder::progressDialog = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program starts.
    vxSqlSession::setUpProcess();
    QApplication application(argc, argv);
    // Each figure as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    char tierName = 'S';
    quint32 seed = 1;
    QStringList indexes;
    QString only;
    bool caseDiffering = false;
    bool longTitles = false;
    QString serverBackend;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("--seed") && !arguments.isEmpty())
            seed = arguments.takeFirst().toUInt();
        else if (argument == QLatin1String("--index") && !arguments.isEmpty())
            indexes << arguments.takeFirst();
        else if (argument == QLatin1String("--only") && !arguments.isEmpty())
            only = arguments.takeFirst();
        else if (argument == QLatin1String("--case-differing"))
            caseDiffering = true;
        else if (argument == QLatin1String("--long-titles"))
            longTitles = true;
        else if (argument == QLatin1String("--server") && !arguments.isEmpty())
            serverBackend = arguments.takeFirst();
        else if (argument == QLatin1String("M") || argument == QLatin1String("S")
            || argument == QLatin1String("L"))
            tierName = argument.at(0).toLatin1();
    }
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "bench_reports: the sql folder is missing\n");
        return 1;
    }
    const tGenTier tier = genTier(tierName);
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString generated
        = data + QStringLiteral("/tier-%1-seed-%2.cvl").arg(QString(QLatin1Char(tier.name)), QString::number(seed));
    if (!QFile::exists(generated)) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!genProject(tier, seed, generated, &error)) {
            std::fprintf(stderr, "bench_reports: %s\n", qUtf8Printable(error));
            return 1;
        }
        std::printf("generated tier %c (%lld result items) in %.1f s\n", tier.name, tier.resultItems(),
            timer.elapsed() / 1000.0);
    }
    if (longTitles && caseDiffering) {
        std::fprintf(stderr, "bench_reports: --long-titles and --case-differing are two projects\n");
        return 1;
    }
    QString file = generated;
    if (longTitles) {
        file = data + QStringLiteral("/tier-%1-seed-%2-long.cvl").arg(QString(QLatin1Char(tier.name)), QString::number(seed));
        QString error;
        if (!QFile::exists(file) && !longTitlesCopy(generated, file, &error)) {
            std::fprintf(stderr, "bench_reports: %s\n", qUtf8Printable(error));
            return 1;
        }
    }
    if (serverBackend == QLatin1String("postgresql") || serverBackend == QLatin1String("mariadb")) {
        std::printf("tier %c%s, load average %s\n", tier.name, longTitles ? " (long titles)" : "",
            qUtf8Printable(loadAverage()));
        // The SQLite project's file of stock Position Change: the rows every server case must give.
        QByteArray sqliteCsv;
        openInProgram(file);
        {
            vxProject project;
            project.setFileDriver();
            project.setDatabase(file);
            currentProject = project;
            databaseLock.addProject(project);
            std::unique_ptr<vxRankingStandardReport> report(
                static_cast<vxRankingStandardReport *>(vxRankingReportFactory().create(1, 12)));
            report->prepare();
            QElapsedTimer timer;
            timer.start();
            if (report->generateReport() && !report->runFailed()) {
                std::printf("sqlite: stock Position Change built in %.1f ms (in process)\n", msSince(timer));
                report->printReport(2);
                sqliteCsv = report->output().toUtf8();
            } else {
                std::printf(
                    "sqlite: stock Position Change failed: %s\n", qUtf8Printable(report->failureText()));
            }
        }
        databaseLock.removeProject();
        currentProject.clear();
        settleMemory();
        return serverPositionChange(serverBackend, file, only, sqliteCsv);
    }
    if (caseDiffering) {
        file = data + QStringLiteral("/tier-%1-seed-%2-case.cvl").arg(QString(QLatin1Char(tier.name)), QString::number(seed));
        QString error;
        if (!QFile::exists(file) && !caseDifferingCopy(generated, file, &error)) {
            std::fprintf(stderr, "bench_reports: %s\n", qUtf8Printable(error));
            return 1;
        }
    }
    if (!indexes.isEmpty()) {
        const QString from = file;
        file = data + QStringLiteral("/trial.cvl");
        QFile::remove(file);
        QFile::copy(from, file);
    }
    if (!qEnvironmentVariableIsSet("BENCH_SCRIPT"))
        openInProgram(file);
    vxProject project;
    project.setFileDriver();
    project.setDatabase(file);
    currentProject = project;
    databaseLock.addProject(project);
    for (const QString &index : std::as_const(indexes)) {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        QElapsedTimer timer;
        timer.start();
        if (!query.exec(index))
            std::printf("index failed: %s\n", qUtf8Printable(query.lastError().text()));
        else
            std::printf("index made in %.0f ms: %s\n", msSince(timer), qUtf8Printable(index));
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);
    std::printf("tier %c (%lld result items), load average %s\n", tier.name, tier.resultItems(),
        loadavg.readAll().trimmed().constData());
    QList<tCase> cases { definitionCase("Position Summary", positionSummary()),
        definitionCase("aggregates", aggregates()),
        definitionCase("cross-tab keyword x engine", crosstab()) };
    // Every host of the latest ranking: the memory per row of a larger tree.
    if (tier.name == 'S')
        cases << definitionCase("Position Summary, all hosts", positionSummary(), true);
    for (int id : { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 }) {
        cases << stockCase(1, id);
        if (id == 12) { // Position Change, then the same with a row limit
            cases.last().bareScript = positionChangeScript, cases.last().plainScript = positionChangePlainScript;
            cases << limitedPositionChangeCase();
            cases.last().bareScript = positionChangeScript,
            cases.last().plainScript = positionChangePlainScript;
        }
    }
    cases << stockCase(2, 100);
    for (const tCase &c : std::as_const(cases))
        if (only.isEmpty() || c.name.startsWith(only))
            measure(c, file);
    if (only.isEmpty() || QStringLiteral("Position Summary chart, all hosts").startsWith(only))
        measureChart(file);
    if (only.isEmpty() || only == QLatin1String("cancel"))
        cancelLatency();
    loadavg.seek(0);
    std::printf("load average at the end %s\n", loadavg.readAll().trimmed().constData());
    databaseLock.removeProject();
    if (!indexes.isEmpty())
        QFile::remove(file);
    return 0;
}
