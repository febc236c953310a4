/*
 * Builds report definitions in memory for tests and runs them through a minimal concrete report.
 * The column helpers go through one builder that fills a column's heading and field; conditions
 * and When/Then pairs are built on their own and attached by the caller. A test collects these in
 * a crPositionSummary and hands it to the report's use(), which has to come before anything that
 * relies on the prepared definition.
 */
#pragma once

#include <QString>

#include "crpositionsummary.h"
#include "vxrankingstandardreport.h"

// Column definitions for the report tests, the way the designer writes them.

inline crColumn tColumn(const QString &heading, const QString &table, const QString &alias,
    const QString &field, const QString &type, const QString &fieldAlias)
{
    crColumn column;
    column._Name = heading;
    column.crField._Table = table;
    column.crField._TableAlias = alias;
    column.crField._Name = field;
    column.crField._Type = type;
    column.crField._FieldAlias = fieldAlias;
    return column;
}

// The default aliases of tEngine, tKeyword and tRank end in 0, 1 and 2, so the three can stand in
// one report without clashing; using one helper twice needs an alias passed in.
inline crColumn tEngine(const QString &fieldAlias = QStringLiteral("se_name0"))
{
    return tColumn(QStringLiteral("Engine"), QStringLiteral("se"), QStringLiteral("se"),
        QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), fieldAlias);
}

inline crColumn tKeyword(const QString &fieldAlias = QStringLiteral("rk_keyword1"))
{
    return tColumn(QStringLiteral("Keyword"), QStringLiteral("ranking_keywords"), QStringLiteral("rk"),
        QStringLiteral("keyword"), QStringLiteral("VARCHAR(255)"), fieldAlias);
}

inline crColumn tRank(
    const QString &fieldAlias = QStringLiteral("ri_item_rank2"), const QString &function = QString())
{
    crColumn column = tColumn(QStringLiteral("Rank"), QStringLiteral("result_items"), QStringLiteral("ri"),
        QStringLiteral("item_rank"), QStringLiteral("SMALLINT"), fieldAlias);
    column.crAggregate._FunctionName = function;
    return column;
}

inline crColumn tResultField(const QString &heading, const QString &field, const QString &fieldAlias,
    const QString &type = QStringLiteral("VARCHAR(255)"))
{
    return tColumn(heading, QStringLiteral("result_items"), QStringLiteral("ri"), field, type, fieldAlias);
}

// The type decides which member receives a, and b is read for type 4 alone: tCondition(4, "0.5",
// "7.5", 1) sets _BetweenX to 0.5, _BetweenY to 7.5 and _Not to 1. Any type outside 0 to 4 fills
// _Like.
inline crCondition tCondition(int type, const QString &a, const QString &b = QString(), int negate = 0)
{
    crCondition c;
    c._Type = type;
    c._Not = negate;
    switch (type) {
    case 0:
        c._EqualTo = a;
        break;
    case 1:
        c._LessThan = a;
        break;
    case 2:
        c._GreaterThan = a;
        break;
    case 3:
        c._InSet = a;
        break;
    case 4:
        c._BetweenX = a;
        c._BetweenY = b;
        break;
    default:
        c._Like = a;
        break;
    }
    return c;
}

inline crWhenThen tWhenThen(const QString &when, const QString &then)
{
    crWhenThen pair;
    pair._WhenValue = when;
    pair._ThenValue = then;
    return pair;
}

// A standard report with the headings every stock report makes.
class tStandardReport : public vxRankingStandardReport
{
public:
    int id() const override { return 0; }
    // The new report starts blank: the definition, filters and settings of this one are not
    // carried over.
    vxReportBuilder *clone() const override { return new tStandardReport; }

    void use(const crPositionSummary &rc)
    {
        _rc = rc;
        // Runs after the assignment so that it works on the new definition. Later changes made
        // through rc() do not run it again.
        prepare();
    }
    // Filters for which the base gives only the latest ranking's condition.
    void latestRankingOnly()
    {
        // Edits a copy and hands it back through setFilters(), whereas filtersRef() writes to the
        // member directly.
        crReportFilters f = filters();
        f.crDomains.crCategories.clear();
        f.crResultSet.crCategories.clear();
        setFilters(f);
    }
    crReportFilters &filtersRef() { return _filters; }
    crReportSettings &settingsRef() { return _settings; }
    crPositionSummary &rc() { return _rc; }

protected:
    void setupHeadings() override { setupColumnHeadings(); }
};
