// The unattended entries of the Query Engines task: the batch actions of the
// auto mode and the one query of the service mode.

#include "vxtaskcheckpositions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVariant>

#include "aautooptions.h"
#include "vxdatabaselocker.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxnotify.h"
#include "vxrunprogram.h"
#include "vxsqlrows.h"

namespace {

// A category id from the option, else from the dialog's last choice; -1
// when neither has one. A choice that could not be read (the project held by
// another program past the busy time-out, say) is no missing one: -2, with
// the database's error in readError.
int categoryId(const aOption &option, const QString &key, const QString &statement, QString &readError)
{
    const auto found = option.aParams.find(key);
    if (found != option.aParams.end())
        return found->second.trimmed().toInt();
    vxDatabaseLocker locker;
    if (!locker) {
        readError = QStringLiteral("the project is not open");
        return -2;
    }
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    if (!query.exec(statement)) {
        readError = query.lastError().text();
        return -2;
    }
    if (query.next())
        return query.value(0).toInt();
    if (vxSqlRows::readFailed(query)) {
        readError = query.lastError().text();
        return -2;
    }
    return -1;
}

} // namespace

void vxTaskCheckPositions::runBatch(const aOptions &options)
{
    for (const aOption &option : options) {
        if (option._Name == QLatin1String("nr") || option._Name == _queryButton->text()) {
            const QString name = batchRankingName(option);
            autoLog->write(tr("New Ranking: %1").arg(name));
            // Both are looked up, so both missing ones are logged.
            const int se = batchEngineCategoryId(option);
            const int kw = batchKeywordCategoryId(option);
            if (se < 0 || kw < 0) {
                // A choice that could not be read leaves the scheduled query
                // undone; a missing one is the schedule's to give.
                if (se == -2 || kw == -2)
                    noteBatchFailure();
                continue;
            }
            _failedJobs.clear();
            // Both already logged why: nothing stored, or no run started.
            if (!createRanking(name, se, kw)) {
                noteBatchFailure();
                continue;
            }
            // A run stopped at its time limit has logged so itself.
            const bool ended = waitForUnattendedRun();
            if (!_failedJobs.isEmpty())
                autoLog->write(tr("Query failed: %1 of its searches stored no results").arg(_failedJobs.size()));
            // Whatever the other searches stored, the query is not whole.
            if (!ended || !_failedJobs.isEmpty())
                noteBatchFailure();
            autoLog->write(tr("Completed!"));
        } else if (option._Name == QLatin1String("notify")) {
            (void)notifyByEmail(option);
        } else if (option._Name == QLatin1String("exec")) {
            (void)runProgram(option);
        }
    }
}

void vxTaskCheckPositions::runServiceRanking(int seCategoryId, int keywordsCategoryId)
{
    createRanking(QStringLiteral("Untitled"), seCategoryId, keywordsCategoryId);
    waitForUnattendedRun();
}

QString vxTaskCheckPositions::batchRankingName(const aOption &option) const
{
    const auto found = option.aParams.find(QStringLiteral("name"));
    if (found != option.aParams.end())
        return found->second;
    return tr("Untitled", "Untitled ranking name");
}

int vxTaskCheckPositions::batchEngineCategoryId(const aOption &option)
{
    QString readError;
    const int id = categoryId(option, QStringLiteral("se_category_id"),
        QStringLiteral("SELECT se_category_id FROM engine_selections"), readError);
    if (id == -1)
        autoLog->write(tr("Missing engine category id."));
    else if (id == -2)
        autoLog->write(tr("Failed reading the engine category id: %1").arg(readError));
    return id;
}

int vxTaskCheckPositions::batchKeywordCategoryId(const aOption &option)
{
    QString readError;
    const int id = categoryId(option, QStringLiteral("keywords_category_id"),
        QStringLiteral("SELECT keywords_category_id FROM engine_selections"), readError);
    if (id == -1)
        autoLog->write(tr("Missing keyword category id."));
    else if (id == -2)
        autoLog->write(tr("Failed reading the keyword category id: %1").arg(readError));
    return id;
}
