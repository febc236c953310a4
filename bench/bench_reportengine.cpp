#include <benchmark/benchmark.h>

#include <memory>

#include <malloc.h>
#include <sys/resource.h>

#include <QIODevice>
#include <QTextStream>

#include "re_detail.h"
#include "re_printer_csv.h"
#include "re_printer_formatter.h"
#include "re_printer_headings.h"
#include "re_printer_rich_text.h"
#include "re_printer_sql.h"
#include "re_printer_xml.h"
#include "re_progress.h"
#include "re_report.h"
#include "re_text.h"
#include "re_visitor.h"

// Building and printing report trees of 10,000 to 10,000,000 detail rows,
// shaped like a ranking report: engines, keywords under them, and rows of URL,
// rank, title and date as a query gives them (texts and 64-bit integers),
// printed as a report run prints into a file (UTF-8, through a text stream on
// the device) with a progress sink attached (so four walks of the tree per
// print). The device keeps nothing, as /dev/null, and counts the bytes.
//
// Counters: rows/s; tree_B/row (heap memory the tree takes, per row);
// out_B/row (bytes printed, per row); peak_MB (the process's peak resident
// memory: run one case per process, as the script does, to read it per case).
// The 10,000,000-row tree takes about 6 GB.

namespace {

constexpr int kEngines = 5;
constexpr int kRowsPerKeyword = 20;

// Bytes the heap hands out at the moment (small blocks and mapped ones).
long heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<reReport> buildTree(int rows)
{
    auto report = std::make_unique<reReport>(QStringLiteral("Position Summary"));
    const int perEngine = rows / kEngines;
    int row = 0;
    for (int e = 0; e < kEngines; ++e) {
        auto *engine = static_cast<reGroup *>(report->add(new reGroup(QStringLiteral("Engine %1").arg(e))));
        reGroup *keyword = nullptr;
        for (int i = 0; i < perEngine; ++i, ++row) {
            if (i % kRowsPerKeyword == 0)
                keyword = static_cast<reGroup *>(
                    engine->add(new reGroup(QStringLiteral("keyword number %1").arg(i / kRowsPerKeyword))));
            auto *d = static_cast<reDetail *>(keyword->add(new reDetail()));
            d->_values.reserve(4);
            d->_values.append(
                reValue(QStringLiteral("https://www.example%1.com/articles/page-%2.html?id=%2&ref=serp")
                            .arg(row % 97)
                            .arg(row)));
            d->_values.append(reValue(qlonglong(i % 100 + 1)));
            d->_values.append(
                reValue(QStringLiteral("Result title %1 - a typical <b>search</b> result").arg(row)));
            d->_values.append(reValue(QStringLiteral("2024-05-01")));
        }
    }
    return report;
}

void makeHeadings(rePrinterHeadings &headings)
{
    const char *titles[] = { "Search Engine", "Keyword", "URL", "Position", "Title", "Date" };
    const char *types[] = { "VARCHAR(64)", "VARCHAR(255)", "TEXT", "INTEGER", "TEXT", "VARCHAR(10)" };
    for (int i = 0; i < 6; ++i) {
        rePrinterHeading h(QString::fromLatin1(titles[i]), i == 3 ? 40 : -1, false, -1, i == 3 ? 3 : -1);
        h._type = QString::fromLatin1(types[i]);
        headings.append(h);
    }
}

// The report builder's rich-text formatter: tree texts escaped for HTML.
class EscapeFormatter : public rePrinterFormatter
{
public:
    QString heading_text(reGroup *g) override
    {
        return re_html_text(rePrinterFormatter::heading_text(g), reTextOrigin::data);
    }
    QString subheading_text(reGroup *g) override
    {
        return re_html_text(rePrinterFormatter::subheading_text(g), reTextOrigin::data);
    }
    QString group_text(reGroup *g) override
    {
        return re_html_text(rePrinterFormatter::group_text(g), reTextOrigin::data);
    }
    QString cell_text(reDetail *d, int index) override
    {
        return re_html_text(rePrinterFormatter::cell_text(d, index), reTextOrigin::data);
    }
};

class NullProgress : public reProgress
{
public:
    void step() override { ++_steps; }
    void set_total(int total) override { _total = total; }
    void finished() override { }
    int _steps = 0;
    int _total = 0;
};

// A device that keeps nothing and counts what it was given.
class NullDevice : public QIODevice
{
public:
    NullDevice() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        written += size;
        return size;
    }
};

// One tree per size, kept while the cases of that size run.
struct Fixture
{
    int rows = 0;
    std::unique_ptr<reReport> report;
    long treeBytes = 0;
};

Fixture &fixture(int rows)
{
    static Fixture f;
    if (f.rows != rows) {
        f.report.reset();
        const long before = heapBytes();
        f.report = buildTree(rows);
        f.treeBytes = heapBytes() - before;
        f.rows = rows;
    }
    return f;
}

void BM_BuildTree(benchmark::State &state)
{
    const int rows = int(state.range(0));
    long treeBytes = 0;
    for (auto _ : state) {
        const long before = heapBytes();
        auto report = buildTree(rows);
        state.PauseTiming();
        treeBytes = heapBytes() - before;
        report.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"]
        = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tree_B/row"] = double(treeBytes) / rows;
    state.counters["peak_MB"] = peakMegabytes();
}

enum Format
{
    RichText,
    Csv,
    Xml,
    Sql
};

void BM_Print(benchmark::State &state)
{
    const auto format = Format(state.range(0));
    const int rows = int(state.range(1));
    Fixture &f = fixture(rows);

    rePrinterHeadings headings;
    makeHeadings(headings);
    EscapeFormatter escape;
    rePrinterRichText richText;
    richText.set_formatter(&escape);
    richText._group_style = 1;
    richText.set_font(QStringLiteral("8pt Verdana"));
    richText.set_font_size(QStringLiteral("x-small"));
    rePrinterCSV csv(QStringLiteral(","), QStringLiteral("\r\n"));
    csv._show_header = true;
    rePrinterXML xml;
    rePrinterSQL sql(true, true, false);
    reVisitorPrinter *printers[] = { &richText, &csv, &xml, &sql };
    reVisitorPrinter *printer = printers[format];
    printer->set_headings(&headings);

    qint64 size = 0;
    for (auto _ : state) {
        NullDevice device;
        QTextStream stream(&device);
        stream.setEncoding(QStringConverter::Utf8);
        printer->_stream = &stream;
        NullProgress progress;
        reVisitor visitor;
        visitor.set_printer(printer);
        visitor.set_progress(&progress);
        f.report->accept(visitor);
        stream.flush();
        size = device.written;
        if (progress._steps != rows)
            state.SkipWithError("not every row printed");
    }
    state.counters["rows/s"]
        = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tree_B/row"] = double(f.treeBytes) / rows;
    state.counters["out_B/row"] = double(size) / rows;
    state.counters["peak_MB"] = peakMegabytes();
    const char *names[] = { "rich text", "csv", "xml", "sql" };
    state.SetLabel(names[format]);
}

} // namespace

BENCHMARK(BM_BuildTree)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Sizes outermost, so each tree is built once.
BENCHMARK(BM_Print)
    ->ArgsProduct({ { RichText, Csv, Xml, Sql }, { 10000 } })
    ->ArgsProduct({ { RichText, Csv, Xml, Sql }, { 100000 } })
    ->ArgsProduct({ { RichText, Csv, Xml, Sql }, { 1000000 } })
    ->ArgsProduct({ { RichText, Csv, Xml, Sql }, { 10000000 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
