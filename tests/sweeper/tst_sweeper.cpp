// Runs the built sweeper in a throw-away layout: <root>/bin/sweeper beside a
// dummy corvelle, and XDG_DATA_HOME=<root>/data holding the cache folder.

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files sweeper must delete, already in the order it reports them, so expected output can be
// built by walking the list.
const QStringList kMatching{"alpha.log", "Beta.html", "d.r", "e.xml", "f.txt", "g.png", "gamma.o"};
// Case-insensitive name order of what sweeper takes: the files and the folder old.log.
const QStringList kListed{"alpha.log", "Beta.html", "d.r", "e.xml", "f.txt", "g.png", "gamma.o", "old.log"};
// Each entry stays for its own reason: another extension, a leading dot, an extension in capitals,
// a folder name without a dot, or a place inside a subfolder. "log" is a folder; the rest are
// files.
const QStringList kKept{"keep.dat", ".hidden.log", "UPPER.LOG", "log", "old.log/inner.txt", "nested/child.log"};

// There is no line end after the last line, and the tests compare the output byte for byte.
const QByteArray kVersion = "Sweeper v6.0.1\n"
                            "Copyright (c) Bexmoor. All rights reserved.\n"
                            "Unauthorised copying or distribution of this program is prohibited.";

const QByteArray kHelp = "-list\n"
                         "\tLists all the files that will be deleted without removing them.\n"
                         "-count\n"
                         "\tDisplays the count of files that will be deleted without removing them.\n"
                         "-verbose\n"
                         "\tLists all the files as they are deleted.\n"
                         "-version\n"
                         "\tDisplays the version number of the application.\n"
                         "-help\n"
                         "\tDisplays this message.\n";

// What is printed for an entry: no line, its path, or its path followed by "..." and the result of
// the deletion.
enum class PerEntry { Nothing, Path, Outcome };

// The code stays -1 when the program could not start, crashed or ran out of time, so a comparison
// with any expected exit code fails.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Lets the enum be a column of test data. The macro has to stand outside every namespace, hence
// the break between it and the enum.
Q_DECLARE_METATYPE(PerEntry)

class Tst_sweeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void runOptions_data();
    void runOptions();
    void versionAndHelp_data();
    void versionAndHelp();
    void emptyCacheCount();
    void notBesideCorvelle();
    void cacheMissing();
    void nonAsciiNames();
    void rawNamesAndDanglingLinks();

private:
    bool makeLayout(const QString &dataName = QStringLiteral("data"));
    bool touch(const QString &relative);
    Run run(const QStringList &args);
    QStringList remaining() const;

    // Replaced by init() for each test, which deletes the previous tree with all that a run left
    // in it.
    std::unique_ptr<QTemporaryDir> _root;
    QString _bin;   // canonical, as the program sees its own folder
    QString _data;
    QString _cache; // with a trailing "/"
};

// Qt Test calls this before every test function and every data row, so a row that deletes files
// can't affect the next one.
void Tst_sweeper::init()
{
    _root = std::make_unique<QTemporaryDir>();
    QVERIFY(_root->isValid());
    QVERIFY(makeLayout());
}

// May be called again in the same root: it puts back what is absent and points _data and _cache at
// dataName. versionAndHelp() uses this to restore a stripped layout, cacheMissing() to move to
// another data folder.
bool Tst_sweeper::makeLayout(const QString &dataName)
{
    // The temporary path may lead through a symbolic link. The expected messages are built from
    // this path, and the program prints the resolved one.
    const QString root = QFileInfo(_root->path()).canonicalFilePath();
    if (!QDir().mkpath(root + QStringLiteral("/bin")))
        return false;
    _bin = root + QStringLiteral("/bin/");
    // QFile::copy() refuses to overwrite, so on a second call the copy already there is kept.
    if (!QFile::exists(_bin + QStringLiteral("sweeper"))
        && !QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/sweeper"), _bin + QStringLiteral("sweeper")))
        return false;
    // An empty file is enough: the tests only depend on its being there. Opening it for writing
    // also brings it back after a test removed it.
    QFile corvelle(_bin + QStringLiteral("corvelle"));
    if (!corvelle.open(QIODevice::WriteOnly))
        return false;
    corvelle.close();

    _data = root + QLatin1Char('/') + dataName;
    _cache = _data + QStringLiteral("/Bexmoor/Corvelle/6/cache/");
    // The folders come before the files because touch() does not create parents. The folder
    // old.log matches by name, and inner.txt inside it later keeps it from being removed.
    if (!QDir().mkpath(_cache + QStringLiteral("old.log")) || !QDir().mkpath(_cache + QStringLiteral("nested"))
        || !QDir().mkpath(_cache + QStringLiteral("log")))
        return false;
    for (const QString &name : kMatching + kKept) {
        if (name != QLatin1String("log") && !touch(name))
            return false;
    }
    return true;
}

bool Tst_sweeper::touch(const QString &relative)
{
    QFile file(_cache + relative);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Runs sweeper to its end with XDG_DATA_HOME pointing into the throw-away tree, so it never works
// on the user's own cache.
Run Tst_sweeper::run(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), _data);
    // The tests expect error text without a "[type]" prefix, so a message printed through Qt's
    // logging with this pattern would show up as a difference.
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("[%{type}] %{message}"));
    process.setProcessEnvironment(env);
    // The working directory is the root and not bin, so corvelle is found only if sweeper looks
    // beside its own executable.
    process.setWorkingDirectory(_root->path());
    process.start(_bin + QStringLiteral("sweeper"), args);
    Run result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Lists files and folders at all depths, hidden ones too, as paths relative to the cache.
// QDirIterator promises no order, so the list is sorted to make two snapshots comparable. Links
// without a target are not listed; exists() serves for those.
QStringList Tst_sweeper::remaining() const
{
    QStringList names;
    QDirIterator it(_cache, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(_cache.size());
    names.sort();
    return names;
}

// Each row gives the arguments and what they must cause: a count line first, a form of output per
// entry, and whether the files go. -list wins over -verbose and prevents deletion wherever it
// stands, while -count alone still deletes.
void Tst_sweeper::runOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("countLine");
    QTest::addColumn<PerEntry>("perEntry");
    QTest::addColumn<bool>("removed");

    QTest::newRow("none") << QStringList{} << false << PerEntry::Nothing << true;
    QTest::newRow("-count") << QStringList{"-count"} << true << PerEntry::Nothing << true;
    QTest::newRow("-list") << QStringList{"-list"} << false << PerEntry::Path << false;
    QTest::newRow("-verbose") << QStringList{"-verbose"} << false << PerEntry::Outcome << true;
    QTest::newRow("-count -list") << QStringList{"-count", "-list"} << true << PerEntry::Path << false;
    QTest::newRow("-count -verbose") << QStringList{"-count", "-verbose"} << true << PerEntry::Outcome << true;
    QTest::newRow("-list -verbose") << QStringList{"-list", "-verbose"} << false << PerEntry::Path << false;
    QTest::newRow("-count -list -verbose") << QStringList{"-verbose", "-list", "-count"} << true << PerEntry::Path
                                           << false;
    // An option that is not recognised is ignored without an error, and the run then deletes as if
    // it had no arguments.
    QTest::newRow("-Count is not count") << QStringList{"-Count"} << false << PerEntry::Nothing << true;
    QTest::newRow("--count is not count") << QStringList{"--count"} << false << PerEntry::Nothing << true;
    QTest::newRow("/count is count") << QStringList{"/count"} << true << PerEntry::Nothing << true;
    QTest::newRow("values and words ignored") << QStringList{"stray", "-count", "/tmp/x", "-list", "word"} << true
                                              << PerEntry::Path << false;
}

void Tst_sweeper::runOptions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, countLine);
    QFETCH(PerEntry, perEntry);
    QFETCH(bool, removed);

    const QStringList before = remaining();
    const Run r = run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());

    QByteArray expected;
    // The count is 8, the seven files and the folder old.log, although only seven can be removed.
    if (countLine)
        expected += QByteArray::number(kListed.size()) + " files to remove.\n";
    for (const QString &name : kListed) {
        const QByteArray path = (_cache + name).toUtf8();
        if (perEntry == PerEntry::Path)
            expected += path + '\n';
        else if (perEntry == PerEntry::Outcome)
            expected += path + "..." + (name == QLatin1String("old.log") ? "failed.\n" : "removed.\n");
    }
    QCOMPARE(r.out, expected);

    // Removing names from the sorted snapshot keeps its order, so it can be compared directly with
    // a new one.
    QStringList after = before;
    if (removed) {
        for (const QString &name : kMatching)
            after.removeOne(name);
    }
    QCOMPARE(remaining(), after);
    // The folder old.log, its content and every non-matching entry stay in any case.
    for (const QString &name : kKept + QStringList{"old.log"})
        QVERIFY2(after.contains(name), qPrintable(name));
}

void Tst_sweeper::versionAndHelp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("-version") << QStringList{"-version"} << kVersion;
    // -version wins over -help even when it comes second.
    QTest::newRow("-version -help") << QStringList{"-help", "-version"} << kVersion;
    QTest::newRow("-help") << QStringList{"-help"} << kHelp;
    QTest::newRow("-help -list") << QStringList{"-help", "-list", "-count"} << kHelp;
}

void Tst_sweeper::versionAndHelp()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);

    // Nothing else is tested: no corvelle beside it and no cache folder.
    QVERIFY(QFile::remove(_bin + QStringLiteral("corvelle")));
    // The snapshot is taken before the data folder goes. makeLayout() later builds the same tree
    // again, so the snapshot serves to show that the second run deleted nothing.
    const QStringList before = remaining();
    QVERIFY(QDir(_data).removeRecursively());
    Run r = run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
    QCOMPARE(r.err, QByteArray());

    // With the full layout back the output must be the same, and the matching files must survive
    // even though no -list is given in the first three rows.
    QVERIFY(makeLayout());
    r = run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
    QCOMPARE(remaining(), before);
}

void Tst_sweeper::emptyCacheCount()
{
    QVERIFY(QDir(_cache).removeRecursively());
    // The folder has to exist: an empty cache is a normal run with code 0, a missing one ends with
    // code 2 as in cacheMissing().
    QVERIFY(QDir().mkpath(_cache));
    const Run r = run({"-count"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("0 files to remove.\n"));
    QCOMPARE(r.err, QByteArray());
}

// The check comes before any work: not even the count line is printed, and the files that -verbose
// would delete stay.
void Tst_sweeper::notBesideCorvelle()
{
    QVERIFY(QFile::remove(_bin + QStringLiteral("corvelle")));
    const QStringList before = remaining();
    const Run r = run({"-count", "-verbose"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, "Sweeper is not in the correct directory: " + _bin.toUtf8() + '\n');
    QCOMPARE(remaining(), before);
}

void Tst_sweeper::cacheMissing()
{
    // A "%" in the path is printed as it is.
    QVERIFY(makeLayout(QStringLiteral("da%sta %n")));
    // Only the cache folder of the new layout goes. The bin folder with corvelle is shared by both
    // layouts, so the run gets past that check and ends with code 2, not 1.
    QVERIFY(QDir(_cache).removeRecursively());
    const Run r = run({"-count"});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, "The cache directory is missing: " + _cache.toUtf8() + '\n');
}

void Tst_sweeper::nonAsciiNames()
{
    QVERIFY(QDir(_cache).removeRecursively());
    QVERIFY(QDir().mkpath(_cache));
    QVERIFY(touch(QStringLiteral("grüße.txt")));
    QVERIFY(touch(QStringLiteral("日本.log")));
    Run r = run({"-list"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, (_cache + QStringLiteral("grüße.txt\n") + _cache + QStringLiteral("日本.log\n")).toUtf8());
    // Without options the same names must also be deleted, not just printed correctly.
    r = run({});
    QCOMPARE(r.code, 0);
    QCOMPARE(remaining(), QStringList());
}

namespace {

// lstat() looks at the link itself, so a link whose target is gone still counts as there.
// QFile::exists() follows the link and would say no.
bool exists(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

} // namespace

// Names that are not valid UTF-8 (made through the byte path, as another
// program may leave them) and links whose target is gone are cache entries
// like any other.
void Tst_sweeper::rawNamesAndDanglingLinks()
{
    QVERIFY(QDir(_cache).removeRecursively());
    QVERIFY(QDir().mkpath(_cache));
    // Paths stay bytes from here on, because a name such as "caf\xe9.txt" would not survive the
    // way through QString.
    const QByteArray cache = QFile::encodeName(_cache);
    const QByteArrayList taken{"bad\xff\xfe.log", "caf\xe9.txt", "gone.log", "link.html"};
    const QByteArrayList kept{"keep\xff.dat", "gone.dat", "target.dat"};
    // Only four of the seven names are plain files; gone.log, link.html and gone.dat are made as
    // links below.
    for (const QByteArray &name : {taken.at(0), taken.at(1), kept.at(0), kept.at(2)}) {
        const int fd = ::open((cache + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY2(fd >= 0, name.constData());
        ::close(fd);
    }
    // This target is an absolute path and the next two are relative to the link's folder. Neither
    // missing.log nor missing.dat is ever created.
    QCOMPARE(::symlink((cache + "missing.log").constData(), (cache + "gone.log").constData()), 0);
    QCOMPARE(::symlink("missing.dat", (cache + "gone.dat").constData()), 0);
    // A link is judged by its own name: link.html is taken although target.dat would not be, and
    // deleting it must leave target.dat alone.
    QCOMPARE(::symlink("target.dat", (cache + "link.html").constData()), 0);

    Run r = run({"-count", "-list"});
    QCOMPARE(r.code, 0);
    QByteArray expected = "4 files to remove.\n";
    // The names in taken stand in the order sweeper prints them, and their invalid bytes must come
    // out unchanged.
    for (const QByteArray &name : taken)
        expected += cache + name + '\n';
    QCOMPARE(r.out, expected);
    QCOMPARE(r.err, QByteArray());

    r = run({"-verbose"});
    QCOMPARE(r.code, 0);
    expected.clear();
    for (const QByteArray &name : taken)
        expected += cache + name + "...removed.\n";
    QCOMPARE(r.out, expected);
    for (const QByteArray &name : taken)
        QVERIFY2(!exists(cache + name), name.constData());
    // What a link pointed to stays.
    for (const QByteArray &name : kept)
        QVERIFY2(exists(cache + name), name.constData());
}

QTEST_GUILESS_MAIN(Tst_sweeper)
#include "tst_sweeper.moc"
