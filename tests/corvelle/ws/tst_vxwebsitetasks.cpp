// The keyword, domain and search engine task windows on a real project,
// driven offscreen through their widgets: identity, forms and tool bars, the
// enabling rules of buttons and menus, the categories submenu, the shared
// Edit actions while shown, the Quick Report button, the splitter, Visit
// Domain and the engines' pages (through a stand-in browser), Update Now,
// engine category templates (.ect), the first showing's sort, new rows
// that store nothing until named, and panes and columns that fit their text
// (with rows enough for a scroll bar too).

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "../../../trovik/trovikkeys.h"
#include "cvsplitterdrag.h"
#include "cvtesthttpserver.h"
#include "tqrpage.h"
#include "tqrviewercloser.h"
#include "twsfixture.h"
#include "vxbrowser.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxquickreportdialog.h"
#include "vxsearchenginelistview.h"
#include "vxsearchenginesourcelistview.h"
#include "vxsettings.h"
#include "vxsplittertext.h"
#include "vxtaskkeywords.h"
#include "vxtasksearchengines.h"
#include "vxtaskurls.h"
#include "vxurllistview.h"
#include "vxurlsourcelistview.h"
#include "vxwebsitelistkeys.h"
#include "vxwebsitetasksupport.h"

namespace {

// The texts of a tool bar's buttons and separators ("|"), left to right.
QStringList toolBarTexts(QToolBar *bar, bool *iconsPresent)
{
    QStringList texts;
    *iconsPresent = true;
    // The flag starts true and each button can turn it false but not back, so one button without
    // an icon or with another style is enough to fail the whole bar. A bar without buttons leaves
    // it true; the text list compared beside it catches that case.
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            texts << QStringLiteral("|");
            continue;
        }
        // The button is read instead of its action, because the style and the shown text belong to
        // the widget the bar made. An action whose widget is not a QToolButton gives null here and
        // is left out of the list.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button)
            continue;
        texts << button->text();
        *iconsPresent = *iconsPresent && !button->icon().isNull()
            && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
    }
    return texts;
}

// The entries of the popup menu that opens during run (shown texts; "-" for
// separators, a "~" before disabled entries); the menu is closed.
QStringList popupEntries(const std::function<void()> &run)
{
    QStringList entries;
    // Declared after entries, so it is destroyed before the list that its lambda writes to by
    // reference.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&entries] {
        QWidget *popup = QApplication::activePopupWidget();
        // The cast gives null both when no popup is open and when the popup is something other
        // than a menu; either way the list stays empty and nothing is closed.
        auto *menu = qobject_cast<QMenu *>(popup);
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            entries << (action->isSeparator()
                    ? QStringLiteral("-")
                    : (action->isEnabled() ? QString() : QStringLiteral("~")) + action->text());
        // Closing the menu ends the event loop a blocking popup runs in, so run can return.
        // Without it the test would hang in the menu.
        menu->close();
    });
    // A zero timer does not fire here but at the next turn of an event loop. When run opens a menu
    // that blocks in its own loop, the lambda above is called from inside that loop, while the
    // menu is still up.
    timer.start(0);
    run();
    timer.stop(); // no menu opened
    return entries;
}

// Select All of the keywords and engines follows the detail list's focus,
// which an offscreen window may not get.
QStringList withSelectAll(QStringList entries, bool focus)
{
    // The list is a copy, so it can be changed in place. With focus false, "Select &All" becomes
    // "~Select &All", the mark popupEntries gives a disabled entry; the other entries pass through
    // unchanged.
    for (QString &entry : entries) {
        if (entry == QLatin1String("Select &All") && !focus)
            entry.prepend(QLatin1Char('~'));
    }
    return entries;
}

// The subtitle of each quick report page: the first paragraph's second line on.
QStringList subtitles(const QStringList &texts)
{
    // One result per text, in the same order. A first paragraph of "Title" and "By Category" on
    // two lines gives "By Category"; a text without paragraphs gives an empty string, so the lists
    // still line up and the comparison shows which report was wrong.
    QStringList result;
    for (const QString &text : texts)
        result << tQrPage::parse(text).paragraphs().value(0).section(QLatin1Char('\n'), 1);
    return result;
}

// A file that cannot be opened and an empty one give the same empty array. Tests that must know
// whether the file is there at all ask QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters when a test writes a shorter content over a longer one, as no tail of the old
// may remain. A short write counts as failure, and the local QFile closes on return, so the bytes
// are in the file before the program under test opens it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Makes the category with this id current and selected, as a user's click would, and returns null
// when the list has no such category. finishLoading comes last because callers read the detail
// rows as soon as this returns. It is a template since each window has list classes of its own.
template <typename Task> vxSourceListViewItem *selectCategory(Task &task, int categoryId)
{
    vxSourceListViewItem *row = task.lvSource->findCategory(categoryId);
    if (!row)
        return nullptr;
    task.lvSource->setCurrentItem(row);
    row->setSelected(true);
    task.lvDetail->finishLoading();
    return row;
}

// Finds the first row whose first column is exactly name and leaves it as the sole selected row.
// The selection is cleared after the row becomes current, because changing the current item can
// itself alter the selection; the row is then selected explicitly. Null means no such row is
// shown.
template <typename Task> vxDetailListViewItem *selectRow(Task &task, const QString &name)
{
    for (int i = 0; i < task.lvDetail->topLevelItemCount(); ++i) {
        if (task.lvDetail->topLevelItem(i)->text(0) == name) {
            vxDetailListViewItem *row = task.lvDetail->detailItem(i);
            task.lvDetail->setCurrentItem(row);
            task.lvDetail->clearSelection();
            row->setSelected(true);
            return row;
        }
    }
    return nullptr;
}

// Names come in shown order, top to bottom, so comparing two results checks the order of the rows
// as well as their presence.
template <typename Task> QStringList rowNames(Task &task)
{
    QStringList names;
    for (int i = 0; i < task.lvDetail->topLevelItemCount(); ++i)
        names << task.lvDetail->topLevelItem(i)->text(0);
    return names;
}

// Item views create their editors as children of the viewport. One that was closed can linger
// there hidden until its deferred deletion runs, so the visible one is looked for; null means no
// row is being edited.
QLineEdit *openEditor(const vxDetailListView *list)
{
    for (QLineEdit *edit : list->viewport()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}

// Add, then the new row's editing ends as ending says: nothing is stored
// and the row goes. Then a name typed over the placeholder is stored, once.
template <typename Task>
void addAndLeave(Task &task, QToolButton *add, tRkProject &project, const QString &table,
    const QString &ending, const QString &refused, tMessageBoxes &boxes)
{
    task.resize(900, 500);
    task.show();
    // Key presses and the change of focus below need an active window. A QVERIFY that fails in
    // this function returns from this function alone, which is enough because both callers have
    // nothing left to do after it.
    QApplication::setActiveWindow(&task);
    QVERIFY(QTest::qWaitForWindowActive(&task));
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    // A table name cannot be a bound value, so it is put into the text; the two callers pass fixed
    // names. The query reads the whole table, not one category, so a name stored without a link to
    // the category would be noticed too.
    const QString names = QStringLiteral("SELECT name FROM %1 ORDER BY name").arg(table);
    const QStringList stored = project.rows(names);
    const QStringList shown = rowNames(task);
    // A category's text carries its row count, as in "Mine again (3)", so comparing this text
    // later tells whether the count moved.
    const QString counted = task.lvSource->findCategory(1)->text(0);

    QTest::mouseClick(add, Qt::LeftButton);
    QLineEdit *edit = openEditor(task.lvDetail);
    QVERIFY(edit);
    QCOMPARE(edit->text(), task.lvDetail->newDetailText());
    QCOMPARE(edit->selectedText(), edit->text()); // typing replaces it
    // The row is on screen and being edited, yet the table is unchanged: storing waits for an
    // accepted name.
    QCOMPARE(project.rows(names), stored);
    if (ending == QLatin1String("Escape")) {
        QTest::keyClick(edit, Qt::Key_Escape);
    } else if (ending == QLatin1String("Return")) {
        // Return with the placeholder untouched. This must end like a cancel, although the editor
        // itself is committed.
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (ending == QLatin1String("focus leaves")) {
        // The category clicked is the one already current, so the click moves the focus without
        // asking for other rows. The detail list still shows the same category when the names are
        // compared below.
        const QRect at = task.lvSource->visualItemRect(task.lvSource->findCategory(1));
        QTest::mouseClick(task.lvSource->viewport(), Qt::LeftButton, {}, at.center());
        QVERIFY(task.lvSource->hasFocus());
    } else {
        // The typed text replaces the selected placeholder. Refusing it shows one message box and
        // then opens the editor again with the refused text kept, so the user can correct it; the
        // Escape that follows gives the row up.
        QTest::keyClicks(edit, refused);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(boxes.requests.size(), 1);
        // Declared outside the macro because QTRY_VERIFY evaluates its expression again and again
        // while events run. The assignment inside it keeps the editor found by the last,
        // successful try.
        QLineEdit *again = nullptr;
        QTRY_VERIFY((again = openEditor(task.lvDetail)));
        QCOMPARE(again->text(), refused);
        QTest::keyClick(again, Qt::Key_Escape);
    }
    QCoreApplication::processEvents(); // Return commits from the event loop
    // Three views of the same fact: the shown rows, the stored names and the count beside the
    // category. All must be as they were before Add was clicked, whichever ending was used.
    QCOMPARE(rowNames(task), shown);
    QCOMPARE(project.rows(names), stored);
    QCOMPARE(task.lvSource->findCategory(1)->text(0), counted);

    // The second Add also shows that the abandoned row left nothing behind that would stop a new
    // one.
    QTest::mouseClick(add, Qt::LeftButton);
    edit = openEditor(task.lvDetail);
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("fresh-name.com"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The new row comes last in the list, after the rows that were shown before.
    QCOMPARE(rowNames(task), shown + QStringList { QStringLiteral("fresh-name.com") });
    // The stored names come back sorted, while the new name was appended here, so the expected
    // list is sorted before the two are compared.
    QStringList more = stored + QStringList { QStringLiteral("fresh-name.com") };
    more.sort();
    QCOMPARE(project.rows(names), more);
    QVERIFY(task.lvSource->findCategory(1)->text(0) != counted);
    // Gone again, for the next row of the test.
    task.lvDetail->deleteDetail(selectRow(task, QStringLiteral("fresh-name.com")));
    // Compares the table, not the list: deleting the row must take the name out of storage and not
    // just out of view, since the project is shared with the tests that follow.
    QCOMPARE(project.rows(names), stored);
}

} // namespace

class tst_vxWebsiteTasks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void identity();
    void keywordRules();
    void domainRulesAndVisit();
    void categoriesSubmenu();
    void editActionsFollowTheShownTask();
    void quickReportButtonRepeatsTheLastReport();
    void splitterComesBack();
    void enginePages();
    void updateNow();
    void templatesRoundTrip_data();
    void templatesRoundTrip();
    void templateFailures();
    void failedReadKeepsNothing();
    void firstShowingSortsOnce();
    void placeholderNeverStays_data();
    void placeholderNeverStays();
    void panesFitTheirText();
    void manyRowsKeepTheDateWhole();

private:
    // Stops at the first statement that fails and returns false; project.error() then has the
    // reason. It also sets the id members below, so after filling another project they hold that
    // project's ids.
    bool fill(tRkProject &project);
    QString browserArgs();

    // Holds the SQLite project, the browser script with its output, and the template files; it is
    // removed together with the test object.
    QTemporaryDir _dir;
    tRkProject _project;
    // Records the message boxes the program asks for and answers them with defaultAnswer, the
    // index of a button. Replaced for each test, so the counts and captions start empty.
    std::unique_ptr<tMessageBoxes> _boxes;
    // Owners of the actions that the program's global Edit pointers refer to. The globals are
    // plain pointers and must be cleared before these go.
    std::unique_ptr<QAction> _copy, _paste, _selectAll;
    // Category ids set by fill, not constants: they are the ids the database gave out.
    int _brand = 0;
    int _mine = 0;
    int _rivals = 0;
};

void tst_vxWebsiteTasks::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    _copy = std::make_unique<QAction>(QStringLiteral("&Copy"));
    _paste = std::make_unique<QAction>(QStringLiteral("&Paste"));
    _selectAll = std::make_unique<QAction>(QStringLiteral("Select &All"));
    // The windows reach the Edit actions through these globals, so they are set before the first
    // window is made.
    editCopyAction = _copy.get();
    editPasteAction = _paste.get();
    editSelectAllAction = _selectAll.get();
    // A stand-in browser that writes its arguments, one per line.
    const QString browser = _dir.filePath(QStringLiteral("browser.sh"));
    // The script writes to a ".part" file and renames it when done. browserArgs polls for the
    // final name, so it cannot read half of the output. The quoted "$@" keeps an argument with
    // blanks whole: an address split in two would show up as two lines.
    QVERIFY(writeFile(browser,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
            + _dir.filePath("browser.out").toUtf8() + ".part\"\nmv \"" + _dir.filePath("browser.out").toUtf8()
            + ".part\" \"" + _dir.filePath("browser.out").toUtf8() + "\"\n"));
    // The script is started as a program, so it needs the execute permission that a newly written
    // file lacks.
    QVERIFY(QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    browserCommand = browser;

    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
    QVERIFY2(fill(_project), qPrintable(_project.error()));
}

// Keywords (one protected), a protected empty keyword category, a domain
// category, three engines with their pages and a category of them.
bool tst_vxWebsiteTasks::fill(tRkProject &project)
{
    _brand = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Brand"), 2);
    // Empty has to be the category made right after Brand: keywordRules reaches it as _brand + 1.
    // Another keyword category added between the two would take that id.
    if (!_brand || !(project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Empty"), 3)))
        return false;
    if (!(project.addKeyword(QStringLiteral("boots"), 1, 1)))
        return false;
    if (!(project.addKeyword(QStringLiteral("shoes"), _brand, 2)))
        return false;
    // A protected keyword: it may leave a plain category, not the library.
    if (!(project.addKeyword(QStringLiteral("kept"), _brand, 3)))
        return false;
    if (!(project.exec(QStringLiteral("UPDATE keywords SET no_delete=1 WHERE name='kept'"))))
        return false;
    if (!(project.exec(QStringLiteral("UPDATE keywords_category SET no_delete=1 WHERE name='Empty'"))))
        return false;

    _rivals = project.addCategory(QStringLiteral("urls_category"), QStringLiteral("Rivals"), 3);
    const int shop = project.addDomain(QStringLiteral("shop.example.org"));
    if (!(_rivals && shop))
        return false;
    // One domain linked twice: to category 1, and to Rivals. The bound values fill the marks in
    // order, so the first row takes shop and the second takes shop and _rivals.
    if (!(project.exec(
            QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order, date_created) "
                           "VALUES (?, 1, 2, '2024-01-01'), (?, ?, 1, '2024-01-01')"),
            { shop, shop, _rivals })))
        return false;

    _mine = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    if (!(_mine > 0))
        return false;
    // All three engines are stored with no_delete set, and the menu test expects Remove to be
    // disabled for Alpha in category 1. The five marks are the id, the short name, the name, the
    // home address and the submit address.
    const QString engine = QStringLiteral(
        "INSERT INTO se (engine_id, engine_type, engine_set, short_name, name, locale, home_url, add_url, "
        "no_delete, date_inactive, date_created) VALUES (?, 0, 'natural', ?, ?, 'en_US', ?, ?, 1, '', "
        "'2024-01-01')");
    // Each engine covers a different case of enginePages. Charlie has a home address with a blank
    // in it and no submit address, Alpha has it the other way round, and Bravo has both, but with
    // schemes that are not for web pages.
    if (!(project.exec(engine, { 10, "c", "Charlie", "http://charlie.example.com/?q=a b", "" })))
        return false;
    if (!(project.exec(engine, { 20, "a", "Alpha", "", "https://alpha.example.com/add" })))
        return false;
    if (!(project.exec(engine, { 30, "b", "Bravo", "file:///etc/passwd", "javascript:alert(1)" })))
        return false;
    if (!(project.linkEngine(10, 1, 1) && project.linkEngine(20, 1, 2) && project.linkEngine(30, 1, 3)))
        return false;
    // The order in Mine is 30, 10, 20, so Bravo, Charlie, Alpha. It is neither the order of the
    // ids nor of the names, so a list or an export that shows it must have used display_order.
    if (!(project.linkEngine(30, _mine, 1) && project.linkEngine(10, _mine, 2)
            && project.linkEngine(20, _mine, 3)))
        return false;
    return true;
}

void tst_vxWebsiteTasks::init()
{
    _boxes = std::make_unique<tMessageBoxes>();
    // Pane sizes, column widths or folders stored by one test would otherwise decide how the
    // windows of the next one open.
    vxSettings().remove(QStringLiteral("geometry"));
    vxSettings().remove(QStringLiteral("mru"));
    // browserArgs takes the file's existence as the sign that the browser ran, so a file left from
    // the test before would be returned as the new result.
    QFile::remove(_dir.filePath(QStringLiteral("browser.out")));
}

void tst_vxWebsiteTasks::cleanup()
{
    // Without this, the assignment in init would build the new object while the old one was still
    // alive, because a unique_ptr destroys what it held after taking the new pointer.
    _boxes.reset();
}

void tst_vxWebsiteTasks::cleanupTestCase()
{
    // The actions are destroyed with the test object; clearing the globals first leaves no pointer
    // to them behind.
    editCopyAction = editPasteAction = editSelectAllAction = nullptr;
    _project.close();
}

QString tst_vxWebsiteTasks::browserArgs()
{
    const QString out = _dir.filePath(QStringLiteral("browser.out"));
    // Polls every 20 ms for up to ten seconds, with events running in between. If the browser was
    // not started, the result is an empty string and the caller's comparison fails, showing what
    // was expected. A test that opens two pages removes the file in between, or the second call
    // would return the first address.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QTest::qWait(20);
    return QString::fromUtf8(readFile(out));
}

void tst_vxWebsiteTasks::identity()
{
    // What a window shows before any table is opened. The expected button texts use the form
    // toolBarTexts returns, with "|" for a separator.
    struct Expected
    {
        int id;
        int offset;
        const char *taskName;
        const char *caption;
        const char *iconText;
        const char *help;
        QStringList buttons;
    };
    vxTaskKeywords keywords;
    vxTaskUrls domains;
    vxTaskSearchEngines engines;
    // Pointers to the common base class let one loop check all three windows; checks on members
    // that belong to one window follow after the loop.
    const std::pair<vxTaskWindow *, Expected> tasks[] = {
        { &keywords,
            { 200, 1, "keywords", "  Enter Keywords", "Enter Keywords", "ws_keywords.html",
                { "Import", "|", "Add Category", "Duplicate", "Remove", "|", "Add Keyword", "Edit", "Remove",
                    "|", "Quick Report" } } },
        { &domains,
            { 100, 0, "domains", "  Enter Domains", "Enter Domains", "ws_urls.html",
                { "Import", "|", "Add Category", "Duplicate", "Remove", "|", "Add Domain", "Edit", "Remove",
                    "|", "Visit Domain", "Quick Report" } } },
        { &engines,
            { 300, 2, "selectengines", "  Select Engines", "Search Engines", "ws_search_engines.html",
                { "Update Now!", "|", "Add Category", "Duplicate", "Remove", "|", "Import...", "Export...",
                    "|", "Remove", "|", "Home Page", "Submit Page", "Quick Report" } } },
    };
    for (const auto &[task, expected] : tasks) {
        QCOMPARE(task->id(), expected.id);
        QCOMPARE(task->offset(), expected.offset);
        QCOMPARE(task->taskName(), QString::fromLatin1(expected.taskName));
        QCOMPARE(task->windowTitle(), QString::fromLatin1(expected.caption));
        QCOMPARE(task->windowIconText(), QString::fromLatin1(expected.iconText));
        QVERIFY(task->helpFile().endsWith(QLatin1String(expected.help)));
        // isHidden is the right question here. The windows are not shown, so isVisible would be
        // false for every child, while isHidden tells that the status bar itself was hidden.
        QVERIFY(task->statusBar()->isHidden());
        auto *bar = task->findChild<QToolBar *>(QStringLiteral("toolBar"));
        QVERIFY(bar);
        bool icons = false;
        QCOMPARE(toolBarTexts(bar, &icons), expected.buttons);
        // The task name is the failure message, since inside a loop the line number does not tell
        // which window failed.
        QVERIFY2(icons, expected.taskName);
        auto *splitter = task->findChild<QSplitter *>(QStringLiteral("splitter"));
        QVERIFY(splitter && splitter->handleWidth() == 3);
    }
    QCOMPARE(keywords.sourceFrame->minimumWidth(), 80);
    // Frames are looked up by object name, so renaming one breaks this test even when the window
    // looks the same.
    QVERIFY(engines.findChild<QFrame *>(QStringLiteral("sourceFrame_2")));
    QVERIFY(domains.findChild<QFrame *>(QStringLiteral("urlFrame")));
    QVERIFY(keywords.lvSource->whatsThis().contains(
        QStringLiteral("<b>Library</b> always contains every keyword")));
    QVERIFY(keywords.importButton->whatsThis().startsWith(QStringLiteral("Click to import keywords")));
    QCOMPARE(keywords.importMenu->actions().size(), 3);
    QCOMPARE(domains.importMenu->actions().size(), 1);
    QCOMPARE(keywords.quickReportMenu->actions().size(), 5);
    QCOMPARE(domains.quickReportMenu->actions().size(), 5);
    QCOMPARE(engines.quickReportMenu->actions().size(), 3);
    QCOMPARE(keywords.add_keyword_action->statusTip(), QStringLiteral("Add a new keyword"));
    QVERIFY(!keywords.add_keyword_action->icon().isNull());
    QCOMPARE(domains.clear_category_action->text(), QStringLiteral("&Clear Category Domains"));
    QCOMPARE(engines.open_home_page_action->text(), QStringLiteral("&Open Add URL Page"));
}

void tst_vxWebsiteTasks::keywordRules()
{
    vxTaskKeywords task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    // Paste is expected to be enabled in the menus below, which takes text on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("text"));

    // The library: no Duplicate, no Clear; its protected row cannot go.
    QVERIFY(selectCategory(task, 1));
    QVERIFY(!task.duplicateButton->isEnabled());
    // fill does not set the library's own protection, so the button is compared with what the list
    // reports for the row. The last entry of the menu expected below is chosen in the same way.
    QVERIFY(task.removeCategoryButton->isEnabled() == !task.lvSource->currentNoDelete());
    QVERIFY(selectRow(task, QStringLiteral("kept")));
    // Protection from deletion does not stop editing: for the same row Edit is enabled and Remove
    // is not.
    QVERIFY(task.editButton->isEnabled());
    QVERIFY(!task.removeKeywordButton->isEnabled());
    // The menu slot is called directly, with a fixed position, because a real right click depends
    // on where the row is laid out. popupEntries reads the menu while the slot is blocked in it.
    QCOMPARE(popupEntries([&] { task.slotCategoryRMB(task.lvSource->currentItem(), QPoint(10, 10), 0); }),
        QStringList({ "&Add Category...", "~D&uplicate Category...", "-", "~&Clear Category Keywords", "-",
            task.lvSource->currentNoDelete() ? "~&Delete" : "&Delete" }));
    QCOMPARE(popupEntries([&] { task.slotDetailRMB(task.lvDetail->currentItem(), QPoint(10, 10), 0); }),
        withSelectAll({ "&Add Keyword...", "&Edit Keyword...", "~&Delete", "-", "&Keyword Categories", "-",
                          "&New Category From Selection...", "-", "&Copy", "&Paste", "-", "Select &All" },
            task.lvDetail->hasFocus()));

    // A plain category: the protected row may leave it.
    QVERIFY(selectCategory(task, _brand));
    QVERIFY(task.duplicateButton->isEnabled());
    QVERIFY(selectRow(task, QStringLiteral("kept")));
    // The same keyword, whose Remove was disabled in the library, can be removed here: this takes
    // it out of Brand while the keyword itself remains.
    QVERIFY(task.removeKeywordButton->isEnabled());
    // Empty space of the list: adding, pasting and selecting only.
    QCOMPARE(popupEntries([&] { task.slotDetailRMB(nullptr, QPoint(10, 10), 0); }),
        withSelectAll({ "&Add Keyword...", "-", "&Paste", "-", "Select &All" }, task.lvDetail->hasFocus()));

    // An empty, protected category: nothing to duplicate or clear, no delete.
    QVERIFY(selectCategory(task, _brand + 1));
    // The list has to be empty for the two disabled entries below to mean anything. Duplicate and
    // Clear are off because there are no rows, Delete because fill set no_delete on the category.
    QCOMPARE(task.lvDetail->topLevelItemCount(), 0);
    QVERIFY(!task.duplicateButton->isEnabled());
    QVERIFY(!task.removeCategoryButton->isEnabled());
    QCOMPARE(popupEntries([&] { task.slotCategoryRMB(task.lvSource->currentItem(), QPoint(10, 10), 0); }),
        QStringList({ "&Add Category...", "~D&uplicate Category...", "-", "~&Clear Category Keywords", "-",
            "~&Delete" }));
}

void tst_vxWebsiteTasks::domainRulesAndVisit()
{
    vxTaskUrls task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    // The main domain category is smart: no Clear, no Paste.
    QVERIFY(selectCategory(task, 2));
    // The text is a proper domain name, so that a disabled Paste can be laid to the category and
    // not to the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("new.example.com"));
    task.updateActions();
    QVERIFY(!editPasteAction->isEnabled());
    QVERIFY(editSelectAllAction->isEnabled()); // whatever has the focus
    // Entry 3 is the Clear entry: Add is 0, Duplicate 1 and the separator 2. value gives an empty
    // string when the menu is shorter, so a missing menu fails the comparison instead of crashing
    // the test.
    QCOMPARE(
        popupEntries([&] { task.slotCategoryRMB(task.lvSource->currentItem(), QPoint(10, 10), 0); }).value(3),
        QStringLiteral("~&Clear Category Domains"));

    QVERIFY(selectCategory(task, _rivals));
    // Visiting needs a selected domain, so the button is checked once without a selection and once
    // with one.
    task.lvDetail->clearSelection();
    QVERIFY(!task.visitButton->isEnabled());
    task.updateActions();
    // The clipboard has not changed since the smart category refused it; the plain category is
    // what makes Paste available.
    QVERIFY(editPasteAction->isEnabled());
    QVERIFY(selectRow(task, QStringLiteral("shop.example.org")));
    QVERIFY(task.visitButton->isEnabled());
    task.visitButton->click();
    // The stored name as one argument, as a web address.
    QCOMPARE(browserArgs(), QStringLiteral("http://shop.example.org\n"));
}

void tst_vxWebsiteTasks::categoriesSubmenu()
{
    vxTaskKeywords task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    QVERIFY(selectRow(task, QStringLiteral("shoes")));
    // The submenu is filled on request. Calling this directly does so for the selected row,
    // without opening a menu.
    task.setupCategoryMenu();
    QStringList names;
    // Each entry keeps its category's id as data, which is what categoryItemActivated takes.
    // Joining text and id, as in "Library=1", checks in one comparison that the two belong
    // together.
    for (QAction *action : task.keyword_sub_menu->actions())
        names << action->text() + QLatin1Char('=') + action->data().toString();
    QCOMPARE(names, QStringList({ "Library=1", QStringLiteral("Brand=%1").arg(_brand) }));

    // The category it is shown under already: nothing happens.
    task.categoryItemActivated(1);
    QCOMPARE(task.lvSource->currentCategory()->id(), 1);
    // Another one: it becomes the current category, the rows take the focus.
    task.categoryItemActivated(_brand);
    QCOMPARE(task.lvSource->currentCategory()->id(), _brand);
    // Changing the category starts a new load of the rows; it is finished first, so that
    // shownCategoryId is compared for the new rows and not the old.
    task.lvDetail->finishLoading();
    QCOMPARE(task.lvDetail->shownCategoryId(), _brand);
}

void tst_vxWebsiteTasks::editActionsFollowTheShownTask()
{
    // Both windows exist at once and share the three global actions, so the test can see whether a
    // hidden window still answers for the one that is shown.
    vxTaskKeywords keywords;
    vxTaskSearchEngines engines;
    keywords.resize(900, 500);
    engines.resize(900, 500);
    keywords.show();
    QVERIFY(keywords.postOpenTables());
    QVERIFY(selectCategory(keywords, _brand));
    QVERIFY(selectRow(keywords, QStringLiteral("shoes")));
    QApplication::clipboard()->setText(QStringLiteral("text"));
    QVERIFY(editCopyAction->isEnabled());
    QVERIFY(editPasteAction->isEnabled());
    // Triggers the shared action, not a method of the window, so the connection between the two is
    // tested. The clipboard held "text" before, which makes "shoes" proof of the copy.
    editCopyAction->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("shoes"));

    // Hidden: the actions are off and reach the keywords no longer.
    keywords.hide();
    QVERIFY(
        !editCopyAction->isEnabled() && !editPasteAction->isEnabled() && !editSelectAllAction->isEnabled());
    // Changing the clipboard is what may turn Paste on again. With the window hidden, that change
    // must have no effect.
    QApplication::clipboard()->setText(QStringLiteral("elsewhere"));
    QVERIFY(!editPasteAction->isEnabled());

    // The engines task never pastes; its copy copies engines.
    engines.show();
    QVERIFY(engines.postOpenTables());
    QVERIFY(selectCategory(engines, 1));
    QVERIFY(selectRow(engines, QStringLiteral("Alpha")));
    // Text on the clipboard again, so Paste stays off because of the engines window and not for
    // want of something to paste.
    QApplication::clipboard()->setText(QStringLiteral("text"));
    QVERIFY(!editPasteAction->isEnabled());
    QVERIFY(editCopyAction->isEnabled());
    editCopyAction->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Alpha"));
    // A click beside the rows opens no menu in this list, unlike the keyword list. popupEntries
    // then stops its timer and returns the empty list.
    QCOMPARE(popupEntries([&] { engines.slotDetailRMB(nullptr, QPoint(10, 10), 0); }), QStringList());
    QCOMPARE(popupEntries([&] { engines.slotDetailRMB(engines.lvDetail->currentItem(), QPoint(10, 10), 0); }),
        withSelectAll({ "~&Remove", "-", "&Search Engine Categories", "-", "&New Category From Selection...",
                          "-", "&Copy", "-", "Select &All", "-", "&Open Homepage", "&Open Add URL Page" },
            engines.lvDetail->hasFocus()));
    engines.hide();
}

void tst_vxWebsiteTasks::quickReportButtonRepeatsTheLastReport()
{
    // Collects the text of each report viewer that opens, in order, and must exist before the
    // first report is asked for.
    tQrViewerCloser viewers;
    vxTaskKeywords keywords;
    keywords.show();
    // Five reports follow. The first click in a new window gives the menu's first report; entry 1
    // gives the second, and the click after it repeats that; entry 3 gives the fourth, and the
    // last click repeats it.
    QTest::mouseClick(keywords.quickReportButton, Qt::LeftButton);
    keywords.quickReportMenu->actions().at(1)->trigger();
    QTest::mouseClick(keywords.quickReportButton, Qt::LeftButton);
    keywords.quickReportMenu->actions().at(3)->trigger();
    QTest::mouseClick(keywords.quickReportButton, Qt::LeftButton);
    QCOMPARE(subtitles(viewers.texts),
        QStringList({ "By Category/Keyword", "By Keyword/Category", "By Keyword/Category",
            "By Categories Only", "By Categories Only" }));

    viewers.texts.clear();
    vxTaskUrls domains;
    domains.show();
    for (QAction *entry : domains.quickReportMenu->actions())
        entry->trigger();
    // The loop ran all five entries, so the button must repeat the fifth. That makes six reports,
    // the last two alike.
    QTest::mouseClick(domains.quickReportButton, Qt::LeftButton);
    QCOMPARE(subtitles(viewers.texts),
        QStringList({ "By Category/Domain Name", "By Domain Name/Category", "By Domain Name Only",
            "By Categories Only", "By Orphaned Domain Name Only", "By Orphaned Domain Name Only" }));

    viewers.texts.clear();
    vxTaskSearchEngines engines;
    engines.show();
    for (QAction *entry : engines.quickReportMenu->actions())
        entry->trigger();
    QCOMPARE(subtitles(viewers.texts),
        QStringList({ "By Category", "By Search Engines Only", "By Categories Only" }));
}

void tst_vxWebsiteTasks::splitterComesBack()
{
    {
        // The inner block destroys the first window before the second is made, so the width can
        // reach the second one through the settings alone.
        vxTaskKeywords task;
        task.resize(900, 500);
        task.show();
        QVERIFY(QTest::qWaitForWindowExposed(&task));
        // 198 is the width without a stored value. Checking it first shows that the 300 seen later
        // comes from the drag.
        QCOMPARE(task.splitter->sizes().first(), 198);
        QVERIFY(cvDragSplitter(task.splitter, 300));
    }
    // The first size alone is compared, because the second depends on how much room is left in the
    // window.
    QVERIFY(vxWebsiteTask::keywordsSplitter.value().startsWith(QStringLiteral("[300,")));
    vxTaskKeywords again;
    again.resize(900, 500);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.splitter->sizes().first(), 300);
    // Each window has its own key.
    vxTaskUrls domains;
    domains.resize(900, 500);
    domains.show();
    QVERIFY(QTest::qWaitForWindowExposed(&domains));
    QCOMPARE(domains.splitter->sizes().first(), 198);
}

void tst_vxWebsiteTasks::enginePages()
{
    vxTaskSearchEngines task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    task.lvDetail->clearSelection();
    // Clearing the selection does not clear the current row, and the page methods go by the
    // current row, so it is removed separately.
    task.lvDetail->setCurrentItem(nullptr);
    QVERIFY(!task.homePageButton->isEnabled() && !task.submitPageButton->isEnabled());
    task.openHomePage(); // no current row: nothing
    QVERIFY(_boxes->requests.isEmpty());

    QVERIFY(selectRow(task, QStringLiteral("Charlie")));
    QVERIFY(task.homePageButton->isEnabled());
    task.homePageButton->click();
    // One argument, blanks encoded, no shell.
    QCOMPARE(browserArgs(), QStringLiteral("http://charlie.example.com/?q=a%20b\n"));
    // The next browserArgs call waits for this file to appear, so the one from the home page has
    // to be gone.
    QFile::remove(_dir.filePath(QStringLiteral("browser.out")));
    task.submitPageButton->click();
    QCOMPARE(_boxes->captions(), QStringList { QStringLiteral("Open Submit Page") });
    QCOMPARE(
        _boxes->requests.last().text, QStringLiteral("No submit page available for this search engine."));
    QVERIFY(_boxes->requests.last().beep);

    QVERIFY(selectRow(task, QStringLiteral("Alpha")));
    task.openHomePage();
    QCOMPARE(_boxes->requests.last().text, QStringLiteral("No homepage available for this search engine."));
    task.openAddUrlPage();
    QCOMPARE(browserArgs(), QStringLiteral("https://alpha.example.com/add\n"));
    QFile::remove(_dir.filePath(QStringLiteral("browser.out")));

    // Addresses of other schemes from an engine pack never reach the browser.
    QVERIFY(selectRow(task, QStringLiteral("Bravo")));
    // Emptied so that the captions below belong to this engine alone.
    _boxes->requests.clear();
    // ignoreMessage also demands the message: the test fails if the warning does not come. The
    // pattern includes the engine's id and the field, so the log has to name which address was
    // refused.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Not opened: the home_url of engine 30")));
    task.openHomePage();
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Not opened: the add_url of engine 30")));
    task.openAddUrlPage();
    QCOMPARE(_boxes->captions(), QStringList({ "Open Homepage", "Open Submit Page" }));
    // A browser would be started in the background and need a moment to write its file. Looking at
    // once would find nothing even if it had been started.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(_dir.filePath(QStringLiteral("browser.out"))));

    // An address that cannot be read is said to be so, not to be missing.
    QVERIFY(selectRow(task, QStringLiteral("Charlie")));
    // Makes reads of this one column fail until mendReads below. The table is shared, so the test
    // must not end without mending it.
    QVERIFY2(_project.failReads(QStringLiteral("se"), { QStringLiteral("home_url") }),
        qPrintable(_project.error()));
    _boxes->requests.clear();
    task.openHomePage();
    QCOMPARE(_boxes->captions(), QStringList { QStringLiteral("Open Homepage") });
    // Two things are asked of the message: that it speaks of a failed read, and that it passes on
    // the database's own reason.
    QVERIFY2(_boxes->requests.last().text.contains(QLatin1String("could not be read"))
            && _boxes->requests.last().text.contains(QLatin1String("integer overflow")),
        qPrintable(_boxes->requests.last().text));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(_dir.filePath(QStringLiteral("browser.out"))));
    QVERIFY(_project.mendReads(QStringLiteral("se")));
}

void tst_vxWebsiteTasks::updateNow()
{
    cvTestHttpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // The reply is an error, yet it is a reply, and the first half of the test expects the
    // definitions to be removed with it. What counts here is that the server can be reached, not
    // what it says.
    server.route("/wq/engine_update.php", cvTestHttpServer::Reply::html("ERROR:\r\nno id\r\n"));
    QVERIFY(trovikKeys::updateHost.setValue(server.url(QString())));
    vxTaskSearchEngines task;
    const QString engines = folders->enginesPath();
    QDir(engines).removeRecursively();
    // A missing folder: nothing to remove, nothing said.
    _boxes->defaultAnswer = 0;
    // The question comes even when the folder is missing, but no second box follows. Button 0 is
    // "&Yes".
    task.updateNowButton->click();
    QCOMPARE(_boxes->captions(), QStringList { QStringLiteral("Update Now") });
    QCOMPARE(_boxes->requests.first().text,
        QStringLiteral("Force the search engines to update on the next Query Engines?"));
    QCOMPARE(_boxes->requests.first().buttons, QStringList({ "&Yes", "&No" }));
    QCOMPARE(_boxes->requests.first().escapeButton, 1);

    // mkpath creates the engines folder again along with the subfolder. The subfolder is there to
    // survive: Update Now removes files and leaves folders. Names are joined without a slash, so
    // enginesPath has to end in one.
    QVERIFY(QDir().mkpath(engines + QStringLiteral("keep")));
    for (const char *name : { "1.edf", "100.edf", "100.xml" })
        QVERIFY(writeFile(engines + QLatin1String(name), "definition"));
    _boxes->defaultAnswer = 1; // "&No"
    task.updateNow();
    QCOMPARE(QDir(engines).entryList(QDir::Files).size(), 3);
    _boxes->defaultAnswer = 0;
    task.updateNow();
    QVERIFY(QDir(engines).entryList(QDir::Files).isEmpty());
    QVERIFY(QFileInfo::exists(engines + QStringLiteral("keep")));

    // With no update server to fetch them again, the definitions stay, and
    // the user is told at once.
    for (const char *name : { "1.edf", "100.edf" })
        QVERIFY(writeFile(engines + QLatin1String(name), "definition"));
    // The port is read while the server runs, since the expected message names it after the server
    // has stopped.
    const quint16 port = server.port();
    server.stop();
    _boxes->requests.clear();
    task.updateNow();
    // The question and the failure carry the same caption, so two entries are expected: first the
    // question, answered with "&Yes", then the message.
    QCOMPARE(_boxes->captions(), QStringList({ "Update Now", "Update Now" }));
    QCOMPARE(_boxes->requests.last().text,
        QStringLiteral(
            "<qt>The update server 127.0.0.1:%1 cannot be reached, so the search engines cannot be "
            "updated now; they keep the definitions they have.<br><br>Try again once the server can "
            "be reached.</qt>")
            .arg(port));
    QCOMPARE(QDir(engines).entryList(QDir::Files).size(), 2);
}

// One row per database, so that a server that cannot be used skips its own row and not the others.
void tst_vxWebsiteTasks::templatesRoundTrip_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

void tst_vxWebsiteTasks::templatesRoundTrip()
{
    QFETCH(QString, backend);
    std::unique_ptr<tRkProject> other;
    tRkProject *project = &_project;
    if (backend != QLatin1String("sqlite")) {
        // The SQLite project is closed before the other is opened, since both would use the
        // program's one connection.
        _project.close();
        other = std::make_unique<tRkProject>();
        if (!other->open(backend, _dir.path())) {
            // Both texts are copied now because other is destroyed before they are used.
            const QString reason = other->skipReason();
            const QString error = other->error();
            // Gone before the SQLite project opens again: closing it closes
            // the program's connection, whichever project holds it.
            other.reset();
            QVERIFY(_project.open(QStringLiteral("sqlite"), _dir.path()) && fill(_project));
            // A missing server skips the row, unless the run demands servers; an open that failed
            // without a skip reason is a failure in either case.
            if (!reason.isEmpty() && !tRkProject::serversRequired())
                QSKIP(qPrintable(reason));
            QFAIL(qPrintable(reason + error));
        }
        project = other.get();
        QVERIFY2(fill(*project), qPrintable(project->error()));
    }
    // Taken after filling, when _mine holds the id in the project under test.
    const int mine = _mine;
    // Runs on every way out, including the return of a failed check, so the following tests find a
    // filled SQLite project. It is declared before the window and the dialog helper, which are
    // therefore destroyed first, while their project is still open.
    auto restore = qScopeGuard([&] {
        if (other) {
            other.reset(); // closing the project it opened
            _project.open(QStringLiteral("sqlite"), _dir.path());
            fill(_project);
        }
    });

    vxTaskSearchEngines task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, mine));
    QCOMPARE(rowNames(task), QStringList({ "Bravo", "Charlie", "Alpha" }));

    // Export: a name without an extension gets ".ect".
    const QString folder = _dir.filePath(QStringLiteral("templates-") + backend);
    QVERIFY(QDir().mkpath(folder));
    tDialogAnswers dialogs;
    dialogs.handler = [&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(folder + QStringLiteral("/mine"));
            // accept is protected in QFileDialog; invoking it by name goes through the meta-object
            // and gets past that, and selectFile has already set the answer.
            QMetaObject::invokeMethod(files, "accept");
        }
    };
    task.exportButton->click();
    // The file is the engine ids in display order, joined by commas, with no line end. For Mine
    // that is 30, 10, 20.
    QCOMPARE(readFile(folder + QStringLiteral("/mine.ect")), QByteArray("30,10,20"));
    QCOMPARE(vxWebsiteTask::templateExportFolder.value(), folder);
    QCOMPARE(dialogs.seen, QStringList { QStringLiteral("Export Engine Category") });

    // Import: a new category with the same engines in the same order.
    dialogs.seen.clear();
    dialogs.handler = [&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(folder + QStringLiteral("/mine.ect"));
            QMetaObject::invokeMethod(files, "accept");
        }
    };
    // The answer for the New Category dialog, queued before the import because both dialogs open
    // inside the one click.
    dialogs.names.enqueue(QStringLiteral("Mine again"));
    const int before = task.lvSource->topLevelItemCount();
    task.importButton->click();
    QCOMPARE(dialogs.seen, QStringList({ "Import Engine Category", "New Category" }));
    QCOMPARE(task.lvSource->topLevelItemCount(), before + 1);
    // The text is the chosen name plus the number of engines linked, so it also shows that the
    // count was brought up to date after the links were stored.
    QCOMPARE(task.lvSource->currentCategory()->text(0), QStringLiteral("Mine again (3)"));
    QVERIFY(task.lvSource->currentCategory()->isSelected());
    task.lvDetail->finishLoading();
    QCOMPARE(rowNames(task), QStringList({ "Bravo", "Charlie", "Alpha" }));
    const int copy = task.lvSource->currentCategory()->id();
    // Read from the table, since the list might show the right order without its being stored.
    QCOMPARE(project->rows(
                 QStringLiteral("SELECT engine_id FROM se_link WHERE category_id=? ORDER BY display_order"),
                 { copy }),
        QStringList({ "30", "10", "20" }));
    QCOMPARE(vxWebsiteTask::templateImportFolder.value(), folder);
    // The pointer serves while a category is being added. It has to be null again, or it would
    // still refer to this row in a later import.
    QVERIFY(task._addedCategory == nullptr);

    // Ids twice, across lines, unknown ids and words link each known engine once.
    QVERIFY(writeFile(folder + QStringLiteral("/mixed.ect"), "20,\n20, 99 ,0,abc,10\n30"));
    dialogs.handler = [&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(folder + QStringLiteral("/mixed.ect"));
            QMetaObject::invokeMethod(files, "accept");
        }
    };
    dialogs.names.enqueue(QStringLiteral("Mixed"));
    task.importClicked();
    const int mixed = task.lvSource->currentCategory()->id();
    // "10\n30" is one piece, which is no number.
    QCOMPARE(project->rows(
                 QStringLiteral("SELECT engine_id FROM se_link WHERE category_id=? ORDER BY display_order"),
                 { mixed }),
        QStringList({ "20" }));
    // Checks the whole table and not just the new category: a link to an engine that does not
    // exist would be a row no list could show.
    QCOMPARE(project
                 ->scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM se_link WHERE engine_id NOT IN (SELECT engine_id FROM se)"))
                 .toInt(),
        0);
}

void tst_vxWebsiteTasks::templateFailures()
{
    vxTaskSearchEngines task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    const QString folder = _dir.filePath(QStringLiteral("failures"));
    QVERIFY(QDir().mkpath(folder));
    // Captured by reference, so each step below sets the path and the same handler uses it.
    QString chosen;
    tDialogAnswers dialogs;
    dialogs.handler = [&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(chosen);
            QMetaObject::invokeMethod(files, "accept");
        }
    };

    // Nothing to read: no category is made.
    const int categories = task.lvSource->topLevelItemCount();
    // A file without a byte, and one with separators and no id between them. Both must be refused
    // before a name is asked for: no name is queued here, and the number of categories is compared
    // after each.
    for (const QByteArray &content : { QByteArray(), QByteArray(",,\n,") }) {
        chosen = folder + QStringLiteral("/empty.ect");
        QVERIFY(writeFile(chosen, content));
        _boxes->requests.clear();
        task.importClicked();
        QCOMPARE(_boxes->captions(), QStringList { QStringLiteral("Import Engine Category") });
        QCOMPARE(_boxes->requests.first().text,
            QStringLiteral("Failed importing the engine category template file."));
        QCOMPARE(_boxes->requests.first().icon, QMessageBox::Critical);
        QCOMPARE(task.lvSource->topLevelItemCount(), categories);
    }
    // The New Category dialog cancelled: nothing, and nothing said.
    chosen = folder + QStringLiteral("/one.ect");
    // The content is good, so the import gets as far as asking for a name.
    QVERIFY(writeFile(chosen, "10"));
    _boxes->requests.clear();
    // An empty name in the queue stands for cancelling the dialog.
    dialogs.names.enqueue(QString());
    task.importClicked();
    QVERIFY(_boxes->requests.isEmpty());
    QCOMPARE(task.lvSource->topLevelItemCount(), categories);

    // Another extension stays; a file that cannot be replaced keeps its old content.
    QVERIFY(selectCategory(task, _mine));
    chosen = folder + QStringLiteral("/mine.txt");
    task.exportClicked();
    QVERIFY(QFile::exists(chosen));
    QVERIFY(!QFile::exists(chosen + QStringLiteral(".ect")));
    const QString locked = folder + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(locked));
    chosen = locked + QStringLiteral("/old.ect");
    QVERIFY(writeFile(chosen, "1,2"));
    // Without write permission on the folder no file can be created or replaced in it, although
    // the folder can still be entered and its file read.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    _boxes->requests.clear();
    _boxes->defaultAnswer = 0; // replace it
    task.exportClicked();
    // Given back before anything is checked, so that the temporary folder can be removed even when
    // a check below fails.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (readFile(chosen) == "1,2") {
        QCOMPARE(_boxes->requests.last().text,
            QStringLiteral("Failed saving out the selected category as a template file."));
    } else {
        // Running as root the folder's mode does not stop the write: a
        // "folder" that is a plain file does. (Not /proc: the file dialogs
        // keep the folder in their shared history, and later dialogs under
        // a display read the files listed there.)
        QCOMPARE(readFile(chosen), QByteArray("30,10,20"));
        const QString plain = folder + QStringLiteral("/plain");
        QVERIFY(writeFile(plain, "not a folder"));
        chosen = plain + QStringLiteral("/corvelle.ect");
        _boxes->requests.clear();
        task.exportClicked();
        QCOMPARE(_boxes->captions(), QStringList { QStringLiteral("Export Engine Category") });
        QCOMPARE(_boxes->requests.last().text,
            QStringLiteral("Failed saving out the selected category as a template file."));
        QCOMPARE(_boxes->requests.last().icon, QMessageBox::Critical);
    }

    // No current category: nothing.
    task.lvSource->setCurrentItem(nullptr);
    dialogs.seen.clear();
    task.exportClicked();
    // Checked through the dialogs seen: with no current category the method must return before it
    // asks for a file name.
    QVERIFY(dialogs.seen.isEmpty());
}

void tst_vxWebsiteTasks::failedReadKeepsNothing()
{
    vxTaskSearchEngines task;
    task.resize(900, 500);
    task.show();
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, _mine));
    QCOMPARE(rowNames(task), QStringList({ "Bravo", "Charlie", "Alpha" }));
    const QString folder = _dir.filePath(QStringLiteral("failed-read"));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = folder + QStringLiteral("/mine.ect");
    // Old content that differs from what an export would write, so that keeping it can be told
    // from replacing it.
    QVERIFY(writeFile(chosen, "1,2"));
    tDialogAnswers dialogs;
    dialogs.handler = [&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(chosen);
            QMetaObject::invokeMethod(files, "accept");
        }
    };

    // The engines read through a view whose third row (Alpha, the last of
    // "Mine") cannot be computed: the read ends in an error after two rows.
    QVERIFY2(
        _project.exec(QStringLiteral("ALTER TABLE se RENAME TO se_whole")), qPrintable(_project.error()));
    // Covers the checks below: if one fails and returns early, the view is dropped and the real
    // table gets its name back for the tests that follow.
    auto restore = qScopeGuard([this] {
        _project.exec(QStringLiteral("DROP VIEW se"));
        _project.exec(QStringLiteral("ALTER TABLE se_whole RENAME TO se"));
    });
    // For engine 20 the argument of abs is 20 * 0 - 9223372036854775807 - 1, the smallest 64-bit
    // integer, which has no positive counterpart; SQLite reports an integer overflow. Using
    // engine_id in the expression makes it depend on the row, so Bravo and Charlie are read before
    // the error comes.
    QVERIFY2(_project.exec(QStringLiteral(
                 "CREATE VIEW se AS SELECT engine_id, engine_type, engine_set, short_name, CASE WHEN "
                 "engine_id = 20 THEN abs(engine_id * 0 - 9223372036854775807 - 1) ELSE name END AS name, "
                 "locale, home_url, add_url, notes, no_delete, date_inactive, date_created FROM se_whole")),
        qPrintable(_project.error()));

    // The export writes no file from two of three engines: the old one stays.
    _boxes->requests.clear();
    _boxes->defaultAnswer = 0; // replace it
    task.exportClicked();
    QCOMPARE(readFile(chosen), QByteArray("1,2"));
    QCOMPARE(_boxes->captions(), QStringList({ "File Already Exists", "Export Engine Category" }));
    QVERIFY2(_boxes->requests.last().text.contains(QStringLiteral("integer overflow")),
        qPrintable(_boxes->requests.last().text));
    QCOMPARE(_boxes->requests.last().icon, QMessageBox::Critical);
    // Hidden files are listed too, so a temporary file left beside the old one would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("mine.ect") });

    // The list read again shows none of the rows it read, and says why.
    _boxes->requests.clear();
    task.lvDetail->updateDetails();
    task.lvDetail->finishLoading();
    QCOMPARE(rowNames(task), QStringList());
    // One box for one failed read, not one for each row or each later use of the list.
    QCOMPARE(_boxes->requests.size(), 1);
    QVERIFY2(_boxes->requests.constFirst().text.contains(QStringLiteral("integer overflow")),
        qPrintable(_boxes->requests.constFirst().text));

    // Readable again, the list and the export are whole.
    restore.dismiss();
    // The guard was dismissed so that the same two steps can be checked here; if both ran, the
    // guard would drop the table that has just been given back its name.
    QVERIFY(_project.exec(QStringLiteral("DROP VIEW se")));
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE se_whole RENAME TO se")));
    task.lvDetail->updateDetails();
    task.lvDetail->finishLoading();
    QCOMPARE(rowNames(task), QStringList({ "Bravo", "Charlie", "Alpha" }));
    task.exportClicked();
    QCOMPARE(readFile(chosen), QByteArray("30,10,20"));
}

void tst_vxWebsiteTasks::firstShowingSortsOnce()
{
    // Stores 1, 2, 3 and so on as the display order of the named engines in category 1. It writes
    // to the table directly, so an open window does not know of it until it reads the rows again.
    const auto order = [this](const QStringList &names) {
        for (int i = 0; i < names.size(); ++i) {
            if (!_project.exec(
                    QStringLiteral("UPDATE se_link SET display_order=? WHERE category_id=1 AND engine_id="
                                   "(SELECT engine_id FROM se WHERE name=?)"),
                    { i + 1, names.at(i) }))
                return false;
        }
        return true;
    };
    QVERIFY2(order({ "Bravo", "Alpha", "Charlie" }), qPrintable(_project.error()));
    // Whether the first showing has happened is kept for the whole program, not per window, and
    // earlier tests have shown this window already.
    vxTaskSearchEngines::resetFirstShowing();
    vxTaskSearchEngines task;
    task.resize(900, 500);
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    // The rows are loaded while the window is hidden and still have the stored order, so the sort
    // seen next can be laid to the showing.
    QCOMPARE(rowNames(task), QStringList({ "Bravo", "Alpha", "Charlie" }));
    task.show();
    QVERIFY(vxTaskSearchEngines::firstShowingDone());
    QCOMPARE(rowNames(task), QStringList({ "Alpha", "Bravo", "Charlie" }));
    // The sorted order has to reach the table as well, or it would be lost with the next read.
    QCOMPARE(_project.rows(
                 QStringLiteral("SELECT se.name FROM se_link lnk, se WHERE lnk.engine_id=se.engine_id AND "
                                "lnk.category_id=1 ORDER BY lnk.display_order")),
        QStringList({ "Alpha", "Bravo", "Charlie" }));
    // Later showings leave the order alone.
    QVERIFY(order({ "Charlie", "Bravo", "Alpha" }));
    task.hide();
    // Opens the tables again so that the order just written is read; without this the old rows
    // would stay and prove nothing.
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    task.show();
    QCOMPARE(rowNames(task), QStringList({ "Charlie", "Bravo", "Alpha" }));
}

void tst_vxWebsiteTasks::placeholderNeverStays_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("ending");
    for (const char *task : { "keywords", "domains" }) {
        // Two windows with four endings each make eight rows. These texts are compared literally
        // in addAndLeave, where an unknown one falls into the branch for a refused name.
        for (const char *ending : { "Escape", "Return", "focus leaves", "refused, then Escape" })
            QTest::addRow("%s, %s", task, ending) << task << ending;
    }
}

// Add Keyword and Add Domain open a row on a placeholder name that is never
// stored: cancelled, left as it is or refused, the row goes again.
void tst_vxWebsiteTasks::placeholderNeverStays()
{
    QFETCH(QString, task);
    QFETCH(QString, ending);
    if (task == QLatin1String("keywords")) {
        vxTaskKeywords window;
        // The refused name is one that fill has already stored as a keyword.
        addAndLeave(window, window.addKeywordButton, _project, QStringLiteral("keywords"), ending,
            QStringLiteral("boots"), *_boxes);
    } else {
        vxTaskUrls window;
        // A text with blanks, which cannot be a domain name.
        addAndLeave(window, window.addDomainButton, _project, QStringLiteral("urls"), ending,
            QStringLiteral("no domain here"), *_boxes);
    }
}

// The category pane and the detail columns open wide enough for their text
// unless the user set them; a window never on screen stores nothing, and a
// size it stored before is not taken for the user's.
void tst_vxWebsiteTasks::panesFitTheirText()
{
    const QString longName = QStringLiteral("Competitors in the northern region");
    // A name longer than the default pane is wide, so the pane has to grow to show it.
    const int category = _project.addCategory(QStringLiteral("se_category"), longName, 9);
    QVERIFY(category > 0);
    {
        // Opens its tables and is destroyed without being shown. The two keys checked next must
        // not exist after that.
        vxTaskSearchEngines unseen;
        QVERIFY(unseen.postOpenTables());
    }
    QVERIFY(!vxSettings().contains(vxWebsiteTask::enginesSplitter.path()));
    QVERIFY(!vxSettings().contains(vxWebsiteListKeys::engineColumns.path()));
    // What such a window wrote before: no pane of a shown splitter is that narrow.
    QVERIFY(vxWebsiteTask::enginesSplitter.setValue(QStringLiteral("[48,48]")));

    // The list's one column takes its whole width.
    const auto textFits
        = [](QAbstractItemView *list) { return list->sizeHintForColumn(0) <= list->viewport()->width(); };
    {
        vxTaskSearchEngines task;
        task.resize(1000, 600);
        // The tables are opened before the window is shown, so the long name is already there when
        // the pane gets its first width.
        QVERIFY(task.postOpenTables());
        task.show();
        QVERIFY(QTest::qWaitForWindowExposed(&task));
        QVERIFY(task.lvSource->findCategory(category));
        QTRY_VERIFY(textFits(task.lvSource));
        // Within half the window.
        QVERIFY(task.splitter->sizes().at(0) <= task.splitter->sizes().at(1));
        // The user's width comes back as set.
        QVERIFY(cvDragSplitter(task.splitter, 150));
    }
    // The long name goes before the second window opens, and the shared project is as it was.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM se_category WHERE category_id=?"), { category }));
    QVERIFY(vxWebsiteTask::enginesSplitter.value().startsWith(QStringLiteral("[150,")));
    vxTaskSearchEngines again;
    again.resize(1000, 600);
    QVERIFY(again.postOpenTables());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // Lets pending layout events run first: a late fit to the text would change the width after
    // the window is exposed, and would be missed without this.
    QCoreApplication::processEvents();
    QCOMPARE(again.splitter->sizes().at(0), 150);

    // The domains' dates fit their column, however long the month's name,
    // in a larger font too.
    vxTaskUrls domains;
    QFont large = domains.font();
    // Half as large again, in whole points: 10 becomes 15, and 9 becomes 13. The font is set
    // before the tables are opened, so the columns have to be measured with it.
    large.setPointSize(large.pointSize() * 3 / 2);
    domains.setFont(large);
    domains.resize(800, 600);
    QVERIFY(domains.postOpenTables());
    domains.show();
    QVERIFY(QTest::qWaitForWindowExposed(&domains));
    QVERIFY(selectCategory(domains, 1));
    const QFontMetrics metrics(domains.lvDetail->font());
    // The 28th exists in every month and has two digits, so each month is measured with a
    // full-width date in the format of the current locale.
    for (int month = 1; month <= 12; ++month) {
        const QString date = QLocale().toString(QDate(2025, month, 28), QLocale::ShortFormat);
        QVERIFY2(metrics.horizontalAdvance(date) < domains.lvDetail->columnWidth(1), qPrintable(date));
    }
    QVERIFY(domains.lvDetail->header()->sectionSizeHint(1) <= domains.lvDetail->columnWidth(1));
    // And the date column shows whole: the name column gives way.
    QVERIFY2(domains.lvDetail->columnWidth(0) + domains.lvDetail->columnWidth(1)
            <= domains.lvDetail->viewport()->width(),
        qPrintable(QStringLiteral("%1 + %2 > %3")
                       .arg(domains.lvDetail->columnWidth(0))
                       .arg(domains.lvDetail->columnWidth(1))
                       .arg(domains.lvDetail->viewport()->width())));
}

// Rows enough for the vertical scroll bar take none of the date column's
// room: the columns are fitted with the scroll bar shown.
void tst_vxWebsiteTasks::manyRowsKeepTheDateWhole()
{
    const QString mine = QStringLiteral("(SELECT keyword_id FROM keywords WHERE name LIKE 'many keyword %')");
    // The links go first, because the subquery finds their ids through the keywords' names; once
    // the keywords are deleted it would find none and the links would remain.
    const auto cleanup = qScopeGuard([&] {
        QVERIFY(_project.exec(QStringLiteral("DELETE FROM keywords_link WHERE keyword_id IN ") + mine));
        QVERIFY(_project.exec(QStringLiteral("DELETE FROM keywords WHERE name LIKE 'many keyword %'")));
    });
    // One statement makes the 5000 rows: the recursion starts at 1 and adds the next number while
    // the last is below 5000. The common prefix in the names is what the cleanup goes by.
    QVERIFY(_project.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO keywords (name, date_created) SELECT 'many keyword ' || i, '2025-12-16' FROM n")));
    // An order above 1000 puts the new rows after the few that fill made, so the first row of the
    // list is still one of those.
    QVERIFY(_project.exec(QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                                         "date_created) SELECT keyword_id, 1, 1000 + keyword_id, '2025-12-16' "
                                         "FROM keywords WHERE keyword_id IN ")
        + mine));
    vxSettings().remove(vxWebsiteListKeys::keywordColumns.path());

    // The list is on screen before the rows come, as when a project opens
    // into the window.
    vxTaskKeywords task;
    task.resize(800, 600);
    task.show();
    QVERIFY(QTest::qWaitForWindowExposed(&task));
    QVERIFY(task.postOpenTables());
    QVERIFY(selectCategory(task, 1));
    QTRY_VERIFY(!task.lvDetail->isLoading());
    // More than 5000, because the library also holds the keywords made by fill.
    QVERIFY(task.lvDetail->topLevelItemCount() > 5000);
    QCoreApplication::processEvents();
    // A picture for a person to look at, under a display.
    const QString shots = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        QVERIFY(task.grab().save(QDir(shots).filePath(QStringLiteral("keywords-5000.png"))));
    // Checked before the widths: if the bar were not shown, the sum below would hold without
    // proving anything about the room it takes.
    QVERIFY(task.lvDetail->verticalScrollBar()->isVisible());
    const int date = task.lvDetail->columnWidth(1);
    QVERIFY2(task.lvDetail->columnWidth(0) + date <= task.lvDetail->viewport()->width(),
        qPrintable(QStringLiteral("%1 + %2 > %3")
                       .arg(task.lvDetail->columnWidth(0))
                       .arg(date)
                       .arg(task.lvDetail->viewport()->width())));
    const QString shown = task.lvDetail->topLevelItem(0)->text(1);
    // Strictly less, because a cell also needs some margin around its text.
    QVERIFY2(QFontMetrics(task.lvDetail->font()).horizontalAdvance(shown) < date, qPrintable(shown));
}

// Builds the application object and runs the test functions in turn. The moc output is included
// afterwards because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(tst_vxWebsiteTasks)
#include "tst_vxwebsitetasks.moc"
