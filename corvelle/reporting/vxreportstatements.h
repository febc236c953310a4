#pragma once

#include <functional>

class vxDatabaseLocker;

// Runs the statements of a report on a thread of their own, so that a
// statement that takes minutes, or never ends, can be stopped: while it runs
// the calling (GUI) thread waits, lets the report progress dialog work and
// watches the report-cancel flag and the run's time limit
// (vxReportBuilder::processPendingEvents); once either says stop, the
// statement is interrupted as the Project Browser's Stop does (vxQueryControl:
// sqlite3_interrupt on SQLite, a cancel request on PostgreSQL and
// MySQL/MariaDB).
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
    // returns once work has returned. False when the run was stopped before or
    // while work ran: its statements may then have failed midway, and what it
    // read is not the report.
    static bool run(const std::function<void(vxDatabaseLocker &locker)> &work);
    // Inside work: true once the run was told to stop; checked between
    // statements and rows, where no statement is there to interrupt.
    static bool stopRequested();
};
