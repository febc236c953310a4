/*
 * Times the URL class and the entity decoder on fixed texts: parsing and printing, resolving a
 * relative reference, finding the domain, bare construction, and decoding a short and a long text.
 * The URL cases with content share one absolute URL. Only the domain case depends on a file, the
 * suffix list, which it loads and checks before its loop.
 */
#include <benchmark/benchmark.h>

#include <QString>

#include "vxhtmlentities.h"
#include "vxtld.h"
#include "vxurl.h"

namespace {

// 120 characters, every component present.
const QString kAbsoluteUrl = QStringLiteral("http://www.shop.example.co.uk/catalogue/garden/tools/spade.html"
                                            "?q=steel+spade&lang=en&start=10&num=20&sort=rating#reviews");

// The library may call a benchmark function several times while it looks for an iteration count;
// the static local sets the list file only on the first call.
void useInstalledList()
{
    static const bool once = [] {
        vxTLD::setListFile(QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt"));
        return true;
    }();
    (void)once;
}

void BM_ParseAndToString(benchmark::State &state)
{
    // Reused over all passes, so its construction is not measured.
    vxUrl url;
    for (auto _ : state) {
        url.setUrl(kAbsoluteUrl);
        benchmark::DoNotOptimize(url.toString());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(kAbsoluteUrl.size()) + " chars");
}
BENCHMARK(BM_ParseAndToString);

void BM_Resolve(benchmark::State &state)
{
    const vxUrl base(kAbsoluteUrl);
    const vxUrl reference(QStringLiteral("../d.html?x=1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(base.resolve(reference));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Resolve);

void BM_Domain(benchmark::State &state)
{
    useInstalledList();
    const vxUrl url(kAbsoluteUrl);
    // Only a list that knows co.uk as a suffix gives this answer. After SkipWithError the loop
    // below makes no pass.
    if (url.domain() != QLatin1String("example.co.uk"))
        state.SkipWithError("tld-subs.txt not found beside the programs");
    for (auto _ : state)
        benchmark::DoNotOptimize(url.domain());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Domain);

void BM_DefaultConstruction(benchmark::State &state)
{
    for (auto _ : state) {
        vxUrl url;
        // Handing over the address keeps the compiler from removing the unused object.
        benchmark::DoNotOptimize(&url);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DefaultConstruction);

// Every URL text passes through the entity decoder first.
void BM_EntityDecodeShort(benchmark::State &state)
{
    const vxHTMLEntities entities;
    const QString text = QStringLiteral("Caf&eacute; &amp; Bar &ndash; open &lt;daily&gt; 9&#8211;5");
    for (auto _ : state)
        benchmark::DoNotOptimize(entities.decode(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EntityDecodeShort);

void BM_EntityDecode1MB(benchmark::State &state)
{
    // About 2 % of the characters belong to a reference.
    QString text;
    // Stops at the first length of at least 1,048,576 characters, which is about 2 MB as UTF-16.
    while (text.size() < 1024 * 1024)
        text
            += QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank, &amp; then ");
    const vxHTMLEntities entities;
    for (auto _ : state)
        benchmark::DoNotOptimize(entities.decode(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_EntityDecode1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
