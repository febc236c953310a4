#include "vxupdatecheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

#include "cvversion.h"
#include "vxbrowser.h"
#include "vxfileversion.h"
#include "vxhttp.h"
#include "vxmainwindow.h"
#include "vxmainwindowkeys.h"
#include "vxmessagebox.h"
#include "vxurl.h"

namespace {

bool checkRunning = false;

QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

// The running program's version part; the built-in one when the program
// file cannot be read (a copy elsewhere, a test).
int runningVersion(int part)
{
    static const int builtIn[4] = { CV_VERSION_MAJOR, CV_VERSION_MINOR, CV_VERSION_PATCH, CV_VERSION_BUILD };
    bool ok = false;
    const int value = mainProgramVersion(part).toInt(&ok);
    return ok ? value : builtIn[part];
}

} // namespace

bool vxUpdateCheck::isRunning()
{
    return checkRunning;
}

QString vxUpdateCheck::productAddress(const QString &path)
{
    QString site = vxMainWindowKeys::productSite.value().trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    if (!site.contains(QLatin1String("://")))
        site.prepend(QLatin1String("http://"));
    return site + path;
}

bool vxUpdateCheck::isUpdate(const QString &reply, int major, int minor, int release)
{
    const QStringList parts = reply.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return false;
    // A part that is no number counts as 0.
    const int latest[3]
        = { parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt() };
    if (latest[0] != major)
        return false;
    return latest[1] > minor || (latest[1] == minor && latest[2] > release);
}

QString vxUpdateCheck::shownVersion(const QString &reply)
{
    // The server's text goes into a rich-text box: no markup of its own, and
    // an error page must not flood the box.
    QString shown = reply.trimmed();
    const qsizetype lineEnd = shown.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        shown.truncate(lineEnd);
    return shown.left(64).toHtmlEscaped();
}

bool vxUpdateCheck::run(vxMainWindow *window, bool interactive)
{
    if (checkRunning) {
        qDebug("The program update check is already running.");
        return false;
    }
    checkRunning = true;
    const auto done = qScopeGuard([] { checkRunning = false; });
    const QPointer<vxMainWindow> owner(window);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool replyEmpty = true;
    QString reply;
    {
        vxHttp http;
        if (window)
            QObject::connect(&http, &vxHttp::modifyRequestHeader, window, &vxMainWindow::modifyRequestHeader);
        http.setTotalTimeout(timeout);
        vxUrl url(productAddress(QStringLiteral("/wq/product_version.php")));
        url.addPostItem(QStringLiteral("major"), QString::number(runningVersion(0)));
        url.addPostItem(QStringLiteral("minor"), QString::number(runningVersion(1)));
        url.addPostItem(QStringLiteral("release"), QString::number(runningVersion(2)));
        url.addPostItem(QStringLiteral("build"), QString::number(runningVersion(3)));
        http.post(url, url.postData().toUtf8());
        replyEmpty = http.isReplyEmpty();
        reply = http._text;
    }
    QApplication::restoreOverrideCursor();

    // The window may have gone while the reply was awaited.
    if (window && !owner)
        return false;
    if (replyEmpty)
        return false;

    const QString shown = shownVersion(reply);
    if (!isUpdate(reply, runningVersion(0), runningVersion(1), runningVersion(2))) {
        if (interactive) {
            vxMessageBox::information(window, tr("Corvelle"),
                tr("<nobr>You are running the latest version of Corvelle (%1).</nobr>").arg(shown), tr("OK"));
        }
        return false;
    }

    for (;;) {
        const int answer = vxMessageBox::information(window, tr("Corvelle"),
            tr("<nobr>A FREE update for Corvelle is available (version %1).</nobr>").arg(shown),
            tr("Install Now"), tr("What's New"), tr("Skip"), 0, -1);
        if (window && !owner)
            return false;
        if (answer == 0) {
            // A browser that cannot be started changes nothing: the user chose to install.
            // The download page offers the packages for this system (the
            // Windows installer would be of no use here).
            openUrl(productAddress(QStringLiteral("/downloads/")));
            return true;
        }
        if (answer != 1)
            return false;
        openUrl(productAddress(QStringLiteral("/wq/whats_new.php")));
    }
}
