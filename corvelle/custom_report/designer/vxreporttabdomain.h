/*
 * Wraps the common category page for crDomains: values enter through setCustomDomains() and the
 * edited ones are fetched with customDomains().
 */
#pragma once

#include "crdomains.h"
#include "vxreporttabcategories.h"

// The "Domains" page: which domain categories a report includes or excludes.
class vxReportTabDomain : public vxReportTabCategories
{
    Q_OBJECT

public:
    explicit vxReportTabDomain(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    virtual crDomains customDomains() const;

    // The same widget as the inherited list, under a second name.
    QTreeWidget *lvDomains;

public slots:
    virtual void setCustomDomains(const crDomains &current, const crDomains &defaults);
    virtual void domainClicked(QTreeWidgetItem *item) { categoryClicked(item); }
    virtual void notInClickec() { notInClicked(); }
};
