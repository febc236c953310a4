/*
 * Qt Test cases that drive the Welcome dialog in two ways: built directly, to check its geometry,
 * recent-project state, buttons and keys, and opened through the main window's showWelcomeDialog,
 * to check which project slot runs afterwards. Before each test init resets the settings, points
 * the product site at a local server and answers message boxes with _answer. Tests that need a
 * main window take it from makeWindow, which waits until the start's own dialog has been closed.
 * One action code from 0 to 6 links buttonOf, kSlots, kShortcuts and the dialog's _result.
 * showWelcomeDialog blocks while its dialog is open, so a whenShown watcher has to be set up
 * before the call.
 */
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "cvtesthttpserver.h"
#include "cvversion.h"
#include "cvwelcomecloser.h"
#include "vxaboutdialog.h"
#include "vxbrowser.h"
#include "vxfolders.h"
#include "vxhelp.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmrumanager.h"
#include "vxproject.h"
#include "vxsettings.h"
#include "vxwelcomedialog.h"

namespace {

// The main window with its project slots replaced: they only record that they
// ran. showWelcomeDialog starts them by name, so these are the ones it reaches.
class RecordingWindow : public vxMainWindow
{
    Q_OBJECT

public:
    // Slot names in call order. makeWindow empties the list, so a test sees only what its own
    // dialog started.
    QStringList started;

public slots:
    // These are slots of a class with its own Q_OBJECT, so a lookup by name finds them before the
    // base's slots of the same name, virtual or not. Each recorded string must match its kSlots
    // entry, because mainWindowActions compares the two.
    void fileNewProject() { started << QStringLiteral("fileNewProject"); }
    void fileNewServerProject() { started << QStringLiteral("fileNewServerProject"); }
    void fileNewTemporaryProject() { started << QStringLiteral("fileNewTemporaryProject"); }
    void fileOpenProject() { started << QStringLiteral("fileOpenProject"); }
    void fileOpenServerProject() { started << QStringLiteral("fileOpenServerProject"); }
    void fileOpenRecentProject() { started << QStringLiteral("fileOpenRecentProject"); }
    void serverOpenRecentProject() { started << QStringLiteral("serverOpenRecentProject"); }
};

// Takes the place of the global helpSystem in helpAndAbout. It reports success for each request
// without opening a viewer and notes only the context numbers.
class RecordingHelp : public vxHelp
{
public:
    QList<quint32> contexts;
    void setHelpFile(const QString &) override { }
    QString helpFile() const override { return QStringLiteral("qd.chm"); }
    bool displayContext(quint32 context) override
    {
        contexts << context;
        return true;
    }
    bool displayContents() override { return true; }
    bool displaySearch() override { return true; }
    bool displayIndex(const QString &) override { return true; }
};

// Runs action once on the modal dialog of type T when it shows, while the
// returned watcher lives.
template <typename T> std::unique_ptr<QTimer> whenShown(const std::function<void(T *)> &action)
{
    // The lambda keeps a raw pointer to the timer, which is also the context object of the
    // connection, so deleting the timer ends both together. The caller has to hold the result in a
    // variable: a discarded one would end the polling at once.
    auto poll = std::make_unique<QTimer>();
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // The cast gives null when no modal widget is open or the active one is of another type,
        // and the poll then simply goes on.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the action runs: an action may start an event loop of its own, and
            // another tick in there would run it a second time.
            timer->stop();
            action(dialog);
        }
    });
    // The ticks arrive through the modal dialog's own event loop, which is how the action can run
    // while the test is still blocked in the call that opened the dialog.
    timer->start(20);
    return poll;
}

// The array order is the action code: 2 gives newTemporaryButton, which goes with
// "fileNewTemporaryProject" in kSlots and Ctrl+T in kShortcuts. The index is not checked, so
// callers pass 0 to 6 only; mainWindowActions handles its -1 row before calling this.
QToolButton *buttonOf(vxWelcomeBase *dialog, int code)
{
    QToolButton *buttons[] = { dialog->newProjectButton, dialog->newServerButton, dialog->newTemporaryButton,
        dialog->openProjectButton, dialog->openServerButton, dialog->openLastButton,
        dialog->openLastServerProject };
    return buttons[code];
}

// Indexed by action code. The names serve both as test row names and as the values expected in
// RecordingWindow::started.
const char *const kSlots[] = { "fileNewProject", "fileNewServerProject", "fileNewTemporaryProject",
    "fileOpenProject", "fileOpenServerProject", "fileOpenRecentProject", "serverOpenRecentProject" };

// Indexed by action code as well. emptyLists uses entries 5 and 6 directly, the two "open last"
// shortcuts, so a change of order must be carried over there.
const QKeySequence kShortcuts[] = { QKeySequence(Qt::CTRL | Qt::Key_N),
    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_T),
    QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
    QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L) };

// CustomizeWindowHint turns off the default title bar hints, leaving just the title asked for,
// with no system menu.
Qt::WindowFlags welcomeFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data supplies
// the rows for the test of the same name, and init and cleanup run around each single row.
class tst_WelcomeDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void emptyLists();
    void recentEntries_data();
    void recentEntries();
    void projectButtons_data();
    void projectButtons();
    void helpAndAbout();
    void exitAndEscape();
    void mainWindowActions_data();
    void mainWindowActions();
    void rejectEndsProgram();
    void checkBeforeDialog_data();
    void checkBeforeDialog();

private:
    std::unique_ptr<RecordingWindow> makeWindow();
    void addRecent(RecordingWindow *window, bool file, bool server);

    std::unique_ptr<vxFolders> _folders;
    // Supplies the path of Rankings.cvl. The tests use only the path and do not create the file
    // themselves.
    QTemporaryDir _temp;
    cvTestHttpServer _server;
    // Set only while makeWindow waits for the start's dialog. If that wait fails it is still set,
    // and cleanup drops it.
    std::unique_ptr<cvWelcomeCloser> _closer;
    // Message boxes requested since init, in order. checkBeforeDialog counts them.
    QList<vxMessageRequest> _boxes;
    // Returned for each message box. The responder reads it at the time of the call, so a test can
    // change it after init has run.
    int _answer = 0;
};

void tst_WelcomeDialog::initTestCase()
{
    QVERIFY(_temp.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    // The main window's start needs an engine catalogue.
    const QString pack = _folders->dataFilePath(QStringLiteral("natural.epk"));
    // The copy is tried only when the pack is missing, because QFile::copy never overwrites and
    // returns false for an existing target, which would fail a repeated run.
    QVERIFY(QFile::exists(pack) || QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), pack));
    QVERIFY(_server.start());
    // A browser that opens nothing.
    qputenv("BROWSER", "true");
    // The order matters: BROWSER has to hold its new value before this call.
    readBrowserCommand();
}

void tst_WelcomeDialog::init()
{
    vxSettings settings;
    // Rows must not inherit anything from the row before: "server only", for example, needs a file
    // list that is still empty.
    settings.clear();
    // Both checks are off while makeWindow starts the window. checkBeforeDialog turns the version
    // check on later, so that its request count covers only its own dialog.
    settings.setValue(QStringLiteral("/pref//app/checkVersion/"), false);
    settings.setValue(QStringLiteral("/pref//app/checkEnginePacks/"), false);
    settings.setValue(QStringLiteral("/pref//app/productSite/"), _server.url(QString()));
    settings.sync();
    _server.clearRoutes();
    _server.clearRequests();
    _boxes.clear();
    _answer = 0;
    // Answers at once, so no box can block a test waiting for a user. The lambda captures this,
    // which is why cleanup removes it again.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return _answer;
    });
    vxMainWindow::setModuleFactories({});
}

void tst_WelcomeDialog::cleanup()
{
    _closer.reset();
    vxMessageBox::setResponder(nullptr);
}

// Returns null when the start's dialog is not closed within the default wait of qWaitFor, so each
// caller verifies the pointer before using it.
std::unique_ptr<RecordingWindow> tst_WelcomeDialog::makeWindow()
{
    // Created before the window, so that it is already in place when the start's dialog appears.
    _closer = std::make_unique<cvWelcomeCloser>();
    auto window = std::make_unique<RecordingWindow>();
    // The start's own Welcome dialog, accepted with no action.
    if (!QTest::qWaitFor([&] { return _closer->closed > 0; }))
        return nullptr;
    // Dropped here so that it cannot also close the Welcome dialog the test opens next.
    _closer.reset();
    window->started.clear();
    return window;
}

// Puts a file project, a server project or both in the window's recent lists. The projects are
// locals, so the pointers passed to addProject are valid only during that call.
void tst_WelcomeDialog::addRecent(RecordingWindow *window, bool file, bool server)
{
    vxMRUManager *recent = window->mruManager();
    QVERIFY(recent);
    if (file) {
        vxProject project;
        project.setFileDriver();
        project.setDatabase(_temp.filePath(QStringLiteral("Rankings.cvl")));
        recent->addProject(&project);
    }
    if (server) {
        vxProject project;
        // Driver, database and host all show up again in the tool tip that recentEntries expects:
        // "ranks", then "db.example" and the driver's short name in brackets.
        project.setDriver(QStringLiteral("QPSQL7"));
        project.setDatabase(QStringLiteral("ranks"));
        project.setHost(QStringLiteral("db.example"));
        recent->addProject(&project);
    }
}

void tst_WelcomeDialog::layout()
{
    vxWelcomeDialog dialog(nullptr, QString(), true, welcomeFlags());
    QCOMPARE(dialog.objectName(), QStringLiteral("vxWelcomeBase"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Welcome"));
    QVERIFY(dialog.isModal());
    // A minimum rather than an exact size. It leaves room for the lowest row, where the Exit
    // button ends at x 707 + 82 = 789 and y 420 + 25 = 445.
    QVERIFY(dialog.width() >= 800 && dialog.height() >= 456);
    QCOMPARE(dialog.font().family(), QStringLiteral("Verdana"));
    QCOMPARE(dialog.frame1->geometry(), QRect(0, 0, 800, 406));
    QCOMPARE(dialog.frame1->font().family(), QStringLiteral("Tahoma"));
    QVERIFY(!dialog.frame1->palette().brush(QPalette::Window).texture().isNull());

    // Places are relative to frame1, which is why the loop also checks the parent. The last server
    // button has an empty tool tip here because the dialog has no window and so no recent server
    // project to name.
    const struct
    {
        QToolButton *button;
        QRect place;
        const char *toolTip;
    } buttons[] = {
        { dialog.newProjectButton, QRect(481, 54, 52, 52), "New Project (Ctrl+N)" },
        { dialog.openProjectButton, QRect(560, 52, 52, 52), "Open Project (Ctrl+O)" },
        { dialog.openLastButton, QRect(639, 54, 52, 52), "Open Last Project (Ctrl+L)" },
        { dialog.newServerButton, QRect(481, 168, 52, 52), "Ctrl+Shift+N" },
        { dialog.openServerButton, QRect(559, 167, 52, 52), "Ctrl+Shift+O" },
        { dialog.openLastServerProject, QRect(639, 168, 52, 52), "" },
        { dialog.newTemporaryButton, QRect(477, 282, 52, 52), "Ctrl+T" },
    };
    for (const auto &entry : buttons) {
        QCOMPARE(entry.button->parentWidget(), dialog.frame1);
        QCOMPARE(entry.button->geometry(), entry.place);
        QVERIFY(entry.button->autoRaise());
        QVERIFY(entry.button->text().isEmpty());
        QVERIFY(!entry.button->icon().isNull());
        QCOMPARE(entry.button->toolTip(), QString::fromLatin1(entry.toolTip));
    }
    // The covers lie over the "open last" buttons. The first spans x 640 to 709 and y 40 to 149,
    // while its button spans x 639 to 690 and y 54 to 105, so all but the leftmost pixel column is
    // covered.
    QCOMPARE(dialog.hideOpenLastProject->geometry(), QRect(640, 40, 70, 110));
    QCOMPARE(dialog.hideOpenLastServerProject->geometry(), QRect(630, 150, 80, 120));
    QCOMPARE(dialog.hideOpenLastProject->palette().color(QPalette::Window), QColor(231, 240, 214));
    QCOMPARE(dialog.line1->geometry(), QRect(1, 406, 800, 2));
    QCOMPARE(dialog.helpButton->geometry(), QRect(11, 420, 82, 25));
    QCOMPARE(dialog.aboutButton->geometry(), QRect(100, 420, 82, 25));
    QCOMPARE(dialog.versionLabel->geometry(), QRect(270, 420, 310, 25));
    QCOMPARE(dialog.exitButton->geometry(), QRect(707, 420, 82, 25));
    QCOMPARE(dialog.helpButton->text(), QStringLiteral("Help"));
    QCOMPARE(dialog.aboutButton->text(), QStringLiteral("About"));
    QCOMPARE(dialog.exitButton->text(), QStringLiteral("Exit"));
    QCOMPARE(dialog.versionLabel->text(), QStringLiteral("Version: " CV_VERSION_FULL));
}

void tst_WelcomeDialog::emptyLists()
{
    // No main window: both lists count as empty.
    vxWelcomeDialog dialog(nullptr, QString(), true, welcomeFlags());
    dialog.show();
    // Shortcuts fire only in the active window. Without this the key presses below could do
    // nothing for the wrong reason.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (QWidget *cover : { dialog.hideOpenLastProject, dialog.hideOpenLastServerProject })
        QVERIFY(cover->isVisible());
    QVERIFY(!dialog.openLastButton->isEnabled());
    QVERIFY(!dialog.openLastServerProject->isEnabled());

    // The covers take the clicks, and the shortcuts of disabled buttons do nothing.
    for (QToolButton *button : { dialog.openLastButton, dialog.openLastServerProject }) {
        const QPoint centre = button->geometry().center();
        // childAt returns the topmost visible child at a point, so this proves that the cover lies
        // above the button. For the first button the centre is (664, 79).
        QCOMPARE(
            dialog.frame1->childAt(centre)->objectName().startsWith(QLatin1String("hideOpenLast")), true);
        QTest::mouseClick(dialog.frame1->childAt(centre), Qt::LeftButton);
    }
    QTest::keySequence(&dialog, kShortcuts[5]);
    QTest::keySequence(&dialog, kShortcuts[6]);
    // Leaves time for the animated click a shortcut would set off. Checking at once would pass
    // even if a button were about to fire.
    QTest::qWait(300);
    QVERIFY(dialog.isVisible());
    // Still -1, so no action code was stored.
    QCOMPARE(dialog._result, -1);
}

void tst_WelcomeDialog::recentEntries_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("server");
    QTest::addColumn<int>("fileDisplay");
    QTest::addColumn<QString>("fileTip");

    // Display value 0 is expected to show the bare name "Rankings", value 2 the whole path. With
    // no recent file the tool tip stays at its general text.
    const QString path = _temp.filePath(QStringLiteral("Rankings.cvl"));
    QTest::newRow("both, base name") << true << true << 0 << "Open: 'Rankings' (Ctrl+L)";
    QTest::newRow("both, absolute path") << true << true << 2 << "Open: '" + path + "' (Ctrl+L)";
    QTest::newRow("server only") << false << true << 0 << "Open Last Project (Ctrl+L)";
    QTest::newRow("file only") << true << false << 0 << "Open: 'Rankings' (Ctrl+L)";
}

void tst_WelcomeDialog::recentEntries()
{
    QFETCH(bool, file);
    QFETCH(bool, server);
    QFETCH(int, fileDisplay);
    QFETCH(QString, fileTip);

    // Set before the window and the dialog are built, so that both start with this display mode.
    vxSettings().setValue(QStringLiteral("/mru//file/display"), fileDisplay);
    auto window = makeWindow();
    QVERIFY(window);
    addRecent(window.get(), file, server);

    vxWelcomeDialog dialog(window.get(), QString(), true, welcomeFlags());
    // isHidden rather than isVisible: this dialog is never shown, so isVisible would be false for
    // both covers whatever their state.
    QCOMPARE(dialog.hideOpenLastProject->isHidden(), file);
    QCOMPARE(dialog.hideOpenLastServerProject->isHidden(), server);
    QCOMPARE(dialog.openLastButton->isEnabled(), file);
    QCOMPARE(dialog.openLastServerProject->isEnabled(), server);
    QCOMPARE(dialog.openLastButton->toolTip(), fileTip);
    QCOMPARE(dialog.openLastServerProject->toolTip(),
        server ? QStringLiteral("Open: 'ranks (%1 - %2)' (Ctrl+Shift+L)")
                     .arg(QStringLiteral("db.example"), vxProject::driverShortName(QStringLiteral("QPSQL7")))
               : QString());
}

void tst_WelcomeDialog::projectButtons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("byShortcut");
    // Two rows for each code, 14 in all, so that each button is tried by mouse and by key.
    for (int code = 0; code < 7; ++code) {
        QTest::addRow("%s clicked", kSlots[code]) << code << false;
        QTest::addRow("%s by shortcut", kSlots[code]) << code << true;
    }
}

void tst_WelcomeDialog::projectButtons()
{
    QFETCH(int, code);
    QFETCH(bool, byShortcut);

    auto window = makeWindow();
    QVERIFY(window);
    // Both lists need an entry, otherwise the buttons for codes 5 and 6 are disabled and covered.
    addRecent(window.get(), true, true);
    vxWelcomeDialog dialog(window.get(), QString(), true, welcomeFlags());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    if (byShortcut)
        QTest::keySequence(&dialog, kShortcuts[code]);
    else
        QTest::mouseClick(buttonOf(&dialog, code), Qt::LeftButton);
    // A shortcut clicks its button after a short animation.
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog._result, code);
}

void tst_WelcomeDialog::helpAndAbout()
{
    auto window = makeWindow();
    QVERIFY(window);
    RecordingHelp help;
    vxHelp *saved = helpSystem;
    helpSystem = &help;
    // Puts the global back even when a failed check returns early. Being declared after help, it
    // also runs before help is destroyed, so helpSystem never points at a dead object.
    const auto restore = qScopeGuard([saved] { helpSystem = saved; });

    vxWelcomeDialog dialog(window.get(), QString(), true, welcomeFlags());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.helpButton->click();
    QCOMPARE(help.contexts, QList<quint32> { 2090 });
    QVERIFY(dialog.isVisible());

    // Becomes null when the About dialog is deleted. As it is also null if the dialog never
    // appeared, the check below needs onTop too, which is set only once the dialog was seen.
    QPointer<vxAboutDialog> shown;
    bool onTop = false;
    const auto watcher = whenShown<vxAboutDialog>([&](vxAboutDialog *about) {
        shown = about;
        onTop = about->parentWidget() == &dialog && about->isModal()
            && !(about->windowFlags() & Qt::WindowSystemMenuHint);
        about->okButton->click();
    });
    // Returns only after the watcher has clicked OK in the About dialog.
    dialog.aboutButton->click();
    QVERIFY(shown.isNull() && onTop);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);

    // The project buttons still close it with their code.
    dialog.newTemporaryButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog._result, 2);
}

void tst_WelcomeDialog::exitAndEscape()
{
    for (bool escape : { false, true }) {
        vxWelcomeDialog dialog(nullptr, QString(), true, welcomeFlags());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.exitButton->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Rejected is 0, the value a QDialog also starts with, so the comparison above cannot show
        // by itself that the dialog was closed. This line does.
        QVERIFY(!dialog.isVisible());
    }
}

void tst_WelcomeDialog::mainWindowActions_data()
{
    QTest::addColumn<int>("code");
    for (int code = 0; code < 7; ++code)
        QTest::newRow(kSlots[code]) << code;
    QTest::newRow("no action") << -1;
}

void tst_WelcomeDialog::mainWindowActions()
{
    QFETCH(int, code);

    auto window = makeWindow();
    QVERIFY(window);
    addRecent(window.get(), true, true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    bool dialogGone = false;
    const auto watcher = whenShown<vxWelcomeDialog>([&](vxWelcomeDialog *dialog) {
        QCOMPARE(dialog->parentWidget(), window.get());
        QVERIFY(!(dialog->windowFlags() & Qt::WindowSystemMenuHint));
        if (code >= 0) {
            buttonOf(dialog, code)->click();
        } else {
            // A value outside 0 to 6 with an accepted dialog: no slot may start, and the window
            // has to stay open.
            dialog->_result = 99;
            dialog->accept();
        }
    });
    window->showWelcomeDialog();
    // The action runs from the event loop, once the dialog is gone.
    QVERIFY(window->started.isEmpty());
    // The watcher found the window to be the dialog's parent, so finding no such child any more
    // means the dialog was deleted and not merely hidden.
    dialogGone = !window->findChild<vxWelcomeDialog *>();
    QVERIFY(dialogGone);
    // Lets the event loop deliver the queued action before the list is compared.
    QTest::qWait(50);
    QCOMPARE(window->started, code >= 0 ? QStringList { kSlots[code] } : QStringList {});
    QVERIFY(window->isVisible());
}

void tst_WelcomeDialog::rejectEndsProgram()
{
    auto window = makeWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto watcher = whenShown<vxWelcomeDialog>(
        [](vxWelcomeDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    window->showWelcomeDialog();
    // Rejecting the dialog closes the main window too, unlike the "no action" row of
    // mainWindowActions, where an accepted dialog leaves it open.
    QVERIFY(!window->isVisible());
    // Gives a wrongly queued slot time to run, so that the empty list below means something.
    QTest::qWait(50);
    QVERIFY(window->started.isEmpty());
}

void tst_WelcomeDialog::checkBeforeDialog_data()
{
    QTest::addColumn<bool>("checkVersion");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("dialogShown");

    const QString newer
        = QStringLiteral("%1.%2.%3").arg(CV_VERSION_MAJOR).arg(CV_VERSION_MINOR).arg(CV_VERSION_PATCH + 1);
    const QString same
        = QStringLiteral("%1.%2.%3").arg(CV_VERSION_MAJOR).arg(CV_VERSION_MINOR).arg(CV_VERSION_PATCH);
    // The reply names a newer version here as well, so zero requests must come from the setting
    // and not from the answer. In the other rows the server is asked once, and only answer 0 to a
    // newer version keeps the dialog away.
    QTest::newRow("check off") << false << newer << 0 << 0 << true;
    QTest::newRow("up to date") << true << same << 0 << 1 << true;
    QTest::newRow("update skipped") << true << newer << 2 << 1 << true;
    QTest::newRow("Install Now ends the program") << true << newer << 0 << 1 << false;
}

void tst_WelcomeDialog::checkBeforeDialog()
{
    QFETCH(bool, checkVersion);
    QFETCH(QString, reply);
    QFETCH(int, answer);
    QFETCH(int, requests);
    QFETCH(bool, dialogShown);

    auto window = makeWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Switched on only after makeWindow, whose own start would otherwise add to the requests and
    // boxes counted below.
    vxSettings().setValue(QStringLiteral("/pref//app/checkVersion/"), checkVersion);
    _server.route("/wq/product_version.php", cvTestHttpServer::Reply::html(reply.toUtf8()));
    _answer = answer;

    // Stays false if the dialog never opens, as expected when the user's answer is to install. The
    // window must then be hidden and no slot started.
    bool shown = false;
    const auto watcher = whenShown<vxWelcomeDialog>([&](vxWelcomeDialog *dialog) {
        shown = true;
        dialog->newProjectButton->click();
    });
    window->showWelcomeDialog();
    QTest::qWait(50);
    QCOMPARE(_server.requestCount(), requests);
    QCOMPARE(shown, dialogShown);
    QCOMPARE(window->isVisible(), dialogShown);
    QCOMPARE(window->started, dialogShown ? QStringList { "fileNewProject" } : QStringList {});
    // At start-up only an update is worth a box.
    QCOMPARE(_boxes.size(), reply.endsWith(QString::number(CV_VERSION_PATCH + 1)) && checkVersion ? 1 : 0);
}

// Provides main with a QApplication. The moc file is included because the Q_OBJECT classes are
// defined in this source, and it has to come after them.
QTEST_MAIN(tst_WelcomeDialog)
#include "tst_welcomedialog.moc"
