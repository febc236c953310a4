#pragma once

#include <functional>
#include <vector>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "crpositionsummary.h"
#include "re_printer_heading.h"
#include "vxemphasizeformatter.h"
#include "vxrankingreport.h"
#include "vxreportrows.h"
#include "vxreportsql.h"

class QSqlDatabase;
struct vxPivotLayout;
class QSqlQuery;
class reTreeStream;

// The ranking report whose content is a column definition (crPositionSummary
// _rc): the base of every stock ranking report and of the custom reports made
// from them. The definition becomes SQL over the project's ranking tables
// (vxReportStatementBuilder, vxCrosstabStatements: built from the definition
// as it is and a vxStatementShape, never by changing it); its rows become a
// report tree (vxReportTreeFill, vxCrosstabTree) or the chart data
// (vxReportChartFill).
//
// Runs (vxrankingstandardreportrun.cpp, vxrankingstandardreportcrosstab.cpp):
// the database lock is held while the statements run and their rows are
// read; the tree is then built, with progress and Cancel, after the lock is
// released. A failed statement gives an error page (runFailed() set). Before
// anything runs, a definition whose names, aggregates, case values or
// column types are not of the allowed kinds is refused with that page
// (definitionError); every statement then runs as one statement
// (vxReportSql::execOne), and one that holds ";" outside quoted text is
// refused as well.
//
// Subclasses (the stock reports) give id(), clone(), defineColumns() and
// setupHeadings() (usually setupColumnHeadings()), and may change the engine
// types covered and the sort direction of a column.
//
// Its texts are translated in the context "vxRankingReport" (it has no meta
// object of its own).
class vxRankingStandardReport : public vxRankingReport
{
public:
    vxRankingStandardReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxRankingStandardReport() override;

    void initialize() override;
    void prepare() override;
    int type() const override;
    int style() const override;
    void storeDefaults() override;
    // Rankings x result items (x keywords x engines for a cross-tab); 0 when
    // a count fails or the project is empty.
    qint64 estimatedRecordCount() override;
    bool showAllZeroRows() const override;
    QString name() const override;
    // Reads _rc; the first read of a definition also turns each column's
    // older emphasis rules into current ones (once: _EmphasizeImported).
    bool setReportColumnsXml(const QString &xml) override;
    QString reportColumnsXml() const override;
    void setDefaults() override;
    void applySettings() override;
    // The zero rows' restriction to the row keys of the work table.
    QString crosstabRestriction() const override;
    bool usesTable(const QString &table) const override;

    const crPositionSummary &columns() const { return _rc; }
    void setColumns(const crPositionSummary &rc) { _rc = rc; }
    const crPositionSummary &defaultColumns() const { return _rcDefault; }
    vxEmphasizeFormatter &emphasizeFormatter() { return _emphasizeFormatter; }

    // The statement of the column list (with the LIMIT of the settings).
    QString statement() const;

    // The clauses of the column list's statement; with zeroRows their forms
    // in a cross-tab's zero rows (vxStatementShape::clauses).
    QString selectClause(bool zeroRows) const;
    QString fromClause(bool zeroRows) const;
    QString whereClause(bool zeroRows) const;
    QString havingClause(bool zeroRows) const;
    QString groupByClause(bool zeroRows) const;
    QString orderByClause(bool zeroRows) const;
    bool hiddenColumnUsesTable(const QString &table) const;
    QString caseExpression(const crCaseFunction &caseFunction, const crField &field) const;
    // The engines a report covers: natural, adult, directory and extra.
    virtual QString engineTypeCondition() const;
    // The ORDER BY item of expression for the column.
    virtual QString orderDirection(const QString &expression, const crColumn &column) const;

    // The cross-tab's work table, a temporary table (the connection's own on
    // every database) that each run names for itself ("xtab_<pid>_<n>";
    // "xtab" outside a run) and drops when it is done (vxCrosstabStatements).
    QString dropTableStatement(const QString &table) const;
    QString createTableStatement(const QString &table) const;
    QString insertSelectStatement(const QString &table) const;
    QString rowKeysStatement(const QString &table) const;
    QString keysDropStatement() const;
    QString zeroRowsStatement(const QString &table) const;
    QString crosstabSelectStatement(const QString &table) const;
    QString distinctValuesStatement(const QString &table) const;

    // Column roles of a cross-tab: the value column is the last one before the
    // first template column (-1 when there is none before it), the pivot
    // column the one before it, the row columns those before that.
    int valueColumnIndex() const;
    int crosstabValueColumn() const;
    int crosstabPivotColumn() const;
    int crosstabHiddenCount() const;
    int firstHiddenColumnIndex() const;
    // The name of a column in the temporary table: its field's name, with
    // "_" and the column index added when another column has the same name.
    QString crosstabColumnName(int column) const;
    rePrinterHeading makeHeading(const crColumn &column, const QString &title) const;

    // The size estimate's counts and statements.
    qint64 rankingCount();
    qint64 keywordCount();
    qint64 engineCount();
    qint64 resultItemCount();
    QString rankingCountStatement() const;
    QString keywordsStatement() const;
    QString enginesStatement() const;
    QString resultItemCountStatement() const;
    // "SELECT COUNT(*) FROM (statement)", with an alias where the database needs one.
    QString countStatement(const QString &statement) const;

    // A cell value as shown: 1 number, 2 decimal number, 3 date, 4 time, 5
    // date and time, else as stored.
    QString formatValue(const QString &value, int format) const;
    // The format a column's values are shown in: its own, except that a case
    // expression whose THEN or ELSE values are text (and no COUNT, SUM or AVG
    // over it) shows its values as text.
    static int displayFormat(const crColumn &column);
    static bool isTextField(const crField &field);

    // The statements of the last run, each escaped and followed by "\r\n<br>\r\n<br>\r\n".
    QString sqlLog() const { return _sqlLog; }
    int crosstabColumnCount() const { return _crosstabColumnCount; }
    int chartRecordCount() const { return _chartRecordCount; }

protected:
    using Rows = vxReportRows;

    // The older emphasis form (crEmphasize) of every column made current
    // rules (crEmphasize2), once: the definition is marked as converted.
    void convertOlderEmphasis();
    bool doReport() override;
    // Columnar reports print their rows as they read them (for a file).
    bool printsAsItReads() const override;
    bool doReportInto(reVisitor &visitor) override;
    virtual bool doChartReport();
    // Runs runCrosstab on a work table of the run's own, then drops it.
    virtual bool doCrosstabReport();
    virtual bool doColumnarReport();
    // The stock definition into _rc and _rcDefault; nothing here.
    virtual void defineColumns();
    // The printers' headings from _rc; nothing here.
    virtual void setupHeadings();
    // The stock reports' headings: one per column of _rc, hidden ones marked,
    // with the field's SQL type; the rich-text group style from _Style.
    void setupColumnHeadings();

    // Runs statement on query (prepared, never more than one statement) unless
    // error already tells that an earlier statement on it failed; false, with
    // error set, when it fails or is refused. An empty statement does nothing
    // and succeeds. The statement is added to the run's log.
    bool runStatement(QSqlQuery &query, const QString &statement, QString &error);
    QString logStatement(const QString &statement);
    // The error page of a failed or refused statement becomes the no-records page.
    void showErrorPage(const QString &errorText, const QString &title = QString());
    void showTroubleshootingPage(const QString &text);
    void setQueryText(const QString &statement);
    // The run's statement into text, shown as the report's query; under
    // troubleshooting it is shown as the page instead and false returned.
    bool beginStatement(QString *text);
    void resetNoRecordsPage();
    // Why the definition cannot run, or empty: a name that is not a plain
    // name, an aggregate not in the list, a case value that is no expression a
    // report may use, a visible column whose type is not in the list of
    // column types.
    QString definitionError() const;
    // The rows of an executed query; false (no rows) when it is not active
    // or its read ended in an error (the query's lastError()).
    static bool readRows(QSqlQuery &query, Rows &rows);
    // Runs a statement over the work tables of a cross-tab (on a connection
    // whose lock the caller holds) and reads its rows, straight from the
    // library on SQLite; false with error set when it failed.
    bool readWorkRows(QSqlDatabase &db, const QString &statement, Rows &rows, QString &error);

    // The runs' second halves, on rows already read: the report tree by
    // style (under _report), the chart data by chart style.
    void buildFlatTree(const Rows &rows);
    void buildGroupedTree(const Rows &rows);
    void buildSubgroupedTree(const Rows &rows);
    void fillFlatSeriesChart(const Rows &rows);
    void fillGroupedSeriesChart(const Rows &rows);
    // Runs a statement under the database lock and reads its rows; false with
    // error set when it failed or was refused (a warning names place).
    bool readStatement(const QString &statement, const char *place, Rows &rows, QString *error);
    // The same, handing the rows to take() in batches of at most batchRows
    // rows as they are read (the lock held throughout): a batch is take()'s
    // to keep (move it away); take() returns false to stop reading.
    bool readStatement(const QString &statement, const char *place, qsizetype batchRows,
        const std::function<bool(Rows &)> &take, QString *error);
    // The error page of the columnar and chart runs: the query and the error.
    void showQueryErrorPage(const QString &title, const QString &errorText);

    crPositionSummary _rc;
    crPositionSummary _rcDefault;
    vxEmphasizeFormatter _emphasizeFormatter;
    QLocale _locale;
    // Asked once: the locale's digits are asked for every number a report shows.
    const bool _latinDigits = _locale.zeroDigit() == QLatin1Char('0');
    int _crosstabColumnCount = 0;
    int _chartRecordCount = 0;
    QString _sqlLog;

private:
    // The statements read the work table's name and the base's conditions.
    friend class vxReportStatementBuilder;
    friend class vxCrosstabStatements;

    vxReportSql::Dialect dialect() const;
    qint64 runCount(const QString &statement);
    // The tree of rows by style, as buildFlatTree() and its kin say.
    void fillTree(int style, const Rows &rows);
    bool printColumnarReport(reTreeStream &stream);

    static QString workTableName();
    bool runCrosstab();
    // The cross-tab as one grouped statement with a column per pivot value
    // (MIN or MAX of the value where the row's pivot is that value), with no
    // work table: the data is read once. Only where that gives the report the
    // work table gives (vxCrosstabStatements::pivotAllowed); what the work
    // table's zero rows change (a NULL value or one below 0, a pivot value
    // without data, row keys that sort alike) is made the same
    // (pivotLayout). Declined when it does not apply or the rows cannot tell
    // (a row key with a NULL beside a NULL value); the work table then makes
    // the report.
    enum class PivotRun
    {
        Built,
        Declined,
        Stopped
    };
    PivotRun runPivotCrosstab();
    // A statement of the pivot way on any back-end. A failure only declines
    // the pivot: the work table runs next and reports what fails.
    static bool readPivotRows(QSqlDatabase &db, const QString &statement, Rows &rows);
    // The cells and runs that make the pivot statement's rows the work
    // table's report (keys, the headings, left with the shown ones); false
    // when they cannot be told.
    bool pivotLayout(QSqlDatabase &db, const Rows &rows, const QStringList &pivotTexts, QStringList &keys,
        vxPivotLayout &layout);
    // The zero rows the work table would hold for the row keys of keyRows (each
    // stored with its pivot value of pivots): of the pivot values not present
    // when some are, else of all. Row columns and pivot value.
    bool pivotZeroRows(QSqlDatabase &db, const Rows &rows, int keyColumns, const std::vector<int> &keyRows,
        const std::vector<QVariant> &pivots, const std::vector<bool> &present, const QStringList &pivotTexts,
        Rows &zero);
    // Where the rows hold every result item the zero rows of keyRows read (one
    // ranking per pivot value, no item left out but by a join, no NULL value
    // hiding one), a table of those items, named after table; else empty.
    QString pivotItems(QSqlDatabase &db, const Rows &rows, const std::vector<int> &keyRows,
        const QStringList &pivotTexts, const QString &table);
    // The headings of the row columns and of each pivot value; _crosstabKeys
    // set. The emphasis may read categories: not under the lock.
    void setCrosstabHeadings(const QStringList &keys);
    // Whether the zero rows may bring only the pivot values the data lacks:
    // the report is the same, its rows fewer (asked after the data is stored).
    bool newPivotsSuffice(QSqlDatabase &db);
    bool prepareCrosstabColumns();
    bool fillCrosstab();

    QStringList _crosstabKeys; // pivot values in heading order
    QString _workTable = QStringLiteral("xtab"); // the cross-tab's table while a run builds and reads it
};
