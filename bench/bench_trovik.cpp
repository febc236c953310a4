// The query program on real pages:
// - Extract/*: the result extraction of one saved result page (Google, Bing)
//   with the shipped definition, in process (vxTrovik::parsePage; DuckDuckGo's
//   definition needs the page numbers of a real run);
// - ParseRun: whole trovik runs with -parse over the three cached Google
//   pages (start-up, three extractions, results file), per run;
// - VersionRun: trovik -version, the cost of starting the program at all;
// - DemoRun: 100 sequential trovik runs against the demo engine on a local
//   server, one result page each, as corvelle starts them (options file);
//   wall time, CPU time and peak memory (wait4) per run.
// Targets: extraction well over 100 pages/s; a demo run under 30 ms and 30 MB.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cvtesthttpserver.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "vxfolders.h"
#include "vxtld.h"
#include "vxtrovik.h"

// POSIX leaves it to the program to declare this variable. serve passes it to posix_spawn, which
// is how trovik gets the XDG folders that main sets before the launcher is forked.
extern char **environ;

namespace {

// Set once in main, before a benchmark runs; dataPath gives wrong paths until then.
QString dataHome;

// Only joins text and creates no folder: "engines/1.edf" becomes
// <dataHome>/Bexmoor/Corvelle/6/engines/1.edf.
QString dataPath(const QString &name)
{
    return dataHome + QStringLiteral("/Bexmoor/Corvelle/6/") + name;
}

// An unreadable file and an empty one both give an empty array, so callers test the result for
// emptiness.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so no tail of a longer old version stays behind.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString samplePage(const char *folder, int page)
{
    return QStringLiteral(CORVELLE_SOURCE_DIR "/tests/trovik/data/serp-samples/%1/test-keyword-page%2.html")
        .arg(QLatin1String(folder))
        .arg(page);
}

// The replacement works on the XML text before it is parsed and changes every occurrence of from.
// A file that can't be read gives an empty text and no error here, so callers compare _EngineID
// with the id they asked for.
seSearchEngine definition(int id, const QString &from = QString(), const QString &to = QString())
{
    QString text = QString::fromUtf8(readFile(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.xml").arg(id)));
    if (id == 100)
        text = QString::fromUtf8(readFile(QStringLiteral(CORVELLE_BIN_DIR "/demo/100.xml")));
    if (!from.isEmpty())
        text.replace(from, to);
    seSearchEngine engine;
    engine.fromString(text);
    return engine;
}

// Sent through a pipe as raw bytes, so it must stay trivially copyable: no strings, containers or
// pointers. An exitCode of -1 covers a run that could not be started, was ended by a signal or
// gave no reply.
struct tRun
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    int exitCode = -1;
};

// A child's peak memory (ru_maxrss) starts at the peak of the address space
// it was forked from, so the runs are started by a small launcher process
// forked before the benchmark grows. Requests: the arguments joined by
// '\x1f' and a '\n'; replies: one tRun.
class tLauncher
{
public:
    // Makes one pipe for each direction and then forks; the child stays in serve until the request
    // pipe is closed. Must be called once, before run.
    bool start()
    {
        int requests[2];
        int replies[2];
        if (pipe(requests) != 0 || pipe(replies) != 0)
            return false;
        _pid = fork();
        if (_pid < 0)
            return false;
        if (_pid == 0) {
            // The child has to drop its own copy of the write end. While it held one, fgets in
            // serve would not see end of file, and the destructor would wait forever.
            close(requests[1]);
            close(replies[0]);
            serve(requests[0], replies[1]);
            // Leaves without running destructors or exit handlers, and without flushing stdio
            // buffers, all of which were copied from the parent by the fork.
            _exit(0);
        }
        close(requests[0]);
        close(replies[1]);
        _requests = fdopen(requests[1], "w");
        _replies = replies[0];
        return _requests != nullptr;
    }

    // The order matters: closing the request stream ends the loop in serve, and only then can
    // waitpid return.
    ~tLauncher()
    {
        if (_requests)
            fclose(_requests);
        if (_pid > 0)
            waitpid(_pid, nullptr, 0);
    }

    // One request, one reply, and the caller blocks until trovik has ended. Arguments must not
    // contain '\x1f' or a newline, and the whole line must fit the 65,536 byte buffer in serve,
    // including the terminating null.
    tRun run(const QStringList &arguments)
    {
        tRun result;
        const QByteArray line = arguments.join(QChar(0x1f)).toUtf8() + '\n';
        // Without the flush the line would stay in the stdio buffer, and the read below would wait
        // for a reply to a request that was not sent.
        if (!_requests || fwrite(line.constData(), 1, size_t(line.size()), _requests) != size_t(line.size())
            || fflush(_requests) != 0)
            return result;
        // A tRun is far smaller than PIPE_BUF, so the launcher's single write arrives in one
        // piece. End of file or a short read counts as a failed run.
        if (read(_replies, &result, sizeof result) != ssize_t(sizeof result))
            result.exitCode = -1;
        return result;
    }

private:
    // In the launcher: one trovik run per request, timed from spawn to exit.
    static void serve(int requests, int replies)
    {
        FILE *in = fdopen(requests, "r");
        std::vector<char> line(1 << 16);
        while (in && fgets(line.data(), int(line.size()), in)) {
            std::vector<std::string> arguments { CORVELLE_BIN_DIR "/trovik" };
            std::string current;
            // The request "-engine\x1f1\n" becomes the program path, "-engine" and "1". The last
            // argument has no separator after it, so it is added behind the loop.
            for (const char *c = line.data(); *c && *c != '\n'; ++c) {
                if (*c == '\x1f') {
                    arguments.push_back(current);
                    current.clear();
                } else {
                    current += *c;
                }
            }
            arguments.push_back(current);
            // These pointers lead into the strings of arguments, which must not change or go away
            // before the spawn. The null entry ends the list.
            std::vector<char *> argv;
            for (std::string &a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);

            tRun run;
            // What trovik prints (-version) is not part of the figures.
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            timespec start {};
            timespec end {};
            // Started before the spawn, so process creation and program loading count as part of
            // the run. The monotonic clock is not moved when the system time is set.
            clock_gettime(CLOCK_MONOTONIC, &start);
            pid_t pid = 0;
            int status = 0;
            rusage usage {};
            // wait4 gives the usage of this one child, while getrusage with RUSAGE_CHILDREN would
            // add up the earlier runs too. If either call fails, the defaults of run stay, with
            // exit code -1.
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0
                && wait4(pid, &status, 0, &usage) == pid) {
                clock_gettime(CLOCK_MONOTONIC, &end);
                // The nanosecond part may be negative: from 5.9 s to 6.1 s it is 1 - 0.8 = 0.2 s.
                run.wallSeconds
                    = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
                run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                    + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
                run.peakMegabytes = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
                run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            posix_spawn_file_actions_destroy(&actions);
            // Sent after a failed run as well, because the other side is blocked in read until a
            // reply comes.
            if (write(replies, &run, sizeof run) != ssize_t(sizeof run))
                break;
        }
    }

    pid_t _pid = -1;
    FILE *_requests = nullptr;
    int _replies = -1;
};

// Points to a local of main and is set there before the benchmarks run; runTrovik does not test
// it.
tLauncher *launcher = nullptr;

tRun runTrovik(const QStringList &arguments)
{
    return launcher->run(arguments);
}

// Sorts the caller's runs in place by wall time. With pagesPerRun 0 the page rate is left out.
void reportRuns(benchmark::State &state, std::vector<tRun> &runs, int pagesPerRun)
{
    if (runs.empty())
        return;
    std::sort(
        runs.begin(), runs.end(), [](const tRun &a, const tRun &b) { return a.wallSeconds < b.wallSeconds; });
    double cpu = 0;
    double peak = 0;
    // The peaks need a sort of their own, since runs is ordered by wall time.
    std::vector<double> memory;
    for (const tRun &r : runs) {
        cpu += r.cpuSeconds;
        peak = std::max(peak, r.peakMegabytes);
        memory.push_back(r.peakMegabytes);
    }
    std::sort(memory.begin(), memory.end());
    // The upper of the two middle values when the count is even: 50 runs give index 25, and 95 %
    // of them index 47.
    state.counters["wall_median_ms"] = runs[runs.size() / 2].wallSeconds * 1000;
    state.counters["wall_p95_ms"]
        = runs[std::min(runs.size() - 1, runs.size() * 95 / 100)].wallSeconds * 1000;
    state.counters["cpu_mean_ms"] = cpu / double(runs.size()) * 1000;
    state.counters["peak_MB_median"] = memory[memory.size() / 2];
    state.counters["peak_MB_max"] = peak;
    if (pagesPerRun > 0)
        state.counters["pages/s"]
            = benchmark::Counter(double(runs.size() * pagesPerRun), benchmark::Counter::kIsRate);
}

// ------------------------------------------------------------ extraction in process

void Extract(benchmark::State &state, int id, const char *folder)
{
    seSearchEngine engine = definition(id);
    eoSearchEngine options;
    options._EngineID = id;
    options.setKeyword(QStringLiteral("test keyword"));
    options._PageLimit = 3;
    reSearchEngine results;
    // The driver gets pointers to the three objects above, so they are declared first and outlive
    // it.
    vxTrovik driver(&engine, &options, &results);
    const QString page = QString::fromUtf8(readFile(samplePage(folder, int(state.range(0)))));
    if (page.isEmpty() || engine._EngineID != id) {
        state.SkipWithError("page or definition missing");
        return;
    }
    qint64 items = 0;
    for (auto _ : state) {
        // Emptied on each pass, so that entry 0 holds the page just parsed and items doesn't count
        // an earlier result again.
        results.rePages.clear();
        // Set anew for each parse, in place of a download, so no network time enters the figure.
        driver.client()._text = page;
        driver.parsePage(engine.seRanking.sePageTokens, engine.seRanking.seResultSets);
        for (const auto &[name, set] : results.rePages[0].reResultSets)
            items += qint64(set.size());
    }
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["items/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
    // QString holds UTF-16, so the byte rate counts two bytes per code unit and not the size of
    // the file on disk.
    state.SetBytesProcessed(state.iterations() * page.size() * qint64(sizeof(QChar)));
}
// The range value is the page number: pages 1 to 3 here, page 2 alone for Bing.
BENCHMARK_CAPTURE(Extract, Google, 1, "google")->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Extract, Bing, 2, "bing")->Arg(2)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ whole runs

void ParseRun(benchmark::State &state)
{
    // QFile::copy refuses to overwrite, so it also returns false when an earlier call has already
    // put the file there; the second test accepts that case.
    const bool ready
        = QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/engines/1.edf"), dataPath("engines/1.edf"))
        || QFile::exists(dataPath("engines/1.edf"));
    for (int page = 1; page <= 3; ++page) {
        const QString cached = dataPath(QStringLiteral("cache/1.0.%1.html").arg(page));
        if (!QFile::exists(cached))
            QFile::copy(samplePage("google", page), cached);
    }
    if (!ready) {
        state.SkipWithError("engine file missing");
        return;
    }
    std::vector<tRun> runs;
    for (auto _ : state) {
        const tRun run
            = runTrovik({ "-engine", "1", "-keywords", "test keyword", "-parse", "-results", "1.r" });
        if (run.exitCode != 0) {
            state.SkipWithError("trovik failed");
            return;
        }
        // The time measured in the launcher is reported, which keeps the pipe traffic out of the
        // result. This needs UseManualTime in the registration.
        state.SetIterationTime(run.wallSeconds);
        runs.push_back(run);
    }
    reportRuns(state, runs, 3);
}
BENCHMARK(ParseRun)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void VersionRun(benchmark::State &state)
{
    std::vector<tRun> runs;
    for (auto _ : state) {
        const tRun run = runTrovik({ "-version" });
        if (run.exitCode != 0) {
            state.SkipWithError("trovik failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        runs.push_back(run);
    }
    reportRuns(state, runs, 0);
}
BENCHMARK(VersionRun)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void DemoRun(benchmark::State &state)
{
    cvTestHttpServer server;
    const QString pages = QStringLiteral(CORVELLE_BIN_DIR "/demo/pages/");
    cvTestHttpServer::Reply page;
    page.header("Content-Type", "text/html; charset=utf-8");
    page.body = readFile(pages + QStringLiteral("results1.html"));
    server.route("/search", page);
    if (page.body.isEmpty() || !server.start()) {
        state.SkipWithError("demo server");
        return;
    }
    const seSearchEngine engine = definition(
        100, QStringLiteral("127.0.0.1:18080"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    if (engine._EngineID != 100 || !writeFile(dataPath("engines/100.edf"), engine.toCompressed())) {
        state.SkipWithError("demo definition");
        return;
    }
    // The job as corvelle writes it: one page, no update check.
    eoSearchEngine options;
    options._EngineID = 100;
    options._RankingKeywordID = 1;
    options.setKeyword(QStringLiteral("demo keyword"));
    options._PageLimit = 1;
    options._MaxAttempts = 1;
    options._Timeout = 30;
    options._BlockUpdate = 1;
    const QByteArray optionsFile = options.toString().toUtf8();

    std::vector<tRun> runs;
    for (auto _ : state) {
        // Written before each run, so that every run starts from the same job file. The launcher's
        // clock is not running yet, so the write costs nothing in the figures.
        writeFile(dataPath("cache/100.1.o"), optionsFile);
        const tRun run = runTrovik({ "-options", "100.1.o", "-results", "100.1.r", "-id", "1" });
        if (run.exitCode != 0) {
            state.SkipWithError("trovik failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        runs.push_back(run);
    }
    // Fewer or more requests would mean that the runs did not fetch one page each, and the page
    // rate below would be wrong.
    if (server.requestCount() != int(runs.size()))
        state.SkipWithError("not one request per run");
    reportRuns(state, runs, 1);
}
BENCHMARK(DemoRun)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // trovik's data folder (and the driver's, in process) in a temporary home.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Done before the launcher is forked, since a later change here would not reach it or the
    // trovik runs it starts.
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" }) {
        const QString folder = home.filePath(QLatin1String(name));
        QDir().mkpath(folder);
        // The XDG rules want the runtime folder to be open to its owner only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
    dataHome = home.filePath(QStringLiteral("XDG_DATA_HOME"));
    tLauncher runs; // with the environment above, before anything big is loaded
    if (!runs.start())
        return 1;
    launcher = &runs;
    QCoreApplication app(argc, argv);
    vxFolders appFolders(vxFolders::Variant::Query);
    vxTLD::setListFile(QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt"));

    // Initialize takes the library's own options out of argv; what is left over is reported as an
    // error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
