#include "vxtrovikthread.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "../../../trovik/trovikkeys.h"
#include "vxboundedfile.h"
#include "vxcodetables.h"
#include "vxcommandline.h"
#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxownfile.h"
#include "vxprocessfolder.h"
#include "vxqueryrun.h"
#include "vxsqldialect.h"
#include "vxsqlname.h"
#include "vxsqlrows.h"
#include "vxsqltransaction.h"
#include "vxtrovikevents.h"
#include "vxupdateserver.h"
#include "vxurl.h"

bool vxTrovikThread::_abort = false;
QMutex vxTrovikThread::_abortMutex;
QMutex vxTrovikThread::_storeQueue;

namespace {

const QString kLogTag = QStringLiteral("rk");
constexpr int kNoResultPage = 6;
constexpr int kDownloadFailed = 5;
// The child's standard error kept (its last bytes): enough for its warnings.
constexpr qsizetype kMaxErrorBytes = 16 * 1024;
// A results file is read only up to this much per page the job asks for (and
// its home page): a page is at most 64 MiB inflated, and its text as UTF-8
// and escaped in XML may take twice that. The items and the rest are small.
constexpr qint64 kMaxResultsPerPage = 128 * 1024 * 1024;
constexpr qint64 kMaxResultsRest = 16 * 1024 * 1024;
// storePass: the statements ran without savepoints and one failed, so the
// transaction is spoilt on this driver; run the store again with savepoints.
constexpr int kStoreAgain = -1;
const QString kSavepoint = QStringLiteral("cv_store");

const QString kFormatDateTime = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QString appFolder()
{
    if (folders)
        return folders->path(QStringLiteral("app"));
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString cacheFile(const QString &name)
{
    return folders && !name.isEmpty() ? folders->cacheFilePath(name) : QString();
}

// Texts are stored as '' rather than NULL, as the statements always wrote them.
QString nonNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Six significant digits, the precision the values were always stored with.
double sixDigits(double value)
{
    if (!std::isfinite(value))
        return 0;
    return QString::number(value, 'g', 6).toDouble();
}

// ',', '.', blanks and no-break spaces are thousands separators of a count.
QString withoutSeparators(QString text)
{
    text.remove(QLatin1Char(',')).remove(QLatin1Char('.')).remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    return text;
}

// The engine's own count of results as decimal text; "0" for a text that is
// not a number.
QString engineTotal(const QString &text)
{
    bool ok = false;
    const qlonglong value = withoutSeparators(text).toLongLong(&ok, 10);
    return QString::number(ok ? value : 0);
}

// The errno behind a failed start: QProcess gives only its text.
int systemError(const QProcess &process)
{
    const QString text = process.errorString();
    for (int code = 1; code < 256; ++code) {
        const QString message = qt_error_string(code);
        if (!message.isEmpty() && text.endsWith(message))
            return code;
    }
    return -1;
}

// Kills the child and reaps it, so no zombie is left behind.
void killChild(QProcess &process)
{
    process.kill();
    process.waitForFinished(vxTrovikThread::kProcessWaitMs);
}

// The ranges of a job's numbers. The upper ends are what the Engine
// Properties rows take (three digits, one for attempts); a keyword delay of
// -1 means no pause between an engine's jobs.
struct OptionRange
{
    int eoSearchEngine::*field;
    int low;
    int high;
};

const OptionRange kOptionRanges[] = {
    { &eoSearchEngine::_MaxAttempts, 1, 9 },
    { &eoSearchEngine::_MaxRedirectsHttp, 0, 999 },
    { &eoSearchEngine::_MaxRedirectsHtml, 0, 999 },
    { &eoSearchEngine::_MaxWaitHtml, 0, 999 },
    { &eoSearchEngine::_PageLimit, 1, 999 },
    { &eoSearchEngine::_DelayMin, 0, 999 },
    { &eoSearchEngine::_DelayMax, 0, 999 },
    { &eoSearchEngine::_KeywordDelay, -1, 999 },
};
constexpr int kMaxTimeout = 999;

} // namespace

// What one store prepares once: the statements and the columns of the tables.
struct vxTrovikThread::Store
{
    Store(QSqlDatabase &database, QSet<QString> &droppedFields)
        : db(database), dropped(droppedFields), engineRanking(database), lastEngineRanking(database),
          page(database), lastPage(database), pageText(database), pageItem(database)
    {
        lastEngineRanking.setForwardOnly(true);
        lastPage.setForwardOnly(true);
    }

    // Prepares the statements in the job's transaction and reads the
    // columns; false, with the transaction ended or why set, when any of it
    // failed: a statement that did not prepare must not run, and items
    // stored without the columns they were read for would be kept empty.
    bool prepare()
    {
        const bool prepared
            = transaction->prepare(engineRanking,
                  QStringLiteral("INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, locale, "
                                 "user_agent, total_time, started, total_pages, total_natural, total_engine) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            && transaction->prepare(lastEngineRanking,
                QStringLiteral("SELECT MAX(engine_ranking_id) FROM engine_rankings WHERE ranking_id=? AND "
                               "ranking_keyword_id=? AND engine_id=?"))
            && transaction->prepare(page,
                QStringLiteral("INSERT INTO pages (engine_ranking_id, ranking_id, page_num, download_seconds, "
                               "process_seconds) VALUES (?, ?, ?, ?, ?)"))
            && transaction->prepare(lastPage,
                QStringLiteral("SELECT MAX(page_id) FROM pages WHERE engine_ranking_id=? AND page_num=?"))
            && transaction->prepare(pageText,
                QStringLiteral("INSERT INTO page_text (page_id, ranking_id, page_text) VALUES (?, ?, ?)"))
            && transaction->prepare(pageItem,
                QStringLiteral(
                    "INSERT INTO page_items (page_id, ranking_id, item_name, item_text) VALUES (?, ?, ?, ?)"));
        if (!prepared)
            return false;

        const QSqlRecord rankings = db.record(QStringLiteral("engine_rankings"));
        // Item fields go to the columns item_<field>; the item's place has
        // columns of its own that no field may fill.
        const QSqlRecord items = db.record(QStringLiteral("result_items"));
        if (rankings.isEmpty() || items.isEmpty()) {
            const QSqlError error = db.lastError();
            broken = QStringLiteral("The columns of the results tables could not be read (%1).")
                         .arg(error.isValid() ? error.text().left(4096) : QStringLiteral("no reason given"));
            return false;
        }
        localeLength = rankings.field(QStringLiteral("locale")).length();
        totalEngineLength = rankings.field(QStringLiteral("total_engine")).length();
        for (int i = 0; i < items.count(); ++i) {
            const QString column = items.fieldName(i);
            const QString key = column.toLower();
            if (!key.startsWith(QLatin1String("item_")) || key == QLatin1String("item_rank")
                || key == QLatin1String("item_page") || key == QLatin1String("item_position"))
                continue;
            columns.insert(key.mid(5), column);
        }
        return true;
    }

    // Runs a prepared statement in the job's transaction; with savepoints a
    // failure undoes only it.
    bool exec(QSqlQuery &query)
    {
        if (savepoints && !transaction->savepoint(kSavepoint))
            return false;
        const bool ok = transaction->exec(query);
        if (savepoints) {
            if (ok)
                transaction->releaseSavepoint(kSavepoint);
            else
                transaction->rollbackToSavepoint(kSavepoint);
        }
        if (!ok && probing)
            failed = true;
        return ok;
    }

    // Whether the store goes on: not once the transaction has ended (the
    // database took back what the job had stored, or a statement failed for
    // another reason than its row's content), nor after the first failure
    // while probing, nor once a key the job needs could not be read.
    bool stopped() const { return failed || !broken.isEmpty() || !transaction->isActive(); }

    // A key of a row just inserted could not be read: the rows that hang on
    // it would be left out, so nothing of the job may be kept.
    void breakOff(const QSqlQuery &query, const QString &what)
    {
        const QSqlError error = query.lastError();
        broken = QStringLiteral("%1 could not be read (%2).")
                     .arg(what, error.isValid() ? error.text().left(4096) : QStringLiteral("no row"));
    }

    // Reports a failed statement, except while probing: the store is run
    // again with savepoints, which reports it then.
    bool report(const QSqlQuery &query, const QString &where) const
    {
        if (probing)
            return false;
        return vxTrovikThread::checkSqlError(query, where);
    }

    // The column of a field; empty when it has none.
    QString columnOf(const QString &field)
    {
        auto found = fieldColumns.constFind(field);
        if (found == fieldColumns.constEnd())
            found = fieldColumns.insert(field,
                vxIsPlainName(field, vxSqlNameStart::any) ? columns.value(field.toLower()) : QString());
        return *found;
    }

    // The insert for these columns; the items of a set mostly share theirs.
    // Null when it could not be prepared: the transaction has ended then.
    QSqlQuery *itemInsert(const QStringList &itemColumns)
    {
        if (lastInsert && itemColumns == lastColumns)
            return lastInsert;
        const QString key = itemColumns.join(QLatin1Char(','));
        auto found = itemInserts.find(key);
        if (found != itemInserts.end()) {
            lastColumns = itemColumns;
            lastInsert = &found->second;
            return lastInsert;
        }
        QString names = QStringLiteral("ranking_id, page_id, engine_id, ranking_keyword_id, set_type, item_rank, "
                                       "item_page, item_position");
        QString values = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
        for (const QString &column : itemColumns) {
            names += QStringLiteral(", ") + db.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
            values += QStringLiteral(", ?");
        }
        QSqlQuery query(db);
        if (!transaction->prepare(query, QStringLiteral("INSERT INTO result_items (%1) VALUES (%2)").arg(names, values))) {
            vxTrovikThread::checkSqlError(query, QStringLiteral("itemInsert"));
            return nullptr;
        }
        lastColumns = itemColumns;
        lastInsert = &itemInserts.emplace(key, std::move(query)).first->second;
        return lastInsert;
    }

    static QString fitted(const QString &text, int length)
    {
        return length > 0 && text.size() > length ? text.left(length) : text;
    }

    QSqlDatabase &db;
    vxSqlTransaction *transaction = nullptr; // the job's, while a pass runs
    QSet<QString> &dropped; // fields already logged as dropped in this job
    QSqlQuery engineRanking;
    QSqlQuery lastEngineRanking;
    QSqlQuery page;
    QSqlQuery lastPage;
    QSqlQuery pageText;
    QSqlQuery pageItem;
    std::map<QString, QSqlQuery> itemInserts; // by their item columns
    QStringList lastColumns;
    QSqlQuery *lastInsert = nullptr;
    QHash<QString, QString> columns;          // field name in lower case -> its column
    QHash<QString, QString> fieldColumns;     // field name as found -> its column or empty
    int localeLength = -1;
    int totalEngineLength = -1;
    bool savepoints = false;
    bool probing = false; // no savepoints, so the first failure spoils the transaction
    bool failed = false;
    QString broken; // why nothing of the job may be kept, where the transaction cannot tell
};

vxTrovikThread::vxTrovikThread(QObject *parent) : _parent(parent)
{
    if (!_parent)
        qWarning("ASSERT: \"%s\" in %s (%d)", "_parent", "modules/rk/vxtrovikthread.cpp", __LINE__);
}

vxTrovikThread::~vxTrovikThread()
{
    wait();
}

void vxTrovikThread::setAbort(bool abort)
{
    QMutexLocker locker(&_abortMutex);
    _abort = abort;
}

bool vxTrovikThread::isAborted()
{
    QMutexLocker locker(&_abortMutex);
    return _abort;
}

QString vxTrovikThread::programPath()
{
    return appFolder() + QStringLiteral("trovik");
}

QString vxTrovikThread::commandLine(const QString &program, const QString &optionsName,
    const QString &resultsName, int rankingKeywordId, const QString &extra)
{
    QString path = program;
    if (path.contains(QLatin1Char(' ')))
        path = QLatin1Char('"') + path + QLatin1Char('"');
    return QStringLiteral("%1 -options %2 -results %3 -id %4 %5")
        .arg(path, optionsName, resultsName, QString::number(rankingKeywordId), extra);
}

QStringList vxTrovikThread::arguments(
    const QString &optionsName, const QString &resultsName, int rankingKeywordId, const QString &extra)
{
    QStringList list { QStringLiteral("-options"), optionsName, QStringLiteral("-results"), resultsName,
        QStringLiteral("-id"), QString::number(rankingKeywordId) };
    list += QProcess::splitCommand(extra);
    return list;
}

int vxTrovikThread::timeBudget(const eoSearchEngine &job, int killTrovik)
{
    // Page limit 0 adds nothing, as the budget always counted it.
    const int pages = std::clamp(job._PageLimit, 0, 999);
    const int delay = std::clamp(std::max(job._DelayMin, job._DelayMax), 0, 999);
    return std::clamp(killTrovik, vxQueryRun::kKillTrovikMin, vxQueryRun::kKillTrovikMax) + pages * delay;
}

void vxTrovikThread::clampOptions(eoSearchEngine &job)
{
    for (const OptionRange &range : kOptionRanges)
        job.*range.field = std::clamp(job.*range.field, range.low, range.high);
    // A time-out below one second means "not set": the built-in default.
    if (job._Timeout < 1)
        job._Timeout = vxQueryRun::kDefaultTimeout;
    job._Timeout = std::min(job._Timeout, kMaxTimeout);
}

QString vxTrovikThread::jobFolder()
{
    const QString folder = vxProcessFolder::path();
    return folder.isEmpty() ? QString() : QFileInfo(folder.chopped(1)).fileName() + QLatin1Char('/');
}

QString vxTrovikThread::exitCodeText(int exitCode)
{
    switch (exitCode) {
    case 1:
        return QStringLiteral("Exit Code: No file specified for the results to be stored in (1)");
    case 2:
        return QStringLiteral("Exit Code: Missing options file on commandline (2)");
    case 3:
        return QStringLiteral("Exit Code: Missing or corrupt options file (3)");
    case 4:
        return QStringLiteral("Exit Code: Incorrect engine ID (4)");
    case 5:
        return QStringLiteral("Exit Code: Failed downloading engine file (5)");
    case kNoResultPage:
        return QStringLiteral("Exit Code: No result page could be fetched (6)");
    case 7:
        return QStringLiteral("Exit Code: Failed writing results file or empty results (7)");
    case 8:
        return QStringLiteral("Exit Code: Updates are blocked and the engine file is missing (8)");
    case 9:
        return QStringLiteral("Exit Code: The engine file is missing or incorrect id (9)");
    default:
        return QString();
    }
}

void vxTrovikThread::post(QEvent *event) const
{
    if (_parent)
        QCoreApplication::postEvent(_parent, event);
    else
        delete event;
}

bool vxTrovikThread::writeOptions(const QString &fileName, const eoSearchEngine &job, bool compressed)
{
    // A hand-over to the child, read once and removed by it: no wait for
    // the disk. A file that could not be written whole is not put in place.
    const QString path = cacheFile(fileName);
    if (path.isEmpty())
        return false;
    vxOwnFile file(path, false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (compressed) {
        const QByteArray bytes = job.toCompressed();
        return file.write(bytes) == bytes.size() && file.commit();
    }
    return job.save(&file) && file.commit();
}

bool vxTrovikThread::readResults(
    const QString &fileName, reSearchEngine &results, bool compressed, QString *why)
{
    results.clear();
    const QString path = cacheFile(fileName);
    if (path.isEmpty())
        return false;
    const qint64 pages = std::clamp(_options._PageLimit, 1, 999) + 1;
    QByteArray bytes;
    if (!readBoundedFile(path, pages * kMaxResultsPerPage + kMaxResultsRest, bytes, why))
        return false;
    if (compressed)
        return results.fromCompressed(bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return results.load(&buffer);
}

void vxTrovikThread::run()
{
    clampOptions(_options);
    const int engineId = _options._EngineID;
    const int keywordId = _options._RankingKeywordID;
    post(new vxTrovikStartEvent(engineId, keywordId));
    const auto fail = [this, engineId, keywordId](vxTrovikFailedEvent::Cause cause, int exitCode = 0) {
        post(new vxTrovikFailedEvent(cause, engineId, keywordId, exitCode));
    };

    // Names inside this process's own folder of the cache: another corvelle
    // running queries at the same time uses the same engine and keyword ids.
    const QString folder = jobFolder();
    if (folder.isEmpty()) {
        mainLog->write(kLogTag,
            QStringLiteral("Failed creating the folder for job files: %1, %2")
                .arg(QString::number(engineId), QString::number(keywordId)));
        fail(vxTrovikFailedEvent::OptionsNotWritten);
        return;
    }
    const QString program = programPath();
    const QString optionsName
        = folder + QStringLiteral("%1.%2.o").arg(QString::number(engineId), QString::number(keywordId));
    const QString resultsName
        = folder + QStringLiteral("%1.%2.r").arg(QString::number(engineId), QString::number(keywordId));
    const QString extra = cmdLine ? cmdLine->value(QStringLiteral("trovik")) : QString();
    const QString line = commandLine(program, optionsName, resultsName, keywordId, extra);

    // The same engine and keyword ids come back with every retry and
    // requery: an earlier run's results must never pass for this one's.
    const QString resultsPath = cacheFile(resultsName);
    if (QFile::exists(resultsPath) && !QFile::remove(resultsPath)) {
        mainLog->write(kLogTag, QStringLiteral("Failed removing old results: %1").arg(resultsPath));
        fail(vxTrovikFailedEvent::ResultsUnusable);
        return;
    }
    const QString optionsPath = cacheFile(optionsName);
    if (!writeOptions(optionsName, _options, false)) {
        QFile::remove(optionsPath);
        mainLog->write(kLogTag, QStringLiteral("Failed writing options: %1").arg(optionsPath));
        fail(vxTrovikFailedEvent::OptionsNotWritten);
        return;
    }
    // trovik removes the options file once it has read it; one it never
    // read (it may carry a password) goes when the child is gone.
    const auto removeOptions = [&optionsPath] { QFile::remove(optionsPath); };

    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments(optionsName, resultsName, keywordId, extra));
    child.setWorkingDirectory(appFolder());
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted(kProcessWaitMs)) {
        autoLog->write(QStringLiteral("Failed starting Trovik: %1, '%2'")
                           .arg(QString::number(systemError(child)), line));
        if (child.state() != QProcess::NotRunning)
            killChild(child);
        removeOptions();
        fail(vxTrovikFailedEvent::StartFailed);
        return;
    }
    _startTime = QDateTime::currentDateTime();

    // What the child says on standard error tells some failures apart; only
    // its last words are kept.
    QByteArray errors;
    const auto readErrors = [&child, &errors] {
        errors += child.readAllStandardError();
        if (errors.size() > kMaxErrorBytes)
            errors = errors.right(kMaxErrorBytes);
    };

    // The budget is counted in waits, and looked at before the abort flag.
    qint64 waits = 4 * qint64(timeBudget(_options, vxQueryRun::killTrovikSeconds()));
    while (!child.waitForFinished(250) && child.state() != QProcess::NotRunning) {
        readErrors();
        if (--waits <= 0) {
            killChild(child);
            removeOptions();
            mainLog->write(kLogTag,
                QStringLiteral("TrovikThread crashed: %1, %2")
                    .arg(QString::number(engineId), QString::number(keywordId)));
            fail(vxTrovikFailedEvent::TimedOut);
            return;
        }
        if (isAborted()) {
            killChild(child);
            removeOptions();
            mainLog->write(kLogTag,
                QStringLiteral("Trovik killed by user abort! %1, %2")
                    .arg(QString::number(engineId), QString::number(keywordId)));
            fail(vxTrovikFailedEvent::Aborted);
            return;
        }
    }
    removeOptions();

    if (child.exitStatus() != QProcess::NormalExit) {
        mainLog->write(kLogTag,
            QStringLiteral("Trovik crashed: %1, %2")
                .arg(QString::number(engineId), QString::number(keywordId)));
        fail(vxTrovikFailedEvent::Crashed);
        return;
    }
    const int exitCode = child.exitCode();
    readErrors();
    const QString exitText = exitCodeText(exitCode);
    if (!exitText.isNull())
        mainLog->write(kLogTag, exitText);
    // Whatever the results file holds after a failure (the document of a
    // run that fetched nothing), it is no ranking.
    if (exitCode != 0) {
        if (exitText.isNull())
            mainLog->write(kLogTag, QStringLiteral("Exit Code: %1").arg(exitCode));
        auto *failed = new vxTrovikFailedEvent(vxTrovikFailedEvent::ExitCode, engineId, keywordId, exitCode);
        if (exitCode == kDownloadFailed && errors.contains(trovikKeys::unreachableUpdateServer)) {
            failed->_updateServer = vxUpdateServer::name();
            mainLog->write(
                kLogTag, QStringLiteral("Update server not reachable: %1").arg(failed->_updateServer));
        }
        post(failed);
        return;
    }
    if (isAborted()) {
        fail(vxTrovikFailedEvent::Aborted);
        return;
    }
    QString why;
    if (!readResults(resultsName, _results, false, &why)) {
        mainLog->write(kLogTag,
            why.isEmpty() ? QStringLiteral("Failed reading results: %1").arg(resultsPath)
                          : QStringLiteral("Failed reading results: %1 %2").arg(resultsPath, why));
        fail(vxTrovikFailedEvent::ResultsUnusable);
        return;
    }

    bool stored = false;
    {
        // Workers queue among themselves first, so that the GUI thread waits
        // for the project behind one store at most, not behind every worker.
        QMutexLocker queue(&_storeQueue);
        db = databaseLock.database();
        if (db)
            stored = storeResults() > 0;
        db = nullptr;
        databaseLock.unlock();
        // A moment for a thread that waits for the project (the GUI) to
        // take it before the next worker does.
        QThread::usleep(200);
        queue.unlock();
        _results.clear();
    }
    if (!stored && isAborted()) {
        // The abort rolled the store back.
        fail(vxTrovikFailedEvent::Aborted);
        return;
    }
    if (!stored) {
        mainLog->write(kLogTag,
            QStringLiteral("Failed storing results: %1, %2")
                .arg(QString::number(engineId), QString::number(keywordId)));
        fail(vxTrovikFailedEvent::StoreFailed);
        return;
    }
    post(new vxTrovikEndEvent(engineId, keywordId));
}

bool vxTrovikThread::checkSqlError(const QSqlQuery &query, const QString &where)
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError)
        return true;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Passed as data, never as a format.
    qWarning().noquote() << QStringLiteral("SQLError(vxTrovikThread::%1): %2").arg(where, text.left(4096));
    return false;
}

int vxTrovikThread::storeResults()
{
    if (!db)
        return 0;
    // On PostgreSQL a failed statement spoils the whole transaction. The
    // store runs without savepoints first; only when a statement failed is
    // it run again with one savepoint per statement, so that the failed row
    // is missing and the rest is stored, as on the other drivers.
    const bool spoils = vxSqlDialectOf(*db) == vxSqlDialect::PostgreSql;
    QSet<QString> dropped;
    for (int pass = 0;; ++pass) {
        Store store(*db, dropped);
        store.probing = spoils && pass == 0;
        store.savepoints = spoils && pass > 0;
        _store = &store;
        const int engineRankingId = storePass(store);
        _store = nullptr;
        if (engineRankingId != kStoreAgain)
            return engineRankingId;
    }
}

int vxTrovikThread::storePass(Store &store)
{
    const int rankingId = _options._RankingID;
    const int keywordId = _options._RankingKeywordID;
    const auto failed = [&](const QString &why) {
        const QString line = QStringLiteral("Results not stored: %1, %2: %3")
                                 .arg(QString::number(_options._EngineID), QString::number(keywordId), why);
        qWarning().noquote() << QStringLiteral("SQLError(vxTrovikThread::storeResults): ") + line;
        mainLog->write(kLogTag, line);
        return 0;
    };
    // Every statement of the job goes through its transaction: once the
    // database has ended it by itself (SQLite on a full disk, MariaDB on a
    // deadlock), what follows would commit row by row, a part of the job
    // standing as if it were all of it.
    vxSqlTransaction transaction(*db);
    if (!transaction.isActive())
        return failed(transaction.why());
    store.transaction = &transaction;
    if (!store.prepare()) {
        const QString why = store.broken.isEmpty() ? transaction.why() : store.broken;
        transaction.rollback();
        return failed(why);
    }

    const int engineRankingId = insertEngineRankingRecord(rankingId, keywordId);
    _setTypeRanks.clear();
    if (!isAborted() && engineRankingId > 0) {
        for (const auto &[number, page] : _results.rePages) {
            if (isAborted() || store.stopped())
                break;
            const int pageId = insertPageRecord(engineRankingId, rankingId, number, page);
            if (pageId <= 0)
                continue;
            if (_options._SendPages != 0)
                insertPageTextRecord(pageId, rankingId, page._PageData);
            insertPageItems(pageId, rankingId, page.rePageItems);
            insertResultSets(pageId, rankingId, number, keywordId, page.reResultSets);
        }
    }

    if (isAborted()) {
        transaction.rollback();
        return 0;
    }
    if (!transaction.isActive())
        return failed(transaction.why());
    if (!store.broken.isEmpty()) {
        transaction.rollback();
        return failed(store.broken);
    }
    if (store.failed) {
        transaction.rollback();
        return kStoreAgain;
    }
    if (!transaction.commit())
        return failed(transaction.why());
    return engineRankingId;
}

int vxTrovikThread::insertEngineRankingRecord(int rankingId, int rankingKeywordId)
{
    Store &store = *_store;
    // Page 0 is the home page: stored, never counted.
    int totalPages = 0;
    int totalNatural = 0;
    QString totalEngine;
    for (const auto &[number, page] : _results.rePages) {
        if (number == 0)
            continue;
        ++totalPages;
        const auto natural = page.reResultSets.find(QStringLiteral("natural"));
        if (natural != page.reResultSets.end())
            totalNatural += int(natural->second.size());
        if (totalEngine.isEmpty()) {
            const auto total = page.rePageItems.find(QStringLiteral("total_natural"));
            if (total != page.rePageItems.end())
                totalEngine = engineTotal(total->second);
        }
    }

    // The job's engine: an empty or foreign results document must not make
    // a row that belongs to no engine of the query.
    const int engineId = _options._EngineID;
    QSqlQuery &query = store.engineRanking;
    query.bindValue(0, rankingId);
    query.bindValue(1, rankingKeywordId);
    query.bindValue(2, engineId);
    query.bindValue(3, Store::fitted(nonNull(_results._Locale), store.localeLength));
    query.bindValue(4, nonNull(_results._UserAgent));
    query.bindValue(5, sixDigits(_results._TotalSeconds));
    query.bindValue(6, nonNull(_startTime.toString(kFormatDateTime)));
    query.bindValue(7, totalPages);
    query.bindValue(8, totalNatural);
    query.bindValue(9, Store::fitted(nonNull(totalEngine), store.totalEngineLength));
    if (!store.exec(query)) {
        if (!store.probing) {
            checkSqlError(query,
                QStringLiteral("insertEngineRankingRecord: engine_id=%1, ranking_keyword_id=%2")
                    .arg(QString::number(engineId), QString::number(rankingKeywordId)));
            mainLog->write(QStringLiteral("cp"), query.lastQuery());
        }
        return 0;
    }
    return lastEngineRankingID(rankingId, rankingKeywordId, engineId);
}

int vxTrovikThread::lastEngineRankingID(int rankingId, int rankingKeywordId, int engineId)
{
    Store &store = *_store;
    QSqlQuery &query = store.lastEngineRanking;
    query.bindValue(0, rankingId);
    query.bindValue(1, rankingKeywordId);
    query.bindValue(2, engineId);
    int id = 0;
    if (store.exec(query)) {
        if (query.next())
            id = query.value(0).toInt();
        else if (vxSqlRows::readFailed(query))
            store.report(query, QStringLiteral("lastEngineRankingID"));
        if (id <= 0)
            store.breakOff(query, QStringLiteral("The key of the new engine ranking"));
    } else {
        store.report(query, QStringLiteral("lastEngineRankingID"));
    }
    query.finish();
    return id;
}

int vxTrovikThread::insertPageRecord(int engineRankingId, int rankingId, int pageNumber, const rePageResults &page)
{
    Store &store = *_store;
    QSqlQuery &query = store.page;
    query.bindValue(0, engineRankingId);
    query.bindValue(1, rankingId);
    query.bindValue(2, pageNumber);
    query.bindValue(3, sixDigits(page._DownloadSeconds));
    query.bindValue(4, sixDigits(page._ProcessSeconds));
    if (!store.exec(query)) {
        store.report(query, QStringLiteral("insertPageRecord"));
        return 0;
    }
    return lastPageID(engineRankingId, pageNumber);
}

int vxTrovikThread::lastPageID(int engineRankingId, int pageNumber)
{
    Store &store = *_store;
    QSqlQuery &query = store.lastPage;
    query.bindValue(0, engineRankingId);
    query.bindValue(1, pageNumber);
    int id = 0;
    if (store.exec(query)) {
        if (query.next())
            id = query.value(0).toInt();
        else if (vxSqlRows::readFailed(query))
            store.report(query, QStringLiteral("lastPageID"));
        if (id <= 0)
            store.breakOff(query, QStringLiteral("The key of the new page"));
    } else {
        store.report(query, QStringLiteral("lastPageID"));
    }
    query.finish();
    return id;
}

void vxTrovikThread::insertPageTextRecord(int pageId, int rankingId, const QString &text)
{
    Store &store = *_store;
    QSqlQuery &query = store.pageText;
    query.bindValue(0, pageId);
    query.bindValue(1, rankingId);
    query.bindValue(2, nonNull(text));
    if (!store.exec(query))
        store.report(query, QStringLiteral("insertPageTextRecord"));
}

void vxTrovikThread::insertPageItems(int pageId, int rankingId, const rePageItems &items)
{
    Store &store = *_store;
    for (const auto &[name, value] : items) {
        if (isAborted() || store.stopped())
            break;
        QString text = value;
        if (name == QLatin1String("total_natural"))
            text = withoutSeparators(text.left(32));
        else if (text.size() > 4096)
            text.truncate(4096);
        QSqlQuery &query = store.pageItem;
        query.bindValue(0, pageId);
        query.bindValue(1, rankingId);
        query.bindValue(2, pageAttributeCode(name));
        query.bindValue(3, nonNull(text));
        if (!store.exec(query))
            store.report(query, query.lastQuery());
    }
}

void vxTrovikThread::insertResultSets(
    int pageId, int rankingId, int pageNumber, int rankingKeywordId, const reResultSets &sets)
{
    Store &store = *_store;
    for (const auto &[name, items] : sets) {
        if (isAborted() || store.stopped())
            break;
        insertResultItems(
            rankingId, pageId, _options._EngineID, rankingKeywordId, resultTypeCode(name), pageNumber, items);
    }
}

void vxTrovikThread::insertResultItems(int rankingId, int pageId, int engineId, int rankingKeywordId, int setType,
    int pageNumber, const reResults &items)
{
    Store &store = *_store;
    const QString url = QStringLiteral("url");
    const QString host = QStringLiteral("host");
    const QString title = QStringLiteral("title");
    QStringList columns;
    std::vector<const QString *> values;
    for (int i = 0; i < int(items.size()); ++i) {
        if (store.stopped())
            break;
        const reResultItems &item = items[size_t(i)];
        // Every item counts in the rank, also one that is not stored.
        const int rank = ++_setTypeRanks[setType];

        columns.clear();
        values.clear();
        bool hasUrl = false;
        const QString *itemHost = nullptr;
        for (const auto &[field, text] : item) {
            if (field == url)
                hasUrl = true;
            else if (field == host)
                itemHost = &text;
            const QString column = store.columnOf(field);
            if (column.isEmpty() || columns.contains(column)) {
                if (!store.dropped.contains(field)) {
                    store.dropped.insert(field);
                    mainLog->write(kLogTag,
                        QStringLiteral("Result field '%1' has no column in result_items, not stored: %2, %3")
                            .arg(field, QString::number(engineId), QString::number(rankingKeywordId)));
                }
                continue;
            }
            columns << column;
            values.push_back(&text);
        }

        // A title that reads as an address stands in for a missing URL.
        QString titleHost;
        if (!hasUrl) {
            const auto found = item.find(title);
            const vxUrl titleUrl(found != item.end() ? found->second : QString());
            if (found != item.end() && !titleUrl.isEmpty()) {
                titleHost = titleUrl.domain().toLower();
                itemHost = &titleHost;
                for (const auto &[name, value] :
                    { std::pair<QString, const QString *>(url, &found->second), { host, &titleHost } }) {
                    const QString column = store.columns.value(name);
                    if (column.isEmpty())
                        continue;
                    const int at = int(columns.indexOf(column));
                    if (at >= 0) {
                        values[size_t(at)] = value;
                    } else {
                        columns << column;
                        values.push_back(value);
                    }
                }
            }
        }

        if (_options._MatchingOnly != 0 && !_options.eoDomains.count(itemHost ? *itemHost : QString()))
            continue;

        QSqlQuery *insert = store.itemInsert(columns);
        if (!insert)
            break;
        QSqlQuery &query = *insert;
        query.bindValue(0, rankingId);
        query.bindValue(1, pageId);
        query.bindValue(2, engineId);
        query.bindValue(3, rankingKeywordId);
        query.bindValue(4, setType);
        query.bindValue(5, rank);
        query.bindValue(6, pageNumber);
        query.bindValue(7, i + 1);
        for (int v = 0; v < int(values.size()); ++v)
            query.bindValue(8 + v, nonNull(*values[size_t(v)]));
        if (!store.exec(query))
            store.report(query, QStringLiteral("insertResultItems::%1").arg(i));
    }
}
