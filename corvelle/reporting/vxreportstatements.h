#pragma once

#include <functional>

#include <QString>

class vxDatabaseLocker;
class vxReportBuilder;

// Runs the statements of a report on a thread of their own, so that a
// statement that takes minutes, or never ends, can be stopped: while it runs
// the calling (window) thread waits, lets the report progress dialog work and
// watches the report's run control: Cancel and the run's time limit
// (vxReportBuilder::processPendingEvents); once either says stop, the
// statement is interrupted as the Project Browser's Stop does (vxQueryControl:
// sqlite3_interrupt on SQLite, a cancel request on PostgreSQL and
// MySQL/MariaDB), again and again until it has ended, and no further
// statement starts. On PostgreSQL and MySQL/MariaDB the server itself also
// ends a statement at the run's time limit, and PostgreSQL ends the
// statement of a program that is gone.
//
// The sections of one run share the thread and so its connection to the
// project: a temporary table made in one section is there in the next. The
// thread, and with it that connection, ends with the run.
class vxReportStatements
{
public:
    // The extent of one report run (vxReportBuilder::generateReport). A
    // section outside any run gets a thread of its own.
    class Run
    {
    public:
        Run();
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
    };

    // Runs work on the statement thread inside one critical section of the
    // database lock (locker.database() is null when no project is open) and
    // returns once work has returned; report's run control goes with it.
    // False when the run was stopped before or while work ran: its
    // statements may then have failed midway, and what it read is not the
    // report. Window thread.
    static bool run(const vxReportBuilder &report, const std::function<void(vxDatabaseLocker &locker)> &work);
    // Inside work: true once the run was told to stop (its control, or the
    // interrupt of its statement); checked between statements and rows,
    // where no statement is there to interrupt. False on any other thread.
    static bool stopRequested();
    // What the runs since the last call gave up on their server (a statement
    // that had no whole answer when the run's time limit and
    // vxSqlSession::silenceMarginSeconds more had passed), empty when
    // nothing; clears it. Window thread.
    static QString takeGivenUp();

    // One statement from its start to its end, as every statement of a report
    // runs (vxReportSql::execOne, vxSqliteRows::read). Inside work start()
    // refuses once the run was told to stop, since a cancel request that
    // came while no statement ran reached no server; elsewhere it does
    // nothing.
    class Statement
    {
    public:
        Statement() = default;
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        // False with *error set when the statement may not start.
        bool start(QString *error);

    private:
        bool _started = false;
    };

    // For tests: what the statement thread does, in order. Begin: a statement
    // is about to start (before the stop check); Sent: it goes to the
    // database; Ended: it has returned.
    enum class Step
    {
        Begin,
        Sent,
        Ended
    };
    // Called on the statement thread at each step; empty: none. Set while no
    // run is under way.
    static void setObserver(std::function<void(Step)> observer);
};
