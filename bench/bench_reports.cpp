// Report runs on a synthetic project (bench/genproject.h), against the time
// the database itself takes for the same statements:
//   - Position Summary (its own columns), a columnar report with aggregates
//     and a keyword x engine cross-tab (MIN rank), default filters (the latest
//     ranking, natural results of the project's own domain); on tier S also
//     Position Summary over every host;
//   - each stock report as the Run Reports task makes it (its own columns and
//     filter presets), named "stock <name>";
//   - for each: the bare statement time (sqlite3 on the same file, the same
//     text, rows read and thrown away), the program's build (SQL and
//     tree), rich-text and CSV printing, rows, the longest database lock hold
//     (a probe thread tries the lock every 0.2 ms), the memory the tree keeps
//     and the peak while building; bare runs and builds alternate, the best of
//     BENCH_ROUNDS (7) counting for each;
//   - the size estimate, and EXPLAIN QUERY PLAN of each statement;
//   - how long Cancel takes to stop a run (pressed during pass 2).
// Arguments: [S|M|L] [--seed N] [--only NAME] (cases whose name starts with NAME) [--index "CREATE INDEX
// ..."] (extra index for a trial; the generated file is copied first). The project is generated into
// build/bench/data once and reused.

#include <algorithm>
#include <optional>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "genproject.h"
#include "lockprobe.h"
#include "re_report.h"
#include "trkproject.h"
#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxrankingstandardreport.h"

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

// Lets the peak resident size start again from the current one.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

class tReport : public vxRankingStandardReport
{
public:
    int id() const override { return 0; }
    vxReportBuilder *clone() const override { return new tReport; }
    void use(const crPositionSummary &rc)
    {
        _rc = rc;
        prepare();
    }

protected:
    void setupHeadings() override { setupColumnHeadings(); }
};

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

// sqlite3 on the file with the script: its wall time.
double bareMs(const QString &file, const QString &sql)
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    sqlite.start(QStringLiteral("sqlite3"), { file });
    sqlite.waitForStarted();
    sqlite.write(sql.toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(-1);
    const double ms = msSince(timer);
    if (sqlite.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", sqlite.readAllStandardError().constData());
    return ms;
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

struct tCase
{
    QString name;
    // The report, initialised and prepared.
    std::function<vxRankingStandardReport *()> make;
};

tCase definitionCase(const char *name, const crPositionSummary &rc, bool everyHost = false)
{
    return { QString::fromLatin1(name), [rc, everyHost]() -> vxRankingStandardReport * {
                auto *report = new tReport;
                report->initialize();
                if (everyHost) {
                    crReportFilters filters = report->filters();
                    filters.crDomains.crCategories.clear();
                    report->setFilters(filters);
                }
                report->use(rc);
                return report;
            } };
}

// A stock report as the Run Reports task gets it from the factory.
tCase stockCase(int kind, int id)
{
    std::unique_ptr<vxReportBuilder> probe(vxRankingReportFactory().create(kind, id));
    return { QStringLiteral("stock ") + probe->name(), [kind, id]() {
                return static_cast<vxRankingStandardReport *>(vxRankingReportFactory().create(kind, id));
            } };
}

void measure(const tCase &c, const QString &file)
{
    std::unique_ptr<vxRankingStandardReport> made(c.make());
    vxRankingStandardReport &report = *made;
    const QString sql = script(report);
    if (qEnvironmentVariableIsSet("BENCH_SCRIPT")) {
        std::printf("-- %s\n%s\n", qUtf8Printable(c.name), qUtf8Printable(sql));
        return;
    }

    // The machine is shared: bare and program runs alternate, one of each a
    // round; the best of the rounds (BENCH_ROUNDS, 7 unless set) counts for each.
    double bare = 1e12;
    double buildMs = 1e12;
    double lockMs = 1e12;
    qint64 treeKb = 0;
    qint64 peakKb = 0;
    for (int round = 0; round < rounds(); ++round) {
        bare = std::min(bare, bareMs(file, sql));
        report.setStale(true);
        resetPeak();
        const qint64 rssBefore = statusKb("VmRSS:");
        std::optional<tLockProbe> probe;
        if (!qEnvironmentVariableIsSet("BENCH_NO_PROBE"))
            probe.emplace();
        QElapsedTimer timer;
        timer.start();
        report.prepare();
        const bool ok = report.generateReport();
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("    round %d: build %.1f ms, lock %.1f ms\n", round, msSince(timer),
                probe ? probe->longestMs() : 0.0);
        buildMs = std::min(buildMs, msSince(timer));
        lockMs = std::min(lockMs, probe ? probe->longestMs() : 0.0);
        if (!ok || report.runFailed())
            std::printf(
                "  %s: the run failed: %s\n", qUtf8Printable(c.name), qUtf8Printable(report.failureText()));
        if (round == 0) {
            peakKb = statusKb("VmHWM:") - rssBefore;
            treeKb = statusKb("VmRSS:") - rssBefore;
        }
    }
    QElapsedTimer timer;
    timer.start();
    report.printReport(1);
    const double htmlMs = msSince(timer);
    const qint64 htmlBytes = report.output().size() * 2;
    timer.restart();
    report.printReport(2);
    const double csvMs = msSince(timer);
    // The CSV for a comparison with a statement written by hand (position_change_baseline.sh).
    if (qEnvironmentVariableIsSet("BENCH_CSV")) {
        QFile csv(qEnvironmentVariable("BENCH_CSV"));
        if (csv.open(QIODevice::WriteOnly))
            csv.write(report.output().toUtf8());
    }
    const int rows = treeRows(report);
    std::printf("  %-24s rows %8d  bare %9.1f ms  build %9.1f ms (%.2fx)  lock %8.1f ms  rich text %8.1f ms  "
                "csv %7.1f ms  tree %7lld kB (%.0f B/row)  peak +%lld kB  page %lld kB\n",
        qUtf8Printable(c.name), rows, bare, buildMs, buildMs / bare, lockMs, htmlMs, csvMs, treeKb,
        rows ? treeKb * 1024.0 / rows : 0.0, peakKb, htmlBytes / 1024);
    timer.restart();
    const qint64 estimate = report.estimatedRecordCount();
    std::printf("  %-24s estimate %lld in %.1f ms\n", "", estimate, msSince(timer));
    if (report.type() == 1) {
        const QString table = QStringLiteral("xtab");
        explain(report.insertSelectStatement(table));
    } else {
        explain(report.statement());
    }
}

// Presses Cancel once pass 2 shows; the time from the press to the end of the run.
void cancelLatency(const QString &file)
{
    Q_UNUSED(file)
    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    vxReportBuilder::progressDialog = &dialog;
    tReport report;
    report.initialize();
    crPositionSummary rc = positionSummary();
    rc._Style = 0;
    report.use(rc);
    // Every host, so that the rows take a while.
    crReportFilters filters = report.filters();
    filters.crDomains.crCategories.clear();
    report.setFilters(filters);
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
    const double afterPress = pressed.isValid() ? msSince(pressed) : -1;
    std::printf(
        "  cancel: pressed %.0f ms into the run, the run ended %.1f ms after the press (rows kept: %d)\n",
        msSince(whole) - afterPress, afterPress, treeRows(report));
    vxReportBuilder::progressReset();
    vxReportBuilder::progressDialog = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program starts.
    vxDatabaseLock::configureSqlite();
    QApplication application(argc, argv);
    // Each figure as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    char tierName = 'S';
    quint32 seed = 1;
    QStringList indexes;
    QString only;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("--seed") && !arguments.isEmpty())
            seed = arguments.takeFirst().toUInt();
        else if (argument == QLatin1String("--index") && !arguments.isEmpty())
            indexes << arguments.takeFirst();
        else if (argument == QLatin1String("--only") && !arguments.isEmpty())
            only = arguments.takeFirst();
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
        = data + QStringLiteral("/tier-%1-seed-%2.cvl").arg(QLatin1Char(tier.name)).arg(seed);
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
    QString file = generated;
    if (!indexes.isEmpty()) {
        file = data + QStringLiteral("/trial.cvl");
        QFile::remove(file);
        QFile::copy(generated, file);
    }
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
    for (int id : { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 })
        cases << stockCase(1, id);
    cases << stockCase(2, 100);
    for (const tCase &c : std::as_const(cases))
        if (only.isEmpty() || c.name.startsWith(only))
            measure(c, file);
    if (only.isEmpty() || only == QLatin1String("cancel"))
        cancelLatency(file);
    databaseLock.removeProject();
    if (!indexes.isEmpty())
        QFile::remove(file);
    return 0;
}
