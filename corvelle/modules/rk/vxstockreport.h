#pragma once

#include <initializer_list>

#include <QString>

#include "vxrankingstandardreport.h"

// The frame of the stock ranking reports: a fixed column definition on the
// standard report, with the report's name, sub-title and notes text. A stock
// report gives id(), name(), clone(), subTitle(), notesText() and
// defineColumns(); everything else runs as the standard report's.
//
// Initialisation: the standard report's (settings defaults, ranking filter
// defaults, setDefaults(), defineColumns()), then setDefaults() and
// defineColumns() once more; each rebuilds its part from scratch, so the
// definition's filter presets win over the ranking defaults. prepare() runs
// the standard report's and rebuilds the headings once more.
//
// The definitions are written in the older emphasis form (crEmphasize);
// finishColumns() makes it current rules (crEmphasize2), so a stock report
// runs with the same marks as an unchanged copy of it.
//
// The texts are translated in the context "vxRankingReport".
class vxStockReport : public vxRankingStandardReport
{
public:
    vxStockReport(int customReportId = 0, QObject *parent = nullptr, const QString &name = QString());
    ~vxStockReport() override;

    void initialize() override;
    void prepare() override;
    // The builder's defaults, then the notes text (when the report has one).
    void setDefaults() override;
    QString defaultName() const override;
    QString defaultTitle() const override;
    QString defaultSubTitle() const override;

    virtual QString subTitle() const = 0;
    // The notes beside the report list; null for none.
    virtual QString notesText() const;

protected:
    void setupHeadings() override;

    // Building a definition (in defineColumns()). A new column of the
    // report's own, its field set; heading translated.
    crColumn &addColumn(const char *heading, const char *table, const char *tableAlias, const char *field,
        const char *type, const char *fieldAlias, int format = 0, int sort = 0);
    // The standard columns of the catalogue, by their (untranslated) headings, in order.
    void addStandardColumns(std::initializer_list<const char *> headings);
    // The column's older emphasis: text around every value.
    static void setOlderEmphasis(crColumn &column, const QString &prepend, const QString &append);
    // A WHEN/THEN pair appended to the column's case expression.
    static void addWhenThen(crColumn &column, const QString &when, const QString &then);
    // The case expressions some columns share.
    static void setImportedFromCase(crColumn &column);
    static void setLocaleCase(crColumn &column);
    static void setEngineTypeCase(crColumn &column);
    // Starts a definition: the column list cleared.
    void clearColumns();
    // Ends it: the definition (and, for reports that preset filters, the
    // filters) become the defaults.
    void finishColumns(bool filtersToo = false);
};
