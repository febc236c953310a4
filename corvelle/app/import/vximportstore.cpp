/*
 * Writes lists of domains, keywords and engines as rows of the open project, all inside one
 * transaction. A vxImportTransaction has to be begun first; each vxImportStore then looks for it
 * on the connection when constructed and sends its statements through it. The add methods insert a
 * row, read its id back as the largest one and link it to a category. A failed statement is logged
 * and the loop goes on, but Cancel or an ended transaction stops it. Nothing is kept until
 * commit() succeeds, as destroying the transaction object rolls back.
 */
#include "vximportstore.h"

#include <QDate>
#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "elenginefile.h"
#include "vxdatabaselocker.h"
#include "vximportprogress.h"
#include "vxsqldialect.h"
#include "vxsqlliteral.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxsqltransaction.h"

namespace {

const QString kSavepoint = QStringLiteral("vx_import_step");

// Binds the values to the positions of a prepared query, in order.
void bind(QSqlQuery &query, std::initializer_list<QVariant> values)
{
    int position = 0;
    for (const QVariant &value : values)
        query.bindValue(position++, value);
}

} // namespace

// The date is taken once, so all rows written through one store carry the same day even when the
// work runs past midnight.
vxImportStore::vxImportStore(QSqlDatabase &db)
    : _db(db)
    , _transaction(vxSqlTransaction::on(db))
    , _today(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
    , _savepoints(vxSqlDialectOf(db) == vxSqlDialect::PostgreSql)
{ }

// Without a transaction this is false, so the loops of the add methods also run outside one.
bool vxImportStore::ended() const
{
    return _transaction && !_transaction->isActive();
}

bool vxImportStore::exec(QSqlQuery &query)
{
    if (!_transaction)
        return query.exec();
    // The fixed SELECTs of the import cannot fail on data; a savepoint
    // released after one would also drop its pending rows.
    if (!_savepoints || query.lastQuery().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return _transaction->exec(query);
    // If no savepoint can be set, the statement still goes to the transaction, whose answer is
    // then the result.
    if (!_transaction->savepoint(kSavepoint))
        return _transaction->exec(query);
    const bool ok = _transaction->exec(query);
    // Released after each success so that savepoints do not pile up over a long list; rolling back
    // to one undoes just the failed statement and makes the PostgreSQL transaction usable again.
    if (ok)
        _transaction->releaseSavepoint(kSavepoint);
    else
        _transaction->rollbackToSavepoint(kSavepoint);
    return ok;
}

bool vxImportStore::exec(QSqlQuery &query, const QString &tag)
{
    // Asked before the statement runs, as the statement itself may end the transaction. The one
    // that ends it is logged, while those after it, which no longer run, are not.
    const bool runs = !ended();
    if (exec(query))
        return true;
    if (runs)
        checkSqlError(query, tag);
    return false;
}

bool vxImportStore::selectValue(QSqlQuery &query, const QString &tag, int &value)
{
    if (!exec(query, tag))
        return false;
    // MAX over an empty table gives one row holding a null, which counts as not found; value then
    // keeps what the caller put in it.
    const bool found = query.next() && !query.value(0).isNull();
    if (found)
        value = query.value(0).toInt();
    else if (vxSqlRows::readFailed(query))
        checkSqlError(query, tag);
    // Ends the result set, so the prepared query holds no open cursor until its next run.
    query.finish();
    return found;
}

void vxImportStore::addDomains(const QStringList &domains, const QString &tag, vxImportProgress &progress)
{
    progress.setProgress(0, int(domains.size()));
    QSqlQuery rename(_db);
    QSqlQuery insert(_db);
    QSqlQuery max(_db);
    QSqlQuery link(_db);
    // Reading the largest id back finds the new row only if new rows get the highest id and
    // nothing else inserts in between, so the caller has to keep the database lock for the whole
    // call.
    max.prepare(QStringLiteral("SELECT MAX(url_id) FROM urls"));
    rename.prepare(QStringLiteral("UPDATE urls SET name=? WHERE url_id=1"));
    insert.prepare(QStringLiteral("INSERT INTO urls (name, no_delete, date_created) VALUES (?,0,?)"));
    link.prepare(QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order, no_delete, "
                                "date_created) VALUES (?,1,?,0,?)"));
    int handled = 0;
    int order = 2;
    if (!progress.cancelled()) {
        // For a.com, b.com and c.com, a.com renames url_id 1, b.com is linked with display order 2
        // and c.com with 3. An empty list leaves the project's own domain alone.
        for (const QString &domain : domains) {
            progress.setProgress(handled, 0);
            if (handled == 0) {
                bind(rename, { domain });
                exec(rename, tag + QStringLiteral("::A"));
            } else {
                bind(insert, { domain, _today });
                exec(insert, tag + QStringLiteral("::B"));
                int id = 0;
                selectValue(max, tag + QStringLiteral("::C"), id);
                bind(link, { id > 1 ? id : 1, order, _today });
                exec(link, tag + QStringLiteral("::D"));
                ++order;
            }
            ++handled;
            // Checked after each row, so the loop stops between domains and not between an insert
            // and its link.
            if (progress.cancelled() || ended())
                break;
        }
    }
    progress.setProgress(handled, 0);
}

// Unlike addDomains(), no existing row is renamed: the first keyword is a new row too, with
// display order 2, the second gets 3. Duplicates are not filtered here, so the caller has to pass
// each keyword once.
void vxImportStore::addKeywords(const QStringList &keywords, const QString &tag, vxImportProgress &progress)
{
    progress.setProgress(0, int(keywords.size()));
    QSqlQuery insert(_db);
    QSqlQuery max(_db);
    QSqlQuery link(_db);
    max.prepare(QStringLiteral("SELECT MAX(keyword_id) FROM keywords"));
    insert.prepare(QStringLiteral("INSERT INTO keywords (name, no_delete, date_created) VALUES (?,0,?)"));
    link.prepare(
        QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, no_delete, "
                       "date_created) VALUES (?,1,?,0,?)"));
    int handled = 0;
    int order = 2;
    if (!progress.cancelled()) {
        for (const QString &keyword : keywords) {
            progress.setProgress(handled, 0);
            bind(insert, { keyword, _today });
            exec(insert, tag + QStringLiteral("::A"));
            int id = 0;
            // The same query object runs again for each keyword; selectValue() has finished its
            // last result by then.
            selectValue(max, tag + QStringLiteral("::B"), id);
            bind(link, { id > 1 ? id : 1, order, _today });
            exec(link, tag + QStringLiteral("::C"));
            ++order;
            ++handled;
            if (progress.cancelled() || ended())
                break;
        }
    }
    progress.setProgress(handled, 0);
}

int vxImportStore::addEngineCategory(
    const QString &name, const std::vector<int> &engineIds, const QString &tag, vxImportProgress &progress)
{
    QSqlQuery query(_db);
    query.prepare(QStringLiteral("INSERT INTO se_category ( name, no_delete, is_library, display_fixed, "
                                 "display_order, date_created ) VALUES ( ?, 0, 0, 0, 3, ? )"));
    bind(query, { name, _today });
    exec(query, tag + QStringLiteral("::A"));

    int categoryId = 0;
    query.prepare(QStringLiteral("SELECT MAX(category_id) FROM se_category"));
    // A largest id of 7 gives 7 and one of 2 gives 3; when nothing can be read the category is 1.
    if (selectValue(query, tag + QStringLiteral("::B"), categoryId))
        categoryId = categoryId > 3 ? categoryId : 3;
    else
        categoryId = 1;

    // Has no WHERE, so every row of engine_selections is pointed at the category.
    query.prepare(QStringLiteral("UPDATE engine_selections SET se_category_id=?"));
    bind(query, { categoryId });
    exec(query, tag + QStringLiteral("::C"));

    progress.setProgress(0, int(engineIds.size()));
    QSqlQuery link(_db);
    link.prepare(QStringLiteral("INSERT INTO se_link (engine_id, category_id, display_order, no_delete, "
                                "date_created) VALUES (?,?,?,0,?)"));
    int handled = 0;
    int order = 1;
    if (!progress.cancelled()) {
        for (int engineId : engineIds) {
            progress.setProgress(handled, 0);
            // An engine missing from the list uses up no display order: of ids 3, 8 and 12 with 8
            // unknown, 3 gets order 1 and 12 gets order 2. It still counts as handled, so the
            // progress reaches its total.
            if (engineFile.count(engineId) != 0) {
                bind(link, { engineId, categoryId, order, _today });
                exec(link, tag + QStringLiteral("::D"));
                ++order;
            }
            ++handled;
            if (progress.cancelled() || ended())
                break;
        }
    }
    progress.setProgress(handled, 0);
    return categoryId;
}

// Replaces each "?" by the next bound value: "VALUES (?,1,?)" with 7 and 2 becomes "VALUES
// (7,1,2)". The scan knows no quoting, so the statement must not hold a "?" inside a literal. The
// result is for display; the queries themselves run with bound values.
QString vxImportStore::executedText(const QSqlQuery &query) const
{
    const QString sql = query.lastQuery();
    const QVariantList values = query.boundValues();
    const vxSqlDialect dialect = vxSqlDialectOf(_db);
    QString out;
    int next = 0;
    for (const QChar c : sql) {
        // A "?" with no value left stays in the text, so a query not fully bound can be told from
        // its log line.
        if (c != u'?' || next >= values.size()) {
            out += c;
            continue;
        }
        const QVariant &value = values.at(next++);
        // Tested first, as a null value would otherwise be written as empty text.
        if (value.isNull())
            out += QStringLiteral("NULL");
        else if (value.typeId() == QMetaType::QString)
            out += vxSqlLiteral(value.toString(), dialect);
        else
            out += value.toString();
    }
    return out;
}

// The lock goes at the end of the constructor while the transaction stays open on the connection.
// When the locker gives no database, _transaction stays null, and isActive() covers that and a
// failed begin alike.
vxImportTransaction::vxImportTransaction()
{
    vxDatabaseLocker locker;
    if (!locker)
        return;
    _transaction = std::make_unique<vxSqlTransaction>(*locker.database());
    if (!_transaction->isActive())
        qWarning().noquote() << QStringLiteral("SQLError(vxImportTransaction) ") + _transaction->why();
}

// Covers every early return of the caller; after commit() there is nothing left for it to do.
vxImportTransaction::~vxImportTransaction()
{
    rollback();
}

bool vxImportTransaction::isActive() const
{
    return _transaction && _transaction->isActive();
}

// Can be called once: it drops the transaction whatever the outcome, so a second call returns
// false.
bool vxImportTransaction::commit()
{
    if (!_transaction)
        return false;
    vxDatabaseLocker locker;
    // Without the lock the commit is not tried and counts as failed.
    const bool committed = locker && _transaction->commit();
    if (!committed && !_transaction->why().isEmpty())
        qWarning().noquote() << QStringLiteral("SQLError(vxImportTransaction::commit) ")
                + _transaction->why();
    // Finished either way: what is left to roll back goes now, under the lock.
    _transaction.reset();
    return committed;
}

void vxImportTransaction::rollback()
{
    if (!_transaction)
        return;
    // Taken before the reset, because destroying an uncommitted transaction runs its rollback on
    // the shared connection; a finished one has returned above without taking the lock.
    vxDatabaseLocker locker;
    _transaction.reset();
}
