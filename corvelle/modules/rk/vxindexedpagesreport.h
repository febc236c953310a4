#pragma once

#include "vxstockreport.h"

// Indexed Pages: per engine and keyword, each URL with the number of result items found for it, most first
// (id 6).
class vxIndexedPagesReport : public vxStockReport
{
public:
    vxIndexedPagesReport(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxIndexedPagesReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
