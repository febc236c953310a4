#include "vxdatabaselock.h"

#include <atomic>
#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "vxproject.h"
#include "vxsqldeadline.h"
#include "vxsqlsession.h"
#include "vxsqlscript.h"

vxDatabaseLock databaseLock;

namespace {

const QString kProject = QStringLiteral("project");

std::atomic<quint64> connectionSerial { 0 };

} // namespace

// Who holds which connection to the project. Never destroyed: threads drop
// their clone on exit, possibly after the lock's own destruction at exit.
struct vxDatabaseLock::Registry
{
    QMutex mutex;
    std::atomic<int> generation { 0 };
    Qt::HANDLE owner = nullptr; // guarded by mutex: the thread that added "project"
    QString keeper; // guarded by mutex: keeps a shared in-memory project alive
    QSet<QString> clones; // guarded by mutex

    static Registry &instance()
    {
        static Registry *registry = new Registry;
        return *registry;
    }

    // Closes and forgets a clone unless the project's removal already did.
    // Caller holds mutex.
    void dropClone(const QString &name)
    {
        if (clones.remove(name))
            QSqlDatabase::removeDatabase(name);
    }
};

namespace {

// This thread's own connection to the project.
struct ThreadSlot
{
    QString clone; // empty in the thread that added "project" or before the first use
    int generation = -1;
    QSqlDatabase current; // set only inside a critical section
    // Under a statement limit, the deadline of the section's statements on a
    // server connection; only inside a critical section.
    std::unique_ptr<vxSqlDeadline> deadline;

    ~ThreadSlot()
    {
        current = QSqlDatabase();
        if (clone.isEmpty() || !QCoreApplication::instance())
            return;
        auto &registry = vxDatabaseLock::Registry::instance();
        QMutexLocker guard(&registry.mutex);
        registry.dropClone(clone);
    }
};

thread_local ThreadSlot slot;

} // namespace

vxDatabaseLock::vxDatabaseLock()
    : _registry(&Registry::instance())
{ }

vxDatabaseLock::~vxDatabaseLock() = default;

QSqlDatabase *vxDatabaseLock::database()
{
    // A waiting thread processes no events; there is no time-out.
    while (!tryLock(10)) { }

    ThreadSlot &own = slot;
    {
        QMutexLocker guard(&_registry->mutex);
        if (!QSqlDatabase::contains(kProject)) {
            if (!own.clone.isEmpty()) {
                _registry->dropClone(own.clone);
                own.clone.clear();
            }
            return nullptr;
        }
        if (_registry->owner == QThread::currentThreadId()) {
            own.current = QSqlDatabase::database(kProject, false);
        } else {
            const int generation = _registry->generation;
            if (own.clone.isEmpty() || own.generation != generation
                || !_registry->clones.contains(own.clone)) {
                if (!own.clone.isEmpty())
                    _registry->dropClone(own.clone);
                own.clone = QStringLiteral("project#%1#%2").arg(generation).arg(++connectionSerial);
                own.generation = generation;
                QSqlDatabase::cloneDatabase(kProject, own.clone);
                _registry->clones.insert(own.clone);
            }
            own.current = QSqlDatabase::database(own.clone, false);
        }
    }
    if (!own.current.isOpen())
        openConnection(own.current);
    // Nobody waits for an unattended run: a server that answers a byte now
    // and then must not hold it (vxSqlDeadline).
    if (const qint64 ms = vxSqlSession::statementDeadlineMs(); ms > 0 && own.current.isOpen())
        own.deadline = std::make_unique<vxSqlDeadline>(
            vxSqlDeadline::Kind::Statements, own.current, ms, QStringLiteral("a statement on the project"));
    return &own.current;
}

void vxDatabaseLock::unlock() noexcept
{
    slot.deadline.reset();
    slot.current = QSqlDatabase();
    QMutex::unlock();
}

QSqlDatabase vxDatabaseLock::addProject(const vxProject &project)
{
    QMutex::lock();
    removeProjectLocked();
    QSqlDatabase db = addConnection(project, kProject);
    {
        QMutexLocker guard(&_registry->mutex);
        if (project.isTemporary()) {
            _registry->keeper = QStringLiteral("project#keeper#%1").arg(++connectionSerial);
            QSqlDatabase keeper = QSqlDatabase::cloneDatabase(kProject, _registry->keeper);
            if (!keeper.open())
                checkSqlError(keeper.lastError(), QStringLiteral("vxDatabaseLock::addProject"));
        }
        _registry->owner = QThread::currentThreadId();
        ++_registry->generation;
    }
    QMutex::unlock();
    return db;
}

void vxDatabaseLock::removeProject()
{
    QMutex::lock();
    removeProjectLocked();
    QMutex::unlock();
}

// Caller holds the lock, so no thread is inside a section and every clone is
// idle; clones of threads that still run are closed from here.
void vxDatabaseLock::removeProjectLocked()
{
    QMutexLocker guard(&_registry->mutex);
    const QSet<QString> clones = _registry->clones;
    for (const QString &name : clones)
        _registry->dropClone(name);
    if (QSqlDatabase::contains(kProject)) {
        if (_registry->owner == QThread::currentThreadId())
            QSqlDatabase::database(kProject, false).close();
        QSqlDatabase::removeDatabase(kProject);
    }
    if (!_registry->keeper.isEmpty()) {
        QSqlDatabase::removeDatabase(_registry->keeper);
        _registry->keeper.clear();
    }
    if (!slot.clone.isEmpty())
        slot.clone.clear();
    _registry->owner = nullptr;
    ++_registry->generation;
}

int vxDatabaseLock::generation() const
{
    return _registry->generation;
}

QSqlDatabase vxDatabaseLock::addConnection(const vxProject &project, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriverName(project.driver()), connectionName);
    if (project.isTemporary()) {
        // Every connection opened on this name shares the one in-memory
        // database; a new name per project keeps projects apart.
        db.setDatabaseName(QStringLiteral("file:corvelle-%1-%2?mode=memory&cache=shared")
                               .arg(::getpid())
                               .arg(++connectionSerial));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        return db;
    }
    db.setDatabaseName(project.database());
    if (vxSqlIsNative(db, vxSqlDialect::SQLite))
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyTimeoutMs));
    db.setUserName(project.user());
    db.setPassword(project.password());
    db.setHostName(project.host());
    bool ok = false;
    const int port = project.port().trimmed().toInt(&ok);
    if (ok)
        db.setPort(port);
    vxSqlSession::boundWaits(db);
    return db;
}

bool vxDatabaseLock::openConnection(QSqlDatabase &db, QSqlError *error)
{
    if (db.isOpen())
        return true;
    const QSqlError failed = vxSqlSession::open(db);
    if (failed.isValid()) {
        checkSqlError(failed, QStringLiteral("vxDatabaseLock::openConnection"));
        if (error)
            *error = failed;
        return false;
    }
    checkSqlError(vxSqlSession::setUp(db), QStringLiteral("vxDatabaseLock::openConnection"));
    return true;
}

namespace {

const std::pair<const char *, const char *> kDriverMap[] = {
    { "QMYSQL3", "QMYSQL" },
    { "QPSQL7", "QPSQL" },
    { "QODBC3", "QODBC" },
    { "QOCI8", "QOCI" },
};

} // namespace

QString vxDatabaseLock::qtDriverName(const QString &driver)
{
    for (const auto &[id, qt] : kDriverMap)
        if (driver == QLatin1String(id))
            return QString::fromLatin1(qt);
    return driver;
}

QString vxDatabaseLock::driverId(const QString &qtDriver)
{
    if (qtDriver == QLatin1String("QMARIADB"))
        return QStringLiteral("QMYSQL3");
    for (const auto &[id, qt] : kDriverMap)
        if (qtDriver == QLatin1String(qt))
            return QString::fromLatin1(id);
    return qtDriver;
}
