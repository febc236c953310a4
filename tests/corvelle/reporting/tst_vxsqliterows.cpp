// Report rows read straight from the SQLite library must be the rows Qt's
// driver reads: the same values, types and NULLs, and the same errors.

#include <QtTest>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "vxdatabaselock.h"
#include "vxreportrows.h"
#include "vxsqliterows.h"
#include "vxsqlsession.h"

// Reads the same statements once through QSqlQuery and once through vxSqliteRows, over one
// connection, and demands equal values, types, NULLs and column counts. initTestCase fills table t
// with six rows in a temporary database file, and the other tests only read it, so its contents
// and row count are fixed points that several checks rely on. Further tests cover equal texts
// sharing their data, vxSqlCells giving back cells and texts already used, reading in batches,
// filling vxReportRows, and the error path, which must leave the outputs empty and the table
// whole.
class tst_vxSqliteRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsTheDriver_data();
    void sameAsTheDriver();
    void equalTextsShareTheirData();
    void releasedTextsLeaveTheLaterRows();
    void releasedBlocksLeaveTheLaterCells_data();
    void releasedBlocksLeaveTheLaterCells();
    void inBatches_data();
    void inBatches();
    void reportRowsAsTheDriver_data();
    void reportRowsAsTheDriver();
    void failures_data();
    void failures();
    void otherConnections();

private:
    QSqlDatabase _db;
    // Destroyed before _db, as members go in reverse order, so cleanupTestCase has to close the
    // connection to the file in here first.
    QTemporaryDir _dir;
};

void tst_vxSqliteRows::initTestCase()
{
    vxSqlSession::setUpProcess();
    QVERIFY(_dir.isValid());
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
    _db.setDatabaseName(_dir.filePath(QStringLiteral("rows.cvl")));
    QVERIFY(_db.open());
    QSqlQuery query(_db);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(255), rank SMALLINT, "
                                      "score DOUBLE, seen DATETIME, data BLOB)")));
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)")));
    // Neighbouring rows repeat a name ("Bing" in 1 and 2, the empty text in 4 and 5) because the
    // sharing tests need runs of equal texts. Row 3 has letters outside Latin-1 and one that takes
    // two UTF-16 units, and row 4 has the largest 32-bit integer. A row added here changes the
    // counts of 6 in inBatches() and failures().
    const QVariantList rows[] = {
        { 1, QStringLiteral("Bing"), 3, 1.5, QStringLiteral("2026-12-01 10:00:00"), QByteArray("\x00\x01", 2) },
        { 2, QStringLiteral("Bing"), QVariant(), 0.1, QVariant(), QVariant() },
        { 3, QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x98\x80"), -7, QVariant(), QString(),
            QByteArray() },
        { 4, QStringLiteral(""), 2147483647, -2.5e300, QStringLiteral("x"), QByteArray("b") },
        { 5, QStringLiteral(""), 0, 0.0, QStringLiteral("x"), QByteArray("b") },
    };
    for (const QVariantList &row : rows) {
        // Values bind by position in column order; exec() resets the position, so the next row
        // starts again at the first placeholder.
        for (const QVariant &value : row)
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    // Bytes that are not UTF-8, as an outside tool may have stored them.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO t VALUES (6, CAST(x'41ff42' AS TEXT), 1, 1, '', NULL)")));
}

void tst_vxSqliteRows::cleanupTestCase()
{
    _db.close();
    // The member is a handle on the connection, so it must let go before removeDatabase(), which
    // otherwise warns that the connection is still in use.
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
}

void tst_vxSqliteRows::sameAsTheDriver_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("every column") << "SELECT * FROM t ORDER BY id";
    // Computed columns have no declared type, so the type has to come from each value. For "Bing"
    // the row is 2, 3 (the NULL rank is skipped), the mean of 1.5 and 0.1, the one date as text,
    // and NULL.
    QTest::newRow("expressions and aggregates")
        << "SELECT name, COUNT(*), MIN(rank), AVG(score), MAX(seen) || '', NULL FROM t GROUP BY name ORDER BY name";
    // Without a row to look at, the column count must still come out as 1.
    QTest::newRow("no rows") << "SELECT name FROM t WHERE id < 0";
    // Blanks after the semicolon are not a second statement; failures() has the cases that are.
    QTest::newRow("trailing semicolon") << "SELECT id, lower(name) FROM t ORDER BY id;  ";
}

void tst_vxSqliteRows::sameAsTheDriver()
{
    QFETCH(QString, statement);
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    QVERIFY(query.prepare(statement) && query.exec());
    const int expectedColumns = query.record().count();
    QVariantList expected;
    // A NULL goes in as an invalid QVariant, whatever typed null the driver returns, since that is
    // the form the reader's NULLs are compared with.
    while (query.next())
        for (int i = 0; i < expectedColumns; ++i)
            expected.push_back(query.isNull(i) ? QVariant() : query.value(i));
    // Ends the driver's statement before the same connection is read again.
    query.finish();

    int columns = -1;
    // Starts with a stray value, and columns with -1, so a read that appends or leaves its outputs
    // alone fails the size and count checks.
    QVariantList values { QVariant(42) };
    QString error;
    QVERIFY2(vxSqliteRows::read(_db, statement, &columns, &values, &error), qPrintable(error));
    QCOMPARE(columns, expectedColumns);
    QCOMPARE(values.size(), expected.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Values lie row after row: with 6 columns, index 8 is row 1, column 2.
        const QString where = QStringLiteral("row %1 column %2").arg(i / columns).arg(i % columns);
        // Types are compared on their own because QVariant's == converts between numbers: an
        // integer 1 equals a double 1.0.
        QVERIFY2(values[i].metaType() == expected[i].metaType(), qPrintable(where));
        QVERIFY2(values[i] == expected[i], qPrintable(where + QLatin1Char(' ') + values[i].toString()));
    }
}

void tst_vxSqliteRows::equalTextsShareTheirData()
{
    int columns = 0;
    QVariantList values;
    QString error;
    QVERIFY(vxSqliteRows::read(_db, QStringLiteral("SELECT name, seen FROM t WHERE id IN (1, 2, 4, 5) ORDER BY id"),
        &columns, &values, &error));
    // Four rows of two columns, so name is at 2 * row and seen at 2 * row + 1; index 3 is the NULL
    // date of id 2.
    QCOMPARE(values.size(), 8);
    // "Bing" twice in a row: one string. NULL between equal texts breaks the run.
    QVERIFY(values[0].toString().isSharedWith(values[2].toString()));
    QVERIFY(!values[3].isValid());
    // QString() equals any empty text here, so this does not tell an empty name from a null one.
    QCOMPARE(values[4].toString(), QString());
    QCOMPARE(values[5].toString(), QStringLiteral("x"));
    QCOMPARE(values[7].toString(), QStringLiteral("x"));
}

// A reader done with the first rows gives them back: every later cell reads
// as before, shared texts and all.
void tst_vxSqliteRows::releasedTextsLeaveTheLaterRows()
{
    // Runs of equal texts in both columns, broken by a NULL in the first and ended by an integer
    // in the second. Cutting at each cell splits every run: releasing before cell 5 drops the "b"
    // of cell 4 while cell 6 still needs the same text.
    const QString statement = QStringLiteral("SELECT * FROM (VALUES ('a', 'x'), ('a', 'y'), ('b', 'y'), "
                                             "('b', 'y'), (NULL, 'z'), ('c', 'z'), ('c', 7))");
    int columns = 0;
    vxSqlCells read;
    QString error;
    QVERIFY2(vxSqliteRows::read(_db, statement, &columns, &read, &error), qPrintable(error));
    QCOMPARE(columns, 2);
    const qsizetype cells = read.size();
    QCOMPARE(cells, 14);
    // Goes up to and including the cell count, so releasing everything is tried too.
    for (qsizetype end = 0; end <= cells; ++end) {
        // A fresh copy for each cut; read stays whole to compare with, so releasing in the copy
        // must not reach it.
        vxSqlCells values = read;
        values.releaseBefore(end);
        for (qsizetype i = end; i < cells; ++i)
            QVERIFY2(values.value(i) == read.value(i) && values.kind(i) == read.kind(i),
                qPrintable(QStringLiteral("cell %1 after releasing before %2").arg(i).arg(end)));
        // Again, later: nothing more goes, nothing comes back.
        values.releaseBefore(end);
        values.releaseBefore(0);
        for (qsizetype i = end; i < cells; ++i)
            QCOMPARE(values.value(i), read.value(i));
    }
}

void tst_vxSqliteRows::releasedBlocksLeaveTheLaterCells_data()
{
    QTest::addColumn<qsizetype>("end");
    QTest::addColumn<bool>("farCopy");
    // Cells in one block; the cuts below fall just before, on and just after its edge.
    const qsizetype block = qsizetype(1) << vxSqlCells::kCellShift;
    QTest::newRow("none") << qsizetype(0) << false;
    QTest::newRow("before a block's edge") << block - 1 << false;
    QTest::newRow("at a block's edge") << block << false;
    QTest::newRow("after a block's edge") << block + 1 << false;
    QTest::newRow("well on") << 2 * block + 5 << false;
    // -1 stands for the last cell, worked out in the test because the far copy adds one to the
    // count.
    QTest::newRow("all") << qsizetype(-1) << false;
    QTest::newRow("well on, the last cell a copy of the first text") << 2 * block + 5 << true;
    QTest::newRow("all, the last cell a copy of the first text") << qsizetype(-1) << true;
}

// Cells and texts over several blocks (texts of every length, Latin-1 or
// not, one longer than a block, copies): released before a place, the
// cells from there read as when whole, a copy of a released row's text too,
// and what only released cells used is given back.
void tst_vxSqliteRows::releasedBlocksLeaveTheLaterCells()
{
    QFETCH(qsizetype, end);
    QFETCH(bool, farCopy);
    const qsizetype block = qsizetype(1) << vxSqlCells::kCellShift;
    vxSqlCells cells;
    QVariantList expected;
    // Three full blocks and 100 cells more, so a cut past the second block still leaves cells to
    // read.
    for (qsizetype i = 0; i < 3 * block + 100; ++i) {
        switch (i % 5) {
        case 0:
            // Far below the 32-bit range: cell 0 is -1099511627776, cell 5 is -1099511588181.
            cells.appendInteger(i * 7919 - (qint64(1) << 40));
            expected << QVariant(qlonglong(i * 7919 - (qint64(1) << 40)));
            break;
        case 1:
            cells.appendReal(double(i) / 3);
            expected << QVariant(double(i) / 3);
            break;
        case 2: {
            // Cell 2 is "Größe €cc"; cell 12 is "text " and twelve times "m", 17 letters.
            QString text = i % 4 == 2 ? QStringLiteral("Größe €") : QStringLiteral("text ");
            text += QString(int(i % 97), QLatin1Char(char('a' + i % 26)));
            if (i == 2 * block + 5)
                text = QString(int(1) << vxSqlCells::kLetterShift, QChar(0x4e2d));
            // Only texts starting with "text " get here, as the others have i % 4 == 2 and the
            // long one has an odd index. They are plain ASCII, so toLatin1() loses nothing and has
            // one byte per letter, as the size passed assumes.
            if (i % 4 == 0)
                cells.appendLatin1(text.toLatin1().constData(), text.size());
            else
                cells.appendText(text);
            expected << QVariant(text);
            break;
        }
        case 3:
            // The cell before is the text just added by case 2, so each text is used by two cells.
            cells.appendCopyOf(i - 1);
            expected << expected.at(i - 1);
            break;
        default:
            // Empty text and NULL take turns (cell 4 is empty, cell 9 is NULL), as the two must
            // stay distinct.
            if (i % 2 == 0)
                cells.appendText(QStringLiteral(""));
            else
                cells.appendNull();
            expected << (i % 2 == 0 ? QVariant(QStringLiteral("")) : QVariant());
            break;
        }
    }
    if (farCopy) {
        // Cell 2 is the first text, so the last cell needs letters from the very start after all
        // the cells between are released.
        cells.appendCopyOf(2);
        expected << expected.at(2);
    }
    if (end < 0)
        end = cells.size() - 1;
    const qsizetype held = cells.heldBytes();
    cells.releaseBefore(end);
    for (qsizetype i = end; i < cells.size(); ++i) {
        if (cells.value(i) != expected.at(i) || cells.value(i).isNull() != expected.at(i).isNull())
            QFAIL(qPrintable(QStringLiteral("cell %1: %2").arg(i).arg(cells.value(i).toString().left(20))));
    }
    // Only whole blocks before the cut count: block - 1 gives 0, block + 1 gives 1. Each must free
    // at least 16 bytes a cell; freed texts come on top.
    const qsizetype cellBlocks = end / block;
    QVERIFY(cells.heldBytes() <= held - cellBlocks * (qsizetype(16) << vxSqlCells::kCellShift));
    // Near the end, the cells held are the last block's; the texts held
    // are those it uses, a copy's of the first text included.
    if (end == cells.size() - 1)
        QVERIFY(farCopy ? cells.heldBytes() > 2 * (qsizetype(16) << vxSqlCells::kCellShift)
                        : cells.heldBytes() <= 2 * (qsizetype(16) << vxSqlCells::kCellShift));
}

void tst_vxSqliteRows::inBatches_data()
{
    QTest::addColumn<int>("batchRows");
    for (int rows : { 1, 2, 4, 6, 100 })
        QTest::addRow("%d rows", rows) << rows;
}

// Handed over in batches, the rows are those of one read, texts shared
// across batches too; a take() that says stop ends the read there.
void tst_vxSqliteRows::inBatches()
{
    QFETCH(int, batchRows);
    const QString statement = QStringLiteral("SELECT * FROM t ORDER BY id");
    int columns = 0;
    QVariantList expected;
    QString error;
    QVERIFY(vxSqliteRows::read(_db, statement, &columns, &expected, &error));

    QVariantList values;
    int batches = 0;
    QVERIFY2(vxSqliteRows::read(_db, statement, batchRows,
                 [&](int n, const QVariantList &batch) {
                     ++batches;
                     // A batch of the wrong shape stops the read, so the values come out short and
                     // the comparison below fails.
                     if (n != columns || batch.size() > qsizetype(batchRows) * columns)
                         return false;
                     values += batch;
                     return true;
                 },
                 &error),
        qPrintable(error));
    // Rounded up: six rows in fours are (6 + 3) / 4 = 2 batches, the last with two rows. Exactly
    // six rows make one batch, with no empty one after it.
    QCOMPARE(batches, (6 + batchRows - 1) / batchRows);
    QCOMPARE(values, expected);
    // "Bing" in rows 1 and 2.
    QVERIFY(values[1].toString().isSharedWith(values[columns + 1].toString()));

    batches = 0;
    // Being told to stop is not an error: the read still returns true.
    QVERIFY(vxSqliteRows::read(_db, statement, batchRows,
        [&](int, const QVariantList &) {
            ++batches;
            return false;
        },
        &error));
    QCOMPARE(batches, 1);
}

void tst_vxSqliteRows::reportRowsAsTheDriver_data()
{
    QTest::addColumn<QString>("statement");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through one would
    // show. The smallest integer is written as a subtraction because its digits alone exceed the
    // largest. The second row puts other types or NULL in most of the same columns.
    QTest::newRow("edges of numbers and texts")
        << "SELECT 9223372036854775807, -9223372036854775807 - 1, 9007199254740993, 1023, 1024, -1, 2.0, -0.0, "
           "1e300, 0.1, 'a,\"b\"', 'line' || char(10) || 'next', '', NULL, x'00ff' "
           "UNION ALL SELECT NULL, 0, -5, 7, NULL, 3, 1023.0, 1024.0, -2.5, NULL, 'a,\"b\"', NULL, NULL, 'x', NULL";
    // A group with no rank above 0 gives NULL from MIN, as row 3 with its -7 does; "Bing" gives 3,
    // and 1 for its one missing rank.
    QTest::newRow("a pivot's rows") << "SELECT name, MIN(CASE WHEN rank > 0 THEN rank END), MAX(score), "
                                       "COUNT(*) - COUNT(rank) FROM t GROUP BY name ORDER BY name";
    QTest::newRow("no rows") << "SELECT name, rank FROM t WHERE id < 0";
}

// The report's rows, read whole or in batches, hold what the driver reads:
// each value's text and NULL, an integer beyond a double's digits too.
void tst_vxSqliteRows::reportRowsAsTheDriver()
{
    QFETCH(QString, statement);
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    QVERIFY(query.prepare(statement) && query.exec());
    const int columns = query.record().count();
    QList<QVariantList> expected;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << (query.isNull(i) ? QVariant() : query.value(i));
        expected << row;
    }
    query.finish();

    // Once as a single batch and once row by row, where each row arrives in a batch of its own.
    for (const qsizetype batchRows : { std::numeric_limits<qsizetype>::max(), qsizetype(1) }) {
        vxReportRows rows;
        QString error;
        QVERIFY2(vxSqliteRows::read(_db, statement, batchRows,
                     [&](int n, const vxSqlCells &batch) {
                         rows.columns = n;
                         for (qsizetype i = 0; i < batch.size(); ++i)
                             rows.values.append(batch.value(i));
                         return true;
                     },
                     &error),
            qPrintable(error));
        // Batches hand over rows: without rows, only a whole read tells the columns.
        if (!expected.isEmpty() || batchRows > 1)
            QCOMPARE(rows.columns, columns);
        QCOMPARE(rows.count(), expected.size());
        for (int r = 0; r < rows.count(); ++r) {
            for (int c = 0; c < columns; ++c) {
                const QVariant &value = expected.at(r).at(c);
                const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
                QVERIFY2(rows.isNull(r, c) == !value.isValid(), qPrintable(where));
                QVERIFY2(rows.at(r, c) == value, qPrintable(where));
                QCOMPARE(rows.text(r, c), value.toString());
            }
        }
    }
}

void tst_vxSqliteRows::failures_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown column") << "SELECT missing FROM t" << "no such column: missing";
    QTest::newRow("second statement") << "SELECT 1; DROP TABLE t" << "more than one SQL statement";
    QTest::newRow("second statement after a comment") << "SELECT 1; -- x\nDELETE FROM t" << "more than one";
    // Prepares without error and fails on the first row: for id 1 the argument is the smallest
    // 64-bit integer, whose absolute value does not fit.
    QTest::newRow("error while stepping") << "SELECT abs(-9223372036854775807 - id) FROM t" << "integer overflow";
}

void tst_vxSqliteRows::failures()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    int columns = -1;
    QVariantList values { QVariant(1) };
    QString text;
    QVERIFY(!vxSqliteRows::read(_db, statement, &columns, &values, &text));
    QVERIFY2(text.contains(error), qPrintable(text));
    // Nothing from before the failure may remain, neither the stray value nor rows already read.
    QVERIFY(values.empty());
    QCOMPARE(columns, 0);
    // Still six rows: neither the DROP nor the DELETE behind the first statement ran, and the
    // connection still works after the error.
    QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM t"), _db);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 6);
}

void tst_vxSqliteRows::otherConnections()
{
    QVERIFY(vxSqliteRows::canRead(_db));
    // Registered but never opened: a valid handle that cannot be read.
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("closed"));
    QVERIFY(!vxSqliteRows::canRead(closed));
    int columns = 0;
    QVariantList values;
    QString error;
    QVERIFY(!vxSqliteRows::read(closed, QStringLiteral("SELECT 1"), &columns, &values, &error));
    QVERIFY(!error.isEmpty());
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("closed"));
    // A default-constructed handle belongs to no connection at all.
    QVERIFY(!vxSqliteRows::canRead(QSqlDatabase()));
}

// Qt's SQL drivers need an application object, which this main creates without a GUI.
QTEST_GUILESS_MAIN(tst_vxSqliteRows)
#include "tst_vxsqliterows.moc"
