#pragma once

#include <functional>

#include <QString>

class aAnswer;
class ivxModule;
class rRequest;
class vxProject;

// The one job of the service mode: a temporary in-memory project gets the
// request's keywords (and the title phrase), its engines in a new "News
// Engines" category and the query options; the Query Engines task runs them,
// the answers are collected and the answer file is written. GUI thread.
//
// doPressRelease returns the service exit code: 0 the answer was written,
// 1 project, 2 engine options, 3 keywords, 4 title phrase, 5 engines,
// 6 no module holds the task, 7 no Query Engines task, 8 the answer file
// cannot be opened, 9 it could not be written, 10 the answer was written but
// no query job stored a ranking, 12-16 answer collection, 21-22 title search,
// 30 the title search keyword's id or 31 the stored rankings unread.
class vxServiceRun
{
public:
    // What the run needs of the main window.
    struct Host
    {
        std::function<void()> closeProject;
        // Every module's tables in the new project; clears it on failure.
        std::function<bool(vxProject &)> addTables;
        // The new project is open: recent-projects manager, projectChanged().
        std::function<void()> projectCreated;
        std::function<ivxModule *(int taskId)> moduleByTaskId;
    };

    static constexpr int kQueryEnginesTaskId = 1100;
    static constexpr int kKeywordCategoryId = 1;
    // Not one of the failures of a step: the answer is written, but it
    // holds nothing any engine returned.
    static constexpr int kEveryJobFailed = 10;
    // The title search keyword's id could not be read: no answer is written.
    static constexpr int kTitleKeywordUnread = 30;
    // The stored rankings could not be counted: no answer is written.
    static constexpr int kRankingsUnread = 31;

    vxServiceRun(const rRequest &request, aAnswer &answer, const QString &answerFile, Host host);

    int doPressRelease();

    // The steps, in the order doPressRelease runs them.
    void newServiceProject();
    bool updateEngineOptions();
    bool addServiceKeywords();
    bool addTitleSearchKeyword();
    bool selectServiceEngines(int &categoryId);
    // 0 without a title search or when the phrase is not among the query's
    // keywords; -1 when the id could not be read.
    int titleKeywordID();
    // The engine rankings stored; -1 when they could not be counted.
    int storedRankings();

private:
    // Inserts the keyword, reads its id and links it to category 1; the
    // warnings name the step. 0 when any statement failed.
    int storeKeyword(const QString &name, const QString &stamp, const char *step, bool *linked);
    int writeAnswer();

    const rRequest &_request;
    aAnswer &_answer;
    QString _answerFile;
    Host _host;
};
