/*
 * Runs the SQL typed in the editor on a worker thread and shows its rows in the grid. A run goes
 * from executeClicked through startJob and beginRun to the runJob signal; the worker's answers
 * arrive queued on the GUI thread in jobFields, jobRows and jobFinished. Each job carries the
 * serial that beginRun counted up, and an answer with another serial is dropped. _running is the
 * gate: beginRun sets it, jobFinished clears it, and the slots that start a run return at once
 * while it is set. An export of a cut-off result takes the same path through startExport but
 * leaves the grid as it is.
 */
#include "vxprojectbrowsermanager.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include "vxproject.h"
#include "vxprojectbrowserkeys.h"
#include "vxquerycontrol.h"
#include "vxqueryeventfilter.h"
#include "vxresultmodel.h"
#include "vxsnippetlistview.h"

namespace {

// True for a statement that changes rows and so has a count to show: its
// first word (after blanks and comments) is INSERT, UPDATE, DELETE or REPLACE.
bool changesRows(const QString &text)
{
    // Each round skips blanks and then at most one comment, so any mix of the two is passed. For
    // "-- note", a line break and " update t", the comment ends at index 7, i becomes 8, the blank
    // moves it to 9, and the word read there is UPDATE.
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            // A comment without an end takes up the rest of the text; the word is then empty and
            // the answer false.
            i = end < 0 ? n : end + 1;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && text.at(end).isLetter())
        ++end;
    const QString word = text.mid(i, end - i).toUpper();
    return word == QLatin1String("INSERT") || word == QLatin1String("UPDATE")
        || word == QLatin1String("DELETE") || word == QLatin1String("REPLACE");
}

// Rows whose texts widen the grid's columns; a column sized to its widest
// text among millions of rows would have to measure every one of them.
constexpr int kFittedRows = 1000;

} // namespace

vxProjectBrowserManager::vxProjectBrowserManager(QPlainTextEdit *queryEdit, QTreeWidget *snippets,
    QTableView *results, QComboBox *queries, QObject *parent, const QString &name)
    : QObject(parent)
    , _resultList(results)
    , _model(qobject_cast<vxResultModel *>(results->model()))
    , _queryEdit(queryEdit)
    , _queriesCombo(queries)
    , _control(std::make_shared<vxQueryControl>())
{
    if (!name.isEmpty())
        setObjectName(name);
    // These types travel in signals between two threads. A queued connection copies its arguments
    // into an event, which needs their meta types.
    qRegisterMetaType<QSqlRecord>();
    qRegisterMetaType<vxQueryJob>();
    qRegisterMetaType<vxQueryOutcome>();
    qRegisterMetaType<vxResultChunkPtr>();
    // The grid may come with a vxResultModel already set; with any other model, or none, it gets
    // one here. The rest of the class relies on _model not being null.
    if (!_model) {
        _model = new vxResultModel(_resultList);
        _resultList->setModel(_model);
    }

    // The form's list becomes a snippet list that takes drops, in the same place.
    QWidget *holder = snippets->parentWidget();
    _snippetList = new vxSnippetListView(holder, snippets->objectName());
    if (auto *layout = qobject_cast<QVBoxLayout *>(holder ? holder->layout() : nullptr))
        layout->addWidget(_snippetList);
    _snippetList->setWhatsThis(snippets->whatsThis());
    // Goes last, since the name, parent and help text are read from the old list. The caller's
    // pointer dangles from here on; snippetList() gives the replacement.
    delete snippets;

    _resultList->setSelectionBehavior(QAbstractItemView::SelectRows);
    _changed = true;

    _thread = new QThread(this);
    _thread->setObjectName(QStringLiteral("project_browser_worker"));
    // Created without a parent, because moveToThread refuses an object that has one. The
    // destructor therefore deletes it by hand.
    _worker = new vxQueryWorker(_control);
    _worker->moveToThread(_thread);
    // The worker lives in _thread, so these four connections are queued: run executes over there,
    // and its answers wait for the event loop of the GUI thread.
    connect(this, &vxProjectBrowserManager::runJob, _worker, &vxQueryWorker::run);
    connect(_worker, &vxQueryWorker::fields, this, &vxProjectBrowserManager::jobFields);
    connect(_worker, &vxQueryWorker::rows, this, &vxProjectBrowserManager::jobRows);
    connect(_worker, &vxQueryWorker::finished, this, &vxProjectBrowserManager::jobFinished);
    _thread->start();

    // Needs _snippetList in its final form, as the connections go to the replacement and not to
    // the form's list.
    createConnections();
    createSnippetMenu();
}

vxProjectBrowserManager::~vxProjectBrowserManager()
{
    stopAndWait();
    // The event loop has to end and the thread has to finish before the worker is deleted from
    // this thread; otherwise it could still be executing run.
    _thread->quit();
    _thread->wait();
    delete _worker;
    // Still set when stopAndWait gave up at its time limit and jobFinished never came. The busy
    // cursor set by beginRun would then stay on the whole application.
    if (_running)
        QGuiApplication::restoreOverrideCursor();
}

void vxProjectBrowserManager::createConnections()
{
    connect(this, &vxProjectBrowserManager::cacheChanged, this, &vxProjectBrowserManager::updateCacheButtons);
    connect(_queryEdit, &QPlainTextEdit::textChanged, this, &vxProjectBrowserManager::queryTextChanged);
    connect(_queriesCombo, &QComboBox::textActivated, this, &vxProjectBrowserManager::queriesComboBoxChanged);
    connect(_snippetList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Null when the click hits the empty part of the list; showSnippetMenu then offers only
        // the insertion. The position is relative to the viewport, while a menu opens at a global
        // one.
        QTreeWidgetItem *item = _snippetList->itemAt(pos);
        showSnippetMenu(item, _snippetList->viewport()->mapToGlobal(pos), 0);
    });
    connect(_snippetList, &vxSnippetListView::insertSnippet, this,
        qOverload<const QString &>(&vxProjectBrowserManager::insertSnippet));
    connect(
        _snippetList, &QTreeWidget::itemDoubleClicked, this, &vxProjectBrowserManager::snippetDoubleClicked);
    auto *filter = new vxQueryEventFilter(_queryEdit, QStringLiteral("execute_filter"));
    _queryEdit->installEventFilter(filter);
    connect(filter, &vxQueryEventFilter::executePressed, this, &vxProjectBrowserManager::executeClicked);
}

const QSqlRecord &vxProjectBrowserManager::record() const
{
    return _model->record();
}

QString vxProjectBrowserManager::timeText(qint64 ms)
{
    return QLocale().toString(double(ms) / 1000.0, 'f', 3) + tr(" seconds  ");
}

QString vxProjectBrowserManager::recordsText(qint64 rows)
{
    return rows == 1 ? tr("1 record  ") : tr("%1 records  ").arg(rows);
}

void vxProjectBrowserManager::loadProject()
{
    // Comes first so that the old run's jobFinished is handled before the lists, grid and editor
    // are filled for the new project, not after.
    if (_running)
        stopAndWait();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    loadSavedQueries();
    loadSnippets();
    loadCache();
    clearResults();
    emit hasRecords(false);
    _queryEdit->setPlainText(QString());
    _changed = true;
    emitButtonStates();
    QGuiApplication::restoreOverrideCursor();
}

void vxProjectBrowserManager::clearResults()
{
    // Without rows there is nothing cut off: saveAsClicked must not repeat an older statement for
    // an emptied grid.
    _truncated = false;
    _model->clearRows();
    // The grid keeps its columns; only those of the next result show, not a
    // strip of empty ones after them.
    for (int column = 0; column < vxResultModel::kColumns; ++column) {
        _model->setHeading(column, QString());
        _resultList->setColumnWidth(column, 0);
        _resultList->setColumnHidden(column, true);
    }
}

void vxProjectBrowserManager::queryTextChanged()
{
    // Edited text is no longer the saved query, so the choice returns to the blank entry.
    // _loadingQuery keeps the choice while queriesComboBoxChanged itself puts the text in. Setting
    // the index from code does not emit textActivated, so nothing is loaded in turn.
    if (!_loadingQuery && _queriesCombo->currentIndex() > 0)
        _queriesCombo->setCurrentIndex(0);
    _changed = true;
    emitButtonStates();
}

void vxProjectBrowserManager::emitButtonStates()
{
    const bool hasText = !_queryEdit->toPlainText().isEmpty();
    emit updateExecuteButton(!_running && hasText);
    emit updateSaveQueryAsButton(!_running && hasText);
    emit updateDeleteQueryButton(!_running && _queriesCombo->currentIndex() > 0);
    updateCacheButtons();
}

void vxProjectBrowserManager::executeClicked()
{
    if (_running)
        return;
    _changed = false;
    // Trimmed and lowered only to recognise the two commands. "Show Tables" matches, but "show
    // tables;" does not and runs as an ordinary statement; so does a lone "desc", whose blank is
    // trimmed away.
    const QString command = _queryEdit->toPlainText().trimmed().toLower();
    if (command == QLatin1String("show tables")) {
        showTables();
        return;
    }
    if (command.startsWith(QLatin1String("desc "))) {
        describeTable();
        return;
    }
    // As typed, blanks and all: running the user's statement is the job.
    const QString text = _queryEdit->toPlainText();
    startJob(vxQueryJob::Statement, text, text);
}

void vxProjectBrowserManager::showTables()
{
    if (_running)
        return;
    startJob(vxQueryJob::ShowTables, QString(), _queryEdit->toPlainText());
}

void vxProjectBrowserManager::describeTable()
{
    if (_running)
        return;
    // Everything after "desc ", in the case typed: a second blank is part of the name.
    const QString table = _queryEdit->toPlainText().trimmed().mid(5);
    startJob(vxQueryJob::DescribeTable, table, _queryEdit->toPlainText());
}

int vxProjectBrowserManager::beginRun(vxQueryJob::Kind kind)
{
    // The busy arrow: the window stays usable while the rows arrive.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    _running = true;
    _jobKind = kind;
    // The new serial must be set before the job goes out, since the answers are compared with it.
    ++_serial;
    // Armed here on the GUI thread before the caller emits runJob, so a stop() that follows the
    // start always acts on the armed control.
    _control->arm();
    _startClock.start();
    emit hasRecords(false);
    emit updateStopButton(true);
    _queriesCombo->setEnabled(false);
    _snippetList->setEnabled(false);
    // Reads _running, so it has to follow the assignment above to disable Execute, Save Query As
    // and Delete.
    emitButtonStates();
    return _serial;
}

// Callers have checked _running. The text for the history is kept apart from job.text, because a
// table list has no text and a description has only the table's name. It is also taken now, as the
// editor stays editable during the run.
void vxProjectBrowserManager::startJob(vxQueryJob::Kind kind, const QString &text, const QString &historyText)
{
    clearResults();
    _jobHistoryText = historyText;
    _fittedRows = 0;
    vxQueryJob job;
    job.serial = beginRun(kind);
    job.kind = kind;
    job.text = text;
    // The limit is set for typed statements only. The setting is clamped to 100 through 10000000,
    // so a value of 50 asks for 100 rows.
    if (kind == vxQueryJob::Statement)
        job.maxRows = vxProjectBrowserKeys::maxRowsHeld();
    emit runJob(job);
}

void vxProjectBrowserManager::startExport(const QString &fileName)
{
    _exportFile = fileName;
    vxQueryJob job;
    job.serial = beginRun(vxQueryJob::Export);
    job.kind = vxQueryJob::Export;
    // The statement that filled the grid, not what the editor holds by now. The grid is not
    // cleared, and _jobHistoryText stays that of the earlier run.
    job.text = _resultText;
    job.fileName = fileName;
    emit runJob(job);
}

void vxProjectBrowserManager::stop()
{
    // Only asks for the end. The run counts as over when jobFinished arrives, and until then
    // _running stays set.
    if (_running)
        _control->cancel();
}

void vxProjectBrowserManager::stopAndWait()
{
    if (!_running)
        return;
    _control->cancel();
    // A statement the driver cannot interrupt ends at its own pace; the
    // project's connection cannot close before it does in any case.
    QElapsedTimer waited;
    waited.start();
    // Blocks the GUI thread in steps of 5 ms for up to 60 seconds. The worker's signals pile up as
    // posted events meanwhile, because no event loop runs here.
    while (_control->isBusy() && waited.elapsed() < 60000)
        QThread::msleep(5);
    // The worker's last signals, so that the run ends here and now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void vxProjectBrowserManager::jobFields(int serial, const QSqlRecord &record)
{
    if (serial != _serial)
        return;
    // Comes before the first chunk, since fitColumns takes its number of columns from the model's
    // record.
    _model->setRecord(record);
    const QFontMetrics metrics(_resultList->horizontalHeader()->font());
    // Fields beyond the model's fixed number of columns get no heading. A column shown here starts
    // as wide as its name plus 8 pixels and only grows after that.
    for (int i = 0; i < record.count() && i < vxResultModel::kColumns; ++i) {
        _model->setHeading(i, record.fieldName(i));
        _resultList->setColumnHidden(i, false);
        _resultList->setColumnWidth(i, metrics.horizontalAdvance(record.fieldName(i)) + 8);
    }
}

void vxProjectBrowserManager::jobRows(int serial, const vxResultChunkPtr &chunk)
{
    if (serial != _serial)
        return;
    // Read before the chunk is added: it is the index of the chunk's first row.
    const int first = _model->rowCount();
    _model->appendChunk(chunk);
    // The count so far, while a large result still loads.
    emit totalRecords(recordsText(_model->rowCount()));
    // Only rows below kFittedRows are measured. With chunks of 400 rows the calls cover 0 to 399,
    // 400 to 799 and 800 to 999; _fittedRows is then 1000 and later chunks cost no measuring.
    if (_fittedRows < kFittedRows) {
        const int last = std::min(_model->rowCount(), kFittedRows);
        fitColumns(first, last);
        _fittedRows = last;
    }
}

void vxProjectBrowserManager::fitColumns(int fromRow, int toRow)
{
    const QFontMetrics metrics(_resultList->font());
    const int columns = std::min(int(_model->record().count()), int(vxResultModel::kColumns));
    for (int column = 0; column < columns; ++column) {
        int widest = 0;
        for (int row = fromRow; row < toRow; ++row) {
            // One line shows; measuring a page of text would take long.
            QString line = _model->text(row, column);
            const qsizetype end = line.indexOf(QLatin1Char('\n'));
            if (end >= 0)
                line.truncate(end);
            line.truncate(500);
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        // Widens but never narrows, so the chunks can be measured one after another. A widest text
        // of 90 pixels asks for 102: a column of 80 grows to that, one of 110 stays.
        if (widest + 12 > _resultList->columnWidth(column))
            _resultList->setColumnWidth(column, widest + 12);
    }
}

void vxProjectBrowserManager::jobFinished(int serial, const vxQueryOutcome &outcome)
{
    if (serial != _serial)
        return;
    // Cleared before any signal goes out, so that emitButtonStates and whoever listens find the
    // run ended.
    _running = false;
    emit updateStopButton(false);
    _queriesCombo->setEnabled(true);
    _snippetList->setEnabled(true);

    if (_jobKind == vxQueryJob::Export) {
        // The grid and its status stay those of the run that filled it.
        emit hasRecords(_model->rowCount() != 0);
        emitButtonStates();
        // Each branch gives back the cursor that beginRun set, once. Here it happens before
        // exportFailed opens its message box, which would otherwise show under the busy arrow.
        QGuiApplication::restoreOverrideCursor();
        // Asked before ok, so that a stop by the user is reported as one and not as a failure.
        if (outcome.cancelled)
            emit errorMessage(tr("Saving the results was stopped: %1 was not written.")
                                  .arg(QDir::toNativeSeparators(_exportFile)));
        else if (!outcome.ok)
            exportFailed(_exportFile, outcome.error);
        emit executionFinished();
        // Leaves before the history, the query time and _truncated are touched; a cut-off result
        // can be exported again afterwards.
        return;
    }

    if (outcome.ok) {
        if (outcome.truncated) {
            emit errorMessage(tr("Only the first %1 rows are shown: the statement was stopped there. "
                                 "Save Results... runs it again and writes every row to a file.")
                                  .arg(QLocale().toString(outcome.rows)));
        } else {
            emit errorMessage(tr("No Error"));
        }
        // Three cases: a result with columns, even one of no rows, sets the count and the state of
        // Save Results; a change with a known count shows that, so an UPDATE that reached 3 rows
        // gives "3 records  "; the rest, such as CREATE TABLE, set neither.
        if (outcome.hasColumns) {
            adjustHeaderSize();
            emit totalRecords(recordsText(outcome.rows));
            emit hasRecords(outcome.rows != 0);
            // Set together with _resultText, since saveAsClicked decides by the one and
            // startExport runs the other.
            _truncated = outcome.truncated;
            _resultText = _jobHistoryText;
        } else if (_jobKind == vxQueryJob::Statement && outcome.affected >= 0
            && changesRows(_jobHistoryText)) {
            // The rows a change reached; other statements keep the count shown.
            emit totalRecords(recordsText(outcome.affected));
        }
    } else {
        // A failed or stopped statement shows nothing of its rows.
        clearResults();
        // At most 4096 characters of the driver's message reach the window.
        emit errorMessage(outcome.error.left(4096));
        emit totalRecords(tr("0 records  "));
        emit hasRecords(false);
    }
    _resultList->viewport()->update();
    emit queryTime(timeText(_startClock.elapsed()));
    // Only statements that succeeded enter the history, with the text they were started with. This
    // comes before emitButtonStates, which also refreshes the history buttons.
    if (outcome.ok)
        updateCache(_jobHistoryText);
    emitButtonStates();
    QGuiApplication::restoreOverrideCursor();
    emit executionFinished();
}

void vxProjectBrowserManager::adjustHeaderSize()
{
    const QFontMetrics metrics(_resultList->horizontalHeader()->font());
    for (int column = 0; column < vxResultModel::kColumns; ++column) {
        // Makes room for the heading beside the width found from the rows. A heading of 40 pixels
        // needs 48; in a column already 102 wide the larger value wins, and 4 more give 106.
        const int w = metrics.horizontalAdvance(_model->heading(column)) + 8;
        _resultList->setColumnWidth(column, std::max(_resultList->columnWidth(column), w) + 4);
    }
}

QString vxProjectBrowserManager::clipboardText() const
{
    // The clipboard of Copy and Paste, not the mouse selection that X11 keeps beside it.
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}
