/*
 * Tests the main window from its menus, tool bars and docks to start-up placement, clean-up at
 * exit and unattended batch runs. Before each test init() empties the settings and the module
 * factories and starts a helper for the Welcome dialog; the test sets its globals, settings or
 * factories, and then builds a window, which reads them during construction or start. Dialogs are
 * answered by helper objects, external programs are replaced by small shell scripts, and batch
 * runs are followed through their log file. cleanup() puts the shared globals back, so the tests
 * do not depend on one another's order.
 */
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <QDockWidget>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleFactory>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrlQuery>
#include <QWhatsThis>

#include "aautooptions.h"
#include "cvdialogcloser.h"
#include "cvfakemodule.h"
#include "cvversion.h"
#include "cvwelcomecloser.h"
#include "vxbrowser.h"
#include "vxdocklayout.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxmodulefactories.h"
#include "vxhttprequestheader.h"
#include "vximages.h"
#include "vxlog.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxpreferenceskeys.h"
#include "vxproject.h"
#include "vxquickhelp.h"
#include "vxsettings.h"
#include "vxstartup.h"
#include "vxtoolboxcentertextstyle.h"
#include "vxtoolboxaction.h"
#include "vxwindowplace.h"

namespace {

// Collects the messages written while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Both statics are shared by the class, so one capture may live at a time. The list is set
        // before the handler is installed, so the first message already has a place to go.
        current = &messages;
        previous = qInstallMessageHandler(handler);
    }
    ~MessageCapture()
    {
        // Reinstalling the former handler comes first; after that no message reaches the list that
        // is about to go.
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList messages;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current)
            current->append(message);
    }
    static inline QStringList *current = nullptr;
    static inline QtMessageHandler previous = nullptr;
};

// Looks for the menu below the menu bar first and then below the window itself, direct children
// only, so that a submenu of the same name is not taken. The index counts separators too: in File,
// 3 is the first separator and 4 the entry after it. The result is null for an unknown menu or an
// index past the end.
QAction *entry(vxMainWindow &window, const QString &menuName, int index)
{
    auto *menu = window.menuBar()->findChild<QMenu *>(menuName, Qt::FindDirectChildrenOnly);
    if (!menu)
        menu = window.findChild<QMenu *>(menuName, Qt::FindDirectChildrenOnly);
    if (!menu || index >= menu->actions().size())
        return nullptr;
    return menu->actions().at(index);
}

// Searches by the visible title, which the tests use untranslated. The result is null when no dock
// has it.
QDockWidget *dock(vxMainWindow &window, const QString &title)
{
    for (QDockWidget *widget : window.findChildren<QDockWidget *>()) {
        if (widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

// Brings pictures to one pixel format, so that comparing two of them depends on their pixels and
// not on how each was stored.
QImage image(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The log lines without their date-time stamps.
QStringList logMessages(const QString &fileName)
{
    QFile file(fileName);
    QStringList result;
    // An unreadable file counts as an empty log. Tests poll this function while a run is going on,
    // possibly before the file exists.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Keeps everything from the second field on, so only the first " : " is cut off. "stamp :
    // Project Opened: /p/one.cvl" becomes "Project Opened: /p/one.cvl", as the later colon has no
    // blank before it and is no separator.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result << line.section(QStringLiteral(" : "), 1);
    return result;
}

// The caption of the dialog a File slot shows first.
QString dialogOfSlot(const QString &slot)
{
    if (slot == QLatin1String("fileNewProject"))
        return QStringLiteral("New Project");
    if (slot == QLatin1String("fileNewServerProject"))
        return QStringLiteral("New Server-based Project");
    if (slot == QLatin1String("fileOpenProject"))
        return QStringLiteral("Open Project");
    if (slot == QLatin1String("fileOpenServerProject"))
        return QStringLiteral("Open Server-based Project");
    // Other slots, such as the one for a temporary project, give an empty text. That equals what
    // closer.captions.value(0) returns when no dialog was shown.
    return QString();
}

// A QVERIFY that fails here marks the test as failed but returns from this helper only; the
// calling test goes on.
void writeScript(const QString &path, const QString &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    // The file is closed before anyone runs it: the content is then flushed, and Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A main window whose project opens succeed for the names it is given.
class AutoWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;

    // The attempt is noted before the answer, so failed names are in the list as well. No project
    // is opened and currentProject stays as it is; the caller sees nothing but the returned
    // result.
    bool openFileProject(const QString &fileName) override
    {
        attempts << fileName;
        return openable.contains(fileName);
    }
    // Only the database name decides and is noted. The "server:" prefix keeps these attempts apart
    // from file names in the shared list.
    bool openServerProject(const QString &, const QString &database, const QString &, const QString &,
        const QString &, const QString &) override
    {
        attempts << QStringLiteral("server:") + database;
        return openable.contains(database);
    }

    QStringList openable;
    QStringList attempts;
};

// Builds one batch in which each task carries a single option named "notify", by which a test can
// recognise the options handed to a task. Module and task ids are passed as text, so values that
// are no numbers, such as "abc", can be tried. An empty module list gives a batch without modules.
aBatch batch(const QString &project, std::vector<std::pair<QString, QStringList>> modules, int delay = 0)
{
    aBatch result;
    result._ProjectName = project;
    result._StartDelay = delay;
    for (const auto &[moduleName, taskNames] : modules) {
        aModule module;
        module._Name = moduleName;
        for (const QString &taskName : taskNames) {
            aTask task;
            task._Name = taskName;
            aOption option;
            option._Name = QStringLiteral("notify");
            task.aOptions.push_back(option);
            module.aTasks.push_back(task);
        }
        result.aModules.push_back(module);
    }
    return result;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuBarAndMenus();
    void menuEntries_data();
    void menuEntries();
    void toolBars();
    void newAndOpenButtons();
    void accelerators_data();
    void accelerators();
    void encoderShortcut();
    void applicationStyle();
    void splashPicture();
    void docksAndTaskArea();
    void statusBarAndTitle_data();
    void statusBarAndTitle();
    void lookupsAndCustomEvents();
    void navigator();
    void navigatorFollowsTask_data();
    void navigatorFollowsTask();
    void unseenWindow();
    void navigatorTextsFit();
    void modulesGoWithTheWindow();
    void placement_data();
    void placement();
    void geometryAndDocksRestored();
    void storedDockLayout_data();
    void storedDockLayout();
    void cacheCleanerAtExit_data();
    void cacheCleanerAtExit();
    void translators();
    void helpPages();
    void supportUrl_data();
    void supportUrl();
    void toolsAsk();
    void requestHeader();
    void autoMode();
    void autoModeStopsWhenClosed();
    void waits_data();
    void waits();

private:
    std::unique_ptr<vxMainWindow> makeWindow();

    // Created once in initTestCase() and kept for the whole run, because tests ask it for the
    // locale and cookie folders.
    std::unique_ptr<vxFolders> _folders;
    // Holds files that several tests or data rows share, so each user clears or removes its own
    // file first.
    QTemporaryDir _temp;
    // Renewed for each test: made in init() and dropped in cleanup().
    std::unique_ptr<cvWelcomeCloser> _welcomeCloser;
};

void tst_MainWindow::initTestCase()
{
    QVERIFY(_temp.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    readBrowserCommand();
    // The window's start-up reads the engine packs of the data folder and
    // cannot go on without engines.
    const QString pack = _folders->dataFilePath(QStringLiteral("natural.epk"));
    // QFile::copy() does not overwrite, so a pack left by an earlier run has to go first. The
    // result of the removal does not matter, as the file may not exist.
    QFile::remove(pack);
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), pack));
}

// Runs before each data row as well, so a row starts from empty settings too. Tests that need
// other values write them afterwards and before they build their window.
void tst_MainWindow::init()
{
    vxSettings settings;
    settings.clear();
    // The window's start shows the Welcome dialog: no version check before it,
    // and the menu's check goes to a port where nobody listens.
    settings.setValue(QStringLiteral("/pref//app/checkVersion/"), false);
    // Nor a download of the engine pack, which a run past midnight would try.
    settings.setValue(QStringLiteral("/pref//app/checkEnginePacks/"), false);
    settings.setValue(QStringLiteral("/pref//app/productSite/"), QStringLiteral("http://127.0.0.1:9"));
    // Writes the values out now, so that settings objects opened later find them.
    settings.sync();
    currentProject.clear();
    // Without factories the window has no modules. Tests that need some register them before
    // building the window.
    vxMainWindow::setModuleFactories({});
    _welcomeCloser = std::make_unique<cvWelcomeCloser>();
}

// Runs after failed tests too, which is why shared globals are reset here and not at the end of a
// test body. Responders may hold references to a test's local variables, so none may stay
// registered once the test has returned.
void tst_MainWindow::cleanup()
{
    vxMessageBox::setResponder(nullptr);
    // Tests allocate the options with new and leave the deletion to this place. Deleting null is
    // harmless, and the pointer is cleared so that the next window does not take itself for an
    // unattended one.
    delete autoOptions;
    autoOptions = nullptr;
    currentProject.clear();
    vxMainWindow::setModuleFactories({});
    _welcomeCloser.reset();
}

// The caller owns the window. Tests reset the pointer when they want to check what happens at the
// window's end.
std::unique_ptr<vxMainWindow> tst_MainWindow::makeWindow()
{
    auto window = std::make_unique<vxMainWindow>();
    return window;
}

// Walks the menu bar once and collects titles and object names side by side. The names matter
// beyond this test: menus are looked up by them, and their case is irregular ("Edit" but "file").
void tst_MainWindow::menuBarAndMenus()
{
    auto window = makeWindow();
    QStringList titles;
    QStringList names;
    for (QAction *action : window->menuBar()->actions()) {
        titles << action->text();
        names << (action->menu() ? action->menu()->objectName() : QString());
    }
    QCOMPARE(titles, (QStringList { "&File", "&Edit", "&View", "&Tools", "&Help" }));
    QCOMPARE(names, (QStringList { "file", "Edit", "view", "tools", "help" }));
    // The View menu waits for the navigator's module submenus.
    QVERIFY(window->findChild<QMenu *>(QStringLiteral("view"))->actions().isEmpty());

    // The shared actions live exactly as long as the window.
    QVERIFY(filePrintAction && editFindAction);
    // The shared actions are globals that have to read as null once the window has gone; otherwise
    // later code would reach for deleted actions.
    window.reset();
    QVERIFY(!filePrintAction && !editCutAction && !editCopyAction && !editPasteAction && !editSelectAllAction
        && !editFindAction);
}

// One row describes one entry by its position, so inserting a menu entry shifts the index of the
// rows behind it. The same texts are searched for again in accelerators(), and some positions are
// used in helpPages() and toolsAsk().
void tst_MainWindow::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("menuText"); // "-" for a separator
    QTest::addColumn<QString>("text"); // "submenu" for a submenu
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("enabled");

    auto row = [](const char *name, const char *menu, int index, const char *menuText, const char *text,
                   const char *toolTip, const char *shortcut, const char *statusTip, const char *icon,
                   bool enabled) {
        QTest::newRow(name) << QString::fromUtf8(menu) << index << QString::fromUtf8(menuText)
                            << QString::fromUtf8(text) << QString::fromUtf8(toolTip)
                            << QString::fromUtf8(shortcut) << QString::fromUtf8(statusTip)
                            << QString::fromUtf8(icon) << enabled;
    };
    // A separator row fills the remaining columns with placeholders, since a row must supply a
    // value for each column. menuEntries() returns before it compares them.
    auto separator = [](const char *name, const char *menu, int index) {
        QTest::newRow(name) << QString::fromUtf8(menu) << index << QStringLiteral("-") << QString()
                            << QString() << QString() << QString() << QString() << true;
    };

    row("File|New Project", "file", 0, "&New Project...", "New Project", "New Project", "Ctrl+N",
        "Creates a new file based project", "filenew.png", true);
    row("File|Open Project", "file", 1, "&Open Project...", "Open Project", "Open Project", "Ctrl+O",
        "Opens an existing file based project", "fileopen.png", true);
    // For a submenu only the text and the presence of a menu are compared; the empty columns are
    // not looked at.
    row("File|Open Recent Project", "file", 2, "Open &Recent Project", "submenu", "", "", "", "", true);
    separator("File|separator 1", "file", 3);
    row("File|New Server-based Project", "file", 4, "New &Server-based Project...",
        "New Server-based Project", "New Server-based Project", "Ctrl+Shift+N",
        "Creates a new server-based project", "", true);
    row("File|Open Server-based Project", "file", 5, "Open Ser&ver-based Project...",
        "Open Server-based Project", "Open Server-based Project", "Ctrl+Shift+O",
        "Opens an existing server-based project", "", true);
    row("File|Open Recent Server-based Project", "file", 6, "Ope&n Recent Server-based Project", "submenu",
        "", "", "", "", true);
    separator("File|separator 2", "file", 7);
    row("File|New Temporary Project", "file", 8, "New &Temporary Project...", "New Temporary Project",
        "New Temporary Project", "Ctrl+T", "Creates a new temporary project (not saved)", "filetemp.png",
        true);
    separator("File|separator 3", "file", 9);
    row("File|Close Project", "file", 10, "&Close Project", "Close Project", "Close Project", "Ctrl+F4",
        "Closes the open project", "", true);
    separator("File|separator 4", "file", 11);
    // Print is disabled at first, like the editing actions below: they wait for a task window that
    // can serve them.
    row("File|Print", "file", 12, "&Print...", "Print", "Print", "Ctrl+P", "Print the current document",
        "fileprint.png", false);
    separator("File|separator 5", "file", 13);
    row("File|Exit", "file", 14, "E&xit", "Exit", "Exit", "", "Closes the program", "", true);

    row("Edit|Cut", "Edit", 0, "Cu&t", "Cut", "Cut", "Ctrl+X",
        "Cuts the selection and moves it to the Clipboard", "editcut.png", false);
    row("Edit|Copy", "Edit", 1, "&Copy", "Copy", "Copy", "Ctrl+C", "Copies the selection to the Clipboard",
        "editcopy.png", false);
    row("Edit|Paste", "Edit", 2, "&Paste", "Paste", "Paste", "Ctrl+V",
        "Inserts the Clipboard contents at the insertion point", "editpaste.png", false);
    separator("Edit|separator 1", "Edit", 3);
    row("Edit|Select All", "Edit", 4, "Select &All", "Select All", "Select All", "Ctrl+A",
        "Selects the entire contents of the current screen object", "", false);
    separator("Edit|separator 2", "Edit", 5);
    row("Edit|Find", "Edit", 6, "&Find...", "Find", "Find", "Ctrl+F", "Finds the specified text",
        "searchfind.png", false);
    separator("Edit|separator 3", "Edit", 7);
    row("Edit|Preferences", "Edit", 8, "Prefere&nces...", "Preferences", "Preferences", "",
        "Edits application settings", "editpreferences.png", true);

    // The positions 0 and 1 are also how toolsAsk() triggers these two entries.
    row("Tools|Delete Cookies", "tools", 0, "&Delete Cookies...", "Delete Cookies", "Delete Cookies", "",
        "Delete all search engine cookies from the cookie folder", "", true);
    row("Tools|Delete Temporary Files", "tools", 1, "&Delete Temporary Files...", "Delete Temporary Files",
        "Delete Temporary Files", "", "Delete all the temporary files from the cache folder", "", true);

    row("Help|Help Topics", "help", 0, "&Help Topics", "Help Topics", "Help Topics", "F1",
        "Displays the table of contents for the online help", "", true);
    row("Help|What's This?", "help", 1, "&What's This?", "What's This?", "What's This?", "Shift+F1",
        "Displays context sensitive help for the next object clicked", "helpwhatsthis.png", true);
    separator("Help|separator 1", "help", 2);
    // helpPages() triggers the entries at 3, 5 and 6 and expects one address from each.
    row("Help|Corvelle Online", "help", 3, "Corvelle &Online", "Corvelle Online", "Corvelle Online", "",
        "Displays the product website in your default web browser", "home.png", true);
    row("Help|Support Request", "help", 4, "Corvelle Online &Support Request",
        "Corvelle Online Support Request", "Corvelle Online Support Request", "",
        "Displays the support form in your default web browser", "", true);
    row("Help|Audiovisual Learning Center", "help", 5, "Audio&visual Learning Center",
        "Audiovisual Learning Center", "Audiovisual Learning Centerr", "",
        "Displays the Audiovisual Learning Center in your default web browser", "", true);
    row("Help|Glimmerpost", "help", 6, "Glimmerpost Weblog and &Podcast", "Glimmerpost Weblog and Podcast",
        "Glimmerpost Weblog and Podcast", "", "Displays the Glimmerpost blog in your default web browser", "",
        true);
    separator("Help|separator 2", "help", 7);
    row("Help|Check for Updates", "help", 8, "&Check for Updates...", "Check for Updates",
        "Check for Updates", "Ctrl+F12", "Checks online for product updates", "", true);
    separator("Help|separator 3", "help", 9);
    row("Help|About Corvelle", "help", 10, "&About Corvelle", "About Corvelle", "About Corvelle", "",
        "Displays the program information and copyright", "", true);
}

// Builds a new window for each row and checks the entry in three stages: separators leave first,
// submenus next, and plain entries go through all columns.
void tst_MainWindow::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(int, index);
    QFETCH(QString, menuText);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, shortcut);
    QFETCH(QString, statusTip);
    QFETCH(QString, icon);
    QFETCH(bool, enabled);

    auto window = makeWindow();
    QAction *action = entry(*window, menu, index);
    QVERIFY(action);
    if (menuText == QLatin1String("-")) {
        QVERIFY(action->isSeparator());
        return;
    }
    QVERIFY(!action->isSeparator());
    QCOMPARE(action->text(), menuText);
    if (text == QLatin1String("submenu")) {
        QVERIFY(action->menu());
        return;
    }
    QVERIFY(!action->menu());
    // iconText() is the short form without mnemonic or dots, so it is compared with its own column
    // and not with the menu text.
    QCOMPARE(action->iconText(), text);
    QCOMPARE(action->toolTip(), toolTip);
    // The portable form spells keys the same way on each platform and in each language, as the
    // table does.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(action->statusTip(), statusTip);
    // The what's-this lookup answers nothing, so no action carries a text.
    QVERIFY(action->whatsThis().isEmpty());
    QCOMPARE(action->isEnabled(), enabled);
    if (icon.isEmpty()) {
        QVERIFY(action->icon().isNull());
    } else {
        QVERIFY(!action->icon().isNull());
        // pixmap(16) asks for the normal look, so an entry that is disabled can still be compared
        // with its plain icon.
        QCOMPARE(image(action->icon().pixmap(16)), image(loadIconSet(icon).pixmap(16)));
    }
}

// The window is shown first, because visibility and horizontal positions mean something only after
// the layout has run.
void tst_MainWindow::toolBars()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QString paragraph = QStringLiteral("<p>Toolbars contain a number of buttons to provide quick "
                                             "access to often used functions.<br>Right-click "
                                             "the toolbar or its handle to hide the toolbar. Or, click and "
                                             "drag to place the toolbar in a different "
                                             "location.</p>");
    struct Expected
    {
        const char *name;
        const char *title;
        const char *heading;
        QStringList buttons;
    };
    const Expected expected[] = {
        { "file", "File", "<b>The File Toolbar</b>", { "New", "Open", "-", "Print" } },
        { "Edit", "Edit", "<b>The Edit Toolbar</b>", { "Cut", "Copy", "Paste" } },
        { "help", "Help", "<b>The Help Toolbar</b>", { "What's This?" } },
    };
    // Starts left of any valid position, so the first bar passes with x = 0. Each later bar must
    // lie further right than the one before, which also fails if two bars begin at the same place
    // on different lines.
    int lastX = -1;
    for (const Expected &e : expected) {
        auto *bar = window->findChild<QToolBar *>(QLatin1String(e.name), Qt::FindDirectChildrenOnly);
        QVERIFY2(bar, e.name);
        QCOMPARE(bar->windowTitle(), QLatin1String(e.title));
        QCOMPARE(bar->whatsThis(), QLatin1String(e.heading) + paragraph);
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
        QVERIFY(bar->isVisible());
        QVERIFY2(bar->x() > lastX, e.name); // File, Edit, Help from left to right on one line
        lastX = bar->x();
        QStringList buttons;
        for (QAction *action : bar->actions()) {
            // Three cases give one label each: "-" for a separator, the button's own text where
            // the action has none, as for New and Open, which are separate button widgets, and the
            // action's icon text otherwise.
            if (action->isSeparator())
                buttons << QStringLiteral("-");
            else if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
                     button && !action->text().size())
                buttons << button->text();
            else
                buttons << action->iconText();
        }
        QCOMPARE(buttons, e.buttons);
    }
    // The growing x positions alone would allow a bar on a second line, so the absence of line
    // breaks is checked separately. File is the first bar and needs no check.
    QVERIFY(!window->toolBarBreak(window->findChild<QToolBar *>(QStringLiteral("Edit"))));
    QVERIFY(!window->toolBarBreak(window->findChild<QToolBar *>(QStringLiteral("help"))));
}

// Checks the two buttons with drop-down menus, first their look and then their effect. A slot is
// recognised by the first dialog it opens, which dialogOfSlot() translates into a caption.
void tst_MainWindow::newAndOpenButtons()
{
    // The slots offer the Welcome dialog when they end without a project; no
    // version check is to go out before it.
    vxPrefKeys::checkVersion.setValue(false);
    auto window = makeWindow();
    struct Expected
    {
        const char *name;
        const char *text;
        const char *icon;
        QStringList items;
        QStringList itemSlots;
        const char *clickSlot;
    };
    const Expected expected[] = {
        { "new_button", "New", "filenew.png",
            { "New Project...", "New Server-based Project...", "-", "New Temporary Project (not saved)" },
            { "fileNewProject", "fileNewServerProject", "-", "fileNewTemporaryProject" }, "fileNewProject" },
        { "open_button", "Open", "fileopen.png", { "Open Project...", "Open Server-based Project..." },
            { "fileOpenProject", "fileOpenServerProject" }, "fileOpenProject" },
    };
    for (const Expected &e : expected) {
        auto *button = window->findChild<QToolButton *>(QLatin1String(e.name));
        QVERIFY(button);
        QCOMPARE(button->text(), QLatin1String(e.text));
        // In this mode a click on the button runs its own action and only the arrow opens the
        // menu, so both ways are tried below.
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(image(button->icon().pixmap(16)), image(loadIconSet(QLatin1String(e.icon)).pixmap(16)));
        QVERIFY(button->menu());
        QStringList items;
        for (QAction *action : button->menu()->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // The entries must not repeat the keys of the File menu. Qt treats a key that two
            // enabled actions share as ambiguous and triggers neither.
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(items, e.items);

        // Each entry runs its slot, told apart by the dialog it shows (the
        // temporary project needs none).
        for (int i = 0; i < e.items.size(); ++i) {
            if (e.items.at(i) == QLatin1String("-"))
                continue;
            // A new closer for each entry starts with an empty caption list, so value(0) is the
            // first dialog of this entry. The Welcome dialog may follow it and does not disturb
            // the comparison.
            cvDialogCloser closer;
            currentProject.clear();
            button->menu()->actions().at(i)->trigger();
            QCOMPARE(closer.captions.value(0), dialogOfSlot(e.itemSlots.at(i)));
            if (e.itemSlots.at(i) == QLatin1String("fileNewTemporaryProject"))
                QVERIFY(currentProject.isTemporary());
            // Leaves no project open for the next round, which matters after the temporary project
            // that really was created.
            window->closeProject();
        }
        cvDialogCloser closer;
        button->click();
        QCOMPARE(closer.captions.value(0), dialogOfSlot(QLatin1String(e.clickSlot)));
    }
}

// Enabled entries must fire on their key, while the shared actions must stay silent until enabled.
// The menu text goes with the key to pick the right action among all those of the window.
void tst_MainWindow::accelerators_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("menuText");
    QTest::addColumn<bool>("fires");

    QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << "&New Project..." << true;
    QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << "&Open Project..." << true;
    QTest::newRow("Ctrl+Shift+N") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)
                                  << "New &Server-based Project..." << true;
    QTest::newRow("Ctrl+Shift+O") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)
                                  << "Open Ser&ver-based Project..." << true;
    QTest::newRow("Ctrl+T") << QKeySequence(Qt::CTRL | Qt::Key_T) << "New &Temporary Project..." << true;
    QTest::newRow("Ctrl+F4") << QKeySequence(Qt::CTRL | Qt::Key_F4) << "&Close Project" << true;
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << "&Help Topics" << true;
    QTest::newRow("Shift+F1") << QKeySequence(Qt::SHIFT | Qt::Key_F1) << "&What's This?" << true;
    QTest::newRow("Ctrl+F12") << QKeySequence(Qt::CTRL | Qt::Key_F12) << "&Check for Updates..." << true;
    // The shared actions stay deaf until a task window enables them.
    QTest::newRow("Ctrl+P disabled") << QKeySequence(Qt::CTRL | Qt::Key_P) << "&Print..." << false;
    QTest::newRow("Ctrl+X disabled") << QKeySequence(Qt::CTRL | Qt::Key_X) << "Cu&t" << false;
    QTest::newRow("Ctrl+C disabled") << QKeySequence(Qt::CTRL | Qt::Key_C) << "&Copy" << false;
    QTest::newRow("Ctrl+V disabled") << QKeySequence(Qt::CTRL | Qt::Key_V) << "&Paste" << false;
    QTest::newRow("Ctrl+A disabled") << QKeySequence(Qt::CTRL | Qt::Key_A) << "Select &All" << false;
    QTest::newRow("Ctrl+F disabled") << QKeySequence(Qt::CTRL | Qt::Key_F) << "&Find..." << false;
}

// Presses real key sequences in an active window and counts the triggers of the matching action.
// For disabled actions it goes on to enable them and press again, which shows that the silence
// came from the state and not from a missing shortcut.
void tst_MainWindow::accelerators()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, menuText);
    QFETCH(bool, fires);

    // The project slots show their dialogs (answered here) and then offer the
    // Welcome dialog, with no version check before it.
    vxPrefKeys::checkVersion.setValue(false);
    cvDialogCloser closer;
    auto window = makeWindow();
    // Declared after the window, so it runs before the window is destroyed, also when a check
    // fails and returns early.
    const auto closeProject = qScopeGuard([&window] { window->closeProject(); });
    window->show();
    // Window shortcuts react only in the active window, so showing it is not enough.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    QAction *action = nullptr;
    for (QAction *candidate : window->findChildren<QAction *>()) {
        if (candidate->text() == menuText && candidate->shortcut() == keys)
            action = candidate;
    }
    QVERIFY(action);
    QSignalSpy spy(action, &QAction::triggered);
    QTest::keySequence(window.get(), keys);
    QCOMPARE(spy.count(), fires ? 1 : 0);
    // Shift+F1 starts the What's This mode, which is global to the application and would catch the
    // clicks of later tests.
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();

    if (!fires) {
        // Enabled by a task window, the same key works.
        action->setEnabled(true);
        QTest::keySequence(window.get(), keys);
        // The spy has counted from the start: 0 from the first press and 1 from this one.
        QCOMPARE(spy.count(), 1);
        action->setEnabled(false);
    }
}

// Compares pictures painted by the style under test with pictures painted by a plain Fusion style.
// Equal pixels prove the same alignment and text, without reading any internals.
void tst_MainWindow::applicationStyle()
{
    vxToolboxCenterTextStyle style;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QRect rect(0, 0, 240, 30);
    // Paints on a new white image each time, so no picture contains traces of an earlier one.
    auto draw = [&rect](const QStyle &with, int flags, const QString &text) {
        QImage picture(rect.size(), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        with.drawItemText(&painter, rect, flags, QPalette(), true, text, QPalette::WindowText);
        return picture;
    };
    const int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    // The two module captions are centred with two blanks added; other texts are left alone.
    for (const QString &caption : { QStringLiteral("Website Ranking"), QStringLiteral("Project Tools") }) {
        QCOMPARE(draw(style, left, caption),
            draw(*fusion, Qt::AlignCenter | Qt::TextShowMnemonic, caption + QStringLiteral("  ")));
        // Shows that the comparison above can tell the two apart: centred and left-aligned drawing
        // of the caption really give different pictures.
        QVERIFY(draw(style, left, caption) != draw(*fusion, left, caption));
    }
    // A small "r" in "ranking" is enough to miss the special case, so the caption is matched with
    // its case.
    QCOMPARE(draw(style, left, QStringLiteral("Website ranking")),
        draw(*fusion, left, QStringLiteral("Website ranking")));
}

void tst_MainWindow::splashPicture()
{
    const QPixmap picture = splashPixmap();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), loadPixmap(QStringLiteral("splash.png")).size());
}

// Finds the shortcut by its keys, as it belongs to no menu entry that could be looked up by text.
void tst_MainWindow::encoderShortcut()
{
    auto window = makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QShortcut *encoder = nullptr;
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E))
            encoder = shortcut;
    }
    QVERIFY(encoder);
    QSignalSpy spy(encoder, &QShortcut::activated);
    // The Text Encoder runs modally; the closer answers it.
    cvDialogCloser closer;
    // The key press returns only after the modal dialog has ended. The closer has to exist before
    // it, or nobody would answer the dialog and the test would hang.
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(closer.captions, QStringList { "Text Encoder" });
}

// Looks at a window without modules and without a project, the state straight after construction.
// The window is shown so that positions and heights are those of the finished layout.
void tst_MainWindow::docksAndTaskArea()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QCOMPARE(window->objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(window->font().family(), QStringLiteral("Verdana"));

    QDockWidget *navigation = dock(*window, QStringLiteral("Navigation"));
    QDockWidget *quickStart = dock(*window, QStringLiteral("Quick Start"));
    QVERIFY(navigation && quickStart);
    QCOMPARE(window->dockWidgetArea(navigation), Qt::LeftDockWidgetArea);
    QCOMPARE(window->dockWidgetArea(quickStart), Qt::LeftDockWidgetArea);
    // Both docks share the left area, so the vertical position shows their order.
    QVERIFY(navigation->y() < quickStart->y()); // Quick Start follows Navigation
    QCOMPARE(navigation->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QVERIFY(navigation->features().testFlag(QDockWidget::DockWidgetClosable));
    QVERIFY(quickStart->features().testFlag(QDockWidget::DockWidgetClosable));
    auto *frame = qobject_cast<QFrame *>(navigation->widget());
    QVERIFY(frame);
    QCOMPARE(frame->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
    auto *toolBox = frame->findChild<QToolBox *>();
    QVERIFY(toolBox);
    QVERIFY(toolBox->whatsThis().startsWith(QLatin1String("Displays the list of Modules and Tasks")));
    // Pages come from modules, and init() has removed the factories.
    QCOMPARE(toolBox->count(), 0);

    auto *quickHelp = qobject_cast<vxQuickHelp *>(quickStart->widget());
    QVERIFY(quickHelp);
    QCOMPARE(quickHelp->objectName(), QStringLiteral("quick_start_widget"));
    // The signal is sent in the window's name to follow the path a task uses. A page that does not
    // exist must give a readable message in the browser instead of an empty page.
    emit window->loadQuickHelp(QStringLiteral("no_such_page.html"));
    QVERIFY(quickHelp->browser->toPlainText().contains(QLatin1String("Unable to locate help file")));

    QWidget *container = window->centralWidget();
    QCOMPARE(container->objectName(), QStringLiteral("container_for_tasks"));
    QCOMPARE(container->layout()->spacing(), 5);
    QCOMPARE(container->layout()->contentsMargins(), QMargins());
    auto *caption = container->findChild<QLabel *>();
    auto *stack = container->findChild<QStackedWidget *>(QStringLiteral("widget_stack"));
    QVERIFY(caption && stack);
    // Layout index 0 is the caption and 1 the stack, so the caption stands above the task windows.
    QCOMPARE(container->layout()->indexOf(caption), 0);
    QCOMPARE(container->layout()->indexOf(stack), 1);
    QCOMPARE(caption->height(), 30);
    QCOMPARE(caption->indent(), 15);
    QCOMPARE(caption->font().pixelSize(), 14);
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->palette().color(QPalette::Window), QColor(248, 155, 108));
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(caption->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
    QCOMPARE(stack->frameShape(), QFrame::NoFrame);

    auto *label = window->statusBar()->findChild<QLabel *>(QStringLiteral("project"));
    QVERIFY(label);
    // This is the text before any project signal. After projectChanged() the same state reads "No
    // project loaded", as statusBarAndTitle() expects.
    QCOMPARE(label->toolTip(), QStringLiteral("No project is currently loaded"));
    QCOMPARE(image(label->pixmap()), image(loadPixmap(QStringLiteral("sb_none.png"))));
    QVERIFY(window->statusBar()->isSizeGripEnabled());
}

void tst_MainWindow::statusBarAndTitle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("title");

    QTest::newRow("no project") << "none"
                                << "sb_none.png"
                                << "No project loaded"
                                << "Corvelle";
    QTest::newRow("temporary") << "temporary"
                               << "transaction_16x16.png"
                               << "Memory-based project loaded"
                               << "temporary (memory) - Corvelle";
    // The title takes the file name up to its first dot: "/data/shop.2008.cvl" gives "shop" and
    // not "shop.2008". The tool tip keeps the whole path.
    QTest::newRow("file") << "file"
                          << "category_16x16.png"
                          << "/data/shop.2008.cvl"
                          << "shop - Corvelle";
    // The title is left empty here because the test builds it from the project's own title at run
    // time.
    QTest::newRow("server") << "server"
                            << "database_16x16.png"
                            << "ranks"
                            << "";
    // In auto mode the progress text replaces the project name in the title, while picture and
    // tool tip still follow the project. No batch has begun, so the count is 0 of 3.
    QTest::newRow("auto mode, project open") << "auto"
                                             << "category_16x16.png"
                                             << "/data/shop.2008.cvl"
                                             << "Corvelle [Working on 0 of 3 Batch Tasks]";
}

// Sets up currentProject directly and then sends the signal, so only the display's reaction is
// tested and no project is opened.
void tst_MainWindow::statusBarAndTitle()
{
    QFETCH(QString, kind);
    QFETCH(QString, picture);
    QFETCH(QString, toolTip);
    QFETCH(QString, title);

    auto window = makeWindow();
    if (kind == QLatin1String("temporary")) {
        currentProject.setTemporary();
    } else if (kind == QLatin1String("file") || kind == QLatin1String("auto")) {
        currentProject.setFileDriver();
        currentProject.setDatabase(QStringLiteral("/data/shop.2008.cvl"));
    } else if (kind == QLatin1String("server")) {
        currentProject.setDriver(QStringLiteral("QPSQL7"));
        currentProject.setDatabase(QStringLiteral("ranks"));
        currentProject.setHost(QStringLiteral("db1"));
        title = currentProject.title() + QStringLiteral(" - Corvelle");
    }
    if (kind == QLatin1String("auto")) {
        // Assigned after the window exists, so the window was built as an ordinary one. cleanup()
        // deletes the object.
        autoOptions = new aAutoOptions;
        // Three default batches are enough, as only their number shows up in the title.
        autoOptions->aBatches.resize(3);
    }
    emit window->projectChanged();

    auto *label = window->statusBar()->findChild<QLabel *>(QStringLiteral("project"));
    QCOMPARE(label->toolTip(), toolTip);
    QCOMPARE(image(label->pixmap()), image(loadPixmap(picture)));
    QCOMPARE(window->windowTitle(), title);
}

// Failed lookups must return null and write a message naming the id, and the custom events must
// write their fixed lines. All messages go into one list, so their order is checked as well.
void tst_MainWindow::lookupsAndCustomEvents()
{
    auto window = makeWindow();
    MessageCapture capture;
    QCOMPARE(window->moduleById(3000), nullptr);
    QCOMPARE(window->moduleByTaskId(5), nullptr);
    QCOMPARE(window->actionByTaskId(7), nullptr);
    // Four types are sent but only three lines of 70 characters follow, so one of the types writes
    // nothing.
    for (int type : { 2222, 2223, 2224, 2225 }) {
        QEvent event { QEvent::Type(type) };
        QCoreApplication::sendEvent(window.get(), &event);
    }
    QCOMPARE(capture.messages,
        (QStringList { "Module with Module id of '3000' not found.", "Module with Task id of '5' not found.",
            "Action with Task id of '7' not found.", QString(70, QLatin1Char('X')),
            QString(70, QLatin1Char('Y')), QString(70, QLatin1Char('Z')) }));
    QVERIFY(vxMainWindow::whatsThisText(QStringLiteral("File|New Project")).isNull());
}

// Follows modules from their factories into the navigator and the View menu, and then switches
// tasks by button and by menu. Button, menu entry, caption and stack must agree after each switch,
// since they all show the same current task.
void tst_MainWindow::navigator()
{
    std::vector<cvFakeModule *> made;
    auto factory = [&made](int id, const char *name, const char *menuText, QColor color,
                       std::vector<cvFakeModule::Task> tasks, bool initializes) {
        // Copies the module's data and refers only to the list of made modules, which outlives the
        // window because it is declared before it.
        return [=, &made](vxMainWindow *window) -> ivxModule * {
            auto *module = new cvFakeModule(
                window, id, QString::fromUtf8(name), QString::fromUtf8(menuText), color, tasks, initializes);
            // A module that fails to initialise is not recorded, as the window does not keep it
            // and the pointer might dangle.
            if (initializes)
                made.push_back(module);
            return module;
        };
    };
    // Registered out of order; the navigator goes by module id. A module that
    // does not initialise leaves nothing behind.
    vxMainWindow::setModuleFactories({
        { "Initializing Tools module...",
            factory(2000, "Project Tools", "&Project Tools", QColor(221, 229, 247),
                { { 1000, "Engine Options", "Engine Options", "Edit the engine options", "rk_options.html" },
                    { 8000, "Project Browser", "Project Browser", "Query the project", "rk_browser.html" } },
                true) },
        { "Initializing broken module...",
            factory(3000, "Broken", "&Broken", Qt::red, { { 3100, "B", "B", "", "" } }, false) },
        { "Initializing Ranking Tasks module...",
            factory(1000, "Website Ranking", "&Website Ranking", QColor(230, 240, 250),
                { { 100, "  Domains  ", "Domains", "Your domains", "ws_urls.html" },
                    { 200, "Keywords", "Keywords", "Your keywords", "ws_keywords.html" } },
                true) },
    });

    auto window = makeWindow();
    QCOMPARE(made.size(), size_t(2));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QVERIFY(window->moduleById(1000) && window->moduleById(2000));
    QVERIFY(!window->moduleById(3000));
    // Task 200 belongs to module 1000: the lookup goes through the tasks of a module and not by
    // the size of the number.
    QCOMPARE(window->moduleByTaskId(200), window->moduleById(1000));
    QCOMPARE(window->moduleByTaskId(8000), window->moduleById(2000));

    auto *toolBox = dock(*window, QStringLiteral("Navigation"))->findChild<QToolBox *>();
    QCOMPARE(toolBox->count(), 2);
    QCOMPARE(toolBox->itemText(0), QStringLiteral("Website Ranking"));
    QCOMPARE(toolBox->itemText(1), QStringLiteral("Project Tools"));
    auto *page = qobject_cast<QToolBar *>(toolBox->widget(0));
    QVERIFY(page);
    // The page's object name is the module name in lower case, while the visible text keeps its
    // capitals.
    QCOMPARE(page->objectName(), QStringLiteral("website ranking"));
    QCOMPARE(page->palette().color(QPalette::Window), QColor(230, 240, 250));

    QMenu *view = window->findChild<QMenu *>(QStringLiteral("view"));
    QStringList submenus;
    QStringList firstTasks;
    for (QAction *action : view->actions()) {
        submenus << action->text();
        firstTasks << action->menu()->actions().at(0)->text();
    }
    // The order is by id, 1000 before 2000, although the factories were registered the other way
    // round.
    QCOMPARE(submenus, (QStringList { "&Website Ranking", "&Project Tools" }));
    QCOMPARE(firstTasks, (QStringList { "Domains", "Engine Options" }));

    // Task 100 is in front from the start.
    vxToolBoxAction *domains = window->actionByTaskId(100);
    vxToolBoxAction *keywords = window->actionByTaskId(200);
    QVERIFY(domains && keywords);
    QVERIFY(domains->isChecked());
    auto *caption = window->centralWidget()->findChild<QLabel *>();
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("widget_stack"));
    // The first task's navigator text has blanks around it, "  Domains  ", but the caption shows
    // the bare name.
    QCOMPARE(caption->text(), QStringLiteral("Website Ranking - Domains"));
    QCOMPARE(stack->currentWidget(), window->moduleById(1000)->taskWidget(100));
    QCOMPARE(domains->statusTip(), QStringLiteral("Your domains"));

    // The spy starts after construction, so the quick help request for the first task is not
    // counted and the click below gives exactly one.
    QSignalSpy help(window.get(), &vxMainWindow::loadQuickHelp);
    // The tool bar makes one button per action. Clicking that button, instead of triggering the
    // action, takes the user's way.
    auto *button = qobject_cast<QToolButton *>(page->widgetForAction(keywords));
    QVERIFY(button);
    button->click();
    QVERIFY(keywords->isChecked());
    QVERIFY(!domains->isChecked());
    QCOMPARE(caption->text(), QStringLiteral("Website Ranking - Keywords"));
    QCOMPARE(stack->currentWidget(), window->moduleById(1000)->taskWidget(200));
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toString(), QStringLiteral("ws_keywords.html"));

    // Clicking the pressed button again leaves it on.
    button->click();
    QVERIFY(keywords->isChecked());

    // The View menu entry does the same as the button.
    view->actions().at(1)->menu()->actions().at(0)->trigger();
    QVERIFY(!keywords->isChecked());
    QVERIFY(window->actionByTaskId(1000)->isChecked());
    QCOMPARE(caption->text(), QStringLiteral("Project Tools - Engine Options"));

    window.reset();
    // The global must not keep pointing at an action that was deleted with the window.
    QCOMPARE(currentTaskAction, nullptr);
}

// The same steps run for each way of choosing a task, so the navigator must follow whichever way
// was used.
void tst_MainWindow::navigatorFollowsTask_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("View menu") << "menu";
    QTest::newRow("keyboard, through the View menu") << "keys";
    // As the start, a new project and the auto mode bring a task to the front.
    QTest::newRow("task lookup") << "lookup";
}

// The navigator shows the page of the module whose task is in front, however
// the task was chosen; a page the user opened by hand stays until then.
void tst_MainWindow::navigatorFollowsTask()
{
    QFETCH(QString, way);
    // The factory has no start-up text, and its lambda copies what it needs, so it can be called
    // after this helper has returned.
    auto module = [](int id, const char *name, const char *menuText, std::vector<cvFakeModule::Task> tasks) {
        return vxMainWindow::ModuleFactory { nullptr, [=](vxMainWindow *window) -> ivxModule * {
                                                return new cvFakeModule(window, id, QString::fromUtf8(name),
                                                    QString::fromUtf8(menuText), Qt::white, tasks);
                                            } };
    };
    vxMainWindow::setModuleFactories({
        module(1000, "Website Ranking", "&Website Ranking",
            { { 100, "Domains", "Domains", "", "" }, { 200, "Keywords", "Keywords", "", "" } }),
        module(2000, "Project Tools", "&Project Tools",
            { { 1000, "Engine Options", "Engine Options", "", "" },
                { 8000, "Project Browser", "Project Browser", "", "" } }),
    });
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *toolBox = dock(*window, QStringLiteral("Navigation"))->findChild<QToolBox *>();
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("widget_stack"));
    QMenu *view = window->findChild<QMenu *>(QStringLiteral("view"));
    QCOMPARE(toolBox->currentIndex(), 0);

    // Takes both positions and the id, because the menu and the keyboard count entries while the
    // lookup needs the id. The three must name the same task: (1, 1, 8000) is the second task of
    // the second module.
    const auto choose = [&](int moduleIndex, int taskIndex, int taskId) {
        if (way == QLatin1String("menu")) {
            view->actions().at(moduleIndex)->menu()->actions().at(taskIndex)->trigger();
        } else if (way == QLatin1String("keys")) {
            window->activateWindow();
            // Alt+V opens the View menu through its mnemonic, and W or P then picks "&Website
            // Ranking" or "&Project Tools". Popups may take a moment to appear, so each step waits
            // until the expected menu is in front before the next key is sent.
            QTest::keyClick(window.get(), Qt::Key_V, Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), view);
            QTest::keyClick(view, moduleIndex == 0 ? Qt::Key_W : Qt::Key_P);
            QMenu *submenu = view->actions().at(moduleIndex)->menu();
            QTRY_COMPARE(QApplication::activePopupWidget(), submenu);
            for (int i = 0; i < taskIndex; ++i)
                QTest::keyClick(submenu, Qt::Key_Down);
            // A submenu opened by key starts on its first entry, so taskIndex presses of Down
            // reach the wanted one. Checking this before Return keeps a wrong choice from looking
            // like a navigator error.
            QCOMPARE(submenu->activeAction(), submenu->actions().at(taskIndex));
            QTest::keyClick(submenu, Qt::Key_Return);
        } else {
            window->actionByTaskId(taskId)->clicked();
        }
    };

    choose(1, 1, 8000);
    QTRY_COMPARE(stack->currentWidget(), window->moduleById(2000)->taskWidget(8000));
    QCOMPARE(toolBox->currentIndex(), 1);

    // The user looks at another page without choosing a task there.
    toolBox->setCurrentIndex(0);
    QCOMPARE(stack->currentWidget(), window->moduleById(2000)->taskWidget(8000));
    // The module in front stays the same, 2000, but the user has turned to page 0. Choosing a task
    // must bring page 1 back even though the module does not change.
    choose(1, 0, 1000);
    QTRY_COMPARE(stack->currentWidget(), window->moduleById(2000)->taskWidget(1000));
    QCOMPARE(toolBox->currentIndex(), 1);

    // Crosses to the other module, so this time both the stack and the page have to change.
    choose(0, 1, 200);
    QTRY_COMPARE(stack->currentWidget(), window->moduleById(1000)->taskWidget(200));
    QCOMPARE(toolBox->currentIndex(), 0);
    QVERIFY(window->actionByTaskId(200)->isChecked());
}

// The window of an unattended run that nobody can see shows nothing: no
// menus, tool bars, docks, status bar or icons. What the run reaches works
// as in a window that can be seen: the shared actions, the task lookups and
// switching tasks, status messages and the title.
void tst_MainWindow::unseenWindow()
{
    cvFakeModule *module = nullptr;
    vxMainWindow::setModuleFactories(
        { { nullptr, [&module](vxMainWindow *window) -> ivxModule * {
               module = new cvFakeModule(window, 1000, QStringLiteral("Website Ranking"),
                   QStringLiteral("&Website Ranking"), Qt::white,
                   { { 100, "Domains", "Domains", "Your domains", "ws_urls.html" },
                       { 200, "Keywords", "Keywords", "Your keywords", "ws_keywords.html" } });
               return module;
           } } });
    // This is a static switch read when a window is built, so it comes before makeWindow().
    vxMainWindow::setUnseen(true);
    // Runs after failed checks too; otherwise all later tests would get windows without menus and
    // docks. The window is declared after it and is therefore destroyed first.
    auto seenAgain = qScopeGuard([] { vxMainWindow::setUnseen(false); });
    auto window = makeWindow();

    QVERIFY(!window->findChild<QMenuBar *>());
    // Has to come before the calls to statusBar() further down, because QMainWindow creates a
    // status bar when asked for one it does not have.
    QVERIFY(!window->findChild<QStatusBar *>());
    QVERIFY(window->findChildren<QToolBar *>().isEmpty());
    QVERIFY(window->findChildren<QDockWidget *>().isEmpty());
    QVERIFY(!window->findChild<QToolBox *>());
    QVERIFY(!window->findChild<vxQuickHelp *>());

    const QList<QAction *> shared { filePrintAction, editCutAction, editCopyAction, editPasteAction,
        editSelectAllAction, editFindAction };
    // Task code uses the shared actions without asking whether the window can be seen, so they
    // must exist, belong to the window and be disabled just as usual.
    for (QAction *action : shared) {
        QVERIFY(action);
        QCOMPARE(action->parent(), window.get());
        QVERIFY(!action->isEnabled());
        QVERIFY(action->icon().isNull());
    }
    QCOMPARE(filePrintAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    QVERIFY(module);
    QCOMPARE(window->moduleByTaskId(200), module);
    vxToolBoxAction *domains = window->actionByTaskId(100);
    vxToolBoxAction *keywords = window->actionByTaskId(200);
    QVERIFY(domains && keywords);
    QVERIFY(domains->isChecked());
    QCOMPARE(keywords->statusTip(), QStringLiteral("Your keywords"));
    QSignalSpy help(window.get(), &vxMainWindow::loadQuickHelp);
    // No button or menu entry exists here, so the action itself is triggered. The caption and the
    // stack must still follow, and the help signal is still sent.
    keywords->trigger();
    QVERIFY(keywords->isChecked());
    QVERIFY(!domains->isChecked());
    QCOMPARE(
        window->centralWidget()->findChild<QLabel *>()->text(), QStringLiteral("Website Ranking - Keywords"));
    QCOMPARE(window->findChild<QStackedWidget *>(QStringLiteral("widget_stack"))->currentWidget(),
        module->taskWidget(200));
    QCOMPARE(help.count(), 1);

    currentProject.setTemporary();
    emit window->projectChanged();
    window->updateStatusBar();
    QCOMPARE(window->windowTitle(), QStringLiteral("temporary (memory) - Corvelle"));
    // Callers may write to the status bar without a check: the message is kept and can be read
    // back.
    window->statusBar()->showMessage(QStringLiteral("Printing Report..."));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Printing Report..."));

    window.reset();
    // The loop holds the addresses of the globals, so it reads their values after the window has
    // gone and not copies made earlier.
    for (QAction **action : { &filePrintAction, &editCutAction, &editFindAction })
        QVERIFY(!*action);
}

// Every task of the real modules reads whole in the navigator of a window at
// its default size and dock layout: "SQL Project Browser" was cut off.
// CORVELLE_SCREENSHOT_DIR=<folder> saves the navigator's pages (run under a
// display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24", without -platform).
void tst_MainWindow::navigatorTextsFit()
{
    // Uses the program's real modules, as the point is whether their actual texts fit.
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QDockWidget *navigation = dock(*window, QStringLiteral("Navigation"));
    auto *toolBox = navigation->findChild<QToolBox *>();
    QCOMPARE(toolBox->count(), 2);
    const QString pictures = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    QStringList seen;
    for (int i = 0; i < toolBox->count(); ++i) {
        toolBox->setCurrentIndex(i);
        // Gives the tool box time to lay out the page it has just turned to; widths read at once
        // could be those of the earlier state.
        QTest::qWait(50);
        if (!pictures.isEmpty()) {
            QDir().mkpath(pictures);
            QVERIFY(window->grab().save(pictures + QStringLiteral("/navigator-%1.png").arg(i)));
        }
        QWidget *page = toolBox->widget(i);
        for (QToolButton *button : page->findChildren<QToolButton *>()) {
            // Buttons without text, or hidden ones such as a tool bar's overflow button, have
            // nothing to be cut off.
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            seen << button->text().trimmed();
            // The whole text fits the button, and the button the visible page.
            const QFontMetrics metrics(button->font());
            QVERIFY2(button->width() >= button->sizeHint().width(),
                qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                               .arg(button->text())
                               .arg(button->width())
                               .arg(button->sizeHint().width())));
            // Translates the button into the dock's coordinates. A button may be wide enough for
            // its text and still reach beyond the dock, which the width check alone would miss.
            const QRect onDock(button->mapTo(navigation, QPoint(0, 0)), button->size());
            QVERIFY2(navigation->rect().contains(onDock),
                qPrintable(QStringLiteral("%1 at %2,%3 %4 wide, the navigation %5 wide")
                               .arg(button->text())
                               .arg(onDock.x())
                               .arg(onDock.y())
                               .arg(onDock.width())
                               .arg(navigation->width())));
            QVERIFY(metrics.horizontalAdvance(button->text()) < button->width());
        }
    }
    // Without this the test would pass if the loop had met no button at all, or not the longest
    // text in question.
    QVERIFY2(seen.contains(QStringLiteral("SQL Project Browser")), qPrintable(seen.join(',')));
}

void tst_MainWindow::modulesGoWithTheWindow()
{
    // The window owns its modules: they go when it goes, while their task
    // windows (its children) still exist.
    QStringList events;
    // Set by the factory during construction, which is the only way to get hold of the module the
    // window makes.
    cvFakeModule *module = nullptr;
    vxMainWindow::setModuleFactories({ { nullptr, [&module](vxMainWindow *window) -> ivxModule * {
        module = new cvFakeModule(window, 1000, QStringLiteral("Website Ranking"),
            QStringLiteral("&Website Ranking"), Qt::white, { { 100, "Domains", "Domains", "", "" } });
        return module;
    } } });
    auto window = makeWindow();
    QVERIFY(module && window->moduleById(1000) == module);
    // The guarded pointer turns null by itself when the task window is deleted, so it can be asked
    // safely during the destruction.
    const QPointer<vxTaskWindow> task = module->fakeTask(100);
    QVERIFY(task);
    // Called while the module is being destroyed. The list is taken by reference to outlive the
    // call, and the guarded pointer by copy, which still follows the task window.
    module->onDestroyed = [&events, task] {
        events << (task ? QStringLiteral("module, task still there") : QStringLiteral("module, task gone"));
    };
    window.reset();
    QCOMPARE(events, QStringList { QStringLiteral("module, task still there") });
}

// Rows give the usable area, the scale and the stored values, and expect the place, the size and
// whether that size is to be applied. In these rows the size is applied on the area 1280 wide and
// not on those of 1024 or 800.
void tst_MainWindow::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<qreal>("scale"); // the screen's pixels per logical pixel
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("applySize");
    QTest::addColumn<bool>("maximized");

    const QRect large(0, 0, 1280, 1024);
    // The default size of 1024x768 is centred: (1280 - 1024) / 2 = 128 across and (1024 - 768) / 2
    // = 128 down.
    QTest::newRow("first run, 1280x1024")
        << large << 1.0 << QVariantMap() << QPoint(128, 128) << QSize(1024, 768) << true << false;
    QTest::newRow("first run, 1024x768")
        << QRect(0, 0, 1024, 768) << 1.0 << QVariantMap() << QPoint(0, 0) << QSize(1024, 768) << false << false;
    // Centring works per direction: nothing is left across, and (900 - 768) / 2 = 66 remain above.
    QTest::newRow("1024 wide only") << QRect(0, 0, 1024, 900) << 1.0 << QVariantMap() << QPoint(0, 66)
                                    << QSize(1024, 768) << false << false;
    // The default size is larger than this area, so it is cut to 800x600 and the place becomes the
    // corner.
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << 1.0 << QVariantMap() << QPoint(0, 0) << QSize(800, 600)
                             << false << false;
    // A negative x is moved to the edge, 0, while the valid y of 10 stays. The two coordinates are
    // corrected independently.
    QTest::newRow("stored -50") << large << 1.0 << QVariantMap { { "x", -50 }, { "y", 10 } } << QPoint(0, 10)
                                << QSize(1024, 768) << true << false;
    // With no stored place the window goes to where the default size would be centred. 128, 128
    // belongs to 1024x768; centring 900x700 would give 190, 162.
    QTest::newRow("stored size") << large << 1.0 << QVariantMap { { "width", 900 }, { "height", 700 } }
                                 << QPoint(128, 128) << QSize(900, 700) << true << false;
    // The whole window stays inside the screen, not only a corner of it.
    QTest::newRow("stored beyond the screen") << large << 1.0 << QVariantMap { { "x", 5000 }, { "y", 4000 } }
                                              << QPoint(256, 256) << QSize(1024, 768) << true << false;
    // The right edge would be at 1000 + 600 = 1600, so x is pulled back to 1280 - 600 = 680. y
    // fits and is kept.
    QTest::newRow("stored near the right edge")
        << large << 1.0 << QVariantMap { { "x", 1000 }, { "y", 100 }, { "width", 600 }, { "height", 400 } }
        << QPoint(680, 100) << QSize(600, 400) << true << false;
    QTest::newRow("maximized") << large << 1.0 << QVariantMap { { "maximized", "true" } } << QPoint(128, 128)
                               << QSize(1024, 768) << true << true;
    // A size is kept to the screen too: a window bigger than it hides its edges.
    QTest::newRow("stored size beyond the screen")
        << large << 1.0 << QVariantMap { { "width", 5000 }, { "height", 4000 } } << QPoint(0, 0)
        << QSize(1280, 1024) << true << false;
    // Values at the ends of the int range must not overflow when they are added. The width is cut
    // to 1280, which leaves 0 as the only x; the height is raised to the minimum of 100; y is not
    // stored and keeps its default of 128.
    QTest::newRow("stored size near the integer limit")
        << large << 1.0
        << QVariantMap { { "x", 2147483647 }, { "width", 2147483647 }, { "height", -2147483647 - 1 } }
        << QPoint(0, 128) << QSize(1280, 100) << true << false;
    // Both sides are raised to 100, so that a damaged value cannot make the window too small to
    // find.
    QTest::newRow("stored size too small") << large << 1.0 << QVariantMap { { "width", 0 }, { "height", 20 } }
                                           << QPoint(128, 128) << QSize(100, 100) << true << false;
    // Text that is no number counts as not stored, and a word that is no truth value as not
    // maximized, so the result equals that of a first run.
    QTest::newRow("damaged values") << large << 1.0
                                    << QVariantMap { { "x", "abc" }, { "width", "wide" },
                                           { "maximized", "perhaps" } }
                                    << QPoint(128, 128) << QSize(1024, 768) << true << false;
    // A panel takes the top of the screen: the window starts below it.
    QTest::newRow("area below a panel")
        << QRect(0, 40, 1280, 984) << 1.0 << QVariantMap { { "x", 10 }, { "y", 0 } } << QPoint(10, 40)
        << QSize(1024, 768) << true << false;
    // Stored places count the screen's own pixels, whatever the scale.
    QTest::newRow("scale 2, stored at scale 1")
        << QRect(0, 0, 1280, 1024) << 2.0
        << QVariantMap { { "x", 288 }, { "y", 116 }, { "width", 1024 }, { "height", 768 } } << QPoint(144, 58)
        << QSize(512, 384) << true << false;
    // Stored values are divided by the scale before they are limited: 3000 / 2 = 1500 is cut to
    // 1280, 1000 / 2 = 500 fits, and x = 1600 / 2 = 800 has to become 0 because the window fills
    // the width.
    QTest::newRow("scale 2, stored size larger than the screen")
        << QRect(0, 0, 1280, 1024) << 2.0
        << QVariantMap { { "x", 1600 }, { "y", 0 }, { "width", 3000 }, { "height", 1000 } } << QPoint(0, 0)
        << QSize(1280, 500) << true << false;
    // The stored size is not applied on a small screen; the toolkit's will be
    // kept inside once the window shows, but a corner is kept inside at once.
    QTest::newRow("scale 2 on 1600x1000, stored at scale 1")
        << QRect(0, 0, 800, 500) << 2.0
        << QVariantMap { { "x", 3000 }, { "y", 116 }, { "width", 1024 }, { "height", 768 } } << QPoint(700, 58)
        << QSize(512, 384) << false << false;
}

// Calls the calculation directly with an invented screen, so the result does not depend on the
// display the tests run on.
void tst_MainWindow::placement()
{
    QFETCH(QRect, available);
    QFETCH(qreal, scale);
    QFETCH(QVariantMap, stored);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(bool, applySize);
    QFETCH(bool, maximized);

    QSettings settings(_temp.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat);
    // The rows share one file, so values of the row before are removed first.
    settings.clear();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings.setValue(QStringLiteral("/geometry//app/") + it.key(), it.value());

    // The full screen starts at 0, 0 and ends where the usable area ends. For the row with a panel
    // this gives a screen of 1280x1024 whose usable part begins at y = 40, since 40 + 984 = 1024.
    const vxWindowPlace::Screen screen { QRect(QPoint(0, 0), available.bottomRight()), available, scale };
    const vxWindowPlacement placement = vxMainWindow::windowPlacement({ screen }, settings);
    QCOMPARE(placement.position, position);
    QCOMPARE(placement.size, size);
    QCOMPARE(placement.applySize, applySize);
    QCOMPARE(placement.maximized, maximized);
}

// Works in three steps: one window is moved, partly hidden and closed; the stored values are read;
// a second window must then come up the same way. The inner blocks end the first window and the
// settings object before the next step begins.
void tst_MainWindow::geometryAndDocksRestored()
{
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->move(40, 30);
        dock(*window, QStringLiteral("Quick Start"))->hide();
        window->findChild<QToolBar *>(QStringLiteral("Edit"))->hide();
        // Closing is what stores the geometry and the layout, so the window is closed and not just
        // destroyed.
        QVERIFY(window->close());
    }
    {
        vxSettings settings;
        QCOMPARE(settings.value(QStringLiteral("/geometry//app/x")).toInt(), 40);
        QCOMPARE(settings.value(QStringLiteral("/geometry//app/y")).toInt(), 30);
        QVERIFY(settings.contains(QStringLiteral("/geometry//app/width")));
        QCOMPARE(settings.value(QStringLiteral("/geometry//app/maximized")).toBool(), false);
        const QString layout = settings.value(QStringLiteral("/geometry//app/dockWindows")).toString();
        // In an entry the name comes first and the last number tells whether it is shown, so the
        // hidden Edit bar ends in 0. Only the beginning is compared for Quick Start, whose size
        // depends on the layout.
        QVERIFY(layout.contains(QLatin1String("[Quick Start,0,0,")));
        QVERIFY(layout.contains(QLatin1String("[Edit,0,0,-1,-1,0]")));
    }
    auto window = makeWindow();
    QCOMPARE(window->pos(), QPoint(40, 30));
    QVERIFY(dock(*window, QStringLiteral("Quick Start"))->isHidden());
    // What was not hidden must stay visible, which shows that the layout is applied item by item.
    QVERIFY(!dock(*window, QStringLiteral("Navigation"))->isHidden());
    QVERIFY(window->findChild<QToolBar *>(QStringLiteral("Edit"))->isHidden());
    QVERIFY(!window->findChild<QToolBar *>(QStringLiteral("file"))->isHidden());
}

// Each row stores a layout text and tells by three signs whether it was used: a warning, the Help
// bar, which the well-formed texts hide, and the side on which Navigation stands.
void tst_MainWindow::storedDockLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<bool>("helpBarShown");
    QTest::addColumn<int>("navigationArea");

    // Without a "Quick Start" entry the stored text is not used at all.
    QTest::newRow("no Quick Start")
        << "\n\n\nFile,Edit,Help,\n[File,0,0,-1,-1,1][Edit,0,0,-1,-1,1][Help,0,0,-1,-1,0]\n\n\n\n\n"
           "Navigation,\n[Navigation,0,0,180,290,1]\n"
        << false << true << int(Qt::LeftDockWidgetArea);
    // The name is found in spite of its capitals, so the text is used: Help ends in 0 and is
    // hidden, and Navigation stands in the section for the right side. In the row before, Help
    // ends in 0 as well but is shown, because that text is ignored.
    QTest::newRow("quick start in other case")
        << "\n\n\nFile,Edit,Help,\n[File,0,0,-1,-1,1][Edit,0,0,-1,-1,1][Help,0,0,-1,-1,0]\n\n\n"
           "Navigation,QUICK START,\n[Navigation,0,0,180,290,1]\n\n\n"
        << false << false << int(Qt::RightDockWidgetArea);
    // The name is present, so reading is attempted and fails. The window then warns and keeps its
    // default layout.
    QTest::newRow("damaged text") << "Quick Start [[[ garbage" << true << true << int(Qt::LeftDockWidgetArea);
    QTest::newRow("damaged entry")
        << "\n\n\nFile,\n[File,0,0,x,-1,1]\n\n\n\n\nQuick Start,\n[Quick Start,0,0]\n"
        << true << true << int(Qt::LeftDockWidgetArea);
}

void tst_MainWindow::storedDockLayout()
{
    QFETCH(QString, layout);
    QFETCH(bool, warns);
    QFETCH(bool, helpBarShown);
    QFETCH(int, navigationArea);

    {
        // The object ends with the block, so the value is stored before the window reads it.
        vxSettings settings;
        settings.setValue(QStringLiteral("/geometry//app/dockWindows"), layout);
    }
    // Starts before the window is built, because the warning is written during construction.
    MessageCapture capture;
    auto window = makeWindow();
    // All messages are joined, so the warning is found wherever it stands and other start-up
    // messages do no harm.
    QCOMPARE(capture.messages.join(QLatin1Char('\n')).contains(QLatin1String("stored layout")), warns);
    QCOMPARE(!window->findChild<QToolBar *>(QStringLiteral("help"))->isHidden(), helpBarShown);
    QCOMPARE(int(window->dockWidgetArea(dock(*window, QStringLiteral("Navigation")))), navigationArea);
    QVERIFY(!dock(*window, QStringLiteral("Quick Start"))->isHidden());
}

void tst_MainWindow::cacheCleanerAtExit_data()
{
    QTest::addColumn<QString>("emptyCache");
    QTest::addColumn<bool>("started");

    // An empty column means that nothing is stored, so this row tests the default, which is to
    // clean.
    QTest::newRow("default") << QString() << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
}

// Replaces the cleaning program by a script found first in PATH, ends a window, and examines the
// note the script leaves. The note shows the arguments, the session and the open descriptors of
// the started process; a second window then shows that the first process was collected.
void tst_MainWindow::cacheCleanerAtExit()
{
    QFETCH(QString, emptyCache);
    QFETCH(bool, started);

    QTemporaryDir bin;
    const QString stub = bin.filePath(QStringLiteral("sweeper"));
    // The stub notes its arguments, its session, its id and where each of its
    // descriptors leads, and moves the note into place whole. The note's name
    // comes from the environment it was given.
    writeScript(stub,
        QStringLiteral(
            "fds=$(for fd in /proc/$$/fd/*; do echo \"fd:${fd##*/}:$(readlink \"$fd\")\"; done)\n"
            "{ echo \"args:$#\"; echo \"session:$(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f4)\"; "
            "echo \"pid:$$\"; echo \"$fds\"; } > \"$CV_TEST_NOTE.part\"\n"
            "mv \"$CV_TEST_NOTE.part\" \"$CV_TEST_NOTE\""));
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes in front, so it is found before any installed program of the same
    // name, while the tools the script itself needs remain reachable.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    auto restore = qScopeGuard([&path] {
        qputenv("PATH", path);
        qunsetenv("CV_TEST_NOTE");
    });
    if (!emptyCache.isEmpty()) {
        vxSettings settings;
        settings.setValue(QStringLiteral("/pref//app/emptyCache/"), emptyCache);
    }
    // Without close-on-exec, as a library may leave one: a plain fork and exec
    // hands it on.
    const QByteArray held = QFile::encodeName(bin.filePath(QStringLiteral("held")));
    const int heldDescriptor = ::open(held.constData(), O_CREAT | O_RDWR, 0600);
    // Above 2 means it is not one of the standard streams, which the cleaner is allowed to
    // inherit.
    QVERIFY(heldDescriptor > 2);
    auto closeHeld = qScopeGuard([heldDescriptor] { ::close(heldDescriptor); });

    const QString first = bin.filePath(QStringLiteral("first"));
    qputenv("CV_TEST_NOTE", QFile::encodeName(first));
    // The window is destroyed at once; its end is what starts the cleaner.
    makeWindow().reset();
    if (!started) {
        // That something does not happen can only be watched for a while. If the program were
        // started by mistake, the note should appear within this time.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(first));
        return;
    }
    // The script writes under another name and renames at the end, so once the file exists it is
    // complete and can be read without waiting further.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first), 20000);
    QFile noteFile(first);
    QVERIFY(noteFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> note = noteFile.readAll().split('\n');
    QCOMPARE(note.value(0), QByteArray("args:0"));

    // Its own session: a hang-up or Ctrl+C at our terminal does not stop it.
    QVERIFY(note.value(1).startsWith("session:"));
    // The number follows the 8 characters of "session:". The script takes it from its own stat
    // line, where the fourth field after the program name is the session.
    const qint64 session = note.value(1).mid(8).trimmed().toLongLong();
    QVERIFY(session > 0);
    QVERIFY(session != qint64(::getsid(0)));

    // Our standard input, output and error, as the cleaner always had, and no
    // other descriptor of ours: above 2 only the shell's own (its script and
    // the pipe of its command substitution).
    std::map<int, QByteArray> descriptors;
    for (const QByteArray &line : note) {
        // Looks for the second colon, behind "fd:". In "fd:10:/tmp/x" it is at 5, so the number is
        // the 2 characters from 3 and the target begins at 6. Requiring more than 3 rejects a line
        // without a number.
        const int colon = line.indexOf(':', 3);
        if (line.startsWith("fd:") && colon > 3)
            descriptors[line.mid(3, colon - 3).toInt()] = line.mid(colon + 1);
    }
    for (const int fd : { 0, 1, 2 }) {
        const QByteArray ours = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
        char target[4096];
        // readlink() does not end the text with a zero byte, so the returned length is needed to
        // build the byte array.
        const ssize_t size = ::readlink(ours.constData(), target, sizeof target);
        QVERIFY(size > 0);
        // The links are compared as text: the same target means the cleaner shares our stream,
        // whether that is a terminal, a file or a pipe.
        QCOMPARE(descriptors[fd], QByteArray(target, int(size)));
    }
    for (const auto &[fd, target] : descriptors) {
        // One the shell closed between listing and reading it leads nowhere.
        if (fd > 2 && !target.isEmpty()) {
            QVERIFY2(target == QFile::encodeName(stub) || target.startsWith("pipe:"),
                qPrintable(QStringLiteral("descriptor %1 leads to %2").arg(fd).arg(QString::fromLocal8Bit(target))));
        }
    }

    // Once it has ended it may wait as our child to be reaped; the next
    // window's end reaps it, so a process making many windows gathers none.
    const pid_t cleaner = pid_t(note.value(2).mid(4).toInt());
    // The id follows the 4 characters of "pid:". Zero would mean that the line was not readable as
    // a number.
    QVERIFY(cleaner > 0);
    // Its state as our child ("Z" for ended, not reaped), or "none".
    const auto state = [cleaner] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(cleaner));
        if (!stat.open(QIODevice::ReadOnly))
            return QByteArray("none");
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself contain blanks or parentheses, so
        // splitting starts behind the last one. Field 0 is then the state and field 1 the parent's
        // id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Checks the parent, so a process that belongs to somebody else, for example one that has
        // been given the same id again, counts as "none".
        return fields.value(1).toLongLong() == qint64(::getpid()) ? fields.value(0) : QByteArray("none");
    };
    // Both ends are allowed here, because the ended process may or may not have been collected
    // yet. Waiting for the end matters: the next window can only collect a process that has
    // finished.
    QTRY_VERIFY_WITH_TIMEOUT(state() == "Z" || state() == "none", 20000);
    const QString second = bin.filePath(QStringLiteral("second"));
    qputenv("CV_TEST_NOTE", QFile::encodeName(second));
    makeWindow().reset();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(second), 20000);
    // Compared without waiting, since the collecting has to be done by the time the second window
    // is gone.
    QCOMPARE(state(), QByteArray("none"));
}

// Installs a translation file for Austrian German only and switches the locale between two
// windows. The first window proves that a locale change event reloads the translators; the second
// shows the texts of a window built under the new locale.
void tst_MainWindow::translators()
{
    const QString localeFolder = _folders->path(QStringLiteral("locale"));
    QVERIFY(QDir().mkpath(localeFolder));
    const QString qmFile = localeFolder + QStringLiteral("qd.de_at.qm");
    // The copy fails if the file exists, for instance after an interrupted run.
    QFile::remove(qmFile);
    QVERIFY(QFile::copy(QStringLiteral(CV_TEST_QM), qmFile));
    // The translators are reloaded last, after the file is gone and the locale is back at "C", so
    // that later tests see untranslated texts. Many of them look up menus and docks by those
    // texts.
    auto restore = qScopeGuard([&] {
        QFile::remove(qmFile);
        QLocale::setDefault(QLocale::c());
        installTranslators();
    });

    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    installTranslators();
    {
        auto window = makeWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Corvelle"));
        // A locale change reloads the translators for the new locale.
        QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
        // The event is sent by hand because setDefault() changes only Qt's default and does not
        // notify a window.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(window.get(), &change);
        QCOMPARE(QCoreApplication::translate("vxMainWindow", "Corvelle"), QStringLiteral("Korvelle"));
    }
    // A new window picks up the translated texts while it is built, so its title and menus can be
    // compared directly.
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Korvelle"));
    QCOMPARE(window->menuBar()->actions().at(0)->text(), QStringLiteral("&Datei"));
    // Texts without a translation stay as they are.
    QCOMPARE(window->menuBar()->actions().at(1)->text(), QStringLiteral("&Edit"));
}

// Puts a script in the browser's place that writes down the addresses it is given, then triggers
// three Help entries.
void tst_MainWindow::helpPages()
{
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("urls"));
    // The script appends, because it is started once per entry and a later start must not wipe out
    // an earlier address.
    writeScript(
        bin.filePath(QStringLiteral("browser")), QStringLiteral("printf '%s\\n' \"$@\" >> '%1'").arg(record));
    qputenv("BROWSER", QFile::encodeName(bin.filePath(QStringLiteral("browser"))));
    // The browser command is read from the environment here and kept, so it has to be read again
    // after each change, including the one in the guard.
    readBrowserCommand();
    auto restore = qScopeGuard([] {
        qunsetenv("BROWSER");
        readBrowserCommand();
    });
    {
        vxSettings settings;
        settings.setValue(QStringLiteral("/pref//app/productSite/"), QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(
            QStringLiteral("/pref//app/makerSite/"), QStringLiteral("http://127.0.0.1:9/maker/"));
    }

    auto window = makeWindow();
    // Listed in sorted order to match the recorded list. One site is stored without and one with a
    // slash at its end, and both must lead to addresses with exactly one slash in between.
    const QStringList expected { "http://127.0.0.1:9/", "http://127.0.0.1:9/audio-video/",
        "http://127.0.0.1:9/maker/glimmerpost/" };
    for (int index : { 3, 5, 6 }) {
        entry(*window, QStringLiteral("help"), index)->trigger();
    }
    auto recorded = [&] {
        QFile file(record);
        QStringList urls = QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray())
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The browsers run as separate processes and may finish in any order, so the order of
        // writing means nothing.
        urls.sort();
        return urls;
    };
    // Polls until all three addresses have arrived; a partly filled file simply does not match
    // yet.
    QTRY_COMPARE(recorded(), expected);
}

void tst_MainWindow::supportUrl_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("rawQuery");

    // The name is put together as last name, comma, blank, first name, and then encoded: "Smith,
    // John" becomes "Smith%2C%20John". The blank is %20 and not a plus sign.
    QTest::newRow("plain") << "John"
                           << "Smith"
                           << "js@example.org"
                           << "full_name=Smith%2C%20John&email_address=js%40example.org";
    // These characters would split or shorten the query if they were not encoded. The exact text
    // is left open here, and the test relies on decoding the values back.
    QTest::newRow("blanks, commas, ampersands, equals") << "Anne Marie"
                                                        << "O'Neil, & Sons=1"
                                                        << "a&b=c@example.org"
                                                        << "";
    // Empty details still send both keys; the name is then just the separator, ", ".
    QTest::newRow("empty details") << ""
                                   << ""
                                   << ""
                                   << "full_name=%2C%20&email_address=";
}

// Compares the address in two ways, as raw text where the row gives one and after decoding in each
// case. The second way shows that nothing is lost, whatever the details contain.
void tst_MainWindow::supportUrl()
{
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(QString, email);
    QFETCH(QString, rawQuery);

    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("urls"));
    writeScript(
        bin.filePath(QStringLiteral("browser")), QStringLiteral("printf '%s\\n' \"$@\" > '%1'").arg(record));
    qputenv("BROWSER", QFile::encodeName(bin.filePath(QStringLiteral("browser"))));
    readBrowserCommand();
    auto restore = qScopeGuard([] {
        qunsetenv("BROWSER");
        readBrowserCommand();
    });
    {
        vxSettings settings;
        settings.setValue(QStringLiteral("/pref//app/productSite/"), QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(QStringLiteral("/pref//user/firstName/"), firstName);
        settings.setValue(QStringLiteral("/pref//user/lastName/"), lastName);
        settings.setValue(QStringLiteral("/pref//user/email/"), email);
    }

    auto window = makeWindow();
    window->helpSupport();
    // The shell creates the file before it writes the address, so the file may exist while it is
    // still empty.
    QTRY_VERIFY(QFile::exists(record) && QFileInfo(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString url = QString::fromUtf8(file.readAll()).trimmed();
    QVERIFY(url.startsWith(QLatin1String("http://127.0.0.1:9/support/?")));
    // Cuts at the first question mark and keeps the rest whole, even if it contains another one.
    const QString query = url.section(QLatin1Char('?'), 1);
    if (!rawQuery.isEmpty())
        QCOMPARE(query, rawQuery);
    // The server sees exactly the two keys and decodes the values back.
    const QUrlQuery parsed(query);
    // An ampersand that slipped through unencoded would show up here as a third item.
    QCOMPARE(parsed.queryItems().size(), 2);
    QCOMPARE(parsed.queryItemValue(QStringLiteral("full_name"), QUrl::FullyDecoded),
        lastName + QStringLiteral(", ") + firstName);
    QCOMPARE(parsed.queryItemValue(QStringLiteral("email_address"), QUrl::FullyDecoded), email);
}

// Answers the questions of the tools in place of the user, first with Cancel and then with OK.
// After Cancel the cookie files must still be there, after OK they must be gone.
void tst_MainWindow::toolsAsk()
{
    QStringList captions;
    int answer = 1; // "&Cancel"
    // Captures by reference, so changing the answer below affects later questions without
    // registering a new responder. cleanup() removes it, because the variables end with this test.
    vxMessageBox::setResponder([&](const vxMessageRequest &request) {
        captions << request.caption;
        return answer;
    });
    const QString cookies = _folders->cookiesPath();
    // The files are empty; that they exist is all the deletion needs.
    for (const char *name : { "localhost", "a.example.org" }) {
        QFile file(cookies + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    auto window = makeWindow();
    entry(*window, QStringLiteral("tools"), 0)->trigger();
    entry(*window, QStringLiteral("tools"), 1)->trigger();
    // Called directly, as this tool is not among the entries of the Tools menu.
    window->toolsForceUpdate();
    QCOMPARE(captions, (QStringList { "Delete Cookies", "Delete Temporary Files", "Force Update" }));
    QVERIFY(QFile::exists(cookies + QStringLiteral("localhost")));

    answer = 0; // "&OK"
    entry(*window, QStringLiteral("tools"), 0)->trigger();
    QVERIFY(!QFile::exists(cookies + QStringLiteral("localhost")));
    QVERIFY(!QFile::exists(cookies + QStringLiteral("a.example.org")));
}

void tst_MainWindow::requestHeader()
{
    auto window = makeWindow();
    vxHttpRequestHeader header;
    header.setValue(QStringLiteral("Accept"), QStringLiteral("text/html"));
    window->modifyRequestHeader(header);
    QCOMPARE(header.value(QStringLiteral("Accept")), QStringLiteral("*/*"));
    QCOMPARE(header.value(QStringLiteral("user-agent")), QStringLiteral("Corvelle/" CV_VERSION_FULL));
}

// Runs a whole unattended session whose five batches each take a different way through success and
// failure, and compares the complete log. A failure in one batch must be logged and must not keep
// the next from being tried.
void tst_MainWindow::autoMode()
{
    cvFakeModule *module = nullptr;
    vxMainWindow::setModuleFactories(
        { { nullptr, [&module](vxMainWindow *window) -> ivxModule * {
               module = new cvFakeModule(window, 1000, QStringLiteral("Website Ranking"),
                   QStringLiteral("&Website Ranking"), Qt::white, { { 100, "Domains", "Domains", "", "" } });
               return module;
           } } });

    const QString logFile = _temp.filePath(QStringLiteral("auto.log"));
    QFile::remove(logFile);
    vxEventLog log(logFile);
    autoLog = &log;
    // Declared after the log, so the global is turned away from it before the log is destroyed.
    auto restoreLog = qScopeGuard([] { autoLog = debugLog; });

    autoOptions = new aAutoOptions;
    // This start time cannot be read, and such a time means no waiting, as waits() checks; the run
    // begins at once.
    autoOptions->aBatches._StartTime = QStringLiteral("25:99:00");
    // The first module has one known and one unknown task, the second an id that is no number, and
    // the third no tasks. They lead to "Task not found: 999", "Module not found: abc" and "No
    // Tasks found to process!".
    autoOptions->aBatches.push_back(batch(QStringLiteral("/p/one.cvl"),
        { { "1000", { "100", "999" } }, { "abc", { "100" } }, { "1000", {} } }));
    autoOptions->aBatches.push_back(batch(QStringLiteral("/p/missing.cvl"), { { "1000", { "100" } } }));
    autoOptions->aBatches.push_back(batch(QStringLiteral("\"/p/three.cvl\""), {}));
    // An empty project name with a database name selects the way through the server. The project
    // opens, but module 2000 does not exist here.
    autoOptions->aBatches.push_back(batch(QString(), { { "2000", { "200" } } }));
    autoOptions->aBatches.back()._DatabaseName = QStringLiteral("okdb");
    autoOptions->aBatches.push_back(batch(QString(), {}));
    autoOptions->aBatches.back()._DatabaseName = QStringLiteral("baddb");

    {
        // Stored so that the end of the test can tell whether the run touched the user's geometry.
        vxSettings settings;
        settings.setValue(QStringLiteral("/geometry//app/x"), 77);
        settings.setValue(QStringLiteral("/geometry//app/width"), 4321);
    }
    // Built after the options are set, as the window has to know that it runs unattended. The
    // names it may open are filled in before it is shown, since showing it starts the run.
    auto window = std::make_unique<AutoWindow>();
    window->openable = QStringList { "/p/one.cvl", "/p/three.cvl", "okdb" };
    QStringList titles;
    // Notes the title while the task is working, because the number in it moves on with later
    // batches.
    module->fakeTask(100)->onRunBatch = [&](cvFakeTask &) { titles << window->windowTitle(); };
    window->showMinimized();

    // "Batch Ended" is the last line, so once it is there the log can be compared as a whole.
    QTRY_VERIFY(logMessages(logFile).contains(QStringLiteral("Batch Ended")));
    QCOMPARE(logMessages(logFile),
        (QStringList { "Batch Started", "Project Opened: /p/one.cvl", "Task not found: 999",
            "Module not found: abc", "No Tasks found to process!", "Failed to Open Project: /p/missing.cvl",
            "Stripped Quotes from Project Name: /p/three.cvl", "Project Opened: \"/p/three.cvl\"",
            "No Modules found to process!", "Server-based Project Opened: okdb", "Module not found: 2000",
            "Failed to Open Server-based Project: baddb", "Batch Ended" }));
    // The quoted name is tried as given first and, after that fails, once more without its quotes.
    // It therefore takes two attempts, which makes six for five batches.
    QCOMPARE(window->attempts,
        (QStringList { "/p/one.cvl", "/p/missing.cvl", "\"/p/three.cvl\"", "/p/three.cvl", "server:okdb",
            "server:baddb" }));
    // Task 100 ran once, in the first batch; the batch with the missing project names it too but
    // never gets that far. The option's name shows that the batch's options reached the task.
    QCOMPARE(module->fakeTask(100)->batches.size(), size_t(1));
    QCOMPARE(module->fakeTask(100)->batches.at(0).at(0)._Name, QStringLiteral("notify"));
    QCOMPARE(titles, (QStringList { "Corvelle [Working on 1 of 5 Batch Tasks]" }));
    // Three of the five projects opened: one, three and okdb. Those that failed to open did not
    // raise the number, so the title ends at 3 of 5.
    QCOMPARE(window->batchNumber(), 3);
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvelle [Working on 3 of 5 Batch Tasks]"));
    // The last step closes the window; its place and layout are the user's
    // window's, which an unattended run leaves as they were.
    QTRY_VERIFY(!window->isVisible());
    vxSettings settings;
    QCOMPARE(settings.value(QStringLiteral("/geometry//app/x")).toInt(), 77);
    QCOMPARE(settings.value(QStringLiteral("/geometry//app/width")).toInt(), 4321);
    // Neither the layout nor the y value was stored before the run, so finding them now would mean
    // that closing the window had written them.
    QVERIFY(!settings.contains(QStringLiteral("/geometry//app/dockWindows")));
    QVERIFY(!settings.contains(QStringLiteral("/geometry//app/y")));
}

// Closes the window while the run is waiting inside its first batch. The run must end early and in
// order, with its final log line, and must start neither the waiting task nor the second batch.
void tst_MainWindow::autoModeStopsWhenClosed()
{
    cvFakeModule *module = nullptr;
    vxMainWindow::setModuleFactories(
        { { nullptr, [&module](vxMainWindow *window) -> ivxModule * {
               module = new cvFakeModule(window, 1000, QStringLiteral("Website Ranking"),
                   QStringLiteral("&Website Ranking"), Qt::white, { { 100, "Domains", "Domains", "", "" } });
               return module;
           } } });

    const QString logFile = _temp.filePath(QStringLiteral("stop.log"));
    QFile::remove(logFile);
    vxEventLog log(logFile);
    autoLog = &log;
    auto restoreLog = qScopeGuard([] { autoLog = debugLog; });

    autoOptions = new aAutoOptions;
    // The delay of 60 is far longer than the test allows, so the run is certain to be waiting when
    // the window closes.
    autoOptions->aBatches.push_back(batch(QStringLiteral("/p/one.cvl"), { { "1000", { "100" } } }, 60));
    autoOptions->aBatches.push_back(batch(QStringLiteral("/p/one.cvl"), { { "1000", { "100" } } }));

    auto window = std::make_unique<AutoWindow>();
    window->openable = QStringList { "/p/one.cvl" };
    window->show();
    QElapsedTimer timer;
    timer.start();
    // The timer is tied to the window, so it cannot fire after the window has been destroyed.
    QTimer::singleShot(300, window.get(), [&] { window->close(); });
    QTRY_VERIFY(logMessages(logFile).contains(QStringLiteral("Batch Ended")));
    // Half a minute is less than the delay, so passing proves that the wait was broken off and had
    // not simply run out.
    QVERIFY(timer.elapsed() < 30000);
    // The project was opened before the delay began, so that line is present; the same project of
    // the second batch would have added another.
    QCOMPARE(
        logMessages(logFile), (QStringList { "Batch Started", "Project Opened: /p/one.cvl", "Batch Ended" }));
    QVERIFY(module->fakeTask(100)->batches.empty());
}

// Rows give the shortest and the longest time allowed. The lower limit shows that waiting takes
// place, and the upper one is generous where a wait is expected, so that a slow machine does not
// fail.
void tst_MainWindow::waits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("minimumMs");
    QTest::addColumn<int>("maximumMs");

    const QTime now = QTime::currentTime();
    QTest::newRow("time unreadable") << "time"
                                     << "25:99:00" << 0 << 900;
    QTest::newRow("time empty") << "time"
                                << "" << 0 << 900;
    // Times wrap at midnight: one hour before 00:30 is 23:30, which would lie ahead and mean a
    // long wait. The row is left out then.
    if (now.hour() >= 1)
        QTest::newRow("time one hour ago") << "time" << now.addSecs(-3600).toString(Qt::TextDate) << 0 << 900;
    // Two seconds after 23:59:59 would be 00:00:01, a time already past today. The row is
    // therefore skipped in the last minute of the day.
    if (now < QTime(23, 59, 0))
        QTest::newRow("time in two seconds")
            << "time" << now.addSecs(2).toString(Qt::TextDate) << 900 << 20000;
    QTest::newRow("no seconds") << "seconds"
                                << "0" << 0 << 900;
    QTest::newRow("negative seconds") << "seconds"
                                      << "-3" << 0 << 900;
    // Timers may fire a little early, so 1900 is accepted for two seconds. The row for a clock
    // time allows even less, as its text drops the fraction of a second: 10:00:00.9 plus 2 is
    // written as 10:00:02, only 1.1 seconds away.
    QTest::newRow("two seconds") << "seconds"
                                 << "2" << 1900 << 20000;
}

void tst_MainWindow::waits()
{
    QFETCH(QString, kind);
    QFETCH(QString, argument);
    QFETCH(int, minimumMs);
    QFETCH(int, maximumMs);

    // Built before the clock starts, so the time its construction takes is not counted as waiting.
    auto window = makeWindow();
    QElapsedTimer timer;
    timer.start();
    if (kind == QLatin1String("time"))
        window->waitUntilTime(argument);
    else
        window->waitSeconds(argument.toInt());
    // The measured time is passed as the message, so a failure shows by how much the limit was
    // missed.
    QVERIFY2(timer.elapsed() >= minimumMs, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(timer.elapsed() <= maximumMs, qPrintable(QString::number(timer.elapsed())));
}

// Provides the application object and runs the private slots. The moc output has to be included
// below, since the test class is declared in this source file and not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
