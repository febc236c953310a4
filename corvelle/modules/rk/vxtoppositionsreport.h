#pragma once

#include "vxstockreport.h"

// Top Positions: per engine and keyword, how many result items ranked in the top 10, 11 to 20 and 21 to 30
// (id 4).
class vxTopPositionsReport : public vxStockReport
{
public:
    vxTopPositionsReport(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxTopPositionsReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
