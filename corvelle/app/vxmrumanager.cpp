/*
 * Keeps the file and server project lists in memory, shows them as two menus and merges them with
 * the stored settings. readLists turns stored text into vxProject entries and writeLists turns
 * them back. A change goes through remember, which applies it to the lists at once and queues it;
 * writeSettings then reads the stored lists afresh, replays the queue and stores the result. The
 * menus are filled from the lists just before they show, and a chosen entry is checked (file
 * present, connection opens) before openRecentProject is emitted.
 */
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

using List = std::vector<std::unique_ptr<vxProject>>;

// The lists and the last kind as the store holds them; value gives the
// value of a key of "/mru" ("file/projects").
template <typename Value> void readLists(const Value &value, List &files, List &servers, QString &last)
{
    files.clear();
    servers.clear();
    for (const QString &kind : { kFile, kServer }) {
        List &list = kind == kFile ? files : servers;
        // No list of ours holds more than the cap; a larger count is damage,
        // and would be read entry by entry.
        const int count = qBound(0, value(QStringLiteral("%1/projects").arg(kind)).toInt(), kMaxCap);
        // A stored count of 20 reads project0 to project15, and -3 reads nothing. Empty entries
        // are left out, so the list can be shorter than the count and later entries move up.
        for (int i = 0; i < count; ++i) {
            const QString text = value(QStringLiteral("%1/project%2").arg(kind).arg(i)).toString();
            if (!text.isEmpty())
                list.push_back(projectFromText(text));
        }
    }
    // QSettings can give back a value holding commas as a string list; joining it restores one
    // text.
    const QVariant stored = value(QStringLiteral("last"));
    last = stored.metaType().id() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(','))
                                                            : stored.toString();
}

// Puts the lists into map. An entry the map holds already is left as it is:
// a protected password is stored differently each time.
void writeLists(QSettings::SettingsMap &map, const List &files, const List &servers, const QString &last)
{
    for (const QString &kind : { kFile, kServer }) {
        const List &list = kind == kFile ? files : servers;
        // The count is what limits a later read: when a list shrinks from 5 to 3, project3 and
        // project4 stay in the map but readLists stops after project2.
        map.insert(QStringLiteral("mru/%1/projects").arg(kind), QString::number(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            const QString key = QStringLiteral("mru/%1/project%2").arg(kind).arg(i);
            const QString text = map.value(key).toString();
            if (text.isEmpty() || !(*projectFromText(text) == *list[i]))
                map.insert(key, projectText(*list[i]));
        }
    }
    map.insert(QStringLiteral("mru/last"), last);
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

    // Owned by the manager, not by the menu, so the clear() in setupMenu takes the action out of
    // the menu without deleting it.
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
    // An action whose data is no number counts as Clear Menu; the failed conversion alone would
    // give 0, the first entry.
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
    // A direct call, so the pointer to our own entry is valid while the slot runs. It happens
    // before the constructor returns: the owner cannot yet have stored the pointer that new gives
    // it.
    if (lastProject && owner && owner->metaObject()->indexOfMethod("lastOpenProject(vxProject*)") >= 0) {
        QMetaObject::invokeMethod(owner, "lastOpenProject", Qt::DirectConnection,
            Q_ARG(vxProject *, const_cast<vxProject *>(lastProject)));
    }
}

// Saves before anything is torn down. The menus are held in QPointers because the parent widget
// may have deleted them already; delete then gets a null pointer and does nothing.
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
    const vxSettings settings;
    readLists([&settings](const QString &key) { return settings.value(QStringLiteral("mru/") + key); },
        _files, _servers, _last);
}

void vxMRUManager::writeSettings()
{
    // Also a run that changed no list writes the lists as the file holds them
    // under the lock: what other runs saved meanwhile stays.
    // Read before the settings are locked.
    const size_t max = size_t(maxEntries());
    // The stored lists replace the ones in memory, then this run's changes are replayed on them.
    // If the file held A when we started, we added B, and another instance saved C in front of A
    // meanwhile, the result is B, C, A.
    const bool saved = vxSettings::update([this, max](QSettings::SettingsMap &map) {
        readLists([&map](const QString &key) { return map.value(QStringLiteral("mru/") + key); }, _files,
            _servers, _last);
        for (const Change &change : _changes)
            apply(change, max);
        writeLists(map, _files, _servers, _last);
    });
    // Emptied so that the save in the destructor, after an earlier explicit one, does not replay
    // the same changes over what other instances stored in between.
    _changes.clear();
    if (!saved)
        qWarning() << "The recent project lists could not be saved";
}

int vxMRUManager::maxEntries()
{
    return qBound(0, vxMRUKeys::max.value(), kMaxCap);
}

void vxMRUManager::addProject(const vxProject *project)
{
    if (project)
        remember(true, *project);
}

void vxMRUManager::remember(bool add, const vxProject &project)
{
    // project may be one of our own entries, which apply() deletes.
    Change change { add, std::make_shared<const vxProject>(project) };
    apply(change, size_t(qMax(0, maxEntries())));
    _changes.push_back(std::move(change));
}

void vxMRUManager::apply(const Change &change, size_t max)
{
    const vxProject &project = *change.project;
    if (project.isTemporary()) {
        if (change.add)
            _last = kMemory;
        return;
    }
    const bool file = project.isFile();
    List &list = file ? _files : _servers;
    // Taking an equal entry out first makes a reopened project move to the front instead of
    // appearing twice. The loop has to stop after erase, which invalidates the iterator.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (**it == project) {
            list.erase(it);
            break;
        }
    }
    if (!change.add)
        return;
    // Twice, so that a list made longer than the maximum shrinks step by step.
    for (int drop = 0; drop < 2; ++drop) {
        // With max 6, a list of 6 drops to 5 and the insert makes it 6 again; a list of 8 drops to
        // 6 and ends at 7, then at 6 after the next addition. With max 0 a list of one is emptied
        // and the new project still goes in.
        if (!list.empty() && list.size() >= max)
            list.pop_back();
    }
    // A removal has returned above, so the last kind stays even when its list becomes empty; the
    // constructor checks for that.
    _last = file ? kFile : kServer;
    list.insert(list.begin(), std::make_unique<vxProject>(project));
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
        // The list position, not the menu row: with entry 1 left out, the second row is entry 2
        // and still has to activate entry 2.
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
        // What the menu showed goes; what another instance added since stays.
        while (!_files.empty())
            remember(false, *_files.front());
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
        // The entry is deleted here, so project must not be used after this line; that is why the
        // message, which needs its path, comes first.
        remember(false, *project);
        emit openFileProject();
        return;
    }
    emit openRecentProject(project);
}

void vxMRUManager::serverItemActivated(int id)
{
    if (id < 0 || id >= serverCount()) {
        while (!_servers.empty())
            remember(false, *_servers.front());
        return;
    }
    vxProject *project = _servers[size_t(id)].get();
    if (!project || project->isFile())
        return;
    // A server project has no file to look for, so the check is an attempt to connect; it runs on
    // the calling thread, which waits for the result.
    if (!testConnection(project)) {
        vxMessageBox::warning(parentWidget(), tr("Open Recent Server"),
            tr("Could not connect to '%1'.").arg(project->database()));
        remember(false, *project);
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
        // The inner scope ends the life of db before removeDatabase: Qt warns that a connection is
        // still in use, and its queries stop working, if a QSqlDatabase object for it still
        // exists.
        QSqlDatabase db = vxDatabaseLock::addConnection(*project, kTestConnection);
        opened = vxDatabaseLock::openConnection(db);
        if (opened)
            db.close();
    }
    QSqlDatabase::removeDatabase(kTestConnection);
    return opened;
}
