#include "vxspellingsuggestionsreport.h"

vxSpellingSuggestionsReport::vxSpellingSuggestionsReport(
    int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxSpellingSuggestionsReport::~vxSpellingSuggestionsReport() = default;

int vxSpellingSuggestionsReport::id() const
{
    return 9;
}

QString vxSpellingSuggestionsReport::name() const
{
    return tr("Spelling Suggestions");
}

vxReportBuilder *vxSpellingSuggestionsReport::clone() const
{
    return new vxSpellingSuggestionsReport;
}

QString vxSpellingSuggestionsReport::subTitle() const
{
    return tr("By Engine");
}

QString vxSpellingSuggestionsReport::notesText() const
{
    return tr(
        "<b>Spelling Suggestions Reports</b><hr><p>Use the Spelling Suggestions reports to help you discover "
        "more potential keywords for your web site. Various grouping options are available.</p><p>Click on "
        "any of the reports listed below this group to see a sample and a brief description.</p>");
}

void vxSpellingSuggestionsReport::defineColumns()
{
    clearColumns();
    finishColumns();
}
