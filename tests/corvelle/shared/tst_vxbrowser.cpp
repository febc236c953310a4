/*
 * Checks how the BROWSER variable becomes a command, how that command is started for an address
 * and how the link in a label is followed. The tests put a command line in the global
 * browserCommand, directly or through readBrowserCommand(), and call the opener. The stub then
 * writes its arguments to a file, which arguments() waits for and returns. init() removes that
 * file before each row, so a row can't read what the row before it left.
 */
#include <QtTest>

#include <QLabel>

#include <memory>

#include "vxbrowser.h"
#include "vxfolders.h"

// The browser is a stub script that writes each of its arguments on a line of
// its own into the file named by $STUB_OUT.
class Tst_vxbrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readCommand_data();
    void readCommand();
    void openUrl_data();
    void openUrl();
    void noCommand();
    void onlyWebAddresses_data();
    void onlyWebAddresses();
    void labelLink_data();
    void labelLink();

private:
    QStringList arguments();

    QTemporaryDir _dir;
    std::unique_ptr<vxFolders> _folders;
    QString _stub;
    QString _out;
};

void Tst_vxbrowser::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    _stub = _dir.filePath("stub-browser");
    _out = _dir.filePath("argv.txt");
    QFile script(_stub);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The list is written under a temporary name and then moved into place, because arguments()
    // reads the file as soon as it exists and could otherwise find only half of it.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$STUB_OUT.tmp\"\n"
                 "mv \"$STUB_OUT.tmp\" \"$STUB_OUT\"\n");
    script.close();
    // A newly created file has no execute permission, and the stub must be started as a program.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("STUB_OUT", _out.toLocal8Bit());
}

void Tst_vxbrowser::init()
{
    QFile::remove(_out);
}

QStringList Tst_vxbrowser::arguments()
{
    // The browser runs as a process of its own, so its output is polled for, up to 5 seconds. The
    // marker tells a browser that never ran from one that ran without arguments.
    if (!QTest::qWaitFor([this] { return QFile::exists(_out); }, 5000))
        return { QStringLiteral("<browser never ran>") };
    QFile file(_out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last newline leaves an empty piece: "--x\n" splits into "--x" and "", and only the first
    // is kept. An empty argument would be dropped the same way.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Tst_vxbrowser::readCommand_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("command");

    // A null array makes readCommand() unset the variable, while the empty one in the next row
    // sets it to nothing. Both must give the default command.
    QTest::newRow("unset") << QByteArray() << "xdg-open %1";
    QTest::newRow("empty") << QByteArray("") << "xdg-open %1";
    QTest::newRow("plain program") << QByteArray("firefox") << "firefox";
    // The empty entry before the first colon is skipped, so the command is the second entry, and
    // the third is ignored.
    QTest::newRow("first of a list") << QByteArray(":lynx -dump:w3m") << "lynx -dump";
    QTest::newRow("%s stands for the page") << QByteArray("chromium --app=%s") << "chromium --app=%1";
}

void Tst_vxbrowser::readCommand()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, command);

    const QByteArray saved = qgetenv("BROWSER");
    if (environment.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", environment);
    readBrowserCommand();
    // This comes before the comparison because a failing QCOMPARE returns at once and would leave
    // the row's value in the environment.
    qputenv("BROWSER", saved);
    QCOMPARE(browserCommand, command);
}

void Tst_vxbrowser::openUrl_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("appended after one blank")
        << "STUB --new-tab"
        << "http://www.example.com/" << QStringList { "--new-tab", "http://www.example.com/" };
    QTest::newRow("in place of %1") << "STUB --url=%1 --x"
                                    << "https://www.example.com/a"
                                    << QStringList { "--url=https://www.example.com/a", "--x" };
    // Only the blanks and the double quotes are encoded. The characters a shell would act on
    // arrive unchanged within the single argument.
    QTest::newRow("blanks and quotes encoded, one argument")
        << "STUB"
        << "http://host/support/?full_name=A \"B\"; rm -rf x&email_address=$(id)"
        << QStringList { "http://host/support/?full_name=A%20%22B%22;%20rm%20-rf%20x&email_address=$(id)" };
    // The quotes group the words of the command and are not passed on, so a program path may
    // contain blanks.
    QTest::newRow("quoted program path") << "\"STUB\" \"%1\""
                                         << "http://h/a b" << QStringList { "http://h/a%20b" };
    QTest::newRow("scheme in capitals") << "STUB"
                                        << "HTTPS://Example.com/" << QStringList { "HTTPS://Example.com/" };
}

void Tst_vxbrowser::openUrl()
{
    QFETCH(QString, command);
    QFETCH(QString, url);
    QFETCH(QStringList, expected);

    // The rows write STUB for the script's path, which depends on the temporary folder.
    browserCommand = command.replace(QLatin1String("STUB"), _stub);
    // The leading colons pick the free function; a plain openUrl here would name this test slot.
    QVERIFY(::openUrl(url));
    QCOMPARE(arguments(), expected);
}

void Tst_vxbrowser::noCommand()
{
    browserCommand = QString();
    QVERIFY(!::openUrl("http://www.example.com"));
    // A command that can't be started must be reported as false too, just like the empty one
    // above.
    browserCommand = _dir.filePath("no-such-browser") + " %1";
    QVERIFY(!::openUrl("http://www.example.com"));
}

void Tst_vxbrowser::onlyWebAddresses_data()
{
    QTest::addColumn<QString>("address"); // CACHE: the cache folder's path
    QTest::addColumn<bool>("opened");

    // Engine packs are downloaded: their addresses may name anything a
    // desktop handler would act on.
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("local path") << "/usr/bin/xterm" << false;
    QTest::newRow("option-like") << "--help" << false;
    QTest::newRow("network share") << "smb://host/share" << false;
    QTest::newRow("ftp") << "ftp://host/file" << false;
    QTest::newRow("no scheme") << "www.example.com" << false;
    QTest::newRow("no host") << "http:///path" << false;
    // CACHE starts with a slash, so this names the existing page but with the host "host", and the
    // host alone must be enough to refuse it.
    QTest::newRow("file URL with a host") << "file://hostCACHE/page.html" << false;
    // The text starts with the cache folder, but the resolved path lies outside it, so comparing
    // the raw beginning would not be enough.
    QTest::newRow("outside the data folder through ..") << "file://CACHE/../../../../etc/passwd" << false;
    QTest::newRow("https") << "https://www.example.com/x?y=1" << true;
    QTest::newRow("blanks around") << "  http://www.example.com/  " << true;
    // The pages the program saved for the browser.
    QTest::newRow("a page the program saved") << "file://CACHE/page.html" << true;
}

void Tst_vxbrowser::onlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);

    // The canonical path has its symbolic links resolved, and it is empty when the folder does not
    // exist.
    const QString cache = QFileInfo(_folders->cachePath()).canonicalFilePath();
    QVERIFY(!cache.isEmpty());
    QFile page(cache + QStringLiteral("/page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    address.replace(QLatin1String("CACHE"), cache);

    browserCommand = _stub;
    // The expected warning has to be registered before the call. QtTest fails the row if it never
    // comes, so a refusal must also be logged.
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not opened in the browser")));
    QCOMPARE(::openUrl(address), opened);
    if (opened) {
        QCOMPARE(arguments(), QStringList { address.trimmed() });
    } else {
        // There is no event to wait for after a refusal, so a stub started by mistake gets 200 ms
        // to show itself.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(_out));
    }
}

void Tst_vxbrowser::labelLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");

    QTest::newRow("plain") << "<a href=\"http://www.example.com/a\">site</a>"
                           << "http://www.example.com/a";
    QTest::newRow("capitals") << "Visit <A HREF=\"http://www.example.com/b\">us</A>"
                              << "http://www.example.com/b";
    QTest::newRow("blanks around =") << "<a href = \"http://www.example.com/c\">c</a>"
                                     << "http://www.example.com/c";
    QTest::newRow("first of two") << "<a href=\"http://one/\">1</a> <a href=\"http://two/\">2</a>"
                                  << "http://one/";
    // An empty target means that openLabelLink() must return false.
    QTest::newRow("no link") << "no link here"
                             << "";
    QTest::newRow("unterminated") << "<a href=\"www.example.com"
                                  << "";
}

void Tst_vxbrowser::labelLink()
{
    QFETCH(QString, text);
    QFETCH(QString, target);

    browserCommand = _stub;
    QLabel label(text);
    QCOMPARE(openLabelLink(&label), !target.isEmpty());
    if (!target.isEmpty())
        QCOMPARE(arguments(), QStringList { target });

    // A widget that is no label, or no widget at all, gives false.
    QWidget notALabel;
    QVERIFY(!openLabelLink(&notALabel));
    QVERIFY(!openLabelLink(nullptr));
}

QTEST_MAIN(Tst_vxbrowser)
#include "tst_vxbrowser.moc"
