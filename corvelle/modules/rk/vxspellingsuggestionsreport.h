#pragma once

#include "vxstockreport.h"

// Spelling Suggestions: per engine, the corrected keywords the engines offered (id 9).
class vxSpellingSuggestionsReport : public vxStockReport
{
public:
    vxSpellingSuggestionsReport(
        int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxSpellingSuggestionsReport() override;

    int id() const override;
    QString name() const override;
    vxReportBuilder *clone() const override;
    QString subTitle() const override;
    QString notesText() const override;

protected:
    void defineColumns() override;
};
