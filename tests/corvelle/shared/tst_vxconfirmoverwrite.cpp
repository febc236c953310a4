/*
 * Checks the two questions asked before a file name is taken over: after a Yes, confirmOverwrite()
 * removes the old file, while confirmReplace() leaves it in place. init() installs a responder
 * that stores each box in _asked and takes its answer from the front of _answers. A test therefore
 * queues its answers before the call and examines the boxes after it.
 */
#include <QtTest>

#include "vxconfirmoverwrite.h"
#include "vxmessagebox.h"

// Every box goes through the message-box helper; the responder answers it and
// keeps what was asked.
class Tst_vxconfirmoverwrite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingFileAsksNothing();
    void question_data();
    void question();
    void accessDenied();
    void removalFails();
    void replaceKeepsTheFile();

private:
    QString makeFile(const QString &name);

    QTemporaryDir _dir;
    QList<vxMessageRequest> _asked;
    QList<int> _answers;
};

// Returns an empty path if the file could not be written, which callers can check before they go
// on.
QString Tst_vxconfirmoverwrite::makeFile(const QString &name)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    // Opening for writing empties an existing file, so rows may reuse a name that an earlier row
    // left in the shared folder.
    if (!file.open(QIODevice::WriteOnly) || file.write("old") != 3)
        return QString();
    return path;
}

void Tst_vxconfirmoverwrite::init()
{
    _asked.clear();
    _answers.clear();
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _asked << request;
        // With no answer queued the first button is taken, which is enough for the boxes that only
        // have OK.
        return _answers.isEmpty() ? 0 : _answers.takeFirst();
    });
}

void Tst_vxconfirmoverwrite::cleanup()
{
    vxMessageBox::setResponder(nullptr);
}

void Tst_vxconfirmoverwrite::missingFileAsksNothing()
{
    QVERIFY(confirmOverwrite(_dir.filePath("nothing-here.cvl")));
    QVERIFY(_asked.isEmpty());
}

void Tst_vxconfirmoverwrite::question_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("shownName");

    // The name shown is cut at the first dot, not the last: "Rankings.2008.cvl" appears as
    // "Rankings".
    QTest::newRow("Yes removes the file") << "Rankings.2008.cvl" << 0 << true << "Rankings";
    QTest::newRow("No keeps it") << "Rankings.cvl" << 1 << false << "Rankings";
    // Closing the box gives -1, which must count as No and not as agreement.
    QTest::newRow("closed without a choice keeps it") << "Rankings.cvl" << -1 << false << "Rankings";
    // The extension is cut off and the rest, "<b>x<i>", is escaped, because the question itself is
    // rich text.
    QTest::newRow("markup in the name is shown as text")
        << "<b>x<i>.ect" << 1 << false << "&lt;b&gt;x&lt;i&gt;";
}

void Tst_vxconfirmoverwrite::question()
{
    QFETCH(QString, fileName);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QString, shownName);

    const QString path = makeFile(fileName);
    QVERIFY(!path.isEmpty());
    _answers << answer;
    QCOMPARE(confirmOverwrite(path), result);
    // A true result means that the old file is already gone, so the file exists exactly when the
    // result is false.
    QCOMPARE(QFile::exists(path), !result);

    QCOMPARE(_asked.size(), 1);
    const vxMessageRequest &box = _asked.first();
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.caption, QStringLiteral("File Already Exists"));
    QCOMPARE(box.text,
        QStringLiteral("<nobr>A file named '%1' already exists.</nobr><br><br>"
                       "<nobr>Would you like to overwrite it?</nobr>")
            .arg(shownName));
    QCOMPARE(box.buttons, (QStringList { "&Yes", "&No" }));
    QCOMPARE(box.defaultButton, 0);
    QCOMPARE(box.escapeButton, 1);
    QVERIFY(box.beep);
}

void Tst_vxconfirmoverwrite::accessDenied()
{
    // A read-only file; root may write anything it can chmod, so fall back on a
    // kernel file that nobody may write.
    QString path = makeFile("readonly.cvl");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    if (QFileInfo(path).isWritable())
        path = QStringLiteral("/proc/sys/kernel/version");
    const QFileInfo info(path);
    // Without /proc the fallback file does not exist, and the case can't be set up.
    if (!info.exists() || info.isWritable())
        QSKIP("no file here that this user may not write");

    QVERIFY(!confirmOverwrite(path));
    QVERIFY(QFile::exists(path));
    // The permission is checked before the question is put, so the refusal is the only box.
    QCOMPARE(_asked.size(), 1);
    QCOMPARE(_asked.first().caption, QStringLiteral("Access Denied"));
    QCOMPARE(_asked.first().text,
        QStringLiteral(
            "<nobr>Your User account does not have the permissions to overwrite this file.</nobr>"));
    QCOMPARE(_asked.first().buttons, QStringList { "OK" });
    QVERIFY(_asked.first().beep);
}

void Tst_vxconfirmoverwrite::removalFails()
{
    // A folder of the chosen name exists: the question comes, then the removal fails.
    const QString path = _dir.filePath("Report.2009.html");
    // Removing a folder as if it were a file fails for root too, where permission bits would not
    // stop the removal.
    QVERIFY(QDir().mkpath(path));
    // This Yes is for the question; the failure box that follows finds the queue empty and gets 0.
    _answers << 0;
    QVERIFY(!confirmOverwrite(path));
    QVERIFY(QFileInfo(path).isDir());

    QCOMPARE(_asked.size(), 2);
    QCOMPARE(_asked.at(0).caption, QStringLiteral("File Already Exists"));
    QCOMPARE(_asked.at(1).caption, QStringLiteral("Overwrite Failed"));
    QCOMPARE(
        _asked.at(1).text, QStringLiteral("<nobr>Failed removing file 'Report'. It may be in use.<nobr>"));
    QCOMPARE(_asked.at(1).buttons, QStringList { "OK" });
    QVERIFY(_asked.at(1).beep);
}

// For a writer that replaces the file atomically: the same question, and
// the old file stays until the new one is complete.
void Tst_vxconfirmoverwrite::replaceKeepsTheFile()
{
    QVERIFY(confirmReplace(_dir.filePath("nothing-here.csv")));
    QVERIFY(_asked.isEmpty());
    const QString path = makeFile(QStringLiteral("Results.csv"));
    QVERIFY(!path.isEmpty());
    // One answer for each of the two calls below: Yes, then No. The file must survive both.
    _answers << 0 << 1;
    QVERIFY(confirmReplace(path));
    QVERIFY(QFile::exists(path));
    QVERIFY(!confirmReplace(path));
    QVERIFY(QFile::exists(path));
    // Two boxes for three calls, as the missing file asked nothing.
    QCOMPARE(_asked.size(), 2);
    QCOMPARE(_asked.first().caption, QStringLiteral("File Already Exists"));
}

QTEST_MAIN(Tst_vxconfirmoverwrite)
#include "tst_vxconfirmoverwrite.moc"
