// Marker scanning throughput: a generated 1 MiB result page (ASCII, so one
// character is one byte of the page) scanned to its end, stopping at every
// marker occurrence as the query program's extraction does.
// Figures are page bytes per second on one core.

#include <random>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "vxdetector.h"

namespace {

// Counted in QString characters, 1,048,576 of them; in memory each takes two bytes.
constexpr int PageSize = 1 << 20;

// A page built like the saved result pages of the big engines: most of the
// bytes are inline scripts, styles and icons; result blocks carry long
// attribute lists. Markers of the set below occur a few thousand times per
// MiB, as on those pages (1 700 to 8 900 per MiB).
QString generatePage(bool resultsOnly)
{
    // The fixed seed gives every run of the same build the same page, so figures can be compared
    // between runs.
    std::mt19937 rng(20240611);
    // Gives 0 to n - 1, so n must be above zero. The remainder is taken unsigned, before the
    // conversion to int, and so cannot be negative.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    static const char *words[] = { "keyword", "test", "tool", "search", "ranking", "free", "guide", "the",
        "for", "and", "how", "to", "with", "planner", "seo", "best", "online", "research", "study", "results",
        "driven", "page", "click", "data" };
    static const char *code[] = { "function", "var", "return", "if", "else", "for", "this", "typeof", "null",
        "window", "length", "push", "_w", "_d", "sj_evt", "bind", "=", "==", "+", "(", ")", "{", "}", ";",
        ",", ".", "[", "]", "&&", "||", "0", "1", "\"a\"", "\"b_\"", "!", "?" };
    auto word = [&] { return QLatin1String(words[pick(int(std::size(words)))]); };
    // Joins n words with single spaces, without one at either end; no word contains a marker, so
    // hits come from the tags around the text.
    auto sentence = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += QLatin1Char(' ');
            s += word();
        }
        return s;
    };
    // Each arg call fills the lowest-numbered placeholders still left, so the calls must stay in
    // the order of the numbers. A word containing a percent sign and a digit would be taken for a
    // placeholder by the next call.
    auto url = [&] {
        return QStringLiteral("https://www.%1%2.com/%3/%4-%5.html")
            .arg(word())
            .arg(pick(1000))
            .arg(word(), word())
            .arg(pick(100));
    };
    // Each token is a random code fragment, followed one time in three by a word with a number,
    // one time in four by a space and one time in forty by a line break. The result is long
    // stretches of text with few angle brackets, where the scan seldom stops.
    auto script = [&](int tokens) {
        QString s = QStringLiteral("<script type=\"text/javascript\" nonce=\"x1\">//<![CDATA[\n");
        for (int i = 0; i < tokens; ++i) {
            s += QLatin1String(code[pick(int(std::size(code)))]);
            if (pick(3) == 0)
                s += word() + QString::number(pick(100));
            if (pick(4) == 0)
                s += QLatin1Char(' ');
            if (pick(40) == 0)
                s += QLatin1Char('\n');
        }
        return s + QStringLiteral("\n//]]></script>\n");
    };
    auto style = [&](int rules) {
        QString s = QStringLiteral("<style type=\"text/css\">");
        // The colour is written as six hexadecimal digits padded with zeros, so 255 becomes 0000ff
        // and every rule stays well formed.
        for (int i = 0; i < rules; ++i)
            s += QStringLiteral(".b_%1 .%2{margin:%3px 0 0;padding:0 %4px;color:#%5;font:13px/1.4 "
                                "arial,sans-serif}")
                     .arg(word(), word())
                     .arg(pick(20))
                     .arg(pick(20))
                     .arg(pick(0xffffff), 6, 16, QLatin1Char('0'));
        return s + QStringLiteral("</style>\n");
    };
    auto icon = [&] {
        QString s = QStringLiteral("<svg viewBox=\"0 0 24 24\" aria-hidden=\"true\"><path d=\"M");
        // Forty coordinate pairs make a long run of digits, points and spaces inside a result
        // block, between the tags that markers look for.
        for (int i = 0; i < 40; ++i)
            s += QStringLiteral("%1.%2 %3.%4 ").arg(pick(24)).arg(pick(100)).arg(pick(24)).arg(pick(100));
        return s + QStringLiteral("z\"></path></svg>");
    };

    QString t;
    // The loop below tests the size only before adding a block, so the text can pass PageSize; the
    // extra 65,536 characters leave room for that without a new allocation.
    t.reserve(PageSize + 65536);
    t += QStringLiteral("<!DOCTYPE html><html lang=\"en\" xml:lang=\"en\"><head><meta "
                        "content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />"
                        "<title>test keyword - Search</title>\n");
    while (t.size() < PageSize) {
        // The mix of blocks is set by how many case values each kind has. Out of 12, scripts get
        // 3, styles 1, ads 1, the div results 2 and the b_algo results 5. With resultsOnly the
        // value runs from 4 to 11, which leaves out scripts and styles and gives shares of 1, 2
        // and 5 out of 8.
        switch (resultsOnly ? 4 + pick(8) : pick(12)) {
        case 0:
        case 1:
        case 2:
            t += script(400 + pick(1600));
            break;
        case 3:
            t += style(20 + pick(60));
            break;
        case 4:
            // One arg call replaces every occurrence of its placeholder, so the link and the cite
            // element show the same address.
            t += QStringLiteral("<li class=\"b_ad\"><div class=\"sb_add sb_adTA\" data-bm=\"%1\">"
                                "<h2><a href=\"%2\" data-priority=\"2\">%3</a></h2><div "
                                "class=\"b_caption\"><cite>%2</cite><p>%4</p></div></div></li>\n")
                     .arg(pick(99))
                     .arg(url(), sentence(5), sentence(20));
            break;
        case 5:
        case 6:
            t += QStringLiteral("<div class=\"g\"><div class=\"rc\" data-hveid=\"CAEQAA\" "
                                "data-ved=\"2ahUKEwi%1\"><div class=\"r\"><a href=\"%2\" "
                                "ping=\"/url?sa=t&amp;source=web&amp;rct=j&amp;url=%2&amp;ved="
                                "2ahUKEwi%1\"><h3 class=\"LC20lb\">%3</h3><br><div class=\"TbwUpd\">"
                                "<cite class=\"iUh30\">%2</cite></div></a>%4</div><div class=\"s\">"
                                "<div><span class=\"st\">%5</span></div></div></div></div>\n")
                     .arg(pick(1 << 30))
                     .arg(url(), sentence(6), icon(), sentence(30));
            break;
        default:
            // The number for %3 is between 1000 and 9999, always four digits, and appears in three
            // attributes of the block. The separate calls fill %1 to %3 in turn, and the last call
            // fills %4 to %6 together.
            t += QStringLiteral("<li class=\"b_algo\" data-bm=\"%1\"><h2><a href=\"%2\" "
                                "h=\"ID=SERP,%3.1\">%4</a></h2><div class=\"b_caption\"><div "
                                "class=\"b_attribution\" u=\"0|5056|%3|%1\"><cite>%2</cite><span "
                                "class=\"c_tlbxTrg\">%5<span class=\"c_tlbxH\" "
                                "H=\"BASE:CACHEDPAGEDEFAULT\" K=\"SERP,%3.2\"></span></span></div>"
                                "<p>%6</p></div></li>\n")
                     .arg(pick(99))
                     .arg(url())
                     .arg(pick(9000) + 1000)
                     .arg(sentence(6), icon(), sentence(35));
            break;
        }
    }
    t += QStringLiteral("<div id=\"b_footer\"><a href=\"/search?q=test&amp;first=11\""
                        " title=\"Next page\">Next</a></div></body></html>");
    // Cuts the text to exactly PageSize, even in the middle of a block, so each generated page has
    // the same length.
    t.truncate(PageSize);
    return t;
}

// Set CORVELLE_BENCH_PAGE to a saved page to scan that instead (repeated to 1 MiB).
const QString &page()
{
    // Built on the first call and kept for the rest of the process. The benchmarks fetch it before
    // their timed loops, so neither generating nor reading the page is measured.
    static const QString text = [] {
        const QByteArray path = qgetenv("CORVELLE_BENCH_PAGE");
        if (path.isEmpty())
            return generatePage(false);
        QFile file(QString::fromLocal8Bit(path));
        // A page that was asked for but cannot be read ends the program; falling back to the
        // generated page would give figures for the wrong text.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", path.constData());
        const QString one = QString::fromUtf8(file.readAll());
        QString t;
        // Without the test for an empty file this loop would never end, as adding nothing leaves
        // the size unchanged. A page of 300,000 characters is added four times, giving 1,200,000,
        // and is then cut to 1,048,576.
        while (!one.isEmpty() && t.size() < PageSize)
            t += one;
        t.truncate(PageSize);
        return t;
    }();
    return text;
}

// One row of the marker table: the Latin-1 text to look for and the option bits handed to
// addMarker with it.
struct MarkerSpec
{
    const char *sequence;
    int options;
};

// Markers of the kind engine definitions use: start and end markers of result
// sets and items, page tokens, next-page links; most frequent first.
const MarkerSpec engineMarkers[] = {
    { "<li class=\"b_algo\"", 0 },
    { "</h2>", 3 },
    { "href=", 3 },
    { "<cite>", 3 },
    { "</cite>", 3 },
    { "<p>", 3 },
    { "</p>", 3 },
    { "<div class=\"g\"", 0 },
    { "<h3 class=\"LC20lb\">", 0 },
    { "</h3>", 3 },
    { "<span class=\"st\">", 0 },
    { "</span>", 3 },
    { "<li class=\"b_ad\"", 0 },
    { "</li>", 3 },
    { "<div class=\"b_caption\"", 0 },
    { "</a>", 3 },
    { "<h2>", 3 },
    { "class=\"b_attribution\"", 3 },
    { "<cite class=\"iUh30\">", 0 },
    { "<div class=\"sb_add\"", 0 },
    { "id=\"resultStats\"", 0 },
    { "class=\"sb_count\"", 3 },
    { "<ol id=\"b_results\"", 0 },
    { "title=\"Next page\"", 0 },
    { "<span class=\"sb_count\">", 0 },
    { "<div id=\"b_tween\"", 0 },
    { "<div id=\"search\"", 0 },
    { "<div id=\"ires\"", 0 },
    { "</ol>", 3 },
    { "<div class=\"srg\"", 0 },
    { "id=\"pnnext\"", 3 },
    { "class=\"sb_pagN\"", 3 },
    { "<td class=\"b\">", 0 },
    { "<div class=\"ads-ad\"", 0 },
    { "<li class=\"ads-ad\"", 0 },
    { "<div id=\"tads\"", 0 },
    { "<div id=\"bottomads\"", 0 },
    { "<div class=\"result results_links", 0 },
    { "<a class=\"result__a\"", 0 },
    { "class=\"result__snippet\"", 3 },
    { "<a class=\"result__url\"", 0 },
    { "<div class=\"nav-link\">", 0 },
    { "<input type=\"hidden\" name=\"s\"", 0 },
    { "</form>", 3 },
    { "<div id=\"b_context\"", 0 },
    { "<li class=\"b_ans\"", 0 },
    { "class=\"b_vList\"", 3 },
    { "<h2 class=\"b_topTitle\"", 0 },
    { "class=\"sp_requery\"", 3 },
    { "<span class=\"spell\">", 0 },
};
// The benchmarks index this table up to a fixed 50, so a shorter table would be read past its end.
// When rows are added or removed, the counts in the loops and in the Args lists must change with
// this number.
static_assert(std::size(engineMarkers) == 50);

// On Linux ru_maxrss is the highest resident size so far, in KiB. It never falls, so a difference
// between two readings shows only growth beyond every earlier peak of the process.
long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Scans the whole page once, stopping at every found marker; returns the stops.
int scanPage(vxDetector &detector, const QString &text)
{
    int stops = 0;
    int position = 0;
    // The loop has no step of its own: scan moves position forward and ends the loop by returning
    // false. The size of found() is added, so a stop that reports two markers counts as two.
    while (detector.scan(text, position))
        stops += int(detector.found().size());
    return stops;
}

// range(0): number of markers; range(1): -1 = their own options, else forced options.
void BM_ScanPage(benchmark::State &state)
{
    // Fetched before the timed loop, since the first call has to build the page.
    const QString &text = page();
    vxDetector detector;
    const int count = int(state.range(0));
    // Takes the first rows of the table, so a count of 10 means the ten markers up to the closing
    // h3 tag. The row number serves as the marker id.
    for (int i = 0; i < count; ++i) {
        // With { 50, -1 } the b_algo marker keeps its own 0; with { 50, 3 } it gets 3 like all the
        // others, which shows what the options cost on the same set of texts.
        const int options = state.range(1) < 0 ? engineMarkers[i].options : int(state.range(1));
        detector.addMarker(i, 0, QString::fromLatin1(engineMarkers[i].sequence), options);
    }
    int stops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(stops = scanPage(detector, text));
    // Counts one byte per character, so the rate is in page bytes, not in the two bytes a QString
    // uses for each.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    // The count of the last pass alone. It should stay the same when only the matcher's speed is
    // changed, so a different value points to changed matching.
    state.counters["found"] = stops;
}
BENCHMARK(BM_ScanPage)
    ->ArgNames({ "markers", "options" })
    ->Args({ 1, -1 })
    ->Args({ 10, -1 })
    ->Args({ 30, -1 })
    ->Args({ 50, -1 })
    ->Args({ 50, 0 })
    ->Args({ 50, 3 })
    ->Unit(benchmark::kMillisecond);

// Stress: a page of nothing but result blocks, about 24 000 hits per MiB
// (three to ten times the saved pages).
void BM_ScanDensePage(benchmark::State &state)
{
    // The library may call this function several times while it looks for a suitable number of
    // iterations; the static keeps the page from being generated each time.
    static const QString text = generatePage(true);
    vxDetector detector;
    for (int i = 0; i < 50; ++i) {
        detector.addMarker(i, 0, QString::fromLatin1(engineMarkers[i].sequence), engineMarkers[i].options);
    }
    int stops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(stops = scanPage(detector, text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.counters["found"] = stops;
}
BENCHMARK(BM_ScanDensePage)->Unit(benchmark::kMillisecond);

// The matcher alone: 50 markers that do not occur, one scan over the page.
void BM_ScanPageNoHits(benchmark::State &state)
{
    const QString &text = page();
    vxDetector detector;
    for (int i = 0; i < 50; ++i) {
        // The texts differ only in their number and share their first character with every tag, so
        // each tag on the page starts a comparison that soon fails. Even rows use options 0 and
        // odd rows 3.
        detector.addMarker(i, 0, QStringLiteral("<never-%1 class=\"x\"").arg(i), (i % 2) ? 3 : 0);
    }
    for (auto _ : state) {
        int position = 0;
        // A single call covers the page, because nothing is found that would stop it early.
        // position starts at 0 again in each pass.
        benchmark::DoNotOptimize(detector.scan(text, position));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ScanPageNoHits)->Unit(benchmark::kMillisecond);

// A 64-character marker of one letter over 1 MiB of that letter: every
// character keeps 63 partial matches alive in the straightforward matcher.
void BM_Pathological(benchmark::State &state)
{
    const int options = int(state.range(0));
    const QString text(PageSize, QLatin1Char('a'));
    vxDetector detector;
    // With bit 0 of the options set, the marker is in capitals while the text is in small letters,
    // so it can be found only by a comparison that ignores case.
    detector.addMarker(-1, 0, QString(64, QLatin1Char((options & 1) ? 'A' : 'a')), options);
    // Read once the text and the marker exist, so their memory is not counted as growth. An
    // earlier benchmark with a higher peak hides growth here; run this one alone for a memory
    // figure.
    const long before = peakRssKb();
    int stops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(stops = scanPage(detector, text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.counters["found"] = stops;
    state.counters["peakRssGrowthKiB"] = double(peakRssKb() - before);
}
BENCHMARK(BM_Pathological)->ArgName("options")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// Result extraction's pattern: after every item the start markers are taken
// out by id and registered again, then the scan goes on.
void BM_ReRegistration(benchmark::State &state)
{
    const QString &text = page();
    for (auto _ : state) {
        // Made anew in each pass, because the loop below changes the set of markers; registering
        // the first three is therefore timed as well.
        vxDetector detector;
        detector.addMarker(0, 0, QStringLiteral("<li class=\"b_algo\""), 0);
        detector.addMarker(1, 0, QStringLiteral("<li class=\"b_ad\""), 0);
        detector.addMarker(1000, 0, QStringLiteral("</li>"), 3);
        int position = 0;
        int items = 0;
        while (detector.scan(text, position)) {
            // Start markers have ids 0 and 1 and the end marker has 1000, so the id alone tells
            // whether an item has just ended. first() is valid here because scan returned true.
            if (detector.found().first().id() >= 1000) {
                ++items;
                // Both ids are taken out before they are registered again, so the set does not
                // grow with each item. position is left alone, and the scan goes on behind the
                // item that ended.
                detector.removeMarkerById(0);
                detector.removeMarkerById(1);
                detector.addMarker(0, 0, QStringLiteral("<li class=\"b_algo\""), 0);
                detector.addMarker(1, 0, QStringLiteral("<li class=\"b_ad\""), 0);
            }
        }
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ReRegistration)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
