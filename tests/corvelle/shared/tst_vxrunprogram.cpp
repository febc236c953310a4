/*
 * Checks how an exec option is turned into a started program: which arguments it gets, how long
 * the caller waits, where the program is looked for, and when a start counts as failed. Argument
 * and wait rules are tested as plain functions on the option's parameters. The rest calls
 * runProgram on a shell stub that reports through files named after CV_STUB_OUT, which the tests
 * then read back. initTestCase must have written the stub first, and init gives each test function
 * and data row its own report path through the environment the child inherits.
 */
#include <signal.h>

#include <QtTest>

#include "vxfolders.h"
#include "vxrunprogram.h"

namespace {

using Params = QMap<QString, QString>;

aOption execOption(const Params &params)
{
    aOption option;
    option._Name = QStringLiteral("exec");
    // QMap yields keys in text order, so arg10 is inserted before arg9; the numeric order that the
    // tests expect cannot come from here.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        option.aParams.emplace(it.key(), it.value());
    return option;
}

// Writes its pid to $CV_STUB_OUT.pid, sleeps $CV_STUB_SLEEP seconds (ending at
// once on SIGTERM), then writes its working folder to $CV_STUB_OUT.cwd and its
// arguments, NUL-terminated each, to $CV_STUB_OUT (complete files only).
const char kStubProgram[] = "#!/bin/sh\n"
                            "echo $$ > \"$CV_STUB_OUT.pid\"\n"
                            "trap 'kill $s; exit 1' TERM\n"
                            "if [ -n \"$CV_STUB_SLEEP\" ]; then sleep \"$CV_STUB_SLEEP\" & s=$!; wait $s; fi\n"
                            "pwd > \"$CV_STUB_OUT.cwd\"\n"
                            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$CV_STUB_OUT.part\"\n"
                            "mv \"$CV_STUB_OUT.part\" \"$CV_STUB_OUT\"\n";

// Every argument ends in a NUL, so "a\0b\0" splits into "a", "b" and an empty tail, which is
// dropped. An empty file thus gives an empty list, while a file that cannot be opened gives a
// marker text, so the two cannot be confused.
QStringList readArgv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<no argv file>") };
    QList<QByteArray> items = file.readAll().split('\0');
    items.removeLast();
    QStringList argv;
    for (const QByteArray &item : items)
        argv << QString::fromUtf8(item);
    return argv;
}

// The trim takes off the newline that echo and pwd add. A file that cannot be opened reads as
// empty text, which toInt turns into 0, not a valid pid.
QString readLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

bool writeScript(const QString &path, const char *text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
        return false;
    // Closing flushes the text and ends the write access before anything tries to execute the
    // file.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class tst_vxRunProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void arguments_data();
    void arguments();
    void waitSeconds_data();
    void waitSeconds();
    void startsWithoutWaiting();
    void waitsForTheEnd();
    void stopsWaitingAtTheLimit();
    void programLookup();
    void notStarted_data();
    void notStarted();

private:
    QString _stub; // absolute path of the stub program
    QString _out; // where the stub reports
    QString _folder; // a working folder with a blank in its name
    std::unique_ptr<vxFolders> _folders;
    // Holds the stub, the work folder and the reports, and deletes them when the test object goes.
    QTemporaryDir _work;
};

void tst_vxRunProgram::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
    QVERIFY(_work.isValid());
    // The blank in the name makes a run value that gets split at blanks fail to start.
    _stub = _work.filePath(QStringLiteral("stub program"));
    QVERIFY(writeScript(_stub, kStubProgram));
    _folder = _work.filePath(QStringLiteral("work folder"));
    QVERIFY(QDir().mkpath(_folder));
    QVERIFY(writeScript(
        QCoreApplication::applicationDirPath() + QStringLiteral("/cv-stub-beside"), kStubProgram));
}

// This copy lies beside the test executable, outside _work, so it needs its own removal.
void tst_vxRunProgram::cleanupTestCase()
{
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/cv-stub-beside"));
}

void tst_vxRunProgram::init()
{
    // The counter gives out1, out2 and so on, so a file left by an earlier run, or by a stub still
    // running, cannot satisfy or break a later existence check.
    static int run = 0;
    _out = _work.filePath(QStringLiteral("out%1").arg(++run));
    qputenv("CV_STUB_OUT", QFile::encodeName(_out));
    qunsetenv("CV_STUB_SLEEP");
}

void tst_vxRunProgram::arguments_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << Params { { "run", "x" } } << QStringList();
    QTest::newRow("arg and arg2 without arg1")
        << Params { { "arg", "a" }, { "arg2", "c" } } << QStringList { "a", "c" };
    // Text order would be arg, arg1, arg10, arg20, arg9; the expected list puts nine before ten.
    QTest::newRow("numeric order, not text order") << Params { { "arg10", "ten" }, { "arg9", "nine" },
        { "arg1", "one" }, { "arg", "zero" }, { "arg20", "twenty" } }
                                                   << QStringList { "zero", "one", "nine", "ten", "twenty" };
    QTest::newRow("above 20, arg0 and others ignored")
        << Params { { "arg21", "x" }, { "arg0", "x" }, { "arg01", "x" }, { "ARG", "x" }, { "arg3", "kept" } }
        << QStringList { "kept" };
    QTest::newRow("empty ones skipped")
        << Params { { "arg", "" }, { "arg1", "b" }, { "arg2", "" } } << QStringList { "b" };
    QTest::newRow("kept whole, placeholders expanded")
        << Params { { "arg", "a b; $(rm x) 'q' \"d\"" }, { "arg1", "-o=[[YYYY]]" } }
        << QStringList { "a b; $(rm x) 'q' \"d\"", "-o=" + QDate::currentDate().toString("yyyy") };
}

void tst_vxRunProgram::arguments()
{
    QFETCH(Params, params);
    QFETCH(QStringList, expected);
    QCOMPARE(runProgramArguments(execOption(params).aParams), expected);
}

void tst_vxRunProgram::waitSeconds_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<int>("expected");

    // -1 stands for no wait parameter at all. Once the parameter is present, a value that is not a
    // whole positive number gives 3600.
    QTest::newRow("no wait") << Params { { "run", "x" } } << -1;
    QTest::newRow("empty") << Params { { "wait", "" } } << 3600;
    QTest::newRow("0") << Params { { "wait", "0" } } << 3600;
    QTest::newRow("negative") << Params { { "wait", "-5" } } << 3600;
    QTest::newRow("not a number") << Params { { "wait", "ten" } } << 3600;
    QTest::newRow("trailing text") << Params { { "wait", "10s" } } << 3600;
    QTest::newRow("1") << Params { { "wait", "1" } } << 1;
    QTest::newRow("blanks around") << Params { { "wait", " 90 " } } << 90;
}

void tst_vxRunProgram::waitSeconds()
{
    QFETCH(Params, params);
    QFETCH(int, expected);
    QCOMPARE(runProgramWaitSeconds(execOption(params).aParams), expected);
}

void tst_vxRunProgram::startsWithoutWaiting()
{
    // The two seconds leave a gap in which _out must still be missing, which tells a plain start
    // from a waited one.
    qputenv("CV_STUB_SLEEP", "2");
    QVERIFY(runProgram(execOption({ { "run", _stub }, { "arg", "first arg" }, { "arg1", "$HOME" },
        { "arg2", "a;b|c" }, { "working_directory", _folder } })));
    // Back before the program could have finished.
    QVERIFY(!QFileInfo::exists(_out));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(_out), 30000);
    // "$HOME" and "a;b|c" must arrive unchanged, which shows that no shell interprets them. The
    // stub moves _out into place as its last step, so the .cwd file is already written here.
    QCOMPARE(readArgv(_out), QStringList({ "first arg", "$HOME", "a;b|c" }));
    QCOMPARE(readLine(_out + ".cwd"), _folder);
}

void tst_vxRunProgram::waitsForTheEnd()
{
    qputenv("CV_STUB_SLEEP", "1");
    QVERIFY(runProgram(execOption({ { "run", _stub }, { "arg", "x" }, { "wait", "120" } })));
    // The program has ended: its last step is done.
    QVERIFY(QFileInfo::exists(_out));
    QCOMPARE(readArgv(_out), QStringList { "x" });
    QCOMPARE(readLine(_out + ".cwd"), QDir::currentPath());
}

void tst_vxRunProgram::stopsWaitingAtTheLimit()
{
    qputenv("CV_STUB_SLEEP", "60");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runProgram(execOption({ { "run", _stub }, { "wait", "1" } })));
    const qint64 waited = clock.elapsed();
    // At least 1000 ms shows that the limit was waited for; under 30000 ms shows that the stub's
    // 60 seconds were not.
    QVERIFY2(waited >= 1000 && waited < 30000, qPrintable(QString::number(waited)));
    // Not stopped: it goes on by itself.
    QTRY_VERIFY(QFileInfo::exists(_out + ".pid"));
    const pid_t pid = readLine(_out + ".pid").toInt();
    QVERIFY(pid > 0);
    QVERIFY(!QFileInfo::exists(_out));
    // Signal 0 delivers nothing and only tells whether the process exists.
    QCOMPARE(::kill(pid, 0), 0);
    // Once it ends it is reaped and its process object goes.
    QCOMPARE(::kill(pid, SIGTERM), 0);
    // An ended process still answers signal 0 until its parent reaps it, so this needs the reaping
    // too. The retry loop runs the event loop meanwhile. The stub's TERM trap ends its sleep and
    // exits at once.
    QTRY_VERIFY(::kill(pid, 0) != 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_vxRunProgram::programLookup()
{
    // A bare name: the program folder first ...
    QVERIFY(runProgram(execOption({ { "run", "cv-stub-beside" }, { "arg", "beside" }, { "wait", "60" } })));
    QCOMPARE(readArgv(_out), QStringList { "beside" });
    // ... then PATH.
    const QString marker = _work.filePath(QStringLiteral("from-path"));
    // With sh -c, the first argument after the command text becomes $0, so the marker path reaches
    // the script without being pasted into it.
    QVERIFY(runProgram(execOption({ { "run", "sh" }, { "arg", "-c" }, { "arg1", "echo found > \"$0\"" },
        { "arg2", marker }, { "wait", "60" } })));
    QCOMPARE(readLine(marker), QStringLiteral("found"));
}

void tst_vxRunProgram::notStarted_data()
{
    QTest::addColumn<Params>("params");

    QTest::newRow("missing, no wait") << Params { { "run", "/nonexistent/program" } };
    // An empty wait means 3600 seconds, so waiting on a program that never started would break the
    // time bound in notStarted.
    QTest::newRow("missing, wait") << Params { { "run", "/nonexistent/program" }, { "wait", "" } };
    QTest::newRow("unknown name") << Params { { "run", "cv-no-such-program" }, { "wait", "5" } };
    QTest::newRow("empty run") << Params { { "arg", "x" } };
    QTest::newRow("not executable") << Params { { "run", "/etc/hostname" }, { "wait", "5" } };
    // The run value "stub" is replaced by the real stub path in notStarted, so only the folder is
    // wrong in these rows.
    QTest::newRow("missing working folder, no wait")
        << Params { { "run", "stub" }, { "working_directory", "/nonexistent/folder" } };
    QTest::newRow("missing working folder, wait")
        << Params { { "run", "stub" }, { "working_directory", "/nonexistent/folder" }, { "wait", "5" } };
}

void tst_vxRunProgram::notStarted()
{
    QFETCH(Params, params);
    if (params.value("run") == QLatin1String("stub"))
        params.insert("run", _stub);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runProgram(execOption(params)));
    QVERIFY(clock.elapsed() < 5000);
    // Writing the pid is the stub's first step, so a missing file shows that it did not get even
    // that far.
    QVERIFY(!QFileInfo::exists(_out + ".pid"));
}

// Runs on a QCoreApplication, which supplies applicationDirPath and the event loop without needing
// a display.
QTEST_GUILESS_MAIN(tst_vxRunProgram)
#include "tst_vxrunprogram.moc"
