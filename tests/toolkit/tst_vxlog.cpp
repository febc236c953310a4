/*
 * Writes through log objects and checks what reached the disk: which tags a filter lets through,
 * the exact bytes of a line, appending by a later object, and whole lines from two threads at
 * once. The last tests name files that can't be opened or written, and check that nothing is
 * created and that the failure callback runs once. Log files lie in one temporary folder shared by
 * the tests, and logs append, so each test and each data row uses a file name of its own.
 */
#include <thread>

#include <QtTest>

#include "vxlog.h"

class Tst_vxlog : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void lineFormat();
    void appendsAcrossObjects();
    void threadsWriteWholeLines();
    void unopenableFile();
    void failureToldOnce_data();
    void failureToldOnce();

private:
    QStringList readLines(const QString &path);
    QTemporaryDir _dir;
};

// Skipping empty parts drops the piece after the last line end: "one\ntwo\n" gives two entries,
// not three. Blank lines go uncounted too. A file that can't be opened gives an empty list, just
// like an empty file.
QStringList Tst_vxlog::readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Tst_vxlog::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("written");

    // Null and empty filters are separate cases: null lets any tag through, while the empty
    // filter's rows expect tagged lines to be dropped.
    const QString null;
    QTest::newRow("null filter, tagged") << null << true << "anything" << true;
    QTest::newRow("null filter, untagged") << null << false << QString() << true;
    // The tag is looked for inside the filter, not the other way round: "b" lies in "abc" and
    // passes, "abcd" doesn't. Case counts. Untagged lines pass whatever the filter is.
    QTest::newRow("abc, tag b (substring)") << "abc" << true << "b" << true;
    QTest::newRow("abc, tag abc") << "abc" << true << "abc" << true;
    QTest::newRow("abc, tag abcd") << "abc" << true << "abcd" << false;
    QTest::newRow("abc, tag B (case)") << "abc" << true << "B" << false;
    QTest::newRow("abc, empty tag") << "abc" << true << "" << true;
    QTest::newRow("abc, untagged") << "abc" << false << QString() << true;
    QTest::newRow("empty filter, tag a") << "" << true << "a" << false;
    QTest::newRow("empty filter, empty tag") << "" << true << "" << false;
    QTest::newRow("empty filter, untagged") << "" << false << QString() << true;
    QTest::newRow("several tags in one filter") << "http,parse" << true << "parse" << true;
}

void Tst_vxlog::filter()
{
    QFETCH(QString, filter);
    QFETCH(bool, tagged);
    QFETCH(QString, tag);
    QFETCH(bool, written);

    // The row's name goes into the file name; with one file for all rows, lines of earlier rows
    // would be counted too.
    const QString path = _dir.filePath(QStringLiteral("filter-%1.log").arg(QTest::currentDataTag()));
    {
        vxEventLog log(path, filter);
        if (tagged)
            log.write(tag, QStringLiteral("message"));
        else
            log.write(QStringLiteral("message"));
    }
    // Zero lines also holds if no file was made, since readLines() then gives an empty list.
    QCOMPARE(readLines(path).size(), written ? 1 : 0);
}

void Tst_vxlog::lineFormat()
{
    const QString path = _dir.filePath(QStringLiteral("format.log"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    {
        vxEventLog log(path);
        log.write(QStringLiteral("tag"), QStringLiteral("grüne Wiese : 100%"));
    }
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith(QByteArray(" : grüne Wiese : 100%\n")));
    // The tag serves the filter and is not written; neither stamp nor message holds these letters.
    QVERIFY(!bytes.contains("tag"));
    const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d) : "));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(bytes));
    QVERIFY(m.hasMatch());
    const QDateTime stamp = QDateTime::fromString(m.captured(1), Qt::ISODate);
    // The stamp has whole seconds, so the lower bound loses its fraction: 12:00:04.700 becomes
    // 12:00:04.000. With no offset in the text, Qt::ISODate reads local time, which is what
    // currentDateTime() gives.
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);
}

void Tst_vxlog::appendsAcrossObjects()
{
    const QString path = _dir.filePath(QStringLiteral("append.log"));
    {
        vxEventLog first(path);
        first.write(QStringLiteral("one"));
    }
    {
        vxEventLog second(path);
        second.write(QStringLiteral("two"));
        // Written lines are on disk at once, before the log is closed.
        QCOMPARE(readLines(path).size(), 2);
    }
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QLatin1String(" : one")));
    QVERIFY(lines.at(1).endsWith(QLatin1String(" : two")));
}

void Tst_vxlog::threadsWriteWholeLines()
{
    const QString path = _dir.filePath(QStringLiteral("threads.log"));
    {
        vxEventLog log(path, QStringLiteral("t"));
        const QString payload(200, QLatin1Char('x'));
        auto writer = [&](const QString &name, bool tagged) {
            for (int i = 0; i < 1000; ++i) {
                const QString message = QStringLiteral("%1 %2 %3").arg(name).arg(i).arg(payload);
                if (tagged)
                    log.write(QStringLiteral("t"), message);
                else
                    log.write(message);
            }
        };
        std::thread a(writer, QStringLiteral("A"), true);
        std::thread b(writer, QStringLiteral("B"), false);
        a.join();
        b.join();
    }
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2000);
    // Two writes running into each other would break the run of exactly 200 x, or the line's start
    // or end.
    const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d : [AB] \\d+ x{200}$"));
    int a = 0;
    for (const QString &line : lines) {
        QVERIFY2(re.match(line).hasMatch(), qPrintable(line));
        if (line.contains(QLatin1String(" : A ")))
            ++a;
    }
    QCOMPARE(a, 1000);
}

void Tst_vxlog::unopenableFile()
{
    const QString path = _dir.filePath(QStringLiteral("missing/folder/x.log"));
    vxEventLog log(path);
    log.write(QStringLiteral("lost"));
    log.write(QStringLiteral("tag"), QStringLiteral("lost"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFileInfo::exists(_dir.filePath(QStringLiteral("missing"))));

    vxNullLog null;
    vxLog *asBase = &null;
    asBase->write(QStringLiteral("nothing"));
}

void Tst_vxlog::failureToldOnce_data()
{
    QTest::addColumn<QString>("path"); // relative: in the test's folder
    QTest::addColumn<QString>("why"); // empty: nothing to tell
    QTest::newRow("a file that takes every line") << "kept.log"
                                                  << "";
    QTest::newRow("no log named") << ""
                                  << "";
    // Opening /dev/full on Linux succeeds and writing to it fails, so this row meets the error at
    // a write; the missing folder meets it at the open.
    QTest::newRow("a device that takes no line") << "/dev/full"
                                                 << "No space left on device";
    QTest::newRow("a folder that is missing") << "missing/x.log"
                                              << "No such file or directory";
}

// The owner learns once, with the system's reason, that the log it named is
// not kept: however many lines are lost, and from however many threads.
void Tst_vxlog::failureToldOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        path = _dir.filePath(path);
    // Declared before the log so that they outlive it: the callback refers to both and may run on
    // either writer's thread, hence the lock.
    QStringList told;
    QMutex toldLock;
    {
        vxEventLog log(path, QString(), vxEventLog::File::Named, [&](const QString &reason) {
            QMutexLocker locker(&toldLock);
            told << reason;
        });
        auto writer = [&log] {
            for (int i = 0; i < 200; ++i)
                log.write(QStringLiteral("line %1").arg(i));
        };
        std::thread a(writer);
        std::thread b(writer);
        a.join();
        b.join();
    }
    // Comparing the whole list makes a second report fail as much as a wrong reason.
    QCOMPARE(told, why.isEmpty() ? QStringList() : QStringList { why });
    if (why.isEmpty() && !path.isEmpty())
        QCOMPARE(readLines(path).size(), 400);
}

QTEST_APPLESS_MAIN(Tst_vxlog)
#include "tst_vxlog.moc"
