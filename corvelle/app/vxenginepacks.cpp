// The engine packs of the main window: the start-up that refreshes them and
// merges them into the engine catalogue, and the download of one pack.

#include "vxmainwindow.h"

#include <QApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include "elenginefile.h"
#include "vxboundedfile.h"
#include "vxenginepackkeys.h"
#include "vxfolders.h"
#include "vxhttp.h"
#include "vxmessagebox.h"
#include "vxownfile.h"
#include "vxpreferenceskeys.h"
#include "vxsplashscreen.h"
#include "vxupdateserver.h"

namespace {

// A pack bigger than this is not one (the catalogue of every engine fits in
// a few hundred kilobytes).
constexpr qint64 kMaxPackSize = 64 * 1024 * 1024;
const char kSupportAddress[] = "support@bexmoor.com";

// Where the two programs lie, for the user's firewall rules.
QString programFolder()
{
    QString folder = QDir::toNativeSeparators(folders->path(QStringLiteral("app")));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The pack file of a pack name: "<data folder>/<name>.epk", or an existing
// file whose name differs only in letter case (the name is sent in lower case).
QString packFilePath(const QString &pack)
{
    const QString fileName = pack + QStringLiteral(".epk");
    const QString path = folders->dataFilePath(fileName);
    if (QFileInfo::exists(path))
        return path;
    const QDir data(folders->dataPath());
    for (const QString &entry : data.entryList({ QStringLiteral("*.epk") }, QDir::Files)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return data.filePath(entry);
    }
    return path;
}

// The packs shipped beside the program go into the data folder, which is
// where the start-up reads them, unless a pack of that name is there already.
// The demo engine's pack only when asked for.
void installShippedPacks()
{
    const QDir app(folders->path(QStringLiteral("app")));
    const bool demo = vxEnginePackKeys::demoEnginePack.value();
    for (const QString &entry : app.entryList({ QStringLiteral("*.epk") }, QDir::Files)) {
        if (!demo && entry.compare(QLatin1String("demo.epk"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = folders->dataFilePath(entry);
        if (QFileInfo::exists(target))
            continue;
        QByteArray bytes;
        if (!readBoundedFile(app.filePath(entry), kMaxPackSize, bytes) || !vxOwnFile::save(target, bytes))
            qWarning().noquote() << QStringLiteral("Failed installing the engine pack %1 into %2")
                                        .arg(app.filePath(entry), folders->dataPath());
    }
}

} // namespace

void vxMainWindow::initEnginePacks()
{
    const bool check = vxPrefKeys::checkEnginePacks.value();
    splashMessage(tr("Initializing engine packs..."));
    engineFile.clear();
    if (!folders)
        return;
    installShippedPacks();

    const QDir data(folders->dataPath());
    const QFileInfoList packs
        = data.entryInfoList({ QStringLiteral("*.epk") }, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &pack : packs) {
        const QString name = pack.completeBaseName();
        if (check && pack.lastModified().date() != QDate::currentDate()) {
            splashMessage(tr("Downloading engine pack '%1'...").arg(name.toLower()));
            const int result = downloadEnginePack(name.toLower());
            if (result != 0)
                QApplication::beep();
            if (result == 1) {
                vxMessageBox::warning(this, tr("Downloading Engine Pack"),
                    tr("<qt><nobr>Corvelle was unable to write out the latest '%1' engine pack file.</nobr><br><br>"
                       "You will not be receiving any update until this problem is resolved. Uninstalling and "
                       "reinstalling the application may fix this problem.</qt>")
                        .arg(name.toHtmlEscaped()),
                    tr("OK"));
            } else if (result == 2) {
                const QUrl server(vxUpdateServer::address());
                const int port = server.port(server.scheme() == QLatin1String("https") ? 443 : 80);
                vxMessageBox::warning(this, tr("Downloading Engine Pack"),
                    tr("<qt><nobr>Corvelle was unable to download the latest '%1' engine pack.</nobr><br><br>Either "
                       "Corvelle is being BLOCKED, or you are not connected to the Internet. If a firewall or a "
                       "proxy filters the outgoing connections of this computer, allow the programs 'corvelle' "
                       "and 'trovik' in %4 to connect. Both programs must be allowed to connect to '%2' on port "
                       "%3.</qt>")
                        .arg(name.toHtmlEscaped(), server.host().toHtmlEscaped(), QString::number(port),
                            programFolder().toHtmlEscaped()),
                    tr("OK"));
            }
            splashMessage(tr("Initializing engine packs..."));
        }

        QByteArray bytes;
        QString error;
        if (!readBoundedFile(pack.absoluteFilePath(), kMaxPackSize, bytes, &error)) {
            qDebug().noquote() << QStringLiteral("Engine pack %1 not read: it %2").arg(pack.absoluteFilePath(), error);
            continue;
        }
        if (!engineFile.readPack(bytes, &error))
            qDebug().noquote() << QStringLiteral("Engine pack %1 not read: %2").arg(pack.absoluteFilePath(), error);
    }

    if (engineFile.empty()) {
        vxMessageBox::critical(nullptr, tr("Corvelle"),
            tr("Failed loading the search engine packs!\n\nThe program installation may be damaged. Please "
               "reinstall the application. If the problem persists, please contact support at")
                + QStringLiteral(" '%1'.").arg(QLatin1String(kSupportAddress)),
            tr("Terminate Application"));
        // Asked now, the event loop would not yet run to end: the request
        // waits for it.
        _terminating = true;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
    }
}

int vxMainWindow::downloadEnginePack(const QString &pack)
{
    ++_downloads;
    const auto done = qScopeGuard([this] {
        if (--_downloads == 0 && _welcomeDeferred) {
            _welcomeDeferred = false;
            offerWelcomeDialog();
        }
    });
    vxHttp http;
    connect(&http, &vxHttp::modifyRequestHeader, this, &vxMainWindow::modifyRequestHeader);
    // Packs are fetched at every start, also unattended ones, which wait on each.
    http.setTotalTimeout(vxUpdateServer::replyTimeLimit);

    const QString fileName = packFilePath(pack);
    vxUrl url(vxUpdateServer::address() + QStringLiteral("/wq/engine_pack_update.php"));
    url.addPostItem(QStringLiteral("package"), pack);
    url.addPostItem(QStringLiteral("module"), QStringLiteral("rk"));
    url.addPostItem(QStringLiteral("dir"), QStringLiteral("6"));
    const QFileInfo info(fileName);
    if (info.exists()) {
        QFile file(fileName);
        // Opening a FIFO in the pack's place would block.
        if (isRegularFile(fileName) && file.open(QIODevice::ReadOnly))
            url.addPostItem(QStringLiteral("last_modified"), info.lastModified().toString(QStringLiteral("yyyy-MM-dd")));
        else
            qWarning().noquote() << QStringLiteral("Failed extracting last modified date for engine pack: %1").arg(fileName);
    }

    http.post(url, url.postData().toUtf8());
    const QByteArray body = http.body();
    if (body.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Engine pack update returned an empty document. (%1)").arg(url.postData());
        return 2;
    }
    // An error page or a damaged reply must never take the place of a good pack.
    QString error;
    if (http.response().statusCode() != 200 || !elEngines::isPack(body, &error)) {
        qDebug().noquote() << QStringLiteral("Engine pack update returned no engine pack (status %1%2). (%3)")
                                  .arg(QString::number(http.response().statusCode()),
                                      error.isEmpty() ? QString() : QStringLiteral(": ") + error, url.postData());
        return 2;
    }
    if (!elEngineFile::savePack(fileName, body, &error)) {
        qWarning().noquote() << QStringLiteral("Failed opening the engine pack for writing: %1").arg(fileName);
        return 1;
    }
    return 0;
}
