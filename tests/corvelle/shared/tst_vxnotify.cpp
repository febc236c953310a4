/*
 * Checks how a notify action, given as named parameters, becomes a mail sent by the external
 * sendemail program. notifyMail() merges the parameters with the e-mail preferences and
 * mailerArguments() turns the result into a command line, which one test compares row by row. The
 * other tests go through notifyByEmail(), which starts the program: a stub script that records its
 * arguments and input, no program at all, or the real one talking to a local SMTP sink.
 * Preferences and recorded messages are shared by the whole process, so init() sets them back
 * before each test.
 */
#include <sys/time.h>

#include <QProcess>
#include <QtTest>

#include "cvtestsmtpsink.h"
#include "vxfolders.h"
#include "vxnotify.h"
#include "vxpreferenceskeys.h"
#include "vxprocessfolder.h"
#include "vxproject.h"
#include "vxprotect.h"
#include "vxsettings.h"
#include "vxuserkeys.h"

namespace {

// Every debug, warning and other message of the process, to prove that no
// password ever reaches one.
QStringList messages;
// The handler that was active before; messages are passed on to it, so recording them does not
// take them out of the test's output.
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

using Params = QMap<QString, QString>;

// Builds the action as notifyByEmail() takes it. QMap iterates in key order, so the parameters are
// added by name, not in the order a test lists them.
aOption notifyOption(const Params &params)
{
    aOption option;
    option._Name = QStringLiteral("notify");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        option.aParams.emplace(it.key(), it.value());
    return option;
}

aParams toParams(const Params &params)
{
    return notifyOption(params).aParams;
}

// Records its standard input into $CV_STUB_OUT.in (to its end, so an input
// left open holds it), then its arguments, NUL-terminated each, into
// $CV_STUB_OUT once complete.
const char kStubMailer[] = "#!/bin/sh\n"
                           "cat > \"$CV_STUB_OUT.in\"\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$CV_STUB_OUT.part\"\n"
                           "mv \"$CV_STUB_OUT.part\" \"$CV_STUB_OUT\"\n";

// Splits at NUL, since an argument may itself hold blanks or line breaks: "a", NUL, "b", NUL gives
// "a", "b" and an empty rest, which is dropped. A missing file gives a marker that shows up in the
// failed comparison.
QStringList readArgv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<no argv file>") };
    QList<QByteArray> items = file.readAll().split('\0');
    items.removeLast(); // after the last terminator
    QStringList argv;
    for (const QByteArray &item : items)
        argv << QString::fromUtf8(item);
    return argv;
}

// The marker keeps a missing file apart from an empty one, which messageFolders() expects for a
// mailer without a login.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Writes all five values, so nothing of an earlier row stays. The password is taken in its stored
// form; callers encode it first.
void setPreferences(const QString &server, const QString &port, bool authentication, const QString &user,
    const QString &storedPassword)
{
    vxPrefKeys::emailServer.setValue(server);
    vxPrefKeys::emailPort.setValue(port);
    vxPrefKeys::emailAuthentication.setValue(authentication);
    vxPrefKeys::emailUser.setValue(user);
    vxPrefKeys::emailPassword.setValue(storedPassword);
}

// Sets access and modification time back by the given seconds. A failed QVERIFY here marks the
// test as failed but returns from this helper only.
void setAge(const QString &path, int seconds)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - seconds;
    const timeval times[2] = { { time_t(when), 0 }, { time_t(when), 0 } };
    QVERIFY(::utimes(QFile::encodeName(path).constData(), times) == 0);
}

} // namespace

class tst_vxNotify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void arguments_data();
    void arguments();
    void stubMailer();
    void messageFolders();
    void missingMailer();
    void realMailer_data();
    void realMailer();

private:
    // The stub lies beside the test program under the mailer's own name, which is where
    // notifyByEmail() picks it up.
    QString stubPath() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/sendemail"); }
    void installStub();

    std::unique_ptr<vxFolders> _folders;
    // Removed with its contents when the test object goes; holds the stub's records.
    QTemporaryDir _work;
};

void tst_vxNotify::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
    previousHandler = qInstallMessageHandler(recordMessage);
    QVERIFY(_work.isValid());
    vxUserKeys::firstName.setValue(QStringLiteral("Ada"));
    vxUserKeys::lastName.setValue(QStringLiteral("Lovelace"));
    vxUserKeys::email.setValue(QStringLiteral("ada@example.org"));
    currentProject.clear();
    currentProject.setFileDriver();
    // The file's base name, "Site Ranks", is what the project placeholder expands to in the
    // expected texts below.
    currentProject.setDatabase(_work.filePath(QStringLiteral("Site Ranks.cvl")));
}

void tst_vxNotify::init()
{
    // A password check has to see the messages of its own row alone.
    messages.clear();
    setPreferences(QString(), QStringLiteral("25"), false, QString(), QString());
}

void tst_vxNotify::cleanup()
{
    // A stub left behind would be started in place of the real program in realMailer(), and
    // missingMailer() would find a mailer.
    QFile::remove(stubPath());
}

void tst_vxNotify::installStub()
{
    QFile stub(stubPath());
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(kStubMailer);
    // Flushes the script and ends the write access before the file is run; a file still open for
    // writing may be refused by the system.
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void tst_vxNotify::arguments_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("preferences"); // server, port, authentication, user, clear password
    QTest::addColumn<QString>("messageFile");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("password"); // what the mailer reads on its standard input

    const QStringList noPrefs { "", "25", "false", "", "" };
    const QStringList prefsServer { "mail.example.org", "2525", "false", "", "" };
    const QStringList prefsLogin { "mail.example.org", "2525", "true", "prefuser", "pref secret" };
    const QStringList prefsLoginOff { "mail.example.org", "2525", "false", "prefuser", "pref secret" };
    const Params fromTo { { "from", "me@example.org" }, { "to", "you@example.org" } };
    // Adds to or overrides the two addresses: insert() replaces the value of a key already there,
    // so a row can give its own "from" or "to".
    auto with = [&fromTo](const Params &more) {
        Params p = fromTo;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            p.insert(it.key(), it.value());
        return p;
    };
    const QStringList base { "-f", "me@example.org", "-t", "you@example.org" };

    // Sender, recipient and server are written even when empty; no server and port 25 give ":25".
    QTest::newRow("nothing set") << Params() << noPrefs << QString()
                                 << QStringList { "-f", "", "-t", "", "-s", ":25" } << QString();
    QTest::newRow("preferences' server") << fromTo << prefsServer << QString()
                                         << base + QStringList { "-s", "mail.example.org:2525" } << QString();
    // The command line carries the path of the message file, not the message. The placeholders are
    // matched in either case: [[CONTACT]] gives "Ada Lovelace".
    QTest::newRow("all parts, expanded")
        << with({ { "from", "[[email]]" }, { "cc", "boss@example.org" },
               { "subject", "[[project]] for [[CONTACT]]" }, { "message", "text" } })
        << prefsServer << "/cache/x/msg.txt"
        << QStringList { "-f", "ada@example.org", "-t", "you@example.org", "-cc", "boss@example.org", "-u",
               "Site Ranks for Ada Lovelace", "-o", "message-file=/cache/x/msg.txt", "-o",
               "message-charset=utf-8", "-s", "mail.example.org:2525" }
        << QString();
    // Outside text for the mail's header: no header line of its own, no option.
    QTest::newRow("line breaks and leading dashes")
        << with({ { "to", "-you@example.org" }, { "subject", "Ranks\r\nBcc: evil@attacker.test" } })
        << prefsServer << QString()
        << QStringList { "-f", "me@example.org", "-t", " -you@example.org", "-u",
               "Ranks  Bcc: evil@attacker.test", "-s", "mail.example.org:2525" }
        << QString();
    // An empty optional value drops its option as well, so no "-cc" or "-u" stands there without
    // text.
    QTest::newRow("empty cc and subject")
        << with({ { "cc", "" }, { "subject", "" } }) << prefsServer << QString()
        << base + QStringList { "-s", "mail.example.org:2525" } << QString();
    // Server and port are taken as a pair: with the action's own server, an empty or absent port
    // becomes 25, not the preferences' 2525.
    QTest::newRow("action server, empty port")
        << with({ { "smtpserver", "smtp.local" }, { "port", "" } }) << prefsServer << QString()
        << base + QStringList { "-s", "smtp.local:25" } << QString();
    QTest::newRow("action server, no port")
        << with({ { "smtpserver", "smtp.local" } }) << prefsServer << QString()
        << base + QStringList { "-s", "smtp.local:25" } << QString();
    QTest::newRow("action server and port")
        << with({ { "smtpserver", "smtp.local" }, { "port", "587" } }) << prefsServer << QString()
        << base + QStringList { "-s", "smtp.local:587" } << QString();
    // Guards the joining of server and port: with chained arg() calls the port would also land in
    // the name, giving "smtp587.local:587".
    QTest::newRow("action server holding %2")
        << with({ { "smtpserver", "smtp%2.local" }, { "port", "587" } }) << prefsServer << QString()
        << base + QStringList { "-s", "smtp%2.local:587" } << QString();
    // The other half of the pair rule: 587 is dropped, as the action names no server for it.
    QTest::newRow("action port without server")
        << with({ { "port", "587" } }) << prefsServer << QString()
        << base + QStringList { "-s", "mail.example.org:2525" } << QString();
    // The user name appears as an argument; the password has its own column because it travels on
    // standard input.
    QTest::newRow("preferences' login")
        << fromTo << prefsLogin << QString()
        << base + QStringList { "-s", "mail.example.org:2525", "-xu", "prefuser" } << "pref secret";
    // The stored login is complete here, but the switch decides whether it is used.
    QTest::newRow("preferences' login, authentication off")
        << fromTo << prefsLoginOff << QString() << base + QStringList { "-s", "mail.example.org:2525" }
        << QString();
    // A user name without a password counts as no login, so "-xu" is left out too.
    QTest::newRow("preferences' login without password")
        << fromTo << QStringList { "mail.example.org", "2525", "true", "prefuser", "" } << QString()
        << base + QStringList { "-s", "mail.example.org:2525" } << QString();
    // Login and server are chosen apart from each other: the login is the action's, the server
    // still the preferences'.
    QTest::newRow("action login replaces preferences'")
        << with({ { "username", "act" }, { "password", "act pw" } }) << prefsLogin << QString()
        << base + QStringList { "-s", "mail.example.org:2525", "-xu", "act" } << "act pw";
    // The authentication switch governs the preferences' login alone; a complete login of the
    // action is used all the same.
    QTest::newRow("action login, authentication off")
        << with({ { "username", "act" }, { "password", "act pw" } }) << prefsLoginOff << QString()
        << base + QStringList { "-s", "mail.example.org:2525", "-xu", "act" } << "act pw";
    // Half a login is dropped whole. "act" is not paired with the stored password; both parts come
    // from the preferences.
    QTest::newRow("action user only, authentication on")
        << with({ { "username", "act" }, { "password", "" } }) << prefsLogin << QString()
        << base + QStringList { "-s", "mail.example.org:2525", "-xu", "prefuser" } << "pref secret";
    // The same fallback finds the preferences' login switched off, which leaves none.
    QTest::newRow("action user only, authentication off")
        << with({ { "username", "act" } }) << prefsLoginOff << QString()
        << base + QStringList { "-s", "mail.example.org:2525" } << QString();
    // The schedule's server and login are outside text too; the password
    // goes as it is, on the mailer's standard input, where a dash is no option.
    QTest::newRow("schedule's server and login: line breaks and leading dashes")
        << with({ { "smtpserver", "-smtp.local\r\nBcc" }, { "port", "587" }, { "username", "-act\nuser" },
               { "password", "-act pw" } })
        << prefsLogin << QString()
        << base + QStringList { "-s", " -smtp.local  Bcc:587", "-xu", " -act user" } << "-act pw";
}

void tst_vxNotify::arguments()
{
    QFETCH(Params, params);
    QFETCH(QStringList, preferences);
    QFETCH(QString, messageFile);
    QFETCH(QStringList, expected);
    QFETCH(QString, password);
    // The rows give the password in clear, so it is protected here to look as it does when stored.
    setPreferences(preferences.at(0), preferences.at(1), preferences.at(2) == QLatin1String("true"),
        preferences.at(3), vxProtect::protect(preferences.at(4)));
    const vxMail mail = notifyMail(toParams(params), messageFile);
    // Outside text is harmless to the line's layout by now: CR and LF have each become a blank,
    // and a leading dash has a blank before it, so "-act\nuser" is " -act user".
    QCOMPARE(mailerArguments(mail), expected);
    // The password counts where a login is expected; other rows leave that column empty and it is
    // not compared.
    if (expected.contains(QStringLiteral("-xu")))
        QCOMPARE(mail.password, password);
}

void tst_vxNotify::stubMailer()
{
    installStub();
    const QString argvFile = _work.filePath(QStringLiteral("argv"));
    // The mailer inherits the environment, so this has to be set before it is started.
    qputenv("CV_STUB_OUT", QFile::encodeName(argvFile));
    // A password stored by an earlier release: plain Base64.
    const QString password = QStringLiteral("s3cr\u00e9t pass");
    // Stored without vxProtect::protect(), to show that the plain form is still read. The accented
    // letter checks that its bytes are taken as UTF-8.
    setPreferences(QStringLiteral("127.0.0.1"), QStringLiteral("2525"), true, QStringLiteral("mailer"),
        QString::fromLatin1(password.toUtf8().toBase64()));

    const QString message
        = QStringLiteral("Dear [[first_name]],\r\nthe ranking of [[project]] is done \u2713\n");
    QVERIFY(notifyByEmail(notifyOption({ { "from", "[[email]]" }, { "to", "a@example.org, b@example.org" },
        { "subject", "Done: [[PROJECT]]" }, { "message", message } })));
    // The call returns while the mailer may still be running, hence the polling. The stub renames
    // its record into place as its last step, so once the file exists both records are complete.
    QTRY_VERIFY(QFile::exists(argvFile));
    const QStringList argv = readArgv(argvFile);

    // Seven options with one value each make 14. Checked first, so that at(7), the value of the
    // first "-o" after "-f", "-t" and "-u", is there.
    QCOMPARE(argv.size(), 14);
    const QString messageFile = argv.at(7).mid(int(qstrlen("message-file=")));
    // The message file's folder has a new name for each notice, so its path is taken from the
    // record itself and checked further down.
    QCOMPARE(argv,
        QStringList({ "-f", "ada@example.org", "-t", "a@example.org, b@example.org", "-u", "Done: Site Ranks",
            "-o", "message-file=" + messageFile, "-o", "message-charset=utf-8", "-s", "127.0.0.1:2525", "-xu",
            "mailer" }));
    // The password is the one line of the mailer's standard input, which
    // ends there (the stub read to its end).
    QCOMPARE(readFile(argvFile + ".in"), password.toUtf8() + '\n');

    // msg.txt, UTF-8, in a folder of its own inside the cache.
    const QFileInfo info(messageFile);
    QCOMPARE(info.fileName(), QStringLiteral("msg.txt"));
    // The inner absolutePath() gives the notice's folder, the outer one the folder around it,
    // which has to be the cache.
    QCOMPARE(QFileInfo(info.absolutePath()).absolutePath(), QDir(_folders->cachePath()).absolutePath());
    QVERIFY(info.dir().dirName().startsWith(QLatin1String("notify-")));
    QFile file(messageFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text is still there after the mailer has started, and its line ends are kept as written,
    // CR LF and LF alike.
    QCOMPARE(
        file.readAll(), QStringLiteral("Dear Ada,\r\nthe ranking of Site Ranks is done \u2713\n").toUtf8());

    // The debug log names the command line, never the password.
    const QString all = messages.join(QLatin1Char('\n'));
    // Shows that the command line was logged at all; without this the two checks below would also
    // pass on an empty log.
    QVERIFY2(all.contains(QLatin1String("-s 127.0.0.1:2525 -xu mailer")), qPrintable(all));
    QVERIFY(!all.contains(password));
    // The plain ASCII start finds the password even where the accented letter was logged in
    // another form.
    QVERIFY(!all.contains(QStringLiteral("s3cr")));
}

void tst_vxNotify::messageFolders()
{
    installStub();
    const QString argvFile = _work.filePath(QStringLiteral("argv-folders"));
    qputenv("CV_STUB_OUT", QFile::encodeName(argvFile));
    const QString cache = _folders->cachePath();
    const QString old = cache + QStringLiteral("notify-OldAbc");
    const QString recent = cache + QStringLiteral("notify-recent");
    const QString other = cache + QStringLiteral("other-old");
    // The folders are given a file, so the removal has to cope with folders that are not empty.
    for (const QString &folder : { old, recent, other }) {
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/msg.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Comes after the files are made, because creating a file renews its folder's modification
    // time. Two hours is past the limit of one, 600 seconds is not.
    setAge(old, 2 * 3600);
    setAge(other, 2 * 3600);
    setAge(recent, 600);
    // The cache's one removal of leftovers: a folder of a process that ended
    // goes too, this process's own stays.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    // The id is read before waitForFinished(), as processId() gives 0 for a process that has
    // ended.
    const QString ofEnded = cache + QStringLiteral("corvelle-%1-aaaaaa").arg(ended.processId());
    QVERIFY(ended.waitForFinished());
    QVERIFY(QDir().mkpath(ofEnded));
    const QString own = vxProcessFolder::path();
    QVERIFY(!own.isEmpty());

    // Two notices in a row: each keeps its own text.
    QVERIFY(notifyByEmail(notifyOption({ { "to", "a@example.org" }, { "message", "first" } })));
    QTRY_VERIFY(QFile::exists(argvFile));
    // Index 5 here, against 7 in stubMailer(): without a subject the line is "-f", "", "-t", the
    // address, "-o", the message file.
    const QString firstFile = readArgv(argvFile).at(5).mid(int(qstrlen("message-file=")));
    // With the first record still there, the next wait would end at once and read the first
    // notice's arguments again.
    QFile::remove(argvFile);
    QVERIFY(notifyByEmail(notifyOption({ { "to", "a@example.org" }, { "message", "second" } })));
    QTRY_VERIFY(QFile::exists(argvFile));
    const QString secondFile = readArgv(argvFile).at(5).mid(int(qstrlen("message-file=")));
    QVERIFY(firstFile != secondFile);
    QFile first(firstFile);
    // Read after the second notice, so it also shows that the second one neither overwrote nor
    // removed the first text.
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("first"));

    // Folders of notices an hour old go; others stay.
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(recent));
    // As old as the removed folder, but without the "notify-" prefix, so age alone does not make a
    // folder go.
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(!QFileInfo::exists(ofEnded));
    QVERIFY(QFileInfo::exists(own));

    // Without a message: no message file, no "-o".
    QFile::remove(argvFile);
    QVERIFY(notifyByEmail(notifyOption({ { "to", "a@example.org" }, { "message", "" } })));
    QTRY_VERIFY(QFile::exists(argvFile));
    QVERIFY(!readArgv(argvFile).contains(QStringLiteral("-o")));
    // Without a login the mailer's input is empty: it never waits for one.
    QCOMPARE(readFile(argvFile + ".in"), QByteArray());
}

void tst_vxNotify::missingMailer()
{
    const QByteArray path = qgetenv("PATH");
    // The work folder holds no program named sendemail, so the search finds none.
    qputenv("PATH", QFile::encodeName(_work.path()));
    const bool started = notifyByEmail(
        notifyOption({ { "to", "a@example.org" }, { "password", "pw" }, { "username", "u" } }));
    // Put back before the first check: a failed QVERIFY leaves the function and would keep the
    // changed PATH for later tests.
    qputenv("PATH", path);
    QVERIFY(!started);
    // contains() on the list wants a whole message equal to this text, whereas the check below
    // searches inside the joined text.
    QVERIFY2(messages.contains(QStringLiteral("The e-mail program could not be started.")),
        qPrintable(messages.join('\n')));
    QVERIFY(!messages.join('\n').contains(QLatin1String("pw")));
}

void tst_vxNotify::realMailer_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");

    QTest::newRow("a password with a blank") << "smtp secret" << true;
    QTest::newRow("a password starting with a dash") << "-smtp secret" << true;
    // One line is all the mailer reads: the rest would be the message.
    QTest::newRow("a password with a line break") << "smtp\nsecret" << false;
}

// The real sendemail to the SMTP sink, which takes only the schedule's
// login: the mail arrives with it, and the mailer's command line, read
// while it waited for the answer to its login, holds no password.
void tst_vxNotify::realMailer()
{
    QFETCH(QString, password);
    QFETCH(bool, sent);
    if (QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty())
        QSKIP("the sendemail program is not installed");
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    sink.requireLogin("smtpuser", password.toUtf8());
    // The preferences name another server and login; the action's win.
    setPreferences(QStringLiteral("127.0.0.1"), QStringLiteral("1"), true, QStringLiteral("prefuser"),
        vxProtect::protect(QStringLiteral("pref secret")));

    // A line holding a single dot ends a mail in SMTP, so it has to be escaped on the way; the
    // body compared below must still contain it.
    const QString message
        = QStringLiteral("Dear [[contact]],\nthe ranking of [[project]] is done.\n.\nBye \u00e9\n");
    const bool started = notifyByEmail(notifyOption({ { "from", "[[email]]" }, { "to", "you@example.org" },
        { "cc", "boss@example.org" }, { "subject", "Done: [[project]]" }, { "message", message },
        { "smtpserver", "127.0.0.1" }, { "port", QString::number(sink.port()) }, { "username", "smtpuser" },
        { "password", password } }));
    QVERIFY(!messages.join('\n').contains(password));
    // Finds the second half of the password too, should it be logged apart from the first, as
    // after a line break.
    QVERIFY(!messages.join('\n').contains(QLatin1String("secret")));
    if (!sent) {
        // The refusal comes from notifyByEmail() itself, before a mailer is started.
        QVERIFY(!started);
        QVERIFY2(messages.contains(QStringLiteral("The SMTP password holds a line break, which the e-mail "
                                                  "program cannot take: the mail was not sent.")),
            qPrintable(messages.join('\n')));
        return;
    }
    QVERIFY(started);
    QVERIFY(sink.waitForMessages(1, 60000));

    const cvTestSmtpSink::Message mail = sink.messages().at(0);
    QCOMPARE(mail.authUser, QByteArray("smtpuser"));
    QCOMPARE(mail.authPassword, password.toUtf8());
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    // The arguments are separated by NUL; for the failure text these become blanks, as printing
    // would otherwise stop after the first.
    QVERIFY2(!mail.clientCommandLine.contains("secret"),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
    QCOMPARE(mail.mailFrom, QByteArray("ada@example.org"));
    // The envelope names the Cc address as a recipient beside the To address.
    QCOMPARE(mail.recipients, QList<QByteArray>({ "you@example.org", "boss@example.org" }));
    // The mailer writes each address as "name" <address>, the name being the address.
    QCOMPARE(mail.header("From"), QByteArray("\"ada@example.org\" <ada@example.org>"));
    QCOMPARE(mail.header("To"), QByteArray("\"you@example.org\" <you@example.org>"));
    QCOMPARE(mail.header("Cc"), QByteArray("\"boss@example.org\" <boss@example.org>"));
    QCOMPARE(mail.header("Subject"), QByteArray("Done: Site Ranks"));

    // The message file's text is the mail's text part.
    const QList<cvTestSmtpSink::Part> parts = mail.parts();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.at(0).contentType(), QByteArray("text/plain"));
    QCOMPARE(parts.at(0).parameter("Content-Type", "charset").toLower(), QByteArray("utf-8"));
    QString body = QString::fromUtf8(parts.at(0).body);
    // Mail lines end in CR LF, the message was written with LF. trimmed() then drops line ends at
    // the end of the body.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(body.trimmed(),
        QStringLiteral("Dear Ada Lovelace,\nthe ranking of Site Ranks is done.\n.\nBye \u00e9"));
}

QTEST_GUILESS_MAIN(tst_vxNotify)
#include "tst_vxnotify.moc"
