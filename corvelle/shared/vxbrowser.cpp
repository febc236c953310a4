/*
 * Opens an address in an external browser as a detached process. readBrowserCommand() has to run
 * first, because an empty command starts nothing. All ways of opening meet in open(), which checks
 * the address, builds the argument list and tells a refusal from a failed start; openUrl() reduces
 * that to a bool, while openUrlFor() also reports a failed start to the user. A link taken from a
 * label goes through openUrl() and so meets the same check.
 */
#include "vxbrowser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include "vxdetector.h"
#include "vxfolders.h"
#include "vxmessagebox.h"

QString browserCommand;

void readBrowserCommand()
{
    const QStringList entries = qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        // Skipping empty parts does not drop an entry made of blanks. With BROWSER=": :firefox
        // %s:lynx" the blank entry is passed over and the command becomes "firefox %1".
        if (entry.trimmed().isEmpty())
            continue;
        browserCommand = entry.trimmed();
        browserCommand.replace(QLatin1String("%s"), QLatin1String("%1"));
        return;
    }
    browserCommand = QStringLiteral("xdg-open %1");
}

namespace {

// Only web pages and the program's own files reach the browser: an address
// from a downloaded engine pack could otherwise name any scheme a desktop
// handler acts on (a local program, a network share, a script).
bool isBrowsable(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // A file URL with a host names another machine, and without the folders object there is no
    // data folder to compare with; both are refused.
    if (scheme != QLatin1String("file") || !folders || !url.host().isEmpty())
        return false;
    // Pages the program saved (a cached result page) lie in its data folder.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString data = QFileInfo(folders->dataPath()).canonicalFilePath();
    // Canonical paths have links and ".." resolved and are empty for a missing file. The added
    // slash keeps a neighbour out: with the data folder /srv/data, /srv/data-old/page.html does
    // not match.
    return !path.isEmpty() && !data.isEmpty() && path.startsWith(data + QLatin1Char('/'));
}

enum class Opened
{
    Yes,
    Refused,
    NotStarted
};

// The address checked, then the browser command started without waiting.
Opened open(const QString &url)
{
    if (!isBrowsable(url)) {
        // The address itself may carry a password.
        qWarning().noquote() << QStringLiteral("Not opened in the browser: an address of scheme \"%1\" is neither "
                                               "http nor https, nor a page the program saved.")
                                    .arg(QUrl(url.trimmed()).scheme().left(32));
        return Opened::Refused;
    }
    QString target = url.trimmed();
    target.replace(QLatin1Char(' '), QLatin1String("%20"));
    target.replace(QLatin1Char('"'), QLatin1String("%22"));

    QStringList arguments = QProcess::splitCommand(browserCommand);
    if (arguments.isEmpty())
        return Opened::NotStarted;
    bool placed = false;
    // "firefox --new-tab %1" has its third part replaced, while a plain "lynx" gets the address
    // appended. Each part that holds "%1" receives it.
    for (QString &argument : arguments) {
        if (argument.contains(QLatin1String("%1"))) {
            argument.replace(QLatin1String("%1"), target);
            placed = true;
        }
    }
    if (!placed)
        arguments << target;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments) ? Opened::Yes : Opened::NotStarted;
}

} // namespace

bool openUrl(const QString &url)
{
    return open(url) == Opened::Yes;
}

bool openUrlFor(QWidget *parent, const QString &caption, const QString &url)
{
    const Opened opened = open(url);
    // A refused address brings no box, only the warning open() has logged.
    if (opened == Opened::NotStarted) {
        const QString command = QProcess::splitCommand(browserCommand).value(0);
        // Both values go into one arg() call: an address often holds "%20", which a second call
        // would take for a placeholder.
        vxMessageBox::warning(parent, caption,
            QCoreApplication::translate("vxBrowser",
                "<qt>No web browser could be started to open <nobr>%1</nobr>.<br><br>The command tried: "
                "<nobr>%2</nobr></qt>")
                .arg(url.trimmed().toHtmlEscaped(),
                    command.isEmpty() ? QCoreApplication::translate("vxBrowser", "(none)")
                                      : command.toHtmlEscaped()),
            QCoreApplication::translate("vxBrowser", "OK"));
    }
    return opened == Opened::Yes;
}

bool openLabelLink(QWidget *widget)
{
    const auto *label = qobject_cast<QLabel *>(widget);
    if (!label)
        return false;
    const QString text = label->text();
    vxDetector detector;
    detector.addMarker(1, 0, QStringLiteral("href=\""), vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace);
    int position = 0;
    if (!detector.scan(text, position))
        return false;
    // The value runs from the position the scan left to the next quote; without a closing quote
    // nothing is opened.
    const int end = text.indexOf(QLatin1Char('"'), position);
    if (end < 0)
        return false;
    return openUrl(text.mid(position, end - position));
}
