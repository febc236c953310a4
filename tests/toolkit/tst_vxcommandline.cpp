/*
 * Runs the command line parser over tables of argument lists and checks the options, values,
 * project file and mode it reports. A row's arguments are packed into an argv array, a
 * vxCommandLine is built from that, and the expected columns are compared with its getters. The
 * project file table also depends on real files, so the fixture creates a temporary folder and
 * makes it the current directory before the tests run. Warnings reach the tests through a
 * file-level list, which is emptied after each row.
 */
#include <memory>
#include <vector>

#include <QtTest>

#include "vxcommandline.h"

using Program = vxCommandLine::Program;
// QTest needs this registration to hold Program in a data column. It specialises a Qt template, so
// it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(vxCommandLine::Program)

namespace {

// Filled while captureWarnings is installed and emptied by cleanup(), so a row sees just its own
// messages. It lives at file level because a Qt message handler is a plain function and cannot
// reach the test object.
QStringList captured;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        captured << message;
}

// argv as main receives it: program name first, UTF-8 bytes.
struct Argv
{
    // The array points into the buffers owned by bytes, so an Argv must stay alive as long as
    // something reads its argv().
    explicit Argv(const QStringList &args)
    {
        bytes.push_back(QByteArray("/usr/bin/prog"));
        for (const QString &arg : args)
            bytes.push_back(arg.toUtf8());
        // A second pass takes the pointers once bytes has stopped growing. Taken in the first
        // loop, they would depend on the vector's reallocations leaving the buffers where they
        // are.
        for (QByteArray &b : bytes)
            pointers.push_back(b.data());
        // C promises that argv[argc] is null. argc() counts bytes, not pointers, so the terminator
        // is left out: for two arguments argc is 3 and the array has 4 entries.
        pointers.push_back(nullptr);
    }
    int argc() const { return int(bytes.size()); }
    char **argv() { return pointers.data(); }

    std::vector<QByteArray> bytes;
    std::vector<char *> pointers;
};

// "name" for an option without value, "name=value" otherwise.
QStringList optionsOf(const vxCommandLine &cl, const QStringList &names)
{
    // The result follows the order of names, not of the command line, and absent options are
    // skipped. A row can thus list a name purely to prove that it was not recognised.
    QStringList result;
    for (const QString &name : names) {
        if (!cl.hasOption(name))
            continue;
        const QString value = cl.value(name);
        // A null value means the option had none, an empty one that an empty argument was given:
        // "log" against "log=".
        result << (value.isNull() ? name : name + QLatin1Char('=') + value);
    }
    return result;
}

} // namespace

class Tst_vxcommandline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void parse_data();
    void parse();
    void projectFile_data();
    void projectFile();
    void globalPointer();
    void sweeperOptions();

private:
    // Lives as long as the test object and is deleted with its contents afterwards.
    QTemporaryDir _dir;
};

// Runs once, before the first test. The files may be empty, since the tests depend on their
// existence alone. Relative names such as "p.cvl" are found because the folder becomes the current
// directory.
void Tst_vxcommandline::initTestCase()
{
    QVERIFY(_dir.isValid());
    for (const char *name : {"p.cvl", "P.CVL", "run.txt", "x.cvl"}) {
        QFile f(_dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir::setCurrent(_dir.path()));
}

// Qt Test calls this after each data row, also when a comparison failed and the test function
// returned early, so no captured message leaks into the next row.
void Tst_vxcommandline::cleanup()
{
    qInstallMessageHandler(nullptr);
    captured.clear();
}

// In this table mode is 2 where a project file is expected and -1 where there is none.
void Tst_vxcommandline::parse_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("options"); // expected, in the order of `names`
    QTest::addColumn<QStringList>("names");   // names to look up
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<int>("mode");

    const QString none;
    QTest::newRow("-a -b x") << Program::Trovik << QStringList{"-a", "-b", "x"}
                             << QStringList{"a", "b=x"} << QStringList{"a", "b"} << none << -1;
    QTest::newRow("last -a") << Program::Trovik << QStringList{"-b", "x", "-a"}
                             << QStringList{"a", "b=x"} << QStringList{"a", "b"} << none << -1;
    QTest::newRow("/locale de") << Program::Corvelle << QStringList{"/locale", "de"}
                                << QStringList{"locale=de"} << QStringList{"locale"} << none << -1;
    QTest::newRow("-locale de") << Program::Corvelle << QStringList{"-locale", "de"}
                                << QStringList{"locale=de"} << QStringList{"locale"} << none << -1;
    // One leading dash is removed, so "--debug" gives an option named "-debug", and looking up
    // "debug" finds nothing.
    QTest::newRow("--debug") << Program::Corvelle << QStringList{"--debug"}
                             << QStringList{"-debug"} << QStringList{"debug", "-debug"} << none << -1;
    QTest::newRow("-Debug differs from -debug") << Program::Corvelle << QStringList{"-Debug"}
                                                << QStringList{"Debug"} << QStringList{"debug", "Debug"} << none << -1;
    // A repeated option keeps its last value, here y.
    QTest::newRow("-a x -a y") << Program::Trovik << QStringList{"-a", "x", "-a", "y"}
                               << QStringList{"a=y"} << QStringList{"a"} << none << -1;
    // The empty name in the lookup list proves that a lone dash does not create an option with an
    // empty name.
    QTest::newRow("lone - ignored, lone / a plain word")
        << Program::Trovik << QStringList{"-", "/", "-zlib"} << QStringList{"zlib"} << QStringList{"", "zlib"}
        << "/" << 2;
    QTest::newRow("trovik -xml out.edf") << Program::Trovik << QStringList{"-xml", "out.edf"}
                                         << QStringList{"xml=out.edf"} << QStringList{"xml"} << none << -1;
    // The umlaut also checks that arguments are decoded as UTF-8.
    QTest::newRow("trovik unquotes values") << Program::Trovik << QStringList{"-log", "\"grüne wiese\""}
                                            << QStringList{"log=grüne wiese"} << QStringList{"log"} << none << -1;
    QTest::newRow("trovik keeps a keyword's quotes")
        << Program::Trovik << QStringList{"-keywords", "O'Neil \"quoted\""}
        << QStringList{"keywords=O'Neil \"quoted\""} << QStringList{"keywords"} << none << -1;
    QTest::newRow("corvelle keeps quotes") << Program::Corvelle << QStringList{"-filter", "\"a b\""}
                                           << QStringList{"filter=\"a b\""} << QStringList{"filter"} << none << -1;
    QTest::newRow("empty value is not null") << Program::Trovik << QStringList{"-log", ""}
                                             << QStringList{"log="} << QStringList{"log"} << none << -1;
    // Absolute paths are plain words unless they name one of the program's options.
    QTest::newRow("corvelle -request /tmp/r.xml")
        << Program::Corvelle << QStringList{"-service", "-request", "/tmp/r.xml", "-answer", "/tmp/a.xml"}
        << QStringList{"service", "request=/tmp/r.xml", "answer=/tmp/a.xml"}
        << QStringList{"service", "request", "answer", "tmp/r.xml"} << none << -1;
    // "/results" and "/zlib" are read as options with a slash, whereas "/tmp/x.r" matches no
    // option name and becomes the value of "results".
    QTest::newRow("trovik /results /tmp/x.r")
        << Program::Trovik << QStringList{"/results", "/tmp/x.r", "/zlib"}
        << QStringList{"results=/tmp/x.r", "zlib"} << QStringList{"results", "zlib"} << none << -1;
    QTest::newRow("another program's option is a plain word")
        << Program::Trovik << QStringList{"-log", "/locale"}
        << QStringList{"log=/locale"} << QStringList{"log", "locale"} << none << -1;
    // After a slash the name must match in case too. The word is therefore a plain one, and with
    // no option before it to take it as a value it becomes the project file.
    QTest::newRow("/Version is not an option")
        << Program::Sweeper << QStringList{"/Version"} << QStringList{} << QStringList{"Version", "version"}
        << "/Version" << 2;
    QTest::newRow("sweeper bare word is the project file, unquoted")
        << Program::Sweeper << QStringList{"\"/tmp/x\"", "-list"} << QStringList{"list"} << QStringList{"list", "tmp/x"}
        << "/tmp/x" << 2;
    // "first" stands before any option and becomes the project file. "second" follows -html and is
    // taken as that option's value.
    QTest::newRow("trovik later bare word wins")
        << Program::Trovik << QStringList{"first", "-zlib", "-html", "second"}
        << QStringList{"zlib", "html=second"} << QStringList{"zlib", "html"} << "first" << 2;
    // The file does not exist, yet the word stays an ordinary value. The same kind of word is
    // treated differently for Corvelle, see projectFile_data().
    QTest::newRow("trovik never uses the cvl rule")
        << Program::Trovik << QStringList{"-zlib", "missing.cvl"}
        << QStringList{"zlib=missing.cvl"} << QStringList{"zlib"} << none << -1;
}

void Tst_vxcommandline::parse()
{
    QFETCH(Program, program);
    QFETCH(QStringList, args);
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    QFETCH(QString, projectFile);
    QFETCH(int, mode);

    Argv argv(args);
    const vxCommandLine cl(argv.argc(), argv.argv(), program);
    QCOMPARE(optionsOf(cl, names), options);
    QCOMPARE(cl.projectFile(), projectFile);
    // QCOMPARE regards a null and an empty QString as equal, so the null state is compared
    // separately.
    QCOMPARE(cl.projectFile().isNull(), projectFile.isNull());
    QCOMPARE(cl.mode(), mode);
}

// These rows cover Corvelle's rule for a last argument ending in .cvl: an existing file becomes
// the project, a missing one gives a warning and no project. Neither is stored as the value of the
// option before it.
void Tst_vxcommandline::projectFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("warnings"); // the quoted names

    const QString none;
    QTest::newRow("existing p.cvl") << QStringList{"p.cvl"} << QStringList{} << QStringList{}
                                    << "p.cvl" << 2 << QStringList{};
    QTest::newRow("missing q.cvl") << QStringList{"q.cvl"} << QStringList{} << QStringList{}
                                   << none << -1 << QStringList{"q.cvl"};
    QTest::newRow("absolute path of an existing project")
        << QStringList{"@/p.cvl"} << QStringList{} << QStringList{} << "@/p.cvl" << 2 << QStringList{};
    QTest::newRow("-hide_splash p.cvl") << QStringList{"-hide_splash", "p.cvl"} << QStringList{"hide_splash"}
                                        << QStringList{"hide_splash"} << "p.cvl" << 2 << QStringList{};
    // The suffix is matched without regard to case, and "locale" is left without a value.
    QTest::newRow("-locale P.CVL") << QStringList{"-locale", "P.CVL"} << QStringList{"locale"}
                                   << QStringList{"locale"} << "P.CVL" << 2 << QStringList{};
    // run.txt exists as well, but without the .cvl suffix it stays the option's value.
    QTest::newRow("-logfile run.txt") << QStringList{"-logfile", "run.txt"} << QStringList{"logfile=run.txt"}
                                      << QStringList{"logfile"} << none << -1 << QStringList{};
    // With an option in front, the same message is expected two times; a lone missing name gives
    // it once.
    QTest::newRow("-debug missing.cvl warns twice")
        << QStringList{"-debug", "missing.cvl"} << QStringList{"debug"} << QStringList{"debug"}
        << none << -1 << QStringList{"missing.cvl", "missing.cvl"};
    // x.cvl exists, but another argument follows it, so the rule does not apply.
    QTest::newRow("cvl not last is a value")
        << QStringList{"-auto", "x.cvl", "-hide_splash"} << QStringList{"auto=x.cvl", "hide_splash"}
        << QStringList{"auto", "hide_splash"} << none << -1 << QStringList{};
    QTest::newRow("-log /abs/p.cvl")
        << QStringList{"-log", "@/p.cvl"} << QStringList{"log"} << QStringList{"log"} << "@/p.cvl" << 2
        << QStringList{};
}

void Tst_vxcommandline::projectFile()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    QFETCH(QString, projectFile);
    QFETCH(int, mode);
    QFETCH(QStringList, warnings);

    // "@" stands for the fixture folder, so absolute paths take part too.
    const auto expand = [this](QString s) { return s.replace(QLatin1Char('@'), _dir.path()); };
    // The placeholder is expanded in the arguments and the project file, not in the options or
    // warnings columns, so a row must not use it there.
    for (QString &arg : args)
        arg = expand(arg);
    projectFile = projectFile.isNull() ? projectFile : expand(projectFile);

    // Installed just around the constructor, so the list holds what parsing reported and nothing
    // from the comparisons below.
    qInstallMessageHandler(captureWarnings);
    Argv argv(args);
    const vxCommandLine cl(argv.argc(), argv.argv(), Program::Corvelle);
    qInstallMessageHandler(nullptr);

    QCOMPARE(optionsOf(cl, names), options);
    QCOMPARE(cl.projectFile(), projectFile);
    QCOMPARE(cl.mode(), mode);
    QStringList expected;
    // The comparison covers wording, number and order of the warnings, so a change to the message
    // text must be made here too.
    for (const QString &name : warnings)
        expected << QStringLiteral("Project file specified on commandline is missing: \"%1\"").arg(name);
    QCOMPARE(captured, expected);
}

void Tst_vxcommandline::globalPointer()
{
    // The pointer has to be null here, which requires that the objects built by earlier tests have
    // reset it on destruction.
    QCOMPARE(cmdLine, nullptr);
    {
        Argv argv({"-version"});
        const vxCommandLine cl(argv.argc(), argv.argv(), Program::Trovik);
        QCOMPARE(cmdLine, &cl);
        QVERIFY(cmdLine->hasOption(QStringLiteral("version")));
        QVERIFY(cmdLine->value(QStringLiteral("version")).isNull());
        // An absent option and one without a value both give null; hasOption() tells them apart.
        QVERIFY(cmdLine->value(QStringLiteral("absent")).isNull());
    }
    QCOMPARE(cmdLine, nullptr);
}

// The has...() getters look for exact lower-case names: "-Count" keeps its capital and "--verbose"
// keeps its second dash, so neither is found. "/help" still counts as given although it took "x"
// as its value.
void Tst_vxcommandline::sweeperOptions()
{
    Argv argv({"-list", "-Count", "--verbose", "/help", "x", "-version"});
    const vxCommandLine cl(argv.argc(), argv.argv(), Program::Sweeper);
    QVERIFY(cl.hasList());
    QVERIFY(!cl.hasCount());
    QVERIFY(!cl.hasVerbose());
    QVERIFY(cl.hasHelp());
    QCOMPARE(cl.value(QStringLiteral("help")), QStringLiteral("x"));
    QVERIFY(cl.hasVersion());
}

// Runs the tests without creating an application object. The moc output is included below because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(Tst_vxcommandline)
#include "tst_vxcommandline.moc"
