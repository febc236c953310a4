/*
 * Measures how fast a large results document is written and read back, both as plain XML and in
 * compressed form. One document is built in memory, kept for the whole process and used by all the
 * benchmarks as their unchanged source. The read benchmarks first turn it into bytes outside the
 * timed loop, then parse those bytes into a new object in each pass and check the number of pages.
 * Throughput is counted in the bytes of the form being measured, so only the documents per second
 * can be compared between plain and compressed.
 */
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "researchengine.h"

// A results document of 10 pages x 100 result items, about 1 MB of XML.
namespace {

reSearchEngine makeResults()
{
    reSearchEngine results;
    results._EngineID = 131;
    results._Keyword = QStringLiteral("test keyword");
    results._TrovikVersion = QStringLiteral("6.0.1");
    results._StartTime = QStringLiteral("2024-05-01T10:00:00");
    results._TotalSeconds = 12.345;
    for (int page = 1; page <= 10; ++page) {
        // Indexing creates the page under its number, starting at 1; the read benchmarks later
        // expect exactly these 10 entries.
        rePageResults &entry = results.rePages[page];
        entry._DownloadSeconds = 0.5;
        entry._ProcessSeconds = 0.01;
        entry.rePageItems[QStringLiteral("total_natural")] = QStringLiteral("About 1,230,000 results");
        reResults &natural = entry.reResultSets[QStringLiteral("natural")];
        for (int i = 0; i < 100; ++i) {
            // The rank runs on across pages: page 3 with i = 4 gives 2 x 100 + 4 + 1 = 205. The
            // host number is the rank modulo 37, here 20, so hosts repeat while the addresses stay
            // distinct.
            const int rank = (page - 1) * 100 + i + 1;
            reResultItems item;
            item[QStringLiteral("url")] = QStringLiteral(
                "https://www.example%1.com/articles/%2/keyword-research-guide.html?ref=serp&id=%2")
                                              .arg(rank % 37)
                                              .arg(rank);
            item[QStringLiteral("host")] = QStringLiteral("example%1.com").arg(rank % 37);
            // The angle brackets here and the ampersand and quotes in the description are special
            // characters in XML, so escaping and unescaping are part of what is measured.
            item[QStringLiteral("title")]
                = QStringLiteral("Keyword Research: The Beginner's Guide to SEO <b>%1</b> - Example")
                      .arg(rank);
            item[QStringLiteral("description")] = QStringLiteral(
                "Keyword research is the process of finding and analyzing search terms that people enter "
                "into "
                "search engines with the goal of using that data for a specific purpose, often for search "
                "engine "
                "optimization (SEO) or general marketing & \"content\" planning. Result %1 of the test page, "
                "with "
                "a few more words to reach a typical snippet length of about three hundred characters.")
                                                      .arg(rank);
            item[QStringLiteral("date")] = QStringLiteral("May 1, 2024");
            item[QStringLiteral("cached")]
                = QStringLiteral("https://webcache.example.net/search?q=cache:%1").arg(rank);
            natural.push_back(item);
        }
    }
    return results;
}

const reSearchEngine &results()
{
    static const reSearchEngine document = makeResults();
    return document;
}

// bytes is the size of one document, not of the whole run. The rate counter divides the passes by
// the measured time, so 200 passes in 2 s show as 100 docs/s.
void setCounters(benchmark::State &state, qint64 bytes)
{
    state.counters["docs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ResultsWritePlain(benchmark::State &state)
{
    qint64 size = 0;
    for (auto _ : state) {
        // A new buffer in each pass starts empty, so the cost of growing it is included and size
        // is that of a single document.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        results().save(&buffer);
        size = buffer.size();
        benchmark::DoNotOptimize(buffer.data().constData());
    }
    setCounters(state, size);
}
BENCHMARK(BM_ResultsWritePlain)->Unit(benchmark::kMillisecond);

void BM_ResultsWriteCompressed(benchmark::State &state)
{
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = results().toCompressed();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    setCounters(state, size);
}
BENCHMARK(BM_ResultsWriteCompressed)->Unit(benchmark::kMillisecond);

void BM_ResultsReadPlain(benchmark::State &state)
{
    QBuffer source;
    source.open(QIODevice::WriteOnly);
    results().save(&source);
    const QByteArray bytes = source.data();
    for (auto _ : state) {
        QBuffer buffer;
        // QBuffer does not accept setData while it is open, so the bytes go in before open. The
        // byte array is shared, not copied.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // A new object in each pass, so the page count below cannot come from pages read earlier.
        reSearchEngine document;
        if (!document.load(&buffer) || document.rePages.size() != 10)
            state.SkipWithError("read failed");
    }
    setCounters(state, bytes.size());
}
BENCHMARK(BM_ResultsReadPlain)->Unit(benchmark::kMillisecond);

void BM_ResultsReadCompressed(benchmark::State &state)
{
    const QByteArray bytes = results().toCompressed();
    for (auto _ : state) {
        reSearchEngine document;
        document.fromCompressed(bytes);
        if (document.rePages.size() != 10)
            state.SkipWithError("read failed");
    }
    // The compressed size, so the rate tells how much compressed input is consumed per second.
    setCounters(state, bytes.size());
}
BENCHMARK(BM_ResultsReadCompressed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
