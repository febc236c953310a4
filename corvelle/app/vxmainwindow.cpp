/*
 * Builds the main window step by step, then starts the work that the batch options, a service
 * request or the command line ask for. Modules come from registered factories and their tasks are
 * found by id in maps; choosing a task runs through its action to taskClicked, which changes the
 * caption, the help page and the visible page of the stack. A zero timer runs startApplication
 * once construction is over. Closing the window sets one stop flag, which the batch loops and
 * their waits test, and saves the place and dock layout that the next start reads back.
 */
#include "vxmainwindow.h"

#include <optional>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QWhatsThis>

#include "aanswer.h"
#include "aautooptions.h"
#include "cvversion.h"
#include "ivxmodule.h"
#include "rrequest.h"
#include "vxbrowser.h"
#include "vxcachetools.h"
#include "vxcommandline.h"
#include "vxdocklayout.h"
#include "vxfileversion.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxhelp.h"
#include "vxhttprequestheader.h"
#include "vximages.h"
#include "vxlog.h"
#include "vxmainwindowkeys.h"
#include "vxuserkeys.h"
#include "vxmrumanager.h"
#include "vxprogram.h"
#include "vxquickhelp.h"
#include "vxreportkeys.h"
#include "vxreportmanager.h"
#include "vxservicerun.h"
#include "vxsettings.h"
#include "vxsqlsession.h"
#include "vxstartup.h"
#include "vxsplashscreen.h"
#include "vxtaskwindow.h"
#include "vxtoolboxaction.h"
#include "vxaboutdialog.h"
#include "vxcodectranslatorbase.h"
#include "vxemailsetup.h"
#include "vxpreferencesdialog.h"
#include "vxpreferenceskeys.h"
#include "vxupdatecheck.h"
#include "vxwelcomedialog.h"
#include "vxwindowplace.h"


namespace {

// Both translators belong to the application object and outlive the window. They are made once by
// installTranslators and reloaded in place afterwards.
QTranslator *qtTranslator = nullptr;
QTranslator *qdTranslator = nullptr;

// The list lives inside the function, so it is constructed on first use and may be filled before
// other static objects of the program are ready.
std::vector<vxMainWindow::ModuleFactory> &moduleFactories()
{
    static std::vector<vxMainWindow::ModuleFactory> factories;
    return factories;
}

// Copied into _unseen when a window is constructed. A later change through setUnseen affects only
// windows built after it.
bool unseenWindow = false;

// Geometry keys whose defaults come from the screen; written with these.
const vxSettingKey<int> xKey { "/geometry", "/app/x", 0 };
const vxSettingKey<int> yKey { "/geometry", "/app/y", 0 };
const vxSettingKey<int> widthKey { "/geometry", "/app/width", 0 };
const vxSettingKey<int> heightKey { "/geometry", "/app/height", 0 };

// The smallest stored size taken; also how much of a window whose size is
// not known yet is kept inside the screen.
constexpr int kMinVisible = 100;

// A stored number, or nothing when none is stored or it is not a number.
std::optional<int> storedInt(const QSettings &settings, const vxSettingKey<int> &key)
{
    // Tells "nothing stored" from a stored 0, which a plain default could not do. The text " 12 "
    // gives 12, "0" gives 0, while "abc" or an empty text gives nothing.
    const QVariant stored = settings.value(key.path());
    bool ok = false;
    const int value = stored.isValid() ? stored.toString().trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Longest start delay of a batch, in seconds.
constexpr int kMaxStartDelay = 24 * 60 * 60;

} // namespace

void installTranslators()
{
    // Only the first call creates and installs the pair, so a later locale change cannot install
    // them twice. Qt searches the translator installed last first, so a text found in both files
    // comes from qdTranslator.
    if (!qtTranslator) {
        qtTranslator = new QTranslator(QCoreApplication::instance());
        qdTranslator = new QTranslator(QCoreApplication::instance());
        QCoreApplication::installTranslator(qtTranslator);
        QCoreApplication::installTranslator(qdTranslator);
    }
    // Without the folders object there is no place to load from. On a first call the translators
    // then stay installed but empty, and a later call can still fill them.
    if (!folders)
        return;
    // A missing file only leaves the texts untranslated.
    (void)qtTranslator->load(folders->localeFileName(QStringLiteral("locale"), QStringLiteral("qt.qm")));
    (void)qdTranslator->load(folders->localeFileName(QStringLiteral("locale"), QStringLiteral("qd.qm")));
}

// An unseen window takes a shorter path than a shown one: it gets the shared actions and the task
// maps, but no menus, status bar or docks. Code that runs in both kinds of window must therefore
// test members such as _navigator and _projectLabel before it uses them.
vxMainWindow::vxMainWindow(QWidget *parent, const QString &name)
    : QMainWindow(parent)
    , _unseen(unseenWindow)
{
    setObjectName(name);
    setWindowTitle(tr("Corvelle"));
    // A mail without an SMTP server (a report's or a quick report's) asks for
    // one on the Preferences' e-mail page, saying why.
    const auto askForMailServer = [](QWidget *parent) {
        vxPreferencesDialog dialog(parent, QStringLiteral("preferences"), true,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog.askForMailServer();
        // Accepting the dialog is not enough: the caller hears true only if a server was entered.
        // A field holding nothing but spaces counts as empty.
        return dialog.exec() == QDialog::Accepted && !dialog.serverEdit->text().trimmed().isEmpty();
    };
    vxReportManager::setPreferencesDialog(askForMailServer);
    setEmailSetup(askForMailServer);

    initHelpSystem();
    // The task stack made here must exist before modules are created, because their windows are
    // added to it. The recent lists come next, since the File menu takes its two submenus from
    // their manager.
    initMainWindow();
    initRecentLists();
    if (_unseen) {
        // Of what shows, the run reaches only the shared actions and the
        // task lookups; the rest is never built.
        createFilePrintAction();
        // The same actions that initEditMenu would make, but placed in no menu or tool bar.
        createEditActions();
        createModules();
        // Does the part of createNavigatorPages that the lookups need: each task gets its map
        // entries and its action. The window is the parent of the actions here because there is no
        // navigator to own them.
        for (const auto &entry : _modulesById) {
            for (int i = 0; i < entry.second->taskCount(); ++i)
                registerTask(entry.second, i, this);
        }
    } else {
        // The order of these steps is binding. Each menu is added to the _menuBar set here, the
        // View menu must exist before the navigator puts its module submenus into it, and Quick
        // Start is docked below a Navigation dock that is already in place.
        initMenuBar();
        initStatusBar();
        initFileMenu();
        initEditMenu();
        initViewMenu();
        initToolsMenu();
        initHelpMenu();
        initNavigator();
        initQuickHelp();
    }
    // Also unseen: a stored layout that cannot be read is still reported.
    readSettings();
    splashMessage(QString());

    // Nobody works in the window of an unattended run: it builds only the
    // tasks its batches or its request name, behind an empty page.
    if (isAutoMode() || isServiceRun())
        _taskStack->addWidget(new QWidget(_taskStack));
    else if (vxToolBoxAction *action = actionByTaskId(100))
        action->clicked();

    if (splashScreen) {
        // finish() waits up to a second for this window to appear, and it is
        // shown only after construction.
        if (isVisible())
            splashScreen->finish(this);
        else
            splashScreen->close();
        delete splashScreen;
    }

    // The codec translator has no entry in the menus built here; this shortcut opens it.
    auto *encoder = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this);
    connect(encoder, &QShortcut::activated, this, &vxMainWindow::codecTranslator);

    // Fires when the event loop next runs, so the window is fully constructed and its creator has
    // had the chance to show it. Started directly, a batch or a modal dialog would run inside the
    // constructor.
    QTimer::singleShot(0, this, &vxMainWindow::startApplication);
}

vxMainWindow::~vxMainWindow()
{
    // Cleared as well as deleted, since other methods take a null manager to mean that there are
    // no recent lists to save.
    delete _mruManager;
    _mruManager = nullptr;

    // The modules go while this window is still whole, since their task
    // windows are its children and save their settings as they go.
    destroyModules();

    // The shared actions go with this window; nobody may reach them afterwards.
    for (QAction **shared : { &filePrintAction, &editCutAction, &editCopyAction, &editPasteAction,
             &editSelectAllAction, &editFindAction }) {
        // Only actions owned by this window are cleared. If another window has put its own actions
        // into the shared pointers since then, they stay usable.
        if (*shared && (*shared)->parent() == this)
            *shared = nullptr;
    }

    if (vxMainWindowKeys::emptyCache.value()) {
        const QString sweeper = findProgram(QStringLiteral("sweeper"));
        // Not waited for; a failed start is not reported. Started without a
        // copy of this process: a fork here would make every page the
        // teardown below writes fault in, at a cost growing with the project.
        if (!sweeper.isEmpty())
            startDetachedProgram(sweeper, QStringList());
    }
}

void vxMainWindow::setModuleFactories(std::vector<ModuleFactory> factories)
{
    // Replaces the whole list instead of adding to it. createModules reads the list during
    // construction, so this must be called before the window is made.
    moduleFactories() = std::move(factories);
}

void vxMainWindow::setUnseen(bool unseen)
{
    unseenWindow = unseen;
}

// An unknown id is not treated as an error in the three lookups by id. They write a debug line and
// return null, and callers decide what a missing entry means: runAutoMode logs it, taskClicked
// does nothing.
ivxModule *vxMainWindow::moduleById(int moduleId) const
{
    const auto it = _modulesById.find(moduleId);
    if (it != _modulesById.end())
        return it->second;
    qDebug().noquote() << QStringLiteral("Module with Module id of '%1' not found.").arg(moduleId);
    return nullptr;
}

ivxModule *vxMainWindow::moduleByTaskId(int taskId) const
{
    const auto it = _modulesByTaskId.find(taskId);
    if (it != _modulesByTaskId.end())
        return it->second;
    qDebug().noquote() << QStringLiteral("Module with Task id of '%1' not found.").arg(taskId);
    return nullptr;
}

vxToolBoxAction *vxMainWindow::actionByTaskId(int taskId) const
{
    const auto it = _actionsByTaskId.find(taskId);
    if (it != _actionsByTaskId.end())
        return it->second;
    qDebug().noquote() << QStringLiteral("Action with Task id of '%1' not found.").arg(taskId);
    return nullptr;
}

QString vxMainWindow::projectFilePath(const QString &folder, const QString &name)
{
    // The leading colons pick the free function. Without them the name would find this method and
    // it would call itself without end.
    return ::projectFilePath(folder, name);
}

QString vxMainWindow::whatsThisText(const QString &key)
{
    Q_UNUSED(key);
    return QString();
}

// Construction steps

void vxMainWindow::initHelpSystem()
{
    ::initHelpSystem();
}

void vxMainWindow::initMainWindow()
{
    splashMessage(tr("Initializing main window..."));

    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Verdana"));
    setFont(windowFont);

    _taskContainer = new QWidget(this);
    _taskContainer->setObjectName(QStringLiteral("container_for_tasks"));
    auto *layout = new QVBoxLayout(_taskContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    _taskCaption = new QLabel(_taskContainer);
    QFont captionFont = _taskCaption->font();
    captionFont.setBold(true);
    captionFont.setPixelSize(14);
    _taskCaption->setFont(captionFont);
    _taskCaption->setIndent(15);
    _taskCaption->setFixedHeight(30);
    _taskCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _taskCaption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _taskCaption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label does not paint its Window colour unless it is told to fill its background, so the
    // orange set below would not show without this.
    _taskCaption->setAutoFillBackground(true);
    QPalette captionPalette = _taskCaption->palette();
    captionPalette.setColor(QPalette::Window, QColor(248, 155, 108));
    captionPalette.setColor(QPalette::WindowText, Qt::white);
    _taskCaption->setPalette(captionPalette);

    _taskStack = new QStackedWidget(_taskContainer);
    _taskStack->setObjectName(QStringLiteral("widget_stack"));
    _taskStack->setFrameShape(QFrame::NoFrame);
    _taskStack->setAutoFillBackground(true);
    QPalette stackPalette = _taskStack->palette();
    // The stack's background role takes the colour of text fields, so an area that no task covers
    // looks like an empty page.
    stackPalette.setColor(QPalette::Window, stackPalette.color(QPalette::Base));
    _taskStack->setPalette(stackPalette);

    // Neither widget has a stretch factor. The caption has a fixed height of 30, so the remaining
    // height goes to the stack.
    layout->addWidget(_taskCaption, 0);
    layout->addWidget(_taskStack, 0);
    setCentralWidget(_taskContainer);

    // The title follows the project in shown and unseen windows alike. The status bar makes its
    // own connection in initStatusBar, which an unseen window does not reach.
    connect(this, &vxMainWindow::projectChanged, this, &vxMainWindow::updateApplicationTitle);
}

void vxMainWindow::initRecentLists()
{
    splashMessage(tr("Initializing recent file lists..."));
    // Its two menus become the File menu's recent submenus (initFileMenu).
    _mruManager = new vxMRUManager(this, QStringLiteral("mru"));
    connect(_mruManager, &vxMRUManager::openFileProject, this, &vxMainWindow::fileOpenProject);
    connect(_mruManager, &vxMRUManager::openServerProject, this, &vxMainWindow::fileOpenServerProject);
    connect(_mruManager, &vxMRUManager::openRecentProject, this, &vxMainWindow::openRecentProject);
}

void vxMainWindow::initMenuBar()
{
    splashMessage(tr("Initializing menu bar..."));
    _menuBar = menuBar();
}

void vxMainWindow::initStatusBar()
{
    splashMessage(tr("Initializing status bar..."));
    // Kept in a member because updateStatusBar later swaps its picture and tool tip. The values
    // set here describe the state before the first projectChanged.
    _projectLabel = new QLabel(statusBar());
    _projectLabel->setObjectName(QStringLiteral("project"));
    _projectLabel->setPixmap(loadPixmap(QStringLiteral("sb_none.png")));
    _projectLabel->setToolTip(QStringLiteral("No project is currently loaded"));
    statusBar()->addPermanentWidget(_projectLabel, 0);
    statusBar()->setSizeGripEnabled(true);
    connect(this, &vxMainWindow::projectChanged, this, &vxMainWindow::updateStatusBar);
}

// The texts arrive as plain pointers and are translated here at run time. Callers wrap them in
// QT_TR_NOOP so that the translation tools can find them; a text passed without it would not be
// collected.
QAction *vxMainWindow::newAction(const char *text, const char *menuText, const QString &icon,
    const QKeySequence &accel, const char *statusTip, const QString &whatsThisKey)
{
    // Qt 3's text serves tool buttons and tips; its menu text is Qt 6's text.
    auto *action = new QAction(this);
    action->setText(tr(menuText));
    action->setIconText(tr(text));
    action->setToolTip(tr(text));
    // An unseen window has nowhere to show a picture, so none is loaded for it. Everything else
    // about the action is set the same way in both kinds of window.
    if (!icon.isEmpty() && !_unseen)
        action->setIcon(loadIconSet(icon));
    // An empty key sequence means that the action has no shortcut, as with Exit or Preferences.
    if (!accel.isEmpty())
        action->setShortcut(accel);
    action->setStatusTip(tr(statusTip));
    action->setWhatsThis(whatsThisText(whatsThisKey));
    return action;
}

QString vxMainWindow::toolBarWhatsThis(const char *title) const
{
    // The shared paragraph is translated first, with its own placeholder filled with nothing, and
    // then goes into the %1 that each caller's title must carry.
    const QString paragraph
        = QCoreApplication::translate("vxMainWindow", toolbarWhatsThis.toUtf8().constData()).arg(QString());
    return tr(title).arg(paragraph);
}

void vxMainWindow::initFileMenu()
{
    splashMessage(tr("Initializing file menu..."));

    auto *bar = new QToolBar(tr("File"), this);
    bar->setObjectName(QStringLiteral("file"));
    bar->setWhatsThis(toolBarWhatsThis(QT_TR_NOOP("<b>The File Toolbar</b>%1")));
    addToolBar(Qt::TopToolBarArea, bar);

    auto *newButton = new QToolButton(bar);
    newButton->setObjectName(QStringLiteral("new_button"));
    newButton->setIcon(loadIconSet(QStringLiteral("filenew.png")));
    newButton->setText(tr("New"));
    newButton->setToolTip(tr("New"));
    auto *newMenu = new QMenu(newButton);
    newMenu->addAction(tr("New Project..."), this, &vxMainWindow::fileNewProject);
    newMenu->addAction(tr("New Server-based Project..."), this, &vxMainWindow::fileNewServerProject);
    newMenu->addSeparator();
    newMenu->addAction(tr("New Temporary Project (not saved)"), this, &vxMainWindow::fileNewTemporaryProject);
    newButton->setMenu(newMenu);
    // The arrow opens the menu at once; the button itself starts a file project.
    newButton->setPopupMode(QToolButton::MenuButtonPopup);
    // With MenuButtonPopup the main part of the button and its arrow act separately, so the plain
    // click needs its own connection. The arrow only opens the menu.
    connect(newButton, &QToolButton::clicked, this, &vxMainWindow::fileNewProject);
    bar->addWidget(newButton);

    auto *openButton = new QToolButton(bar);
    openButton->setObjectName(QStringLiteral("open_button"));
    openButton->setIcon(loadIconSet(QStringLiteral("fileopen.png")));
    openButton->setText(tr("Open"));
    openButton->setToolTip(tr("Open"));
    auto *openMenu = new QMenu(openButton);
    openMenu->addAction(tr("Open Project..."), this, &vxMainWindow::fileOpenProject);
    openMenu->addAction(tr("Open Server-based Project..."), this, &vxMainWindow::fileOpenServerProject);
    openButton->setMenu(openMenu);
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(openButton, &QToolButton::clicked, this, &vxMainWindow::fileOpenProject);
    bar->addWidget(openButton);

    bar->addSeparator();
    // One action serves the tool bar here and the menu further down, so enabling or disabling it
    // changes both at once. It has to be created before either of them takes it.
    createFilePrintAction();
    bar->addAction(filePrintAction);

    _fileMenu = new QMenu(tr("&File"), this);
    _fileMenu->setObjectName(QStringLiteral("file"));
    _menuBar->addMenu(_fileMenu);

    QAction *action = newAction(QT_TR_NOOP("New Project"), QT_TR_NOOP("&New Project..."),
        QStringLiteral("filenew.png"), QKeySequence(Qt::CTRL | Qt::Key_N),
        QT_TR_NOOP("Creates a new file based project"), QStringLiteral("File|New Project"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileNewProject);
    _fileMenu->addAction(action);

    action = newAction(QT_TR_NOOP("Open Project"), QT_TR_NOOP("&Open Project..."),
        QStringLiteral("fileopen.png"), QKeySequence(Qt::CTRL | Qt::Key_O),
        QT_TR_NOOP("Opens an existing file based project"), QStringLiteral("File|Open Project"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileOpenProject);
    _fileMenu->addAction(action);

    // Filled and rebuilt before each showing by the recent-projects manager.
    _recentFileMenu = _mruManager->fileMenu();
    _recentFileMenu->setTitle(tr("Open &Recent Project"));
    _fileMenu->addMenu(_recentFileMenu);
    _fileMenu->addSeparator();

    action = newAction(QT_TR_NOOP("New Server-based Project"), QT_TR_NOOP("New &Server-based Project..."),
        QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
        QT_TR_NOOP("Creates a new server-based project"), QStringLiteral("File|New Server-based Project"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileNewServerProject);
    _fileMenu->addAction(action);

    action = newAction(QT_TR_NOOP("Open Server-based Project"), QT_TR_NOOP("Open Ser&ver-based Project..."),
        QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
        QT_TR_NOOP("Opens an existing server-based project"),
        QStringLiteral("File|Open server-based Project"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileOpenServerProject);
    _fileMenu->addAction(action);

    _recentServerMenu = _mruManager->serverMenu();
    _recentServerMenu->setTitle(tr("Ope&n Recent Server-based Project"));
    _fileMenu->addMenu(_recentServerMenu);
    _fileMenu->addSeparator();

    action = newAction(QT_TR_NOOP("New Temporary Project"), QT_TR_NOOP("New &Temporary Project..."),
        QStringLiteral("filetemp.png"), QKeySequence(Qt::CTRL | Qt::Key_T),
        QT_TR_NOOP("Creates a new temporary project (not saved)"),
        QStringLiteral("File|New Temporary Project"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileNewTemporaryProject);
    _fileMenu->addAction(action);
    _fileMenu->addSeparator();

    action = newAction(QT_TR_NOOP("Close Project"), QT_TR_NOOP("&Close Project"), QString(),
        QKeySequence(Qt::CTRL | Qt::Key_F4), QT_TR_NOOP("Closes the open project"),
        QStringLiteral("File|Close Project"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileClose);
    _fileMenu->addAction(action);
    _fileMenu->addSeparator();

    _fileMenu->addAction(filePrintAction);
    _fileMenu->addSeparator();

    action = newAction(QT_TR_NOOP("Exit"), QT_TR_NOOP("E&xit"), QString(), QKeySequence(),
        QT_TR_NOOP("Closes the program"), QStringLiteral("File|Exit"));
    connect(action, &QAction::triggered, this, &vxMainWindow::fileExit);
    _fileMenu->addAction(action);

    connect(_fileMenu, &QMenu::aboutToShow, this, &vxMainWindow::updateFileMenu);
}

// Kept apart from initFileMenu so that an unseen window can have the action without a menu. It
// starts disabled, and no slot is connected to it here.
void vxMainWindow::createFilePrintAction()
{
    filePrintAction = newAction(QT_TR_NOOP("Print"), QT_TR_NOOP("&Print..."), QStringLiteral("fileprint.png"),
        QKeySequence(Qt::CTRL | Qt::Key_P), QT_TR_NOOP("Print the current document"),
        QStringLiteral("File|Print"));
    filePrintAction->setEnabled(false);
}

// Makes the five shared edit actions and nothing else, which lets the constructor use it for a
// window without menus. They start disabled and without a connected slot; a shown window then
// places them in the Edit menu, and the first three in the tool bar too.
void vxMainWindow::createEditActions()
{
    editCutAction = newAction(QT_TR_NOOP("Cut"), QT_TR_NOOP("Cu&t"), QStringLiteral("editcut.png"),
        QKeySequence(Qt::CTRL | Qt::Key_X), QT_TR_NOOP("Cuts the selection and moves it to the Clipboard"),
        QStringLiteral("Edit|Cut"));
    editCopyAction = newAction(QT_TR_NOOP("Copy"), QT_TR_NOOP("&Copy"), QStringLiteral("editcopy.png"),
        QKeySequence(Qt::CTRL | Qt::Key_C), QT_TR_NOOP("Copies the selection to the Clipboard"),
        QStringLiteral("Edit|Copy"));
    editPasteAction = newAction(QT_TR_NOOP("Paste"), QT_TR_NOOP("&Paste"), QStringLiteral("editpaste.png"),
        QKeySequence(Qt::CTRL | Qt::Key_V),
        QT_TR_NOOP("Inserts the Clipboard contents at the insertion point"), QStringLiteral("Edit|Paste"));
    editSelectAllAction = newAction(QT_TR_NOOP("Select All"), QT_TR_NOOP("Select &All"), QString(),
        QKeySequence(Qt::CTRL | Qt::Key_A),
        QT_TR_NOOP("Selects the entire contents of the current screen object"),
        QStringLiteral("Edit|Select All"));
    editFindAction = newAction(QT_TR_NOOP("Find"), QT_TR_NOOP("&Find..."), QStringLiteral("searchfind.png"),
        QKeySequence(Qt::CTRL | Qt::Key_F), QT_TR_NOOP("Finds the specified text"),
        QStringLiteral("Edit|Find"));
    for (QAction *shared :
        { editCutAction, editCopyAction, editPasteAction, editSelectAllAction, editFindAction })
        shared->setEnabled(false);
}

void vxMainWindow::initEditMenu()
{
    splashMessage(tr("Initializing edit menu..."));
    createEditActions();

    _editPreferencesAction = newAction(QT_TR_NOOP("Preferences"), QT_TR_NOOP("Prefere&nces..."),
        QStringLiteral("editpreferences.png"), QKeySequence(), QT_TR_NOOP("Edits application settings"),
        QStringLiteral("Edit|Preferences"));
    connect(_editPreferencesAction, &QAction::triggered, this, &vxMainWindow::editPreferences);

    auto *menu = new QMenu(tr("&Edit"), this);
    menu->setObjectName(QStringLiteral("Edit"));
    _menuBar->addMenu(menu);
    menu->addAction(editCutAction);
    menu->addAction(editCopyAction);
    menu->addAction(editPasteAction);
    menu->addSeparator();
    menu->addAction(editSelectAllAction);
    menu->addSeparator();
    menu->addAction(editFindAction);
    menu->addSeparator();
    menu->addAction(_editPreferencesAction);

    auto *bar = new QToolBar(tr("Edit"), this);
    bar->setObjectName(QStringLiteral("Edit"));
    bar->setWhatsThis(toolBarWhatsThis(QT_TR_NOOP("<b>The Edit Toolbar</b>%1")));
    addToolBar(Qt::TopToolBarArea, bar);
    bar->addAction(editCutAction);
    bar->addAction(editCopyAction);
    bar->addAction(editPasteAction);
}

void vxMainWindow::initViewMenu()
{
    splashMessage(tr("Initializing view menu..."));
    // The menu starts empty. createNavigatorPages adds one submenu for each module, so this step
    // has to run before initNavigator.
    _viewMenu = new QMenu(tr("&View"), this);
    _viewMenu->setObjectName(QStringLiteral("view"));
    _menuBar->addMenu(_viewMenu);
}

void vxMainWindow::initToolsMenu()
{
    splashMessage(tr("Initializing tools menu..."));
    auto *menu = new QMenu(tr("&Tools"), this);
    menu->setObjectName(QStringLiteral("tools"));
    _menuBar->addMenu(menu);

    QAction *action = newAction(QT_TR_NOOP("Delete Cookies"), QT_TR_NOOP("&Delete Cookies..."), QString(),
        QKeySequence(), QT_TR_NOOP("Delete all search engine cookies from the cookie folder"),
        QStringLiteral("Tools|Delete Cookies"));
    connect(action, &QAction::triggered, this, &vxMainWindow::toolsDeleteCookies);
    menu->addAction(action);

    action = newAction(QT_TR_NOOP("Delete Temporary Files"), QT_TR_NOOP("&Delete Temporary Files..."),
        QString(), QKeySequence(), QT_TR_NOOP("Delete all the temporary files from the cache folder"),
        QStringLiteral("Tools|Delete Cache"));
    connect(action, &QAction::triggered, this, &vxMainWindow::toolsDeleteCache);
    menu->addAction(action);
}

void vxMainWindow::initHelpMenu()
{
    splashMessage(tr("Initializing help menu..."));

    QAction *whatsThis = newAction(QT_TR_NOOP("What's This?"), QT_TR_NOOP("&What's This?"),
        QStringLiteral("helpwhatsthis.png"), QKeySequence(Qt::SHIFT | Qt::Key_F1),
        QT_TR_NOOP("Displays context sensitive help for the next object clicked"),
        QStringLiteral("Help|What's This?"));
    connect(whatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });

    auto *bar = new QToolBar(tr("Help"), this);
    bar->setObjectName(QStringLiteral("help"));
    bar->setWhatsThis(toolBarWhatsThis(QT_TR_NOOP("<b>The Help Toolbar</b>%1")));
    addToolBar(Qt::TopToolBarArea, bar);
    bar->addAction(whatsThis);

    auto *menu = new QMenu(tr("&Help"), this);
    menu->setObjectName(QStringLiteral("help"));
    _menuBar->addMenu(menu);

    QAction *action = newAction(QT_TR_NOOP("Help Topics"), QT_TR_NOOP("&Help Topics"), QString(),
        QKeySequence(Qt::Key_F1), QT_TR_NOOP("Displays the table of contents for the online help"),
        QStringLiteral("Help|Help Topics"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpTopics);
    menu->addAction(action);
    menu->addAction(whatsThis);
    menu->addSeparator();

    action
        = newAction(QT_TR_NOOP("Corvelle Online"), QT_TR_NOOP("Corvelle &Online"), QStringLiteral("home.png"),
            QKeySequence(), QT_TR_NOOP("Displays the product website in your default web browser"),
            QStringLiteral("Help|Corvelle Online"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpOnline);
    menu->addAction(action);

    action = newAction(QT_TR_NOOP("Corvelle Online Support Request"),
        QT_TR_NOOP("Corvelle Online &Support Request"), QString(), QKeySequence(),
        QT_TR_NOOP("Displays the support form in your default web browser"),
        QStringLiteral("Help|Corvelle Online Support Request"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpSupport);
    menu->addAction(action);

    action = newAction(QT_TR_NOOP("Audiovisual Learning Center"), QT_TR_NOOP("Audio&visual Learning Center"),
        QString(), QKeySequence(),
        QT_TR_NOOP("Displays the Audiovisual Learning Center in your default web browser"),
        QStringLiteral("Help|Audiovisual Learning Center"));
    // The one entry whose tool tip is not its text.
    action->setToolTip(tr("Audiovisual Learning Centerr"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpResource);
    menu->addAction(action);

    action = newAction(QT_TR_NOOP("Glimmerpost Weblog and Podcast"),
        QT_TR_NOOP("Glimmerpost Weblog and &Podcast"), QString(), QKeySequence(),
        QT_TR_NOOP("Displays the Glimmerpost blog in your default web browser"),
        QStringLiteral("Help|Glimmerpost Weblog and Podcast"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpGlimmerpost);
    menu->addAction(action);
    menu->addSeparator();

    action = newAction(QT_TR_NOOP("Check for Updates"), QT_TR_NOOP("&Check for Updates..."), QString(),
        QKeySequence(Qt::CTRL | Qt::Key_F12), QT_TR_NOOP("Checks online for product updates"),
        QStringLiteral("Help|Check for Updates"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpUpdates);
    menu->addAction(action);
    menu->addSeparator();

    action = newAction(QT_TR_NOOP("About Corvelle"), QT_TR_NOOP("&About Corvelle"), QString(), QKeySequence(),
        QT_TR_NOOP("Displays the program information and copyright"), QStringLiteral("Help|About Corvelle"));
    connect(action, &QAction::triggered, this, &vxMainWindow::helpAbout);
    menu->addAction(action);
}

void vxMainWindow::initNavigator()
{
    // The pages below are built from the module map, so the modules have to be in it first.
    createModules();

    splashMessage(tr("Initializing navigator..."));
    _navigationDock = new QDockWidget(tr("Navigation"), this);
    _navigationDock->setFeatures(
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    _navigationDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, _navigationDock);

    auto *frame = new QFrame(_navigationDock);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    _navigator = new QToolBox(frame);
    _navigator->setFrameShape(QFrame::NoFrame);
    QFont navigatorFont = _navigator->font();
    navigatorFont.setWeight(QFont::Black);
    _navigator->setFont(navigatorFont);
    _navigator->setWhatsThis(
        tr("Displays the list of Modules and Tasks available to the program. Click a Module "
           "name then a Task name to see that Task's window."));
    layout->addWidget(_navigator);
    _navigationDock->setWidget(frame);

    createNavigatorPages();
}

void vxMainWindow::createModules()
{
    // Takes each factory through the same steps: create, initialize, make the tasks, connect the
    // handler, enter in the map. Later code works from the map, so a module dropped on the way
    // leaves no page, menu or task behind.
    for (const ModuleFactory &factory : moduleFactories()) {
        if (factory.splashText)
            splashMessage(tr(factory.splashText));
        // A factory may lack a create function or return null. Both mean that the module is not
        // offered, and the loop goes on with the next one.
        ivxModule *module = factory.create ? factory.create(this) : nullptr;
        if (!module)
            continue;
        // A module that refuses to initialize is deleted at once, since it is not in the map yet
        // and destroyModules would not find it.
        if (!module->initialize(3, 1)) {
            delete module;
            continue;
        }
        // Must come before registerTask is called for this module, because that reads the task
        // count, ids and captions.
        module->createTasks();
        // A task window is built when first asked for; it joins the stack then.
        module->setTaskBuiltHandler([this](vxTaskWindow *window) { _taskStack->addWidget(window); });
        // Module ids must be unique. The map holds one module for an id, and it is also the list
        // from which destroyModules deletes.
        _modulesById[module->moduleId()] = module;
    }
    initEnginePacks();
}

void vxMainWindow::createNavigatorPages()
{
    // The map is sorted by key, so pages and View submenus appear in ascending module id, not in
    // the order of the factories.
    for (const auto &entry : _modulesById) {
        ivxModule *module = entry.second;
        const QString name = module->name();

        // A vertical tool bar serves as the page, because it makes a button for each action added
        // to it. It stays unmovable since it is a page of the tool box, not a bar of the window.
        auto *page = new QToolBar(tr(name.toUtf8().constData()), _navigator);
        page->setObjectName(name.toLower());
        page->setMovable(false);
        page->setOrientation(Qt::Vertical);
        page->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        page->setAutoFillBackground(true);
        QPalette pagePalette = page->palette();
        pagePalette.setColor(QPalette::Window, module->color());
        page->setPalette(pagePalette);

        // The page caption and submenu text are looked up in the "Navigator" context, while the
        // tool bar's title uses this class's own. A translation file needs the module name in both
        // contexts.
        const QString caption = QCoreApplication::translate("Navigator", name.toUtf8().constData());
        const QString menuText
            = QCoreApplication::translate("Navigator", module->menuText().toUtf8().constData());
        auto *submenu = new QMenu(menuText, this);
        _viewMenu->addMenu(submenu);

        for (int i = 0; i < module->taskCount(); ++i) {
            // The same action goes into the page and into the submenu, so both show one checked
            // state and both lead to taskClicked.
            vxToolBoxAction *action = registerTask(module, i, _navigator);
            action->setIcon(module->taskIconSetAt(i));
            page->addAction(action);
            // The button exists only after addAction, so it cannot be handed to the action any
            // earlier.
            action->addedTo(page->widgetForAction(action), page);
            submenu->addAction(action);
        }

        // Keeps the buttons at the top of the page.
        auto *stretch = new QWidget(page);
        stretch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        page->addWidget(stretch);

        _navigator->addItem(page, loadIconSet(QStringLiteral("blank_22x1.png")), caption);
    }

    // However narrow the default or a stored dock layout makes the navigator,
    // it keeps room for its widest task name ("SQL Project Browser" in bold).
    int widest = 0;
    for (int i = 0; i < _navigator->count(); ++i) {
        // The tool box puts each page into a scroll area: the page's parent is the viewport, and
        // the viewport's parent is the scroller. The checks below allow for a page without such
        // parents, which then adds no frame.
        QWidget *page = _navigator->widget(i);
        QWidget *viewport = page->parentWidget();
        int frame = 0;
        if (auto *scroller
            = qobject_cast<QAbstractScrollArea *>(viewport ? viewport->parentWidget() : nullptr))
            frame = 2 * scroller->frameWidth();
        // The page needs its own width plus the scroller's frame on both sides. A hint of 180 with
        // a frame 1 wide gives 180 + 2 = 182. The widest page decides for all of them.
        widest = std::max(widest, page->sizeHint().width() + frame);
    }
    // Without any module the loop leaves widest at 0, which sets no minimum.
    _navigator->setMinimumWidth(widest);
}

// Enters one task in both id maps and gives it an action. The parent decides who deletes the
// action: the navigator in a shown window, the window itself in an unseen one.
vxToolBoxAction *vxMainWindow::registerTask(ivxModule *module, int index, QObject *parent)
{
    const int id = module->taskIdAt(index);
    // Task ids share one number space across all modules. A second task with the same id would
    // take over this entry and the action's entry below.
    _modulesByTaskId[id] = module;
    auto *action = new vxToolBoxAction(id, module->taskCaptionAt(index), module->taskIconTextAt(index),
        QKeySequence(), parent, QString(), false);
    _actionsByTaskId[id] = action;
    // taskClicked marks the chosen task by checking its action, which works only on a checkable
    // one.
    action->setCheckable(true);
    action->setStatusTip(module->taskToolTipAt(index));
    // The signal is overloaded, so the variant that carries the task id has to be named. The
    // constructor calls the one without an argument to choose its first task.
    connect(action, qOverload<int>(&vxToolBoxAction::clicked), this, &vxMainWindow::taskClicked);
    // Catches a window that was built before this call. One built later reaches the stack through
    // the handler set in createModules.
    if (QWidget *taskWidget = module->builtTaskAt(index))
        _taskStack->addWidget(taskWidget);
    return action;
}

void vxMainWindow::initQuickHelp()
{
    splashMessage(tr("Initializing quick help system..."));
    _quickStartDock = new QDockWidget(tr("Quick Start"), this);
    _quickStartDock->setFeatures(
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Navigation already occupies the left area, so the vertical direction places Quick Start
    // below it.
    addDockWidget(Qt::LeftDockWidgetArea, _quickStartDock, Qt::Vertical);
    _quickHelp = new vxQuickHelp(_quickStartDock, QStringLiteral("quick_start_widget"));
    _quickStartDock->setWidget(_quickHelp);
    // Connected before the constructor chooses the first task, so the help page of that task is
    // shown as well.
    connect(this, &vxMainWindow::loadQuickHelp, _quickHelp, &vxQuickHelp::setSource);
}

// Geometry

QString vxMainWindow::defaultDockLayout()
{
    return QStringLiteral(
        "\n\n\nFile,Edit,Help,\n[File,0,0,-1,-1,1][Edit,0,0,-1,-1,1][Help,0,0,-1,-1,1]\n\n\n\n\n"
        "Navigation,Quick Start,\n[Navigation,0,0,180,290,1][Quick Start,0,0,180,400,1]\n");
}

// Works out the placement from the given screens and settings alone and changes no window.
// readSettings applies the result.
vxWindowPlacement vxMainWindow::windowPlacement(
    const QList<vxWindowPlace::Screen> &screens, const QSettings &settings)
{
    // With an empty screen list the null lookup of vxWindowPlace has to supply the area. The
    // defaults are worked out from this first screen even if the stored position lies on another
    // one.
    const vxWindowPlace::Screen primary = screens.isEmpty() ? vxWindowPlace::screen(nullptr) : screens.first();
    const int w = primary.available.width();
    const int h = primary.available.height();
    // The default is at most 1024 by 768 and centred. An available area of 1920 by 1040 gives x =
    // (1920 - 1024) / 2 = 448 and y = (1040 - 768) / 2 = 136. An area 1000 wide gives a width of
    // 1000 and x = 0.
    const int defaultWidth = qMin(w, 1024);
    const int defaultHeight = qMin(h, 768);
    const int defaultX = w > 1024 ? (w - 1024) / 2 : 0;
    const int defaultY = h > 768 ? (h - 768) / 2 : 0;

    // What is stored is counted in the pixels of the screen it was stored on,
    // whatever scale factor that start had; 0 or less stands for 0.
    const std::optional<int> storedX = storedInt(settings, xKey);
    const std::optional<int> storedY = storedInt(settings, yKey);
    const std::optional<int> storedWidth = storedInt(settings, widthKey);
    const std::optional<int> storedHeight = storedInt(settings, heightKey);
    // The point is used first to find the screen and then as the position on it. A missing or
    // negative coordinate counts as 0 in that search.
    const QPoint storedAt(qMax(storedX.value_or(0), 0), qMax(storedY.value_or(0), 0));
    // One stored coordinate is enough to search for its screen. The first screen is used only when
    // neither is stored.
    const vxWindowPlace::Screen screen
        = storedX || storedY ? vxWindowPlace::screenAt(screens, storedAt) : primary;
    const QRect area = screen.available;

    vxWindowPlacement placement;
    // Each of the four values falls back by itself. A stored x without a stored width, for
    // instance, keeps the place and takes the default width.
    const int x = storedX ? vxWindowPlace::fromStoredX(storedAt.x(), screen) : defaultX;
    const int y = storedY ? vxWindowPlace::fromStoredY(storedAt.y(), screen) : defaultY;
    const int width = storedWidth ? vxWindowPlace::fromStoredLength(*storedWidth, screen) : defaultWidth;
    const int height = storedHeight ? vxWindowPlace::fromStoredLength(*storedHeight, screen) : defaultHeight;
    // A window larger than the screen would hide its own edges.
    placement.size = QSize(qBound(qMin(kMinVisible, area.width()), width, qMax(area.width(), 0)),
        qBound(qMin(kMinVisible, area.height()), height, qMax(area.height(), 0)));
    placement.maximized = vxMainWindowKeys::maximized.value(settings);
    // True only if the first screen offers more than 1024 by 768 in both directions, since the
    // default equals the available size otherwise. An area of 1920 by 1040 passes; 1366 by 728
    // does not, because its height is 728 in both, and the toolkit then chooses the size.
    placement.applySize = w != defaultWidth && h != defaultHeight;
    // The whole window lies inside the screen. A size the toolkit chooses is
    // known only once the window shows (see showEvent); until then its
    // corner at least.
    const QSize inside = placement.applySize && !placement.maximized
        ? placement.size
        : QSize(qMin(kMinVisible, area.width()), qMin(kMinVisible, area.height()));
    // Fitting comes last because it needs the size decided above. The requested corner may move,
    // but the size in the placement does not change.
    placement.position = vxWindowPlace::fitted(QPoint(x, y), inside, area).topLeft();
    return placement;
}

// Must run after the tool bars and docks are built, because a stored layout can only arrange what
// exists. Position and layout are applied in any case, the size only under the conditions at the
// end.
void vxMainWindow::readSettings()
{
    splashMessage(tr("Initializing program settings..."));

    const vxSettings settings;
    const vxWindowPlacement placement = windowPlacement(vxWindowPlace::screens(), settings);
    move(placement.position);

    QString layout = vxMainWindowKeys::dockWindows.value(settings);
    // A stored text that does not mention the Quick Start dock, in whatever letter case, is
    // replaced as a whole. This is the quiet path for a first start; only a text that fails to
    // parse leads to the warning below.
    if (layout.isEmpty() || !layout.contains(QLatin1String("Quick Start"), Qt::CaseInsensitive))
        layout = defaultDockLayout();
    if (!vxDockLayout::fromText(this, layout)) {
        qWarning("The stored layout of the tool bars and docks cannot be read; the built-in layout is used.");
        vxDockLayout::fromText(this, defaultDockLayout());
    }

    // A maximized window gets its state and no explicit size. If neither branch applies, the
    // toolkit's own size stays, and showEvent corrects the place once that size is known.
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (placement.applySize)
        resize(placement.size);
}

void vxMainWindow::writeSettings()
{
    // The window of an unattended run is nobody's: the place and layout the
    // user left stay as they were.
    if (isAutoMode() || isServiceRun())
        return;
    vxSettings settings;
    // In the screen's own pixels: a start at another scale factor then finds
    // the window where, and as large as, it was left on the screen. The
    // frame's corner, as readSettings puts it back; the window system's,
    // which is current where the widget's idea of its frame may not be.
    const vxWindowPlace::Screen screen = vxWindowPlace::screen(this->screen());
    // There is no native window handle until the window has been created in the window system. The
    // widget's own position stands in for it until then.
    const QWindow *handle = windowHandle();
    const QPoint at = vxWindowPlace::toStored(handle ? handle->frameGeometry().topLeft() : pos(), screen);
    const QSize size = vxWindowPlace::toStored(this->size(), screen);
    xKey.setValue(settings, at.x());
    yKey.setValue(settings, at.y());
    widthKey.setValue(settings, size.width());
    heightKey.setValue(settings, size.height());
    vxMainWindowKeys::maximized.setValue(settings, isMaximized());
    vxMainWindowKeys::dockWindows.setValue(settings, vxDockLayout::toText(this));
    // Writes the values out now instead of at some later time, so that the status read next tells
    // whether they reached the file.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("The window settings could not be written to %s", qUtf8Printable(settings.fileName()));
}

// Title and status bar

void vxMainWindow::updateApplicationTitle()
{
    // Batch options take precedence over the project, so an unattended run shows its progress even
    // while a project is open.
    if (autoOptions) {
        // _batchNumber counts the batches whose project has opened, and the total counts the whole
        // list. With three batches of which the first fails to open, the second shows as 1 of 3.
        const int batches = int(autoOptions->aBatches.size());
        setWindowTitle(tr("Corvelle [Working on %1 of %2 Batch Tasks]").arg(_batchNumber).arg(batches));
    } else if (currentProject.isEmpty()) {
        setWindowTitle(tr("Corvelle"));
    } else {
        setWindowTitle(tr("%1 - Corvelle").arg(currentProject.title()));
    }
}

void vxMainWindow::updateStatusBar()
{
    // The label exists only after initStatusBar, which an unseen window skips.
    if (!_projectLabel)
        return;
    // The order of the tests decides the picture: no project, one held in memory, one in a file,
    // and what remains is server-based. Both lasting kinds show their database in the tool tip.
    if (currentProject.isEmpty()) {
        _projectLabel->setPixmap(loadPixmap(QStringLiteral("sb_none.png")));
        _projectLabel->setToolTip(tr("No project loaded"));
    } else if (currentProject.isTemporary()) {
        _projectLabel->setPixmap(loadPixmap(QStringLiteral("transaction_16x16.png")));
        _projectLabel->setToolTip(tr("Memory-based project loaded"));
    } else if (currentProject.isFile()) {
        _projectLabel->setPixmap(loadPixmap(QStringLiteral("category_16x16.png")));
        _projectLabel->setToolTip(currentProject.database());
    } else {
        _projectLabel->setPixmap(loadPixmap(QStringLiteral("database_16x16.png")));
        _projectLabel->setToolTip(currentProject.database());
    }
}

// Slots

void vxMainWindow::showWelcomeDialog()
{
    // The start and Close Project may both arm it while one waits in its
    // version check or its dialog: the later one is dropped.
    static bool showing = false;
    // Either condition means that a modal question may be open already, and a second one would
    // stack on top of it.
    if (showing || vxUpdateCheck::isRunning())
        return;
    // Never from inside a download's wait: the modal dialog would hold the
    // download (and the start-up or Preferences waiting for it) until closed.
    if (_downloads > 0) {
        // Unlike the case above, this request is remembered and not dropped.
        _welcomeDeferred = true;
        return;
    }
    showing = true;
    // The guard clears the flag on each return below. The flag is static and not a member, so
    // clearing it still works if the window was deleted in the meantime.
    const auto done = qScopeGuard([] { showing = false; });
    // The version check and the dialog both run event loops in which this window can be deleted.
    // After each of them self is tested before a member is touched.
    const QPointer<vxMainWindow> self(this);

    // With the preference off the check is skipped. A true result ends the visit here: the window
    // closes and no Welcome dialog follows.
    if (vxPrefKeys::checkVersion.value() && checkVersion(false)) {
        if (self)
            close();
        return;
    }
    if (!self)
        return;

    // The slots of the dialog's action codes 0 to 6, started by name once the dialog is gone.
    static const char *const actionSlots[] = { "fileNewProject", "fileNewServerProject", "fileNewTemporaryProject",
        "fileOpenProject", "fileOpenServerProject", "fileOpenRecentProject", "serverOpenRecentProject" };
    // The dialog is a child of the window, so it goes when the window goes. Held in a QPointer it
    // then reads as null, the action becomes -1 and the delete does nothing; a dialog on the stack
    // would be destroyed twice.
    QPointer<vxWelcomeDialog> dialog
        = new vxWelcomeDialog(this, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const int action = dialog ? dialog->_result : -1;
    delete dialog;
    if (!self)
        return;
    // Leaving the dialog without a choice closes the program's window. An accepted code picks its
    // slot by position, so 3 queues fileOpenProject, and a code outside 0 to 6 does nothing. The
    // names are resolved at run time, so a renamed slot has to be changed in the table too.
    if (!accepted)
        close();
    else if (action >= 0 && action < int(std::size(actionSlots)))
        QMetaObject::invokeMethod(this, actionSlots[action], Qt::QueuedConnection);
}

void vxMainWindow::codecTranslator()
{
    vxCodecTranslatorBase dialog(this, QStringLiteral("codec_translator"), true);
    dialog.exec();
}

void vxMainWindow::updateFileMenu() { }

void vxMainWindow::updateEditMenu() { }

void vxMainWindow::updateHelpMenu() { }

void vxMainWindow::fileImportSQLBackup() { }

void vxMainWindow::fileExportSQLBackup() { }

void vxMainWindow::fileExit()
{
    // Goes through closeEvent, so the menu entry and the end of a batch run save the window state
    // in the same way as the window's own close button.
    close();
}

void vxMainWindow::editPreferences()
{
    vxPreferencesDialog dialog(this, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.exec();
}

void vxMainWindow::toolsDeleteCookies()
{
    vxCacheTools::deleteCookies(this);
}

void vxMainWindow::toolsDeleteCache()
{
    vxCacheTools::deleteCache(this);
}

void vxMainWindow::toolsForceUpdate()
{
    vxCacheTools::forceUpdate(this);
}

void vxMainWindow::helpTopics()
{
    if (helpSystem)
        helpSystem->displayContents();
}

QString vxMainWindow::siteUrl(const QString &site, const QString &path) const
{
    // Trailing slashes are removed because each path passed in begins with one. A setting that
    // ends in two slashes, joined with "/audio-video/", still gets a single slash between the two.
    QString host = site.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // The browser is given web addresses only; a site set without a scheme is plain HTTP.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    return host + path;
}

void vxMainWindow::helpOnline()
{
    openUrl(siteUrl(vxMainWindowKeys::productSite.value(), QStringLiteral("/")));
}

void vxMainWindow::helpGlimmerpost()
{
    openUrl(siteUrl(vxMainWindowKeys::makerSite.value(), QStringLiteral("/glimmerpost/")));
}

void vxMainWindow::helpResource()
{
    openUrl(siteUrl(vxMainWindowKeys::productSite.value(), QStringLiteral("/audio-video/")));
}

void vxMainWindow::helpSupport()
{
    const QString fullName
        = vxUserKeys::lastName.value() + QStringLiteral(", ") + vxUserKeys::firstName.value();
    // Both values go in through one call of arg. Encoded text contains percent signs: "Last,
    // First" becomes "Last%2C%20First", and a second, chained call would take the "%2" in it for
    // its own placeholder. The encoding also keeps characters such as & from splitting the query.
    const QString path
        = QStringLiteral("/support/?full_name=%1&email_address=%2")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(fullName)),
                  QString::fromLatin1(QUrl::toPercentEncoding(vxUserKeys::email.value())));
    openUrl(siteUrl(vxMainWindowKeys::productSite.value(), path));
}

void vxMainWindow::helpUpdates()
{
    checkVersion(true);
}

bool vxMainWindow::checkVersion(bool interactive)
{
    return vxUpdateCheck::run(this, interactive);
}

void vxMainWindow::helpAbout()
{
    vxAboutDialog dialog(this, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.exec();
}

void vxMainWindow::lastOpenProject(vxProject *project)
{
    // Keeps a copy, so the caller's object may change or go away afterwards. Null leaves the
    // project kept before in place.
    if (project)
        _lastProject = *project;
}

void vxMainWindow::modifyRequestHeader(vxHttpRequestHeader &header)
{
    QStringList parts;
    for (int part = 0; part < 4; ++part)
        parts << mainProgramVersion(part);
    QString version = parts.join(QLatin1Char('.'));
    // The running program is corvelle; when its file cannot be read (a copy
    // elsewhere, a test) its own built-in version is the same text.
    if (parts.contains(QString()))
        version = QStringLiteral(CV_VERSION_FULL);
    header.setValue(QStringLiteral("Accept"), QStringLiteral("*/*"));
    header.setValue(QStringLiteral("user-agent"), QStringLiteral("Corvelle/") + version);
}

void vxMainWindow::destroyModules()
{
    // These two maps own nothing: the actions belong to their Qt parents and the modules are
    // deleted below. They are emptied first so that no lookup can return a module that is about to
    // go.
    _actionsByTaskId.clear();
    _modulesByTaskId.clear();
    std::map<int, ivxModule *> modules;
    // The member is empty before the first delete. A module or task window that asks for a module
    // while it is being destroyed gets null, not a pointer to one already deleted.
    modules.swap(_modulesById);
    for (const auto &entry : modules)
        delete entry.second;
}

// The single path by which a task comes to the front. Buttons, View menu entries and the
// constructor's first choice all arrive here through the action's signal.
void vxMainWindow::taskClicked(int taskId)
{
    ivxModule *module = moduleByTaskId(taskId);
    vxToolBoxAction *action = actionByTaskId(taskId);
    if (!module || !action)
        return;
    const QString moduleName = tr(module->name().toUtf8().constData());
    _taskCaption->setText(tr("%1 - %2").arg(moduleName, module->taskCaption(taskId).trimmed()));
    // Sent before the task's window is asked for, so the help page does not depend on whether
    // there is a window to show.
    emit loadQuickHelp(module->taskHelpFile(taskId));
    action->setChecked(true);
    // Asking for the widget builds it on first use, and the handler set in createModules adds it
    // to the stack during that call. Only then can it become the current page; a null result
    // leaves the former page in front.
    if (QWidget *page = module->taskWidget(taskId))
        _taskStack->setCurrentWidget(page);
    // However the task was chosen (View menu, a lookup, the start), the
    // navigator shows the module page that holds its button.
    if (_navigator) {
        // The page is the tool bar that holds the action, so searching the actions finds the
        // module's page without a further map.
        for (int i = 0; i < _navigator->count(); ++i) {
            if (_navigator->widget(i)->actions().contains(action)) {
                _navigator->setCurrentIndex(i);
                break;
            }
        }
    }
}

// Start of the application

void vxMainWindow::startApplication()
{
    // Its timer may fire in the same pass as the exit the engine-pack
    // start-up asked for.
    if (_terminating)
        return;
    // The order sets the priority: batches first, then a service request, then a service start
    // whose request could not be read, and last a normal start. Only the normal start opens
    // dialogs of its own.
    if (autoOptions) {
        runAutoMode();
    } else if (isServiceRun()) {
        // A request whose press release is at its default holds no job and ends with code 0.
        // Otherwise the job's own result becomes the exit code of the process.
        const int code = serviceRequest->rPressRelease.isDefault() ? 0 : doPressRelease();
        // The loop ends once this slot has returned.
        QCoreApplication::exit(code);
    } else if (cmdLine && cmdLine->isServiceMode()) {
        // The request file could not be read: no job runs, and nobody is
        // there to answer the Welcome dialog of a normal start.
        QCoreApplication::exit(0);
    } else {
        // Ahead of the dialogs that follow, which would cover it.
        sayIfSettingsAreNotSaved();
        // Mode 2 brings a project file on the command line, which is opened in place of the
        // Welcome dialog.
        if (cmdLine && cmdLine->mode() == 2)
            shellFileOpenProject(cmdLine->projectFile());
        else
            offerWelcomeDialog();
    }
    updateApplicationTitle();
}

// Returns true once the batch's project is open, and writes each outcome to the log. runAutoMode
// counts a false result as a failure and leaves out the tasks of that batch.
bool vxMainWindow::openBatchProject(const aBatch &batch)
{
    const QString &name = batch._ProjectName;
    // An empty project name marks a server-based batch, which is opened from its connection
    // fields.
    if (name.isEmpty()) {
        if (!openServerProject(batch._DatabaseDriver, batch._DatabaseName, batch._UserName, batch._Password,
                batch._HostName, batch._HostPort)) {
            autoLog->write(tr("Failed to Open Server-based Project: %1").arg(batch._DatabaseName));
            return false;
        }
        autoLog->write(tr("Server-based Project Opened: %1").arg(batch._DatabaseName));
        return true;
    }

    if (openFileProject(name)) {
        autoLog->write(tr("Project Opened: %1").arg(name));
        return true;
    }
    const bool quoted
        = name.size() >= 2 && (name.at(0) == QLatin1Char('\'') || name.at(0) == QLatin1Char('"'));
    if (!quoted) {
        autoLog->write(tr("Failed to Open Project: %1").arg(name));
        return false;
    }
    // The name is tried as given first, since a quote may belong to a real file name. Only after
    // that fails are the first and last characters dropped: 'demo' has 6 characters, so mid(1, 4)
    // leaves demo. The length test above keeps a lone quote out of this step.
    const QString stripped = name.mid(1, name.size() - 2);
    autoLog->write(tr("Stripped Quotes from Project Name: %1").arg(stripped));
    if (openFileProject(stripped)) {
        autoLog->write(tr("Project Opened: %1").arg(name));
        return true;
    }
    autoLog->write(tr("Failed to Open Project: %1").arg(stripped));
    return false;
}

void vxMainWindow::runAutoMode()
{
    // Nobody is there to give up on a server that went silent: its
    // connections wait no longer than a report may run.
    vxSqlSession::setStatementLimit(vxReportKeys::timeLimitSeconds());
    autoLog->write(tr("Batch Started"));
    // Waits here once for the whole run. The start delays further down apply to each batch
    // separately, after its project has opened.
    waitUntilTime(autoOptions->aBatches._StartTime);
    _batchNumber = 0;

    for (const aBatch &batch : autoOptions->aBatches) {
        // closeEvent sets this flag, possibly while a wait or a task of this loop is handling
        // events. It is tested at all three levels, so a closed window ends the run before the
        // next batch, module or task, not in the middle of one.
        if (_stopBatches)
            break;
        if (!openBatchProject(batch)) {
            // Its tasks never ran: a scheduler must not read that as done.
            noteBatchFailure();
            continue;
        }
        // Counted only after the project has opened, and before the delay, so the title already
        // names this batch while it waits.
        ++_batchNumber;
        updateApplicationTitle();
        // Nobody can stop an unattended wait: a delay is at most a day.
        waitSeconds(qBound(0, batch._StartDelay, kMaxStartDelay));

        if (batch.aModules.empty())
            autoLog->write(tr("No Modules found to process!"));
        for (const aModule &moduleEntry : batch.aModules) {
            if (_stopBatches)
                break;
            if (moduleEntry.aTasks.empty())
                autoLog->write(tr("No Tasks found to process!"));
            // Modules and tasks are named by their numeric ids. Text that is not a number turns
            // into 0 and is looked up as that id; if it is not found, the name as written goes to
            // the log and the loop moves on.
            ivxModule *module = moduleById(moduleEntry._Name.toInt());
            if (!module) {
                autoLog->write(tr("Module not found: %1").arg(moduleEntry._Name));
                continue;
            }
            for (const aTask &taskEntry : moduleEntry.aTasks) {
                if (_stopBatches)
                    break;
                vxTaskWindow *task = module->task(taskEntry._Name.toInt());
                if (!task) {
                    autoLog->write(tr("Task not found: %1").arg(taskEntry._Name));
                    continue;
                }
                task->runBatch(taskEntry.aOptions);
            }
        }
    }

    // A scheduler learns that the settings the run changed are lost: the
    // recent projects the batches opened are saved first.
    if (_mruManager)
        _mruManager->writeSettings();
    // Tested after the recent projects have been written, so that a failure of that last write is
    // still reported in this run.
    if (vxSettings::isSavingStopped()) {
        autoLog->write(tr("Settings Not Saved: %1").arg(vxSettings::whySavingStopped()));
        noteBatchFailure();
    }
    autoLog->write(tr("Batch Ended"));
    // A window closed during the run has already saved its state.
    if (!_stopBatches)
        QTimer::singleShot(0, this, &vxMainWindow::fileExit);
}

bool vxMainWindow::waitOneSecond()
{
    // Tested before the loop starts as well as after it, so a stop requested between two waits
    // does not cost another second.
    if (_stopBatches)
        return false;
    // A local loop instead of a sleep, so the window keeps repainting.
    QEventLoop loop;
    // Lets closeEvent end the wait early. The pointer is valid only while exec runs, because the
    // loop lives on the stack, so it is cleared straight afterwards.
    _waitLoop = &loop;
    // The loop is the receiver, so the pending timer dies with it when the wait was cut short.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    _waitLoop = nullptr;
    return !_stopBatches;
}

void vxMainWindow::waitUntilTime(const QString &time)
{
    // A text that is empty or not a time means no waiting. With a start at 22:00:00 and the clock
    // at 21:59:58 the loop takes about two turns; at 23:00:00 it takes none. The clock is read
    // again on each turn, so the start can be up to about a second late.
    const QTime until = QTime::fromString(time, Qt::TextDate);
    if (!until.isValid())
        return;
    // No waiting across midnight: a time already past starts at once.
    while (QTime::currentTime() < until) {
        if (!waitOneSecond())
            return;
    }
}

void vxMainWindow::waitSeconds(int seconds)
{
    // A count of 0 or less returns at once. runAutoMode limits the count to between 0 and 24 * 60
    // * 60 = 86400, so a delay of -5 becomes 0 and one of 90000 becomes 86400.
    for (int i = 0; i < seconds; ++i) {
        if (!waitOneSecond())
            return;
    }
}

int vxMainWindow::doPressRelease()
{
    // The service run reaches the window only through these callbacks. They capture this, which
    // holds because the run is created and finished within the last statement of this method.
    vxServiceRun::Host host;
    host.closeProject = [this] { closeProject(); };
    host.addTables = [this](vxProject &project) { return addTables(project); };
    host.projectCreated = [this] {
        if (_mruManager) {
            // Recorded before projectChanged is sent below, so the recent list is up to date when
            // the receivers of the signal run.
            _mruManager->addProject(&currentProject);
            // Saved at once, so that the run can say it ahead of the job.
            _mruManager->writeSettings();
        }
        emit projectChanged();
    };
    host.moduleByTaskId = [this](int taskId) { return moduleByTaskId(taskId); };
    // Without a command line the run gets an empty name for its answer file.
    const QString answerFile = cmdLine ? cmdLine->answerFile() : QString();
    // The request and the answer are dereferenced without a test. startApplication calls this only
    // for a service run, and both objects must have been set up by then.
    return vxServiceRun(*serviceRequest, *serviceAnswer, answerFile, std::move(host)).doPressRelease();
}

// Events

bool vxMainWindow::event(QEvent *event)
{
    // The translators are reloaded before the base class sees the event, so what it does in
    // response already finds the new texts.
    if (event->type() == QEvent::LocaleChange)
        installTranslators();
    return QMainWindow::event(event);
}

void vxMainWindow::customEvent(QEvent *event)
{
    // The numbers lie in the range Qt leaves to user events. Each of the three writes a row of 70
    // equal letters to the debug output as a visible mark; the cast lets the switch use numbers
    // that the enumeration has no names for.
    switch (int(event->type())) {
    case 2222:
        qDebug().noquote() << QString(70, QLatin1Char('X'));
        break;
    case 2223:
        qDebug().noquote() << QString(70, QLatin1Char('Y'));
        break;
    case 2224:
        qDebug().noquote() << QString(70, QLatin1Char('Z'));
        break;
    default:
        break;
    }
}

void vxMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only now is the size known that the toolkit gives a window whose
    // stored size is not applied (and the frame of the window system).
    if (!_keptOnScreen && !event->spontaneous()) {
        // Done once, at the first show that the program itself causes. Shows sent by the window
        // system, such as a restore from minimized, are left out, so a place the user chose later
        // is not corrected.
        _keptOnScreen = true;
        vxWindowPlace::keepOnScreen(this);
    }
}

void vxMainWindow::closeEvent(QCloseEvent *event)
{
    // Set before the wait loop is ended, so that waitOneSecond returns false and the batch loop
    // sees the stop as soon as it continues.
    _stopBatches = true;
    if (_waitLoop)
        _waitLoop->quit();
    // The project closes first and the window's state is saved after it, while the docks and the
    // native window still exist. The event is then accepted in any case, so nothing here can
    // refuse the close.
    closeProject();
    writeSettings();
    event->accept();
}
