// The result grid's rows and their CSV form without widgets: the compact row
// store (vxResultChunk) and the model over it, the bytes of a written file,
// quoting by field type, and a file with quotes, commas, line breaks and
// nulls read back by Python's csv module.

#include <QBuffer>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "tspcsvreader.h"
#include "vxresultchunk.h"
#include "vxresultcsv.h"
#include "vxresultmodel.h"

namespace {

// The meta type is what matters here: the CSV writer chooses between quoted and bare values by the
// field's type, so a test picks its column's form through this argument.
QSqlField field(const char *name, QMetaType::Type type)
{
    return QSqlField(QString::fromLatin1(name), QMetaType(type));
}

// A model holding rows (each a list of texts) in chunks of chunkRows.
void fill(vxResultModel &model, const QSqlRecord &record, const QList<QStringList> &rows, int chunkRows = 2)
{
    // Clearing comes first because clearRows() also empties the record; after setRecord() it would
    // drop the fields just set.
    model.clearRows();
    model.setRecord(record);
    auto chunk = std::make_shared<vxResultChunk>();
    for (const QStringList &row : rows) {
        chunk->startRow();
        for (const QString &text : row)
            chunk->addCell(text);
        // A full chunk is handed to the model and not touched again; later rows go into a new one.
        // Ten rows with chunkRows 3 become chunks of 3, 3, 3 and 1.
        if (chunk->rowCount() == chunkRows) {
            model.appendChunk(chunk);
            chunk = std::make_shared<vxResultChunk>();
        }
    }
    // This also appends an empty chunk when there are no rows or their number is a multiple of
    // chunkRows, so the model has to accept one without counting a row for it.
    model.appendChunk(chunk);
}

// Writes the model into memory. A failed write gives a marker text that matches no expected bytes,
// so the comparison in bytes() fails visibly instead of showing partial output.
QByteArray csvOf(const vxResultModel &model)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!vxResultCsv::write(buffer, model))
        return "<write failed>";
    return buffer.data();
}

} // namespace

// QtTest calls the private slots as tests, and bytes() runs once for each row that bytes_data()
// adds.
class tst_vxResultCsv : public QObject
{
    Q_OBJECT

private slots:
    void chunkKeepsEveryText();
    void modelFindsRowsAcrossChunks();
    void bytes_data();
    void bytes();
    void pythonReadsItBack();
    void failedWriteIsReported();
};

void tst_vxResultCsv::chunkKeepsEveryText()
{
    // Lengths around the one- and two-byte length forms, and multi-byte text.
    const QStringList texts { QString(), QStringLiteral("a"), QString(127, QLatin1Char('x')),
        QString(128, QLatin1Char('y')), QString(20000, QLatin1Char('z')),
        QStringLiteral("Grüße, 日本 \"q\"\n") };
    vxResultChunk chunk;
    chunk.startRow();
    for (const QString &text : texts)
        chunk.addCell(text);
    chunk.startRow();
    chunk.addCell(QStringLiteral("second"));
    QCOMPARE(chunk.rowCount(), 2);
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(chunk.cell(0, i), texts.at(i));
    // One past the last cell of row 0 must read as empty and not run on into row 1, whose first
    // text is "second". QCOMPARE takes a null and an empty QString as equal, so the two are not
    // told apart here.
    QCOMPARE(chunk.cell(0, int(texts.size())), QString());
    QCOMPARE(chunk.cell(1, 0), QStringLiteral("second"));
    QCOMPARE(chunk.cell(1, 1), QString());
    std::vector<QString> all;
    // Asks for the first three of the six cells, so the result must stop at the 127-character
    // text.
    chunk.cells(0, 3, all);
    QCOMPARE(all.size(), size_t(3));
    QCOMPARE(all[2], texts.at(2));
}

void tst_vxResultCsv::modelFindsRowsAcrossChunks()
{
    vxResultModel model;
    QSqlRecord record;
    record.append(field("n", QMetaType::Int));
    QList<QStringList> rows;
    for (int i = 0; i < 10; ++i)
        rows << QStringList { QString::number(i) };
    // With three rows to a chunk, rows 3, 6 and 9 are the first of their chunks, and the last
    // chunk holds row 9 alone.
    fill(model, record, rows, 3);
    QCOMPARE(model.rowCount(), 10);
    // The record has one field, yet the model reports 25 columns; the ones beyond the field are
    // there but hold no data.
    QCOMPARE(model.columnCount(), 25);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(model.data(model.index(i, 0)).toString(), QString::number(i));
    // Columns past the fields show nothing.
    QVERIFY(!model.data(model.index(0, 1)).isValid());
    model.setHeading(0, QStringLiteral("n"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("n"));
    model.clearRows();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.record().isEmpty());
}

void tst_vxResultCsv::bytes_data()
{
    QTest::addColumn<QSqlRecord>("record");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QByteArray>("expected");

    QSqlRecord textAndNumber;
    textAndNumber.append(field("t", QMetaType::QString));
    textAndNumber.append(field("n", QMetaType::Int));
    // SELECT * FROM t over ('Monday', 3) and (NULL, NULL).
    QTest::newRow("text quoted, number bare, nulls empty")
        << textAndNumber << QList<QStringList> { { "Monday", "3" }, { "", "" } }
        << QByteArray("t,n\n\"Monday\",3\n\"\",\n");
    // Each inner quote is written twice within the enclosing pair, so say "hi" ends in three
    // quotes: two for the inner one and one that closes the field.
    QTest::newRow("inner quotes doubled") << textAndNumber << QList<QStringList> { { "say \"hi\"", "1" } }
                                          << QByteArray("t,n\n\"say \"\"hi\"\"\",1\n");

    // The type decides, not the look of the value: 2024 in a QDateTime column is quoted although
    // it reads as a number, and so is a column of unknown type.
    QSqlRecord numbers;
    for (const auto &[name, type] :
        { std::pair { "b", QMetaType::Bool }, { "i", QMetaType::Int }, { "u", QMetaType::UInt },
            { "l", QMetaType::LongLong }, { "ul", QMetaType::ULongLong }, { "d", QMetaType::Double },
            { "s", QMetaType::QString }, { "dt", QMetaType::QDateTime }, { "x", QMetaType::UnknownType } })
        numbers.append(field(name, type));
    QTest::newRow("bare types")
        << numbers
        << QList<QStringList> { { "true", "-1", "2", "-9000000000", "9000000000", "0.5", "s", "2024", "?" } }
        << QByteArray("b,i,u,l,ul,d,s,dt,x\ntrue,-1,2,-9000000000,9000000000,0.5,\"s\",\"2024\",\"?\"\n");

    // SQLite keeps any text in an INTEGER column: a bare value stays one field.
    QTest::newRow("text in a number column")
        << textAndNumber << QList<QStringList> { { "a", "1,5" } } << QByteArray("t,n\n\"a\",\"1,5\"\n");

    // Names in the heading line are quoted only where needed, unlike text values: "plain" stays
    // bare though its column is a QString.
    QSqlRecord oddNames;
    oddNames.append(field("a,b", QMetaType::QString));
    oddNames.append(field("plain", QMetaType::QString));
    QTest::newRow("a name with a comma")
        << oddNames << QList<QStringList> {} << QByteArray("\"a,b\",plain\n");
    // Even without fields the heading line is ended, so the output is one line break and not an
    // empty file.
    QTest::newRow("no fields") << QSqlRecord() << QList<QStringList> {} << QByteArray("\n");
}

void tst_vxResultCsv::bytes()
{
    QFETCH(QSqlRecord, record);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QByteArray, expected);
    vxResultModel model;
    fill(model, record, rows);
    QCOMPARE(csvOf(model), expected);
}

void tst_vxResultCsv::pythonReadsItBack()
{
    QSqlRecord record;
    record.append(field("id", QMetaType::Int));
    record.append(field("text", QMetaType::QString));
    record.append(field("note", QMetaType::QString));
    const QList<QStringList> rows { { "1", "plain", "" }, { "2", "a \"quoted\" word", "x, y" },
        { "3", "two\nlines", "carriage\r\nreturn" }, { "", "", "" }, { "5", "\"", "," },
        { "6", "Grüße 日本", "trailing blank " } };
    vxResultModel model;
    fill(model, record, rows);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Opened without QIODevice::Text, so line breaks are not translated on Windows and those
    // inside values reach the reader as written.
    QFile file(dir.filePath(QStringLiteral("rows.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(vxResultCsv::write(file, model));
    // Closing flushes what is still buffered before the reader opens the file by its name.
    file.close();

    // The reader returns the heading as an ordinary first row and numbers as text, so the expected
    // lists start with the field names and the ids are strings.
    QList<QStringList> expected { { "id", "text", "note" } };
    expected += rows;
    QCOMPARE(tspReadCsv(file.fileName()), expected);
}

void tst_vxResultCsv::failedWriteIsReported()
{
    QSqlRecord record;
    record.append(field("text", QMetaType::QString));
    vxResultModel model;
    fill(model, record, { { "a" } });
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // This must come before the write. The text has to match Qt's warning exactly, and the test
    // also fails if the warning never appears.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!vxResultCsv::write(readOnly, model));
}

QTEST_APPLESS_MAIN(tst_vxResultCsv)
#include "tst_vxresultcsv.moc"
