#pragma once

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSqlRecord>
#include <QString>

#include "vxqueryworker.h"

class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QTextDocument;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class vxQueryControl;
class vxResultModel;
class vxSnippetListView;

// The logic of the project browser: runs what the user types against the
// project, fills the result grid, keeps the history of executed statements
// (pb_cache), the saved queries (pb_queries) and the snippets (pb_snippets)
// in the project, exports the grid as CSV and prints the query. It reports to
// the task window only through its signals.
//
// Statements run on a worker thread of the manager (vxQueryWorker); the rows
// arrive in chunks while the window stays usable, and stop() ends a running
// statement. The grid holds at most the rows the setting allows (the rest
// stays on the server); Save Results... then runs the statement again, read
// only, and writes every row straight into the file. While one runs, the controls that would need the project
// (history, saved queries, snippets) are disabled, since the worker holds the
// database lock. Everything else here runs on the GUI thread and takes the
// lock for one step at a time; every value the browser writes is bound.
class vxProjectBrowserManager : public QObject
{
    Q_OBJECT

public:
    vxProjectBrowserManager(QPlainTextEdit *queryEdit, QTreeWidget *snippets, QTableView *results,
        QComboBox *queries, QObject *parent = nullptr, const QString &name = QString());
    ~vxProjectBrowserManager() override;

    // The project-load step of a new or opened project: saved queries,
    // snippets and history from the project; grid and editor emptied.
    void loadProject();
    // Empties the grid: no rows, every heading blank and 0 pixels wide.
    void clearResults();

    // True from a run's start until its outcome has been shown.
    bool isRunning() const { return _running; }
    // True while the grid holds only the first rows of its result.
    bool isTruncated() const { return _truncated; }
    // Stops a running statement and waits until the worker has let go of the
    // project (before the project closes).
    void stopAndWait();

    vxSnippetListView *snippetList() const { return _snippetList; }
    vxResultModel *resultModel() const { return _model; }
    QMenu *snippetMenu() const { return _snippetMenu; }
    // The field list of the rows the grid shows (what the CSV export writes).
    const QSqlRecord &record() const;
    // History state: the ndx values in order and the position.
    const std::vector<int> &cacheNdx() const { return _cacheNdx; }
    int cachePos() const { return _cachePos; }
    // The changed flag: set by every change of the query text, cleared when a run starts.
    bool isQueryChanged() const { return _changed; }

    // The time text of a run of ms milliseconds: "0.016 seconds  " in the default locale.
    static QString timeText(qint64 ms);
    // The record count text: "1 record  " or "%1 records  ".
    static QString recordsText(qint64 rows);
    // What Print prints: the query as plain text, exactly as typed, in the
    // application's font.
    static std::unique_ptr<QTextDocument> printDocument(const QString &text);

signals:
    void errorMessage(const QString &text);
    void totalRecords(const QString &text);
    void queryTime(const QString &text);
    void cacheChanged();
    void hasCache(bool on);
    void hasRecords(bool on);
    void updateBackButton(bool on);
    void updateNextButton(bool on);
    void updateExecuteButton(bool on);
    void updateSaveQueryAsButton(bool on);
    void updateDeleteQueryButton(bool on);
    // A statement runs (the Stop button) or has ended.
    void updateStopButton(bool on);
    // The outcome of a run is shown (after queryTime).
    void executionFinished();

public slots:
    void backClicked();
    void nextClicked();
    void executeClicked();
    void saveAsClicked();
    void emptyCacheClicked();
    void print();
    void saveQueryAsClicked();
    void deleteQueryClicked();
    void showTables();
    void describeTable();
    void insertSnippet();
    void insertSnippet(const QString &text);
    void cutSnippet();
    void copySnippet();
    void deleteSnippet();
    void showSnippetMenu(QTreeWidgetItem *item, const QPoint &pos, int column);
    void snippetDoubleClicked(QTreeWidgetItem *item, int column);
    void updateCacheButtons();
    void queryTextChanged();
    void adjustHeaderSize();
    void queriesComboBoxChanged(const QString &name);
    // Stops the running statement (where the driver allows, at once; else
    // at the next row).
    void stop();

protected:
    void createConnections();
    void createSnippetMenu();
    void loadSavedQueries();
    void loadSnippets();
    void loadCache();
    void updateCache(const QString &text);
    void showCacheEntry();

private slots:
    void jobFields(int serial, const QSqlRecord &record);
    void jobRows(int serial, const vxResultChunkPtr &chunk);
    void jobFinished(int serial, const vxQueryOutcome &outcome);

signals:
    void runJob(const vxQueryJob &job);

private:
    void startJob(vxQueryJob::Kind kind, const QString &text, const QString &historyText);
    // Runs the statement of a cut-off result again, its rows written to fileName.
    void startExport(const QString &fileName);
    // The state of a run, for a job of kind; returns the job's serial.
    int beginRun(vxQueryJob::Kind kind);
    void exportFailed(const QString &fileName, const QString &why);
    // Widens the grid's columns to the texts of the first rows.
    void fitColumns(int fromRow, int toRow);
    // Emits the enabled states of the buttons that depend on the text, the
    // history, the saved query and whether a statement runs.
    void emitButtonStates();
    QString clipboardText() const;

    QElapsedTimer _startClock;
    QTableView *_resultList;
    vxResultModel *_model;
    vxSnippetListView *_snippetList = nullptr;
    QPlainTextEdit *_queryEdit;
    QComboBox *_queriesCombo;
    int _cachePos = -1;
    std::vector<int> _cacheNdx;
    bool _loadingQuery = false;
    bool _changed = true;
    QMenu *_snippetMenu = nullptr;
    QAction *_insertSnippetAction = nullptr;
    QAction *_cutSnippetAction = nullptr;
    QAction *_copySnippetAction = nullptr;
    QAction *_deleteSnippetAction = nullptr;

    // The run in progress.
    std::shared_ptr<vxQueryControl> _control;
    QThread *_thread = nullptr;
    vxQueryWorker *_worker = nullptr;
    int _serial = 0;
    bool _running = false;
    vxQueryJob::Kind _jobKind = vxQueryJob::Statement;
    QString _jobHistoryText;
    QString _exportFile;
    bool _truncated = false;
    QString _resultText; // the statement whose rows the grid holds
    int _fittedRows = 0;
};
