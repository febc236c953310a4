/*
 * Drives the help system through vxWinHelp and the window it opens, and checks which page a
 * context number, the contents, an index entry or a search leads to. initTestCase fills the help
 * folder from the source tree and the later tests read that copy, except shippedLinksResolve,
 * which reads the source pages directly. Most tests make a vxWinHelp of their own on the stack, so
 * they start with no help window. initHelpSystemOnce works on the global helpSystem instead, which
 * must still be null when it starts.
 */
#include <QtTest>

#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>

#include "vxfolders.h"
#include "vxhelp.h"
#include "vxhelpwindow.h"

namespace {

// Copies the files below one folder into another and keeps their subfolders: qd/context.map under
// the source becomes qd/context.map under the target. Files of the same name are replaced; a file
// found only in the target stays.
void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so an older copy has to go first.
        QFile::remove(target);
        QFile::copy(source, target);
    }
}

} // namespace

// Runs from a program folder of its own; the shipped help pages are copied
// beside it as the build copies them beside corvelle.
class Tst_vxhelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helpFilePath();
    void noHelpFile();
    void contextOpensItsPage();
    void everyContextOfTheProgramHasAPage_data();
    void everyContextOfTheProgramHasAPage();
    void unknownContext();
    void contentsIndexAndSearch();
    void indexEntryOncePerTopic_data();
    void indexEntryOncePerTopic();
    void indexShowsItsEntriesWhole_data();
    void indexShowsItsEntriesWhole();
    void initHelpSystemOnce();
    void shippedLinksResolve();

private:
    // Made in initTestCase and kept for the whole run, since the tests ask it for the paths they
    // expect from vxWinHelp.
    std::unique_ptr<vxFolders> _folders;
};

void Tst_vxhelp::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
    // copyFolder does not delete, so a page dropped from the source would otherwise survive from
    // an earlier run and still be found.
    QDir(_folders->path("help")).removeRecursively();
    copyFolder(CORVELLE_SOURCE_DIR "/data/help", _folders->path("help"));
    // A failure here makes QtTest skip the test functions, rather than let them fail one by one
    // for want of pages.
    QVERIFY(QFile::exists(_folders->filePath("help", "qd/context.map")));
}

// A bare file name is placed in the help folder, and the book folder is the same path without the
// extension, so qd.chm gives qd. Naming a file does not create a window yet.
void Tst_vxhelp::helpFilePath()
{
    vxWinHelp help("qd.chm");
    QCOMPARE(help.helpFile(), _folders->path("help") + "qd.chm");
    QCOMPARE(help.bookFolder(), _folders->path("help") + "qd");
    help.setHelpFile("other.chm");
    QCOMPARE(help.helpFile(), _folders->path("help") + "other.chm");
    QVERIFY(!help.window());
}

void Tst_vxhelp::noHelpFile()
{
    // The constructor works out the help path from the global folders pointer, so the pointer is
    // null just while the object is made. It is put back at once for the other tests, and the path
    // stays empty all the same.
    vxFolders *saved = folders;
    folders = nullptr;
    vxWinHelp help("qd.chm");
    folders = saved;
    QVERIFY(help.helpFile().isEmpty());

    // The source line in the message is matched as any number, so edits to vxhelp.cpp do not break
    // the test.
    const QRegularExpression assertion(
        R"re(^ASSERT: "!helpFile\.isEmpty\(\)" in shared/vxhelp\.cpp \(\d+\)$)re");
    // One expected message for each of the five calls below. QtTest fails a test whose announced
    // message does not arrive, so a call that returned false without asserting is caught too.
    // Adding a call means raising the count.
    for (int i = 0; i < 5; ++i)
        QTest::ignoreMessage(QtWarningMsg, assertion);
    QVERIFY(!help.displayContext(2090));
    QVERIFY(!help.displayContents());
    QVERIFY(!help.displaySearch());
    QVERIFY(!help.displayIndex("x"));
    QVERIFY(!help.showContext(2090));
    QVERIFY(!help.window());
}

// Checks the page by file name, title and a phrase of its text, so a window that names the right
// page but shows nothing fails.
void Tst_vxhelp::contextOpensItsPage()
{
    vxWinHelp help("qd.chm");
    QVERIFY(help.displayContext(2090));
    vxHelpWindow *window = help.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->currentPage(), QStringLiteral("welcome.html"));
    QCOMPARE(window->browser()->documentTitle(), QStringLiteral("Welcome"));
    QVERIFY(window->browser()->toPlainText().contains("New Temporary Project"));

    // The same window serves the next topic.
    QVERIFY(help.showContext(2020));
    QCOMPARE(help.window(), window);
    QCOMPARE(window->currentPage(), QStringLiteral("prefs_email.html"));
}

void Tst_vxhelp::everyContextOfTheProgramHasAPage_data()
{
    // QtTest wants the streamed value to have exactly the column's type, hence the u suffix on the
    // numbers.
    QTest::addColumn<uint>("context");
    // The numbers the program's dialogs pass.
    for (uint n : { 2000u, 2010u, 2020u, 2090u, 2540u, 2550u, 2560u, 2570u, 2590u, 2600u, 2610u, 2620u, 2630u,
             2640u, 2650u, 2740u, 2750u, 2770u, 2780u, 2790u, 2800u, 2810u, 2820u, 2830u, 2840u, 2850u, 2860u,
             2870u, 2880u, 2890u, 2900u, 2910u, 2920u, 2930u, 2940u })
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

// A text of 60 characters or fewer counts as no page, so a stub fails as well as a missing file.
void Tst_vxhelp::everyContextOfTheProgramHasAPage()
{
    QFETCH(uint, context);
    vxWinHelp help("qd.chm");
    QVERIFY(help.displayContext(context));
    QVERIFY(!help.window()->browser()->documentTitle().isEmpty());
    QVERIFY(help.window()->browser()->toPlainText().size() > 60);
}

// Covers a number the book does not map and a book that does not exist. The path of missing.chm is
// not empty, so this differs from the case in noHelpFile. A failed request must not leave a window
// behind.
void Tst_vxhelp::unknownContext()
{
    vxWinHelp help("qd.chm");
    QVERIFY(!help.displayContext(1234));
    QVERIFY(!help.window());
    vxWinHelp missing("missing.chm");
    QVERIFY(!missing.displayContext(2090));
    QVERIFY(!missing.displayContents());
    QVERIFY(!missing.displaySearch());
    QVERIFY(!missing.window());
}

void Tst_vxhelp::contentsIndexAndSearch()
{
    vxWinHelp help("qd.chm");
    QVERIFY(help.displayContents());
    vxHelpWindow *window = help.window();
    QCOMPARE(window->currentPage(), QStringLiteral("index.html"));
    // A link of the contents page, as a click follows it.
    window->browser()->setSource(QUrl("new_project.html"));
    QCOMPARE(window->currentPage(), QStringLiteral("new_project.html"));
    QCOMPARE(window->browser()->documentTitle(), QStringLiteral("New Project"));
    // Back to index.html, so that the check after displayIndex can tell an unmoved page from one
    // the index opened.
    QVERIFY(help.displayContents());

    // The lookup ignores case: smtp selects the entry SMTP, while the edit keeps the text as it
    // was passed.
    QVERIFY(help.displayIndex("smtp"));
    auto *tabs = window->findChild<QTabWidget *>("tabs");
    auto *index = window->findChild<QListWidget *>("indexList");
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(index->currentItem());
    QCOMPARE(index->currentItem()->text(), QStringLiteral("SMTP"));
    QCOMPARE(window->findChild<QLineEdit *>("indexEdit")->text(), QStringLiteral("smtp"));
    QCOMPARE(
        window->currentPage(), QStringLiteral("index.html")); // the index does not open a topic by itself
    emit index->itemActivated(index->currentItem());
    QCOMPARE(window->currentPage(), QStringLiteral("prefs_email.html"));

    QVERIFY(help.displaySearch());
    QCOMPARE(tabs->currentIndex(), 1);
    auto *edit = window->findChild<QLineEdit *>("searchEdit");
    QVERIFY(edit->text().isEmpty());
    // The doubled blank must not count as an empty word that spoils the match, and blanks alone
    // find nothing rather than every page.
    QCOMPARE(window->searchTitles("outgoing  SMTP"), QStringList { "Preferences: Email" });
    QVERIFY(window->searchTitles("no-such-word-anywhere").isEmpty());
    QVERIFY(window->searchTitles("   ").isEmpty());
    QTest::keyClicks(edit, "retry");
    QTest::keyClick(edit, Qt::Key_Return);
    auto *results = window->findChild<QListWidget *>("searchList");
    QVERIFY(results->count() >= 1);
    QVERIFY(results->findItems("Preferences: Query Engines", Qt::MatchExactly).size() == 1);
}

void Tst_vxhelp::indexEntryOncePerTopic_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("topics"); // the entry's pages by title; none for a single page
    QTest::addColumn<QString>("opened"); // the page the entry (or its last topic) opens

    QTest::newRow("title and keyword in two cases") << "aggregate" << "Aggregate" << QStringList() << "aggregate.html";
    // The start of an entry is enough to select it. Case Statement is the title of one page and a
    // keyword of another, so both are offered, and opening them in order ends at when_then.html.
    QTest::newRow("a title that is a keyword of another page")
        << "case s" << "Case Statement" << QStringList { "Case Statement", "When Then Values" } << "when_then.html";
    QTest::newRow("a keyword of four pages")
        << "column" << "column"
        << QStringList { "Case Statement", "Column Emphasis", "Column Filter", "Edit Column" } << "edit_column.html";
    QTest::newRow("a keyword of three pages")
        << "CATEG" << "categories"
        << QStringList { "Custom Report: Domains", "Custom Report: Engines", "Custom Report: Keywords" }
        << "keywords_filter.html";
}

// The index holds each text once, whatever its case. An entry of one page
// opens it; an entry of several lists them below the index, and the user
// opens the one chosen.
void Tst_vxhelp::indexEntryOncePerTopic()
{
    QFETCH(QString, typed);
    QFETCH(QString, entry);
    QFETCH(QStringList, topics);
    QFETCH(QString, opened);

    vxWinHelp help("qd.chm");
    // An empty text opens the index with nothing typed, so the key strokes below make up the whole
    // lookup.
    QVERIFY(help.displayIndex(QString()));
    vxHelpWindow *window = help.window();
    auto *index = window->findChild<QListWidget *>("indexList");
    auto *edit = window->findChild<QLineEdit *>("indexEdit");
    auto *box = window->findChild<QWidget *>("topicsBox");
    auto *list = window->findChild<QListWidget *>("topicsList");
    QTest::keyClicks(edit, typed);
    // A picture for a person to look at, under a display.
    const QString shots = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!shots.isEmpty() && entry == QLatin1String("column") && QDir().mkpath(shots))
        QVERIFY(window->grab().save(QDir(shots).filePath(QStringLiteral("help-index.png"))));
    // Texts are case-folded before they go into the set, so Aggregate and aggregate on two rows
    // would fail at the second.
    QSet<QString> seen;
    for (int row = 0; row < index->count(); ++row) {
        const QString folded = index->item(row)->text().toCaseFolded();
        QVERIFY2(!seen.contains(folded), qPrintable(index->item(row)->text()));
        seen.insert(folded);
    }
    QVERIFY(index->currentItem());
    QCOMPARE(index->currentItem()->text(), entry);
    QVERIFY(box && list);
    // isVisible is false for a child of a hidden window, so this relies on displayIndex having
    // shown the window.
    QCOMPARE(box->isVisible(), !topics.isEmpty());
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    QCOMPARE(shown, topics);

    // Return takes the entry, as a double click does.
    QTest::keyClick(edit, Qt::Key_Return);
    if (topics.isEmpty()) {
        QCOMPARE(window->currentPage(), opened);
        return;
    }
    // Several pages: nothing opened yet, the choice has the focus.
    QCOMPARE(window->currentPage(), QStringLiteral("index.html"));
    QCOMPARE(list->currentRow(), 0);
    // focusWidget is asked of the window because it works even when the window is not the active
    // one, as can happen in a test run.
    QCOMPARE(window->focusWidget(), list);
    // Activates the topics from first to last, so the page left at the end is the last one's:
    // edit_column.html for the entry column.
    for (int row = 0; row < list->count(); ++row) {
        emit list->itemActivated(list->item(row));
        QCOMPARE(window->browser()->documentTitle(), topics.at(row));
    }
    QCOMPARE(window->currentPage(), opened);
}

void Tst_vxhelp::indexShowsItsEntriesWhole_data()
{
    QTest::addColumn<bool>("fromSearch"); // opened at the search, then the index chosen
    QTest::newRow("opened at the index") << false;
    QTest::newRow("index chosen after the search") << true;
}

// The index pane widens, within half the window, so that its longest entry
// shows whole, also when the window opened at another tab.
void Tst_vxhelp::indexShowsItsEntriesWhole()
{
    QFETCH(bool, fromSearch);
    vxWinHelp help("qd.chm");
    QVERIFY(fromSearch ? help.displaySearch() : help.displayIndex(QString()));
    vxHelpWindow *window = help.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *index = window->findChild<QListWidget *>("indexList");
    auto *splitter = window->findChild<QSplitter *>();
    QVERIFY(index && splitter);
    if (fromSearch) {
        // Lets the window settle with the search tab in front, so that it is the switch of tabs
        // that has to widen the pane.
        QCoreApplication::processEvents();
        window->findChild<QTabWidget *>("tabs")->setCurrentIndex(0);
    }
    const auto widest = [index] { return static_cast<QAbstractItemView *>(index)->sizeHintForColumn(0); };
    // The long entry must be present, or the width check below could pass on short texts and prove
    // nothing.
    QVERIFY(index->findItems(QStringLiteral("Custom Report: Specific and Latest Rankings"), Qt::MatchExactly).size()
        == 1);
    // The layout settles as events are handled, so the comparison is repeated until it holds or
    // the time runs out.
    QTRY_VERIFY2(widest() <= index->viewport()->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(widest()).arg(index->viewport()->width())));
    // An index pane no wider than the page pane takes at most half of the window.
    QVERIFY(splitter->sizes().at(0) <= splitter->sizes().at(1));
}

// Compares addresses, so a second call that swapped the object for an equal one would fail.
void Tst_vxhelp::initHelpSystemOnce()
{
    QVERIFY(!helpSystem);
    initHelpSystem();
    QVERIFY(helpSystem);
    QCOMPARE(helpSystem->helpFile(), _folders->filePath("help", "qd.chm"));
    vxHelp *first = helpSystem;
    initHelpSystem();
    QCOMPARE(helpSystem, first);
}

void Tst_vxhelp::shippedLinksResolve()
{
    // The capture stops at a quote or a #, so page.html#part is checked as page.html. A link
    // within the page, such as #part, does not match because at least one other character must
    // come first.
    const QRegularExpression href(R"(href="([^"#]+))");
    QDirIterator it(
        CORVELLE_SOURCE_DIR "/data/help", { "*.html", "*.htm" }, QDir::Files, QDirIterator::Subdirectories);
    int pages = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains("<title>"), qPrintable(path));
        for (const QRegularExpressionMatch &m : href.globalMatch(html)) {
            // Links are resolved from the folder of the page that holds them. The target is taken
            // as a file name, so a web address in an href would fail here.
            const QString target = QFileInfo(path).dir().filePath(m.captured(1));
            QVERIFY2(QFile::exists(target), qPrintable(path + " -> " + m.captured(1)));
        }
        ++pages;
    }
    // Without a lower bound, a wrong or empty folder would run the loop zero times and pass.
    QVERIFY(pages >= 40);
}

QTEST_MAIN(Tst_vxhelp)
#include "tst_vxhelp.moc"
