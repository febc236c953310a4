/*
 * Checks the small helpers: names and codes, reading and writing text files, stripping tags,
 * finding programs and reading their versions. Most checks are tables of rows, where a _data
 * function fills the columns and the function of the same name runs once per row. Files go into
 * one temporary folder, except a stub program placed beside the test program. The program searches
 * also change PATH, which is saved at the start and put back afterwards, so later tests see the
 * original value.
 */
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include "vxcodetables.h"
#include "vxfileversion.h"
#include "vxprogram.h"
#include "vxtextutils.h"
#include "vxversionmarker.h"

// This test program carries the build's version like the real programs do.
VX_EMBED_FILE_VERSION()

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Closing first writes out buffered bytes, so the file is complete before it becomes
    // executable.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    return true;
}

// Built at run time: a marker written as one literal would sit in this
// program's own file and be found there.
QByteArray marker(const QByteArray &version)
{
    // The zero byte is added as a char and becomes part of the array; it ends the version, and the
    // "no zero byte" row shows that a marker without it is not accepted.
    return QByteArray(VX_VERSION_MARKER_PREFIX) + version + '\0';
}

} // namespace

class tst_vxUtilities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void engineTypeNames_data();
    void engineTypeNames();
    void resultAndPageCodes_data();
    void resultAndPageCodes();

    void readTextFile_data();
    void readTextFile();
    void readTextFileMissingOrUnreadable();
    void writeTextFileReplacesAtomically();

    void stripHtmlTags_data();
    void stripHtmlTags();

    void findProgram();
    void fileVersionOfThisProgram();
    void fileVersionFromMarker_data();
    void fileVersionFromMarker();
    void programVersionsByName();

private:
    QTemporaryDir _dir;
    // Lies beside the test program, outside the temporary folder, so it is not removed with _dir
    // and cleanupTestCase() has to delete it.
    QString _appStub;
    QByteArray _path;
};

void tst_vxUtilities::initTestCase()
{
    QVERIFY(_dir.isValid());
    _path = qgetenv("PATH");
}

void tst_vxUtilities::cleanupTestCase()
{
    if (!_appStub.isEmpty())
        QFile::remove(_appStub);
    // Needed when a test fails between changing PATH and restoring it, since a failed check leaves
    // the function at once.
    qputenv("PATH", _path);
}

void tst_vxUtilities::engineTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // Besides the known codes 1 to 6 and 99, the rows take their neighbours 0, 7 and 100 and a
    // negative number, which all fall back to "Natural".
    const QList<std::pair<int, const char *>> rows = {{1, "News"},     {2, "Shopping"},  {3, "Adult"},
                                                      {4, "Blog"},     {5, "Directory"}, {6, "RSS"},
                                                      {99, "Extra"},   {0, "Natural"},   {7, "Natural"},
                                                      {100, "Natural"}, {-1, "Natural"}};
    for (const auto &[type, name] : rows)
        QTest::addRow("%d", type) << type << QString::fromLatin1(name);
}

void tst_vxUtilities::engineTypeNames()
{
    QFETCH(int, type);
    QTEST(engineTypeName(type), "name");
}

// Each name is given to both functions, and a name that only one of them knows must give 0 in the
// other. The result 0 thus stands for "natural" as well as for an unknown or empty name.
void tst_vxUtilities::resultAndPageCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("page");

    QTest::newRow("natural") << "natural" << 0 << 0;
    QTest::newRow("directory") << "directory" << 1 << 0;
    QTest::newRow("Sponsored_Top any case") << "Sponsored_Top" << 2 << 0;
    QTest::newRow("sponsored_bottom") << "sponsored_bottom" << 3 << 0;
    QTest::newRow("sponsored_right") << "sponsored_right" << 4 << 0;
    QTest::newRow("sponsored_left") << "SPONSORED_LEFT" << 5 << 0;
    QTest::newRow("product") << "product" << 6 << 0;
    QTest::newRow("featured") << "featured" << 7 << 0;
    QTest::newRow("organic unknown") << "organic" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    // A page name whose code is 0, the same answer as for an unknown one.
    QTest::newRow("total_natural") << "total_natural" << 0 << 0;
    QTest::newRow("total_directory") << "Total_Directory" << 0 << 1;
    QTest::newRow("spelling_suggestion") << "spelling_suggestion" << 0 << 2;
    QTest::newRow("main_category") << "MAIN_CATEGORY" << 0 << 3;
    // Names are not trimmed: with blanks around it, "product" gives 0 instead of 6.
    QTest::newRow("blank around") << " product " << 0 << 0;
}

void tst_vxUtilities::resultAndPageCodes()
{
    QFETCH(QString, name);
    QTEST(resultTypeCode(name), "result");
    QTEST(pageAttributeCode(name), "page");
}

// The rows fit one rule: a separator follows a non-empty line if another line comes after it. For
// "a\n\n\nb" with "|", the "a" is followed by "|", the two empty lines add nothing, then comes
// "b", giving "a|b". In "a\n\n" the empty second line still counts as following, giving "a|".
void tst_vxUtilities::readTextFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty line adds no separator") << QByteArray("a\n\nb") << "\n" << "a\nb";
    QTest::newRow("empty separator") << QByteArray("a\nb\nc\n") << "" << "abc";
    QTest::newRow("separator text") << QByteArray("1,2\n3") << ", " << "1,2, 3";
    QTest::newRow("windows line ends") << QByteArray("a\r\nb\r\n") << "|" << "a|b";
    QTest::newRow("two empty lines") << QByteArray("a\n\n\nb") << "|" << "a|b";
    QTest::newRow("trailing empty line") << QByteArray("a\n\n") << "|" << "a|";
    QTest::newRow("leading empty line") << QByteArray("\na") << "|" << "a";
    QTest::newRow("no final line end") << QByteArray("x") << "|" << "x";
    // Two bytes have to become one letter, which holds only where the local 8-bit encoding is
    // UTF-8.
    QTest::newRow("local 8-bit (UTF-8)") << QByteArray("gr\xc3\xbcn") << "|" << QString::fromUtf8("gr\xc3\xbcn");
}

void tst_vxUtilities::readTextFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, separator);
    const QString path = _dir.filePath(QStringLiteral("read.txt"));
    QVERIFY(writeFile(path, content));
    // The leading :: is needed because the test function of the same name hides the free function
    // inside this class.
    QTEST(::readTextFile(path, separator), "expected");
}

void tst_vxUtilities::readTextFileMissingOrUnreadable()
{
    // Null means that the file could not be read; an empty file gives an empty string that is not
    // null, as checked at the end.
    QVERIFY(::readTextFile(_dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("\n")).isNull());
    QVERIFY(::readTextFile(_dir.path(), QStringLiteral("\n")).isNull()); // a folder
    // Nothing that would block or never end, and nothing above 16 MiB.
    const QString fifo = _dir.filePath(QStringLiteral("fifo.ect"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Has to be announced before the call that warns. QtTest also fails the test if the expected
    // message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("fifo.ect cannot be read: it is not a regular file$")));
    QVERIFY(::readTextFile(fifo, QStringLiteral("\n")).isNull());
    QVERIFY(fileVersion(fifo, -1).isNull()); // a program file is never one
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("/dev/zero cannot be read")));
    QVERIFY(::readTextFile(QStringLiteral("/dev/zero"), QStringLiteral("\n")).isNull());
    const QString large = _dir.filePath(QStringLiteral("large.ect"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte above the limit, made by resizing so that nothing has to be written. The
        // surrounding block closes the file before it is read.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("large.ect cannot be read: it is larger than")));
    QVERIFY(::readTextFile(large, QStringLiteral("\n")).isNull());

    const QString empty = _dir.filePath(QStringLiteral("empty.txt"));
    QVERIFY(writeFile(empty, QByteArray()));
    const QString text = ::readTextFile(empty, QStringLiteral("\n"));
    QVERIFY(!text.isNull());
    QVERIFY(text.isEmpty());
}

void tst_vxUtilities::writeTextFileReplacesAtomically()
{
    const QString path = _dir.filePath(QStringLiteral("template.ect"));
    QVERIFY(writeTextFile(QStringLiteral("12,13,14"), path));
    // The second text is shorter, 4 bytes after 8, so a write that did not replace the old content
    // would leave a tail for the comparison to find.
    QVERIFY(writeTextFile(QString::fromUtf8("1\n\xc3\xbc"), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1\n\xc3\xbc"));
    file.close();
    QCOMPARE(::readTextFile(path, QStringLiteral(",")), QString::fromUtf8("1,\xc3\xbc"));

    // Cannot be written: false, and the folder in its place untouched.
    const QString blocker = _dir.filePath(QStringLiteral("blocker"));
    QVERIFY(writeFile(blocker, "keep"));
    // A regular file stands where a folder is needed, so the target cannot be created.
    QVERIFY(!writeTextFile(QStringLiteral("x"), blocker + QStringLiteral("/sub.txt")));
    QVERIFY(!writeTextFile(QStringLiteral("x"), _dir.path()));
    QVERIFY(QFileInfo(_dir.path()).isDir());
    // No temporary file left behind.
    QCOMPARE(QDir(_dir.path()).entryList({QStringLiteral("template.ect*")}, QDir::Files),
             QStringList{QStringLiteral("template.ect")});
}

// A line break becomes a space, so words do not run together, while other tags vanish without one.
// In "1 < 2 <b>x</b>" and "a<<b>c" the first "<" meets another "<" before any ">" and stays as
// text. Trimming comes after the replacement: "<br>" alone turns into a space and then into
// nothing.
void tst_vxUtilities::stripHtmlTags_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("br") << "Total<br>Positions" << "Total Positions";
    QTest::newRow("BR/") << "Total<BR/>Positions" << "Total Positions";
    QTest::newRow("br with attributes") << "a<br clear=all>b" << "a b";
    QTest::newRow("inline tags") << "a<b>b</b>" << "ab";
    QTest::newRow("less-than in text") << "1 < 2 <b>x</b>" << "1 < 2 x";
    QTest::newRow("unfinished tag dropped") << "text <b" << "text";
    QTest::newRow("two opening signs") << "a<<b>c" << "a<c";
    QTest::newRow("greater-than alone") << "a > b" << "a > b";
    QTest::newRow("trimmed") << "  <p> x </p>  " << "x";
    QTest::newRow("only a break") << "<br>" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("entities stay") << "&amp;<i>&lt;</i>" << "&amp;&lt;";
}

void tst_vxUtilities::stripHtmlTags()
{
    QFETCH(QString, html);
    QTEST(::stripHtmlTags(html), "text");
}

void tst_vxUtilities::findProgram()
{
    // One stub beside this program, one only on PATH.
    const QString appFolder = QCoreApplication::applicationDirPath();
    // Remembered before the file is written, so the cleanup finds it even if a check below fails.
    _appStub = appFolder + QStringLiteral("/tststub_prog");
    QVERIFY(writeFile(_appStub, "#!/bin/sh\n", true));
    const QString pathFolder = _dir.filePath(QStringLiteral("path"));
    QVERIFY(QDir().mkpath(pathFolder));
    QVERIFY(writeFile(pathFolder + QStringLiteral("/tststub_prog"), "#!/bin/sh\n", true));
    QVERIFY(writeFile(pathFolder + QStringLiteral("/tststub_other"), "#!/bin/sh\n", true));
    // The stub folder goes in front of the original PATH, which stays usable.
    qputenv("PATH", QFile::encodeName(pathFolder) + ':' + _path);

    QCOMPARE(::findProgram(QStringLiteral("tststub_prog")), _appStub);        // program folder first
    QCOMPARE(::findProgram(QStringLiteral("tststub_prog.exe")), _appStub);    // Windows name
    // The ending is dropped whatever its case, and the search goes on to PATH because no such stub
    // lies beside the program.
    QCOMPARE(::findProgram(QStringLiteral("tststub_other.EXE")), pathFolder + QStringLiteral("/tststub_other"));
    QVERIFY(::findProgram(QStringLiteral("tststub_none")).isNull());
    QVERIFY(::findProgram(QString()).isNull());

    // Not executable beside the program: PATH is asked.
    QFile::setPermissions(_appStub, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(::findProgram(QStringLiteral("tststub_prog")), pathFolder + QStringLiteral("/tststub_prog"));

    // A name with a folder is taken as it is.
    QCOMPARE(::findProgram(_appStub), _appStub);
    QVERIFY(::findProgram(appFolder + QStringLiteral("/tststub_none")).isNull());
    qputenv("PATH", _path);
}

// The program reads its own file, where VX_EMBED_FILE_VERSION() has put the marker. Parts 0 to 3
// select one number; -1 and the out-of-range 4 both give the whole version.
void tst_vxUtilities::fileVersionOfThisProgram()
{
    const QString self = QCoreApplication::applicationFilePath();
    QCOMPARE(fileVersion(self, -1), QStringLiteral(CV_VERSION_FULL));
    QCOMPARE(fileVersion(self, 0), QString::number(CV_VERSION_MAJOR));
    QCOMPARE(fileVersion(self, 1), QString::number(CV_VERSION_MINOR));
    QCOMPARE(fileVersion(self, 2), QString::number(CV_VERSION_PATCH));
    QCOMPARE(fileVersion(self, 3), QString::number(CV_VERSION_BUILD));
    QCOMPARE(fileVersion(self, 4), QStringLiteral(CV_VERSION_FULL));
}

void tst_vxUtilities::fileVersionFromMarker_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("release");

    const QByteArray junk(3000, 'j');
    // The filler on both sides shows that the marker is found in the middle of a file. The release
    // column is part 2, here the "3" of 6.0.3.112.
    QTest::newRow("the Part's example") << junk + marker("6.0.3.112") + junk << "6.0.3.112" << "3";
    // Two unusable markers come first, one empty and one with letters; the search must go on past
    // them to 1.2.3.4.
    QTest::newRow("prefix without a version first")
        << QByteArray(VX_VERSION_MARKER_PREFIX) + '\0' + marker("x.y") + marker("1.2.3.4") << "1.2.3.4" << "3";
    // The parts are read as numbers, so 010 becomes 10.
    QTest::newRow("leading zeros") << marker("06.00.010.0") << "6.0.10.0" << "10";
    QTest::newRow("three parts only") << marker("6.0.3") << QString() << QString();
    QTest::newRow("no zero byte") << QByteArray(VX_VERSION_MARKER_PREFIX) + "6.0.3.1" << QString() << QString();
    QTest::newRow("no marker") << junk << QString() << QString();
    QTest::newRow("empty file") << QByteArray() << QString() << QString();
}

void tst_vxUtilities::fileVersionFromMarker()
{
    QFETCH(QByteArray, content);
    const QString path = _dir.filePath(QStringLiteral("program"));
    QVERIFY(writeFile(path, content));
    QFETCH(QString, whole);
    QCOMPARE(fileVersion(path, -1), whole);
    // QCOMPARE treats a null and an empty string as equal, so null is compared separately.
    QCOMPARE(fileVersion(path, -1).isNull(), whole.isNull());
    QTEST(fileVersion(path, 2), "release");
}

void tst_vxUtilities::programVersionsByName()
{
    QVERIFY(fileVersion(_dir.filePath(QStringLiteral("missing")), -1).isNull());

    const QString folder = _dir.filePath(QStringLiteral("programs"));
    QVERIFY(QDir().mkpath(folder));
    // The two files hold nothing but a marker. That suffices because the version is read from the
    // file and the program is not run; the execute permission is there for the search on PATH.
    QVERIFY(writeFile(folder + QStringLiteral("/corvelle"), marker("6.0.1.7"), true));
    QVERIFY(writeFile(folder + QStringLiteral("/trovik"), marker("6.2.0.9"), true));
    // PATH is replaced here, not extended, so copies installed elsewhere on it cannot be found
    // instead.
    qputenv("PATH", QFile::encodeName(folder));
    QCOMPARE(mainProgramVersion(-1), QStringLiteral("6.0.1.7"));
    QCOMPARE(mainProgramVersion(3), QStringLiteral("7"));
    QCOMPARE(queryProgramVersion(1), QStringLiteral("2"));
    qputenv("PATH", QByteArray("/nonexistent"));
    QVERIFY(mainProgramVersion(-1).isNull());
    qputenv("PATH", _path);
}

// Creates only a QCoreApplication, so the test needs no display; the application object is still
// required for the program's own folder and path.
QTEST_GUILESS_MAIN(tst_vxUtilities)
#include "tst_vxutilities.moc"
