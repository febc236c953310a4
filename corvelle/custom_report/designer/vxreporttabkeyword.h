#pragma once

#include "crkeywords.h"
#include "vxreporttabcategories.h"

// The "Keywords" page: which keyword categories a report includes or
// excludes, or every keyword of the selected rankings.
class vxReportTabKeyword : public vxReportTabCategories
{
    Q_OBJECT

public:
    explicit vxReportTabKeyword(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    virtual crKeywords customKeywords() const;

    QTreeWidget *lvKeywords;

public slots:
    virtual void setCustomKeywords(const crKeywords &current, const crKeywords &defaults);
    virtual void keywordsClicked(QTreeWidgetItem *item) { categoryClicked(item); }
};
