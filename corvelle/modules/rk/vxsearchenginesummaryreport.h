/*
 * Declares a stock report that supplies only its identity, texts and column definition;
 * initialize() in the base class calls defineColumns(), and running the report is inherited
 * behaviour.
 */
#pragma once

#include "vxstockreport.h"

// Search Engine Summary: the project's search engines by locale (id 10).
class vxSearchEngineSummaryReport : public vxStockReport
{
public:
    vxSearchEngineSummaryReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxSearchEngineSummaryReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
