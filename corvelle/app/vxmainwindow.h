#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include "vxglobals.h"
#include "vxproject.h"
#include "vxwindowplace.h"

class QAction;
class QDockWidget;
class QEventLoop;
class QLabel;
class QMenu;
class QMenuBar;
class QSettings;
class QStackedWidget;
class QToolBox;
class aBatch;
class ivxModule;
class vxHttpRequestHeader;
class vxMRUManager;
class vxQuickHelp;
class vxToolBoxAction;


// Where the main window is placed by readSettings, worked out from the
// screens and the stored geometry, in logical pixels.
struct vxWindowPlacement
{
    QPoint position;
    QSize size;
    bool applySize = false; // only on a screen wider than 1024 and higher than 768
    bool maximized = false;
};

// The one top-level window of corvelle: menus and tool bars, the navigator and
// Quick Start docks, the task area and the status bar. It keeps the registries
// through which the program finds a module by id, a module by task id and the
// navigator action of a task. After construction a zero-delay timer runs
// startApplication (normal, auto or service start).
class vxMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit vxMainWindow(QWidget *parent = nullptr, const QString &name = QStringLiteral("mainWindow"));
    ~vxMainWindow() override;

    // Null, with a debug message, when absent.
    ivxModule *moduleById(int moduleId) const;
    ivxModule *moduleByTaskId(int taskId) const;
    vxToolBoxAction *actionByTaskId(int taskId) const;

    // The new file project's absolute path with the ".cvl" extension; null for an empty name.
    static QString projectFilePath(const QString &folder, const QString &name);

    // The what's-this text of a menu entry key such as "File|New Project":
    // none for every key.
    static QString whatsThisText(const QString &key);

    // Waits, keeping the window alive, until the time of day "hh:mm:ss"
    // (returns at once for an unreadable or past time), or n seconds.
    void waitUntilTime(const QString &time);
    void waitSeconds(int seconds);

    // Runs the one service request; the service exit code.
    int doPressRelease();

    // The program update check; true only when the user chose to install the
    // update. interactive: also say when the program is up to date.
    bool checkVersion(bool interactive);

    // Projects of the auto mode. A later project takes the place of the open
    // one. False when the project could not be opened.
    virtual bool openFileProject(const QString &fileName);
    virtual bool openServerProject(const QString &driver, const QString &database, const QString &user,
        const QString &password, const QString &host, const QString &port);
    // Closes the open project, if any.
    virtual void closeProject();

    // The project life cycle. createFileProject opens (and so creates) an
    // SQLite file as the new project, without tables; the import entry points
    // turn an old-version (.rkp) or an outside tool's (.gml) project file into
    // a new file project. checkFileAccess: the file exists and may be read
    // and written (else an "Access Denied" box).
    bool createFileProject(const QString &fileName);
    bool openOldVersionProject(const QString &fileName);
    bool openGbpProject(const QString &fileName);
    bool checkFileAccess(const QString &fileName);
    // The importers of the two kinds, into the open new project, inside the
    // shared progress dialog; false when the import failed or was cancelled
    // (wqImportProject then leaves why it failed in _importFailure).
    bool wqImportProject(const QString &fileName);
    bool gbpImportProject(const QString &fileName);

    // Every module's share of a new or an opened project, in one transaction
    // on the project connection; on failure or cancel everything is rolled
    // back, the connection removed and project cleared. closeTables tells
    // every module that the project closes.
    bool addTables(vxProject &project);
    bool openTables(vxProject &project);
    void closeTables(vxProject &project);

    // The engine-pack start-up (refresh once a day, merge into engineFile)
    // and the download of one pack: 0 written, 1 the pack file cannot be
    // written, 2 the download failed or brought no pack.
    void initEnginePacks();
    int downloadEnginePack(const QString &pack);

    // The recent-projects manager; null before initRecentLists.
    vxMRUManager *mruManager() const { return _mruManager; }
    // displayText of a recent entry; null without a manager or outside the list.
    QString recentFileProjectText(int position) const;
    QString recentServerProjectText(int position) const;

    int batchNumber() const { return _batchNumber; }
    vxProject lastProject() const { return _lastProject; }

    // How the modules come into being: each factory builds one module with
    // this window, after its splash text was shown. createModules runs them
    // in order. Set before the window is built.
    struct ModuleFactory
    {
        const char *splashText; // translated in the context vxMainWindow
        std::function<ivxModule *(vxMainWindow *)> create;
    };
    static void setModuleFactories(std::vector<ModuleFactory> factories);
    // Set before the window is built when nobody can ever see it (an
    // unattended run without a display): it then builds no menus, tool bars,
    // docks or status bar, only the shared actions, the task lookups and the
    // task area that the runs reach.
    static void setUnseen(bool unseen);

    // The placement rules of readSettings; settings must be at its root
    // group. screens: the primary screen first.
    static vxWindowPlacement windowPlacement(
        const QList<vxWindowPlace::Screen> &screens, const QSettings &settings);
    // The dock layout used when none is stored, or the stored one lacks Quick Start.
    static QString defaultDockLayout();

signals:
    void loadQuickHelp(const QString &helpFile);
    void projectChanged();

public slots:
    void showWelcomeDialog();
    void codecTranslator();
    void updateStatusBar();
    void updateApplicationTitle();
    void updateFileMenu();
    void updateEditMenu();
    void updateHelpMenu();
    void fileNewProject();
    void fileNewServerProject();
    void fileNewTemporaryProject();
    void fileOpenProject();
    void shellFileOpenProject(const QString &fileName);
    void fileOpenServerProject();
    void fileOpenRecentProject();
    void serverOpenRecentProject();
    void fileImportSQLBackup();
    void fileExportSQLBackup();
    void fileClose();
    void fileExit();
    void editPreferences();
    void toolsDeleteCookies();
    void toolsDeleteCache();
    void toolsForceUpdate();
    void helpTopics();
    void helpOnline();
    void helpGlimmerpost();
    void helpResource();
    void helpSupport();
    void helpUpdates();
    void helpAbout();
    void openRecentProject(vxProject *project);
    void lastOpenProject(vxProject *project);
    void modifyRequestHeader(vxHttpRequestHeader &header);
    // Deletes every module (the window's destructor calls it).
    void destroyModules();
    void taskClicked(int taskId);
    void startApplication();

protected:
    // Arms a zero-delay timer for showWelcomeDialog, which then runs after
    // the current slot has returned.
    virtual void offerWelcomeDialog();
    bool event(QEvent *event) override;
    void customEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initHelpSystem();
    void initMainWindow();
    void initRecentLists();
    void initMenuBar();
    void initStatusBar();
    void initFileMenu();
    void initEditMenu();
    void initViewMenu();
    void initToolsMenu();
    void initHelpMenu();
    void initNavigator();
    void createModules();
    void createNavigatorPages();
    void initQuickHelp();
    // The shared actions that task windows enable and connect.
    void createFilePrintAction();
    void createEditActions();
    // The lookups of one task: its module, and its action, made with parent.
    vxToolBoxAction *registerTask(ivxModule *module, int index, QObject *parent);
    void readSettings();
    void writeSettings();

    // New (open false) or Open Server-based Project from its dialog; leaves
    // currentProject empty when cancelled or failed.
    void serverProjectFromDialog(bool open);
    // Connects currentProject (a file or a server project) and opens its
    // tables; on success it is recorded and projectChanged emitted.
    bool openCurrentProject(bool server);
    // Every module's add (or open) share, in ascending module id, with its
    // progress text: the module that failed, or null. cancelled: the
    // progress dialog's Cancel stopped the walk first.
    const ivxModule *runModuleTables(bool add, bool &cancelled);
    // A new project file beside fileName, filled by importer (the
    // openOldVersionProject and openGbpProject entry points).
    bool importIntoNewProject(const QString &fileName, bool (vxMainWindow::*importer)(const QString &));
    // File > Open and a project file on the command line: a project file is
    // opened, an old one (.rkp) or an outside tool's (.gml) imported.
    bool openChosenFile(const QString &fileName);

    void runAutoMode();
    bool openBatchProject(const aBatch &batch);
    // One second of the waits; false when the auto run was stopped.
    bool waitOneSecond();

    QAction *newAction(const char *text, const char *menuText, const QString &icon, const QKeySequence &accel,
        const char *statusTip, const QString &whatsThisKey);
    QString toolBarWhatsThis(const char *title) const;
    QString siteUrl(const QString &site, const QString &path) const;

    const bool _unseen;
    vxProject _lastProject;
    vxMRUManager *_mruManager = nullptr; // the recent-projects manager, once it exists
    QLabel *_taskCaption = nullptr;
    QStackedWidget *_taskStack = nullptr;
    QWidget *_taskContainer = nullptr;
    QLabel *_projectLabel = nullptr;
    std::map<int, ivxModule *> _modulesById;
    std::map<int, ivxModule *> _modulesByTaskId;
    std::map<int, vxToolBoxAction *> _actionsByTaskId;
    QMenuBar *_menuBar = nullptr;
    int _batchNumber = 0;

    QMenu *_fileMenu = nullptr;
    QMenu *_recentFileMenu = nullptr;
    QMenu *_recentServerMenu = nullptr;
    QMenu *_viewMenu = nullptr;
    QAction *_editPreferencesAction = nullptr;
    QToolBox *_navigator = nullptr;
    QDockWidget *_navigationDock = nullptr;
    QDockWidget *_quickStartDock = nullptr;
    vxQuickHelp *_quickHelp = nullptr;

    // The first showing has kept the window inside the screen.
    bool _keptOnScreen = false;
    // Set by closeEvent so a running auto mode stops after its current step.
    bool _stopBatches = false;
    // Engine-pack downloads waiting for their reply in a local event loop; a
    // Welcome dialog due meanwhile waits until the last one is done.
    int _downloads = 0;
    bool _welcomeDeferred = false;
    // The start-up found no engine and asked the program to end: nothing of
    // the start (batches, service request, Welcome) runs any more.
    bool _terminating = false;
    QPointer<QEventLoop> _waitLoop;
    // Why the last old-project import failed, for its message; empty when
    // the importer says nothing more.
    QString _importFailure;
};

// Loads "qt.qm" and "qd.qm" of the current locale from the locale folder into
// the two process-wide translators, creating and installing them on the first
// call. A missing file leaves its texts untranslated.
void installTranslators();
