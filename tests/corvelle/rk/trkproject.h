#pragma once

#include <memory>

#include <QString>
#include <QVariant>

#include "vxproject.h"

class vxFolders;

// A project for the query-run tests and benchmarks: a SQLite file, or a fresh
// database on the PostgreSQL or MariaDB test server (scripts/test-servers.sh),
// made with the module scripts and opened as the program's "project"
// connection, so the code under test reaches it through the database lock.
// Statements of the fixture run on the calling thread's connection, under the
// lock.
class tRkProject
{
public:
    tRkProject();
    ~tRkProject();

    tRkProject(const tRkProject &) = delete;
    tRkProject &operator=(const tRkProject &) = delete;

    // Sets up the folders object and the "sql" folder beside the program, once.
    static bool prepareFolders();
    // "sqlite", "postgresql" or "mariadb". False with skipReason() when the
    // server is not there, else with error().
    bool open(const QString &backend, const QString &folder);
    void close();
    QString skipReason() const { return _skip; }
    QString error() const { return _error; }
    QString backend() const { return _backend; }
    bool isMySql() const { return _backend == QLatin1String("mariadb"); }
    // CORVELLE_TEST_SERVERS is set: a missing server is a failure.
    static bool serversRequired();
    // Server databases are made by the program's database creator (db_create
    // beside the program, as the New Server-based Project dialog runs it)
    // rather than by a plain CREATE DATABASE. Set before open().
    bool viaDatabaseCreator = false;

    bool exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row; an invalid value when there is none.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Every row, its columns joined by '|'.
    QStringList rows(const QString &sql, const QVariantList &values = {});

    // Fixture rows as the website module writes them; each returns the new id
    // (the engine id for addEngine), 0 on failure.
    int addCategory(const QString &table, const QString &name, int displayOrder, bool smart = false);
    bool addEngine(int engineId, const QString &name, int categoryId, int displayOrder, bool inactive = false);
    bool linkEngine(int engineId, int categoryId, int displayOrder);
    int addKeyword(const QString &name, int categoryId, int displayOrder);
    int addDomain(const QString &name);
    // Sets one engine_options column of an engine (its row made when missing).
    bool setOption(int engineId, const QString &column, const QVariant &value);

    // Makes writes to table fail, for the tests of a failed write: a trigger
    // named name refuses event ("INSERT", "UPDATE", "DELETE") on the rows
    // where condition (on NEW or OLD) holds, with message as the error: a
    // constraint violation, as the database's own refusal of a row.
    bool refuse(const QString &name, const QString &event, const QString &table,
        const QString &condition = QStringLiteral("1=1"), const QString &message = QStringLiteral("refused"));

    // Makes reads of columns fail (SQLite only), for the tests of a failed
    // read: the table is read through a view of the same name whose columns
    // cannot be computed at any row ("integer overflow"), while inserts (and
    // deletes, where it has a key) still reach the table, kept as
    // <table>_stored. mendReads puts the table back.
    bool failReads(const QString &table, const QStringList &columns);
    bool mendReads(const QString &table);

private:
    QString _backend;
    QString _serverDatabase;
    QString _skip;
    QString _error;
};
