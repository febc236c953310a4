#pragma once

#include "vxstockreport.h"

// Top Pages: per engine and keyword, how many result items stood on the first, second and third result page
// (id 5).
class vxTopPagesReport : public vxStockReport
{
public:
    vxTopPagesReport(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxTopPagesReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
