#pragma once

#include "vxstockreport.h"

// Sponsored Listings: per engine and keyword, the sponsored result items with where they stood (id 11).
class vxSponsoredListingsReport : public vxStockReport
{
public:
    vxSponsoredListingsReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxSponsoredListingsReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
