/*
 * Checks that clearing the cookie, cache and engine folders removes the files directly inside
 * them, leaves subfolders alone and happens only after the user agrees. Each row of tools() fills
 * one folder, answers the question through a responder instead of a real box, and compares the
 * folder's listing with the one taken before. cleanup() takes the responder away after each test,
 * because it refers to local variables of tools().
 */
#include <QtTest>

#include "vxcachetools.h"
#include "vxfolders.h"
#include "vxmessagebox.h"

class Tst_vxcachetools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void removeFiles();
    void tools_data();
    void tools();

private:
    static void fill(const QString &folder);
    static QStringList entries(const QString &folder);

    std::unique_ptr<vxFolders> _folders;
};

void Tst_vxcachetools::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
}

void Tst_vxcachetools::cleanup()
{
    vxMessageBox::setResponder(nullptr);
}

void Tst_vxcachetools::fill(const QString &folder)
{
    // The folder must end in a slash, since names are appended to it directly. This call also
    // creates the folder itself if needed.
    QDir().mkpath(folder + "sub");
    for (const char *name : { "1.2.o", "localhost", ".hidden", "page.html", "sub/keep.txt" }) {
        QFile file(folder + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
}

QStringList Tst_vxcachetools::entries(const QString &folder)
{
    QStringList found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted to make two listings comparable.
    found.sort();
    return found;
}

void Tst_vxcachetools::removeFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    fill(folder);
    // Of the five files written, four lie in the folder itself, the hidden one included;
    // sub/keep.txt is not counted.
    QCOMPARE(vxCacheTools::removeFiles(folder), 4);
    QCOMPARE(entries(folder), (QStringList { "sub", "sub/keep.txt" }));
    QCOMPARE(vxCacheTools::removeFiles(dir.filePath("missing")), 0);
    // QDir takes an empty path for the current directory; the count of 0 shows that nothing there
    // was removed.
    QCOMPARE(vxCacheTools::removeFiles(QString()), 0);
}

void Tst_vxcachetools::tools_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");

    // QtTest calls this after initTestCase(), so _folders is already set.
    const QString cookies = _folders->cookiesPath();
    const QString cache = _folders->cachePath();
    const QString engines = _folders->enginesPath();
    const char *cookieQ = "Delete all cookies in the Corvelle's cookie folder?";
    const char *cacheQ = "Delete all temporary files in the Corvelle's cache folder?";
    const char *engineQ = "Force the search engines to update on the next Query Engines?";
    // The last column is the index of the button: 0 for OK, 1 for Cancel or Escape, and -1 for a
    // box closed without a choice. Only 0 may delete.
    QTest::newRow("cookies, OK") << 0 << cookies << "Delete Cookies" << cookieQ << 0;
    QTest::newRow("cookies, Cancel") << 0 << cookies << "Delete Cookies" << cookieQ << 1;
    QTest::newRow("cache, OK") << 1 << cache << "Delete Temporary Files" << cacheQ << 0;
    QTest::newRow("cache, Escape") << 1 << cache << "Delete Temporary Files" << cacheQ << 1;
    QTest::newRow("engines, OK") << 2 << engines << "Force Update" << engineQ << 0;
    QTest::newRow("engines, closed") << 2 << engines << "Force Update" << engineQ << -1;
}

void Tst_vxcachetools::tools()
{
    QFETCH(int, tool);
    QFETCH(QString, folder);
    QFETCH(QString, caption);
    QFETCH(QString, question);
    QFETCH(int, answer);

    fill(folder);
    const QStringList before = entries(folder);
    QList<vxMessageRequest> asked;
    vxMessageBox::setResponder([&](const vxMessageRequest &request) {
        asked << request;
        return answer;
    });
    bool agreed = false;
    switch (tool) {
    case 0:
        agreed = vxCacheTools::deleteCookies(nullptr);
        break;
    case 1:
        agreed = vxCacheTools::deleteCache(nullptr);
        break;
    default:
        agreed = vxCacheTools::forceUpdate(nullptr);
    }
    QCOMPARE(agreed, answer == 0);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, QMessageBox::Warning);
    QCOMPARE(asked.first().caption, caption);
    QCOMPARE(asked.first().text, question);
    QCOMPARE(asked.first().buttons, (QStringList { "&OK", "&Cancel" }));
    QCOMPARE(asked.first().defaultButton, 0);
    QCOMPARE(asked.first().escapeButton, 1);
    if (answer == 0)
        QCOMPARE(entries(folder), (QStringList { "sub", "sub/keep.txt" }));
    else
        QCOMPARE(entries(folder), before);
    // removeFiles() leaves subfolders, so this one is removed separately. A failed comparison
    // returns before this point, and the next fill() then writes over the same names.
    QDir(folder + "sub").removeRecursively();
    vxCacheTools::removeFiles(folder);
}

QTEST_MAIN(Tst_vxcachetools)
#include "tst_vxcachetools.moc"
