#pragma once

#include "vxstockreport.h"

// Position Summary: every result item of the chosen rankings by engine and keyword, best rank first (id 1).
class vxPositionSummaryReport : public vxStockReport
{
public:
    vxPositionSummaryReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxPositionSummaryReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
