#include "vxkeywordcompetitionreport.h"

vxKeywordCompetitionReport::vxKeywordCompetitionReport(
    int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxKeywordCompetitionReport::~vxKeywordCompetitionReport() = default;

int vxKeywordCompetitionReport::id() const
{
    return 8;
}

QString vxKeywordCompetitionReport::name() const
{
    return tr("Keyword Competition");
}

vxReportBuilder *vxKeywordCompetitionReport::clone() const
{
    return new vxKeywordCompetitionReport;
}

QString vxKeywordCompetitionReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxKeywordCompetitionReport::notesText() const
{
    return tr("<b>Keyword Competition Reports</b><hr><p>Use the Keyword Competition reports when you want to "
              "know the total number of results the search engines have for your keywords. Various grouping "
              "options are available.</p><p>Click on any of the reports listed below this group to see a "
              "sample and a brief description.</p>");
}

void vxKeywordCompetitionReport::defineColumns()
{
    clearColumns();
    finishColumns();
}

QString vxKeywordCompetitionReport::orderDirection(const QString &expression, const crColumn &column) const
{
    if (column.crField._Name != QLatin1String("item_text"))
        return vxStockReport::orderDirection(expression, column);
    return (column._Sort == 2 ? QStringLiteral("LENGTH(item_text) desc, %1 desc")
                              : QStringLiteral("LENGTH(item_text) asc, %1 asc"))
        .arg(expression);
}
