#include "vxstartup.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "aanswer.h"
#include "aautooptions.h"
#include "rrequest.h"
#include "vxboundedfile.h"
#include "vxbrowser.h"
#include "vxcommandline.h"
#include "vxdatabaselock.h"
#include "vxeventsource.h"
#include "vxfileversion.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxlog.h"
#include "vxmainwidget.h"
#include "vxmainwindow.h"
#include "vxmodulefactories.h"
#include "vxownfile.h"
#include "vxmessagebox.h"
#include "vxprinter.h"
#include "vxprocessfolder.h"
#include "vxreportmanager.h"
#include "vxsettings.h"
#include "vxsplashscreen.h"
#include "vxsqlsession.h"
#include "vxtoolboxcentertextstyle.h"

namespace {

const char kSupportAddress[] = "support@bexmoor.com";
// The exit code of an auto run without a display whose scheduling file is
// missing, unreadable, empty or does not parse.
constexpr int kExitNoSchedule = 2;

bool isDropped(const QString &message)
{
    return message.startsWith(QLatin1String("QDate::fromString"))
        || message.startsWith(QLatin1String("QPixmap"));
}

QString translated(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

// Problems that leave the program running but worse off: a warning wherever
// diagnostics go, and a line on standard error for whoever started it, since
// the logs themselves may be what is broken.
void reportStartupProblem(const QString &text)
{
    std::fprintf(stderr, "corvelle: %s\n", qUtf8Printable(text));
    qWarning().noquote() << text;
}

void checkDataFolder()
{
    const QString data = folders->dataPath();
    // A new file of a name of its own: a fixed name could be a link.
    QTemporaryFile probe(QDir(data).filePath(QStringLiteral(".write-test-XXXXXX")));
    if (QDir(data).exists() && probe.open())
        return;
    reportStartupProblem(
        QStringLiteral("The data folder %1 cannot be created or written; logs, cookies, engine "
                       "files and the cache cannot be kept.")
            .arg(QDir::toNativeSeparators(data)));
}

// Held for the life of the process; whether it could be taken is not looked
// at, so a second instance starts like the first. Qt has no runtime folder
// when XDG_RUNTIME_DIR is unset and another user holds the one it would make
// in the temporary folder; the lock then goes into the user's own cache
// folder, never under a fixed name into a folder others can write to.
QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath(QStringLiteral("bexmoor.corvelle.6.lock"));
}

// Reads a request or scheduling file into document; false, with both
// warnings written, when the file cannot be read. A document that does not
// read cleanly is kept as far as it was read; parsed says whether it parsed
// (an empty file does not), its debug line says why not.
template <class Document>
bool loadDocument(
    Document &document, const QString &fileName, const QString &missingWarning, bool *parsed = nullptr)
{
    QByteArray bytes;
    QString why;
    if (!readBoundedFile(fileName, vxMaxDocumentFileSize, bytes, &why)) {
        qWarning().noquote() << missingWarning.arg(fileName);
        qWarning().noquote() << QStringLiteral("%1 cannot be read: it %2.").arg(fileName, why);
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool read = document.load(&buffer);
    if (parsed)
        *parsed = read;
    return true;
}

// False when -auto was given but names no file that could be read, one
// with nothing in it or one that does not parse (junk, cut short, past the
// parse bounds): an auto run then has nothing to do.
bool loadSchedulingFile(const vxCommandLine &commandLine)
{
    if (!commandLine.hasOption(QStringLiteral("auto")))
        return true;
    const QString fileName = commandLine.value(QStringLiteral("auto"));
    if (fileName.isEmpty())
        return false;
    auto document = std::make_unique<aAutoOptions>();
    bool parsed = false;
    if (!loadDocument(*document, fileName, QStringLiteral("Scheduling file is missing: %1"), &parsed))
        return false;
    autoOptions = document.release();
    // The run's own record of what it did: whoever started it learns that
    // it is not kept, once.
    autoLog = new vxEventLog(autoOptions->_LogFile, QString(), vxEventLog::File::Named,
        [fileName = autoOptions->_LogFile](const QString &why) {
            std::fprintf(stderr, "corvelle: The auto-run log %s cannot be written: %s\n",
                qUtf8Printable(fileName), qUtf8Printable(why));
        });
    return parsed;
}

void loadRequestFile(const vxCommandLine &commandLine)
{
    if (!commandLine.isServiceMode() || commandLine.requestFile().isEmpty()
        || commandLine.answerFile().isEmpty())
        return;
    auto request = std::make_unique<rRequest>();
    if (!loadDocument(*request, commandLine.requestFile(), QStringLiteral("Unable to open Request file: %1")))
        return;
    serviceRequest = request.release();
    serviceAnswer = new aAnswer;
    serviceAnswer->_GUID = serviceRequest->_GUID;
    serviceAnswer->_DateQueued = commandLine.queued();
}

// No window can be seen: the program runs on a platform without a screen.
bool withoutDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// True when every task of the auto run's scheduling file saves a report as
// a text file (CSV, XML, SQL): such a run neither draws nor measures text.
// False for a file that cannot be read.
bool schedulesOnlyTextSaves(const QString &fileName)
{
    QByteArray bytes;
    if (fileName.isEmpty() || !readBoundedFile(fileName, vxMaxDocumentFileSize, bytes))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    aAutoOptions schedule;
    (void)schedule.load(&buffer);
    const auto savesText = [](const aOption &option) {
        const auto value = [&option](const char *key) {
            const auto it = option.aParams.find(QString::fromLatin1(key));
            return it == option.aParams.end() ? QString() : it->second;
        };
        const int type = vxReportManager::outputTypeForFormat(value("format"));
        return option._Name == QLatin1String("report") && value("action") == QLatin1String("save")
            && (type == 2 || type == 3 || type == 4) && !value("filename").isEmpty();
    };
    for (const aBatch &batch : schedule.aBatches)
        for (const aModule &module : batch.aModules)
            for (const aTask &task : module.aTasks) {
                if (module._Name != QLatin1String("1000") || task._Name != QLatin1String("1200")
                    || !std::all_of(task.aOptions.begin(), task.aOptions.end(), savesText))
                    return false;
            }
    return true;
}

// Nobody watches an unattended run: without a display it runs on the
// offscreen platform instead of failing to start. An auto run that only
// saves reports as text files runs on the minimal platform without fonts
// (offscreen where that plug-in is missing), also where offscreen was asked
// for: it spares the scan of the whole font configuration and the loading
// of fonts, a fifth of such a run.
void chooseHeadlessPlatform(int argc, char *argv[])
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!asked.isEmpty() ? asked != "offscreen" : display)
        return;
    const vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Corvelle);
    const bool autoRun = commandLine.hasOption(QStringLiteral("auto"));
    if (autoRun && schedulesOnlyTextSaves(commandLine.value(QStringLiteral("auto"))))
        qputenv("QT_QPA_PLATFORM", "minimal;offscreen");
    else if (asked.isEmpty() && (commandLine.isServiceMode() || autoRun))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// From the interactive start on, a stop of the settings' saving is said as
// soon as it is found.
std::atomic<bool> settingsBoxDue { false };
std::atomic<bool> settingsBoxShown { false };

// Once: a user at work on a project keeps working, the settings are
// preferences and places. Unattended runs say it where they end.
void showSettingsNotSaved(const QString &why)
{
    if (vxMessageBox::isUnattended() || settingsBoxShown.exchange(true))
        return;
    vxMessageBox::warning(mainWidget(), translated("Settings Not Saved"),
        translated("%1\n\nCorvelle goes on, but settings changed from now on last only until it ends. Mend "
                   "what kept the file from being saved and start Corvelle again to have them saved.")
            .arg(why),
        translated("OK"));
}

} // namespace

QString sqlDriverProblemText(const QString &driverPath)
{
    return translated("Corvelle was unable to load the SQL Database Drivers and cannot continue.\r\n\r\n"
                      "Driver Path: \"%1\"\r\n\r\nPlease reinstall the application. If the problem persists, "
                      "please contact support at")
               .arg(driverPath)
        + QStringLiteral(" '%1'.").arg(QLatin1String(kSupportAddress));
}

void watchSettingsSaving()
{
    // The private copy the settings then work on holds what they hold, the
    // mail password too: it lives in this process's folder, which goes with
    // the process, or with the next start should this one be killed.
    vxSettings::setPrivateCopyPlace([] { return folders ? vxProcessFolder::path() : QString(); });
    vxSettings::setSavingStoppedHandler([](const QString &why) {
        // Found wherever settings are read or saved, on any thread; the box
        // waits for the event loop of the GUI thread. Until the start is
        // done the start says it, ahead of its own dialogs.
        if (settingsBoxDue && qApp)
            QMetaObject::invokeMethod(
                qApp, [why] { showSettingsNotSaved(why); }, Qt::QueuedConnection);
    });
}

void sayIfSettingsAreNotSaved()
{
    settingsBoxDue = true;
    if (vxSettings::isSavingStopped())
        showSettingsNotSaved(vxSettings::whySavingStopped());
}

void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context);
    if (isDropped(message))
        return;
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        debugLog->write(QStringLiteral("Debug: ") + message);
        break;
    case QtWarningMsg:
    case QtCriticalMsg:
        debugLog->write(QStringLiteral("Warning: ") + message);
        break;
    case QtFatalMsg:
        debugLog->write(QStringLiteral("Fatal: ") + message);
        std::abort();
    }
}

void eventLogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context);
    if (isDropped(message))
        return;
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        reportEventInformation(1, message);
        break;
    case QtWarningMsg:
    case QtCriticalMsg:
        reportEventWarning(1, message);
        break;
    case QtFatalMsg:
        reportEventError(1, message);
        std::abort();
    }
}

QPixmap splashPixmap()
{
    const QPixmap image = loadPixmap(QStringLiteral("splash.png"));
    if (image.isNull())
        return image;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    // Integer halves, rounding toward zero as the desktop may be the smaller.
    const int x = (desktop.width() - image.width()) / 2;
    const int y = (desktop.height() - image.height()) / 2;
    QPixmap picture = screen ? screen->grabWindow(0, x, y, image.width(), image.height()) : QPixmap();
    if (picture.size() != image.size()) {
        picture = QPixmap(image.size());
        picture.fill(Qt::transparent);
    }
    // The image's transparent parts show the desktop behind the splash screen.
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, image);
    painter.end();
    return picture;
}

int corvelleMain(int argc, char *argv[])
{
    watchSettingsSaving();
    chooseHeadlessPlatform(argc, argv);
    vxSqlSession::setUpProcess();
    QApplication application(argc, argv);
    auto *style = new vxToolboxCenterTextStyle;
    QApplication::setStyle(style);

    // QLockFile reads a lock it cannot take, and would wait for good on a
    // link to a FIFO there: one that cannot be removed is not tried.
    const QString lockPath = instanceLockPath();
    QLockFile instanceLock(lockPath);
    if (vxOwnFile::removeUnlessRegular(lockPath))
        (void)instanceLock.tryLock(0);

    vxFolders appFolders(vxFolders::Variant::Main);
    // 8-bit strings are UTF-8 throughout Qt 6; nothing to set.
    vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Corvelle);

    if (commandLine.isDebug()) {
        const QString debugFile = appFolders.dataFilePath(QStringLiteral("debug.log"));
        if (commandLine.value(QStringLiteral("debug")) != QLatin1String("keep"))
            QFile::remove(debugFile);
        debugLog = new vxEventLog(debugFile, QString(), vxEventLog::File::Own);
        qInstallMessageHandler(debugMessageHandler);
        qDebug("<!-- BEGIN APPLICATION INFO -->");
        qDebug().noquote() << QStringLiteral("App Version: %1").arg(mainProgramVersion(-1));
        qDebug().noquote() << QStringLiteral("Trovik Version: %1").arg(queryProgramVersion(-1));
        qDebug().noquote() << QStringLiteral("App Folder: %1").arg(appFolders.path(QStringLiteral("app")));
        qDebug().noquote() << QStringLiteral("App Data: %1").arg(appFolders.dataPath());
        qDebug().noquote() << QStringLiteral("Projects: %1").arg(appFolders.path(QStringLiteral("projects")));
        qDebug("<!-- END APPLICATION INFO -->");
    } else {
        qInstallMessageHandler(eventLogMessageHandler);
    }

    if (!registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"),
            appFolders.filePath(QStringLiteral("app"), QStringLiteral("wq_msg.dll")), 3))
        qDebug("Failed registering the Event Log");
    clearEventLog();
    reportEventInformation(2, QStringLiteral("Trovik Version: %1").arg(queryProgramVersion(-1)));
    reportEventInformation(
        1, QStringLiteral("Program Folder: %1").arg(appFolders.path(QStringLiteral("app"))));
    reportEventInformation(
        1, QStringLiteral("Project Folder: %1").arg(appFolders.path(QStringLiteral("projects"))));
    reportEventInformation(1, QStringLiteral("Data Folder: %1").arg(appFolders.dataPath()));
    checkDataFolder();
    // What processes that were killed or crashed left in the cache.
    vxProcessFolder::removeLeftovers(appFolders.cachePath());

    const bool scheduleUsable = loadSchedulingFile(commandLine);
    loadRequestFile(commandLine);
    // An auto run with nothing to run would start like an interactive one,
    // and without a display its Welcome dialog would wait for nobody.
    if (!scheduleUsable && !serviceRequest && withoutDisplay()) {
        reportStartupProblem(
            QStringLiteral(
                "The auto run has nothing to run: the scheduling file \"%1\" is missing, cannot be read "
                "or parsed, or is empty, and without a display the program would wait for nobody. It "
                "ends with exit code %2.")
                .arg(commandLine.value(QStringLiteral("auto")), QString::number(kExitNoSchedule)));
        return kExitNoSchedule;
    }
    // Nobody is there to answer a box in the auto and the service mode.
    if (autoOptions || serviceRequest) {
        vxMessageBox::setUnattended(true);
        vxMessageBox::setUnattendedLog([](const QString &line) { autoLog->write(line); });
    }

    if (commandLine.hasLogFile())
        mainLog = new vxEventLog(commandLine.logFile(), commandLine.logFilter());

    QLocale::setDefault(commandLine.locale());

    if (QSqlDatabase::drivers().isEmpty()) {
        vxMessageBox::critical(nullptr, translated("SQL Driver Problem"),
            sqlDriverProblemText(appFolders.path(QStringLiteral("sqldrivers"))),
            translated("Terminate Application"));
        return 0;
    }

    readBrowserCommand();
    // Nobody can see or use the window of an unattended run without a
    // display: it is never drawn, and nothing is printed from it.
    const bool unseen = (autoOptions || serviceRequest) && withoutDisplay();
    if (!unseen)
        sharedPrinter = new QPrinter(QPrinter::HighResolution);

    if (!commandLine.hideSplash() && !autoOptions && !serviceRequest) {
        auto *splash = new vxSplashScreen(splashPixmap());
        splash->show();
    }

    installTranslators();

    vxMainWindow::setModuleFactories(defaultModuleFactories());
    vxMainWindow::setUnseen(unseen);
    style->setUnseen(unseen);
    int code = 0;
    {
        vxMainWindow mainWindow(nullptr, QStringLiteral("mainWindow"));
        setMainWidget(&mainWindow);
        if (autoOptions || serviceRequest) {
            if (unseen)
                mainWindow.setUpdatesEnabled(false);
            mainWindow.showMinimized();
        } else
            mainWindow.show();

        code = application.exec();
    }
    setMainWidget(nullptr);
    // The window and its parts save settings as they end: a scheduler sees a
    // save that failed there too, as it sees a batch action that failed.
    const bool unattended = autoOptions || serviceRequest;
    if (code == 0 && unattended && vxSettings::isSavingStopped())
        return 1;
    return code == 0 && autoOptions && hadBatchFailure() ? 1 : code;
}
