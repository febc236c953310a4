#include "vxnotify.h"

#include <algorithm>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "vxfolders.h"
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

struct MailerCommand
{
    QStringList arguments;
    bool hasLogin = false; // the last argument is the password
};

MailerCommand mailerCommand(const aParams &params, const QString &messageFile)
{
    vxMail mail;
    mail.from = expandPlaceholders(param(params, "from"));
    mail.to = expandPlaceholders(param(params, "to"));
    mail.cc = expandPlaceholders(param(params, "cc"));
    mail.subject = expandPlaceholders(param(params, "subject"));
    mail.messageFile = messageFile;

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
    MailerCommand command;
    command.arguments = mailerArguments(mail);
    command.hasLogin = !mail.user.isEmpty() && !mail.password.isEmpty();
    return command;
}

// The message file's path, or empty when it could not be written.
QString writeMessageFile(const QString &message)
{
    const QString folder = newMailFolder();
    return folder.isEmpty() ? QString() : writeMailFile(folder, kMessageFileName, message);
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
    arguments << QStringLiteral("-s") << mail.server;
    if (!mail.user.isEmpty() && !mail.password.isEmpty())
        arguments << QStringLiteral("-xu") << mail.user << QStringLiteral("-xp") << mail.password;
    return arguments;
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

QStringList notifyMailerArguments(const aParams &params, const QString &messageFile)
{
    return mailerCommand(params, messageFile).arguments;
}

bool notifyByEmail(const aOption &option)
{
    const aParams params = option.aParams;
    QString messageFile;
    const QString message = param(params, "message");
    if (!message.isEmpty())
        messageFile = writeMessageFile(expandPlaceholders(message));
    const MailerCommand command = mailerCommand(params, messageFile);

    const QString program = mailerProgram();
    QProcess mailer;
    mailer.setProgram(program);
    mailer.setArguments(command.arguments);
    // Run hidden: no terminal input or output.
    mailer.setStandardInputFile(QProcess::nullDevice());
    mailer.setStandardOutputFile(QProcess::nullDevice());
    mailer.setStandardErrorFile(QProcess::nullDevice());
    if (program.isEmpty() || !mailer.startDetached()) {
        qWarning("The e-mail program could not be started.");
        return false;
    }

    qDebug("Notice handed to the e-mail program: %s",
        qUtf8Printable(mailerCommandLine(program, command.arguments)));
    return true;
}
