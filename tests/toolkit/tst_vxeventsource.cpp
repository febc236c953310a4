/*
 * Runs the event log functions against a temporary folder and checks the files they leave behind.
 * Registering a source writes a ".sources" record, and the report calls then append tab-separated
 * lines to a log that lines() reads back. The source name registered last is remembered between
 * calls, so the test functions share that state and depend on their order. Most of them therefore
 * register a name or clear the log before they report and look at the result.
 */
#include <sys/stat.h>

#include <QtTest>

#include "vxeventsource.h"

class Tst_vxeventsource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs the slots in the order declared here. This one has to stay ahead of every test
    // that registers a source, because the remembered name lasts as long as the process.
    void nothingBeforeRegistration();
    void registerWritesSources();
    void reportAndClear();
    void attachedData_data();
    void attachedData();
    void keyLength_data();
    void keyLength();
    void messageFileLength();
    void secondSourceRemembered();
    void unwritableRegistration();

private:
    QStringList lines() const;
    // The log is named after the first argument of registerEventSource(), which is "Bexmoor"
    // wherever a test reads the log.
    QString logFile() const { return _folder + QStringLiteral("Bexmoor.log"); }

    QTemporaryDir _dir;
    // Ends with a slash, so file names are appended to it directly.
    QString _folder;
};

void Tst_vxeventsource::initTestCase()
{
    QVERIFY(_dir.isValid());
    // Must be set before the first call into the event log, or the files would land in the real
    // user's data folder. The value holds for the whole process.
    qputenv("XDG_DATA_HOME", QFile::encodeName(_dir.filePath(QStringLiteral("data"))));
    _folder = _dir.filePath(QStringLiteral("data/Bexmoor/Corvelle/6/eventlog/"));
}

// Gives one entry for each record. A log that cannot be opened gives an empty list, just as an
// empty log does, so a test that must tell the two apart also checks that the file exists.
// Skipping empty parts drops the piece after the closing newline.
QStringList Tst_vxeventsource::lines() const
{
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Without a registered source both calls must do nothing. The missing folder proves it: had either
// call written a log, the folder would be there.
void Tst_vxeventsource::nothingBeforeRegistration()
{
    reportEventError(1, QStringLiteral("lost"));
    clearEventLog();
    QVERIFY(!QFileInfo::exists(_folder));
}

void Tst_vxeventsource::registerWritesSources()
{
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"),
                                QStringLiteral("/opt/corvelle/wq_msg.dll"), 3));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(_folder).constData(), &st), 0);
    // The mask strips the file type bits from st_mode, leaving the permissions. 0700 gives access
    // to the owner alone.
    QCOMPARE(int(st.st_mode & 0777), 0700);

    QFile sources(_folder + QStringLiteral("Bexmoor.sources"));
    QVERIFY(sources.open(QIODevice::ReadOnly));
    // The record is compared byte for byte. The one message file is written under two keys, the
    // last argument becomes CategoryCount, and TypesSupported is 7 although the call passes
    // nothing for it.
    QCOMPARE(sources.readAll(), QByteArray("[Corvelle 6.0]\n"
                                           "EventMessageFile=/opt/corvelle/wq_msg.dll\n"
                                           "TypesSupported=7\n"
                                           "CategoryMessageFile=/opt/corvelle/wq_msg.dll\n"
                                           "CategoryCount=3\n"));
    sources.close();

    // Every start registers again: the same registration leaves the file
    // alone (a rewrite would be a new file), a changed one replaces it.
    const auto inode = [&] {
        // A failed stat gives 0. That is why the first result is checked against 0 below: two
        // failures would otherwise compare as equal and look like an untouched file.
        struct stat file {};
        return ::stat(QFile::encodeName(sources.fileName()).constData(), &file) == 0 ? file.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    QVERIFY(first != 0);
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"),
                                QStringLiteral("/opt/corvelle/wq_msg.dll"), 3));
    QCOMPARE(inode(), first);
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"),
                                QStringLiteral("/opt/corvelle/wq_msg.dll"), 4));
    // Opened anew, since a handle kept from before the replacement would still read the old file.
    QVERIFY(sources.open(QIODevice::ReadOnly));
    QVERIFY(sources.readAll().endsWith("CategoryCount=4\n"));
    sources.close();
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"),
                                QStringLiteral("/opt/corvelle/wq_msg.dll"), 3));
}

// Uses the name "Corvelle 6.0" that registerWritesSources() left remembered.
void Tst_vxeventsource::reportAndClear()
{
    clearEventLog();
    reportEventInformation(2, QStringLiteral("Trovik version: 6.0.1"));
    // A raw tab or newline would split the record into extra fields or lines, so they are written
    // as \t and \n, and the backslash is doubled to keep the text unambiguous.
    reportEventWarning(1, QStringLiteral("two\tcolumns\nand a line\\break"));
    // Percent signs must come through unchanged, which shows that the text is not used as a
    // format.
    reportEventError(1, QStringLiteral("100% %s %n"));
    // The arguments are type, category and id. Type 8 has no name in the log and appears as a
    // number, and category 7 is accepted although 3 categories were registered.
    reportEvent(8, 7, 0x1234, QStringLiteral("audit"));

    const QStringList got = lines();
    QCOMPARE(got.size(), 4);
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    // The fields after the time stamp: type, id, category, source, text. The top two bits of the
    // id are 1, 2 and 3 for information, warning and error.
    const QList<QStringList> expected{
        {"Information", "0x40000001", "2", "Corvelle 6.0", "Trovik version: 6.0.1"},
        {"Warning", "0x80000002", "1", "Corvelle 6.0", "two\\tcolumns\\nand a line\\\\break"},
        {"Error", "0xC0000003", "1", "Corvelle 6.0", "100% %s %n"},
        {"8", "0x00001234", "7", "Corvelle 6.0", "audit"},
    };
    for (int i = 0; i < got.size(); ++i) {
        QStringList fields = got.at(i).split(QLatin1Char('\t'));
        QVERIFY2(stamp.match(fields.takeFirst()).hasMatch(), qPrintable(got.at(i)));
        QCOMPARE(fields, expected.at(i));
    }

    // Clearing empties the log but keeps the file.
    clearEventLog();
    QVERIFY(QFileInfo::exists(logFile()));
    QCOMPARE(QFileInfo(logFile()).size(), 0);
    reportEventInformation(1, QStringLiteral("after clearing"));
    QCOMPARE(lines().size(), 1);
}

void Tst_vxeventsource::attachedData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("bytes"); // -1: nothing attached

    QTest::newRow("null") << QString() << -1;
    // An empty string attaches zero bytes, which still adds a field to the record; a null string
    // adds none.
    QTest::newRow("empty") << QString(QLatin1String("")) << 0;
    // Two bytes per UTF-16 unit: 259 characters make 518 bytes. One character more and the data is
    // dropped whole, not shortened.
    QTest::newRow("259 characters") << QString(259, QLatin1Char('d')) << 518;
    QTest::newRow("260 characters") << QString(260, QLatin1Char('d')) << -1;
    QTest::newRow("non-Latin") << QStringLiteral("é€") << 4;
}

void Tst_vxeventsource::attachedData()
{
    QFETCH(QString, data);
    QFETCH(int, bytes);

    const QByteArray attached = eventData(data);
    // isNull() separates "nothing attached" from "zero bytes attached"; the size is 0 for both.
    QCOMPARE(attached.isNull(), bytes < 0);
    QCOMPARE(int(attached.size()), qMax(bytes, 0));
    if (!data.isEmpty() && bytes > 0) // UTF-16, low byte first
        QCOMPARE(attached, QByteArray(reinterpret_cast<const char *>(data.utf16()), data.size() * 2));

    clearEventLog();
    reportEventInformation(1, QStringLiteral("with data"), data);
    const QStringList got = lines();
    QCOMPARE(got.size(), 1);
    const QStringList fields = got.first().split(QLatin1Char('\t'));
    if (bytes < 0) {
        QCOMPARE(fields.size(), 6);
    } else {
        // The data is a seventh field in hex, so 4 bytes give 8 digits. For zero bytes the record
        // ends in a tab, and split() keeps the empty field after it.
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.last(), QString::fromLatin1(attached.toHex()));
    }
}

void Tst_vxeventsource::keyLength_data()
{
    QTest::addColumn<int>("sourceLength");
    QTest::addColumn<bool>("registered");
    // "SYSTEM\CurrentControlSet\Services\EventLog\" is 43 characters; with
    // "Bexmoor\" the key fits its 260-character buffer up to a 208-character source.
    QTest::newRow("fits") << 208 << true;
    QTest::newRow("one too long") << 209 << false;
}

void Tst_vxeventsource::keyLength()
{
    QFETCH(int, sourceLength);
    QFETCH(bool, registered);

    // Puts a known name back first, because the row before may have left its long source name
    // remembered.
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Corvelle 6.0"), QStringLiteral("m.dll"), 3));
    const QString source(sourceLength, QLatin1Char('s'));
    QCOMPARE(registerEventSource(QStringLiteral("Bexmoor"), source, QStringLiteral("m.dll"), 3), registered);

    // A key that does not fit leaves the earlier names remembered.
    clearEventLog();
    reportEventInformation(1, QStringLiteral("who"));
    QCOMPARE(lines().first().split(QLatin1Char('\t')).at(4), registered ? source : QStringLiteral("Corvelle 6.0"));
}

void Tst_vxeventsource::messageFileLength()
{
    const QString sources = _folder + QStringLiteral("Bexmoor.sources");
    // 259 characters is the longest message file name accepted.
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("A"), QString(259, QLatin1Char('m')), 1));
    QFile file(sources);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(before.contains("[A]\nEventMessageFile=" + QByteArray(259, 'm')));

    // Too long or null: false after the "key" was made, names remembered, nothing recorded.
    QVERIFY(!registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("B"), QString(260, QLatin1Char('m')), 1));
    clearEventLog();
    reportEventInformation(1, QStringLiteral("who"));
    QCOMPARE(lines().first().split(QLatin1Char('\t')).at(4), QStringLiteral("B"));
    QVERIFY(!registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("C"), QString(), 1));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Neither refused call may have touched the record, so it must equal the copy taken before
    // them.
    QCOMPARE(file.readAll(), before);
}

void Tst_vxeventsource::secondSourceRemembered()
{
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("First"), QStringLiteral("one.dll"), 1));
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Second"), QStringLiteral("two.dll"), 2));
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("First"), QStringLiteral("three.dll"), 4));
    // Repeats an unchanged registration. It must still make "Second" the current name, although
    // "First" was registered in between.
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Second"), QStringLiteral("two.dll"), 2));
    clearEventLog();
    reportEventWarning(1, QStringLiteral("who"));
    QCOMPARE(lines().first().split(QLatin1Char('\t')).at(4), QStringLiteral("Second"));

    // Each source keeps one section, the latest registration's.
    QFile file(_folder + QStringLiteral("Bexmoor.sources"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QCOMPARE(text.count(QStringLiteral("[First]\n")), 1);
    QCOMPARE(text.count(QStringLiteral("[Second]\n")), 1);
    QVERIFY(text.contains(QStringLiteral("[First]\nEventMessageFile=three.dll\nTypesSupported=7\n"
                                         "CategoryMessageFile=three.dll\nCategoryCount=4\n")));
    QVERIFY(!text.contains(QStringLiteral("one.dll")));
}

void Tst_vxeventsource::unwritableRegistration()
{
    QVERIFY(registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("Kept"), QStringLiteral("m.dll"), 3));
    // Names that cannot be a file name or a line of the record.
    QVERIFY(!registerEventSource(QStringLiteral("../x"), QStringLiteral("S"), QStringLiteral("m.dll"), 3));
    QVERIFY(!registerEventSource(QStringLiteral(".."), QStringLiteral("S"), QStringLiteral("m.dll"), 3));
    QVERIFY(!registerEventSource(QString(), QStringLiteral("S"), QStringLiteral("m.dll"), 3));
    QVERIFY(!registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("a\nb"), QStringLiteral("m.dll"), 3));
    // Unlike a message file name that is too long, a refused log or source name leaves the
    // remembered name as it was.
    clearEventLog();
    reportEventInformation(1, QStringLiteral("who"));
    QCOMPARE(lines().first().split(QLatin1Char('\t')).at(4), QStringLiteral("Kept"));

    // The record cannot be written: a folder stands where the .sources file goes.
    QVERIFY(QDir().mkpath(_folder + QStringLiteral("Blocked.sources")));
    QVERIFY(!registerEventSource(QStringLiteral("Blocked"), QStringLiteral("S"), QStringLiteral("m.dll"), 3));

    // The event log folder cannot be made: a file stands in its place.
    const QString otherData = _dir.filePath(QStringLiteral("other"));
    // Creates the parents down to "6", so that the last step, the eventlog folder, is the one that
    // fails.
    QVERIFY(QDir().mkpath(otherData + QStringLiteral("/Bexmoor/Corvelle/6")));
    QFile blocker(otherData + QStringLiteral("/Bexmoor/Corvelle/6/eventlog"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(otherData));
    QVERIFY(!registerEventSource(QStringLiteral("Bexmoor"), QStringLiteral("S"), QStringLiteral("m.dll"), 3));
    qputenv("XDG_DATA_HOME", QFile::encodeName(_dir.filePath(QStringLiteral("data"))));
}

QTEST_GUILESS_MAIN(Tst_vxeventsource)
#include "tst_vxeventsource.moc"
