/*
 * Carries out one press release request from an empty in-memory project to a written answer.
 * doPressRelease() calls the steps in a fixed order: create the project, set engine options, store
 * keywords and engines, run the position check, extract the answers and save them. The steps hand
 * data on through the project's tables and the global currentProject, so none works before
 * newServiceProject() has succeeded. Each database step takes its own lock and gives it back on
 * return. The first failing step ends the run with its own code.
 */
#include "vxservicerun.h"

#include <QDateTime>
#include <QDebug>
#include "vxsavefile.h"
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "aanswer.h"
#include "ivxmodule.h"
#include "rrequest.h"
#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxserviceanswers.h"
#include "vxsettings.h"
#include "vxsqlsinglerow.h"
#include "vxtaskcheckpositions.h"

namespace {

// Local time without a zone suffix, in the same form as the answer's other times.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString errorText(const QSqlQuery &query)
{
    return QStringLiteral("\"%1\"").arg(query.lastError().text());
}

void warn(const QString &text)
{
    qWarning().noquote() << text;
}

} // namespace

// The callbacks in host are optional: each is tested before it is called.
vxServiceRun::vxServiceRun(const rRequest &request, aAnswer &answer, const QString &answerFile, Host host)
    : _request(request)
    , _answer(answer)
    , _answerFile(answerFile)
    , _host(std::move(host))
{ }

// Codes 1 to 7 come from the preparation, 8 and 9 from writing the answer. Extraction errors are
// shifted to stay distinct: a 4 from extractServiceAnswers() becomes 14, a 2 from
// extractTitleSearch() becomes 22. The remaining outcomes use the named constants.
int vxServiceRun::doPressRelease()
{
    qDebug("doPressRelease()");
    newServiceProject();
    // newServiceProject() returns nothing; an empty currentProject is its sign of failure.
    if (currentProject.isEmpty())
        return 1;
    if (!updateEngineOptions())
        return 2;
    if (!addServiceKeywords())
        return 3;
    // The title phrase joins the same keyword category as the ordinary keywords, so the single run
    // below covers both.
    if (_request.rPressRelease._AddTitleSearch != 0 && !addTitleSearchKeyword())
        return 4;
    int categoryId = 0;
    if (!selectServiceEngines(categoryId))
        return 5;

    // A host without this callback ends with 6, just like one that knows no such module.
    ivxModule *module = _host.moduleByTaskId ? _host.moduleByTaskId(kQueryEnginesTaskId) : nullptr;
    if (!module) {
        qWarning("doPressRelease() failed finding the module of task : id = %d", kQueryEnginesTaskId);
        return 6;
    }
    // The cast gives null both for a missing task and for one of another class, so 7 covers the
    // two cases.
    auto *task = qobject_cast<vxTaskCheckPositions *>(module->task(kQueryEnginesTaskId));
    if (!task) {
        qWarning("doPressRelease() failed finding Check Positions task : id = %d", kQueryEnginesTaskId);
        return 7;
    }

    qDebug("doPressRelease() runServiceRanking() started");
    _answer.setDateBegin(stamp());
    // No database lock is held by this class at this point, as the helpers' lockers ended with
    // their calls. The call's outcome is not taken from here but judged afterwards by
    // storedRankings().
    task->runServiceRanking(categoryId, kKeywordCategoryId);
    _answer.setDateEnd(stamp());
    qDebug("doPressRelease() runServiceRanking() ended");

    // This has to follow the run: the id comes from ranking_keywords, which the preparation steps
    // do not fill. It differs from the keyword_id that storeKeyword() returns.
    const int titleKeywordId = titleKeywordID();
    if (titleKeywordId < 0)
        return kTitleKeywordUnread;
    vxServiceAnswers answers(_request, _answer);
    if (const int error = answers.extractServiceAnswers(titleKeywordId))
        return 10 + error;
    if (titleKeywordId != 0) {
        if (const int error = answers.extractTitleSearch(titleKeywordId))
            return 20 + error;
    }
    // Counted before the answer is written, so an unreadable count leaves no new file. A count of
    // 0 is different: the answer is written first and the run is then reported as failed.
    const int stored = storedRankings();
    if (stored < 0)
        return kRankingsUnread;
    if (const int code = writeAnswer())
        return code;
    if (stored == 0) {
        // Without a single stored ranking the answer says nothing about any
        // engine: the caller must not take it for a successful run.
        warn(QStringLiteral("doPressRelease() no query job stored a ranking"));
        return kEveryJobFailed;
    }
    return 0;
}

// Replaces whatever project is open, so the host closes that one first. Stopped settings or a
// connection that does not open leave currentProject empty, which the caller checks.
void vxServiceRun::newServiceProject()
{
    qDebug("newServiceProject()");
    if (_host.closeProject)
        _host.closeProject();
    currentProject.clear();
    // The run records its project in the settings, and its caller must learn
    // that they cannot be saved rather than find them unchanged afterwards.
    if (vxSettings::isSavingStopped()) {
        warn(QStringLiteral("newServiceProject failed: %1").arg(vxSettings::whySavingStopped()));
        return;
    }
    currentProject.setTemporary();
    bool opened = false;
    {
        // The inner block ends this handle before removeProject() can run. Qt expects no
        // QSqlDatabase copy to be in use when its connection is removed.
        QSqlDatabase db = databaseLock.addProject(currentProject);
        opened = vxDatabaseLock::openConnection(db);
    }
    if (!opened) {
        currentProject.clear();
        databaseLock.removeProject();
        warn(QStringLiteral("newServiceProject failed creating new memory project"));
        return;
    }
    // The order matters: the host hears of the new project only after its tables were added.
    if (_host.addTables && _host.addTables(currentProject) && _host.projectCreated)
        _host.projectCreated();
    // Recording the project is the run's first save of the settings.
    if (!currentProject.isEmpty() && vxSettings::isSavingStopped()) {
        warn(QStringLiteral("newServiceProject failed: %1").arg(vxSettings::whySavingStopped()));
        // Unlike at the first check, a project is open by now and has to be closed again.
        if (_host.closeProject)
            _host.closeProject();
        currentProject.clear();
    }
}

// The statement has no WHERE, so it changes the options of every engine in the project. It also
// succeeds when the table has no rows.
bool vxServiceRun::updateEngineOptions()
{
    qDebug("updateEngineOptions()");
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    query.prepare(QStringLiteral("UPDATE engine_options SET send_pages='1', page_limit=?"));
    // At least 3 pages are asked for: a request for 1 stores "3", a request for 10 stores "10".
    query.addBindValue(QString::number(qMax(_request.rPressRelease._PagesDeep, 3)));
    if (!query.exec()) {
        warn(QStringLiteral("updateEngineOptions() failed updating options : %1").arg(errorText(query)));
        return false;
    }
    return true;
}

// Inserts the keyword, reads its id back and links it to the service's keyword category. The
// return value is the id, or 0 when there is none; the link has its own result in linked. On a 0
// return linked is not written, so callers set it to false beforehand. The text in step opens the
// messages and also selects their wording.
int vxServiceRun::storeKeyword(const QString &name, const QString &stamp, const char *step, bool *linked)
{
    vxDatabaseLocker locker;
    if (!locker)
        return 0;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    // The comparison needs the exact text that addTitleSearchKeyword() passes; its messages leave
    // the name out.
    const bool title = qstrcmp(step, "addTitleSearchKeyword()") == 0;
    const QString step_ = QLatin1String(step);

    query.prepare(QStringLiteral("INSERT INTO keywords (name, date_created) VALUES (?, ?)"));
    query.addBindValue(name);
    query.addBindValue(stamp);
    if (!query.exec()) {
        warn(title ? QStringLiteral("%1 failed inserting keyword : %2").arg(step_, errorText(query))
                   : QStringLiteral("%1 failed inserting keyword : name = \"%2\", %3")
                         .arg(step_, name, errorText(query)));
        return 0;
    }
    // Reading the id back by name relies on one row per name, which is why addServiceKeywords()
    // drops repeated keywords first.
    query.prepare(QStringLiteral("SELECT keyword_id FROM keywords WHERE name=?"));
    query.addBindValue(name);
    if (!query.exec() || !query.next()) {
        warn(title ? QStringLiteral("%1 failed extracting new id : %2").arg(step_, errorText(query))
                   : QStringLiteral("%1 failed extracting new id : name = \"%2\", %3")
                         .arg(step_, name, errorText(query)));
        return 0;
    }
    const int id = query.value(0).toInt();
    query.finish();
    if (title)
        qDebug("addTitleSearchKeyword() : id = %d", id);

    query.prepare(QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                                 "date_created) VALUES (?,?,?,?)"));
    query.addBindValue(id);
    query.addBindValue(kKeywordCategoryId);
    // The id also serves as display order, so keywords are ordered by id.
    query.addBindValue(id);
    query.addBindValue(stamp);
    *linked = query.exec();
    if (!*linked) {
        warn(title ? QStringLiteral("%1 failed inserting link : %2").arg(step_, errorText(query))
                   : QStringLiteral("%1 failed linking keyword : name = \"%2\", id = %3, %4")
                         .arg(step_, name, QString::number(id), errorText(query)));
    }
    return id;
}

// If A fails to link and B links, the result is true; the other way round it is false. A keyword
// that could not be inserted leaves the result as it was. An empty keyword list gives false, which
// ends the run with code 3.
bool vxServiceRun::addServiceKeywords()
{
    qDebug("addServiceKeywords()");
    const QString now = stamp();
    // As the old program: the outcome of the last link decides. A keyword
    // named twice is queried, and answered, once.
    bool linked = false;
    // Names are compared exactly, so "News" and "news" count as two keywords.
    QSet<QString> seen;
    for (const QString &keyword : _request.rPressRelease.rDocument.rKeywords) {
        if (seen.contains(keyword))
            continue;
        seen.insert(keyword);
        bool ok = false;
        if (storeKeyword(keyword, now, "addServiceKeywords()", &ok) != 0)
            linked = ok;
    }
    return linked;
}

bool vxServiceRun::addTitleSearchKeyword()
{
    qDebug("addTitleSearchKeyword()");
    const QString now = stamp();
    // Stored as it reads: the doubled quotes of serviceTitle are for SQL text.
    const QString phrase = QLatin1Char('"') + _request.rPressRelease.rDocument._Title + QLatin1Char('"');
    qDebug().noquote() << QStringLiteral("addTitleSearchKeyword() : title = \"%1\"")
                              .arg(vxServiceAnswers::serviceTitle(_request, true));
    bool linked = false;
    // The returned id is not needed: linked stays false whenever it is 0. titleKeywordID() later
    // searches for the same quoted phrase, so both must build it alike.
    storeKeyword(phrase, now, "addTitleSearchKeyword()", &linked);
    return linked;
}

// Creates a category for this run, links the requested engines to it and hands its id back for
// runServiceRanking(). The id is set even if a link fails afterwards, so it counts only when the
// result is true.
bool vxServiceRun::selectServiceEngines(int &categoryId)
{
    qDebug("selectServiceEngines()");
    const QString now = stamp();
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("INSERT INTO se_category (name, display_order, date_created) VALUES (?, ?, ?)"));
    query.addBindValue(QStringLiteral("News Engines"));
    query.addBindValue(2);
    query.addBindValue(now);
    if (!query.exec()) {
        warn(
            QStringLiteral("selectServiceEngines() failed creating new category : %1").arg(errorText(query)));
        return false;
    }
    // The highest id is taken to be the row just inserted, which holds because the lock is kept
    // from the insert on.
    if (!query.exec(QStringLiteral("SELECT MAX(category_id) FROM se_category")) || !query.next()) {
        warn(QStringLiteral("selectServiceEngines() failed extracting new id : %1").arg(errorText(query)));
        return false;
    }
    categoryId = query.value(0).toInt();
    query.finish();

    bool ok = true;
    int displayOrder = 3;
    query.prepare(QStringLiteral(
        "INSERT INTO se_link (engine_id, category_id, display_order, date_created) VALUES (?,?,?,?)"));
    // An engine named twice is queried, and answered, once.
    QSet<int> seen;
    for (const int engineId : _request.rPressRelease.rEngines) {
        if (seen.contains(engineId))
            continue;
        seen.insert(engineId);
        query.addBindValue(engineId);
        query.addBindValue(categoryId);
        // Skipped duplicates use up no position: engines 7, 7 and 9 get the orders 3 and 4.
        query.addBindValue(displayOrder++);
        query.addBindValue(now);
        if (!query.exec()) {
            warn(QStringLiteral("selectServiceEngines() failed inserting link : %1").arg(errorText(query)));
            // The loop goes on after a failed link, so one run logs all engines that cannot be
            // linked.
            ok = false;
        }
    }
    // A request without engines fails here, as there would be nothing to query.
    return ok && !_request.rPressRelease.rEngines.empty();
}

// Gives the id, 0 when no title search was asked for or the phrase is not among the ranked
// keywords, and -1 when the lookup failed. With 0 the run goes on without a title search; -1 ends
// it.
int vxServiceRun::titleKeywordID()
{
    qDebug("titleKeywordID()");
    if (_request.rPressRelease._AddTitleSearch == 0) {
        qDebug("titleKeywordID() : id = 0");
        return 0;
    }
    // The title phrase was stored: an id that cannot be read (no project,
    // a statement or read that failed) is no missing keyword, which would
    // answer without the title search.
    vxDatabaseLocker locker;
    if (!locker) {
        warn(QStringLiteral("titleKeywordID() failed extracting id : no project is open"));
        return -1;
    }
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ranking_keyword_id FROM ranking_keywords WHERE keyword=?"));
    query.addBindValue(QLatin1Char('"') + _request.rPressRelease.rDocument._Title + QLatin1Char('"'));
    query.exec();
    // The result of exec() is not tested above because failed() reports a statement error as well
    // as a read error.
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        warn(QStringLiteral("titleKeywordID() failed extracting id : \"%1\"").arg(row.error().text()));
        return -1;
    }
    // The value is read from query itself, so it may be used only after found() has confirmed a
    // row.
    const int id = row.found() ? query.value(0).toInt() : 0;
    if (!row.found())
        warn(QStringLiteral("titleKeywordID() failed extracting id : no such keyword"));
    qDebug("titleKeywordID() : id = %d", id);
    return id;
}

// Keeps "none stored" (0) apart from "cannot tell" (-1), since the caller treats the two
// differently.
int vxServiceRun::storedRankings()
{
    vxDatabaseLocker locker;
    if (!locker) {
        warn(QStringLiteral("doPressRelease() failed counting stored rankings : no project is open"));
        return -1;
    }
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT COUNT(*) FROM engine_rankings"));
    const vxSqlSingleRow row(query);
    // COUNT(*) yields one row even for an empty table, so a missing row is treated as a failure
    // and not as 0.
    if (row.failed() || !row.found()) {
        warn(QStringLiteral("doPressRelease() failed counting stored rankings : \"%1\"")
                 .arg(row.error().text()));
        return -1;
    }
    return query.value(0).toInt();
}

// Written whole or not at all: a failed write leaves an earlier answer as it was.
int vxServiceRun::writeAnswer()
{
    vxSaveFile file(_answerFile);
    // An empty file name is caught before open() and gets the same code 8.
    if (_answerFile.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("doPressRelease() failed opening answer file for write : \"%1\"")
                 .arg(_answerFile));
        return 8;
    }
    // commit() is reached only after a complete save, and it is the step that replaces the earlier
    // answer.
    if (!_answer.save(&file) || !file.commit()) {
        warn(QStringLiteral("doPressRelease() failed writing answer file xml : \"%1\"").arg(_answerFile));
        return 9;
    }
    return 0;
}
