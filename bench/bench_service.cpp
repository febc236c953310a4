// A whole service run as its caller sees it: the corvelle process from start
// to exit, answering a request for the demo engine served by cvhttpd on
// 127.0.0.1 (three result pages per keyword), with the real trovik.
// - ServiceRun/1: one engine and one keyword;
// - ServiceRun/100: one engine and 100 keywords (the default 10 query
//   programs at a time).
// Wall time per run; each run starts from a fresh data folder.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "aanswer.h"
#include "rrequest.h"
#include "tunattendedhome.h"

namespace {

tDemoServer *server = nullptr;

void ServiceRun(benchmark::State &state)
{
    const int keywords = int(state.range(0));
    rRequest request;
    request._GUID = QStringLiteral("bench");
    request.rPressRelease.rEngines.push_back(100);
    request.rPressRelease.rDocument._Title = QStringLiteral("Ten tips for better results");
    for (int i = 0; i < keywords; ++i)
        request.rPressRelease.rDocument.rKeywords.push_back(QStringLiteral("keyword %1").arg(i));

    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tUnattendedHome home;
        home.setSetting("app/threads", 10);
        // No cache sweeper after the run, still busy when the next one starts.
        home.setSetting("app/emptyCache", false);
        if (!home.installDemoEngine(server->port()) || !tUnattendedHome::save(request, home.path("r.xml"))) {
            state.SkipWithError("the demo engine could not be installed");
            return;
        }
        state.ResumeTiming();
        const cvRunResult result
            = home.run({ "-service", "-request", home.path("r.xml"), "-answer", home.path("a.xml") });
        state.PauseTiming();
        if (!result.finished || result.exitCode != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("exit code %1").arg(result.exitCode)));
            return;
        }
        aAnswer answer;
        QFile file(home.path("a.xml"));
        if (file.open(QIODevice::ReadOnly) && answer.load(&file))
            found = 0;
        for (const aResult &entry : answer.aPressRelease.aResults)
            found += entry._PageRank > 0 ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["answers_found"] = found;
}

} // namespace

BENCHMARK(ServiceRun)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Jobs of one engine start at least a second apart (its keyword delay), so
// this one is about 100 s: one run is enough.
BENCHMARK(ServiceRun)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    tDemoServer demo;
    if (!demo.start()) {
        std::fprintf(stderr, "the demo server did not start\n");
        return 1;
    }
    server = &demo;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
