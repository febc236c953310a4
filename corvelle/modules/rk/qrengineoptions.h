#pragma once

#include "qrbase.h"
#include "qrengineoptionsformatter.h"

// The Engine Properties task's quick reports on the engine_options table:
// one per group of options, each listing the default options (engine 0) and
// every engine that has an options row, one group per engine, once per link
// of the engine, in link display order.
class qrEngineOptions : public qrBase
{
    Q_OBJECT

public:
    qrEngineOptions(const QString &title, reProgress *progress, QObject *parent = nullptr,
        const QString &name = QString());
    ~qrEngineOptions() override;

    const QString &byConnectionSettings();
    const QString &byPageSettings();
    const QString &byRequestHeaderSettings();
    const QString &byKeywordSettings();
    const QString &byDomainSettings();
    const QString &byTroubleshooting();

private:
    // Runs one report of the given headings (by index); cells makes a row's
    // cells from its result row (engine name and id first).
    const QString &report(std::initializer_list<int> headings, const QString &subtitle,
        const QString &rootName, const QString &sql, const QString &method,
        const std::function<QStringList(const QSqlQuery &query)> &cells);

    rePrinterHeading _headingList[18];
    qrEngineOptionsFormatter _formatter;
};
