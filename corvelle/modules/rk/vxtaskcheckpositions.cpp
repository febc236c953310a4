/*
 * Sets up the window of the query engines task and answers what the user does there: buttons,
 * menus, lookups of stored pages and homepages, the clock and the failure texts. Menus are
 * adjusted just before they show, mostly from the row that is current at that moment. _manager
 * doubles as the sign of an active run: while it is set, the context menu is shorter, the time
 * left is estimated and canClose refuses. Each database read takes a vxDatabaseLocker in a block
 * of its own and copies its result out, so that messages, files and the browser are handled after
 * the lock is gone. One timerEvent serves three timers, told apart by their ids.
 */
#include "vxtaskcheckpositions.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "vxbrowser.h"
#include "vxdatabaselocker.h"
#include "vxenginelistviewitem.h"
#include "vxeventfilter.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxkeywordlistviewitem.h"
#include "vxlog.h"
#include "vxmessagebox.h"
#include "vxownfile.h"
#include "vxqueryengineskeys.h"
#include "vxqueryrun.h"
#include "vxsqlrows.h"
#include "vxsqlsinglerow.h"
#include "vxtaskcheckpositionsprivate.h"
#include "vxtrovikevents.h"
#include "vxtrovikthread.h"

namespace {

const QString kLogTag = QStringLiteral("cp");

} // namespace

// Built once on the first call; later calls return the same object. QT_TRANSLATE_NOOP merely marks
// the two texts for translation and leaves them in the source language here, so whoever shows them
// has to translate them.
const vxTaskInfo &vxTaskCheckPositions::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 1100, 1, "vxCheckPositionsTask",
        QT_TRANSLATE_NOOP("vxCheckPositionsTask", "  Query Engines"),
        QT_TRANSLATE_NOOP("vxCheckPositionsTask", "Query Engines"), nullptr, "rk_check_positions.html",
        "queryengines" };
    return info;
}

// The form's widgets come from the base class constructor, so they can be used at once. The
// button, menu and action members have no initial value in the class: setupToolbar and
// setupActions must have run before anything such as setRunning touches them.
vxTaskCheckPositions::vxTaskCheckPositions(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxCheckPositionsTask(parent, name, flags)
{
    countDownLabel->hide();
    // With sorting off, the rows keep the order in which they are inserted.
    lvRanking->setSortingEnabled(false);
    lvRanking->setAllColumnsShowFocus(true);
    setTaskInfo(taskInfo());

    _progressBar = new QProgressBar(statusBar());
    _progressBar->setObjectName(QStringLiteral("check_positions_progress"));
    // Stretch 1 lets the progress bar take the free width of the status bar.
    statusBar()->addPermanentWidget(_progressBar, 1);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->hide();

    setupToolbar();
    setupActions();
    loadSettings();
    installEventFilters(this);
}

void vxTaskCheckPositions::setupToolbar()
{
    // Makes one toolbar button. Toolbar is its parent and so owns it; the members keep plain
    // pointers that must not be deleted by hand. The text serves as label and tooltip alike.
    const auto button = [this](const QString &icon, const QString &text, const QString &help) {
        auto *made = new QToolButton(Toolbar);
        made->setIcon(loadIconSet(icon));
        made->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        made->setText(text);
        made->setToolTip(text);
        made->setWhatsThis(help);
        made->setAutoRaise(true);
        Toolbar->addWidget(made);
        return made;
    };
    _queryButton = button(QStringLiteral("query.png"), tr("Query"), tr("Click to start a new query."));
    _queryButton->setObjectName(QStringLiteral("query_button"));
    _requeryButton
        = button(QStringLiteral("requery.png"), tr("Requery"), tr("Click to requery the current query."));
    _requeryButton->setObjectName(QStringLiteral("requery_button"));
    _stopButton = button(QStringLiteral("stop.png"), tr("Stop"), tr("Click to stop the current query."));
    _stopButton->setObjectName(QStringLiteral("stop_button"));
    connect(_queryButton, &QToolButton::clicked, this, &vxTaskCheckPositions::startClicked);
    connect(_requeryButton, &QToolButton::clicked, this, &vxTaskCheckPositions::restartClicked);
    connect(_stopButton, &QToolButton::clicked, this, &vxTaskCheckPositions::abortClicked);

    // activated comes only from a choice by the user, unlike currentIndexChanged, so filling the
    // combo box or setting its index in code does not run rankingChanged through this connection.
    connect(rankingComboBox, qOverload<int>(&QComboBox::activated), this, &vxTaskCheckPositions::rankingChanged);
    connect(deleteRankingButton, &QToolButton::clicked, this, &vxTaskCheckPositions::deleteSelectedRanking);

    // Pressing the Requery button opens its menu.
    _requeryMenu = new QMenu(_requeryButton);
    _requeryMenu->setObjectName(QStringLiteral("requery_menu"));
    // Adds one entry of the Requery menu. setupRequeryMenu finds the entries by position, so the
    // order of the calls below must match the indexes used there.
    const auto item = [this](int id, const QString &text, void (vxTaskCheckPositions::*slot)()) {
        QAction *action = _requeryMenu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, slot);
    };
    item(0, tr("Selected Keyword"), &vxTaskCheckPositions::rankKeyword);
    item(1, tr("Selected Search Engine's Keywords"), &vxTaskCheckPositions::rankEngine);
    item(2, tr("From where I left off when I clicked Stop"), &vxTaskCheckPositions::restartClicked);
    item(3, tr("Any keywords with zero (0) in the Results column"), &vxTaskCheckPositions::restartZeroClicked);
    _requeryButton->setMenu(_requeryMenu);
    _requeryButton->setPopupMode(QToolButton::InstantPopup);
    connect(_requeryMenu, &QMenu::aboutToShow, this, &vxTaskCheckPositions::setupRequeryMenu);

    // This policy makes Qt emit the signal with a position in viewport coordinates. itemAt takes
    // it as it is, while the menu needs the global point, hence the mapping through the viewport
    // and not the list itself. Below the last row itemAt gives null and no menu shows.
    lvRanking->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvRanking, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        slotRankingRMB(lvRanking->itemAt(pos), lvRanking->viewport()->mapToGlobal(pos),
            lvRanking->header()->logicalIndexAt(pos.x()));
    });
    connect(lvRanking, &QTreeWidget::itemCollapsed, this, &vxTaskCheckPositions::collapsed);
    connect(lvRanking, &QTreeWidget::itemExpanded, this, &vxTaskCheckPositions::expanded);
}

void vxTaskCheckPositions::setupActions()
{
    _rankingMenu = new QMenu(this);
    _rankingMenu->setObjectName(QStringLiteral("ranking_menu"));
    _pageMenu = new QMenu(this);
    _pageMenu->setObjectName(QStringLiteral("page_sub_menu"));
    _pageMenu->setTitle(tr("Show &Pages"));
    connect(_pageMenu, &QMenu::aboutToShow, this, &vxTaskCheckPositions::setupPageMenu);
    // The entries are rebuilt each time the submenu opens, so one connection on the menu serves
    // them all and the page number travels in the action's data.
    connect(_pageMenu, &QMenu::triggered, this,
        [this](QAction *action) { pageItemActivated(action->data().toInt()); });

    // Makes one action of the task. One with keys is also added to the task's widget, because a
    // shortcut works only while its action belongs to a widget; without that it would depend on
    // the context menu holding it. An empty accel gives an action that is reached through the menu
    // alone.
    const auto action = [this](const char *name, const QString &text, const QString &accel, const QString &tip,
                            void (vxTaskCheckPositions::*slot)()) {
        auto *made = new QAction(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(text);
        if (!accel.isEmpty()) {
            made->setShortcut(QKeySequence(accel));
            // Only while the task has the focus: other tasks may use the same keys.
            made->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(made);
        }
        made->setStatusTip(tip);
        connect(made, &QAction::triggered, this, slot);
        return made;
    };
    _openHomePageAction = action("open_homepage_action", tr("&Open Homepage"), tr("Ctrl+Shift+H"),
        tr("Opens the selected search engine's homepage in your browser"), &vxTaskCheckPositions::openHomePage);
    _rankEngineAction = action("rank_engine_action", tr("Rank &Engine Again..."), tr("Ctrl+Shift+R"),
        tr("Rank this engine again"), &vxTaskCheckPositions::rankEngine);
    _rankKeywordAction = action("rank_keyword_action", tr("Rank &Keyword Again..."), tr("Ctrl+R"),
        tr("Rank this keyword again"), &vxTaskCheckPositions::rankKeyword);
    _expandAllAction = action("rank_expand_action", tr("Expand All Engines"), QString(),
        tr("Expand all the search engines"), &vxTaskCheckPositions::expandAll);
    _collapseAllAction = action("rank_collapse_action", tr("Collapse All Engines"), QString(),
        tr("Collapse all the search engines"), &vxTaskCheckPositions::collapseAll);
}

// Requery also needs rows in the list, so this has to be called after the list has been filled:
// idle with no top-level row, Query is enabled and Requery is not.
void vxTaskCheckPositions::setRunning(bool running)
{
    _queryButton->setEnabled(!running);
    _requeryButton->setEnabled(!running && lvRanking->topLevelItemCount() > 0);
    _stopButton->setEnabled(running);
    deleteRankingButton->setEnabled(!running);
    rankingComboBox->setEnabled(!running);
}

bool vxTaskCheckPositions::setupRankingMenu(QTreeWidgetItem *item)
{
    // clear() deletes just the actions the menu itself owns, such as the separators. The shared
    // actions have the task as parent and the submenu's action belongs to _pageMenu, so they
    // survive and can be added again.
    _rankingMenu->clear();
    if (!item)
        return false;
    // During a run the entries for the homepage and for ranking again are left out; expanding,
    // collapsing and the stored pages stay available.
    if (!_manager) {
        _rankingMenu->addAction(_openHomePageAction);
        _rankingMenu->addSeparator();
        _rankingMenu->addAction(_rankEngineAction);
        _rankingMenu->addAction(_rankKeywordAction);
        _rankingMenu->addSeparator();
    }
    _rankingMenu->addAction(_expandAllAction);
    _rankingMenu->addAction(_collapseAllAction);
    _rankingMenu->addSeparator();
    _rankingMenu->addMenu(_pageMenu);
    // Ranking a keyword and showing pages need a keyword row. Ranking an engine works from either
    // kind of row, since currentEngineItem goes from a keyword up to its engine.
    const bool keyword = dynamic_cast<vxKeywordListViewItem *>(item) != nullptr;
    _rankKeywordAction->setEnabled(keyword);
    _pageMenu->menuAction()->setEnabled(keyword);
    _rankEngineAction->setEnabled(true);
    return true;
}

// exec returns when the menu has closed; the chosen entry's slot does the work. The column plays
// no part.
void vxTaskCheckPositions::slotRankingRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    if (setupRankingMenu(item))
        _rankingMenu->exec(point);
}

void vxTaskCheckPositions::setupRequeryMenu()
{
    QTreeWidgetItem *current = lvRanking->currentItem();
    const bool keyword = dynamic_cast<vxKeywordListViewItem *>(current) != nullptr;
    const bool engine = dynamic_cast<vxEngineListViewItem *>(current) != nullptr;
    const QList<QAction *> items = _requeryMenu->actions();
    items.at(0)->setEnabled(keyword);
    // A keyword row is enough for the engine entry too, because its parent is the engine.
    items.at(1)->setEnabled(keyword || engine);
    items.at(2)->setEnabled(true);
    items.at(3)->setEnabled(true);
}

// The list has two levels, engines with their keywords below. An engine row is returned itself, a
// keyword row gives its parent, and no current row gives null.
vxEngineListViewItem *vxTaskCheckPositions::currentEngineItem() const
{
    QTreeWidgetItem *current = lvRanking->currentItem();
    if (auto *engine = dynamic_cast<vxEngineListViewItem *>(current))
        return engine;
    return current ? dynamic_cast<vxEngineListViewItem *>(current->parent()) : nullptr;
}

vxKeywordListViewItem *vxTaskCheckPositions::currentKeywordItem() const
{
    return dynamic_cast<vxKeywordListViewItem *>(lvRanking->currentItem());
}

// Fills the submenu with the stored pages of the current keyword row. The reset of _lastPage lets
// a page opened earlier be opened again. The value -1 is also the data of the two placeholder
// entries, so choosing one of them makes pageItemActivated return at its first test.
void vxTaskCheckPositions::setupPageMenu()
{
    _lastPage = -1;
    _pageMenu->clear();
    vxKeywordListViewItem *item = currentKeywordItem();
    if (!item)
        return;
    bool any = false;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            // The inner select finds the result row of this keyword and engine. The join with
            // page_text limits the list to pages whose text is stored, so that each entry has
            // something to open.
            query.prepare(QStringLiteral(
                "SELECT p.page_num FROM pages p, page_text pt WHERE p.page_id=pt.page_id AND p.engine_ranking_id = "
                "( SELECT er.engine_ranking_id FROM engine_rankings er WHERE ranking_keyword_id=? AND "
                "engine_id=?)"));
            query.addBindValue(item->_rankingKeywordId);
            query.addBindValue(item->engineId());
            query.exec();
            checkSqlError(query, QStringLiteral("setupPageMenu"));
            vxSqlRows rows(query);
            while (rows.next()) {
                const int page = query.value(0).toInt();
                // Page 0 gets a name of its own. The & makes the first digit the access key: page
                // 3 reads "Result Page 3" and answers to 3, page 12 answers to 1.
                QAction *action = _pageMenu->addAction(page == 0 ? tr("&Home Page") : tr("Result Page &%1").arg(page));
                action->setData(page);
                any = true;
            }
            // Some of the pages would pass for all of them.
            if (rows.readFailed()) {
                checkSqlError(query, QStringLiteral("setupPageMenu"));
                _pageMenu->clear();
                _pageMenu->addAction(tr("Pages Not Read"))->setData(-1);
                return;
            }
        }
    }
    if (!any)
        _pageMenu->addAction(tr("No Page Data"))->setData(-1);
}

// Copies a stored page from the database to a file in the cache folder and opens that file in the
// browser. A page without stored text ends silently, while a failed read is reported.
void vxTaskCheckPositions::pageItemActivated(int page)
{
    // Drops a repeat of the page handled last. The number is noted before the work begins, so even
    // an attempt that failed counts until setupPageMenu resets it.
    if (page == _lastPage)
        return;
    _lastPage = page;
    vxKeywordListViewItem *item = currentKeywordItem();
    if (!item)
        return;
    QString text;
    bool found = false;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(
            "SELECT pt.page_text FROM pages p, page_text pt WHERE p.page_num = ? AND p.page_id=pt.page_id AND "
            "p.engine_ranking_id = ( SELECT er.engine_ranking_id FROM engine_rankings er WHERE "
            "ranking_keyword_id=? AND engine_id=?)"));
        query.addBindValue(page);
        query.addBindValue(item->_rankingKeywordId);
        query.addBindValue(item->engineId());
        query.exec();
        checkSqlError(query, QStringLiteral("pageItemActivated"));
        const vxSqlSingleRow row(query);
        if (row.found()) {
            text = query.value(0).toString();
            found = true;
        }
        // Taken out of the block so that the message below appears without the database lock held;
        // workers that need the lock do not have to wait for the user.
        failed = row.error();
    }
    if (failed.isValid()) {
        vxCpTellNotRead(this, tr("The page"), failed);
        return;
    }
    // In this process's own folder: another corvelle may show the page of
    // the same engine and keyword ids at the same time.
    const QString folder = vxTrovikThread::jobFolder();
    if (!found || !folders || folder.isEmpty())
        return;
    // Engine 12, keyword 345 and page 2 give "12.345.2.html" in the job folder. arg() applies to
    // the literal alone, so a percent sign in the folder's name is left as it is.
    const QString fileName = folders->cacheFilePath(folder
        + QStringLiteral("%1.%2.%3.html")
              .arg(QString::number(item->engineId()), QString::number(item->_rankingKeywordId),
                  QString::number(page)));
    // A failed save opens nothing; otherwise a file left from an earlier call under the same name
    // could pass for the current page.
    if (!vxOwnFile::save(fileName, text.toUtf8()))
        return;
    openUrlFor(this, tr("Show Pages"), QUrl::fromLocalFile(fileName).toString());
}

// Works from an engine row or from one of its keyword rows. The address is read under the lock,
// then shown or reported after its release.
void vxTaskCheckPositions::openHomePage()
{
    vxEngineListViewItem *engine = currentEngineItem();
    if (!engine) {
        VX_CP_ASSERT(engine);
        mainLog->write(kLogTag, QStringLiteral("Failed finding parent of keyword item"));
        return;
    }
    QString address;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT home_url FROM se WHERE engine_id=?"));
            query.addBindValue(engine->_engineId);
            query.exec();
            checkSqlError(query, QStringLiteral("openHomePage"));
            const vxSqlSingleRow row(query);
            if (row.found())
                address = query.value(0).toString();
            failed = row.error();
        }
    }
    // An address not read is no engine without a homepage.
    if (failed.isValid()) {
        vxCpTellNotRead(this, tr("The engine's homepage"), failed);
        return;
    }
    // Reached for an engine with no row in se as well as for one whose home_url is empty.
    if (address.isEmpty()) {
        vxMessageBox::information(this, tr("Open Homepage"), tr("No homepage available for this search engine."),
            tr("OK"), QString(), QString(), 0, 0, true);
        return;
    }
    openUrlFor(this, tr("Open Homepage"), address);
}

// Keyword rows fail the cast and are left alone; the engine row adapts its own display.
void vxTaskCheckPositions::collapsed(QTreeWidgetItem *item)
{
    if (auto *engine = dynamic_cast<vxEngineListViewItem *>(item))
        engine->showCollapsed();
}

void vxTaskCheckPositions::expanded(QTreeWidgetItem *item)
{
    if (auto *engine = dynamic_cast<vxEngineListViewItem *>(item))
        engine->showExpanded();
}

void vxTaskCheckPositions::expandAll()
{
    setEnginesOpen(true);
}

void vxTaskCheckPositions::collapseAll()
{
    setEnginesOpen(false);
}

// Opens or closes all engine rows in one go and keeps the choice in _enginesOpen. Updates are off
// meanwhile, so that a long list is repainted once at the end and not for each row.
void vxTaskCheckPositions::setEnginesOpen(bool open)
{
    _enginesOpen = open;
    vxWaitCursor wait;
    lvRanking->setUpdatesEnabled(false);
    for (int i = 0; i < lvRanking->topLevelItemCount(); ++i) {
        auto *engine = dynamic_cast<vxEngineListViewItem *>(lvRanking->topLevelItem(i));
        // Leaves the loop rather than the method, because updates must be switched on again below.
        if (!engine)
            break;
        engine->setExpanded(open);
        // setExpanded emits no signal for a row that is already in the wanted state, so the row's
        // display is set here directly and does not depend on the collapsed and expanded slots.
        if (open)
            engine->showExpanded();
        else
            engine->showCollapsed();
    }
    lvRanking->setUpdatesEnabled(true);
    lvRanking->viewport()->update();
}

void vxTaskCheckPositions::showSearchStatus(int done, int total, int failed)
{
    // The default locale groups the digits: 1234 appears as "1,234" in US English.
    const QLocale locale;
    if (failed > 0) {
        searchStatusLabel->setText(
            tr("%1 of %2 searches successfully completed, %3 failed")
                .arg(locale.toString(done), locale.toString(total), locale.toString(failed)));
    } else {
        searchStatusLabel->setText(tr("%1 of %2 searches successfully completed")
                                       .arg(locale.toString(done), locale.toString(total)));
    }
}

// Turns the cause of a failure into the text for the row. The cause decides first; the exit code
// counts only when the cause is ExitCode, which leaves the first switch by its break.
QString vxTaskCheckPositions::failureText(const vxTrovikFailedEvent &event)
{
    switch (event._cause) {
    case vxTrovikFailedEvent::StartFailed:
        return tr("Failed: the query program could not be started");
    case vxTrovikFailedEvent::TimedOut:
        return tr("Failed: out of time");
    case vxTrovikFailedEvent::Aborted:
        return tr("Stopped");
    case vxTrovikFailedEvent::Crashed:
        return tr("Failed: the query program crashed");
    case vxTrovikFailedEvent::OptionsNotWritten:
        return tr("Failed: options file not written");
    case vxTrovikFailedEvent::ResultsUnusable:
        return tr("Failed: results not readable");
    case vxTrovikFailedEvent::StoreFailed:
        return tr("Failed: results not stored");
    case vxTrovikFailedEvent::ExitCode:
        break;
    }
    // Several codes share a text. Code 5 with an empty _updateServer reads the same as 8 and 9,
    // and names the server when there is one. A code not listed, such as 12, gives "Failed: exit
    // code 12".
    switch (event._exitCode) {
    case 1:
    case 2:
        return tr("Failed: incomplete command line (%1)").arg(event._exitCode);
    case 3:
        return tr("Failed: options file missing or damaged");
    case 4:
        return tr("Failed: incorrect engine id");
    case 5:
        if (!event._updateServer.isEmpty())
            return tr("Failed: engine definition not available: update server %1 not reachable")
                .arg(event._updateServer);
        return tr("Failed: engine definition not available");
    case 8:
    case 9:
        return tr("Failed: engine definition not available");
    case 6:
        return tr("Failed: no result page could be fetched");
    case 7:
        return tr("Failed: results not written");
    default:
        return tr("Failed: exit code %1").arg(event._exitCode);
    }
}

void vxTaskCheckPositions::fitFailureColumn()
{
    // The longest of the reasons a run commonly gives; the cell's margins on top.
    const int needed
        = lvRanking->fontMetrics().horizontalAdvance(tr("Failed: engine definition not available"))
        + 2 * lvRanking->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvRanking) + 8;
    // Widens only, so a column the user has made wider stays. With a text of 240 pixels and a
    // margin of 2 on either side, the column needs 240 + 4 + 8 = 252.
    if (lvRanking->columnWidth(1) < needed)
        lvRanking->setColumnWidth(1, needed);
}

// Splits ms into whole hours, minutes and seconds, dropping the rest: 3725000 gives 1 hour, 2
// minutes from the 125000 left, and 5 seconds, shown as "01:02:05".
void vxTaskCheckPositions::showElapsed(qint64 ms)
{
    const qint64 hours = ms / 3600000;
    const qint64 minutes = (ms - hours * 3600000) / 60000;
    const qint64 seconds = (ms - (hours * 60 + minutes) * 60000) / 1000;
    timerLabel->setText(QString::asprintf("%02lld:%02lld:%02lld", hours, minutes, seconds));
    // Before the first job has ended there is no average to go by, and the division below would be
    // by zero. Without a run the label is emptied too, which removes the last estimate.
    if (!_manager || _completed == 0) {
        countDownLabel->setText(QString(QLatin1String("")));
        return;
    }
    // The average is elapsed time per ended job, failed ones included, so the effect of parallel
    // workers is already in it. The progress bar's maximum must be the number of jobs. After
    // 300000 ms with 10 of 40 jobs ended, the average is 30000 and 30 jobs remain: 900000 ms,
    // shown as 15 minutes.
    const qint64 average = ms / _completed;
    const qint64 remaining = qint64(_progressBar->maximum() - _completed) * average;
    const qint64 rhours = remaining / 3600000;
    const qint64 rminutes = (remaining - rhours * 3600000) / 60000;
    // The constructor hid the label; the first estimate brings it back. isHidden asks about that
    // explicit hide, so the test also works while the window itself is not on screen.
    if (countDownLabel->isHidden())
        countDownLabel->show();
    // 5400000 ms reads "1 hr. 30 min.", 90000 ms reads "~1 minute", and anything below 60000 ms
    // reads "<1 minute".
    if (rhours > 0)
        countDownLabel->setText(
            tr("(Time left: %1 hr. %2 min.)").arg(QString::number(rhours), QString::number(rminutes)));
    else if (rminutes > 1)
        countDownLabel->setText(tr("(Time left: %1 min.)").arg(rminutes));
    else if (rminutes == 1)
        countDownLabel->setText(tr("(Time left: ~1 minute)"));
    else
        countDownLabel->setText(tr("(Time left: <1 minute)"));
}

// A timer id of 0 means that the timer is not running, hence the second test in each branch. Ids
// not known here go on to the base class, which may have timers of its own.
void vxTaskCheckPositions::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == _clockTimer && _clockTimer != 0) {
        showElapsed(_runTime.isValid() ? _runTime.elapsed() : 0);
    } else if (event->timerId() == _endedRowsTimer && _endedRowsTimer != 0) {
        refreshEndedRows(false);
    } else if (event->timerId() == _spinnerTimer && _spinnerTimer != 0) {
        // as_const keeps the loop from detaching the implicitly shared set. The loop follows the
        // pointers, so a row has to leave _spinners before it is deleted.
        for (vxKeywordListViewItem *item : std::as_const(_spinners))
            item->spin();
    } else {
        vxCheckPositionsTask::timerEvent(event);
    }
}

// The id is the part of the entry's text before the first colon, so entries must start with it:
// "17: Shoes" gives 17. No selection, or text that is not a number there, gives -1.
int vxTaskCheckPositions::rankingID() const
{
    if (rankingComboBox->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int id = rankingComboBox->currentText().section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
    return ok ? id : -1;
}

bool vxTaskCheckPositions::checkSqlError(const QSqlQuery &query, const QString &method)
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError)
        return true;
    // The database's own message is preferred, with Qt's text as the fallback. The cut at 4096
    // characters keeps a huge message from flooding the log.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Both values go into one arg() call, so a "%1" or "%2" inside the error text is not taken for
    // a placeholder.
    const QString message = QStringLiteral("SQLError(vxTaskCheckPositions::%1): %2").arg(method, text.left(4096));
    qWarning().noquote() << message;
    mainLog->write(kLogTag, message);
    return false;
}

int vxTaskCheckPositions::threadCount()
{
    return vxQueryRun::threadCount();
}

// Restores the column widths from a comma-separated list. With no stored value the form's widths
// stay. Stored widths beyond the last column are ignored, and columns beyond the stored list keep
// their width: "120,80" sets the first two.
void vxTaskCheckPositions::loadSettings()
{
    const QString text = vxQueryEnginesKeys::detailColumns.value();
    if (text.isEmpty())
        return;
    const QStringList widths = text.split(QLatin1Char(','));
    const int n = std::min(int(widths.size()), lvRanking->columnCount());
    for (int column = 0; column < n; ++column)
        lvRanking->setColumnWidth(column, widths.at(column).trimmed().toInt());
}

void vxTaskCheckPositions::saveSettings()
{
    // An unattended run's window is nobody's: the widths the user left stay.
    if (isAutoMode() || isServiceRun())
        return;
    // Written in the form loadSettings reads, by position and without names, so inserting or
    // moving a column would give the stored widths to the wrong columns.
    QStringList widths;
    for (int column = 0; column < lvRanking->columnCount(); ++column)
        widths << QString::number(lvRanking->columnWidth(column));
    vxQueryEnginesKeys::detailColumns.setValue(widths.join(QLatin1Char(',')));
}

void vxTaskCheckPositions::connectActions()
{
    // The action may be null. UniqueConnection keeps a second call without a disconnect between
    // from connecting the slot twice; it works with a member function but not with a lambda.
    if (editCopyAction)
        connect(editCopyAction, &QAction::triggered, this, &vxTaskCheckPositions::copyAction,
            Qt::UniqueConnection);
}

void vxTaskCheckPositions::disconnectActions()
{
    // Names receiver and slot, so connections other objects made to the same action remain.
    if (editCopyAction)
        disconnect(editCopyAction, &QAction::triggered, this, &vxTaskCheckPositions::copyAction);
}

void vxTaskCheckPositions::updateActions()
{
    if (editCopyAction)
        editCopyAction->setEnabled(lvRanking->currentItem() != nullptr);
    if (editPasteAction)
        editPasteAction->setEnabled(false);
}

void vxTaskCheckPositions::copyAction() { }

void vxTaskCheckPositions::parseEngine() { }

void vxTaskCheckPositions::parseKeyword() { }

bool vxTaskCheckPositions::postAddTables()
{
    // The website module holds this task, so on a new project this pass runs
    // before the Project Tools module has made the query tables: there is
    // nothing to show yet, and a statement on a missing table would spoil the
    // project's transaction on PostgreSQL.
    bool tables = false;
    {
        vxDatabaseLocker locker;
        // The table name is compared without regard to case, because databases differ in how they
        // report it. Without the lock no table is looked for and the window is emptied as for a
        // new project. The lock ends with this block, before postOpenTables runs.
        tables = locker && locker.database()->tables().contains(QStringLiteral("rankings"), Qt::CaseInsensitive);
    }
    if (tables)
        return postOpenTables();
    rankingComboBox->clear();
    // These containers hold plain pointers to the rows that lvRanking->clear() deletes. They are
    // emptied first, so that neither the timers nor a later lookup can reach a deleted row.
    _keywordItems.clear();
    _spinners.clear();
    _endedRows.clear();
    _requeryItems.clear();
    lvRanking->clear();
    showSearchStatus(0, 0);
    // Puts the clock back to "00:00:00" and, with no run active, empties the time-left label.
    showElapsed(0);
    // The same state as setRunning(false) with an empty list, except that deleting is off because
    // there is no stored query to delete.
    _queryButton->setEnabled(true);
    _requeryButton->setEnabled(false);
    _stopButton->setEnabled(false);
    deleteRankingButton->setEnabled(false);
    rankingComboBox->setEnabled(true);
    return true;
}

bool vxTaskCheckPositions::canClose()
{
    return _manager == nullptr;
}
