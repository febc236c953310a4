#pragma once

#include "qrbase.h"

// The domain quick reports of the domains task: domain names by category,
// categories by domain name, the library's domain names, the categories, and
// the domain names in no category beyond the library and the main domain.
class qrUrls : public qrBase
{
    Q_OBJECT

public:
    qrUrls(const QString &title, reProgress *progress, QObject *parent = nullptr,
        const QString &name = QString());
    ~qrUrls() override;

    const QString &byCategory();
    const QString &byUrl();
    const QString &byUrlsOnly();
    const QString &byCategoriesOnly();
    const QString &byOrphanedUrl();

private:
    rePrinterHeading _category;
    rePrinterHeading _id;
    rePrinterHeading _domain;
    rePrinterHeading _orphaned;
    rePrinterHeading _addedOn;
};
