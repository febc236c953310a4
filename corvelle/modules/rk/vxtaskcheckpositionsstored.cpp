// vxTaskCheckPositions: the stored queries (chooser, list of engines and
// keywords with their totals, search status, deleting results).

#include "vxtaskcheckpositions.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>

#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxenginelistviewitem.h"
#include "vxkeywordlistviewitem.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxmessagebox.h"
#include "vxsqldialect.h"
#include "vxsqlrows.h"
#include "vxsqlsinglerow.h"
#include "vxsqltransaction.h"
#include "vxtaskcheckpositionsprivate.h"

namespace {

// Fills the chooser and the tree of engines and keywords from the stored rankings, and deletes
// rankings or parts of them. postOpenTables() rebuilds everything, rankingChanged() what depends
// on the selected ranking, and updateKeywordListViewItem() a single row. The readers share one
// pattern: they query inside a vxDatabaseLocker's scope, keep the error in a local variable, and
// report it through vxCpTellNotRead() after that scope, so no message box opens inside it. The
// tree's items are also pointed at by _keywordItems, _spinners, _endedRows and _requeryItems,
// which must be cleared whenever the tree is.
const QString kLogTag = QStringLiteral("cp");

// The chooser's entry of a query row (ranking_id, name, started).
QString entryText(const QSqlQuery &query)
{
    // Text on every driver; Qt's MySQL driver hands text of a binary
    // collation over as bytes, which no date conversion reads.
    const QDateTime started = QDateTime::fromString(query.value(2).toString(), Qt::ISODate);
    // A ranking 12 named Spring reads 12 : "Spring" followed by its start time in brackets. The
    // three texts are filled in by one arg() call, so a name that itself contains "%3" is not
    // replaced in turn.
    return QCoreApplication::translate("vxTaskCheckPositions", "%1 : \"%2\"  (%3)")
        .arg(query.value(0).toString(), query.value(1).toString(),
            QLocale().toString(started, QLocale::ShortFormat));
}

// A column as text; SQL null is the empty text. (Qt 6 drivers hand a null
// number over as a typed value that would read "0".)
QString textOf(const QSqlQuery &query, int column)
{
    return query.isNull(column) ? QString() : query.value(column).toString();
}

} // namespace

// An auto run gets the message in both logs and is marked as failed; a service run gets it in the
// main log only. Both return before the box, which would wait for an answer nobody gives. The
// driver's text is cut to 4096 characters.
void vxCpTellNotRead(QWidget *parent, const QString &what, const QSqlError &error)
{
    const QString text = QCoreApplication::translate("vxTaskCheckPositions", "%1 could not be read: %2")
                             .arg(what, error.text().left(4096));
    mainLog->write(kLogTag, text);
    if (isAutoMode() || isServiceRun()) {
        // What could not be read is no result the run may report as done.
        if (isAutoMode()) {
            autoLog->write(text);
            noteBatchFailure();
        }
        return;
    }
    // The box text is marked up as rich text, so the message is escaped; a "<" in a database error
    // would otherwise be read as a tag.
    vxMessageBox::warning(parent, QCoreApplication::translate("vxTaskCheckPositions", "Not Read"),
        QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped()),
        QCoreApplication::translate("vxTaskCheckPositions", "OK"));
}

// Adds the ranking with the highest id at the top and selects it, without reloading the others.
// This keeps the chooser newest first, as initializeRankingCombo() fills it. With no database or
// no ranking stored, the chooser stays unchanged.
void vxTaskCheckPositions::insertNewRankingCombo()
{
    QString entry;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT ranking_id, name, started FROM rankings WHERE ranking_id = (SELECT "
                                  "MAX(ranking_id) FROM rankings)"));
        checkSqlError(query, QStringLiteral("insertNewRankingCombo"));
        const vxSqlSingleRow row(query);
        if (row.found())
            entry = entryText(query);
        // An empty table and a failed read both leave found() false; only the error tells them
        // apart, the first returning silently and the second being reported.
        failed = row.error();
        if (!row.found() && !failed.isValid())
            return;
    }
    // The chooser would go on showing an older query as the newest.
    if (failed.isValid()) {
        vxCpTellNotRead(this, tr("The new query"), failed);
        return;
    }
    rankingComboBox->insertItem(0, entry);
    rankingComboBox->setCurrentIndex(0);
    deleteRankingButton->setEnabled(true);
}

// Reloads the whole chooser and selects the entry at index, or the newest when index does not fit.
// An empty chooser, whether nothing is stored or the read failed, also disables the delete button.
void vxTaskCheckPositions::initializeRankingCombo(int index)
{
    rankingComboBox->clear();
    QStringList entries;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT ranking_id, name, started FROM rankings ORDER BY ranking_id"));
            checkSqlError(query, QStringLiteral("initializeRankingCombo"));
            vxSqlRows rows(query);
            // The ids come in ascending order and each entry is put in front, so rankings 1, 2, 3
            // are listed as 3, 2, 1.
            while (rows.next())
                entries.prepend(entryText(query));
            // Some of the queries would pass for all of them.
            if (rows.readFailed()) {
                failed = rows.error();
                entries.clear();
            }
        }
    }
    if (failed.isValid())
        vxCpTellNotRead(this, tr("The stored queries"), failed);
    // Newest first.
    rankingComboBox->addItems(entries);
    if (rankingComboBox->count() > 0) {
        // With three entries an index of 2 is kept, while 3 or -1 selects entry 0.
        rankingComboBox->setCurrentIndex(index != -1 && index >= 0 && index < rankingComboBox->count() ? index : 0);
        deleteRankingButton->setEnabled(true);
    } else {
        deleteRankingButton->setEnabled(false);
    }
}

// Rebuilds the tree for the selected ranking, one top-level item per engine with its keywords
// below. The first half of the UNION gives the searches with stored totals, the second half the
// remaining engine and keyword pairs with nulls in their place, so unfinished searches are listed
// too. A read that breaks off leaves the tree empty rather than partly filled.
void vxTaskCheckPositions::initializeRankingListView()
{
    const int rankingId = rankingID();
    // The rows go: nothing may keep pointing at them.
    const auto clearList = [this] {
        // The containers are emptied before clear() destroys the items they point at.
        _keywordItems.clear();
        _spinners.clear();
        _endedRows.clear();
        _requeryItems.clear();
        lvRanking->clear();
    };
    if (rankingId == -1) {
        clearList();
        mainLog->write(kLogTag, QStringLiteral("Failed initializing ranking list, ranking_id not found."));
        return;
    }
    // The list is being built now, so showEvent() need not do it again. The return above leaves
    // the flag alone, and a list still pending is then tried at the next show.
    _rankingListPending = false;
    countDownLabel->setText(QString(QLatin1String("")));
    // Painting is held back while the rows are replaced. Each path from here on must reach the
    // call that turns it on again, so no return may be put in between.
    lvRanking->setUpdatesEnabled(false);
    clearList();
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlDatabase &db = *locker.database();
            // The pair of ids is compared as one text such as "3~41". MySQL needs CONCAT() for
            // this because by default it reads || as a logical OR, not as joining text.
            const QString withoutResults = vxSqlIsNative(db, vxSqlDialect::MySql)
                ? QStringLiteral("AND CONCAT(e.engine_id,'~',k.ranking_keyword_id) not in (select "
                                 "CONCAT(engine_id,'~',ranking_keyword_id) from engine_rankings) ")
                : QStringLiteral("AND (e.engine_id || '~' || k.ranking_keyword_id) not in (select engine_id || '~' "
                                 "|| ranking_keyword_id from engine_rankings) ");
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // The id as a literal, not bound: MySQL's prepared statement
            // gives total_time in the digits its declared length holds
            // (vxSqlStatement::readsWhole), the text protocol whole.
            query.exec(
                QStringLiteral(
                    "SELECT e.engine_id, se.name, k.ranking_keyword_id, k.keyword, er.total_pages, er.total_natural, "
                    "er.total_engine, er.total_time, se.engine_type, se.engine_set, se.locale, e.display_order as "
                    "e_display_order, k.display_order as k_display_order, se.date_inactive FROM ranking_engines e, "
                    "ranking_keywords k, se, engine_rankings er WHERE e.ranking_id = %1 AND k.ranking_id = %1 AND "
                    "e.engine_id = se.engine_id AND e.engine_id = er.engine_id AND k.ranking_keyword_id = "
                    "er.ranking_keyword_id UNION SELECT e.engine_id, se.name, k.ranking_keyword_id, k.keyword, "
                    "null, null, null, null, se.engine_type, se.engine_set, se.locale, e.display_order as "
                    "e_display_order, k.display_order as k_display_order, se.date_inactive FROM ranking_engines e, "
                    "ranking_keywords k, se WHERE e.ranking_id = %1 AND k.ranking_id = %1 AND e.engine_id = "
                    "se.engine_id ")
                    .arg(QString::number(rankingId))
                + withoutResults + QStringLiteral("ORDER BY e_display_order DESC, k_display_order DESC"));
            checkSqlError(query, QStringLiteral("initializeRankingListView"));

            // An engine's rows are built while it stands outside the list, so
            // that the list hears of each engine once rather than of every row.
            vxEngineListViewItem *engine = nullptr;
            const auto place = [this, &engine] {
                // Rows arrive with the highest display order first and each engine is inserted at
                // the top, so engines of order 3, 2, 1 end up as 1, 2, 3. The pointer is reset
                // afterwards so that the next row starts a new engine.
                lvRanking->insertTopLevelItem(0, engine);
                engine->setExpanded(_enginesOpen);
                if (_enginesOpen)
                    engine->showExpanded();
                else
                    engine->showCollapsed();
                engine = nullptr;
            };
            vxSqlRows rows(query);
            while (rows.next()) {
                const int engineId = query.value(0).toInt();
                // A change of engine id closes the engine before it, so the rows of one engine
                // have to arrive together; the sort by e_display_order comes first for that
                // reason.
                if (engine && engine->_engineId != engineId)
                    place();
                if (!engine) {
                    // The last argument is the inactive flag: any valid date in date_inactive sets
                    // it. requery() later leaves the results of such engines in place.
                    engine = new vxEngineListViewItem(
                        nullptr, engineId, query.value(1).toString(), query.value(13).toDate().isValid());
                }
                const int rankingKeywordId = query.value(2).toInt();
                auto *item = new vxKeywordListViewItem(engine, rankingKeywordId, query.value(3).toString(),
                    textOf(query, 4), textOf(query, 5), textOf(query, 6), query.value(7).toDouble());
                // A null total converts to 0, so searches without a stored result show as failed,
                // just like those stored with 0 pages.
                if (query.value(4).toLongLong() > 0)
                    item->showDone();
                else
                    item->showFailed();
                // The key has to match itemKey() in the run's source, by which the run's events
                // find their rows.
                _keywordItems.insert(
                    QString::number(engineId) + QLatin1Char('~') + QString::number(rankingKeywordId), item);
            }
            // No further row follows the last engine to close it, so it is placed here; with no
            // rows at all the pointer is null.
            if (engine)
                place();
            // next() also returns false when reading breaks off, so the error has to be asked for
            // after the loop.
            failed = rows.error();
        }
    }
    // Some of the query's searches would pass for all of them, and a
    // requery of the list would leave the others out.
    if (failed.isValid())
        clearList();
    lvRanking->setUpdatesEnabled(true);
    lvRanking->viewport()->update();
    if (failed.isValid())
        vxCpTellNotRead(this, tr("The searches of the query"), failed);
}

// Shows how many of the ranking's searches have a stored result. The second query joins engines
// and keywords without a condition between them, so 3 engines and 20 keywords give a total of 60.
void vxTaskCheckPositions::initializeSearchStatus()
{
    const int rankingId = rankingID();
    if (rankingId == -1) {
        showSearchStatus(0, 0);
        mainLog->write(kLogTag, QStringLiteral("Failed initializing ranking search status, ranking_id not found."));
        return;
    }
    int done = 0;
    int total = 0;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE ranking_id=?"));
            query.addBindValue(rankingId);
            query.exec();
            checkSqlError(query, QStringLiteral("initializeSearchStatus::pos"));
            const vxSqlSingleRow doneRow(query);
            if (doneRow.found())
                done = query.value(0).toInt();
            failed = doneRow.error();
            // The total is read only after the first count succeeded; otherwise its outcome would
            // overwrite the first error in failed.
            if (!failed.isValid()) {
                query.prepare(
                    QStringLiteral("SELECT COUNT(*) FROM ranking_engines e, ranking_keywords kw WHERE "
                                   "e.ranking_id=? AND kw.ranking_id=?"));
                query.addBindValue(rankingId);
                query.addBindValue(rankingId);
                query.exec();
                checkSqlError(query, QStringLiteral("initializeSearchStatus::max"));
                const vxSqlSingleRow totalRow(query);
                if (totalRow.found())
                    total = query.value(0).toInt();
                failed = totalRow.error();
            }
        }
    }
    // "0 of 0" would say the query has no searches.
    if (failed.isValid()) {
        searchStatusLabel->clear();
        vxCpTellNotRead(this, tr("The search status of the query"), failed);
        return;
    }
    showSearchStatus(done, total);
}

// Reads one row's totals again. A stored result is shown, a missing one blanks the row, and a
// failed read leaves it as it was. Only the failed read returns false, which tells callers to stop
// their loop; a database that is not open counts as true and changes nothing.
bool vxTaskCheckPositions::updateKeywordListViewItem(vxKeywordListViewItem *item)
{
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return true;
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        // Literals, not bound: total_time whole (initializeRankingListView()).
        query.exec(QStringLiteral("SELECT total_pages, total_natural, total_engine, total_time FROM "
                                  "engine_rankings WHERE engine_id = %1 AND ranking_keyword_id = %2")
                       .arg(QString::number(item->engineId()), QString::number(item->_rankingKeywordId)));
        checkSqlError(query, QStringLiteral("updateKeywordListViewItem"));
        const vxSqlSingleRow row(query);
        if (row.found())
            item->setResults(textOf(query, 0), textOf(query, 1), textOf(query, 2), query.value(3).toDouble());
        else if (!row.failed())
            showNoResults(item);
        failed = row.error();
    }
    // Results that could not be read are no missing results: the row keeps
    // what it showed.
    if (failed.isValid()) {
        vxCpTellNotRead(this, tr("The results of %1").arg(item->text(0)), failed);
        return false;
    }
    return true;
}

// Changes the display only. Callers have either just deleted the stored result or found that there
// is none.
void vxTaskCheckPositions::showNoResults(vxKeywordListViewItem *item)
{
    item->showFailed();
    item->setResults(QString(), QString(), QString(), 0.0);
}

void vxTaskCheckPositions::updateEngineListViewItem(vxEngineListViewItem *item)
{
    // Said once: the others would fail alike.
    for (int k = 0; k < item->childCount(); ++k) {
        auto *keyword = dynamic_cast<vxKeywordListViewItem *>(item->child(k));
        if (keyword && !updateKeywordListViewItem(keyword))
            return;
    }
}

// The list and the status both follow the selected ranking. The elapsed time belongs to a run, not
// to a stored ranking, so it goes back to 0.
void vxTaskCheckPositions::rankingChanged(int)
{
    vxWaitCursor wait;
    initializeRankingListView();
    initializeSearchStatus();
    showElapsed(0);
}

void vxTaskCheckPositions::deleteSelectedRanking()
{
    VX_CP_ASSERT(rankingID() != -1);
    const int answer = vxMessageBox::question(this, tr("Query Engines"),
        tr("<p><nobr>You are about to <u>delete</u> the selected Ranking. This will delete <u>all</u> data for "
           "this Ranking!</nobr><br><br>Do you wish to continue?</p>"),
        tr("&Yes"), tr("&No"), QString(), 0, 1, true);
    // The buttons count from 0, so 1 is the No button.
    if (answer == 1)
        return;
    // With both ids at -1 the ranking itself goes, along with its engines, keywords and results.
    // The window is then reloaded from the database, so it shows what is really stored, even if
    // the deletion was rolled back.
    deleteResults(rankingID(), -1, -1);
    postOpenTables();
}

// Brings the whole window in line with the database, after a deletion for instance. The chooser
// has to be filled first, because the list and the status depend on the selected ranking.
bool vxTaskCheckPositions::postOpenTables()
{
    vxWaitCursor wait;
    initializeRankingCombo(-1);
    // A row per engine and keyword of the latest query: on a large project
    // the longest part of opening it, which an unattended run, with nobody
    // to look at the list, need not wait for.
    if ((isAutoMode() || isServiceRun()) && !isVisible()) {
        _keywordItems.clear();
        _spinners.clear();
        _endedRows.clear();
        _requeryItems.clear();
        lvRanking->clear();
        // Leaves the list to showEvent(), should the window be shown after all. The pointers to
        // the old rows are dropped here just as for a real rebuild.
        _rankingListPending = true;
    } else {
        initializeRankingListView();
    }
    initializeSearchStatus();
    _queryButton->setEnabled(true);
    // While the list is deferred it has no engines, so the button is disabled here; showEvent()
    // sets it again after building the list.
    _requeryButton->setEnabled(lvRanking->topLevelItemCount() > 0);
    _stopButton->setEnabled(false);
    // Only a query that is there can be deleted.
    deleteRankingButton->setEnabled(rankingComboBox->count() > 0);
    rankingComboBox->setEnabled(true);
    return true;
}

// An id below 1 means no restriction. For ranking 7, the ids 5 and 41 delete one search's results,
// 5 and -1 those of the whole engine, and -1 and -1 the ranking with everything belonging to it.
bool vxTaskCheckPositions::deleteResults(int rankingId, int engineId, int rankingKeywordId)
{
    return deleteResultsOf(rankingId, { { engineId, rankingKeywordId } });
}

// Deletes the results of all pairs in one transaction and returns true only when it was committed.
// An empty list is a success that does not touch the database. A pair with both ids below 1
// removes the ranking itself, so callers that only want results gone must pass real ids.
bool vxTaskCheckPositions::deleteResultsOf(int rankingId, const QList<QPair<int, int>> &pairs)
{
    VX_CP_ASSERT(rankingId > 0);
    if (pairs.isEmpty())
        return true;
    vxWaitCursor wait;
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlDatabase &db = *locker.database();
    // For failures of the transaction itself, which have no statement that checkSqlError() could
    // report.
    const auto tell = [](const QString &why) {
        const QString message = QStringLiteral("SQLError(vxTaskCheckPositions::deleteResults): %1").arg(why);
        qWarning().noquote() << message;
        mainLog->write(kLogTag, message);
    };
    vxSqlTransaction transaction(db);
    if (!transaction.isActive()) {
        tell(transaction.why());
        return false;
    }
    QSqlQuery query(db);
    const auto run = [&query, &transaction](const QString &statement, const char *tag) {
        transaction.exec(query, statement);
        return checkSqlError(query, QString::fromLatin1(tag));
    };
    const QString ranking = QString::number(rankingId);
    // Everything goes or nothing does: a query half deleted would leave
    // results that belong to no query.
    bool ok = true;
    for (const auto &[engineId, rankingKeywordId] : pairs) {
        // The same filter is needed twice: f1 and g1 for statements on a single table, f2 and g2
        // for those where engine_rankings goes by the alias r. Engine 5 gives " AND engine_id=5"
        // and " AND r.engine_id=5"; an id below 1 gives an empty text, so nothing is narrowed.
        const QString f1 = engineId > 0 ? QStringLiteral(" AND engine_id=%1").arg(engineId) : QString();
        const QString f2 = engineId > 0 ? QStringLiteral(" AND r.engine_id=%1").arg(engineId) : QString();
        const QString g1
            = rankingKeywordId > 0 ? QStringLiteral(" AND ranking_keyword_id=%1").arg(rankingKeywordId) : QString();
        const QString g2
            = rankingKeywordId > 0 ? QStringLiteral(" AND r.ranking_keyword_id=%1").arg(rankingKeywordId) : QString();
        const QString pages = QStringLiteral("SELECT page_id FROM pages p, engine_rankings r WHERE "
                                             "p.engine_ranking_id = r.engine_ranking_id ");
        // The order is fixed by how rows are found: page_items and page_text go by way of pages
        // and engine_rankings, and pages by way of engine_rankings. Deleting a table earlier would
        // leave the later statements nothing to match and their rows behind. The && chain stops at
        // the first failure.
        ok = run(QStringLiteral("DELETE FROM result_items WHERE ranking_id=") + ranking + f1 + g1,
                 "Delete from result_items failed")
            && run(QStringLiteral("DELETE FROM page_items WHERE page_id IN (") + pages
                       + QStringLiteral("AND r.ranking_id = ") + ranking + f2 + g2 + QStringLiteral(")"),
                "Delete from page_items failed")
            && run(QStringLiteral("DELETE FROM page_text WHERE page_id IN ( ") + pages
                       + QStringLiteral("AND r.ranking_id = ") + ranking + f2 + g2 + QStringLiteral(")"),
                "Delete from page_text failed")
            && run(QStringLiteral("DELETE FROM pages WHERE engine_ranking_id IN (SELECT r.engine_ranking_id FROM "
                                  "engine_rankings r WHERE r.ranking_id = ")
                       + ranking + f2 + g2 + QStringLiteral(")"),
                "Delete from pages failed")
            && run(QStringLiteral("DELETE FROM engine_rankings WHERE ranking_id=") + ranking + f1 + g1,
                "Delete from engine_rankings failed");
        // Only when neither id narrows the deletion do the ranking's own keywords, engines and
        // entry go as well. Otherwise they must stay, since the run that follows queries them
        // again.
        if (ok && engineId < 1 && rankingKeywordId < 1) {
            ok = run(QStringLiteral("DELETE FROM ranking_keywords WHERE ranking_id=") + ranking,
                     "Delete from ranking_keywords failed")
                && run(QStringLiteral("DELETE FROM ranking_engines WHERE ranking_id=") + ranking,
                    "Delete from ranking_engines failed")
                && run(QStringLiteral("DELETE FROM rankings WHERE ranking_id=") + ranking,
                    "Delete from rankings failed");
        }
        if (!ok)
            break;
    }
    // The query is released before the transaction ends, so that no statement is still active on
    // the connection at the commit.
    query.finish();
    if (ok && transaction.commit())
        return true;
    // A failed statement has already gone through checkSqlError(), so only a failed commit still
    // has to be logged.
    if (ok)
        tell(transaction.why());
    transaction.rollback();
    return false;
}

// Builds the list that postOpenTables() put off during an unattended run.
// initializeRankingListView() clears the flag once it has a ranking to show, so later show events
// pass straight through.
void vxTaskCheckPositions::showEvent(QShowEvent *event)
{
    vxCheckPositionsTask::showEvent(event);
    if (!_rankingListPending)
        return;
    initializeRankingListView();
    // The window may be shown in the middle of a run, and then the button has to stay disabled
    // although the list now has rows.
    _requeryButton->setEnabled(!_manager && lvRanking->topLevelItemCount() > 0);
}
