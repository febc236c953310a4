#pragma once

#include "vxstockreport.h"

// Keyword Competition: per engine, each keyword with the total of natural results the engine reported,
// largest first (id 8).
class vxKeywordCompetitionReport : public vxStockReport
{
public:
    vxKeywordCompetitionReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxKeywordCompetitionReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;
    // The total is text: ordered by length first, which orders whole numbers by size.
    QString orderDirection(const QString &expression, const crColumn &column) const override;

protected:
    void defineColumns() override;
};
