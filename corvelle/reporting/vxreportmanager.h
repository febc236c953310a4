#pragma once

#include <functional>
#include <memory>

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include "vxchartdata.h"
#include "vxchartparams.h"
#include "vxreportprogress.h"

#include <QFileIconProvider>

class QAction;
class QMenu;
class QProcess;
class QStackedWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class aOption;
class crCustomReport;
class vxChartWidget;
class vxCustomReportItem;
class vxReportBuilder;
class vxReportingFactory;
class vxReportItem;
class vxReportsListView;
class vxStandardReportItem;
struct vxReportFolderScan;

// The file types a file dialog of the manager shows, from the names alone.
class vxReportFileTypes : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override;
};

// Turns a task window into a report viewer. It owns the report tree (a
// vxReportsListView whose items own their report objects), fills it from the
// project's report tables and the custom report files of the reports folders,
// runs the current report in one of six forms (HTML, raw HTML, CSV, XML,
// SQL, chart) and shows the output in the form's report browser or chart
// widget; saves, prints and mails what it shows; copies, edits, removes,
// imports and exports custom reports; and runs reports unattended for the
// scheduling file's "report" option. A run that failed shows its error page
// in the browser whatever the form, and is neither saved, printed nor mailed.
//
// Output types: 0 nothing shown, 1 HTML (page or its source), 2 CSV, 3 XML,
// 4 SQL, 5 HTML (file tables only), 6 chart.
//
// A run: the report is marked stale, the size check asks unless the program
// runs unattended, vxReportBuilder::run() prints the output, which is shown
// (a large one piece by piece, with Cancel; see displayPieceBytes), and the
// progress dialog is reset. Outside the auto mode the first manager
// creates the shared report progress dialog; its destruction deletes it.
//
// GUI thread only. The database lock is taken for the tree fill's query and
// the batch lookup; the reports take it for their own statements.
class vxReportManager : public QObject
{
    Q_OBJECT

public:
    // lv: a placeholder on the form, replaced (and deleted) by the manager's
    // own report tree in the same layout place. stack: page 0 holds the
    // report browser rv, page 1 the chart widget.
    vxReportManager(QWidget *lv, QStackedWidget *stack, QTextBrowser *rv, vxChartWidget *chart, int moduleId,
        QObject *parent = nullptr, const QString &name = QString());
    ~vxReportManager() override;

    vxReportsListView *listView() const { return _listView; }
    vxReportItem *currentItem() const { return _currentItem; }
    vxReportBuilder *currentReport() const;
    vxReportBuilder *displayedReport() const { return _displayedReport; }
    int displayedType() const { return _displayedType; }
    int moduleId() const { return _moduleId; }
    QMenu *reportMenu() const { return _reportMenu; }
    QMenu *displayAsMenu() const { return _displayAsMenu; }

    // The current report's notes (placeholders replaced), empty without one.
    QString currentNotes() const;
    // A current report with the chart layout.
    bool isChartReport() const;
    static QString moduleName(int moduleId);
    // "html" 1, "csv" 2, "xml" 3, "sql" 4, "chart" 6 (any case), else 0.
    static int outputTypeForFormat(const QString &format);
    static QString fileFilter(int outputType);
    // ".html", ".csv", ".xml", ".sql", ".html", ".png" for 1 to 6, else empty.
    static QString extensionForType(int outputType);
    // The page as the report browser shows it (see the source).
    static QString displayedPage(const QString &page);
    // The file name with the extension appended when its file name part has
    // none (no text after its first dot).
    static QString withExtension(const QString &fileName, const QString &extension);
    void setAllOpen(bool open);
    vxCustomReportItem *findCustomItem(int customReportId, vxStandardReportItem *item) const;
    vxStandardReportItem *findStandardItem(int standardReportId, int groupId) const;
    // The report of the batch ids (custom id < 1: the stock report), or null
    // with the auto-run log's line saying which item is missing.
    vxReportBuilder *findReport(int groupId, int standardReportId, int customReportId);

    // The tree of a new project (stock reports in display order), and of an
    // opened one (with its custom reports); both then load the custom report
    // files of the folders "reports" and "custom reports". A report is made
    // by factory when first asked for (a custom report's definition read from
    // the project then; the tree lists it from an outline of its stored
    // texts, vxCustomReportOutline): factory must outlive the tree. In an
    // unattended run, while the tree is not on screen, the first item is
    // selected only once the tree shows.
    void fillReportTree(const QString &prefix, const vxReportingFactory *factory);
    void fillReportTreeWithCustomReports(const QString &prefix, const vxReportingFactory *factory);
    // Stores each new custom report file of the folder as a custom report of
    // the project, skipping duplicates, damaged files and other modules' files;
    // the folder's rows go in one transaction, a refused row alone left out.
    // A file read before and unchanged since (vxReportFileIndex) is read
    // again only when the project lacks its report.
    void loadCustomReportFiles(const QString &folderKey, const vxReportingFactory *factory = nullptr);
    void addCustomReportDocument(const crCustomReport &document);
    bool isDuplicateCustomReport(vxStandardReportItem *item, const crCustomReport &document) const;
    // Same name, title, subtitle, layout type and style
    // (vxReportFileIndex::identity).
    static bool isSameCustomReport(const vxReportBuilder *report, const crCustomReport &document);

    // True when an SMTP server is set, after offering the Preferences dialog.
    bool checkEmailServer();
    // The Preferences dialog on its e-mail page, which the application
    // installs (it lives above the reports); true when it was accepted.
    using PreferencesDialog = std::function<bool(QWidget *parent)>;
    static void setPreferencesDialog(PreferencesDialog dialog);
    // The mailer ("sendemail", found as findProgram finds programs); empty
    // when there is none.
    static QString mailerProgram();
    // Whether a finished mailer failed: "error" in its output in any letter
    // case, a crash, or an exit code other than 0. output: what it said
    // (standard output without the prompt for the password it read, else
    // its errors, else the exit).
    static bool mailFailed(QProcess *mailer, QString *output);
    // The size check of the current report; true means do not run.
    bool checkReportSize();

    // Runs the scheduling file's "report" option (table prefix "rk_") and
    // saves or mails its output, writing only to the auto-run log. A batch
    // mail is waited for, at most batchMailTimeoutMs, and its outcome logged.
    // Returns 0 when the report ran and what the action asked was done,
    // otherwise the failure below.
    enum BatchResult
    {
        BatchOk = 0,
        BatchNoReport = 1, // no such report (ids), nothing ran
        BatchRunFailed = 2, // the report gave an error page or was cancelled
        BatchSaveFailed = 3, // the output could not be written
        BatchMailFailed = 4 // the mailer did not start or reported a failure
    };
    int runBatchReport(const aOption &option, const QString &prefix);
    static int batchMailTimeoutMs;

    // A page of at least displayPieceBytes goes into the report view in
    // pieces from the event loop (first screen at once, Cancel between
    // pieces); past about displayCharacters characters its tables go in as
    // lines aligned at tab stops (see vxPageChunks). Save, print and e-mail
    // always take the whole report. Tests lower them.
    static int displayPieceBytes;
    static int displayCharacters;
    // What one slice of such a display should take, the view's own work
    // included; 0: one piece (or line) a slice.
    static int displaySliceMs;
    // The view holds a page that went in piece by piece.
    bool isDisplayPieced() const { return _displayPieced; }

    // Which modifier keys count as held when a command runs (Ctrl and Shift
    // change what double click, Return, save and run-last do). Tests set it.
    using ModifierSource = std::function<Qt::KeyboardModifiers()>;
    void setModifierSource(ModifierSource source) { _modifiers = std::move(source); }

public slots:
    void doubleClick(QTreeWidgetItem *item);
    void currentChanged(QTreeWidgetItem *item);
    void returnPressed(QTreeWidgetItem *item);
    void spacePressed(QTreeWidgetItem *item);
    void contextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPos, int column);
    void addCustomReport();
    void customReportAdded(QObject *report);
    void editCustomReport();
    void customReportEdited(QObject *report);
    void deleteCustomReport();
    void customReportDeleted(QObject *report);
    void importCustomReport();
    void exportCustomReport();
    void runAsHTML();
    void runAsXML();
    void runAsCSV();
    void runAsSQL();
    void runRawHTML();
    void showQueryHTML();
    void runAsChart();
    void runLast();
    void save();
    void email();
    void upload();
    void print();
    void expandAll();
    void collapseAll();
    void emailDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void standardReportSelected(QTreeWidgetItem *item);
    void customReportSelected(QTreeWidgetItem *item);
    void noReportSelected();
    void reportDisplayed(QTreeWidgetItem *item);

private:
    void createActions();
    void connectListView();
    void connectReport(vxReportBuilder *report);
    Qt::KeyboardModifiers modifiers() const;
    // The text runs: output type, rich text or plain, the font, tab stops.
    void runText(int outputType, bool richText, const QFont &font, bool tabStops);
    // Shows a rich-text page, piece by piece when it is large, while the
    // window stays usable. False when another command took the view over
    // meanwhile (or the manager went): the caller then does nothing more.
    bool showPage(const QString &page);
    // showPage() of a run's page, in the report's font, with the page's
    // pictures found.
    bool showRunPage(vxReportBuilder *report, const QString &page);
    // Shows plain text the same way, line by line when it is large.
    bool showText(const QString &text);
    void recordDisplay(int outputType);
    void clearDisplay();
    // Starts a fill: cursor, display record, tree, browser and chart cleared.
    void beginFill();
    void endFill(vxStandardReportItem *first, const vxReportingFactory *factory);
    // The reports folders and the index of their files, read on a worker
    // while a fill makes the tree; endFill takes what it found.
    struct FolderScanRun;
    void startFolderScan();
    // The module whose custom reports the folders' files are imported to; 0
    // when this one takes none.
    int takenModule() const;
    // The part of loadCustomReportFiles that follows the reading of folder at
    // of the scan, with the scan's index (saved by the caller).
    void importReportFiles(vxReportFolderScan &scan, int at);
    void selectFirst(vxStandardReportItem *first);
    // What a deferred fill left until the tree shows.
    void finishDeferredFill();
    // Writes text (UTF-8) or the chart as PNG; false when it could not.
    bool writeOutputFile(const QString &path, const QString &text);
    bool writeChartFile(const QString &path, const QSize &size, vxReportBuilder *report);
    int batchSave(vxReportBuilder *report, int outputType, const QString &fileName, const QSize &chartSize);
    int batchEmail(vxReportBuilder *report, int outputType, const aOption &option, const QSize &chartSize);
    QWidget *dialogParent() const;
    // The manager's file dialogs (never the platform's own): the chosen file,
    // empty when cancelled.
    static QString askFileName(QWidget *parent, const QString &objectName, const QString &caption,
        const QString &start, const QString &filter, bool save);

    vxReportsListView *_listView = nullptr;
    vxReportItem *_currentItem = nullptr; // not owned
    QTextBrowser *_reportView = nullptr; // not owned
    vxChartWidget *_chartWidget = nullptr; // not owned
    vxChartParams _emptyChartParams;
    vxChartData _emptyChartData;
    QStackedWidget *_outputStack = nullptr; // not owned
    vxReportBuilder *_displayedReport = nullptr; // not owned
    int _displayedType = 0;
    vxReportProgress _progress;
    int _moduleId = 0;
    bool _loadingReportFiles = false;
    bool _fillDeferred = false;
    std::shared_ptr<FolderScanRun> _folderScan; // of the fill under way
    QPointer<QProcess> _emailer; // child of the manager
    int _displayedGroupId = 0;
    int _displayedReportId = 0;
    int _displayedCustomId = 0;
    QFont _fixedFont;
    QMenu *_reportMenu = nullptr;
    QMenu *_displayAsMenu = nullptr;

    QAction *_runReportAction = nullptr;
    QAction *_addReportAction = nullptr;
    QAction *_editReportAction = nullptr;
    QAction *_deleteReportAction = nullptr;
    QAction *_importReportAction = nullptr;
    QAction *_exportReportAction = nullptr;
    QAction *_expandAction = nullptr;
    QAction *_collapseAction = nullptr;
    QAction *_runCsvAction = nullptr;
    QAction *_runXmlAction = nullptr;
    QAction *_runSqlAction = nullptr;
    QAction *_runRawAction = nullptr;
    QAction *_showQueryAction = nullptr;

    ModifierSource _modifiers;
    bool _ownsProgressDialog = false;
    bool _displayPieced = false;
};
