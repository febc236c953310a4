// The query-run worker with a stand-in trovik (fake_trovik, linked as
// "trovik" beside this test): the command line, the exit codes and their log
// texts, the time budget and the abort (children killed and reaped), a child
// that cannot start, that no job ever stores old or failed results, and that
// the numbers of a job are clamped before they are used.

#include <climits>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "cvxmlforms.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxcommandline.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxpreferenceskeys.h"
#include "vxtrovikthread.h"

namespace {

constexpr int kEngine = 7;
constexpr int kKeyword = 11;

eoSearchEngine job()
{
    eoSearchEngine options;
    options._EngineID = kEngine;
    options._RankingID = 1;
    options._RankingKeywordID = kKeyword;
    options.setKeyword(QStringLiteral("red & \"green\" <apples>"));
    options._PageLimit = 1;
    options.eoHeaders.emplace(QStringLiteral("user-agent"), QStringLiteral("UA"));
    return options;
}

bool processGone(qint64 pid)
{
    // A zombie keeps its /proc entry until it is reaped.
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class tst_vxTrovikThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void commandLine_data();
    void commandLine();
    void timeBudget_data();
    void timeBudget();
    void clampOptions_data();
    void clampOptions();
    void childGetsTheJob();
    void exitCodes_data();
    void exitCodes();
    void oldResultsAreNeverStoredAgain();
    void unreadableResults_data();
    void unreadableResults();
    void resultsInOtherEncodings_data();
    void resultsInOtherEncodings();
    void timeBudgetKillsTheChild();
    void abortKillsTheChild();
    void childThatCannotStart();
    void failedStoreIsAFailedJob();

private:
    // Starts the worker on the job and waits until it ended and its events arrived.
    bool runJob(vxTrovikThread &worker, const eoSearchEngine &options);
    // The fake's log lines: "start <pid> <ms> <cwd> <args...>", "end <pid> <ms>".
    QStringList fakeLog() const;
    qint64 fakePid() const;
    bool writeResultsFile(int naturalItems);
    int count(const QString &table) { return _project.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    QTemporaryDir _dir;
    tRkProject _project;
    tCaptureLog _mainLog;
    tCaptureLog _autoLog;
    tRunReceiver _receiver;
    QString _trovik;
    QString _resultsFile;
};

void tst_vxTrovikThread::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    _trovik = vxTrovikThread::programPath();
    QFile::remove(_trovik);
    QVERIFY(QFile::link(QStringLiteral(CV_FAKE_TROVIK), _trovik));
    mainLog = &_mainLog;
    autoLog = &_autoLog;
    _resultsFile = _dir.filePath(QStringLiteral("results.xml"));
    qputenv("CV_FAKE_TROVIK_LOG", _dir.filePath(QStringLiteral("fake.log")).toUtf8());
}

void tst_vxTrovikThread::init()
{
    _mainLog.clear();
    _autoLog.clear();
    _receiver.events.clear();
    QFile::remove(_dir.filePath(QStringLiteral("fake.log")));
    for (const char *name : { "CV_FAKE_TROVIK_SLEEP_MS", "CV_FAKE_TROVIK_EXIT", "CV_FAKE_TROVIK_RESULTS",
             "CV_FAKE_TROVIK_OPTIONS", "CV_FAKE_TROVIK_RESULTS_SIZE", "CV_FAKE_TROVIK_RESULTS_FIFO" })
        qunsetenv(name);
    QVERIFY(vxPrefKeys::killTrovik.setValue(30));
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
}

void tst_vxTrovikThread::cleanup()
{
    vxTrovikThread::setAbort(false);
    _project.close();
}

void tst_vxTrovikThread::cleanupTestCase()
{
    mainLog = autoLog = nullptr;
}

bool tst_vxTrovikThread::runJob(vxTrovikThread &worker, const eoSearchEngine &options)
{
    worker._options = options;
    worker.start();
    if (!worker.wait(60000))
        return false;
    // 1001, then one of 1002 or 1003.
    return QTest::qWaitFor([this] { return _receiver.events.size() >= 2; }, 5000) && _receiver.events.size() == 2;
}

QStringList tst_vxTrovikThread::fakeLog() const
{
    QFile file(_dir.filePath(QStringLiteral("fake.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 tst_vxTrovikThread::fakePid() const
{
    const QStringList lines = fakeLog();
    return lines.isEmpty() ? -1 : lines.first().split(QLatin1Char(' ')).value(1).toLongLong();
}

bool tst_vxTrovikThread::writeResultsFile(int naturalItems)
{
    reSearchEngine results;
    results._EngineID = kEngine;
    results._Locale = QStringLiteral("en-US");
    rePageResults &page = results.rePages[1];
    page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1,000"));
    page.reResultSets[QStringLiteral("natural")] = naturalResults(1, naturalItems);
    QFile file(_resultsFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && results.save(&file);
}

void tst_vxTrovikThread::commandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("arguments");

    const QStringList base { "-options", "12.345.o", "-results", "12.345.r", "-id", "345" };
    QTest::newRow("plain") << "/opt/cv/trovik" << QString() << "/opt/cv/trovik -options 12.345.o -results 12.345.r -id 345 "
                           << base;
    QTest::newRow("blank in the folder") << "/opt/my cv/trovik" << QString()
                                         << "\"/opt/my cv/trovik\" -options 12.345.o -results 12.345.r -id 345 " << base;
    QTest::newRow("trovik option") << "/opt/cv/trovik" << "\"a b\" zlib"
                                   << "/opt/cv/trovik -options 12.345.o -results 12.345.r -id 345 \"a b\" zlib"
                                   << base + QStringList { "a b", "zlib" };
}

void tst_vxTrovikThread::commandLine()
{
    QFETCH(QString, program);
    QFETCH(QString, extra);
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);
    QCOMPARE(vxTrovikThread::commandLine(program, "12.345.o", "12.345.r", 345, extra), line);
    QCOMPARE(vxTrovikThread::arguments("12.345.o", "12.345.r", 345, extra), arguments);
}

void tst_vxTrovikThread::timeBudget_data()
{
    QTest::addColumn<int>("killTrovik");
    QTest::addColumn<int>("pageLimit");
    QTest::addColumn<int>("delayMin");
    QTest::addColumn<int>("delayMax");
    QTest::addColumn<int>("seconds");
    QTest::newRow("larger minimum") << 30 << 2 << 5 << 3 << 40;
    QTest::newRow("larger maximum") << 30 << 3 << 4 << 7 << 51;
    QTest::newRow("no pages") << 30 << 0 << 9 << 9 << 30;
    // Each value is held to its range first: no overflow, no negative or
    // zero budget, no budget of years.
    QTest::newRow("settings minimum") << 0 << 0 << 0 << 0 << 15;
    QTest::newRow("settings maximum") << 100000 << 0 << 0 << 0 << 480;
    QTest::newRow("int limits") << INT_MAX << INT_MAX << INT_MAX << INT_MAX << 480 + 999 * 999;
    QTest::newRow("negative limits") << INT_MIN << INT_MIN << INT_MIN << INT_MIN << 15;
    QTest::newRow("negative pages") << 30 << -2 << 10 << 10 << 30;
    QTest::newRow("negative delays") << 30 << 5 << -100 << INT_MIN << 30;
}

void tst_vxTrovikThread::clampOptions_data()
{
    // timeout, attempts, page limit, delay min, delay max, keyword delay,
    // HTTP redirects, refreshes, refresh wait; then as clamped.
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("clamped");
    QTest::newRow("in range") << QList<int> { 30, 3, 10, 2, 5, 4, 12, 5, 3 }
                              << QList<int> { 30, 3, 10, 2, 5, 4, 12, 5, 3 };
    QTest::newRow("zero") << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0 }
                          << QList<int> { 15, 1, 1, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("keyword delay -1 means no pause")
        << QList<int> { 1, 1, 1, 0, 0, -1, 0, 0, 0 } << QList<int> { 1, 1, 1, 0, 0, -1, 0, 0, 0 };
    QTest::newRow("int maximum") << QList<int>(9, INT_MAX)
                                 << QList<int> { 999, 9, 999, 999, 999, 999, 999, 999, 999 };
    QTest::newRow("int minimum") << QList<int>(9, INT_MIN) << QList<int> { 15, 1, 1, 0, 0, -1, 0, 0, 0 };
    QTest::newRow("near the limits") << QList<int> { INT_MAX - 1, INT_MIN + 1, 1000, -1, 1000, INT_MIN + 1,
        -1, 1000, -5 } << QList<int> { 999, 1, 999, 0, 999, -1, 0, 999, 0 };
}

void tst_vxTrovikThread::clampOptions()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, clamped);
    int eoSearchEngine::*const fields[] = { &eoSearchEngine::_Timeout, &eoSearchEngine::_MaxAttempts,
        &eoSearchEngine::_PageLimit, &eoSearchEngine::_DelayMin, &eoSearchEngine::_DelayMax,
        &eoSearchEngine::_KeywordDelay, &eoSearchEngine::_MaxRedirectsHttp,
        &eoSearchEngine::_MaxRedirectsHtml, &eoSearchEngine::_MaxWaitHtml };
    eoSearchEngine options = job();
    for (int i = 0; i < 9; ++i)
        options.*fields[i] = values.at(i);
    vxTrovikThread::clampOptions(options);
    QList<int> got;
    for (int i = 0; i < 9; ++i)
        got << options.*fields[i];
    QCOMPARE(got, clamped);
    // The budget of a clamped job stays within an int, however large the values were.
    QVERIFY(vxTrovikThread::timeBudget(options, INT_MAX) <= 480 + 999 * 999);

    // What the worker writes into the options file is the clamped job.
    const QString kept = _dir.filePath(QStringLiteral("options"));
    QVERIFY(QDir().mkpath(kept));
    QFile::remove(kept + QStringLiteral("/7.11.o"));
    qputenv("CV_FAKE_TROVIK_OPTIONS", kept.toUtf8());
    eoSearchEngine raw = job();
    for (int i = 0; i < 9; ++i)
        raw.*fields[i] = values.at(i);
    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, raw));
    QFile file(kept + QStringLiteral("/7.11.o"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    eoSearchEngine read;
    QVERIFY(read.load(&file));
    got.clear();
    for (int i = 0; i < 9; ++i)
        got << read.*fields[i];
    QCOMPARE(got, clamped);
}

void tst_vxTrovikThread::timeBudget()
{
    QFETCH(int, killTrovik);
    QFETCH(int, pageLimit);
    QFETCH(int, delayMin);
    QFETCH(int, delayMax);
    QFETCH(int, seconds);
    eoSearchEngine options;
    options._PageLimit = pageLimit;
    options._DelayMin = delayMin;
    options._DelayMax = delayMax;
    QCOMPARE(vxTrovikThread::timeBudget(options, killTrovik), seconds);
}

void tst_vxTrovikThread::childGetsTheJob()
{
    const QString kept = _dir.filePath(QStringLiteral("options"));
    QVERIFY(QDir().mkpath(kept));
    qputenv("CV_FAKE_TROVIK_OPTIONS", kept.toUtf8());
    QVERIFY(writeResultsFile(3));
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());
    int argc = 3;
    QByteArray args[] = { "corvelle", "-trovik", "\"a b\" zlib" };
    char *argv[] = { args[0].data(), args[1].data(), args[2].data() };
    vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Corvelle);

    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, job()));
    QCOMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1002(7,11)" }));

    // Run in the program folder with the job's files and the main program's option.
    const QStringList start = fakeLog().value(0).split(QLatin1Char(' '));
    QCOMPARE(start.value(3) + QLatin1Char('/'), folders->path(QStringLiteral("app")));
    // The job files are in this process's own folder of the cache.
    const QString folder = vxTrovikThread::jobFolder();
    QVERIFY2(folder.startsWith(QStringLiteral("corvelle-%1-").arg(QCoreApplication::applicationPid()))
            && folder.endsWith(QLatin1Char('/')),
        qPrintable(folder));
    QCOMPARE(start.mid(4),
        (QStringList {
            "-options", folder + "7.11.o", "-results", folder + "7.11.r", "-id", "11", "a", "b", "zlib" }));

    // The options file the child read: the whole job, the keyword as typed.
    QFile file(kept + QStringLiteral("/7.11.o"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    file.seek(0);
    eoSearchEngine read;
    QVERIFY(read.load(&file));
    QCOMPARE(read._Keyword, job()._Keyword);
    QCOMPARE(read._EngineID, kEngine);
    QCOMPARE(read._RankingKeywordID, kKeyword);
    QCOMPARE(read.eoHeaders, job().eoHeaders);
    QVERIFY(!QFile::exists(folders->cacheFilePath(folder + QStringLiteral("7.11.o"))));
    QCOMPARE(QFileInfo(folders->cacheFilePath(folder)).permissions() & 0x0077, QFileDevice::Permissions());
}

void tst_vxTrovikThread::exitCodes_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("retry");

    // Only 0 stores the results; every other code is a failed job, whatever
    // the results file holds, and only what a second try may get past is
    // tried again.
    QTest::newRow("0") << 0 << QString() << false;
    QTest::newRow("1") << 1 << "Exit Code: No file specified for the results to be stored in (1)" << false;
    QTest::newRow("2") << 2 << "Exit Code: Missing options file on commandline (2)" << false;
    QTest::newRow("3") << 3 << "Exit Code: Missing or corrupt options file (3)" << false;
    QTest::newRow("4") << 4 << "Exit Code: Incorrect engine ID (4)" << false;
    QTest::newRow("5") << 5 << "Exit Code: Failed downloading engine file (5)" << false;
    QTest::newRow("6") << 6 << "Exit Code: No result page could be fetched (6)" << true;
    QTest::newRow("7") << 7 << "Exit Code: Failed writing results file or empty results (7)" << true;
    QTest::newRow("8") << 8 << "Exit Code: Updates are blocked and the engine file is missing (8)" << false;
    QTest::newRow("9") << 9 << "Exit Code: The engine file is missing or incorrect id (9)" << false;
    QTest::newRow("other") << 42 << "Exit Code: 42" << true;
}

void tst_vxTrovikThread::exitCodes()
{
    QFETCH(int, exitCode);
    QFETCH(QString, logged);
    QFETCH(bool, retry);
    QVERIFY(writeResultsFile(3));
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());
    qputenv("CV_FAKE_TROVIK_EXIT", QByteArray::number(exitCode));

    // The failure's cause reaches the window with the event.
    struct Failure : QObject
    {
        int cause = -1;
        int code = -1;
        bool retry = false;
        bool event(QEvent *e) override
        {
            if (e->type() == vxTrovikFailedEvent::eventType) {
                const auto *failed = static_cast<vxTrovikFailedEvent *>(e);
                cause = failed->_cause;
                code = failed->_exitCode;
                retry = failed->_retry;
            }
            return true;
        }
    } failure;
    vxTrovikThread worker(&failure);
    worker._options = job();
    worker.start();
    QVERIFY(worker.wait(60000));
    QCoreApplication::sendPostedEvents(&failure);

    const bool stored = exitCode == 0;
    QCOMPARE(_mainLog.lines(), logged.isNull() ? QStringList() : QStringList { QStringLiteral("rk:") + logged });
    QCOMPARE(failure.cause, stored ? -1 : int(vxTrovikFailedEvent::ExitCode));
    if (!stored) {
        QCOMPARE(failure.code, exitCode);
        QCOMPARE(failure.retry, retry);
    }
    QCOMPARE(count(QStringLiteral("engine_rankings")), stored ? 1 : 0);
    QCOMPARE(count(QStringLiteral("result_items")), stored ? 3 : 0);
    if (stored)
        QVERIFY(worker._startTime.isValid());
}

void tst_vxTrovikThread::oldResultsAreNeverStoredAgain()
{
    // An earlier run of the same engine and keyword left its results.
    QVERIFY(writeResultsFile(10));
    const QString old = folders->cacheFilePath(vxTrovikThread::jobFolder() + QStringLiteral("7.11.r"));
    QFile::remove(old);
    QVERIFY(QFile::copy(_resultsFile, old));

    // This run's child ends well but writes nothing: the job failed.
    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, job()));
    QVERIFY(!QFile::exists(old));
    QCOMPARE(_receiver.events.last().text(), QStringLiteral("1003(failed,7,11)"));
    QVERIFY(_mainLog.lines().contains(QStringLiteral("rk:Failed reading results: %1 does not exist").arg(old)));
    QCOMPARE(count(QStringLiteral("engine_rankings")), 0);
    QCOMPARE(count(QStringLiteral("result_items")), 0);
}

void tst_vxTrovikThread::unreadableResults_data()
{
    QTest::addColumn<QByteArray>("size"); // the results file extended to; empty: as written
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("why");

    // A FIFO would block the worker for good; a file above what the job's
    // pages (one, and the home page) can hold is not read at all.
    QTest::newRow("FIFO") << QByteArray() << true << "is not a regular file";
    QTest::newRow("larger than its pages allow")
        << QByteArray::number(2 * 128 * 1024 * 1024 + 16 * 1024 * 1024 + 1) << false
        << "is larger than 285212672 bytes";
}

void tst_vxTrovikThread::unreadableResults()
{
    QFETCH(QByteArray, size);
    QFETCH(bool, fifo);
    QFETCH(QString, why);
    QVERIFY(writeResultsFile(3));
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());
    if (!size.isEmpty())
        qputenv("CV_FAKE_TROVIK_RESULTS_SIZE", size);
    if (fifo)
        qputenv("CV_FAKE_TROVIK_RESULTS_FIFO", "1");

    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, job()));
    QCOMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1003(failed,7,11)" }));
    const QString path = folders->cacheFilePath(vxTrovikThread::jobFolder() + QStringLiteral("7.11.r"));
    QCOMPARE(_mainLog.lines(), QStringList { QStringLiteral("rk:Failed reading results: %1 %2").arg(path, why) });
    QCOMPARE(count(QStringLiteral("engine_rankings")), 0);
    QFile::remove(path);
}

// A results file behind an ASCII declaration naming UTF-16 or UTF-32, and in
// it, deep or expanding: unread, as the plain copy (the parser once read
// what the bounds never saw, and stored it). Encoded as it says, it reads.
void tst_vxTrovikThread::resultsInOtherEncodings_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<QByteArray>("form"); // of the file as written
    QTest::addColumn<int>("wide");
    QTest::addColumn<bool>("stored");

    for (const Wide wide : allWide()) {
        QTest::addRow("20,000 deep, declared %s in ASCII", label(wide))
            << QByteArray("deep") << int(wide) << false;
        QTest::addRow("2,000 references to a long entity, declared %s in ASCII", label(wide))
            << QByteArray("entity") << int(wide) << false;
    }
    // A lone surrogate ahead of it, where the check counted nothing after
    // the surrogate and the parser read a "?" and all behind it.
    for (const Lone lone : allLone()) {
        QTest::addRow("2,000 references to a long entity behind a lone surrogate, %s", label(lone))
            << QByteArray("lone") << int(lone) << false;
    }
    QTest::newRow("UTF-16LE with its mark") << QByteArray("marked") << int(Wide::Utf16LE) << true;
    QTest::newRow("UTF-32BE with its mark") << QByteArray("marked") << int(Wide::Utf32BE) << true;
}

void tst_vxTrovikThread::resultsInOtherEncodings()
{
    QFETCH(QByteArray, form);
    QFETCH(int, wide);
    QFETCH(bool, stored);

    QVERIFY(writeResultsFile(3));
    QFile file(_resultsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray plain = file.readAll();
    file.close();
    const auto encoding = cvXmlForms::Wide(wide);
    const QByteArray bytes = form == "lone"
        ? cvXmlForms::lone(cvXmlForms::expanded(plain, 2000), cvXmlForms::LoneShape::Instruction,
            cvXmlForms::Lone(wide))
        : form == "marked" ? cvXmlForms::marked(plain, encoding)
        : form == "deep"   ? cvXmlForms::disguised(cvXmlForms::deepened(plain, 20000), encoding)
                           : cvXmlForms::disguised(cvXmlForms::expanded(plain, 2000), encoding);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());

    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, job()));
    if (stored) {
        QCOMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1002(7,11)" }));
        QCOMPARE(count(QStringLiteral("engine_rankings")), 1);
        QCOMPARE(count(QStringLiteral("result_items")), 3);
        return;
    }
    QCOMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1003(failed,7,11)" }));
    const QString path = folders->cacheFilePath(vxTrovikThread::jobFolder() + QStringLiteral("7.11.r"));
    QCOMPARE(_mainLog.lines(), QStringList { QStringLiteral("rk:Failed reading results: %1").arg(path) });
    QCOMPARE(count(QStringLiteral("engine_rankings")), 0);
}

void tst_vxTrovikThread::timeBudgetKillsTheChild()
{
    // A budget of one second is below what the settings allow: the child
    // gets the least budget there is, 15 seconds.
    QVERIFY(vxPrefKeys::killTrovik.setValue(1));
    QVERIFY(writeResultsFile(3));
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "30000");
    eoSearchEngine options = job();
    options._PageLimit = 0;

    QElapsedTimer timer;
    timer.start();
    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, options));
    QVERIFY2(
        timer.elapsed() >= 14500 && timer.elapsed() < 25000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1003(timeout,7,11)" }));
    QCOMPARE(_mainLog.lines(), QStringList { "rk:TrovikThread crashed: 7, 11" });
    QVERIFY(fakePid() > 0);
    QVERIFY2(processGone(fakePid()), "the killed child is left as a zombie");
    QCOMPARE(fakeLog().size(), 1); // it never came to its end
    QCOMPARE(count(QStringLiteral("engine_rankings")), 0);
}

void tst_vxTrovikThread::abortKillsTheChild()
{
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "30000");
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(fakePid() > 0, 10000);
    vxTrovikThread::setAbort(true);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(worker.wait(10000));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QTRY_COMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1003(failed,7,11)" }));
    QCOMPARE(_mainLog.lines(), QStringList { "rk:Trovik killed by user abort! 7, 11" });
    QVERIFY2(processGone(fakePid()), "the killed child is left as a zombie");
    QCOMPARE(count(QStringLiteral("engine_rankings")), 0);
}

void tst_vxTrovikThread::childThatCannotStart()
{
    QVERIFY(QFile::remove(_trovik));
    vxTrovikThread worker(&_receiver);
    const bool ran = runJob(worker, job());
    QVERIFY(QFile::link(QStringLiteral(CV_FAKE_TROVIK), _trovik));
    QVERIFY(ran);
    QCOMPARE(_receiver.texts(), (QStringList { "1001(7,11)", "1003(failed,7,11)" }));
    // errno 2 (no such file) and the command line as a user would type it.
    const QString folder = vxTrovikThread::jobFolder();
    QCOMPARE(_autoLog.lines(),
        QStringList {
            QStringLiteral("Failed starting Trovik: 2, '%1 -options %2 -results %3 -id 11 '")
                .arg(_trovik, folder + QStringLiteral("7.11.o"), folder + QStringLiteral("7.11.r")) });
    // The options file the child never read (it may carry a password) is gone.
    QVERIFY(!QFile::exists(folders->cacheFilePath(folder + QStringLiteral("7.11.o"))));
    QCOMPARE(count(QStringLiteral("engine_rankings")), 0);
}

void tst_vxTrovikThread::failedStoreIsAFailedJob()
{
    // The job's row cannot be written: nothing is stored, and the job is
    // not reported as done.
    QVERIFY(_project.exec(QStringLiteral("DROP TABLE engine_rankings")));
    QVERIFY(writeResultsFile(3));
    qputenv("CV_FAKE_TROVIK_RESULTS", _resultsFile.toUtf8());
    vxTrovikThread worker(&_receiver);
    QVERIFY(runJob(worker, job()));
    QCOMPARE(_receiver.events.last().text(), QStringLiteral("1003(failed,7,11)"));
    QVERIFY(_mainLog.lines().contains(QStringLiteral("rk:Failed storing results: 7, 11")));
    QCOMPARE(count(QStringLiteral("result_items")), 0);
}

QTEST_GUILESS_MAIN(tst_vxTrovikThread)
#include "tst_vxtrovikthread.moc"
