/*
 * Turns a help request into a page or folder of the help book and hands it to one help window.
 * Each display operation checks first that a help file is set, then that the page or folder
 * exists, and only then makes the window, so a refused request leaves no empty window behind.
 * Context numbers are looked up in the map file, which is read afresh for every request.
 */
#include "vxhelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxhelpwindow.h"
#include "vxmainwidget.h"
#include "vxsplashscreen.h"

vxHelp *helpSystem = nullptr;

namespace {

const QLatin1String kContentsPage("index.html");
const QLatin1String kContextMap("context.map");
constexpr qint64 kMaxContextMapSize = 1024 * 1024;

// "number=page" lines; blank lines and lines starting with '#' are skipped.
QString pageForContext(const QString &folder, quint32 context)
{
    QByteArray bytes;
    if (!readBoundedFile(QDir(folder).filePath(kContextMap), kMaxContextMapSize, bytes))
        return QString();
    QTextStream stream(bytes);
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        bool ok = false;
        const quint32 number = line.left(equals).trimmed().toUInt(&ok);
        // The first line with the number wins: with "12 = a.html" before "12=b.html", context 12
        // gives "a.html". Testing ok keeps a line whose number does not parse, and so reads as 0,
        // from answering for context 0.
        if (ok && number == context)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

} // namespace

vxHelp::~vxHelp() = default;

vxWinHelp::vxWinHelp(const QString &fileName)
{
    setHelpFile(fileName);
}

vxWinHelp::~vxWinHelp()
{
    // The main widget, as parent, may have destroyed the window already; the QPointer is then null
    // and the delete does nothing.
    delete _window.data();
}

void vxWinHelp::setHelpFile(const QString &fileName)
{
    // Without folders the path stays empty, and checkHelpFile then refuses the display operations.
    _helpFile = folders ? folders->filePath(QStringLiteral("help"), fileName) : QString();
}

QString vxWinHelp::helpFile() const
{
    return _helpFile;
}

QString vxWinHelp::bookFolder() const
{
    QString folder = _helpFile;
    // "help/qd.chm" gives "help/qd"; a name without the suffix is taken as the folder itself.
    if (folder.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
        folder.chop(4);
    return folder;
}

vxHelpWindow *vxWinHelp::window() const
{
    return _window;
}

bool vxWinHelp::checkHelpFile(int line) const
{
    if (!_helpFile.isEmpty())
        return true;
    qWarning("ASSERT: \"%s\" in %s (%d)", "!helpFile.isEmpty()", "shared/vxhelp.cpp", line);
    return false;
}

vxHelpWindow *vxWinHelp::ensureWindow()
{
    if (!_window)
        _window = new vxHelpWindow(bookFolder(), mainWidget());
    return _window;
}

bool vxWinHelp::displayContext(quint32 context)
{
    if (!checkHelpFile(__LINE__))
        return false;
    const QString page = pageForContext(bookFolder(), context);
    if (page.isEmpty() || !QFile::exists(QDir(bookFolder()).filePath(page))) {
        qDebug("Help context %u not found in %s", context, qPrintable(bookFolder()));
        return false;
    }
    return ensureWindow()->showPage(page);
}

bool vxWinHelp::displayContents()
{
    if (!checkHelpFile(__LINE__))
        return false;
    if (!QFile::exists(QDir(bookFolder()).filePath(kContentsPage)))
        return false;
    return ensureWindow()->showPage(kContentsPage);
}

bool vxWinHelp::displaySearch()
{
    if (!checkHelpFile(__LINE__))
        return false;
    if (!QDir(bookFolder()).exists())
        return false;
    return ensureWindow()->showSearch();
}

bool vxWinHelp::displayIndex(const QString &keyword)
{
    if (!checkHelpFile(__LINE__))
        return false;
    if (!QDir(bookFolder()).exists())
        return false;
    return ensureWindow()->showIndex(keyword);
}

void initHelpSystem()
{
    splashMessage(QCoreApplication::translate("vxMainWindow", "Initializing help system..."));
    if (!helpSystem)
        helpSystem = new vxWinHelp(QStringLiteral("qd.chm"));
}
