/*
 * Runs vxGbpImport against a project database, with a small program that takes its orders from
 * environment variables and reports back through a log file. initTestCase() makes the folders and
 * the engine list once; init() then removes the export files, the log and the per-test variables,
 * so no test sees another's input. A typical test opens a project, writes export files, runs the
 * import and queries the database. Tests of runs that fail or are cancelled take a snapshot()
 * first and expect the same one afterwards.
 */
#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "elenginefile.h"
#include "timportfixtures.h"
#include "trkproject.h"
#include "vxgbpimport.h"

// The outside ranking tool's import with a stand-in for the tool's program
// (fake_gbpro): its command line and working folder, the export files mapped
// into domains, keywords and engines, old export files, a program that cannot
// start and one that hangs until Cancel ends it.

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // In a helper like this a failed check returns from the helper only: the failure is recorded,
    // but the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so an index counts the lines with text, and the line break at the
    // end adds nothing. A missing file gives an empty list, which lets a test poll for a log that
    // is not there yet.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Cancel as soon as the step whose text begins with prefix is shown.
class tCancelAtStep : public vxImportProgress
{
public:
    explicit tCancelAtStep(const QString &prefix)
        : _prefix(prefix)
    { }
    // Once set, the flag stays set, so the text of a later step can't take the cancel back.
    void setText(const QString &text) override { _on = _on || text.startsWith(_prefix); }
    bool cancelled() override { return _on; }

private:
    QString _prefix;
    bool _on = false;
};

} // namespace

class tst_GbpImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void engineIds_data();
    void engineIds();
    void exportImported_data();
    void exportImported();
    void oldExportsNeverRead();
    void notStarted();
    void cancelWhileToolRuns();
    void cancelDuringSteps();

private:
    bool openProject(const QString &backend);
    vxGbpImport::Params params() const;
    QStringList snapshot();

    // The work folder, the exports and the log all lie in here and go away with the test object.
    QTemporaryDir _dir;
    QString _work;
    QString _exports;
    QString _log;
    tRkProject _project;
};

void tst_GbpImport::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    _work = _dir.filePath(QStringLiteral("work"));
    _exports = _dir.filePath(QStringLiteral("exports"));
    _log = _dir.filePath(QStringLiteral("gbpro.log"));
    QVERIFY(QDir().mkpath(_work));
    QVERIFY(QDir().mkpath(_exports));
    // The engine list holds what the program ships (Google, Bing and
    // DuckDuckGo), not 615 (which the name table maps).
    for (int id : { 1, 2, 3 }) {
        elEngine engine;
        engine._EngineID = id;
        // The global list is never emptied in this class, so the three engines serve all tests.
        // Only the id is set, and the key equals it.
        engineFile.emplace(id, engine);
    }
    // The tool's process inherits this environment, which is how it learns where to write. Set
    // once, because init() removes the file but not the variable.
    qputenv("CV_FAKE_GBPRO_LOG", _log.toLocal8Bit());
}

void tst_GbpImport::init()
{
    qunsetenv("CV_FAKE_GBPRO_EXPORTS");
    qunsetenv("CV_FAKE_GBPRO_SLEEP_MS");
    // A log found during a test is therefore from that test's own run.
    QFile::remove(_log);
    for (const char *name :
        { vxGbpImport::domainsFile, vxGbpImport::keywordsFile, vxGbpImport::enginesFile }) {
        QFile::remove(QDir(_work).filePath(QLatin1String(name)));
        QFile::remove(QDir(_exports).filePath(QLatin1String(name)));
    }
}

void tst_GbpImport::cleanup()
{
    // Runs after failed and skipped tests as well, so the next one can open the shared project
    // again.
    _project.close();
}

bool tst_GbpImport::openProject(const QString &backend)
{
    return _project.open(backend, _dir.path());
}

vxGbpImport::Params tst_GbpImport::params() const
{
    vxGbpImport::Params p;
    p.program = QStringLiteral(CV_FAKE_GBPRO);
    p.workingFolder = _work;
    p.projectFile = _dir.filePath(QStringLiteral("my project é.gml"));
    return p;
}

QStringList tst_GbpImport::snapshot()
{
    // One row of eight values joined by "|". Besides the row counts it has the name of url 1 and
    // the selected engine category, since an import can change those two without adding a row.
    return _project.rows(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM urls), (SELECT name FROM urls WHERE "
                       "url_id=1), (SELECT COUNT(*) FROM urls_link), (SELECT COUNT(*) FROM "
                       "keywords), (SELECT COUNT(*) FROM keywords_link), (SELECT COUNT(*) FROM "
                       "se_category), (SELECT COUNT(*) FROM se_link), (SELECT se_category_id "
                       "FROM engine_selections)"));
}

void tst_GbpImport::engineIds_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("one name") << QStringList { "Google" } << QList<int> { 1 };
    // Both names lead to id 1, and the result holds an id once.
    QTest::newRow("two names of one engine")
        << QStringList { "Google", "Google (AdWords)" } << QList<int> { 1 };
    // The tool's ids for these are of a catalogue this program does not ship.
    QTest::newRow("engines this program ships")
        << QStringList { "DuckDuckGo", "MSN (Sponsored - Right)", "Bing", "Google (Sponsored)", "MSN" }
        << QList<int> { 1, 2, 3 };
    QTest::newRow("a country's engine keeps the tool's id")
        << QStringList { "Google UK" } << QList<int> { 416 };
    // Names are matched with their letter case, so neither spelling finds the engine.
    QTest::newRow("letter case differs") << QStringList { "google", "GOOGLE" } << QList<int> {};
    QTest::newRow("a name without an engine") << QStringList { "Abacho", "Yandex" } << QList<int> {};
    QTest::newRow("not in the table") << QStringList { "NoSuchEngine", "" } << QList<int> {};
    // Line break, tab and repeated spaces are reduced before the look-up, which then sees "Google
    // Canada".
    QTest::newRow("white space simplified") << QStringList { "\n  Google   Canada \t" } << QList<int> { 134 };
    QTest::newRow("accented name") << QStringList { "Google Belgium uit België" } << QList<int> { 518 };
    // Baidu is first in the list, yet its 615 comes last: ids are ordered by number, not by input.
    QTest::newRow("ascending order") << QStringList { "Baidu", "MSN (Sponsored - Top)",
        "Alta Vista Italia (Sponsored)", "Abacho UK" }
                                     << QList<int> { 2, 11, 47, 615 };
}

void tst_GbpImport::engineIds()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, ids);
    const std::set<int> found = vxGbpImport::gbpEngineIds(names);
    // The set is already sorted and free of repeats; it is copied into a list only to compare it
    // with the column's type.
    QCOMPARE(QList<int>(found.begin(), found.end()), ids);
}

void tst_GbpImport::exportImported_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
}

void tst_GbpImport::exportImported()
{
    QFETCH(QString, backend);
    // A backend that does not open may be skipped only when there is a reason to skip and servers
    // are not required. Otherwise the test fails with the project's error.
    if (!openProject(backend)) {
        QVERIFY2(
            !_project.skipReason().isEmpty() && !tRkProject::serversRequired(), qPrintable(_project.error()));
        QSKIP(qPrintable(_project.skipReason()));
    }
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_domains.txt")),
        ".example.com www.shop.example.org  .example.com . .");
    // With white space reduced, "blue widget" occurs twice and is kept once, and the blank line is
    // dropped. The apostrophe in "it's" has to reach the database intact.
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_keywords.txt")),
        "blue  widget\r\nred widget\r\n\r\n blue widget\r\nit's\r\n");
    // Lines end in a lone "\r" here and in "\r\n" in the keywords file; the import must split
    // both.
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_engines.txt")),
        "Google\rGoogle (AdWords)\rgoogle\rNoSuchEngine\rBaidu\r");
    qputenv("CV_FAKE_GBPRO_EXPORTS", _exports.toLocal8Bit());

    // Without a number this never cancels and only collects the step texts.
    tCancelAfter progress;
    vxGbpImport import(progress);
    QCOMPARE(import.run(params()), vxGbpImport::Result::Imported);
    QCOMPARE(progress.texts,
        (QStringList { QStringLiteral("Extracting project from Gremble Pro... (Step 1 of 4)"),
            QStringLiteral("Adding domains to the project... (Step 2 of 4)"),
            QStringLiteral("Adding keywords to the project... (Step 3 of 4)"),
            QStringLiteral("Adding engines to the project... (Step 4 of 4)") }));

    // The tool ran in the working folder with "-xml" and the project file.
    const QStringList call = lines(_log);
    QCOMPARE(call.value(0), QFileInfo(_work).canonicalFilePath());
    QCOMPARE(call.mid(1, 2), (QStringList { QStringLiteral("-xml"), params().projectFile }));
    // The pid follows the arguments in the log; finding it at index 3 proves that there were
    // exactly two.
    QVERIFY(call.value(3).startsWith(QLatin1String("pid ")));

    // The first domain renames the project's own; repeats are not merged;
    // "." alone is no domain.
    QCOMPARE(_project.rows(
                 QStringLiteral("SELECT u.url_id, u.name, l.display_order FROM urls u, urls_link l WHERE "
                                "l.url_id=u.url_id AND l.category_id=1 ORDER BY l.display_order")),
        (QStringList { "1|example.com|1", "2|example.org|2", "3|example.com|3" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT k.name, l.display_order FROM keywords k, keywords_link l WHERE "
                                     "l.keyword_id=k.keyword_id ORDER BY l.display_order")),
        (QStringList { "blue widget|2", "red widget|3", "it's|4" }));
    QCOMPARE(_project.rows(QStringLiteral("SELECT category_id, name, display_order FROM se_category WHERE "
                                          "category_id > 2")),
        (QStringList { "3|Gremble Pro|3" }));
    // The new category also becomes the project's selected one.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT se_category_id FROM engine_selections")), (QStringList { "3" }));
    // 615 is a name of the table the engine list lacks.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT engine_id, display_order FROM se_link WHERE category_id=3")),
        (QStringList { "1|1" }));
    // In the order of the file. Baidu is listed although the table knows its name, because the
    // engine list has no 615.
    QCOMPARE(import.namesWithoutEngine(), (QStringList { "google", "NoSuchEngine", "Baidu" }));
}

void tst_GbpImport::oldExportsNeverRead()
{
    QVERIFY(openProject(QStringLiteral("sqlite")));
    // Files an earlier import left; this run's tool writes only an engines
    // file, whose names match no engine.
    writeFile(QDir(_work).filePath(QStringLiteral("gbp_domains.txt")), "stale.example.com");
    writeFile(QDir(_work).filePath(QStringLiteral("gbp_keywords.txt")), "stale keyword\r");
    writeFile(QDir(_work).filePath(QStringLiteral("gbp_engines.txt")), "Google\r");
    // The only file present in both folders. The old one names Google and the new one no known
    // engine, so a link in category 3 would show that the old file was read.
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_engines.txt")), "NoSuchEngine\rgoogle\r");
    qputenv("CV_FAKE_GBPRO_EXPORTS", _exports.toLocal8Bit());

    tCancelAfter progress;
    vxGbpImport import(progress);
    QCOMPARE(import.run(params()), vxGbpImport::Result::Imported);
    // Old files the tool did not write again are removed, not just ignored.
    QVERIFY(!QFileInfo::exists(QDir(_work).filePath(QStringLiteral("gbp_domains.txt"))));
    QVERIFY(!QFileInfo::exists(QDir(_work).filePath(QStringLiteral("gbp_keywords.txt"))));
    // The project's own first domain keeps its name, since there was no domains file to rename it.
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM urls WHERE url_id=1")),
        (QStringList { "example.com" }));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM urls")).toInt(), 1);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords")).toInt(), 0);
    // No known name still makes the tool's engine category, empty.
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM se_category WHERE category_id=3")),
        (QStringList { "Gremble Pro" }));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM se_link WHERE category_id=3")).toInt(), 0);
}

void tst_GbpImport::notStarted()
{
    QVERIFY(openProject(QStringLiteral("sqlite")));
    const QStringList before = snapshot();
    const QString notExecutable = _dir.filePath(QStringLiteral("GBPro.exe"));
    // Written without execute permission, so the file exists but can't be started; the second path
    // does not exist at all.
    writeFile(notExecutable, "not a program");
    for (const QString &program : { notExecutable, _dir.filePath(QStringLiteral("missing/GBPro.exe")) }) {
        tCancelAfter progress;
        vxGbpImport import(progress);
        vxGbpImport::Params p = params();
        p.program = program;
        QCOMPARE(import.run(p), vxGbpImport::Result::NotStarted);
        // The first step's text must not appear before the program has started.
        QVERIFY(progress.texts.isEmpty());
    }
    QCOMPARE(snapshot(), before);
}

void tst_GbpImport::cancelWhileToolRuns()
{
    QVERIFY(openProject(QStringLiteral("sqlite")));
    const QStringList before = snapshot();
    // The tool would sleep for 120 seconds, twice the 60 allowed below, so passing that check
    // means the import did not wait for it.
    qputenv("CV_FAKE_GBPRO_SLEEP_MS", "120000");
    qputenv("CV_FAKE_GBPRO_EXPORTS", _exports.toLocal8Bit());
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_keywords.txt")), "never\r");

    // Cancel on the tenth poll, about a second into the wait.
    tCancelAfter progress(10);
    vxGbpImport import(progress);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(import.run(params()), vxGbpImport::Result::Cancelled);
    QVERIFY2(timer.elapsed() < 60000, "the import waited for the tool instead of ending it");

    // The tool was ended, wrote nothing, and nothing was imported.
    QTRY_VERIFY(lines(_log).size() == 4);
    // The four log lines are the folder, two arguments and the pid; mid(4) cuts off "pid " before
    // the number.
    const qint64 pid = lines(_log).value(3).mid(4).toLongLong();
    QVERIFY(pid > 0);
    // Signal 0 sends nothing and only asks whether the process exists. An ended process still
    // counts until its parent has collected it, so the import must have done that too.
    QVERIFY(::kill(pid_t(pid), 0) != 0);
    QVERIFY(!QFileInfo::exists(QDir(_work).filePath(QStringLiteral("gbp_keywords.txt"))));
    QCOMPARE(snapshot(), before);
}

void tst_GbpImport::cancelDuringSteps()
{
    QVERIFY(openProject(QStringLiteral("sqlite")));
    const QStringList before = snapshot();
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_domains.txt")), "a.example.com");
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_keywords.txt")), "k1\rk2\r");
    writeFile(QDir(_exports).filePath(QStringLiteral("gbp_engines.txt")), "Google\r");
    qputenv("CV_FAKE_GBPRO_EXPORTS", _exports.toLocal8Bit());
    // The later the step, the more was done before the cancel: at "Adding engines" the domains and
    // keywords steps have already run. All of it has to be undone, and the three runs share one
    // project, so each also starts from what the last one left.
    for (const char *step : { "Adding domains", "Adding keywords", "Adding engines" }) {
        tCancelAtStep progress { QString::fromLatin1(step) };
        vxGbpImport import(progress);
        QCOMPARE(import.run(params()), vxGbpImport::Result::Cancelled);
        QCOMPARE(snapshot(), before);
    }
}

QTEST_GUILESS_MAIN(tst_GbpImport)
#include "tst_gbpimport.moc"
