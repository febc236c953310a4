// The keyword, domain and search engine task windows as a user meets them,
// driven offscreen through their widgets on a SQLite project: names typed in
// place, pasted, imported from files and taken from web pages arrive cleaned
// alike; an import the project could not store is told; pages are read in
// the character set they declare; a browser that cannot start is told; the
// engine report lists empty categories.
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "cvtesthttpserver.h"
#include "twsfixture.h"
#include "vxglobals.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "tqrpage.h"
#include "tqrviewercloser.h"
#include "vxbrowser.h"
#include "vxquickreportdialog.h"
#include "vxsearchenginelistview.h"
#include "vxsearchenginesourcelistview.h"
#include "vxtaskkeywords.h"
#include "vxtasksearchengines.h"
#include "vxtaskurls.h"
#include "vxurllistview.h"
#include "vxurlsourcelistview.h"

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The byte count is compared as well, so a partly written file fails the test here and not
    // later as a puzzling difference in names.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Works for the three kinds of task window, which all have lvSource and lvDetail. Setting the
// current row starts the loading of the category, and finishLoading() completes it, so the caller
// may read the detail rows right away. False means that the category has no row or that the detail
// list shows another one.
template <typename Task> bool selectCategory(Task &task, int categoryId)
{
    vxSourceListViewItem *row = task.lvSource->findCategory(categoryId);
    if (!row)
        return false;
    task.lvSource->setCurrentItem(row);
    row->setSelected(true);
    task.lvDetail->finishLoading();
    return task.lvDetail->shownCategoryId() == categoryId;
}

// The open rename editor of the list, or null.
QLineEdit *editor(vxDetailListView *list)
{
    // Item views create their editors as children of the viewport. A closed editor is hidden at
    // once but deleted later, so it can still be found here; the check for visibility leaves it
    // out. The pointer holds only until events are handled again.
    for (QLineEdit *edit : list->viewport()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}

} // namespace

// Each test starts from the project that init() opens, with two keywords in the library, and works
// through a real task window. What arrives is checked in the tables and mostly in the lists too.
// Message boxes and dialogs are answered by tMessageBoxes and tDialogAnswers, which a test creates
// before the step that brings them up.
class tst_vxWebsiteEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keywordsArriveClean_data();
    void keywordsArriveClean();
    void categoryNamesArriveClean();
    void importLostToALockIsTold();
    void keywordsFromPagesInTheirCharset_data();
    void keywordsFromPagesInTheirCharset();
    void browserThatCannotStartIsTold();
    void emptyEngineCategoryShowsInItsReport();

private:
    QStringList keywords();

    QTemporaryDir _dir;
    tRkProject _project;
    cvTestHttpServer _server;
    // These own the actions that the global pointers are set to in initTestCase(), so they must
    // last as long as a task window may use those pointers.
    std::unique_ptr<QAction> _copy, _paste, _selectAll;
};

void tst_vxWebsiteEntry::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
    _copy = std::make_unique<QAction>(QStringLiteral("&Copy"));
    _paste = std::make_unique<QAction>(QStringLiteral("&Paste"));
    _selectAll = std::make_unique<QAction>(QStringLiteral("Select &All"));
    editCopyAction = _copy.get();
    editPasteAction = _paste.get();
    editSelectAllAction = _selectAll.get();
}

void tst_vxWebsiteEntry::init()
{
    // Any box a test does not expect is logged and answered at once, as offscreen there is nobody
    // to close it and the test would hang.
    vxMessageBox::setResponder([](const vxMessageRequest &request) {
        qWarning("Unexpected message box: %s", qPrintable(request.caption));
        return -1;
    });
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
    // These two are what the duplicates in the tests run into. They are stored first, so they also
    // lead each expected list of keywords.
    QVERIFY(_project.addKeyword(QStringLiteral("blue widgets"), 1, 1));
    QVERIFY(_project.addKeyword(QStringLiteral("fast ctrlv"), 1, 2));
}

void tst_vxWebsiteEntry::cleanup()
{
    vxMessageBox::setResponder({});
    _project.close();
}

QStringList tst_vxWebsiteEntry::keywords()
{
    // The keys grow as keywords are added, so this gives them in the order they were stored,
    // whatever category they are in.
    return _project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id"));
}

void tst_vxWebsiteEntry::keywordsArriveClean_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : { "typed", "pasted", "file", "web page" })
        QTest::newRow(path) << QString::fromLatin1(path);
}

// Every way in: blanks at both ends go, every run of white space or control
// characters inside is one blank, and the duplicate check sees the cleaned
// name. NUL and the other control characters are never stored.
void tst_vxWebsiteEntry::keywordsArriveClean()
{
    QFETCH(QString, path);
    // The same six names go in on each path. The first two match the keywords from init() once
    // cleaned, which leaves four new ones.
    const QStringList typed {
        QStringLiteral("fast ctrlv\n"), // a duplicate once cleaned
        QStringLiteral("blue widgets "), // so is this
        QStringLiteral("  red\t\tshoes\r\n"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("byte"),
        QStringLiteral("bell\x07 and \x1b[1mescape"),
        QStringLiteral("line") + QChar(0x85) + QStringLiteral("next") + QChar(0x9f) + QStringLiteral("c1"),
    };
    // A run counts as one blank whatever it is made of: BEL with the blank after it, or a blank
    // with ESC. Of the escape sequence only ESC is a control character, so "[1m" stays in the
    // name. 0x85 and 0x9f fall under the rule as well.
    const QStringList stored { "blue widgets", "fast ctrlv", "red shoes", "nul byte", "bell and [1mescape",
        "line next c1" };

    vxTaskKeywords task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    tMessageBoxes boxes;
    QStringList duplicates;
    if (path == QLatin1String("typed")) {
        // A refused name brings the warning and the editor back on it; the
        // next name is typed there.
        QLineEdit *edit = nullptr;
        for (const QString &text : typed) {
            if (!edit) {
                task.addKeywordButton->click();
                edit = editor(task.lvDetail);
                QVERIFY(edit);
            }
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
            // Closing the editor, the warning and the new editor do not all happen within the key
            // press. The second round handles what the first one posted.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // Looked up again because the editor of before may be gone. One that is open now means
            // the name was refused, so the text counts as a duplicate and the next name is typed
            // into it; none means the name was stored and the button has to be clicked again.
            edit = editor(task.lvDetail);
            if (edit)
                duplicates << text;
        }
        QVERIFY(!edit);
        QCOMPARE(duplicates, typed.mid(0, 2));
        QCOMPARE(boxes.captions(), QStringList({ "Invalid Keyword", "Invalid Keyword" }));
        QCOMPARE(boxes.requests.first().text,
            QStringLiteral("The Keyword entered is a duplicate, please try again."));
    } else if (path == QLatin1String("pasted")) {
        // Some names carry line ends of their own, so the joined text has empty lines too. 0x85
        // must not be taken for a line end: "line" and "next" have to stay one name.
        QApplication::clipboard()->setText(typed.join(QLatin1Char('\n')));
        // Brings the enabled state of the paste action up to date with the clipboard that was just
        // filled.
        task.updateActions();
        QVERIFY(editPasteAction->isEnabled());
        editPasteAction->trigger();
    } else if (path == QLatin1String("file")) {
        const QString file = _dir.filePath(QStringLiteral("keywords.txt"));
        QVERIFY(writeFile(file, typed.join(QLatin1Char('\n')).toUtf8()));
        QCOMPARE(task.lvDetail->importFiles({ file }, 1), 4);
    } else {
        // Entities name control characters too; raw ones come as they are.
        _server.route("/page",
            cvTestHttpServer::Reply::html(
                "<html><head><meta name=\"keywords\" content=\"fast ctrlv&#10;, blue widgets&#32;, "
                "red&#9;\tshoes\r\n,nul&#0;byte, bell&#7; and \x1b[1mescape,line&#133;next&#159;c1\">"
                "</head><body></body></html>"));
        // The page names the same six keywords as typed, parted by commas. The references match
        // its characters by number: &#133; is 0x85 and &#159; is 0x9f. Both kinds, references and
        // raw bytes, have to end up as the same blanks.
        tDialogAnswers dialogs;
        dialogs.names << _server.url(QStringLiteral("/page"));
        task.lvDetail->extractDetails();
        QCOMPARE(dialogs.seen, QStringList { QStringLiteral("Import Keywords from Web page") });
    }
    QCOMPARE(keywords(), stored);
    // The list is read apart from the table, so a name that was stored clean but shown as entered
    // would be noticed.
    QStringList shown;
    for (int i = 0; i < task.lvDetail->topLevelItemCount(); ++i)
        shown << task.lvDetail->topLevelItem(i)->text(0);
    QCOMPARE(shown, stored);
}

// A category typed into the New Category dialog: cleaned before the
// duplicate check and stored cleaned.
void tst_vxWebsiteEntry::categoryNamesArriveClean()
{
    QVERIFY(_project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Brand"), 2));
    vxTaskKeywords task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    tMessageBoxes boxes;
    tDialogAnswers dialogs;
    dialogs.names << QStringLiteral(" Brand\n")
                  << QStringLiteral("\tnew") + QChar(0) + QStringLiteral("\x01 shoes\r\n");
    // One click uses both answers. " Brand\n" becomes "Brand" and is refused as a duplicate, and
    // the dialog then asks again. In the second name the tab in front and the line end go, and
    // NUL, 0x01 and the blank between the words are one run, which gives "new shoes".
    task.addCategoryButton->click();
    QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Duplicate Category") });
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords_category ORDER BY display_order")),
        QStringList({ "Library", "Brand", "new shoes" }));
    QCOMPARE(task.lvSource->topLevelItem(2)->text(0), QStringLiteral("new shoes (0)"));
}

// Another program reads the project file while an import commits: the
// import is lost, and the user is told so; nothing is half stored.
void tst_vxWebsiteEntry::importLostToALockIsTold()
{
    const QString path
        = _project.rows(QStringLiteral("PRAGMA database_list")).value(0).section(QLatin1Char('|'), 2);
    QVERIFY(QFileInfo::exists(path));
    // In milliseconds, on the project's own connection: the import gives up soon instead of
    // waiting long for the reader.
    QVERIFY(_project.exec(QStringLiteral("PRAGMA busy_timeout = 200")));
    {
        // The connection and its query live in a block of their own because removeDatabase() below
        // needs them destroyed; otherwise Qt warns that the connection is still in use.
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(path);
        QVERIFY(reader.open());
        QSqlQuery hold(reader);
        // BEGIN alone takes no lock in SQLite. The SELECT after it does, and the open transaction
        // keeps that shared lock, so the window can still read the project while the import cannot
        // commit.
        QVERIFY(hold.exec(QStringLiteral("BEGIN")));
        QVERIFY(hold.exec(QStringLiteral("SELECT COUNT(*) FROM keywords")) && hold.next());

        vxTaskKeywords task;
        task.resize(900, 500);
        task.show();
        QVERIFY(task.postOpenTables());
        QVERIFY(selectCategory(task, 1));
        const QString file = _dir.filePath(QStringLiteral("locked.txt"));
        QVERIFY(writeFile(file, "red shoes\ngreen hats\n"));
        tMessageBoxes boxes;
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::appendDetails\\): .*locked")));
        QCOMPARE(task.lvDetail->importFiles({ file }, 1), 0);
        QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Not Stored") });
        QVERIFY(boxes.requests.first().text.contains(QStringLiteral("Nothing was added")));
        // The rows and the count shown go back with the data: still the two keywords from init(),
        // not the two names that were tried.
        QCOMPARE(task.lvDetail->topLevelItemCount(), 2);
        QCOMPARE(task.lvSource->findCategory(1)->_info.count, 2);
        hold.finish();
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    // Read once the lock is gone, so the result shows what the import left in the file.
    QCOMPARE(keywords(), QStringList({ "blue widgets", "fast ctrlv" }));
}

void tst_vxWebsiteEntry::keywordsFromPagesInTheirCharset_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("name");
    const QByteArray utf8 = "d\xc3\xa9j\xc3\xa0 vu widgets";
    const QByteArray latin1 = "d\xe9j\xe0 vu widgets";
    QTest::newRow("html5 meta charset") << QByteArray("<meta charset=\"utf-8\">") << utf8;
    QTest::newRow("no declaration, UTF-8") << QByteArray() << utf8;
    QTest::newRow("no declaration, Latin-1") << QByteArray() << latin1;
    QTest::newRow("http-equiv") << QByteArray(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">")
                                << latin1;
}

// Keywords and titles taken from a page that names its character set only
// in the page, the modern way or the old, or not at all.
void tst_vxWebsiteEntry::keywordsFromPagesInTheirCharset()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, name);
    _server.route("/charset",
        cvTestHttpServer::Reply::html("<html><head>" + head + "<title>" + name
            + " shop</title><meta name=\"keywords\" content=\"" + name
            + ", plain\"></head><body></body></html>"));
    vxTaskKeywords task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    tDialogAnswers dialogs;
    // The address is queued twice, as the two calls below each ask for one. The first takes the
    // keywords of the page, the second its title, which is stored in quotes.
    dialogs.names << _server.url(QStringLiteral("/charset")) << _server.url(QStringLiteral("/charset"));
    task.lvDetail->extractDetails();
    task.lvDetail->extractDetailsTitle();
    const QString expected = QStringLiteral("d\u00e9j\u00e0 vu widgets");
    QCOMPARE(keywords(),
        QStringList({ "blue widgets", "fast ctrlv", expected, "plain", "\"" + expected + " shop\"" }));
}

// Visit Domain and Home Page when the browser command cannot be started:
// a warning says so (nothing happened before).
void tst_vxWebsiteEntry::browserThatCannotStartIsTold()
{
    const int domain = _project.addDomain(QStringLiteral("shop.example.org"));
    QVERIFY(domain > 0);
    // Puts the domain into category 1, the one selected below, where the window will find it as a
    // row.
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order, date_created) "
                       "VALUES (?, 1, 2, '2024-01-01')"),
        { domain }));
    QVERIFY(_project.addEngine(10, QStringLiteral("Ten"), 1, 1));
    QVERIFY(
        _project.exec(QStringLiteral("UPDATE se SET home_url='http://ten.example.com/' WHERE engine_id=10")));
    const QString saved = browserCommand;
    browserCommand = _dir.filePath(QStringLiteral("no-such-browser")) + QStringLiteral(" %1");
    // browserCommand is global, and a failed check returns from the test early. The guard puts the
    // old command back in that case too.
    auto restore = qScopeGuard([saved] { browserCommand = saved; });
    tMessageBoxes boxes;

    vxTaskUrls domains;
    domains.resize(900, 500);
    domains.show();
    QVERIFY(domains.postOpenTables());
    QVERIFY(selectCategory(domains, 1));
    for (int i = 0; i < domains.lvDetail->topLevelItemCount(); ++i) {
        if (domains.lvDetail->topLevelItem(i)->text(0) == QLatin1String("shop.example.org")) {
            // Made current as well as selected, so the window has one definite domain to visit.
            // The row is found by its text and not by a fixed position.
            domains.lvDetail->setCurrentItem(domains.lvDetail->topLevelItem(i));
            domains.lvDetail->topLevelItem(i)->setSelected(true);
        }
    }
    QVERIFY(domains.visitButton->isEnabled());
    domains.visitButton->click();

    vxTaskSearchEngines engines;
    engines.resize(900, 500);
    engines.show();
    QVERIFY(engines.postOpenTables());
    QVERIFY(selectCategory(engines, 1));
    QVERIFY(engines.lvDetail->topLevelItemCount() > 0);
    engines.lvDetail->setCurrentItem(engines.lvDetail->topLevelItem(0));
    engines.lvDetail->topLevelItem(0)->setSelected(true);
    engines.homePageButton->click();

    QCOMPARE(boxes.captions(), QStringList({ "Visit Domain", "Open Homepage" }));
    QVERIFY(boxes.requests.at(0).text.contains(QStringLiteral("No web browser could be started to open")));
    QVERIFY(boxes.requests.at(0).text.contains(QStringLiteral("http://shop.example.org")));
    QVERIFY(boxes.requests.at(1).text.contains(QStringLiteral("http://ten.example.com/")));
    QVERIFY(boxes.requests.at(1).text.contains(QStringLiteral("no-such-browser")));
}

// The engine report by category lists a category without engines too: its
// heading with the column headings and no rows.
void tst_vxWebsiteEntry::emptyEngineCategoryShowsInItsReport()
{
    QVERIFY(_project.addEngine(10, QStringLiteral("Ten"), 1, 1));
    const int mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    QVERIFY(_project.addCategory(QStringLiteral("se_category"), QStringLiteral("Nothing yet"), 4));
    QVERIFY(_project.linkEngine(10, mine, 1));
    // Has to be in place before the button is clicked, as it takes the text of the report viewer
    // and closes it.
    tQrViewerCloser viewers;
    vxTaskSearchEngines task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QTest::mouseClick(task.quickReportButton, Qt::LeftButton);
    QCOMPARE(viewers.texts.size(), 1);
    const QList<tQrPage::Group> groups = tQrPage::parse(viewers.texts.first()).groups();
    QStringList headings;
    for (const tQrPage::Group &group : groups)
        headings << group.heading + QStringLiteral(" (%1)").arg(group.rows.size());
    // The engine is in the active library and in Mine, so it makes one row in each, and the two
    // categories without engines still get a heading. The headings follow the display order, with
    // the new categories at 3 and 4.
    QCOMPARE(headings,
        QStringList({ "Active Library (1)", "Inactive Library (0)", "Mine (1)", "Nothing yet (0)" }));
    // The last group is "Nothing yet", so this shows that a category without rows has its column
    // headings too.
    QCOMPARE(groups.last().columns, QStringList({ "Search Engine", "Domain", "Coutry", "Language", "Type" }));
}

QTEST_MAIN(tst_vxWebsiteEntry)
#include "tst_vxwebsiteentry.moc"
