// The markup pre-scan before the XML parser, on the work of its callers: the
// old-project reader's stream and the bounds check of a report definition.
//
// Stream/damaged: the thousand damaged files (and the worked file they come
// from) of tst_oldprojectfile's stream test, chunks of 1 to 4,096 bytes.
// Stream/documents: that test's documents of special markup, in chunks of 1,
// 3 and 4,096 bytes (the long text run left out: its rewrite, not the scan,
// is what it times). Stream/project: 10 rankings x 10 keywords x 2 engines x
// 50 results in chunks of 64 KiB. Each iteration reads every file of its set
// through wqOldProjectReader, results built and handed to a sink.
// Definition/bounds: crCustomReport::Check over a definition of 1,000 columns.
// Definition/parse: the same definition read whole (colons re-spelt, parsed).
// Scan/subset: the scan alone over a large document type (below).
// Median and min of the repetitions (--benchmark_repetitions=N, 7 unless
// given); the fixtures are written once by rkpfixtures.py (python3).

#include <algorithm>
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "crcustomreport.h"
#include "vxmaindocument.h"
#include "vxxmlmarkup.h"
#include "wqoldprojectreader.h"

namespace {

QTemporaryDir &fixtureDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool runFixtures(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        QStringList { QStringLiteral(CORVELLE_SOURCE_DIR "/tests/corvelle/app/import/rkpfixtures.py") }
            + arguments);
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        std::fprintf(stderr, "rkpfixtures.py %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
            python.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The files of a set, written on first use.
QStringList fixtureSet(const QString &name)
{
    const QString folder = fixtureDir().filePath(name);
    if (!QDir(folder).exists()) {
        bool written = false;
        if (name == QLatin1String("damaged"))
            written = runFixtures(
                { QStringLiteral("fuzz"), folder, QStringLiteral("1000"), QStringLiteral("7") });
        else if (name == QLatin1String("documents"))
            written = runFixtures({ QStringLiteral("documents"), folder });
        else
            written = QDir().mkpath(folder)
                && runFixtures({ QStringLiteral("bench"), folder + QStringLiteral("/project.rkp"),
                    QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("50") });
        if (!written)
            return {};
    }
    QStringList files;
    for (const QString &file : QDir(folder).entryList({ QStringLiteral("*.rkp") }, QDir::Files, QDir::Name)) {
        if (!file.startsWith(QLatin1String("doc-long-text")))
            files << QDir(folder).filePath(file);
    }
    return files;
}

class tCountingSink : public wqOldProjectReader::RankingSink
{
public:
    qint64 parts = 0;
    bool begin(int) override { return ++parts; }
    bool keyword(const QString &) override { return ++parts; }
    bool engine(int) override { return ++parts; }
    bool result(int, JTResult &) override { return ++parts; }
    bool end(const QString &, const QString &) override { return ++parts; }
};

double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void BM_Stream(benchmark::State &state, const char *set)
{
    const QStringList files = fixtureSet(QLatin1String(set));
    if (files.isEmpty()) {
        state.SkipWithError("no fixtures");
        return;
    }
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    // Damaged files give debug lines.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qint64 read = 0;
    for (auto _ : state) {
        tCountingSink sink;
        read = 0;
        for (const QString &file : files) {
            VXMainDocument head;
            wqOldProjectReader::Pass pass;
            pass.head = &head;
            pass.sink = &sink;
            read += wqOldProjectReader(file).read(pass) == wqOldProjectReader::Result::Read;
        }
        benchmark::DoNotOptimize(sink.parts);
    }
    qInstallMessageHandler(previous);
    state.counters["files"] = double(files.size());
    state.counters["read"] = double(read);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK_CAPTURE(BM_Stream, damaged, "damaged")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Stream, documents, "documents")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Stream, project, "project")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->DisplayAggregatesOnly(true);

// A definition of 1,000 columns, the most one may hold.
const QString &definition()
{
    static const QString text = [] {
        crCustomReport report;
        report.crReportSettings._Title = QStringLiteral("Bench");
        for (int i = 0; i < int(crCustomReport::maxColumns); ++i) {
            crColumn column;
            column._Name = QStringLiteral("Column \"%1\" <of> 'the' report").arg(i);
            column._Width = 100 + i;
            report.crPositionSummary.crColumns.push_back(column);
        }
        return report.toString();
    }();
    return text;
}

void BM_Definition_bounds(benchmark::State &state)
{
    const QString &text = definition();
    for (auto _ : state) {
        crCustomReport::Check check;
        if (!check.add<crCustomReport>(text))
            state.SkipWithError(qPrintable(check.refusal()));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_Definition_bounds)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->DisplayAggregatesOnly(true);

void BM_Definition_parse(benchmark::State &state)
{
    const QString &text = definition();
    for (auto _ : state) {
        crCustomReport report;
        if (!report.fromString(text)
            || report.crPositionSummary.crColumns.size() != size_t(crCustomReport::maxColumns))
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_Definition_parse)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->DisplayAggregatesOnly(true);

// A document type of declarations, comments and instructions that hold
// quotes and brackets, then as many elements, scanned whole and in pieces of
// 1 and 4,096 characters as the old-project reader feeds its stream (the
// front cut where markup begins). Time per character stays the same from
// 10,000 to 100,000 declarations: no piece makes the scan read again what it
// has read.
const QString &subsetText(int declarations)
{
    static std::map<int, QString> texts;
    QString &text = texts[declarations];
    if (text.isEmpty()) {
        text = QStringLiteral("<!DOCTYPE r [");
        for (int i = 0; i < declarations; ++i)
            text += QStringLiteral("<!-- it's [ --><?x ' ?><!ENTITY e%1 \"it's ]> [\">"
                                   "<!ATTLIST a%1 x CDATA #IMPLIED> %p;\n")
                        .arg(i);
        text += QStringLiteral("]><r>") + QStringLiteral("<a x='>'>t</a>").repeated(declarations)
            + QStringLiteral("</r>");
    }
    return text;
}

struct tScanCount
{
    qsizetype markupAt = 0;
    qint64 tags = 0;
    qint64 declarations = 0;
    void markup(qsizetype at) { markupAt = at; }
    bool declaration(const vxXml::MarkupScanner::Declaration &) { return ++declarations; }
    bool tag(const vxXml::MarkupScanner::Tag &) { return ++tags; }
};

void BM_Scan_subset(benchmark::State &state)
{
    const QString &text = subsetText(int(state.range(0)));
    const qsizetype piece = qsizetype(state.range(1));
    tScanCount count;
    for (auto _ : state) {
        count = tScanCount();
        vxXml::MarkupScanner scanner;
        if (piece == 0) {
            scanner.scan(text, true, count);
            continue;
        }
        QString buffer;
        for (qsizetype at = 0; at < text.size(); at += piece) {
            buffer.append(QStringView(text).mid(at, piece));
            count.markupAt = 0;
            scanner.scan(buffer, false, count);
            if (count.markupAt > 0) {
                buffer.remove(0, count.markupAt);
                scanner.shift(count.markupAt);
            }
        }
        scanner.scan(buffer, true, count);
    }
    if (count.declarations != 1 || count.tags != 2 * state.range(0) + 2)
        state.SkipWithError("the scan lost its place");
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_Scan_subset)
    ->ArgsProduct({ { 10000, 100000 }, { 0, 1, 4096 } })
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (!fixtureDir().isValid())
        return 1;
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=7";
    if (std::none_of(args.begin(), args.end(),
            [](const char *arg) { return QByteArray(arg).startsWith("--benchmark_repetitions"); }))
        args.push_back(repetitions);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
