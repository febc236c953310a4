#pragma once

#include <algorithm>
#include <functional>

#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include "crreportsettings.h"
#include "re_printer_csv.h"
#include "re_printer_headings.h"
#include "re_printer_rich_text.h"
#include "re_printer_sql.h"
#include "re_printer_xml.h"
#include "re_rich_text_legend.h"
#include "re_rich_text_notes.h"
#include "vxchartdata.h"
#include "vxchartparams.h"
#include "vxescapeformatter.h"
#include "vxreportruncontrol.h"

class QIODevice;
class QProgressDialog;
class QSqlDatabase;
class QTextStream;
class reProgress;
class reReport;
class reVisitor;
class reVisitorPrinter;
class vxSqlTransaction;

// The base of every report: its settings, its report tree, the four printers
// (rich text, CSV, XML, SQL) with their shared headings, legend and notes,
// and the chart of a chart report. A subclass fills the tree in doReport();
// run() prepares, builds the tree once and prints it in the asked output
// type, showing the four passes in the global report progress dialog.
//
// Life of a report: construct, initialize() (defaults), prepare() (settings
// into the printers); a stored custom report then gets its custom report id
// and its three documents (setReportSettingsXml, setReportFiltersXml,
// setReportColumnsXml), prepare() and storeDefaults(). Before each run the
// manager marks the report stale (setStale), asks checkReportSize() unless
// unattended, calls run(), shows canceledOutput() and then progressReset().
//
// Output types of run(): 2 CSV, 3 XML, 4 SQL, any other value rich text (1
// for a page, 6 for a chart, whose picture is chartParams() with chartData()).
//
// Window thread, except what the statement thread does through the run's
// control (runControl(): stop, time limit, progress) while rows are printed
// as they are read. The run takes no lock itself; subclasses take the
// database lock around their statements only.
class vxReportBuilder : public QObject
{
    Q_OBJECT

public:
    vxReportBuilder(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxReportBuilder() override;

    // First set-up after construction: setDefaults(). Subclasses run the base first.
    virtual void initialize();
    // Set-up before each build: applySettings(). Subclasses run the base first.
    virtual void prepare();
    // Layout: 0 columnar, 1 cross-tab, 2 chart.
    virtual int type() const = 0;
    // Group levels of the rich-text output (0, 1 or 2).
    virtual int style() const = 0;
    // The current settings become the defaults (subclasses add their filters and columns).
    virtual void storeDefaults();
    // The number of records the report may produce, for the size check; may
    // query the project. 0: unknown, never warns.
    virtual qint64 estimatedRecordCount();
    virtual bool showAllZeroRows() const;
    // Report kind (the report group: 1 ranking reports, 2 news reports) and
    // stock report id, as the report factory knows them.
    virtual int kind() const = 0;
    virtual int id() const = 0;
    // Prefix of the report tables ("rk_").
    virtual QString tablePrefix() const = 0;
    // The report's name; also the title of its report tree.
    virtual QString name() const = 0;
    // A new object of the same class, custom report id 0, not initialised.
    virtual vxReportBuilder *clone() const = 0;

    // The three documents of a custom report. An empty text changes nothing.
    // Otherwise the part is cleared and read from the text; false when the
    // text did not parse (the part is then left cleared and must never be
    // written back over the stored text).
    virtual bool setReportSettingsXml(const QString &xml);
    virtual QString reportSettingsXml() const;
    virtual bool setReportFiltersXml(const QString &xml);
    virtual QString reportFiltersXml() const;
    virtual bool setReportColumnsXml(const QString &xml);
    virtual QString reportColumnsXml() const;

    // A custom report whose stored definition did not load (a text that does
    // not parse, or one refused for what it holds): it is listed, runs to an
    // error page, and is never edited, copied, exported or written back over
    // the stored text. damage() says why; empty for a report that loaded.
    QString damage() const { return _damage; }
    bool isDamaged() const { return !_damage.isEmpty(); }
    void setDamaged(const QString &why) { _damage = why; }
    // The error page a damaged report runs to.
    QString damagedPage() const;

    // The report placeholders of a text replaced (see the source for the list).
    virtual QString substitutePlaceholders(const QString &text) const;
    // The report's date range as ISO dates (yyyy-MM-dd); empty when it has none.
    virtual QString dateFrom() const;
    virtual QString dateTo() const;

    // Resets the settings to the report's defaults; empties the chart data.
    virtual void setDefaults();
    // Pushes the settings into the printers, legend, notes, headings and chart.
    virtual void applySettings();
    virtual QString defaultName() const;
    virtual QString defaultTitle() const;
    virtual QString defaultSubTitle() const;

    // The run: see the class comment. Returns output(). A failed run
    // (runFailed()) gives its error page as a page whatever the output
    // type, never a file of no rows. With a device, the report is printed
    // into it instead (UTF-8, written as it goes) and output() stays empty
    // unless the run failed; a failed write shows in the device's own state
    // (vxSaveFile::commit() refuses). A report that prints its rows as it
    // reads them (doReportInto) does so for a device when no progress sink
    // is given: no tree is kept then, and the next run builds one.
    QString run(int outputType, reProgress *progress = nullptr, QIODevice *device = nullptr);
    // Builds a new tree (false, with no tree, when doReport failed or the run
    // was cancelled).
    bool generateReport();
    // Prints the current tree into output().
    void printReport(int outputType, reProgress *progress = nullptr);
    // Prints the current tree into device as UTF-8, written as it goes;
    // output() is left as it is. False when the stream could not write.
    bool printReport(int outputType, QIODevice *device, reProgress *progress = nullptr);
    // output(), or the cancel page (with the bell) when the run was cancelled.
    QString canceledOutput();
    // "\r", "\n" and "\t" (two characters each) become CR, LF and tab.
    static QString unescape(const QString &text);

    QString output() const { return _output; }
    int lastOutputType() const { return _lastOutputType; }
    reReport *report() const { return _report; }
    bool isStale() const { return _stale; }
    void setStale(bool stale) { _stale = stale; }
    int customReportId() const { return _customReportId; }
    void setCustomReportId(int id) { _customReportId = id; }
    // The SQL the last run ran, "<" written as "&lt;" ([[query]]).
    QString query() const { return _query; }
    const crReportSettings &settings() const { return _settings; }
    void setSettings(const crReportSettings &settings) { _settings = settings; }
    const crReportSettings &defaultSettings() const { return _defaultSettings; }
    const vxChartParams &chartParams() const { return _chartParams; }
    const vxChartData &chartData() const { return _chartData; }
    rePrinterHeadings &headings() { return _headings; }
    rePrinterRichText &richTextPrinter() { return _richTextPrinter; }

    // Custom report storage: the rows of tablePrefix() + "custom_reports".
    // insertCustomReport stores the report as a new row (display order after
    // the last custom report of its stock report) and gives it the new
    // custom report id; updateCustomReport writes its name and documents
    // into its row. False, with the check text ("Failed inserting Custom
    // Report", ...) in error, when a statement failed; the report is then
    // unchanged.
    static bool insertCustomReport(vxReportBuilder *report, QString *error = nullptr);
    static bool updateCustomReport(vxReportBuilder *report, QString *error = nullptr);
    // An imported custom report of this stock report: a clone carrying the
    // three documents (which also become its defaults), stored as a new row
    // and announced with customReportAdded, whose receiver takes it. Null,
    // with a message box, when it could not be stored.
    vxReportBuilder *addImportedCustomReport(const QString &rs, const QString &rf, const QString &rc);
    // The clone addImportedCustomReport stores, not stored yet; the caller owns it.
    vxReportBuilder *makeImportedCustomReport(const QString &rs, const QString &rf, const QString &rc) const;
    // Stores several reports as insertCustomReport does, in one transaction
    // with a savepoint per report: a row the database refuses is rolled back
    // alone and the others are kept; a transaction that cannot begin, or
    // that the database ends, keeps none. One text per report: empty when
    // it was stored, else the check text with the database's reason (the
    // report's id then stays as it was).
    static QStringList insertCustomReports(const QList<vxReportBuilder *> &reports);
    // Default file name of the report's output, without extension:
    // title "_" layout suffix ("x" cross-tab, "c" chart) name, blanks and
    // slashes removed ("TopPages_xMyPages").
    QString customReportFileName() const;

    // The custom report dialog, installed by the report designer; the copy
    // and edit commands open nothing while none is installed. It shows the
    // pages of source (createTabs) under the caption, in a modal dialog with
    // the object name, parented to the main widget, and when the user accepts
    // writes the pages into target (source->saveTabs(target)) before the
    // dialog goes. Returns whether it was accepted. Copy passes the selected
    // report and a fresh initialised clone (the dialog starts the copy's name
    // as "Copy of <name>"); edit passes the custom report twice.
    using CustomReportDialog = std::function<bool(
        vxReportBuilder *source, vxReportBuilder *target, const QString &objectName, const QString &caption)>;
    static void setCustomReportDialog(CustomReportDialog dialog);
    static bool hasCustomReportDialog();

    // The settings' name and header (unsubstituted), its font, and the notes
    // text with the placeholders replaced.
    QString reportName() const { return _settings._Name; }
    // The name as lists and messages show it: "(no name)" for a blank one.
    QString shownName() const;
    QString header() const { return _settings._Header; }
    QFont font() const;
    QString notes() const;
    // Sets the settings' footer to the default footer.
    void footer();
    static QString defaultFooter();

    // True after a run that did not give the report: the tree could not be
    // built, or a statement failed and the output is an error page. An
    // unattended run counts such a run as failed. failureText() says why.
    bool runFailed() const { return _failed; }
    QString failureText() const { return _failureText; }

    // The global report progress dialog; the report manager creates it (not
    // in auto mode) and deletes it. Every progress operation does nothing
    // while it is null. Window thread only.
    static QPointer<QProgressDialog> progressDialog;

    // The control of this report's run, which the statement thread shares:
    // stop, time limit and progress (vxReportRunControl). run() starts it.
    vxReportRunControl &runControl() const { return _control; }
    // The report-cancel flag of the run: cleared when a run starts, set when
    // the progress dialog's Cancel was pressed or the time limit passed. Any
    // thread.
    bool canceled() const { return _control.isCancelled(); }
    void setCanceled(bool cancel) { _control.setCancelled(cancel); }
    // The longest a run of this report may take, in milliseconds (0: no
    // limit); unattended runs set it around run(). A run over it stops as a
    // cancelled one does (its statement interrupted), and timedOut() says why.
    void setTimeLimit(qint64 ms) { _timeLimitMs = std::max<qint64>(ms, 0); }
    qint64 timeLimit() const { return _timeLimitMs; }
    bool timedOut() const { return _control.timedOut(); }
    // Milliseconds left of the running run's time limit; -1 without a limit.
    qint64 timeLeft() const { return _control.timeLeft(); }

    // The four passes of a run and the step of pass 2. Each pass ends by
    // letting pending events run. Window thread.
    void progressPass1();
    void progressPass2(int rows) const;
    void progressPass3(reProgress *progress) const;
    void progressPass4() const;
    // Pass 4 of a page that the view takes in steps: 0 of steps, Cancel
    // shown, and the dialog no longer modal until the next reset or run.
    static void progressDisplay(int steps);
    // done steps shown; lets events run. True once Cancel was pressed.
    static bool progressDisplayStep(int done);
    static void progressReset();
    // One row processed: counted in the run's control; on the window
    // thread also processPendingEvents(). Any thread.
    void reportProgressStep() const;
    // On the window thread: shows the run's progress and lets pending GUI
    // events run, at most once every 50 ms however often it is called (the
    // rows and cells of a report call it); a pressed Cancel of the dialog
    // cancels the run. On any other thread it only looks. Returns canceled().
    bool processPendingEvents() const;
    // The bell, where a window system exists; counted for tests.
    static void beep();
    static int beepCount();

signals:
    void customReportAdded(QObject *report);
    void customReportEdited(QObject *report);
    void customReportDeleted(QObject *report);
    void customReportReset(QObject *report);

public slots:
    // A report has nothing to reset.
    virtual void resetCustomReport();
    // Copy into a new custom report through the custom report dialog; on OK
    // the copy is stored and announced with customReportAdded (its receiver
    // takes it). This report is unchanged.
    void addCustomReport();
    // Edit this custom report through the dialog; on OK its row is updated
    // and customReportEdited emitted. A failed update restores the report.
    void editCustomReport();
    // Asks, deletes the row and emits customReportDeleted; the receiver
    // removes this report, later (deleteLater), never inside the emission.
    void deleteCustomReport();

protected:
    // Fills _report, which exists and is empty; false on failure. Stores the
    // SQL it runs in _query.
    virtual bool doReport() = 0;
    // Whether the report can run as doReportInto() for the next run.
    virtual bool printsAsItReads() const { return false; }
    // As doReport(), but prints the rows with visitor's printer as they come
    // and keeps of _report only what the printers still look at: it calls
    // the visitor's traversal steps itself, as reReport::accept() would on
    // the whole tree (visit_report once the first rows are in the tree,
    // visit_group/visit_detail for each node as it is added, leave_group
    // when a group is complete, leave_report at the end).
    virtual bool doReportInto(reVisitor &visitor);
    // Records that the run gives no report (an error page instead).
    void setRunFailed(const QString &text);

    QString _output;
    reReport *_report = nullptr; // owned
    int _lastOutputType = 0;
    vxChartParams _chartParams;
    vxChartData _chartData;
    crReportSettings _settings;
    crReportSettings _defaultSettings;
    rePrinterCSV _csvPrinter;
    rePrinterXML _xmlPrinter;
    rePrinterSQL _sqlPrinter;
    rePrinterRichText _richTextPrinter;
    vxEscapeFormatter _escapeFormatter;
    reRichTextNotes _notes;
    reRichTextLegend _legend;
    rePrinterHeadings _headings;
    bool _stale = true;
    int _customReportId = 0;
    QString _query;

private:
    // The current tree printed with the printer of outputType into stream.
    void printInto(int outputType, QTextStream &stream, reProgress *progress);
    // The printer of an output type, set up for it.
    reVisitorPrinter *printerFor(int outputType);
    // generateReport() and the print into device in one, through
    // doReportInto(); no tree is left.
    bool generateInto(int outputType, QIODevice *device);
    // insertCustomReport inside the caller's section on db; through
    // transaction when the caller holds one.
    static bool insertCustomReport(
        QSqlDatabase &db, vxReportBuilder *report, QString *error, vxSqlTransaction *transaction = nullptr);

    void deleteReport();

    bool _failed = false;
    QString _failureText;
    QString _damage;
    qint64 _timeLimitMs = 0;
    // Shared with the statement thread; its members are atomics.
    mutable vxReportRunControl _control;
    mutable QElapsedTimer _eventTimer; // window thread: when events last ran
};

// The page of a report whose tree has no rows: "No Matching Records Found!"
// with the possible reasons.
QString noRecordsText();
