// The Quick Report viewer: its frame, printing on the shared printer to PDF
// with numbered pages, and the e-mail of the report: the envelope it
// proposes, the mailer's command line (a stub mailer records it), the
// attachment's name from the one typed, the Preferences step when no server
// is set, the answers when the mailer is missing or fails, and a real mail
// through sendemail into the local SMTP sink with the report attached under
// the name typed.

#include <functional>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "cvtestsmtpsink.h"
#include "tpdftext.h"
#include "vxemaildialog.h"
#include "vxemailsetup.h"
#include "vxfolders.h"
#include "vxmessagebox.h"
#include "vxpreferenceskeys.h"
#include "vxprinter.h"
#include "vxprotect.h"
#include "vxquickreportdialog.h"
#include "vxsettings.h"
#include "vxuserkeys.h"

namespace {

// Log lines seen since init last cleared the list. Tests search it for an expected warning and for
// passwords that must not appear.
QStringList messages;
QtMessageHandler previousHandler = nullptr;

// Records the line and passes it on to the handler that was installed before, so the normal test
// output is kept.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// Records its standard input (read to its end) into $CV_STUB_OUT.in, its
// arguments, NUL-terminated each, into $CV_STUB_OUT, then ends with
// $CV_STUB_EXIT (0 when unset).
const char kStubMailer[] = "#!/bin/sh\n"
                           "cat > \"$CV_STUB_OUT.in\"\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$CV_STUB_OUT\"\n"
                           "exit ${CV_STUB_EXIT:-0}\n";

// Splits the stub's record back into arguments. The NUL after the last argument yields one empty
// item too many, which is dropped: "-f", NUL, "me", NUL splits into "-f", "me" and "". If the stub
// did not run there is no file, and the marker text makes the comparison fail with a readable
// reason.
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

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs handler on every dialog that shows while it lives (after its event
// loop started); a dialog the handler leaves open is rejected.
class tDialogs : public QObject
{
public:
    // The filter sits on the application object and so sees the events of the objects in the GUI
    // thread, whichever dialog the code under test creates. Create it before the click that opens
    // the dialog and keep it alive until that click returns.
    explicit tDialogs(std::function<void(QDialog *)> handler)
        : _handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }
    ~tDialogs() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Narrowed to top-level dialogs being shown. The report viewer is a dialog too and is left
        // out, or it would be handed to the handler and then rejected.
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()
            && !qobject_cast<vxQuickReportDialog *>(dialog)) {
            QPointer<QDialog> guard(dialog);
            // Delayed until the dialog runs its event loop, because a Show event arrives before
            // exec() waits. The guard covers a dialog deleted or hidden in the meantime, and it is
            // asked again after the handler, which may have closed the dialog itself. Without the
            // final reject, a dialog the handler ignores would block the test for good.
            QTimer::singleShot(0, dialog, [this, guard] {
                if (!guard || !guard->isVisible())
                    return;
                titles << guard->windowTitle();
                _handler(guard);
                if (guard && guard->isVisible())
                    guard->reject();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QDialog *)> _handler;
};

// What a test types into the e-mail dialog. Two literals pick the const char constructor, read as
// UTF-8; a QString in first place picks the short one, which is how a test passes a null From
// address. The file name is in neither and is set afterwards.
struct tEnvelope
{
    tEnvelope(const char *from, const char *to, const QString &cc = QString(),
        const QString &subject = QString(), const QString &message = QString())
        : from(QString::fromUtf8(from))
        , to(QString::fromUtf8(to))
        , cc(cc)
        , subject(subject)
        , message(message)
    { }
    tEnvelope(const QString &from, const QString &to)
        : from(from)
        , to(to)
    { }

    QString from;
    QString to;
    QString cc;
    QString subject;
    QString message;
    QString filename; // null: the name the dialog proposes
};

// Fills the e-mail dialog and clicks its OK button. Another kind of dialog is left untouched, as
// is one that stays open after the click, and tDialogs then rejects it.
void fill(QDialog *dialog, const tEnvelope &envelope)
{
    auto *mail = qobject_cast<vxEmailDialog *>(dialog);
    if (!mail)
        return;
    mail->fromEdit->setText(envelope.from);
    mail->toEdit->setText(envelope.to);
    mail->ccEdit->setText(envelope.cc);
    mail->subjectEdit->setText(envelope.subject);
    mail->messageEdit->setPlainText(envelope.message);
    // Null and empty differ here: null keeps the proposed name, while an empty string clears the
    // field and so tests the fallback name.
    if (!envelope.filename.isNull())
        mail->filenameEdit->setText(envelope.filename);
    mail->okButton->click();
}

// Mixes accented letters, an entity and nobr tags, so a wrong encoding or a rewritten page shows
// up when the attachment is compared with this text.
const QString kReport
    = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                     "charset=utf-8\" /></head><body><p><font size=+3><b>Website Keywords "
                     "Report</b></font><br>By Keywords Only</p><table><tr><th>Keyword</th></tr>"
                     "<tr><td><nobr>caf\u00e9 &amp; cr\u00e8me</nobr></td></tr></table></body>"
                     "</html>");

// The attachment's name the e-mail proposes for a report with this title:
// as the report e-mail names one, project (none is open here), report and day.
QString proposedName(const QString &cleanTitle)
{
    // "QuickReport" gives "QuickReport_", the day as eight digits, then ".htm". The day is read at
    // the moment of the call, as the dialog's own proposal is made during the test.
    return cleanTitle + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".htm");
}

} // namespace

class tst_vxQuickReportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frame();
    void printNumbersEveryPage();
    void printCancelled();
    void mailerArguments_data();
    void mailerArguments();
    void storedPasswordForms_data();
    void storedPasswordForms();
    void noServerAsksForOne_data();
    void noServerAsksForOne();
    void envelopeIncomplete();
    void mailerMissingOrFailing();
    void eachMailHasItsFolder();
    void attachmentName_data();
    void attachmentName();
    void realMailer();

private:
    // Beside the test program and under the real mailer's name, which is where the code under test
    // picks it up.
    QString stubPath() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/sendemail"); }
    void installStub();
    // Sends the report with the envelope; the message boxes shown, by text.
    QStringList send(vxQuickReportDialog &viewer, const tEnvelope &envelope);

    std::unique_ptr<vxFolders> _folders;
    // Holds the stub's records and the PDF files for the whole run, so leftovers of one test are
    // visible to the next unless they are removed.
    QTemporaryDir _work;
    QList<vxMessageRequest> _boxes;
    std::unique_ptr<QPrinter> _printer;
};

// Sets up what lasts for the whole run: the folders, the log recorder and the one shared printer.
// CV_STUB_OUT goes into this process's environment, and the mailer inherits it when it is started.
void tst_vxQuickReportDialog::initTestCase()
{
    QVERIFY(_work.isValid());
    _folders = std::make_unique<vxFolders>();
    previousHandler = qInstallMessageHandler(recordMessage);
    _printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    sharedPrinter = _printer.get();
    qputenv("CV_STUB_OUT", _work.filePath(QStringLiteral("argv")).toUtf8());
}

// Puts settings, callbacks and environment back to a known state, because they outlive a single
// test. The start is a server with port 2525, no login and a known sender, so a test sets just
// what it wants different.
void tst_vxQuickReportDialog::init()
{
    messages.clear();
    _boxes.clear();
    // Answers a message box with its default button and keeps the request, so no box waits for a
    // user.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return request.defaultButton;
    });
    vxPrefKeys::emailServer.setValue(QStringLiteral("smtp.example.org"));
    vxPrefKeys::emailPort.setValue(QStringLiteral("2525"));
    vxPrefKeys::emailAuthentication.setValue(false);
    vxPrefKeys::emailUser.setValue(QString());
    vxPrefKeys::emailPassword.setValue(QString());
    vxUserKeys::email.setValue(QStringLiteral("me@example.org"));
    setEmailSetup({});
    qunsetenv("CV_STUB_EXIT");
    // Several tests take the absence of this file as proof that no mailer ran, so a record from an
    // earlier test must not remain.
    QFile::remove(_work.filePath(QStringLiteral("argv")));
}

// Runs after a failed test as well. Removing the stub matters for the tests that expect no mailer
// or the installed one, and clearing the setup callback drops a lambda that refers to local
// variables of a finished test.
void tst_vxQuickReportDialog::cleanup()
{
    QFile::remove(stubPath());
    vxMessageBox::setResponder({});
    setEmailSetup({});
}

void tst_vxQuickReportDialog::installStub()
{
    QFile stub(stubPath());
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(kStubMailer);
    // Closed before use, since Linux refuses to execute a file that is still open for writing. The
    // owner's execute right is what makes it a program.
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Does one complete mailing: clears the recorded boxes, clicks Email, fills the dialog that
// appears and returns the box texts. The result is ready when the click returns. An empty list
// means that the user was told nothing.
QStringList tst_vxQuickReportDialog::send(vxQuickReportDialog &viewer, const tEnvelope &envelope)
{
    _boxes.clear();
    tDialogs dialogs([&envelope](QDialog *dialog) { fill(dialog, envelope); });
    viewer.emailButton->click();
    QStringList texts;
    for (const vxMessageRequest &box : std::as_const(_boxes))
        texts << box.text;
    return texts;
}

// Without a name the viewer gets a default object name, and it is modal although the third
// argument is false. The report is checked in two ways: the browser shows the decoded text, while
// reportText() returns the HTML unchanged.
void tst_vxQuickReportDialog::frame()
{
    vxQuickReportDialog viewer(nullptr, QString(), false);
    QCOMPARE(viewer.objectName(), QStringLiteral("vxQuickReportBase"));
    QVERIFY(viewer.isModal());
    QCOMPARE(viewer.size(), QSize(780, 600));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Quick Report"));
    QCOMPARE(viewer.printButton->text(), QStringLiteral("&Print..."));
    QCOMPARE(viewer.emailButton->text(), QStringLiteral("&Email..."));
    QCOMPARE(viewer.closeButton->text(), QStringLiteral("&Close"));
    QVERIFY(viewer.closeButton->isDefault());
    for (const QLabel *piece :
        { viewer.pixmapLabel1, viewer.pixmapLabel2, viewer.pixmapLabel3, viewer.pixmapLabel4,
            viewer.pixmapLabel5, viewer.pixmapLabel6, viewer.pixmapLabel7, viewer.pixmapLabel8 }) {
        QVERIFY2(!piece->pixmap().isNull(), qPrintable(piece->objectName()));
        QVERIFY(piece->hasScaledContents());
    }
    viewer.setText(kReport);
    QVERIFY(viewer.textBrowser->toPlainText().contains(QStringLiteral("caf\u00e9 & cr\u00e8me")));
    QCOMPARE(viewer.reportText(), kReport);

    vxQuickReportDialog named(nullptr, QStringLiteral("report viewer"));
    QCOMPARE(named.objectName(), QStringLiteral("report viewer"));
}

// Prints 160 table rows, enough for at least three pages, and reads the PDF text back. Finding the
// first and the last keyword shows that neither end of the report was cut off.
void tst_vxQuickReportDialog::printNumbersEveryPage()
{
    QString html = QStringLiteral("<html><body><p><font size=+3><b>Long</b></font></p><table>");
    for (int i = 0; i < 160; ++i)
        html += QStringLiteral("<tr><td><nobr>keyword %1</nobr></td><td>1/2/24</td></tr>").arg(i);
    html += QStringLiteral("</table></body></html>");
    vxQuickReportDialog viewer;
    viewer.setText(html);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));

    const QString pdf = _work.filePath(QStringLiteral("report.pdf"));
    // The printer is shared by the tests and keeps its settings, so a test that prints names its
    // own output file.
    sharedPrinter->setOutputFormat(QPrinter::PdfFormat);
    sharedPrinter->setOutputFileName(pdf);
    bool disabledMeanwhile = false;
    {
        tDialogs dialogs([&](QDialog *dialog) {
            if (auto *setup = qobject_cast<QPrintDialog *>(dialog)) {
                // Looked at while the setup dialog is open: Print and Close are off, Email stays
                // on. Both are checked again after the click, when they must be back on.
                disabledMeanwhile = !viewer.printButton->isEnabled() && !viewer.closeButton->isEnabled()
                    && viewer.emailButton->isEnabled();
                setup->accept();
            }
        });
        viewer.printButton->click();
    }
    QVERIFY(disabledMeanwhile);
    QVERIFY(viewer.printButton->isEnabled() && viewer.closeButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    const QList<QStringList> pages = tPdfText::pages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QString all;
    for (int i = 0; i < pages.size(); ++i) {
        // The number is the last text drawn on its page.
        QVERIFY2(!pages.at(i).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(pages.at(i).last(), QString::number(i + 1));
        all += pages.at(i).join(QLatin1Char(' ')) + QLatin1Char(' ');
    }
    // Blanks are gaps between glyphs or glyphs of their own (no-break spaces).
    all.remove(QLatin1Char(' '));
    all.remove(QChar(0x00A0));
    // The text may come in pieces, so blanks are dropped and "keyword 0" is looked up as
    // "keyword0". Row 10 reads "keyword10", so this matches the first row alone.
    QVERIFY2(all.contains(QStringLiteral("keyword0")), qPrintable(all.left(200)));
    QVERIFY(all.contains(QStringLiteral("keyword159")));
}

// Cancelling the setup must leave nothing behind: no file, no disabled button and no wait cursor.
void tst_vxQuickReportDialog::printCancelled()
{
    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    const QString pdf = _work.filePath(QStringLiteral("cancelled.pdf"));
    sharedPrinter->setOutputFormat(QPrinter::PdfFormat);
    sharedPrinter->setOutputFileName(pdf);
    {
        tDialogs dialogs([](QDialog *dialog) { dialog->reject(); });
        viewer.printButton->click();
    }
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(viewer.printButton->isEnabled() && viewer.closeButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// The rows show which options depend on what is entered. An empty cc, subject or message leaves
// out "-cc", "-u" or the two "-o" options. Without a stored port the server gets ":25". The login
// needs authentication switched on together with a user and a password; if one is missing, there
// is no "-xu" and standard input is empty.
void tst_vxQuickReportDialog::mailerArguments_data()
{
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("authentication");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QStringList>("expected"); // "<attachment>" and "<message>" stand for the files
    QTest::addColumn<QByteArray>("input"); // the mailer's standard input

    QTest::newRow("only what is needed; no port stored")
        << QString() << QString() << QString() << false << QString() << QString() << false
        << QStringList { "-f", "me@example.org", "-t", "you@example.org", "-a", "<attachment>", "-s",
               "smtp.example.org:25" }
        << QByteArray();
    QTest::newRow("everything, with a login")
        << "boss@example.org"
        << "Keywords \u00e9"
        << "Hello,\nthe report." << true << "smtpuser"
        << "s3cret pass" << true
        << QStringList { "-f", "me@example.org", "-t", "you@example.org", "-cc", "boss@example.org", "-u",
               "Keywords \u00e9", "-o", "message-file=<message>", "-o", "message-charset=utf-8", "-a",
               "<attachment>", "-s", "smtp.example.org:2525", "-xu", "smtpuser" }
        << QByteArray("s3cret pass\n");
    QTest::newRow("authentication without a user name")
        << QString() << QString() << QString() << true << QString() << "s3cret" << true
        << QStringList { "-f", "me@example.org", "-t", "you@example.org", "-a", "<attachment>", "-s",
               "smtp.example.org:2525" }
        << QByteArray();
    QTest::newRow("authentication without a password")
        << QString() << QString() << QString() << true << "smtpuser" << QString() << true
        << QStringList { "-f", "me@example.org", "-t", "you@example.org", "-a", "<attachment>", "-s",
               "smtp.example.org:2525" }
        << QByteArray();
}

// Runs one mail through the stub and compares the whole command line, order included. The two file
// paths change with each mail, so they are checked on their own first and then replaced by the
// marks used in the expected list.
void tst_vxQuickReportDialog::mailerArguments()
{
    QFETCH(QString, cc);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(bool, authentication);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, withPort);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, input);

    installStub();
    // Removes the key itself, which is what "no port stored" means; an empty value would be a
    // different case.
    if (!withPort)
        vxSettings().remove(vxPrefKeys::emailPort.path());
    vxPrefKeys::emailAuthentication.setValue(authentication);
    vxPrefKeys::emailUser.setValue(user);
    vxPrefKeys::emailPassword.setValue(password.isEmpty() ? QString() : vxProtect::protect(password));

    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    const QStringList boxes = send(viewer, { "me@example.org", "you@example.org", cc, subject, message });
    QCOMPARE(boxes, QStringList { QStringLiteral("You report has been sent.") });

    QStringList argv = readArgv(_work.filePath(QStringLiteral("argv")));
    // If "-a" is missing, indexOf gives -1 and the sum is 0, which the next check catches.
    // Otherwise the sum is the position of the path that follows the option.
    const int attachment = argv.indexOf(QStringLiteral("-a")) + 1;
    QVERIFY(attachment > 0);
    const QString attached = argv.at(attachment);
    QCOMPARE(QFileInfo(attached).fileName(), proposedName(QStringLiteral("QuickReport")));
    QVERIFY(attached.startsWith(_folders->cachePath()));
    QCOMPARE(QString::fromUtf8(readFile(attached)), kReport);
    argv[attachment] = QStringLiteral("<attachment>");
    for (QString &argument : argv) {
        if (argument.startsWith(QLatin1String("message-file="))) {
            // The prefix "message-file=" is 13 characters long, so the rest is the path. The
            // message lies beside the attachment, and its text must come back unchanged.
            const QString file = argument.mid(13);
            QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("msg.txt"));
            QCOMPARE(QFileInfo(file).path(), QFileInfo(attached).path());
            QCOMPARE(QString::fromUtf8(readFile(file)), message);
            argument = QStringLiteral("message-file=<message>");
        }
    }
    QCOMPARE(argv, expected);
    // The stub reads its input to the end before it writes its arguments, so this also shows that
    // the input was closed in the cases without a password.
    QCOMPARE(readFile(_work.filePath(QStringLiteral("argv.in"))), input);
    // The password goes to the mailer only.
    if (!password.isEmpty())
        QVERIFY(!messages.join(QLatin1Char('\n')).contains(password));
}

// Three stored forms of one password must give the same line to the mailer. The accented letter
// shows that UTF-8 is kept, and the blank that the password is not split.
void tst_vxQuickReportDialog::storedPasswordForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");

    const QString clear = QStringLiteral("p\u00e4ss word");
    QTest::newRow("protected") << vxProtect::protect(clear) << clear;
    QTest::newRow("older form: Base64 with a closing zero byte")
        << QString::fromLatin1((clear.toUtf8() + QByteArray(1, '\0')).toBase64()) << clear;
    QTest::newRow("older form without the zero byte")
        << QString::fromLatin1(clear.toUtf8().toBase64()) << clear;
}

// Expects "-xu" and the user as the last two arguments and the clear password plus a line feed on
// standard input. For the form with the closing zero byte, this proves that the byte is dropped
// and not sent along.
void tst_vxQuickReportDialog::storedPasswordForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);

    installStub();
    vxPrefKeys::emailAuthentication.setValue(true);
    vxPrefKeys::emailUser.setValue(QStringLiteral("smtpuser"));
    vxPrefKeys::emailPassword.setValue(stored);
    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    send(viewer, { "me@example.org", "you@example.org" });
    const QStringList argv = readArgv(_work.filePath(QStringLiteral("argv")));
    QCOMPARE(argv.mid(argv.size() - 2), QStringList({ QStringLiteral("-xu"), QStringLiteral("smtpuser") }));
    QCOMPARE(readFile(_work.filePath(QStringLiteral("argv.in"))), password.toUtf8() + '\n');
}

// A null string stands for a cancelled Preferences dialog and an empty one for a dialog accepted
// without a server; the callback tells them apart with isNull().
void tst_vxQuickReportDialog::noServerAsksForOne_data()
{
    QTest::addColumn<bool>("hasSetup");
    QTest::addColumn<QString>("entered"); // the server the Preferences store; null: cancelled
    QTest::addColumn<bool>("mailed");

    QTest::newRow("no Preferences dialog in this program") << false << QString() << false;
    QTest::newRow("Preferences cancelled") << true << QString() << false;
    QTest::newRow("Preferences accepted without a server") << true << QString("") << false;
    QTest::newRow("Preferences accepted with a server") << true << QString("mail.example.net") << true;
}

// With no server stored, Email has to call the setup callback first. The e-mail dialog follows
// only if a callback exists and returns true; in the other rows the click ends quietly, with no
// dialog, no box and no mailer.
void tst_vxQuickReportDialog::noServerAsksForOne()
{
    QFETCH(bool, hasSetup);
    QFETCH(QString, entered);
    QFETCH(bool, mailed);

    installStub();
    vxPrefKeys::emailServer.setValue(QString());
    vxSettings().remove(vxPrefKeys::emailPort.path());
    int asked = 0;
    if (hasSetup) {
        // Plays the Preferences dialog: it stores the server entered and returns whether there is
        // one now. A missing parent counts as a refusal, so the row that mails also proves that
        // the viewer passes a parent widget.
        setEmailSetup([&](QWidget *parent) {
            ++asked;
            if (!parent)
                return false;
            if (entered.isNull())
                return false;
            vxPrefKeys::emailServer.setValue(entered);
            return !entered.isEmpty();
        });
    }
    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    tDialogs dialogs([](QDialog *dialog) { fill(dialog, { "me@example.org", "you@example.org" }); });
    viewer.emailButton->click();
    QCOMPARE(asked, hasSetup ? 1 : 0);
    QCOMPARE(dialogs.titles, mailed ? QStringList { QStringLiteral("Email Message") } : QStringList());
    if (!mailed) {
        QVERIFY(_boxes.isEmpty());
        QVERIFY(!QFile::exists(_work.filePath(QStringLiteral("argv"))));
        return;
    }
    const QStringList argv = readArgv(_work.filePath(QStringLiteral("argv")));
    // The server stored during the click is the one used, so the settings are read after the
    // callback has run. The port was removed above and falls back to 25.
    QCOMPARE(argv.at(argv.indexOf(QStringLiteral("-s")) + 1), QStringLiteral("mail.example.net:25"));
}

// A missing sender or recipient stops the mail without a message box, and blanks alone do not
// count as an address. The first dialog is opened just to read the sender it proposes, which comes
// from the user's stored address.
void tst_vxQuickReportDialog::envelopeIncomplete()
{
    installStub();
    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    // The From field starts with the user's address.
    QString shownFrom;
    {
        tDialogs dialogs([&](QDialog *dialog) {
            if (auto *mail = qobject_cast<vxEmailDialog *>(dialog)) {
                shownFrom = mail->fromEdit->text();
                mail->reject();
            }
        });
        viewer.emailButton->click();
    }
    QCOMPARE(shownFrom, QStringLiteral("me@example.org"));
    QVERIFY(send(viewer, { QString(), "you@example.org" }).isEmpty());
    QVERIFY(send(viewer, { "me@example.org", "  " }).isEmpty());
    QVERIFY(!QFile::exists(_work.filePath(QStringLiteral("argv"))));
}

// Covers three failures in a fixed order: no mailer to be found, a mailer that ends with an error,
// and a password that is refused before a mailer starts. The stub must not be installed until the
// first part is done.
void tst_vxQuickReportDialog::mailerMissingOrFailing()
{
    vxQuickReportDialog viewer;
    viewer.setText(kReport);

    const QByteArray path = qgetenv("PATH");
    // The search path is pointed at a folder without the mailer, so a copy installed on the
    // machine is not found. It is restored before the comparison, because a failed comparison
    // leaves the function at once.
    qputenv("PATH", QFile::encodeName(_work.path()));
    const QStringList missing = send(viewer, { "me@example.org", "you@example.org" });
    qputenv("PATH", path);
    QCOMPARE(missing, QStringList { QStringLiteral("The e-mail program could not be started.") });

    installStub();
    qputenv("CV_STUB_EXIT", "1");
    QCOMPARE(send(viewer, { "me@example.org", "you@example.org" }),
        QStringList { QStringLiteral("The e-mail program could not send your report.") });
    QVERIFY(viewer.emailButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    // A password the mailer cannot read as one line: no mailer, and the log
    // says why.
    QFile::remove(_work.filePath(QStringLiteral("argv")));
    vxPrefKeys::emailAuthentication.setValue(true);
    vxPrefKeys::emailUser.setValue(QStringLiteral("smtpuser"));
    // The password goes to the mailer as a single line, so of "two\nlines" just "two" would be
    // taken. The user sees the general failure text and the exact reason goes to the log.
    vxPrefKeys::emailPassword.setValue(vxProtect::protect(QStringLiteral("two\nlines")));
    messages.clear();
    QCOMPARE(send(viewer, { "me@example.org", "you@example.org" }),
        QStringList { QStringLiteral("The e-mail program could not send your report.") });
    QVERIFY(!QFile::exists(_work.filePath(QStringLiteral("argv"))));
    QVERIFY2(
        messages.contains(QStringLiteral("The SMTP password holds a line break, which the e-mail program "
                                         "cannot take: the mail was not sent.")),
        qPrintable(messages.join('\n')));
    QVERIFY(viewer.emailButton->isEnabled());
}

// Sends two mails with the same attachment name and expects two folders. The stub overwrites its
// record on each run, so the path is read inside the loop.
void tst_vxQuickReportDialog::eachMailHasItsFolder()
{
    installStub();
    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    QStringList folders;
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(send(viewer, { "me@example.org", "you@example.org", QString(), QString(), "text" }),
            QStringList { QStringLiteral("You report has been sent.") });
        const QStringList argv = readArgv(_work.filePath(QStringLiteral("argv")));
        const QString attached = argv.at(argv.indexOf(QStringLiteral("-a")) + 1);
        QVERIFY(QFile::exists(attached));
        folders << QFileInfo(attached).path();
    }
    QVERIFY(folders.at(0) != folders.at(1));
    // The first mail's files are still there for a mailer that reads them late.
    QVERIFY(QFile::exists(folders.at(0) + QLatin1Char('/') + proposedName(QStringLiteral("QuickReport"))));
    QVERIFY(QFile::exists(folders.at(0) + QStringLiteral("/msg.txt")));
}

// The rows follow the name through its clean-up: the last part of the path is kept, with either
// slash as separator, blanks around it go, and a line break becomes a blank. "keywords." loses its
// dot before ".htm" is added, while "keywords.txt" keeps its own ending and becomes
// "keywords.txt.htm". If nothing is left, as with "..." or "reports/", the name is
// quick_report.htm.
void tst_vxQuickReportDialog::attachmentName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("attached");

    QTest::newRow("a plain name gets the page's extension") << "keywords of may" << "keywords of may.htm";
    QTest::newRow(".html kept") << "keywords.html" << "keywords.html";
    QTest::newRow(".HTM kept, any case") << "Keywords.HTM" << "Keywords.HTM";
    QTest::newRow("another extension: .htm added") << "keywords.txt" << "keywords.txt.htm";
    QTest::newRow("a closing dot") << "keywords." << "keywords.htm";
    QTest::newRow("blanks around") << "  keywords.htm  " << "keywords.htm";
    QTest::newRow("a folder part") << "../../elsewhere/keywords.htm" << "keywords.htm";
    QTest::newRow("an absolute path") << "/tmp/keywords" << "keywords.htm";
    QTest::newRow("a Windows path") << "C:\\Reports\\keywords" << "keywords.htm";
    QTest::newRow("a line break") << "key\nwords" << "key words.htm";
    QTest::newRow("empty") << "" << "quick_report.htm";
    QTest::newRow("blank") << "   " << "quick_report.htm";
    QTest::newRow("only dots") << "..." << "quick_report.htm";
    QTest::newRow("only a folder") << "reports/" << "quick_report.htm";
}

// The file name typed is the attachment's, inside the mail's own folder.
void tst_vxQuickReportDialog::attachmentName()
{
    QFETCH(QString, typed);
    QFETCH(QString, attached);

    installStub();
    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    tEnvelope envelope("me@example.org", "you@example.org");
    envelope.filename = typed;
    QCOMPARE(send(viewer, envelope), QStringList { QStringLiteral("You report has been sent.") });
    const QStringList argv = readArgv(_work.filePath(QStringLiteral("argv")));
    // value() gives an empty string when there is no such argument, so a short command line fails
    // the comparison below instead of stopping the program.
    const QString path = argv.value(argv.indexOf(QStringLiteral("-a")) + 1);
    QCOMPARE(QFileInfo(path).fileName(), attached);
    // The folder is checked as well as the name, because "../../elsewhere/keywords.htm" could give
    // the right name in the wrong place.
    QVERIFY2(QFileInfo(path).path().startsWith(_folders->cachePath()), qPrintable(path));
    QCOMPARE(QString::fromUtf8(readFile(path)), kReport);
}

// The one test without a stub: the installed program talks to a local server that asks for the
// login. It shows that the arguments and the password line checked above are understood by a real
// mailer, and it is skipped where that program is missing.
void tst_vxQuickReportDialog::realMailer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty())
        QSKIP("the sendemail program is not installed");
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    vxPrefKeys::emailServer.setValue(QStringLiteral("127.0.0.1"));
    // The port is known once the sink has started, so start() has to come before this.
    vxPrefKeys::emailPort.setValue(QString::number(sink.port()));
    vxPrefKeys::emailAuthentication.setValue(true);
    vxPrefKeys::emailUser.setValue(QStringLiteral("smtpuser"));
    vxPrefKeys::emailPassword.setValue(vxProtect::protect(QStringLiteral("smtp \u00e9 secret")));
    sink.requireLogin("smtpuser", QStringLiteral("smtp \u00e9 secret").toUtf8());

    vxQuickReportDialog viewer;
    viewer.setText(kReport);
    tEnvelope envelope(
        "me@example.org", "you@example.org", "boss@example.org", "Keywords report", "The keywords, attached.");
    envelope.filename = QStringLiteral("keywords-may");
    QCOMPARE(send(viewer, envelope), QStringList { QStringLiteral("You report has been sent.") });
    // Waits for one message, for up to 60000 milliseconds, before the list is read; taking its
    // first item would fail on an empty list.
    QVERIFY(sink.waitForMessages(1, 60000));

    const cvTestSmtpSink::Message mail = sink.messages().at(0);
    QCOMPARE(mail.mailFrom, QByteArray("me@example.org"));
    // The cc address is a recipient of its own in the SMTP dialogue, after the main one.
    QCOMPARE(mail.recipients, QList<QByteArray>({ "you@example.org", "boss@example.org" }));
    QCOMPARE(mail.authUser, QByteArray("smtpuser"));
    QCOMPARE(mail.authPassword, QString(QStringLiteral("smtp \u00e9 secret")).toUtf8());
    // What the running mailer showed every local user: no password.
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    // Looks for a part of the password, so a differently encoded accent could not hide it. The
    // NULs between the arguments become blanks because the failure text would otherwise end at the
    // first one.
    QVERIFY2(!mail.clientCommandLine.contains("secret"),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
    QCOMPARE(mail.header("Subject"), QByteArray("Keywords report"));
    const QList<cvTestSmtpSink::Part> parts = mail.parts();
    // The message text comes first and the report second, under the typed name with ".htm" added.
    // Its decoded body must equal the report character for character.
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).contentType(), QByteArray("text/plain"));
    QVERIFY(parts.at(0).body.contains("The keywords, attached."));
    QCOMPARE(parts.at(1).parameter("Content-Disposition", "filename"), QByteArray("keywords-may.htm"));
    QCOMPARE(QString::fromUtf8(parts.at(1).body), kReport);
    QVERIFY(!messages.join(QLatin1Char('\n')).contains(QStringLiteral("secret")));
}

// Widgets and dialogs need the QApplication that this sets up; QtTest then calls the private slots
// in the order in which they are declared.
QTEST_MAIN(tst_vxQuickReportDialog)
#include "tst_vxquickreportdialog.moc"
