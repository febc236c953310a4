#pragma once

#include "qrbase.h"

// The search engine quick reports of the engines task: every engine
// category with its engines, the active engines, and the categories.
class qrSearchEngines : public qrBase
{
    Q_OBJECT

public:
    qrSearchEngines(const QString &title, reProgress *progress, QObject *parent = nullptr,
        const QString &name = QString());

    const QString &byCategory();
    const QString &bySearchEnginesOnly();
    const QString &byCategoriesOnly();

    // The engine columns as the engine list shows them: registered domain of
    // the home page, country (the locale's last two letters), language and
    // type name; empty country and language for an empty locale.
    static QStringList engineCells(const QString &homeUrl, const QString &locale, int engineType);
};
