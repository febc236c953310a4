// File > Open for projects of the previous version (.rkp) and of the outside
// ranking tool (.gml): each becomes a new file project beside the chosen file.

#include "vxmainwindow.h"

#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "vxfolders.h"
#include "vxgbpimport.h"
#include "vximportkeys.h"
#include "vximportprogress.h"
#include "vxmessagebox.h"
#include "vxoldprojectimport.h"
#include "vxprocessfolder.h"
#include "vxprogress.h"
#include "vxsqlsession.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

// The new project's path: the chosen file's extension replaced by "cvl", or
// ".cvl" appended when its name has none.
QString importedProjectPath(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return info.dir().filePath(base + QStringLiteral(".cvl"));
}

QString gbpCaption()
{
    return tr("Import Gremble Pro Project");
}

// A box asked while the import's progress dialog is open: the dialog is
// modal and comes up by itself after a delay, so it would cover and block the
// box. It is closed for the box and opened again under its caption.
int askWithoutProgress(const std::function<int()> &box)
{
    const QString caption = sharedProgressDialog ? sharedProgressDialog->windowTitle() : QString();
    endProgress();
    const int answer = box();
    if (!caption.isNull())
        startProgress(caption);
    return answer;
}

// A new, empty file beside the target, of the name an import's build file
// has (vxProcessFolder::importBuildName), made with the mode SQLite gives a
// new project (0644 under the umask), not a temporary file's 0600: the
// import renames it into the project's place. Empty, with the reason in
// error, when none could be made.
QString newBuildFile(const QString &baseName, QString &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = vxProcessFolder::importBuildName(baseName);
        QFile file(name);
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode))
            return name;
        error = file.errorString();
        if (!QFileInfo::exists(name))
            break;
    }
    return QString();
}

// A box that ends the import: the progress dialog goes first.
void finalBox(QWidget *parent, const QString &caption, const QString &text, const QString &button, bool beep)
{
    endProgress();
    vxMessageBox::information(parent, caption, text, button, QString(), QString(), 0, 0, beep);
}

// The box of a failed import: what failed, and why when the importer knows.
void failedBox(QWidget *parent, const QString &fileName, const QString &why)
{
    endProgress();
    QString text = tr("Failed importing project.");
    if (!why.isEmpty())
        text += QStringLiteral("<br><br>%1<br><br><nobr>%2</nobr>")
                    .arg(why.toHtmlEscaped(), QFileInfo(fileName).absoluteFilePath().toHtmlEscaped());
    vxMessageBox::warning(parent, tr("Importing Project"), text, tr("OK"), QString(), QString(), 0, 0, true);
}

} // namespace

bool vxMainWindow::openOldVersionProject(const QString &fileName)
{
    return importIntoNewProject(fileName, &vxMainWindow::wqImportProject);
}

bool vxMainWindow::openGbpProject(const QString &fileName)
{
    return importIntoNewProject(fileName, &vxMainWindow::gbpImportProject);
}

// The import is built in a file of its own beside the project file and takes
// the project file's place only once it succeeded: a project file that the
// user agreed to overwrite is still there when the import fails or is
// cancelled, and no half-imported project is ever left under its name.
bool vxMainWindow::importIntoNewProject(
    const QString &fileName, bool (vxMainWindow::*importer)(const QString &))
{
    const QString projectFile = importedProjectPath(fileName);
    const QFileInfo target(projectFile);
    // The new project opens under that name at the end, which such a file
    // would refuse only after the import had replaced the old project.
    if (const QString culprit = vxSqlSession::irregularFile(projectFile); !culprit.isEmpty()) {
        failedBox(this, culprit,
            culprit == target.absoluteFilePath() ? tr("The project file is not a regular file.")
                                                 : tr("A file that the project's database keeps beside the "
                                                      "project file is not a regular file."));
        return false;
    }
    // The messages name the file without its folder.
    const QString shownName = target.fileName();
    if (target.exists()) {
        const int answer = askWithoutProgress([this, &shownName] {
            return vxMessageBox::question(this, tr("Corvelle"),
                tr("The project file '%1' alread exists. Would you like to overwrite it?").arg(shownName),
                tr("&Yes"), tr("&No"), QString(), 0, 1, true);
        });
        if (answer != 0)
            return false;
    }
    auto removalFailed = [this, &shownName] {
        finalBox(this, tr("Overwrite Failed"),
            tr("<nobr>Failed removing file '%1'. It may be in use.<nobr>").arg(shownName.toHtmlEscaped()),
            tr("OK"), true);
    };
    // Replacing needs a writable folder; found out before the import, not after.
    if (target.exists() && !QFileInfo(target.absolutePath()).isWritable()) {
        removalFailed();
        return false;
    }

    QString error;
    const QString buildFile
        = newBuildFile(target.absolutePath() + QLatin1Char('/') + target.completeBaseName(), error);
    if (buildFile.isEmpty()) {
        finalBox(this, tr("New Project Failed"),
            tr("Failed creating new project.<br><br><nobr>Driver Error: \"%1\"</nobr><br>"
               "<nobr>Database Error: \"%2\"</nobr>")
                .arg(error.toHtmlEscaped(), QString()),
            tr("OK"), true);
        return false;
    }
    // Should this program be killed before the file is renamed or removed,
    // the next start removes it.
    const vxProcessFolder::Note note({ buildFile, buildFile + QStringLiteral("-journal") });
    auto discard = [&buildFile] {
        QFile::remove(buildFile);
        QFile::remove(buildFile + QStringLiteral("-journal"));
    };

    if (!createFileProject(buildFile) || !addTables(currentProject)) {
        discard();
        return false;
    }
    _importFailure.clear();
    const bool imported = (this->*importer)(fileName);
    // A Cancel that came after the importer's last look still wins: the
    // project is not shown yet.
    const bool cancelled = progressCancelled();
    closeProject();
    if (!imported || cancelled) {
        discard();
        if (!cancelled)
            failedBox(this, fileName, _importFailure);
        return false;
    }
    // rename(2) puts the new file in the old one's place in one step.
    if (std::rename(QFile::encodeName(buildFile).constData(), QFile::encodeName(projectFile).constData())
        != 0) {
        discard();
        removalFailed();
        return false;
    }
    return openFileProject(projectFile);
}

bool vxMainWindow::wqImportProject(const QString &fileName)
{
    vxDialogImportProgress progress;
    vxOldProjectImport import(progress);
    const bool imported = import.run(fileName);
    if (!imported)
        _importFailure = import.failure();
    return imported;
}

bool vxMainWindow::gbpImportProject(const QString &fileName)
{
    askWithoutProgress([this] {
        return vxMessageBox::information(this, gbpCaption(),
            tr("<p>In order to import your Gremble Pro project files, you need to be using version 7.0.9 or "
               "later of Gremble Pro.</p><p><b>If you are not sure:</b><ol><li>Start Gremble Pro.<li>On the "
               "<b>Help</b> menu, click <b>Check for Gremble Pro Update</b> and upgrade to the latest "
               "version.<li>Exit Gremble Pro and click <b>Continue</b> here.</ol></p><p>Also, Gremble Pro "
               "must be installed in the standard location and not be located over a network "
               "connection.</p>"),
            tr("Continue"), QString(), QString(), 0, 0, true);
    });

    if (!folders)
        return false;
    QString program = vxImportKeys::gbpProgram.value();
    bool exists = false;
    if (program.isEmpty())
        program = folders->filePath(QStringLiteral("Gremble Pro"), QStringLiteral("GBPro.exe"), &exists);
    else
        exists = QFileInfo::exists(program);
    if (!exists) {
        finalBox(this, gbpCaption(),
            tr("<p>Gremble Pro was not found in the standard installation directory.</p><p>Search Location: "
               "'%1'</p>")
                .arg(program.toHtmlEscaped()),
            tr("Cancel"), true);
        return false;
    }

    vxDialogImportProgress progress;
    vxGbpImport import(progress);
    vxGbpImport::Params params;
    params.program = program;
    params.workingFolder = folders->cachePath();
    params.projectFile = fileName;
    const vxGbpImport::Result result = import.run(params);
    if (result == vxGbpImport::Result::NotStarted) {
        finalBox(this, gbpCaption(),
            tr("Gremble Pro is not available in the standard location. Reinstall Gremble Pro in the standard "
               "location to correct this problem."),
            tr("OK"), false);
    }
    if (result != vxGbpImport::Result::Imported)
        return false;
    // The tool knows many engines this program has no definition of.
    if (const int missing = int(import.namesWithoutEngine().size()); missing > 0) {
        askWithoutProgress([this, missing] {
            return vxMessageBox::information(this, gbpCaption(),
                QCoreApplication::translate("vxMainWindow",
                    "Search engine names of the project without a search engine in Corvelle: %n. They "
                    "were not added.",
                    nullptr, missing),
                tr("OK"), QString(), QString(), 0, 0, false);
        });
    }
    return true;
}
