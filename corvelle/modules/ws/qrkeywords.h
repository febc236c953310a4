#pragma once

#include "qrbase.h"

// The keyword quick reports of the keywords task: keywords by category,
// categories by keyword, the library's keywords, the categories, and the
// keywords that belong to the library only.
class qrKeywords : public qrBase
{
    Q_OBJECT

public:
    qrKeywords(const QString &title, reProgress *progress, QObject *parent = nullptr,
        const QString &name = QString());
    ~qrKeywords() override;

    const QString &byCategory();
    const QString &byKeyword();
    const QString &byKeywordsOnly();
    const QString &byCategoriesOnly();
    const QString &byOrphanedKeywords();

private:
    rePrinterHeading _category;
    rePrinterHeading _id;
    rePrinterHeading _keyword;
    rePrinterHeading _orphaned;
    rePrinterHeading _addedOn;
};
