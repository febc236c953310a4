#pragma once

#include <QDate>
#include <QString>

#include "crfield.h"
#include "crfilter.h"
#include "crreportfilters.h"
#include "vxreportbuilder.h"

// The base of every report over a project's rankings: the report filters
// (which rankings, domains, keywords, engines and result types it covers)
// and the SQL conditions they become. Report kind 1, tables "rk_".
//
// Every condition is plain SQL text ending with one blank, empty when the
// filter selects nothing. Ids come from the filters as numbers; texts of the
// filters go in as literals (vxSqlLiteral: quotes doubled,
// backslashes doubled on MySQL, E'' on PostgreSQL; "in the set" items bare
// only when numeric and the field holds no text); a custom date range is
// used only when both ends are ISO dates. Field names go in as stored: the runs refuse a definition whose
// names are not plain names before anything runs. The conditions are built afresh from the filters and
// today's date at every call.
class vxRankingReport : public vxReportBuilder
{
    Q_OBJECT

public:
    vxRankingReport(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxRankingReport() override;

    void initialize() override;
    void prepare() override;
    void storeDefaults() override;
    int kind() const override;
    QString tablePrefix() const override;
    QString name() const override;
    bool setReportFiltersXml(const QString &xml) override;
    QString reportFiltersXml() const override;
    // The date range of the filters (by preset, from today), yyyy-MM-dd;
    // empty for a custom range that is not an ISO date.
    QString dateFrom() const override;
    QString dateTo() const override;

    // Condition on alias.ranking_id by the ranking selection.
    virtual QString rankingCondition(const QString &alias) const;
    virtual QString rankingIds() const;
    // Condition on ri.item_host by the domain categories.
    virtual QString domainCondition() const;
    virtual QString domainCategoryIds() const;
    // Condition on alias.ranking_keyword_id by the keyword categories.
    virtual QString keywordCondition(const QString &alias) const;
    virtual QString keywordCategoryIds() const;
    // Condition on alias.engine_id by the engine categories.
    virtual QString engineCondition(const QString &alias) const;
    virtual QString engineCategoryIds() const;
    // Condition on ri.set_type by the result types.
    virtual QString resultSetCondition() const;
    virtual QString resultSetIds() const;
    // A further condition of a subclass's statement; none here.
    virtual QString extraCondition() const;
    // The restriction of a cross-tab's zero rows; none here.
    virtual QString crosstabRestriction() const;
    // The filter's conditions on the field as one parenthesised expression:
    // on the field's result name (_FieldAlias) when useFieldAlias is set,
    // else on _TableAlias.field, where a column of text is compared as
    // SQLite compares texts on every back-end (textConditionText).
    virtual QString filterCondition(const crField &field, const crFilter &filter, bool useFieldAlias) const;
    // Whether the filters need the table in the statement.
    virtual bool usesTable(const QString &table) const;
    // The ranking defaults: the latest ranking, domain category 1, every
    // keyword and engine of the ranking, natural results.
    virtual void setDefaultFilters();

    const crReportFilters &filters() const { return _filters; }
    void setFilters(const crReportFilters &filters) { _filters = filters; }
    const crReportFilters &defaultFilters() const { return _defaultFilters; }

    // First and last day of a date preset on a given day (preset 8, the
    // custom range, is not computed here).
    static void presetRange(int preset, const QDate &today, QDate *from, QDate *to);

protected:
    // filterCondition on a given field text, compared as the back-end
    // compares the field's type; bareNumbers writes plainly numeric
    // comparison values without quotes; asText compares the values in the
    // binary collation on MySql (vxReportSql::binaryText), blanks at the end
    // counting.
    QString conditionText(const QString &fieldText, const crFilter &filter, bool bareNumbers = false,
        bool asText = false) const;
    // filterCondition on a column of text (alias.name): the values compared
    // as SQLite compares texts, on every back-end.
    QString textConditionText(const QString &column, const crFilter &filter) const;

    crReportFilters _filters;
    crReportFilters _defaultFilters;
};
