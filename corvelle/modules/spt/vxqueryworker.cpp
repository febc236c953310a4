/*
 * Runs one database job per call of run() while holding the database lock, and reports through
 * signals. Jobs shown in the grid emit fields() first and then rows() in chunks, an export writes
 * to a file instead, and finished() closes each job with its outcome. Statements and exports share
 * startStatement() and endStatement(), between which _control is attached to the connection. The
 * methods pass one vxQueryOutcome along, and its ok flag decides whether later steps may still
 * report an error or save the file.
 */
#include "vxqueryworker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include "vxsavefile.h"
#include <QSqlField>
#include <QSqlQuery>

#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxquerycontrol.h"
#include "vxresultcsv.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"
#include "vxstatementcursor.h"
#include "vxstatementtext.h"

namespace {

const QString kContext = QStringLiteral("vxProjectBrowserManager::executeClicked");

// The text of a value as the grid shows it; a null value is empty.
// A row of the cursor into chunk, each text as the server sent it where the
// cursor has that.
void addRow(const vxStatementCursor &cursor, vxResultChunk &chunk)
{
    chunk.startRow();
    for (int i = 0; i < cursor.record().count(); ++i) {
        const char *utf8 = nullptr;
        qsizetype size = 0;
        if (cursor.utf8Value(i, &utf8, &size))
            chunk.addCell(utf8, size);
        else
            chunk.addCell(cursor.value(i));
    }
}

QString valueText(const QVariant &value)
{
    // The null test is needed because toString() on a null number gives "0", not an empty text.
    return value.isNull() ? QString() : value.toString();
}

// The text columns of a MySQL table (none on other servers): Qt's driver
// reports a text column of a binary collation, as every text column of a
// project made now has, as bytes. error holds a read that failed.
QSet<QString> mysqlTextColumns(QSqlDatabase &db, const QString &table, QSqlError &error)
{
    QSet<QString> names;
    if (!vxSqlIsNative(db, vxSqlDialect::MySql))
        return names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The name is bound, not pasted into the SQL. COLLATION_NAME is null for columns that hold no
    // character data, so true binary columns stay out of the set.
    if (query.prepare(
            QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                           "DATABASE() AND TABLE_NAME = ? AND COLLATION_NAME IS NOT NULL"))) {
        query.addBindValue(table);
        if (query.exec()) {
            vxSqlRows rows(query);
            while (rows.next())
                names.insert(query.value(0).toString());
            error = rows.error();
        }
    }
    return names;
}

} // namespace

vxQueryWorker::vxQueryWorker(std::shared_ptr<vxQueryControl> control)
    : _control(std::move(control))
{ }

// An empty result means the text may run. passesSecond asks for the stricter semicolon test and is
// set where the cursor cannot itself refuse a second statement.
QString vxQueryWorker::refusal(const QString &text, const vxSqlServer &server, bool passesSecond)
{
    if (!vxStatementText::isSingle(text, server))
        return tr("Only one statement can run at a time.");
    if (passesSecond && vxStatementText::hasInnerSemicolon(text))
        return tr("Only one statement can run at a time: on this connection a \";\" may only end the "
                  "statement.");
    return QString();
}

void vxQueryWorker::run(const vxQueryJob &job)
{
    vxQueryOutcome outcome;
    {
        // The inner block ends the lock before finish() and finished() below, so a receiver of the
        // signal does not find this job still holding the database.
        vxDatabaseLocker locker;
        if (!locker) {
            outcome.ok = false;
            outcome.error = tr("No project is open.");
        } else if (_control->isCancelled()) {
            // Stopped while it waited for the lock.
            outcome.ok = false;
            outcome.cancelled = true;
        } else {
            QSqlDatabase &db = *locker.database();
            switch (job.kind) {
            case vxQueryJob::Statement:
                runStatement(db, job, outcome);
                break;
            case vxQueryJob::ShowTables:
                showTables(db, job, outcome);
                break;
            case vxQueryJob::DescribeTable:
                describeTable(db, job, outcome);
                break;
            case vxQueryJob::Export:
                exportRows(db, job, outcome);
                break;
            }
        }
    }
    // A message already in the outcome, such as the server's own, is kept; the general text just
    // fills the gap.
    if (outcome.cancelled && outcome.error.isEmpty())
        outcome.error = tr("The query was stopped.");
    _control->finish();
    emit finished(job.serial, outcome);
}

// Returns null with outcome filled in when the statement is refused or fails, and then there is
// nothing left to clean up. When it returns a cursor, _control is attached and the caller must
// finish with endStatement(), passing the same readOnly.
std::unique_ptr<vxStatementCursor> vxQueryWorker::startStatement(
    QSqlDatabase &db, const vxQueryJob &job, bool readOnly, vxQueryOutcome &outcome)
{
    // The back-end itself refuses a second statement where it can; the check
    // gives the clear message, and the only guard on other drivers.
    std::unique_ptr<vxStatementCursor> cursor = vxStatementCursor::create(db);
    outcome.error = refusal(job.text, vxSqlServerOf(db), !cursor->refusesSecondStatement());
    if (!outcome.error.isEmpty()) {
        outcome.ok = false;
        qWarning("SQLError(%s) %s", qPrintable(kContext), qPrintable(outcome.error));
        return nullptr;
    }
    // The id is kept between jobs and asked for again when the connection name changes or the last
    // answer was 0.
    if (_idConnection != db.connectionName() || _serverId == 0) {
        _idConnection = db.connectionName();
        _serverId = vxQueryControl::serverId(db);
    }
    if (readOnly && !cursor->beginReadOnly()) {
        outcome.ok = false;
        outcome.error = cursor->error().text().left(4096);
        checkSqlError(cursor->error(), kContext);
        return nullptr;
    }
    // Attached only now, so the failures above can return directly. From here on each way out has
    // to pass through endStatement(), which detaches.
    _control->attach(db, _serverId);
    if (!cursor->exec(job.text)) {
        outcome.ok = false;
        outcome.cancelled = _control->isCancelled();
        outcome.error = cursor->error().text().left(4096);
        checkSqlError(cursor->error(), kContext);
        // ok is already false, so endStatement() cleans up without replacing the error just
        // stored.
        endStatement(*cursor, readOnly, outcome);
        return nullptr;
    }
    return cursor;
}

void vxQueryWorker::endStatement(vxStatementCursor &cursor, bool readOnly, vxQueryOutcome &outcome)
{
    // finish() comes first because it can bring up a last error, which the test below reads. An
    // outcome that has already failed keeps its first error, and a truncated one is skipped
    // because its statement was cancelled on purpose.
    cursor.finish();
    if (outcome.ok && !outcome.truncated && cursor.error().isValid()) {
        // The server's last word on the statement was an error.
        outcome.ok = false;
        outcome.error = cursor.error().text().left(4096);
        checkSqlError(cursor.error(), kContext);
    }
    if (readOnly)
        cursor.endReadOnly();
    _control->detach();
}

void vxQueryWorker::runStatement(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome)
{
    const std::unique_ptr<vxStatementCursor> cursor = startStatement(db, job, false, outcome);
    if (!cursor)
        return;
    const QSqlRecord record = cursor->record();
    emit fields(job.serial, record);
    // An empty record means the statement gives no result set, and then the count of affected rows
    // is reported instead.
    outcome.hasColumns = !record.isEmpty();
    if (!outcome.hasColumns)
        outcome.affected = cursor->affected();
    if (outcome.hasColumns) {
        auto chunk = std::make_shared<vxResultChunk>();
        // The first chunk has a row limit of its own; after it is sent, kChunkRows applies.
        int limit = kFirstChunkRows;
        QElapsedTimer since;
        since.start();
        while (!_control->isCancelled() && cursor->next()) {
            // With maxRows 1000, rows 1 to 1000 are added and the 1001st is fetched but dropped,
            // which marks the result truncated. A result of exactly 1000 rows ends in next() and
            // is not marked. A maxRows of 0 or less sets no limit.
            if (job.maxRows > 0 && outcome.rows == job.maxRows) {
                // One row more than the grid may hold: the rest stays on the
                // server, and the statement ends as Stop would end it.
                outcome.truncated = true;
                _control->cancel();
                break;
            }
            addRow(*cursor, *chunk);
            ++outcome.rows;
            // A chunk goes out when it reaches the row limit, 2 MiB (2 << 20 is 2,097,152 bytes)
            // or 100 ms since the last one. The test follows an added row, so a chunk sent here is
            // not empty.
            if (chunk->rowCount() >= limit || chunk->byteSize() >= (2 << 20) || since.elapsed() >= 100) {
                emit rows(job.serial, chunk);
                // The chunk just sent is shared with the receivers, so filling goes on in a new
                // one.
                chunk = std::make_shared<vxResultChunk>();
                limit = kChunkRows;
                since.restart();
            }
        }
        // Must be tested before isCancelled(): the row limit cancelled the statement itself, and
        // the result still counts as ok.
        if (outcome.truncated) {
        } else if (_control->isCancelled()) {
            outcome.ok = false;
            outcome.cancelled = true;
        } else if (cursor->error().isValid()) {
            // A row that could not be read (a statement stopped on the server).
            outcome.ok = false;
            outcome.cancelled = _control->isCancelled();
            outcome.error = cursor->error().text().left(4096);
            checkSqlError(cursor->error(), kContext);
        }
        // Sends the rows left over from the last full chunk, also for a truncated result.
        if (outcome.ok && chunk->rowCount())
            emit rows(job.serial, chunk);
    }
    endStatement(*cursor, false, outcome);
}

void vxQueryWorker::exportRows(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome)
{
    // The old file stays until every row is written.
    vxSaveFile file(job.fileName);
    // Opened before the statement starts, so a path that cannot be written costs no query.
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.ok = false;
        outcome.error = file.errorString();
        return;
    }
    const std::unique_ptr<vxStatementCursor> cursor = startStatement(db, job, true, outcome);
    if (!cursor) {
        file.cancelWriting();
        return;
    }
    const QSqlRecord record = cursor->record();
    std::vector<bool> quoted;
    // header() also fills quoted, which appendLine() uses for each row. The heading goes through
    // the same block as the rows, so a result without rows still saves its heading line.
    QByteArray block = vxResultCsv::header(record, quoted).toUtf8();
    const int count = record.count();
    std::vector<QString> values(static_cast<size_t>(count));
    QString line;
    bool written = true;
    // With no columns the loop is skipped, and the job is reported below as giving no rows to
    // save.
    while (count && !_control->isCancelled() && cursor->next()) {
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = cursor->value(i);
        line.clear();
        vxResultCsv::appendLine(line, values, quoted);
        block += line.toUtf8();
        ++outcome.rows;
        // Lines are collected and written about 1 MiB at a time; what remains after the loop is
        // written at the end.
        if (block.size() >= (1 << 20)) {
            written = file.write(block) == block.size();
            block.clear();
            if (!written) {
                // The rest stays on the server.
                _control->cancel();
                break;
            }
        }
    }
    // The order matters: a failed write has cancelled _control itself, so it must be tested before
    // isCancelled(), or the file error would be reported as a stop.
    if (!count) {
        outcome.ok = false;
        outcome.error = tr("The statement gives no rows to save.");
    } else if (!written) {
        outcome.ok = false;
        outcome.error = file.errorString();
    } else if (_control->isCancelled()) {
        outcome.ok = false;
        outcome.cancelled = true;
    } else if (cursor->error().isValid()) {
        outcome.ok = false;
        outcome.error = cursor->error().text().left(4096);
        checkSqlError(cursor->error(), kContext);
    }
    // The statement ends before the last block is written, because endStatement() can still turn
    // the outcome into a failure, and then the file must not be committed.
    endStatement(*cursor, true, outcome);
    if (outcome.ok && file.write(block) != block.size()) {
        outcome.ok = false;
        outcome.error = file.errorString();
    }
    if (!outcome.ok) {
        file.cancelWriting();
    } else if (!file.commit()) {
        outcome.ok = false;
        outcome.error = file.errorString();
    }
}

void vxQueryWorker::showTables(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome)
{
    QSqlRecord record;
    record.append(QSqlField(QStringLiteral("tables"), QMetaType(QMetaType::QString)));
    emit fields(job.serial, record);
    outcome.hasColumns = true;
    auto chunk = std::make_shared<vxResultChunk>();
    // QSql::Tables leaves out views and system tables.
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &table : tables) {
        chunk->startRow();
        chunk->addCell(table);
    }
    outcome.rows = chunk->rowCount();
    // Sent even when there are no tables, so the chunk may be empty.
    emit rows(job.serial, chunk);
}

void vxQueryWorker::describeTable(QSqlDatabase &db, const vxQueryJob &job, vxQueryOutcome &outcome)
{
    QSqlRecord record;
    record.append(QSqlField(QStringLiteral("field"), QMetaType(QMetaType::QString)));
    record.append(QSqlField(QStringLiteral("type"), QMetaType(QMetaType::QString)));
    record.append(QSqlField(QStringLiteral("length"), QMetaType(QMetaType::Int)));
    record.append(QSqlField(QStringLiteral("precision"), QMetaType(QMetaType::Int)));
    record.append(QSqlField(QStringLiteral("default"), QMetaType(QMetaType::QString)));
    emit fields(job.serial, record);
    outcome.hasColumns = true;
    auto chunk = std::make_shared<vxResultChunk>();
    // Some drivers paste the name into SQL of their own without quoting it:
    // a name holding a quote or a backslash names no table here.
    const bool plainName = !job.text.contains(QLatin1Char('\'')) && !job.text.contains(QLatin1Char('\\'));
    // For a name that is not plain the record stays empty, and the job ends well with no rows.
    const QSqlRecord columns = plainName ? db.record(job.text) : QSqlRecord();
    QSqlError failed;
    const QSet<QString> texts = plainName ? mysqlTextColumns(db, job.text, failed) : QSet<QString>();
    if (!checkSqlError(failed, kContext)) {
        // Some text columns would show as bytes.
        outcome.ok = false;
        outcome.error = failed.text().left(4096);
        return;
    }
    for (int i = 0; i < columns.count(); ++i) {
        const QSqlField field = columns.field(i);
        chunk->startRow();
        chunk->addCell(field.name());
        // Both tests are needed: a TEXT column reported as bytes is in texts and shows as QString,
        // while a BLOB is not in the set and stays QByteArray.
        const bool text = field.metaType().id() == QMetaType::QByteArray && texts.contains(field.name());
        chunk->addCell(
            QString::fromLatin1(text ? QMetaType(QMetaType::QString).name() : field.metaType().name()));
        // A negative length or precision means the driver does not know it: -1 gives an empty
        // cell, 0 gives "0".
        chunk->addCell(field.length() < 0 ? QString() : QString::number(field.length()));
        chunk->addCell(field.precision() < 0 ? QString() : QString::number(field.precision()));
        chunk->addCell(valueText(field.defaultValue()));
    }
    outcome.rows = chunk->rowCount();
    emit rows(job.serial, chunk);
}
