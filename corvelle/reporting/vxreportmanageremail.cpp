// Report e-mail through the outside mailer: the shown report from the Email
// Report command, and the output of a batch report.

#include "vxreportmanager.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "aautooptions.h"
#include "vxchartpainter.h"
#include "vxchartwidget.h"
#include "vxemaildialog.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxmessagebox.h"
#include "vxownfile.h"
#include "vxnotify.h"
#include "vxplaceholders.h"
#include "vxpreferenceskeys.h"
#include "vxreportbuilder.h"

namespace {

const QString kMessageFileName = QStringLiteral("msg.txt");
// How long a starting mailer may take before it counts as not started.
constexpr int kStartTimeoutMs = 10000;

vxReportManager::PreferencesDialog &preferencesDialog()
{
    static vxReportManager::PreferencesDialog dialog;
    return dialog;
}

QString param(const aParams &params, const char *key)
{
    const auto it = params.find(QString::fromLatin1(key));
    return it == params.end() ? QString() : it->second;
}

// The message written as "msg.txt" into the mail's folder; empty (no
// message file) when it could not be written.
QString messageFile(const QString &folder, const QString &message)
{
    return folder.isEmpty() ? QString() : writeMailFile(folder, kMessageFileName, message);
}

// The attachment's path in the mail's folder: only the file name part of
// name, so a name from a report file cannot write elsewhere; fallback when
// none is left.
QString attachmentPath(const QString &folder, const QString &name, const QString &fallback)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(mailFileName(name, fallback));
}

// The chart as a PNG file of the mail's own folder; the task's chart widget
// gets what it shows, as with a chart saved by a batch report.
bool writeChartAttachment(
    vxChartWidget *widget, const QString &path, const QSize &size, vxReportBuilder *report)
{
    if (widget) {
        widget->setData(report->chartData());
        widget->setParams(report->chartParams());
    }
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly)
        && vxChartPainter::image(size, report->chartParams(), report->chartData()).save(&buffer, "PNG")
        && vxOwnFile::save(path, png, nullptr, true, vxOwnFile::Access::Private);
}

// The default sender "[[contact]] <[[email]]>" reads " <>" when neither is
// stored: no sender at all, for the user to fill in.
QString senderText(QString text)
{
    static const QRegularExpression emptyAddress(QStringLiteral("<\\s*>"));
    text.remove(emptyAddress);
    return text.trimmed();
}

} // namespace

QString vxReportManager::mailerProgram()
{
    return ::mailerProgram();
}

bool vxReportManager::mailFailed(QProcess *mailer, QString *output)
{
    QString out = QString::fromLocal8Bit(mailer->readAllStandardOutput());
    // What the mailer says first when it reads a password, on no line of
    // its own: not part of the outcome.
    static const QLatin1String prompt("Password: ");
    if (out.startsWith(prompt))
        out.remove(0, prompt.size());
    const QString err = QString::fromLocal8Bit(mailer->readAllStandardError());
    const bool failed = out.contains(QLatin1String("error"), Qt::CaseInsensitive)
        || mailer->exitStatus() != QProcess::NormalExit || mailer->exitCode() != 0;
    if (output) {
        *output = out.trimmed().isEmpty() ? err.trimmed() : out.trimmed();
        if (failed && output->isEmpty())
            *output = mailer->exitStatus() != QProcess::NormalExit
                ? tr("The email program crashed.")
                : tr("The email program ended with exit code %1.").arg(mailer->exitCode());
    }
    return failed;
}

void vxReportManager::setPreferencesDialog(PreferencesDialog dialog)
{
    preferencesDialog() = std::move(dialog);
}

bool vxReportManager::checkEmailServer()
{
    if (!vxPrefKeys::emailServer.value().isEmpty())
        return true;
    const PreferencesDialog &dialog = preferencesDialog();
    if (!dialog) {
        qDebug("Send Email: no mail server set and no Preferences dialog to ask for one");
        return false;
    }
    // Accepting the dialog stored what it shows.
    return dialog(dialogParent()) && !vxPrefKeys::emailServer.value().isEmpty();
}

void vxReportManager::email()
{
    vxReportBuilder *report = _displayedReport;
    if (!report)
        return;
    // The error page of a failed run is no report to send.
    if (report->runFailed()) {
        vxMessageBox::warning(dialogParent(), tr("Send Email"),
            tr("The report failed and was not sent: %1").arg(report->failureText()));
        return;
    }
    // One mail at a time.
    if (_emailer) {
        vxReportBuilder::beep();
        return;
    }
    if (!checkEmailServer())
        return;

    vxEmailDialog dialog(dialogParent(), QStringLiteral("email_message"), true,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.okButton->setText(tr("Send"));
    const crEmail &mail = report->settings().crEmail;
    dialog.fromEdit->setText(senderText(report->substitutePlaceholders(mail._SentFrom)));
    dialog.toEdit->setText(report->substitutePlaceholders(mail._SentTo));
    dialog.ccEdit->setText(report->substitutePlaceholders(mail._CarbonCopy));
    dialog.subjectEdit->setText(report->substitutePlaceholders(mail._Subject));
    dialog.messageEdit->setPlainText(report->substitutePlaceholders(mail._MessageBody));
    const QString extension = extensionForType(_displayedType);
    const QString name = mail._Filename.isEmpty() ? QStringLiteral("report%1").arg(extension)
                                                  : QStringLiteral("%1%2").arg(mail._Filename, extension);
    dialog.filenameEdit->setText(expandPlaceholders(report->substitutePlaceholders(name)));

    if (dialog.exec() != QDialog::Accepted || dialog.fromEdit->text().isEmpty() || dialog.toEdit->text().isEmpty())
        return;
    // The report may have gone while the dialog was open.
    if (_displayedReport != report)
        return;

    // The server and the login as stored now.
    vxMail message = preferencesMail();
    message.from = dialog.fromEdit->text();
    message.to = dialog.toEdit->text();
    message.cc = dialog.ccEdit->text();
    message.subject = dialog.subjectEdit->text();
    // Files of their own for this mail: one still being sent keeps its report.
    const QString folder = newMailFolder();
    message.messageFile = messageFile(folder, dialog.messageEdit->toPlainText());

    const QString attachment
        = attachmentPath(folder, dialog.filenameEdit->text(), QStringLiteral("report") + extension);
    if (!attachment.isEmpty()) {
        if (report->type() == 2 && _chartWidget) {
            vxOwnFile file(attachment, true, vxOwnFile::Access::Private);
            if (!file.open(QIODevice::WriteOnly) || !_chartWidget->grab().save(&file, "PNG") || !file.commit())
                qWarning("Send Email: the chart attachment could not be written: %s", qUtf8Printable(attachment));
        } else if (writeMailFile(folder, QFileInfo(attachment).fileName(), report->output()).isEmpty()) {
            qWarning("Send Email: the attachment could not be written: %s", qUtf8Printable(attachment));
        }
    }
    message.attachments << attachment;

    _emailer = new QProcess(this);
    connect(_emailer, &QProcess::finished, this, &vxReportManager::emailDone);
    QString why = tr("The e-mail program could not be started.");
    if (!startMailer(*_emailer, message, vxMailerRun::Waited, &why)
        || !_emailer->waitForStarted(kStartTimeoutMs)) {
        delete _emailer;
        _emailer = nullptr;
        vxMessageBox::warning(dialogParent(), tr("Send Email"), why, tr("OK"));
    }
}

void vxReportManager::emailDone()
{
    QProcess *mailer = _emailer;
    if (!mailer)
        return;
    _emailer = nullptr;
    QString output;
    if (mailFailed(mailer, &output))
        vxMessageBox::critical(dialogParent(), tr("Email Message"), output, tr("OK"));
    else
        vxMessageBox::information(dialogParent(), tr("Email Message"), tr("Email message was sent successfully!"), tr("OK"));
    // Deleted once its signal has returned.
    mailer->deleteLater();
}

int vxReportManager::batchEmail(vxReportBuilder *report, int outputType, const aOption &option, const QSize &chartSize)
{
    const aParams params = option.aParams;
    const crEmail &mail = report->settings().crEmail;
    const auto text = [&](const char *key, const QString &fallback) {
        const QString given = param(params, key);
        return report->substitutePlaceholders(given.isEmpty() ? fallback : given);
    };
    vxMail message;
    message.from = senderText(text("from", mail._SentFrom));
    message.to = text("to", mail._SentTo);
    message.cc = text("cc", mail._CarbonCopy);
    message.subject = text("subject", mail._Subject);
    // Files of their own for this mail: a mail of another run keeps its report.
    const QString folder = newMailFolder();
    message.messageFile = messageFile(folder, text("message", mail._MessageBody));

    const QString extension = extensionForType(outputType);
    QString name = QFileInfo(expandPlaceholders(param(params, "filename"))).fileName();
    if (!name.isEmpty())
        name = withExtension(name, extension);
    const QString fallback = outputType == 6 ? QStringLiteral("chart.png") : QStringLiteral("report") + extension;
    const QString attachment = attachmentPath(folder, name, fallback);
    if (outputType == 6) {
        if (!attachment.isEmpty() && writeChartAttachment(_chartWidget, attachment, chartSize, report))
            message.attachments << attachment;
        else
            autoLog->write(tr("Failed saving chart attachment: '%1'").arg(attachment));
    } else {
        if (!attachment.isEmpty()
            && !writeMailFile(folder, QFileInfo(attachment).fileName(), report->canceledOutput()).isEmpty())
            message.attachments << attachment;
        else
            autoLog->write(tr("Failed saving report attachment: '%1'").arg(attachment));
    }

    setScheduledServer(message, params);

    // Waited for, within a limit: the auto mode quits after its last batch,
    // and a mailer cut off then would lose the mail.
    if (mailerProgram().isEmpty()) {
        autoLog->write(tr("Failed starting sendEmail.exe"));
        return BatchMailFailed;
    }
    QProcess mailer;
    QString why;
    if (!startMailer(mailer, message, vxMailerRun::Waited, &why)) {
        autoLog->write(tr("Email failed: %1").arg(why));
        return BatchMailFailed;
    }
    if (!mailer.waitForStarted(kStartTimeoutMs)) {
        autoLog->write(tr("Failed starting sendEmail.exe"));
        return BatchMailFailed;
    }
    autoLog->write(
        tr("Email Sent: '%1'").arg(mailerCommandLine(QStringLiteral("sendemail.exe"), mailer.arguments())));

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&mailer, &QProcess::finished, &loop, &QEventLoop::quit);
    limit.start(std::max(0, batchMailTimeoutMs));
    if (mailer.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (mailer.state() != QProcess::NotRunning) {
        mailer.kill();
        mailer.waitForFinished(kStartTimeoutMs);
        autoLog->write(tr("Email failed: the email program did not finish within %1 seconds")
                           .arg(batchMailTimeoutMs / 1000));
        return BatchMailFailed;
    }
    QString output;
    if (mailFailed(&mailer, &output)) {
        autoLog->write(tr("Email failed: %1").arg(output));
        return BatchMailFailed;
    }
    return BatchOk;
}
