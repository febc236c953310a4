/*
 * Shows a report in a picture frame and sends it on to the printer or into an e-mail. setText
 * keeps the HTML it was given beside the browser: the mail attaches that text, while printing
 * pages a copy of the browser's document. emailClicked makes sure a server is stored, asks for the
 * envelope, writes the files and passes the filled vxMail to runMailer. That method waits for the
 * outside program in a local event loop and turns its end into a MailResult, from which
 * emailClicked picks the message.
 */
#include "vxquickreportbase.h"

#include <memory>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "vxemaildialog.h"
#include "vxemailsetup.h"
#include "vximages.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxnotify.h"
#include "vxplaceholders.h"
#include "vxpreferenceskeys.h"
#include "vxprinter.h"
#include "vxtextbrowser.h"
#include "vxuserkeys.h"

namespace {

// The width of the picture border around the report.
constexpr int kBorder = 24;

const QString kMessageFile = QStringLiteral("msg.txt");
// Comes to "quick_report.htm".
const QString kAttachmentFile = QStringLiteral("quick_report%1").arg(QStringLiteral(".htm"));

// The attachment's name as the report e-mail proposes one: the project, the
// report and the day.
QString proposedFileName(const QString &title)
{
    // Blanks and slashes go, so that a title cannot bring a folder into the name: "Profit / Loss"
    // becomes "ProfitLoss".
    QString report = title;
    report.remove(QLatin1Char(' '));
    report.remove(QLatin1Char('/'));
    report.remove(QLatin1Char('\\'));
    QStringList parts { expandPlaceholders(QStringLiteral("[[project_name]]")), report,
        expandPlaceholders(QStringLiteral("[[yyyy]][[MM]][[dd]]")) };
    // An empty part would leave a stray underscore; without a project name the result starts with
    // the report's name.
    parts.removeAll(QString());
    return parts.join(QLatin1Char('_')) + QStringLiteral(".htm");
}

// The name typed for the attachment as a file of the mail's folder, always a
// page: ".htm" added unless it ends in ".htm" or ".html".
QString attachmentFileName(const QString &typed)
{
    // The ending is judged on the name mailFileName returns: "plan" and "plan." both become
    // "plan.htm", "plan.txt" becomes "plan.txt.htm", and "PLAN.HTML" stays as it is.
    QString name = mailFileName(typed, kAttachmentFile);
    if (name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return name;
    if (!name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.');
    return name + QStringLiteral("htm");
}

// Makes one of the eight pieces of the frame. A Fixed direction is pinned to kBorder and the other
// one stretches with the window, the picture being scaled to fit: a corner is 24 by 24, the top
// edge 24 high and as wide as the row allows.
QLabel *borderPiece(QWidget *parent, const char *name, const char *picture, QSizePolicy::Policy horizontal,
    QSizePolicy::Policy vertical)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(loadPixmap(QLatin1String(picture)));
    label->setScaledContents(true);
    label->setSizePolicy(horizontal, vertical);
    // Lets an edge piece shrink below its picture's own size. It must come before the setFixed
    // calls, as it would undo their minimum.
    label->setMinimumSize(1, 1);
    if (horizontal == QSizePolicy::Fixed)
        label->setFixedWidth(kBorder);
    if (vertical == QSizePolicy::Fixed)
        label->setFixedHeight(kBorder);
    return label;
}

// The layout has no parent yet; addLayout on the dialog's main layout takes ownership of it.
QHBoxLayout *row(const char *name, int margin, int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Null when the main widget is not a QMainWindow, so callers test the result before use.
QStatusBar *mainStatusBar()
{
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    return window ? window->statusBar() : nullptr;
}

// CustomizeWindowHint switches off the default window decorations, which leaves a title without
// the usual title bar buttons.
Qt::WindowFlags titleBarOnly()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

// Override cursors form a stack, so each one set needs exactly one restore. The destructor does it
// on every return of the scope; a copy would restore twice, hence the deleted copy operations.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

vxQuickReportBase::vxQuickReportBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    setObjectName(name.isEmpty() ? QStringLiteral("vxQuickReportBase") : name);
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);
    setSizeGripEnabled(true);
    // A report is read and closed before the task goes on.
    setModal(true);

    pixmapLabel1 = borderPiece(this, "pixmapLabel1", "tl.png", QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabel2 = borderPiece(this, "pixmapLabel2", "tm.png", QSizePolicy::Preferred, QSizePolicy::Fixed);
    pixmapLabel3 = borderPiece(this, "pixmapLabel3", "tr.png", QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabel5 = borderPiece(this, "pixmapLabel5", "cl.png", QSizePolicy::Fixed, QSizePolicy::Preferred);

    textBrowser = new vxTextBrowser(this);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    QFont arial = textBrowser->font();
    arial.setFamily(QStringLiteral("Arial"));
    textBrowser->setFont(arial);
    textBrowser->setFrameShape(QFrame::NoFrame);
    textBrowser->setFrameShadow(QFrame::Sunken);
    textBrowser->setLineWidth(1);
    textBrowser->document()->setDocumentMargin(5);
    // A click on a link must not replace the report with another page.
    textBrowser->setOpenLinks(false);

    pixmapLabel4 = borderPiece(this, "pixmapLabel4", "cr.png", QSizePolicy::Fixed, QSizePolicy::Preferred);
    pixmapLabel6 = borderPiece(this, "pixmapLabel6", "bl.png", QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabel7 = borderPiece(this, "pixmapLabel7", "bm.png", QSizePolicy::Preferred, QSizePolicy::Fixed);
    pixmapLabel8 = borderPiece(this, "pixmapLabel8", "br.png", QSizePolicy::Fixed, QSizePolicy::Fixed);

    dividerLine = new QFrame(this);
    dividerLine->setObjectName(QStringLiteral("dividerLine"));
    dividerLine->setFrameShape(QFrame::HLine);
    dividerLine->setFrameShadow(QFrame::Plain);
    QPalette line = dividerLine->palette();
    line.setColor(QPalette::WindowText, QColor(148, 147, 167));
    dividerLine->setPalette(line);

    printButton = new QPushButton(this);
    printButton->setObjectName(QStringLiteral("printButton"));
    // Buttons in a dialog are auto-default unless told otherwise. With this off, Return goes to
    // Close, the default button, even when Print or Email has the focus.
    printButton->setAutoDefault(false);
    emailButton = new QPushButton(this);
    emailButton->setObjectName(QStringLiteral("emailButton"));
    emailButton->setAutoDefault(false);
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);

    vxQuickReportBaseLayout = new QVBoxLayout(this);
    vxQuickReportBaseLayout->setObjectName(QStringLiteral("vxQuickReportBaseLayout"));
    vxQuickReportBaseLayout->setContentsMargins(0, 0, 0, 0);
    vxQuickReportBaseLayout->setSpacing(0);
    // The layout puts no minimum size on the window, so it can be made smaller than its contents
    // ask for.
    vxQuickReportBaseLayout->setSizeConstraint(QLayout::SetNoConstraint);

    layout2 = row("layout2", 0, 0);
    layout2->addWidget(pixmapLabel1);
    layout2->addWidget(pixmapLabel2);
    layout2->addWidget(pixmapLabel3);
    layout3 = row("layout3", 0, 0);
    layout3->addWidget(pixmapLabel5);
    // The browser takes the spare width; the stretch given to layout3 below does the same for the
    // height.
    layout3->addWidget(textBrowser, 1);
    layout3->addWidget(pixmapLabel4);
    layout4 = row("layout4", 0, 0);
    layout4->addWidget(pixmapLabel6);
    layout4->addWidget(pixmapLabel7);
    layout4->addWidget(pixmapLabel8);
    layout2_2 = row("layout2_2", 10, 6);
    layout2_2->addWidget(printButton);
    layout2_2->addWidget(emailButton);
    layout2_2->addItem(new QSpacerItem(480, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout2_2->addWidget(closeButton);

    vxQuickReportBaseLayout->addLayout(layout2);
    vxQuickReportBaseLayout->addLayout(layout3, 1);
    vxQuickReportBaseLayout->addLayout(layout4);
    vxQuickReportBaseLayout->addWidget(dividerLine);
    vxQuickReportBaseLayout->addLayout(layout2_2);

    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(817, 759)));

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(printButton, &QPushButton::clicked, this, &vxQuickReportBase::printLicense);
    connect(emailButton, &QPushButton::clicked, this, &vxQuickReportBase::emailClicked);

    setTabOrder(closeButton, printButton);
    setTabOrder(printButton, emailButton);
    setTabOrder(emailButton, textBrowser);
    resize(780, 600);
}

vxQuickReportBase::~vxQuickReportBase() = default;

// The text is kept because the browser's toHtml writes markup of its own and would not give back
// what was passed in. The flag is separate from the text so that an empty report still counts as
// given.
void vxQuickReportBase::setText(const QString &html)
{
    _html = html;
    _hasHtml = true;
    textBrowser->setHtml(html);
}

void vxQuickReportBase::setReportTitle(const QString &title)
{
    _title = title;
}

QString vxQuickReportBase::reportText() const
{
    return _hasHtml ? _html : textBrowser->toHtml();
}

void vxQuickReportBase::setMailerTimeout(int milliseconds)
{
    // Values outside the range are moved to its nearer end: 500 becomes 1000, 900000 becomes
    // 600000.
    _mailerTimeout = qBound(1000, milliseconds, 600000);
}

// Without a printer, after a cancelled setup and after printing alike, control reaches the lines
// at the end that restore the cursor and the buttons. A new early return would have to do the
// same.
void vxQuickReportBase::printLicense()
{
    printButton->setEnabled(false);
    closeButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    if (sharedPrinter) {
        QPrintDialog setup(sharedPrinter, this);
        if (setup.exec() == QDialog::Accepted) {
            if (QStatusBar *bar = mainStatusBar())
                bar->showMessage(tr("Printing Quick Report..."));
            // Lets the status message appear before printing holds up the thread. User input is
            // left out, so no click is handled halfway.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // A copy, so the paging leaves the shown report as it is; its
            // parent document gives it pictures as the view has them.
            const std::unique_ptr<QTextDocument> document(
                textBrowser->document()->clone(textBrowser->document()));
            // The view's Arial stays on screen: text that names no font of its own is printed in
            // the application's font.
            document->setDefaultFont(QApplication::font());
            printRichText(sharedPrinter, document.get());
        }
    }

    QApplication::restoreOverrideCursor();
    printButton->setEnabled(true);
    closeButton->setEnabled(true);
    if (QStatusBar *bar = mainStatusBar())
        bar->clearMessage();
}

void vxQuickReportBase::emailClicked()
{
    // The server is read a second time after the setup, since that dialog can be accepted with the
    // field still empty; then no envelope is shown.
    if (vxPrefKeys::emailServer.value().trimmed().isEmpty()) {
        // Accepting the Preferences dialog stores the server it was given.
        if (!runEmailSetup(this) || vxPrefKeys::emailServer.value().trimmed().isEmpty())
            return;
    }

    vxEmailDialog envelope(this, QStringLiteral("email_quick_report"), true, titleBarOnly());
    envelope.fromEdit->setText(vxUserKeys::email.value());
    // Without a title the subject says "Quick Report" and the file name uses "QuickReport".
    const QString title = _title.isEmpty() ? tr("Quick Report") : _title;
    envelope.subjectEdit->setText(tr("Attached is your %1").arg(title));
    envelope.filenameEdit->setText(proposedFileName(title));
    if (envelope.exec() != QDialog::Accepted)
        return;
    // Both addresses are required; blanks alone count as empty, and nothing is written or sent.
    const QString from = envelope.fromEdit->text().trimmed();
    const QString to = envelope.toEdit->text().trimmed();
    if (from.isEmpty() || to.isEmpty())
        return;

    // The server and login as stored now, a server just entered included.
    vxMail mail = preferencesMail();
    mail.from = from;
    mail.to = to;
    mail.cc = envelope.ccEdit->text().trimmed();
    mail.subject = envelope.subjectEdit->text();
    // Files of their own for this mail, so one still being sent keeps its report.
    const QString folder = newMailFolder();
    if (!folder.isEmpty()) {
        const QString message = envelope.messageEdit->toPlainText();
        if (!message.isEmpty())
            mail.messageFile = writeMailFile(folder, kMessageFile, message);
        const QString attachment
            = writeMailFile(folder, attachmentFileName(envelope.filenameEdit->text()), reportText());
        if (!attachment.isEmpty())
            mail.attachments << attachment;
    }

    switch (runMailer(mail)) {
    case MailResult::Sent:
        vxMessageBox::information(this, tr("Quick Report"), tr("You report has been sent."), tr("OK"));
        break;
    case MailResult::NotStarted:
        vxMessageBox::warning(
            this, tr("Quick Report"), tr("The e-mail program could not be started."), tr("OK"));
        break;
    case MailResult::Failed:
        vxMessageBox::warning(
            this, tr("Quick Report"), tr("The e-mail program could not send your report."), tr("OK"));
        break;
    }
}

vxQuickReportBase::MailResult vxQuickReportBase::runMailer(const vxMail &mail)
{
    // Tested before the cursor and the button are touched, so this return has nothing to undo.
    if (mailerProgram().isEmpty()) {
        qWarning("The e-mail program could not be started.");
        return MailResult::NotStarted;
    }
    // Lasts until runMailer returns, so the caller's message boxes appear with the normal cursor.
    WaitCursor wait;
    emailButton->setEnabled(false);
    QProcess mailer;
    // The mailer's output is not read here; the null device keeps QProcess from buffering it.
    mailer.setStandardOutputFile(QProcess::nullDevice());
    mailer.setStandardErrorFile(QProcess::nullDevice());

    // Declared after mailer and so destroyed before it, which drops the connections to the loop
    // before the process object goes.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&mailer, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that fails to start emits no finished signal, and the loop would wait for the time
    // limit. Other errors end the wait only when the process is no longer running.
    connect(&mailer, &QProcess::errorOccurred, &loop, [&loop, &mailer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || mailer.state() == QProcess::NotRunning)
            loop.quit();
    });
    QString why;
    // A false result counts as Failed, with the reason in why. The button is enabled here because
    // this return comes before the common line below.
    if (!startMailer(mailer, mail, vxMailerRun::Waited, &why)) {
        emailButton->setEnabled(true);
        qWarning("%s", qUtf8Printable(why));
        return MailResult::Failed;
    }
    // A quit that comes before exec is lost. The state is therefore tested first; otherwise a
    // mailer that had already ended would be waited for until the limit.
    limit.start(_mailerTimeout);
    // The report stays on screen while the mailer talks to the server.
    if (mailer.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    emailButton->setEnabled(true);

    // This test must come before the exit code: a process that never started is not running
    // either, and its exit status and code would look like success.
    if (mailer.error() == QProcess::FailedToStart) {
        qWarning("The e-mail program could not be started.");
        return MailResult::NotStarted;
    }
    // Still running here means that the timer ended the loop, after 120 s by default. The wait of
    // up to 5 s gives the killed process time to end before its QProcess is destroyed.
    if (mailer.state() != QProcess::NotRunning) {
        mailer.kill();
        mailer.waitForFinished(5000);
        qWarning("The e-mail program did not finish in time and was stopped.");
        return MailResult::Failed;
    }
    qDebug("Quick report handed to the e-mail program: %s",
        qUtf8Printable(mailerCommandLine(mailer.program(), mailer.arguments())));
    // The exit code has a meaning only after a normal exit, so the status is tested first; a crash
    // and a code other than 0 both count as Failed.
    if (mailer.exitStatus() != QProcess::NormalExit || mailer.exitCode() != 0) {
        qWarning("The e-mail program failed (exit code %d).", mailer.exitCode());
        return MailResult::Failed;
    }
    return MailResult::Sent;
}

// Each setShortcut follows its setText, because setting a text with "&" replaces the button's
// shortcut with the mnemonic. Close relies on its mnemonic alone.
void vxQuickReportBase::languageChange()
{
    setWindowTitle(tr("Quick Report"));
    printButton->setText(tr("&Print..."));
    printButton->setShortcut(QKeySequence(tr("Alt+P")));
    emailButton->setText(tr("&Email..."));
    emailButton->setShortcut(QKeySequence(tr("Alt+E")));
    closeButton->setText(tr("&Close"));
}

// Qt sends LanguageChange when a translator is installed or removed; the captions are then set
// anew. The event goes on to QDialog in each case.
void vxQuickReportBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
