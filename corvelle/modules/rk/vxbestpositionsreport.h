#pragma once

#include "vxstockreport.h"

// Best Positions: per keyword, each URL's best and average rank and how often it was found (id 2).
class vxBestPositionsReport : public vxStockReport
{
public:
    vxBestPositionsReport(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxBestPositionsReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
