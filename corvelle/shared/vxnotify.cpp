#include "vxnotify.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxownfile.h"
#include "vxplaceholders.h"
#include "vxpreferenceskeys.h"
#include "vxprocessfolder.h"
#include "vxprogram.h"

namespace {

const QString kMessageFileName = QStringLiteral("msg.txt");

QString param(const aParams &params, const char *key)
{
    const auto it = params.find(QString::fromLatin1(key));
    return it == params.end() ? QString() : it->second;
}

bool hasLogin(const vxMail &mail)
{
    return !mail.user.isEmpty() && !mail.password.isEmpty();
}

// The read end of a pipe that holds text and ends there (its write end is
// closed), or -1. The pipe is filled before the mailer starts, so nothing
// has to feed a mailer that runs on its own.
int pipeHolding(const QByteArray &text)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    // A text longer than the pipe holds fails here instead of waiting for a
    // reader that has not started yet.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    ssize_t written;
    do
        written = ::write(ends[1], text.constData(), size_t(text.size()));
    while (written < 0 && errno == EINTR);
    ::close(ends[1]);
    if (written != text.size()) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

QString mailText(const char *text)
{
    return QCoreApplication::translate("vxMail", text);
}

// The message file's path, or empty when it could not be written. The notice
// then goes without its text, so the auto-run log names the file (or the
// cache folder, when no folder could be made in it), as it names a report's
// attachment that could not be written.
QString writeMessageFile(const QString &message)
{
    const QString folder = newMailFolder();
    const QString path = folder.isEmpty() ? QString() : writeMailFile(folder, kMessageFileName, message);
    if (path.isEmpty()) {
        const QString missing = !folder.isEmpty() ? QDir(folder).filePath(kMessageFileName)
            : folders                             ? folders->cachePath()
                                                  : QString();
        autoLog->write(mailText("Failed saving notice text: '%1'").arg(missing));
    }
    return path;
}

} // namespace

QString mailerHeaderText(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    if (result.startsWith(QLatin1Char('-')))
        result.prepend(QLatin1Char(' '));
    return result;
}

QStringList mailerArguments(const vxMail &mail)
{
    QStringList arguments;
    arguments << QStringLiteral("-f") << mailerHeaderText(mail.from);
    arguments << QStringLiteral("-t") << mailerHeaderText(mail.to);
    if (!mail.cc.isEmpty())
        arguments << QStringLiteral("-cc") << mailerHeaderText(mail.cc);
    if (!mail.subject.isEmpty())
        arguments << QStringLiteral("-u") << mailerHeaderText(mail.subject);
    // The message file is UTF-8; without the label the mailer calls it
    // ISO-8859-1 and every accented letter arrives garbled.
    if (!mail.messageFile.isEmpty())
        arguments << QStringLiteral("-o") << QStringLiteral("message-file=") + mail.messageFile
                  << QStringLiteral("-o") << QStringLiteral("message-charset=utf-8");
    for (const QString &attachment : mail.attachments)
        arguments << QStringLiteral("-a") << attachment;
    arguments << QStringLiteral("-s") << mailerHeaderText(mail.server);
    if (hasLogin(mail))
        arguments << QStringLiteral("-xu") << mailerHeaderText(mail.user);
    return arguments;
}

bool startMailer(QProcess &mailer, const vxMail &mail, vxMailerRun run, QString *why)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    const QString program = mailerProgram();
    if (program.isEmpty())
        return fail(mailText("The e-mail program could not be started."));
    // The mailer reads a password on its standard input when "-xu" comes
    // without "-xp": one line, its line break taken off.
    int input = -1;
    if (hasLogin(mail)) {
        if (mail.password.contains(QLatin1Char('\n')))
            return fail(
                mailText("The SMTP password holds a line break, which the e-mail program cannot take: "
                         "the mail was not sent."));
        input = pipeHolding(mail.password.toUtf8() + '\n');
        if (input < 0)
            return fail(mailText("The SMTP password could not be handed to the e-mail program: the mail was "
                                 "not sent."));
    }
    mailer.setProgram(program);
    mailer.setArguments(mailerArguments(mail));
    // The pipe's read end by its name in /dev/fd: QProcess opens it while it
    // starts, for a detached mailer too.
    mailer.setStandardInputFile(input < 0 ? QProcess::nullDevice() : QStringLiteral("/dev/fd/%1").arg(input));
    bool started = true;
    if (run == vxMailerRun::Detached)
        started = mailer.startDetached();
    else
        mailer.start();
    if (input >= 0)
        ::close(input);
    return started || fail(mailText("The e-mail program could not be started."));
}

vxMail preferencesMail()
{
    vxMail mail;
    mail.server = vxPrefKeys::emailServer.value() + QLatin1Char(':') + vxPrefKeys::emailPort.value();
    if (vxPrefKeys::emailAuthentication.value()) {
        mail.user = vxPrefKeys::emailUser.value();
        mail.password = vxPrefKeys::smtpPassword();
    }
    return mail;
}

QString newMailFolder()
{
    if (!folders) {
        qWarning("A mail's files have no cache folder.");
        return QString();
    }
    const QString cache = folders->cachePath();
    QDir().mkpath(cache);
    vxProcessFolder::removeLeftovers(cache);

    // Each mail writes its files into a folder of its own.
    QTemporaryDir folder(vxFolders::addSeparator(cache) + QLatin1String(vxProcessFolder::mailPrefix)
        + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        qWarning("A mail's folder could not be made in %s", qUtf8Printable(cache));
        return QString();
    }
    folder.setAutoRemove(false);
    return folder.path();
}

QString writeMailFile(const QString &folder, const QString &name, const QString &text)
{
    const QString path = QDir(folder).filePath(name);
    // A mail's text and attachments are the user's alone, as their folder is.
    if (!vxOwnFile::save(path, text.toUtf8(), nullptr, true, vxOwnFile::Access::Private)) {
        qWarning("A mail's file could not be written: %s", qUtf8Printable(path));
        return QString();
    }
    return path;
}

QString mailFileName(const QString &name, const QString &fallback)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString fileName = name.mid(slash + 1).simplified();
    for (QChar &c : fileName) {
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    const bool onlyDots = std::all_of(fileName.begin(), fileName.end(), [](QChar c) { return c == QLatin1Char('.'); });
    return onlyDots ? fallback : fileName;
}

QString mailerProgram()
{
    return findProgram(QStringLiteral("sendemail.exe"));
}

QString mailerCommandLine(const QString &program, const QStringList &arguments)
{
    QStringList shown = arguments;
    for (int i = 0; i + 1 < shown.size(); ++i) {
        if (shown.at(i) == QLatin1String("-xp"))
            shown[i + 1] = QStringLiteral("********");
    }
    return program + QLatin1Char(' ') + shown.join(QLatin1Char(' '));
}

vxMail notifyMail(const aParams &params, const QString &messageFile)
{
    vxMail mail;
    mail.from = expandPlaceholders(param(params, "from"));
    mail.to = expandPlaceholders(param(params, "to"));
    mail.cc = expandPlaceholders(param(params, "cc"));
    mail.subject = expandPlaceholders(param(params, "subject"));
    mail.messageFile = messageFile;
    setScheduledServer(mail, params);
    return mail;
}

void setScheduledServer(vxMail &mail, const aParams &params)
{
    QString server = vxPrefKeys::emailServer.value() + QLatin1Char(':') + vxPrefKeys::emailPort.value();
    const QString actionServer = param(params, "smtpserver");
    if (!actionServer.isEmpty()) {
        bool ok = false;
        int port = param(params, "port").trimmed().toInt(&ok);
        if (!ok)
            port = 25;
        server = actionServer + QLatin1Char(':') + QString::number(port);
    }
    mail.server = server;

    const vxMail preferences = preferencesMail();
    mail.user = preferences.user;
    mail.password = preferences.password;
    const QString actionUser = param(params, "username");
    const QString actionPassword = param(params, "password");
    if (!actionUser.isEmpty() && !actionPassword.isEmpty()) {
        mail.user = actionUser;
        mail.password = actionPassword;
    }
}

bool notifyByEmail(const aOption &option)
{
    const aParams params = option.aParams;
    QString messageFile;
    const QString message = param(params, "message");
    if (!message.isEmpty())
        messageFile = writeMessageFile(expandPlaceholders(message));
    const vxMail mail = notifyMail(params, messageFile);

    QProcess mailer;
    // Run hidden: no terminal output.
    mailer.setStandardOutputFile(QProcess::nullDevice());
    mailer.setStandardErrorFile(QProcess::nullDevice());
    QString why;
    if (!startMailer(mailer, mail, vxMailerRun::Detached, &why)) {
        qWarning("%s", qUtf8Printable(why));
        return false;
    }

    qDebug("Notice handed to the e-mail program: %s",
        qUtf8Printable(mailerCommandLine(mailer.program(), mailer.arguments())));
    return true;
}
