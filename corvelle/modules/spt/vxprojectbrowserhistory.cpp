// The history of executed statements (pb_cache) and the Back, Next and Empty
// Cache buttons.

#include "vxprojectbrowsermanager.h"

#include <algorithm>

#include <QApplication>
#include <QDebug>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>

#include "vxdatabaselocker.h"
#include "vxmessagebox.h"
#include "vxprojectbrowsersql.h"
#include "vxsqlrows.h"

using namespace vxProjectBrowserSql;

// Fills _cacheNdx with the keys in ascending order, oldest statement first; the texts stay in the
// table until showCacheEntry fetches one. Without a lock, or after a failed read, the list is
// empty and _cachePos stays -1.
void vxProjectBrowserManager::loadCache()
{
    _cachePos = -1;
    _cacheNdx.clear();
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            if (run(query, QStringLiteral("SELECT ndx FROM pb_cache ORDER BY ndx"), {},
                    QStringLiteral("vxProjectBrowserManager::loadCache"))) {
                vxSqlRows rows(query);
                while (rows.next())
                    _cacheNdx.push_back(query.value(0).toInt());
                // Back and Next never step through part of the history.
                if (!checkSqlError(rows.error(), QStringLiteral("vxProjectBrowserManager::loadCache")))
                    _cacheNdx.clear();
            }
        }
    }
    // One past the newest entry: with three entries the position is 3, while the valid indexes are
    // 0 to 2.
    if (!_cacheNdx.empty())
        _cachePos = int(_cacheNdx.size());
    emit cacheChanged();
}

// Records a statement as the newest entry. The table is changed first and _cacheNdx follows after
// the commit, so a rolled-back write leaves both as they were. Without the lock it returns before
// touching the position or sending the signal.
void vxProjectBrowserManager::updateCache(const QString &text)
{
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        // An equal earlier entry moves to the end: removed and added again in
        // one transaction, so a failure loses neither.
        std::vector<int> equal;
        bool read = true;
        {
            QSqlQuery query(db);
            if (run(query, QStringLiteral("SELECT ndx FROM pb_cache WHERE ") + equals(db, "query_text"),
                    { text }, QStringLiteral("vxProjectBrowserManager::updateCache::delete"))) {
                vxSqlRows rows(query);
                while (rows.next())
                    equal.push_back(query.value(0).toInt());
                read = checkSqlError(
                    rows.error(), QStringLiteral("vxProjectBrowserManager::updateCache::delete"));
            }
        }
        // Without every equal entry known, the history stays as it is.
        bool ok = read;
        if (read) {
            vxSqlTransaction transaction(db);
            ok = transaction.isActive();
            QSqlQuery query(db);
            for (const int ndx : equal) {
                // The first failure turns ok false, which skips the remaining deletes, the insert
                // and the commit.
                ok = ok
                    && run(query, QStringLiteral("DELETE FROM pb_cache WHERE ndx=?"), { ndx },
                        QStringLiteral("vxProjectBrowserManager::updateCache::delete"), &transaction);
            }
            ok = ok
                && run(query, QStringLiteral("INSERT INTO pb_cache (query_text) VALUES (?)"), { text },
                    QStringLiteral("vxProjectBrowserManager::updateCache::insert"), &transaction);
            // Ends the statement so that it is no longer active on the connection when the
            // transaction commits.
            query.finish();
            if (ok)
                ok = transaction.commit();
            if (!ok && !transaction.why().isEmpty())
                qWarning().noquote() << QStringLiteral("SQLError(vxProjectBrowserManager::updateCache) ")
                        + transaction.why();
            if (!ok)
                transaction.rollback();
        }
        if (ok) {
            // Old keys go before the new one is appended: should the database hand out a removed
            // number again, erasing afterwards would drop the new entry too. With keys 4, 7, 9 and
            // a repeat of 7 stored as 10, the list becomes 4, 9, 10.
            for (const int ndx : equal)
                _cacheNdx.erase(std::remove(_cacheNdx.begin(), _cacheNdx.end(), ndx), _cacheNdx.end());
            QSqlQuery query(db);
            if (run(query, QStringLiteral("SELECT MAX(ndx) FROM pb_cache"), {},
                    QStringLiteral("vxProjectBrowserManager::updateCache::ndx"))) {
                vxSqlRows rows(query);
                // MAX over an empty table still gives a row, holding null, which toInt would turn
                // into key 0.
                if (rows.next() && !query.isNull(0))
                    _cacheNdx.push_back(query.value(0).toInt());
                checkSqlError(rows.error(), QStringLiteral("vxProjectBrowserManager::updateCache::ndx"));
            }
        }
    }
    _cachePos = int(_cacheNdx.size());
    emit cacheChanged();
}

// Shows the entry at _cachePos, which the caller has already moved; a position outside the list
// empties the editor.
void vxProjectBrowserManager::showCacheEntry()
{
    const int n = int(_cacheNdx.size());
    if (_cachePos >= 0 && _cachePos < n) {
        QString text;
        // Tells a stored empty text from a missing row or failed read, which leaves the editor as
        // it is.
        bool found = false;
        {
            vxDatabaseLocker locker;
            if (locker) {
                QSqlQuery query(*locker.database());
                if (run(query, QStringLiteral("SELECT query_text FROM pb_cache WHERE ndx=?"),
                        { _cacheNdx[size_t(_cachePos)] },
                        QStringLiteral("vxProjectBrowserManager::updateCache::backClicked"))) {
                    vxSqlRows rows(query);
                    if (rows.next()) {
                        text = query.value(0).toString();
                        found = true;
                    }
                    checkSqlError(
                        rows.error(), QStringLiteral("vxProjectBrowserManager::updateCache::backClicked"));
                }
            }
        }
        // A row deleted meanwhile shows nothing new.
        if (found)
            _queryEdit->setPlainText(text);
    } else {
        _queryEdit->setPlainText(QString());
    }
    // Comes last because the Next button depends on the editor's text.
    updateCacheButtons();
}

void vxProjectBrowserManager::backClicked()
{
    if (_running)
        return;
    // With _changed unset, the entry just before _cachePos is skipped as well. From position 3,
    // Back shows index 2 when _changed is set, else index 1.
    _cachePos -= _changed ? 1 : 2;
    showCacheEntry();
}

void vxProjectBrowserManager::nextClicked()
{
    if (_running)
        return;
    const int n = int(_cacheNdx.size());
    if (_cachePos >= 0 && _cachePos < n) {
        ++_cachePos;
        showCacheEntry();
    } else {
        // Past the newest entry, Next clears the editor. Setting _changed makes the following Back
        // a single step, so from position 3 it shows index 2, the newest.
        _queryEdit->setPlainText(QString());
        _changed = true;
        updateCacheButtons();
    }
}

void vxProjectBrowserManager::updateCacheButtons()
{
    const int n = int(_cacheNdx.size());
    // Mirrors the step in backClicked, so an enabled Back cannot take the position below 0.
    const bool back = (_changed && _cachePos > 0) || (!_changed && _cachePos > 1);
    const bool next = (_cachePos >= 0 && _cachePos < n) || !_queryEdit->toPlainText().isEmpty();
    emit updateBackButton(!_running && back);
    emit updateNextButton(!_running && next);
    emit hasCache(!_running && n != 0);
}

void vxProjectBrowserManager::emptyCacheClicked()
{
    if (_running)
        return;
    const int answer = vxMessageBox::question(_queryEdit, tr("Project Browser"),
        tr("Are you sure you want to clear out the query cache?"), tr("&Yes"), tr("&Cancel"), QString(), 0, 1,
        true);
    if (answer != 0)
        return;
    {
        // Locked after the question is answered, so the database is not held while the dialog
        // waits.
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            run(query, QStringLiteral("DELETE FROM pb_cache"), {},
                QStringLiteral("vxProjectBrowserManager::emptyCacheClicked"));
        }
    }
    _cachePos = -1;
    _cacheNdx.clear();
    updateCacheButtons();
}
