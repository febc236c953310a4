#pragma once

#include "vxstockreport.h"

// Competitor Summary: per keyword, the domains outside the chosen domain categories with their result count
// and best rank (id 7).
class vxCompetitorSummaryReport : public vxStockReport
{
public:
    vxCompetitorSummaryReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxCompetitorSummaryReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
