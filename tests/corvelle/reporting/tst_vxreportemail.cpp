// Report e-mail on the sample project: the Email Report command (dialog,
// mailer arguments, attachment and message files, the outcome box) and the
// batch report's e-mail, with a stand-in mailer that records its arguments,
// and once each through the real sendemail to a local SMTP sink.

#include <memory>

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QtTest>

#include "aautooptions.h"
#include "cvtestsmtpsink.h"
#include "tmanagerfixture.h"
#include "treportcolumns.h"
#include "trkfixtures.h"
#include "tsampleproject.h"
#include "vxemailbase.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxpreferenceskeys.h"
#include "vxprotect.h"
#include "vxproject.h"
#include "vxcustomreportitem.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;

// Writes its standard input (read to its end) to $CV_STUB_OUT.in, its
// arguments, NUL-terminated, to $CV_STUB_OUT, prints $CV_STUB_SAY and exits
// with $CV_STUB_EXIT.
const char kStubMailer[] = "#!/bin/sh\n"
                           "cat > \"$CV_STUB_OUT.in\"\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$CV_STUB_OUT\"\n"
                           "printf '%s\\n' \"$CV_STUB_SAY\"\n"
                           "exit \"${CV_STUB_EXIT:-0}\"\n";

QStringList readArgv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<no argv file>") };
    QList<QByteArray> items = file.readAll().split('\0');
    items.removeLast();
    QStringList argv;
    for (const QByteArray &item : items)
        argv << QString::fromUtf8(item);
    return argv;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setPreferences(const QString &server, const QString &port, bool authentication = false,
    const QString &user = QString(), const QString &password = QString())
{
    vxPrefKeys::emailServer.setValue(server);
    vxPrefKeys::emailPort.setValue(port);
    vxPrefKeys::emailAuthentication.setValue(authentication);
    vxPrefKeys::emailUser.setValue(user);
    vxPrefKeys::emailPassword.setValue(password.isEmpty() ? QString() : vxProtect::protect(password));
}

aOption reportOption(const QList<QPair<QString, QString>> &params)
{
    aOption option;
    option._Name = QStringLiteral("report");
    for (const auto &[key, value] : params)
        option.aParams.emplace(key, value);
    return option;
}

// The dialog's fields as the user leaves them; empty ones are left as filled.
struct Fields
{
    QString from, to, cc, subject, fileName;
    bool clearCc = false, clearSubject = false;
};

} // namespace

class tst_vxReportEmail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void needsServer();
    void dialogAndArguments();
    void outcome_data();
    void outcome();
    void chartAttachment();
    void batchArguments();
    void batchFailures();
    void realMailer();
    void realMailerHeaders_data();
    void realMailerHeaders();
    void realMailerLogin_data();
    void realMailerLogin();
    void failedReportNotSent();

private:
    void installStub();
    QString stubPath() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/sendemail"); }
    void select(int stockRow, int customRow = -1);
    // Runs the Email Report command, filling the dialog, and waits for the
    // outcome box; the dialog's prefilled file name and sender go to
    // shownFileName and shownFrom.
    void sendShown(const Fields &fields, QString *shownFileName = nullptr, QString *shownFrom = nullptr);
    QString cache() const { return vxFolders::addSeparator(folders->cachePath()); }
    // The folder of the mail's attachment: one of its own in the cache.
    QString mailFolder(const QStringList &argv) const;

    QTemporaryDir _dir;
    tSampleProject _sample;
    std::unique_ptr<tManagerHost> _host;
    std::unique_ptr<tAnswerer> _answerer;
    tCaptureLog _log;
    vxLog *_previousLog = nullptr;
    QString _argvFile;
};

void tst_vxReportEmail::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
    QVERIFY2(_sample.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_sample.error()));
    QVERIFY(folders);
    std::unique_ptr<vxReportBuilder> chart(kFactory.create(1, 1));
    crPositionSummary columns;
    columns._Type = 2;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("COUNT")));
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    crReportSettings settings = chart->settings();
    settings._Name = QStringLiteral("Results chart");
    settings.crEmail._SentFrom = QStringLiteral("reports@example.org");
    settings.crEmail._SentTo = QStringLiteral("boss@example.org");
    settings.crEmail._Subject = QStringLiteral("Chart of [[project]]");
    chart->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(chart.get()));

    _host = std::make_unique<tManagerHost>();
    _host->window.show();
    _host->manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    _previousLog = autoLog;
    autoLog = &_log;
    _argvFile = _dir.filePath(QStringLiteral("argv"));
    qputenv("CV_STUB_OUT", QFile::encodeName(_argvFile));
}

void tst_vxReportEmail::cleanupTestCase()
{
    _host.reset();
    autoLog = _previousLog;
    _sample.close();
}

void tst_vxReportEmail::init()
{
    _log.clear();
    QFile::remove(_argvFile);
    qunsetenv("CV_STUB_SAY");
    qunsetenv("CV_STUB_EXIT");
    setPreferences(QStringLiteral("mail.example.org"), QStringLiteral("2525"));
    vxReportManager::setPreferencesDialog(nullptr);
    _answerer = std::make_unique<tAnswerer>();
    installStub();
}

void tst_vxReportEmail::cleanup()
{
    _answerer.reset();
    QFile::remove(stubPath());
}

void tst_vxReportEmail::installStub()
{
    QFile stub(stubPath());
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(kStubMailer);
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void tst_vxReportEmail::select(int stockRow, int customRow)
{
    QTreeWidgetItem *item = _host->manager->listView()->topLevelItem(stockRow);
    if (customRow >= 0)
        item = item->child(customRow);
    _host->manager->listView()->setCurrentItem(item);
}

QString tst_vxReportEmail::mailFolder(const QStringList &argv) const
{
    const QString folder = QFileInfo(argv.value(argv.indexOf("-a") + 1)).path();
    const bool own = vxFolders::addSeparator(QFileInfo(folder).path()) == cache();
    return own ? vxFolders::addSeparator(folder)
               : QStringLiteral("<not a folder of its own: %1>").arg(folder);
}

void tst_vxReportEmail::sendShown(const Fields &fields, QString *shownFileName, QString *shownFrom)
{
    _answerer->onDialog([&](QDialog *dialog) {
        auto *mail = qobject_cast<vxEmailBase *>(dialog);
        if (!mail)
            return;
        if (shownFileName)
            *shownFileName = mail->filenameEdit->text();
        if (shownFrom)
            *shownFrom = mail->fromEdit->text();
        const auto set = [](QLineEdit *edit, const QString &text) {
            if (!text.isEmpty())
                edit->setText(text);
        };
        set(mail->fromEdit, fields.from);
        set(mail->toEdit, fields.to);
        set(mail->ccEdit, fields.cc);
        set(mail->subjectEdit, fields.subject);
        set(mail->filenameEdit, fields.fileName);
        if (fields.clearCc)
            mail->ccEdit->clear();
        if (fields.clearSubject)
            mail->subjectEdit->clear();
        mail->messageEdit->setPlainText(QStringLiteral("Here it is.\nR\u00e9sum\u00e9 attached."));
        mail->accept();
    });
    const int boxes = _answerer->boxes.size();
    _host->manager->email();
    QTRY_VERIFY2_WITH_TIMEOUT(_answerer->boxes.size() > boxes, qPrintable(_answerer->dialogNames.join(',')), 20000);
}

// Without a mail server the Preferences' e-mail page is offered first: a
// cancelled one sends nothing, an accepted one with a server goes on to
// the e-mail dialog at once. Nothing shown: nothing happens.
void tst_vxReportEmail::needsServer()
{
    vxReportManager &manager = *_host->manager;
    setPreferences(QString(), QStringLiteral("25"));
    manager.email(); // nothing shown yet
    QVERIFY(_answerer->dialogNames.isEmpty());

    select(0);
    manager.runAsHTML();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no mail server set")));
    manager.email();
    QVERIFY(_answerer->dialogNames.isEmpty());

    bool accept = false;
    QWidget *asked = nullptr;
    vxReportManager::setPreferencesDialog([&](QWidget *parent) {
        asked = parent;
        if (accept)
            vxPrefKeys::emailServer.setValue(QStringLiteral("smtp.example.org"));
        return accept;
    });
    manager.email();
    QVERIFY(asked);
    QVERIFY(_answerer->dialogNames.isEmpty());

    accept = true;
    manager.email(); // the e-mail dialog, rejected by the answerer
    QCOMPARE(_answerer->dialogNames, QStringList { "email_message" });
    QVERIFY(!QFile::exists(_argvFile));
}

// The dialog prefilled from the report (an empty file name: "report" and the
// display's extension; no sender stored: no sender), the mailer's arguments
// in order, the message and the attachment written to a folder of the mail's
// own in the cache (the attachment the run's text byte for byte, under the
// file name part of what the dialog gave), so a later mail of the same name
// leaves an earlier one's files alone.
void tst_vxReportEmail::dialogAndArguments()
{
    vxReportManager &manager = *_host->manager;
    setPreferences(QStringLiteral("mail.example.org"), QStringLiteral("2525"), true, QStringLiteral("user"), QString());
    select(0);
    manager.runAsXML();
    // Without a file name of its own the attachment is "report" and the
    // display's extension.
    crReportSettings settings = manager.displayedReport()->settings();
    settings.crEmail._Filename.clear();
    manager.displayedReport()->setSettings(settings);
    QCOMPARE(settings.crEmail._SentFrom, QStringLiteral("[[contact]] <[[email]]>"));
    QString shownName;
    QString shownFrom = QStringLiteral("<not shown>");
    Fields fields;
    fields.from = QStringLiteral("me@example.org");
    fields.to = QStringLiteral("you@example.org");
    fields.clearCc = true;
    fields.clearSubject = true;
    sendShown(fields, &shownName, &shownFrom);
    QCOMPARE(shownName, QStringLiteral("report.xml"));
    QCOMPARE(shownFrom, QString());
    QCOMPARE(_answerer->dialogNames, QStringList { "email_message" });
    // Authentication on without a password: no login, an empty input.
    QStringList argv = readArgv(_argvFile);
    QCOMPARE(readAll(_argvFile + ".in"), QByteArray());
    const QString first = mailFolder(argv);
    QCOMPARE(argv,
        (QStringList { "-f", "me@example.org", "-t", "you@example.org", "-o",
            "message-file=" + first + "msg.txt", "-o", "message-charset=utf-8", "-a", first + "report.xml",
            "-s", "mail.example.org:2525" }));
    const QByteArray xml = manager.displayedReport()->output().toUtf8();
    QCOMPARE(readAll(first + "report.xml"), xml);
    QCOMPARE(QString::fromUtf8(readAll(first + "msg.txt")),
        QStringLiteral("Here it is.\nR\u00e9sum\u00e9 attached."));

    // Another report under the same name: its own folder, the first mail's untouched.
    manager.runAsCSV();
    fields.fileName = QStringLiteral("report.xml");
    sendShown(fields);
    argv = readArgv(_argvFile);
    const QString second = mailFolder(argv);
    QVERIFY2(second != first, qPrintable(second));
    QCOMPARE(argv.mid(argv.indexOf("-a"), 2), (QStringList { "-a", second + "report.xml" }));
    QCOMPARE(readAll(second + "report.xml"), manager.displayedReport()->output().toUtf8());
    QCOMPARE(readAll(first + "report.xml"), xml);

    // Copy, subject and login; a file name with folders stays in the cache.
    setPreferences(QStringLiteral("mail.example.org"), QStringLiteral("2525"), true, QStringLiteral("user"),
        QStringLiteral("pass word"));
    fields = Fields();
    fields.from = QStringLiteral("me@example.org");
    fields.to = QStringLiteral("you@example.org");
    fields.cc = QStringLiteral("cc@example.org");
    fields.subject = QStringLiteral("The ranks");
    fields.fileName = QStringLiteral("../../outside.xml");
    sendShown(fields);
    argv = readArgv(_argvFile);
    QCOMPARE(argv.mid(4, 4), (QStringList { "-cc", "cc@example.org", "-u", "The ranks" }));
    QCOMPARE(argv.mid(argv.indexOf("-a"), 2), (QStringList { "-a", mailFolder(argv) + "outside.xml" }));
    // The password is the one line of the mailer's input, never an argument.
    QCOMPARE(argv.mid(argv.size() - 4), (QStringList { "-s", "mail.example.org:2525", "-xu", "user" }));
    QCOMPARE(readAll(_argvFile + ".in"), QByteArray("pass word\n"));
    QVERIFY(!QFile::exists(_dir.filePath(QStringLiteral("../../outside.xml"))));
}

void tst_vxReportEmail::outcome_data()
{
    QTest::addColumn<QString>("say");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");

    QTest::newRow("sent") << "Email was sent successfully!" << 0 << false << "Email message was sent successfully!";
    QTest::newRow("ERROR in capitals") << "ERROR => Connection refused" << 1 << true << "ERROR => Connection refused";
    QTest::newRow("error, exit code 0") << "an error happened" << 0 << true << "an error happened";
    QTest::newRow("silent exit code 1") << "" << 1 << true << "The email program ended with exit code 1.";
    // The mailer asks for the password it reads before it says anything.
    QTest::newRow("after the password prompt") << "Password: ERROR => SMTP-AUTH: Authentication failed." << 1
                                               << true << "ERROR => SMTP-AUTH: Authentication failed.";
}

// The outcome box: "error" in the output in any case, or an exit code other
// than 0, is a failure showing what the mailer said.
void tst_vxReportEmail::outcome()
{
    QFETCH(QString, say);
    QFETCH(int, exitCode);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    qputenv("CV_STUB_SAY", say.toUtf8());
    qputenv("CV_STUB_EXIT", QByteArray::number(exitCode));
    select(0);
    _host->manager->runAsHTML();
    Fields fields;
    fields.from = QStringLiteral("me@example.org");
    fields.to = QStringLiteral("you@example.org");
    sendShown(fields);
    const vxMessageRequest box = _answerer->boxes.last();
    QCOMPARE(box.caption, QStringLiteral("Email Message"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon == QMessageBox::Critical, failed);

    // No mailer: the warning the quick reports' mail gives too.
    QFile::remove(stubPath());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(_dir.path()));
    sendShown(fields);
    qputenv("PATH", path);
    QCOMPARE(_answerer->boxes.last().caption, QStringLiteral("Send Email"));
    QCOMPARE(_answerer->boxes.last().text, QStringLiteral("The e-mail program could not be started."));
    QCOMPARE(_answerer->boxes.last().icon, QMessageBox::Warning);
}

// A chart report goes as the chart's picture.
void tst_vxReportEmail::chartAttachment()
{
    select(0, 0);
    _host->manager->runAsChart();
    QString shownName;
    sendShown(Fields(), &shownName);
    QVERIFY2(shownName.endsWith(QLatin1String(".png")), qPrintable(shownName));
    const QStringList argv = readArgv(_argvFile);
    const QString folder = mailFolder(argv);
    QCOMPARE(argv.mid(argv.indexOf("-a"), 2), (QStringList { "-a", folder + shownName }));
    QCOMPARE(argv.mid(0, 6), (QStringList { "-f", "reports@example.org", "-t", "boss@example.org", "-u",
                                  "Chart of " + currentProject.title() }));
    QCOMPARE(QImageReader(folder + shownName).format(), QByteArray("png"));
}

// Batch e-mail: parameters over the report's texts, the server of
// "smtpserver" with port 25 when none is given, the login only as a pair
// (its password the one line of the mailer's input), the attachment's name
// without folders, and the log line without the password; the mailer is
// waited for.
void tst_vxReportEmail::batchArguments()
{
    vxReportManager &manager = *_host->manager;
    setPreferences(QStringLiteral("pref.example.org"), QStringLiteral("587"), true, QStringLiteral("prefuser"),
        QStringLiteral("prefpass"));
    const int customId = static_cast<vxCustomReportItem *>(manager.listView()->topLevelItem(0)->child(0))
                             ->report()
                             ->customReportId();
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "1" },
                                        { "action", "email" }, { "format", "CSV" }, { "to", "[[project]]@example.org" },
                                        { "filename", "/tmp/x/ranks" }, { "smtpserver", "127.0.0.2" },
                                        { "username", "only-user" } }),
                 QStringLiteral("rk_")),
        0);
    const QString project = currentProject.title();
    QStringList argv = readArgv(_argvFile);
    // No sender stored: none goes.
    QCOMPARE(argv.mid(0, 4), (QStringList { "-f", "", "-t", project + "@example.org" }));
    QString folder = mailFolder(argv);
    QCOMPARE(argv.mid(argv.indexOf("-a")),
        (QStringList { "-a", folder + "ranks.csv", "-s", "127.0.0.2:25", "-xu", "prefuser" }));
    QCOMPARE(readAll(_argvFile + ".in"), QByteArray("prefpass\n"));
    QCOMPARE(readAll(folder + "ranks.csv").left(9), QByteArray("\"Engine\","));
    QCOMPARE(_log.lines().size(), 1);
    QVERIFY2(_log.lines().at(0).startsWith(QStringLiteral("Email Sent: 'sendemail.exe -f ")),
        qPrintable(_log.lines().at(0)));
    QVERIFY2(_log.lines().at(0).endsWith(
                 QStringLiteral(" -a ") + folder + QStringLiteral("ranks.csv -s 127.0.0.2:25 -xu prefuser'")),
        qPrintable(_log.lines().at(0)));

    // The chart of a custom report with the report's own texts, the default
    // name and size; the pair of parameters replaces the login.
    _log.clear();
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "custom_id", QString::number(customId) },
                                        { "action", "email" }, { "format", "chart" }, { "message", "See [[project]]" },
                                        { "username", "u" }, { "password", "secret" } }),
                 QStringLiteral("rk_")),
        0);
    argv = readArgv(_argvFile);
    QCOMPARE(argv.mid(0, 6),
        (QStringList { "-f", "reports@example.org", "-t", "boss@example.org", "-u", "Chart of " + project }));
    const QString chartFolder = mailFolder(argv);
    QVERIFY(chartFolder != folder);
    QCOMPARE(argv.mid(argv.indexOf("-a"), 2), (QStringList { "-a", chartFolder + "chart.png" }));
    QCOMPARE(argv.mid(argv.size() - 2), (QStringList { "-xu", "u" }));
    QCOMPARE(readAll(_argvFile + ".in"), QByteArray("secret\n"));
    QCOMPARE(QString::fromUtf8(readAll(chartFolder + "msg.txt")), "See " + project);
    QCOMPARE(QImage(chartFolder + "chart.png").size(), QSize(800, 600));
    QVERIFY(!_log.lines().join('\n').contains(QLatin1String("secret")));

    // The server and port as given, whatever the server's name holds.
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "1" },
                                        { "action", "email" }, { "format", "CSV" }, { "to", "a@example.org" },
                                        { "smtpserver", "mail%2.example.org" }, { "port", "2525" } }),
                 QStringLiteral("rk_")),
        0);
    argv = readArgv(_argvFile);
    QCOMPARE(argv.mid(argv.indexOf("-s"), 2), (QStringList { "-s", "mail%2.example.org:2525" }));
    // A port that is no number is 25, as for a notice.
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "1" },
                                        { "action", "email" }, { "format", "CSV" }, { "to", "a@example.org" },
                                        { "smtpserver", "mail.example.org" }, { "port", "smtp" } }),
                 QStringLiteral("rk_")),
        0);
    argv = readArgv(_argvFile);
    QCOMPARE(argv.mid(argv.indexOf("-s"), 2), (QStringList { "-s", "mail.example.org:25" }));
}

// A mailer that fails, does not start or does not end in time: logged, and
// the batch reports the failure.
void tst_vxReportEmail::batchFailures()
{
    vxReportManager &manager = *_host->manager;
    const aOption option = reportOption({ { "group_id", "1" }, { "standard_id", "1" }, { "action", "email" },
        { "format", "html" }, { "to", "a@example.org" } });
    qputenv("CV_STUB_SAY", "ERROR => Connection refused");
    qputenv("CV_STUB_EXIT", "1");
    QCOMPARE(manager.runBatchReport(option, QStringLiteral("rk_")), int(vxReportManager::BatchMailFailed));
    QCOMPARE(_log.lines().last(), QStringLiteral("Email failed: ERROR => Connection refused"));

    _log.clear();
    QFile::remove(stubPath());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(_dir.path()));
    QCOMPARE(manager.runBatchReport(option, QStringLiteral("rk_")), int(vxReportManager::BatchMailFailed));
    qputenv("PATH", path);
    QCOMPARE(_log.lines(), QStringList { "Failed starting sendEmail.exe" });

    // A mailer that hangs is ended at the limit.
    _log.clear();
    QFile stub(stubPath());
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nexec sleep 30\n");
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const int limit = vxReportManager::batchMailTimeoutMs;
    vxReportManager::batchMailTimeoutMs = 300;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(manager.runBatchReport(option, QStringLiteral("rk_")), int(vxReportManager::BatchMailFailed));
    vxReportManager::batchMailTimeoutMs = limit;
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY2(_log.lines().last().startsWith(QStringLiteral("Email failed: the email program did not finish")),
        qPrintable(_log.lines().last()));
}

// The real sendemail to the SMTP sink: the shown report and a batch report,
// each with its attachment.
void tst_vxReportEmail::realMailer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty())
        QSKIP("the sendemail program is not installed");
    QFile::remove(stubPath());
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    sink.requireLogin("smtpuser", "smtp pass");
    setPreferences(QStringLiteral("127.0.0.1"), QString::number(sink.port()), true,
        QStringLiteral("smtpuser"), QStringLiteral("smtp pass"));

    select(0);
    _host->manager->runAsCSV();
    Fields fields;
    fields.from = QStringLiteral("me@example.org");
    fields.to = QStringLiteral("you@example.org");
    fields.subject = QStringLiteral("Position Summary");
    sendShown(fields);
    QCOMPARE(_answerer->boxes.last().text, QStringLiteral("Email message was sent successfully!"));
    QVERIFY(sink.waitForMessages(1, 30000));
    cvTestSmtpSink::Message mail = sink.messages().at(0);
    QCOMPARE(mail.recipients, QList<QByteArray> { "you@example.org" });
    QCOMPARE(mail.authUser, QByteArray("smtpuser"));
    QCOMPARE(mail.authPassword, QByteArray("smtp pass"));
    // What the running mailer showed every local user: no password.
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    QVERIFY2(!mail.clientCommandLine.contains("smtp pass"),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
    QCOMPARE(mail.header("Subject"), QByteArray("Position Summary"));
    QList<cvTestSmtpSink::Part> parts = mail.parts();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(QString::fromUtf8(parts.at(0).body).trimmed().replace(QLatin1String("\r\n"), QLatin1String("\n")),
        QStringLiteral("Here it is.\nR\u00e9sum\u00e9 attached."));
    QCOMPARE(parts.at(1).parameter("Content-Disposition", "filename"), QByteArray("report.csv"));
    QCOMPARE(parts.at(1).body, _host->manager->displayedReport()->output().toUtf8());

    QCOMPARE(_host->manager->runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "4" },
                                                { "action", "email" }, { "format", "xml" },
                                                { "from", "batch@example.org" }, { "to", "team@example.org" },
                                                { "subject", "Top Positions" }, { "filename", "top" } }),
                 QStringLiteral("rk_")),
        0);
    QVERIFY(sink.waitForMessages(2, 30000));
    mail = sink.messages().at(1);
    QCOMPARE(mail.mailFrom, QByteArray("batch@example.org"));
    QCOMPARE(mail.authPassword, QByteArray("smtp pass"));
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    QVERIFY2(!mail.clientCommandLine.contains("smtp pass"),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
    parts = mail.parts();
    QCOMPARE(parts.last().parameter("Content-Disposition", "filename"), QByteArray("top.xml"));
    QVERIFY(parts.last().body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    QVERIFY(!_log.lines().join('\n').contains(QLatin1String("smtp pass")));
}

void tst_vxReportEmail::realMailerHeaders_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("expected"); // the header's value as received

    QTest::newRow("line breaks in the subject")
        << "subject"
        << "Ranks\r\nBcc: evil@attacker.test\r\nX-Injected: yes" << QByteArray("Subject")
        << QByteArray("Ranks  Bcc: evil@attacker.test  X-Injected: yes");
    QTest::newRow("other control characters")
        << "subject"
        << QStringLiteral("a") + QChar(0x01) + QStringLiteral("b\tc") + QChar(0x2028) + QStringLiteral("d")
        << QByteArray("Subject") << QByteArray("a b c d");
    QTest::newRow("a subject starting with a dash")
        << "subject"
        << "-weekly ranks" << QByteArray("Subject") << QByteArray("-weekly ranks");
    QTest::newRow("quotes in the file name")
        << "filename"
        << "a b \"c\" -x" << QByteArray("filename") << QByteArray("a b 'c' -x.csv");
}

// Texts of a schedule or a report's settings are outside text for the mail's
// header: through the real sendemail, a line break never starts a header line
// of its own (a Bcc, say), a subject starting with a dash is no option, and a
// quote does not end the attachment's quoted name.
void tst_vxReportEmail::realMailerHeaders()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, expected);
    if (QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty())
        QSKIP("the sendemail program is not installed");
    QFile::remove(stubPath());
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    setPreferences(QStringLiteral("127.0.0.1"), QString::number(sink.port()));

    QCOMPARE(_host->manager->runBatchReport(
                 reportOption({ { "group_id", "1" }, { "standard_id", "1" }, { "action", "email" },
                     { "format", "csv" }, { "from", "batch@example.org" }, { "to", "team@example.org" },
                     { key, value } }),
                 QStringLiteral("rk_")),
        0);
    QVERIFY(sink.waitForMessages(1, 30000));
    const cvTestSmtpSink::Message mail = sink.messages().at(0);
    const QByteArray headers = mail.data.left(mail.data.indexOf("\r\n\r\n"));
    for (const QByteArray &line : headers.split('\n'))
        QVERIFY2(!line.startsWith("X-Injected") && !line.startsWith("Bcc"), headers.constData());
    QCOMPARE(mail.recipients, QList<QByteArray> { "team@example.org" });
    const QByteArray received = header == "filename"
        ? mail.parts().last().parameter("Content-Disposition", "filename")
        : mail.header(header).trimmed();
    QCOMPARE(received, expected);
    QCOMPARE(_log.lines().size(), 1);
}

void tst_vxReportEmail::realMailerLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("sinkUser"); // the one login the sink takes
    QTest::addColumn<QByteArray>("sinkPassword");
    QTest::addColumn<QString>("failure"); // in the log's last line; empty: sent

    QTest::newRow("a login") << "smtpuser"
                             << "smtp pass" << QByteArray("smtpuser") << QByteArray("smtp pass") << QString();
    QTest::newRow("a password starting with a dash")
        << "smtpuser"
        << "-smtp pass" << QByteArray("smtpuser") << QByteArray("-smtp pass") << QString();
    QTest::newRow("a user name with a line break and a leading dash")
        << "-smtp\r\nuser"
        << "smtp pass" << QByteArray(" -smtp  user") << QByteArray("smtp pass") << QString();
    // The mailer reads one line: the rest would be sent as the message.
    QTest::newRow("a password with a line break")
        << "smtpuser"
        << "smtp\npass" << QByteArray("smtpuser") << QByteArray("smtp\npass")
        << "Email failed: The SMTP password holds a line break, which the e-mail program cannot take: the "
           "mail "
           "was not sent.";
    QTest::newRow("a password the server refuses")
        << "smtpuser"
        << "smtp pass" << QByteArray("smtpuser") << QByteArray("other pass")
        << "SMTP-AUTH: Authentication to 127.0.0.1:";
}

// The schedule's login through the real sendemail to a sink that takes only
// the one expected: the password goes on the mailer's input (a leading dash
// there is no option), the user name is outside text as the header's texts
// are, and the mailer's command line, read while it waited for the answer
// to its login, holds no password. A password that cannot go as one line
// sends nothing; a refused login is a failed mail with what the mailer said.
void tst_vxReportEmail::realMailerLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, sinkUser);
    QFETCH(QByteArray, sinkPassword);
    QFETCH(QString, failure);
    if (QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty())
        QSKIP("the sendemail program is not installed");
    QFile::remove(stubPath());
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    sink.requireLogin(sinkUser, sinkPassword);
    setPreferences(QStringLiteral("127.0.0.1"), QString::number(sink.port()));

    const int result = _host->manager->runBatchReport(
        reportOption({ { "group_id", "1" }, { "standard_id", "1" }, { "action", "email" },
            { "format", "csv" }, { "from", "batch@example.org" }, { "to", "team@example.org" },
            { "username", user }, { "password", password } }),
        QStringLiteral("rk_"));
    const QString log = _log.lines().join('\n');
    QVERIFY2(!log.contains(password) && !log.contains(QLatin1String("smtp pass")), qPrintable(log));
    if (!failure.isEmpty()) {
        QCOMPARE(result, int(vxReportManager::BatchMailFailed));
        const QString last = _log.lines().value(_log.lines().size() - 1);
        QVERIFY2(last.startsWith(QLatin1String("Email failed: ")) && last.contains(failure)
                && !last.contains(QLatin1String("Password:")),
            qPrintable(log));
        QVERIFY(sink.messages().isEmpty());
        return;
    }
    QCOMPARE(result, 0);
    QVERIFY(sink.waitForMessages(1, 30000));
    const cvTestSmtpSink::Message mail = sink.messages().at(0);
    QCOMPARE(mail.authUser, sinkUser);
    QCOMPARE(mail.authPassword, sinkPassword);
    QCOMPARE(mail.recipients, QList<QByteArray> { "team@example.org" });
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    QVERIFY2(!mail.clientCommandLine.contains(sinkPassword),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
}

// A report whose run failed shows its error page: that page is no report
// to mail, so no e-mail dialog opens, nothing is sent and a box says why.
void tst_vxReportEmail::failedReportNotSent()
{
    vxReportManager &manager = *_host->manager;
    std::unique_ptr<vxReportBuilder> broken(kFactory.create(1, 1));
    crPositionSummary columns;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tRank());
    columns.crColumns.back().crField._Name = QStringLiteral("no_such_column");
    QVERIFY(broken->setReportColumnsXml(columns.toString()));
    crReportSettings settings = broken->settings();
    settings._Name = QStringLiteral("Broken");
    broken->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(broken.get()));
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    vxStandardReportItem *summary = manager.findStandardItem(1, 1);
    QVERIFY(summary);
    summary->makeCustomItems();
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < summary->childCount(); ++i)
        if (summary->child(i)->text(0) == QLatin1String("Broken"))
            item = summary->child(i);
    QVERIFY(item);
    manager.listView()->setCurrentItem(item);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(.*no_such_column")));
    manager.runAsHTML();
    QVERIFY(manager.displayedReport() && manager.displayedReport()->runFailed());

    manager.email();
    QCOMPARE(_answerer->dialogNames, QStringList());
    QCOMPARE(_answerer->boxes.size(), 1);
    QVERIFY2(_answerer->boxes.at(0).text.startsWith(QStringLiteral("The report failed and was not sent: ")),
        qPrintable(_answerer->boxes.at(0).text));
    QVERIFY(!QFile::exists(_argvFile));
}

QTEST_MAIN(tst_vxReportEmail)
#include "tst_vxreportemail.moc"
