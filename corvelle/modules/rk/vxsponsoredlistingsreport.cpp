#include "vxsponsoredlistingsreport.h"

vxSponsoredListingsReport::vxSponsoredListingsReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxSponsoredListingsReport::~vxSponsoredListingsReport() = default;

int vxSponsoredListingsReport::id() const
{
    return 11;
}

QString vxSponsoredListingsReport::name() const
{
    return tr("Sponsored Listings");
}

vxReportBuilder *vxSponsoredListingsReport::clone() const
{
    return new vxSponsoredListingsReport;
}

QString vxSponsoredListingsReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxSponsoredListingsReport::notesText() const
{
    return tr("<b>Sponsored Listings Reports</b><hr><p>Use the Sponsored Listings reports when you need help "
              "determining who your competitors might be based on who is purchasing Sponsored Listings in "
              "your keyword space. Various grouping options are available.</p><p>Click on any of the reports "
              "listed below this group to see a sample and a brief description.</p>");
}

void vxSponsoredListingsReport::defineColumns()
{
    clearColumns();
    finishColumns();
}
