#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "rrequest.h"
#include "vxfolders.h"
#include "vxmainwindow.h"

extern char **environ;

// Start-up of corvelle, offscreen, in a home of its own.
//
// ColdStart: the program from exec to its end in the service mode with an
// empty request, which builds the whole main window, shows it (minimised)
// and ends right after the event loop started. Peak memory is the child's
// maximum resident set.
//
// MainWindowShown: in this process, the main window from construction to
// its window being exposed (normal start, no splash screen).
namespace {

QTemporaryDir &sandbox()
{
    static QTemporaryDir dir;
    return dir;
}

void prepareSandbox()
{
    const QString root = sandbox().path();
    for (const char *sub : { "data", "config", "cache", "run" })
        QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/run")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The in-process window reads its engine packs from the data folder.
    const QString data = root + QStringLiteral("/data/Bexmoor/Corvelle/6");
    QDir(root).mkpath(data);
    QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), data + QStringLiteral("/natural.epk"));

    rRequest request;
    request._GUID = QStringLiteral("{bench}");
    QFile file(root + QStringLiteral("/request.xml"));
    if (file.open(QIODevice::WriteOnly))
        request.save(&file);
}

void ColdStart(benchmark::State &state)
{
    const std::string program = CORVELLE_BIN_DIR "/corvelle";
    const std::string root = sandbox().path().toStdString();
    std::vector<std::string> arguments { program, "-service", "-request", root + "/request.xml", "-answer",
        root + "/answer.xml" };
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    long peakKb = 0;
    int failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("corvelle could not be started");
            return;
        }
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        peakKb = std::max(peakKb, long(usage.ru_maxrss));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["failed_runs"] = failures;
}
BENCHMARK(ColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void MainWindowShown(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        vxMainWindow window;
        window.show();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!exposed) {
            state.SkipWithError("the main window was not exposed");
            return;
        }
    }
}
BENCHMARK(MainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    prepareSandbox();
    QApplication application(argc, argv);
    vxFolders appFolders(vxFolders::Variant::Main);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
