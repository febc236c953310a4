#pragma once

#include <memory>

#include <QMetaType>
#include <QObject>
#include <QSqlRecord>
#include <QString>

#include "vxresultchunk.h"
#include "vxsqldialect.h"

class QSqlDatabase;
class vxQueryControl;
class vxStatementCursor;

// One job for the project browser's worker.
struct vxQueryJob
{
    enum Kind
    {
        Statement, // text runs as typed
        ShowTables, // the project's tables
        DescribeTable, // the columns of the table named by text
        Export // text runs again, read only, its rows written to fileName as CSV
    };
    int serial = 0;
    Kind kind = Statement;
    QString text;
    qint64 maxRows = 0; // a statement stops after so many rows; 0: no limit
    QString fileName;
};

// How a job ended.
struct vxQueryOutcome
{
    bool ok = true; // false: the statement failed or was cancelled
    bool cancelled = false;
    bool truncated = false; // the result had more than maxRows rows: only those were read
    bool hasColumns = false; // the result had fields, so its rows were read
    QString error; // the database's error text when it failed
    qint64 rows = 0; // rows read (written, for an export)
    qint64 affected = -1; // rows a statement without fields changed; -1: unknown
};

Q_DECLARE_METATYPE(vxQueryJob)
Q_DECLARE_METATYPE(vxQueryOutcome)
Q_DECLARE_METATYPE(vxResultChunkPtr)

// Runs the project browser's statements on a thread of its own, so that a
// long statement or a result of millions of rows leaves the window usable.
// A job holds the database lock from its start until its last row has been
// read (as any other statement on the project would) and hands the rows over
// in chunks as they come: the first few at once, then larger ones. The fields
// arrive before the first chunk and the outcome after the lock is released.
// A statement stops after the job's most rows; an export job runs a
// statement again, read only, and streams every row into a CSV file.
class vxQueryWorker : public QObject
{
    Q_OBJECT

public:
    explicit vxQueryWorker(std::shared_ptr<vxQueryControl> control);

    // Rows in the first chunk and at most in a later one; a later chunk is
    // also handed over once it holds 2 MiB or 100 ms have passed.
    static constexpr int kFirstChunkRows = 256;
    static constexpr int kChunkRows = 8192;

    // Why text may not run on a connection to server, empty when it may:
    // after a ";" that ends a statement (vxStatementText) only blanks and
    // comments may follow, and where the driver would pass a second statement
    // on (passesSecond) a ";" may only end the text.
    static QString refusal(const QString &text, const vxSqlServer &server, bool passesSecond);

public slots:
    void run(const vxQueryJob &job);

signals:
    void fields(int serial, const QSqlRecord &record);
    void rows(int serial, const vxResultChunkPtr &chunk);
    void finished(int serial, const vxQueryOutcome &outcome);

private:
    // Checks and runs the job's text; null when it was refused or failed
    // (outcome says why). readOnly: for running it again, see
    // vxStatementCursor::beginReadOnly.
    std::unique_ptr<vxStatementCursor> startStatement(
        QSqlDatabase &db, const vxQueryJob &job, bool readOnly, vxQueryOutcome &outcome);
    void endStatement(vxStatementCursor &cursor, bool readOnly, vxQueryOutcome &outcome);
    void runStatement(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome);
    void exportRows(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome);
    void showTables(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome);
    void describeTable(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome);

    std::shared_ptr<vxQueryControl> _control;
    QString _idConnection; // the connection whose server id is _serverId
    qint64 _serverId = 0;
};
