#pragma once

#include "crengines.h"
#include "vxreporttabcategories.h"

// The "Engines" page: which search engine categories a report includes or
// excludes, or every engine of the selected rankings.
class vxReportTabEngine : public vxReportTabCategories
{
    Q_OBJECT

public:
    explicit vxReportTabEngine(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    virtual crEngines customEngines() const;

    QTreeWidget *lvEngines;

public slots:
    virtual void setCustomEngines(const crEngines &current, const crEngines &defaults);
    virtual void enginesClicked(QTreeWidgetItem *item) { categoryClicked(item); }
};
