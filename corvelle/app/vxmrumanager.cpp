#include "vxmrumanager.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QMenu>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QTextStream>
#include <QWidget>

#include "vxdatabaselock.h"
#include "vxmessagebox.h"
#include "vxmrukeys.h"
#include "vxsettings.h"

namespace {

const QString kFile = QStringLiteral("file");
const QString kServer = QStringLiteral("server");
const QString kMemory = QStringLiteral("memory");
const QString kTestConnection = QStringLiteral("test");
constexpr int kMaxCap = 16;
// The data of a Clear Menu action: outside every list.
constexpr int kClearId = -1;

QString projectText(const vxProject &project)
{
    QString text;
    QTextStream stream(&text);
    stream << project;
    stream.flush();
    return text;
}

std::unique_ptr<vxProject> projectFromText(QString text)
{
    auto project = std::make_unique<vxProject>();
    QTextStream stream(&text);
    stream >> *project;
    return project;
}

// A menu takes "&" as the mark of a shortcut key: a path holding one would lose it.
QString menuText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

} // namespace

vxMRUManager::vxMRUManager(QObject *parent, const QString &name)
    : QObject(parent)
{
    setObjectName(name);

    QWidget *window = parentWidget();
    _fileMenu = new QMenu(window);
    _fileMenu->setObjectName(QStringLiteral("fileRecent"));
    _serverMenu = new QMenu(window);
    _serverMenu->setObjectName(QStringLiteral("serverRecent"));

    _fileClearAction = new QAction(this);
    _fileClearAction->setText(tr("&Clear Menu"));
    _fileClearAction->setIconText(tr("Clear Menu"));
    _fileClearAction->setToolTip(tr("Clear Menu"));
    _fileClearAction->setStatusTip(tr("Clears all items from the Open Recent menu"));
    _fileClearAction->setData(kClearId);

    _serverClearAction = new QAction(this);
    _serverClearAction->setText(tr("&Clear Menu"));
    _serverClearAction->setIconText(tr("Clear Menu"));
    _serverClearAction->setToolTip(tr("Clear Menu"));
    _serverClearAction->setStatusTip(tr("Clears all items from the Open Recent Server menu"));
    _serverClearAction->setData(kClearId);

    connect(_fileMenu, &QMenu::aboutToShow, this, &vxMRUManager::setupRecentFile);
    connect(_serverMenu, &QMenu::aboutToShow, this, &vxMRUManager::setupRecentServer);
    connect(_fileMenu, &QMenu::triggered, this, [this](QAction *action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        fileItemActivated(ok ? id : kClearId);
    });
    connect(_serverMenu, &QMenu::triggered, this, [this](QAction *action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        serverItemActivated(ok ? id : kClearId);
    });

    readSettings();

    const vxProject *lastProject = nullptr;
    if (_last == kFile && !_files.empty())
        lastProject = _files.front().get();
    else if (_last == kServer && !_servers.empty())
        lastProject = _servers.front().get();
    // The main window's slot, looked up by name so that any window offering it will do.
    QObject *owner = this->parent();
    if (lastProject && owner && owner->metaObject()->indexOfMethod("lastOpenProject(vxProject*)") >= 0) {
        QMetaObject::invokeMethod(owner, "lastOpenProject", Qt::DirectConnection,
            Q_ARG(vxProject *, const_cast<vxProject *>(lastProject)));
    }
}

vxMRUManager::~vxMRUManager()
{
    writeSettings();
    // Menus held by a window that outlives the manager would offer dead entries.
    delete _fileMenu.data();
    delete _serverMenu.data();
}

QWidget *vxMRUManager::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

QMenu *vxMRUManager::fileMenu() const
{
    return _fileMenu;
}

QMenu *vxMRUManager::serverMenu() const
{
    return _serverMenu;
}

void vxMRUManager::readSettings()
{
    vxSettings settings;
    settings.beginGroup(QStringLiteral("/mru"));
    for (const QString &kind : { kFile, kServer }) {
        List &list = kind == kFile ? _files : _servers;
        // No list of ours holds more than the cap; a larger count is damage,
        // and would be read entry by entry.
        const int count = qBound(0, settings.value(QStringLiteral("/%1/projects").arg(kind), 0).toInt(), kMaxCap);
        for (int i = 0; i < count; ++i) {
            const QString text = settings.value(QStringLiteral("/%1/project%2").arg(kind).arg(i)).toString();
            if (!text.isEmpty())
                list.push_back(projectFromText(text));
        }
    }
    settings.endGroup();
    _last = vxMRUKeys::last.value(settings);
}

bool vxMRUManager::isStored(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("/mru"));
    bool same = true;
    for (const QString &kind : { kFile, kServer }) {
        const List &list = kind == kFile ? _files : _servers;
        same = same && settings.value(QStringLiteral("/%1/projects").arg(kind)).toString() == QString::number(list.size());
        for (size_t i = 0; same && i < list.size(); ++i) {
            // As projects: a protected password is stored differently each time.
            const QString text = settings.value(QStringLiteral("/%1/project%2").arg(kind).arg(i)).toString();
            same = !text.isEmpty() && *projectFromText(text) == *list[i];
        }
    }
    settings.endGroup();
    return same && settings.contains(vxMRUKeys::last.path()) && vxMRUKeys::last.value(settings) == _last;
}

void vxMRUManager::writeSettings() const
{
    vxSettings settings;
    // A run that changed no list (an unattended one, say) leaves the settings
    // file alone instead of writing it again, synced, as it ends.
    if (isStored(settings))
        return;
    settings.beginGroup(QStringLiteral("/mru"));
    for (const QString &kind : { kFile, kServer }) {
        const List &list = kind == kFile ? _files : _servers;
        settings.setValue(QStringLiteral("/%1/projects").arg(kind), int(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            settings.setValue(QStringLiteral("/%1/project%2").arg(kind).arg(i), projectText(*list[i]));
    }
    settings.endGroup();
    vxMRUKeys::last.setValue(settings, _last);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning().noquote() << "The recent project lists could not be written to" << settings.fileName();
}

int vxMRUManager::maxEntries()
{
    return qBound(0, vxMRUKeys::max.value(), kMaxCap);
}

void vxMRUManager::addProject(const vxProject *project)
{
    if (!project)
        return;
    // project may be one of our own entries, which the removal below deletes.
    auto copy = std::make_unique<vxProject>(*project);
    if (copy->isTemporary()) {
        _last = kMemory;
        return;
    }
    const bool file = copy->isFile();
    List &list = file ? _files : _servers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (**it == *copy) {
            list.erase(it);
            break;
        }
    }
    // Twice, so that a list made longer than the maximum shrinks step by step.
    const size_t max = size_t(qMax(0, maxEntries()));
    for (int drop = 0; drop < 2; ++drop) {
        if (!list.empty() && list.size() >= max)
            list.pop_back();
    }
    _last = file ? kFile : kServer;
    list.insert(list.begin(), std::move(copy));
}

int vxMRUManager::firstFileIndex() const
{
    return _files.empty() ? -1 : 0;
}

int vxMRUManager::firstServerIndex() const
{
    return _servers.empty() ? -1 : 0;
}

QString vxMRUManager::fileEntryText(int position) const
{
    const vxProject *project = fileProject(position);
    return project ? project->displayText() : QString();
}

QString vxMRUManager::serverEntryText(int position) const
{
    const vxProject *project = serverProject(position);
    return project ? project->displayText() : QString();
}

int vxMRUManager::fileCount() const
{
    return int(_files.size());
}

int vxMRUManager::serverCount() const
{
    return int(_servers.size());
}

const vxProject *vxMRUManager::fileProject(int position) const
{
    return position >= 0 && position < fileCount() ? _files[size_t(position)].get() : nullptr;
}

const vxProject *vxMRUManager::serverProject(int position) const
{
    return position >= 0 && position < serverCount() ? _servers[size_t(position)].get() : nullptr;
}

QString vxMRUManager::last() const
{
    return _last;
}

void vxMRUManager::setupMenu(QMenu *menu, const List &list, bool files, QAction *clearAction)
{
    if (!menu)
        return;
    menu->clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const vxProject &project = *list[i];
        const bool fits = files ? project.isFile() && !project.isTemporary() : !project.isFile();
        if (!fits)
            continue;
        QAction *item = menu->addAction(menuText(project.displayText()));
        item->setData(int(i));
    }
    menu->addSeparator();
    menu->addAction(clearAction);
}

void vxMRUManager::setupRecentFile()
{
    setupMenu(_fileMenu, _files, true, _fileClearAction);
}

void vxMRUManager::setupRecentServer()
{
    setupMenu(_serverMenu, _servers, false, _serverClearAction);
}

void vxMRUManager::fileItemActivated(int id)
{
    if (id < 0 || id >= fileCount()) {
        _files.clear();
        return;
    }
    vxProject *project = _files[size_t(id)].get();
    if (!project) {
        qDebug().noquote() << QStringLiteral("Recent Files menu is missing entry %1.").arg(id);
        return;
    }
    if (!project->isFile()) {
        qDebug().noquote() << QStringLiteral("Recent Files menu is corrupted with Server entries!");
        return;
    }
    if (!QFile::exists(project->database())) {
        vxMessageBox::warning(parentWidget(), tr("Open Recent File"),
            tr("Could not open '%1'. File does not exist.").arg(project->database()));
        _files.erase(_files.begin() + id);
        emit openFileProject();
        return;
    }
    emit openRecentProject(project);
}

void vxMRUManager::serverItemActivated(int id)
{
    if (id < 0 || id >= serverCount()) {
        _servers.clear();
        return;
    }
    vxProject *project = _servers[size_t(id)].get();
    if (!project || project->isFile())
        return;
    if (!testConnection(project)) {
        vxMessageBox::warning(parentWidget(), tr("Open Recent Server"),
            tr("Could not connect to '%1'.").arg(project->database()));
        _servers.erase(_servers.begin() + id);
        emit openServerProject();
        return;
    }
    emit openRecentProject(project);
}

bool vxMRUManager::testConnection(const vxProject *project)
{
    if (!project)
        return false;
    bool opened = false;
    {
        QSqlDatabase db = vxDatabaseLock::addConnection(*project, kTestConnection);
        opened = vxDatabaseLock::openConnection(db);
        if (opened)
            db.close();
    }
    QSqlDatabase::removeDatabase(kTestConnection);
    return opened;
}
