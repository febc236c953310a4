#pragma once

#include "vxstockreport.h"

// Position Change: a cross-tab of each result title's best rank per ranking date, by keyword and engine (id
// 12).
class vxPositionChangeReport : public vxStockReport
{
public:
    vxPositionChangeReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxPositionChangeReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
