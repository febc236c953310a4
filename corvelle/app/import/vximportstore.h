#pragma once

#include <memory>
#include <vector>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlQuery;
class vxImportProgress;
class vxSqlTransaction;

// Writes an import's rows into the open project, on the connection the
// caller took from the database lock, inside the import's transaction (a
// vxImportTransaction), through which every statement runs. Values are
// always bound; the statement texts of the error tags are only what the log
// names. A failed statement is logged with its tag and the step goes on, as
// the import's steps require: on PostgreSQL, where a failed statement aborts
// the transaction, each statement runs under a savepoint. Once the database
// has ended the transaction by itself (a full disk), no statement runs and
// the steps stop: the import fails at its commit.
class vxImportStore
{
public:
    explicit vxImportStore(QSqlDatabase &db);

    QSqlDatabase &database() const { return _db; }
    // Today as the date_created columns hold it, yyyy-MM-dd.
    const QString &today() const { return _today; }
    // The import's transaction has ended: nothing runs any more.
    bool ended() const;

    // Runs the prepared, bound query; false when it failed or the
    // transaction has ended (nothing logged).
    bool exec(QSqlQuery &query);
    // As exec; a failure is logged with tag (a statement not run is not).
    bool exec(QSqlQuery &query, const QString &tag);
    // Runs a prepared SELECT MAX(...) and reads its value; false when the
    // statement or its read failed (logged with tag) or gave no row or a null.
    bool selectValue(QSqlQuery &query, const QString &tag, int &value);

    // The domains, in this order: the first renames the project's own domain
    // (url_id 1), every other one is added and linked to category 1 with
    // display orders from 2. tag: "wqAddDomain" or "gbpAddDomain".
    void addDomains(const QStringList &domains, const QString &tag, vxImportProgress &progress);
    // The keywords, in this order, added and linked to category 1 with
    // display orders from 2. tag: "wqAddKeywords" or "gbpAddKeywords".
    void addKeywords(const QStringList &keywords, const QString &tag, vxImportProgress &progress);
    // A new engine category named name (display order 3) made the engine
    // selection, holding the engines of engineIds that the engine list knows,
    // in this order, with display orders from 1. Its id: 1 when no category
    // can be read back, else the largest id but at least 3.
    int addEngineCategory(const QString &name, const std::vector<int> &engineIds, const QString &tag,
        vxImportProgress &progress);

    // The statement of a prepared query with its bound values in place of
    // the "?" (texts as the project's server reads them): what a log line shows.
    QString executedText(const QSqlQuery &query) const;
    // Text bound for a text column: a null text becomes the empty text.
    static QString text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }

private:
    QSqlDatabase &_db;
    vxSqlTransaction *_transaction; // the import's, found on the connection; null outside one
    QString _today;
    bool _savepoints = false;
};

// The transaction of a whole import, on the GUI thread's connection: begun on
// construction, rolled back on destruction unless commit() succeeded. Each
// call takes the database lock for its own statements only; the steps in
// between find it on the connection (vxImportStore).
class vxImportTransaction
{
public:
    vxImportTransaction();
    ~vxImportTransaction();

    vxImportTransaction(const vxImportTransaction &) = delete;
    vxImportTransaction &operator=(const vxImportTransaction &) = delete;

    // False when no project is open or the transaction could not begin.
    bool isActive() const;
    // False, logged with the reason, when the transaction ended on its own
    // (nothing of the import is kept) or the commit failed.
    bool commit();
    void rollback();

private:
    std::unique_ptr<vxSqlTransaction> _transaction;
};
