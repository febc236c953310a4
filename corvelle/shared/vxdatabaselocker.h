#pragma once

#include "vxdatabaselock.h"

// One critical section on the project connection: takes the lock on
// construction and releases it on destruction, on every path.
//
//   vxDatabaseLocker locker;
//   if (!locker)
//       return false;          // no project open
//   QSqlQuery query(*locker.database());
//   ...
class vxDatabaseLocker
{
public:
    explicit vxDatabaseLocker(vxDatabaseLock &lock = databaseLock) : _lock(lock), _database(lock.database()) {}
    ~vxDatabaseLocker() { _lock.unlock(); }

    vxDatabaseLocker(const vxDatabaseLocker &) = delete;
    vxDatabaseLocker &operator=(const vxDatabaseLocker &) = delete;

    // This thread's connection, or null when no project is open.
    QSqlDatabase *database() const { return _database; }
    explicit operator bool() const { return _database != nullptr; }

private:
    vxDatabaseLock &_lock;
    QSqlDatabase *_database;
};
