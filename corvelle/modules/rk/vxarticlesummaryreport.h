#pragma once

#include "vxstockreport.h"

// Article Summary: the result items of news engines by engine and keyword, best rank first (kind 2, id 100).
class vxArticleSummaryReport : public vxStockReport
{
public:
    vxArticleSummaryReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxArticleSummaryReport() override;

    // The standard report's initialisation, then the definition: no notes text.
    void initialize() override;
    int kind() const override;
    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    // News engines only.
    QString engineTypeCondition() const override;

protected:
    void defineColumns() override;
};
