#include "vxnotify.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include "vxfolders.h"
#include "vxplaceholders.h"
#include "vxpreferenceskeys.h"
#include "vxprogram.h"

namespace {

// Each mail writes its message into a folder of its own under the cache.
const QString kMailFolderPrefix = QStringLiteral("notify-");
const QString kMessageFileName = QStringLiteral("msg.txt");
// The mailer reads its message file as it starts; a folder this old is done with.
constexpr qint64 kMailFolderLifeSeconds = 3600;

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
    MailerCommand command;
    QStringList &arguments = command.arguments;
    arguments << QStringLiteral("-f") << expandPlaceholders(param(params, "from"));
    arguments << QStringLiteral("-t") << expandPlaceholders(param(params, "to"));
    const QString cc = param(params, "cc");
    if (!cc.isEmpty())
        arguments << QStringLiteral("-cc") << expandPlaceholders(cc);
    const QString subject = param(params, "subject");
    if (!subject.isEmpty())
        arguments << QStringLiteral("-u") << expandPlaceholders(subject);
    // msg.txt is UTF-8; without the label the mailer calls it ISO-8859-1 and
    // every accented letter arrives garbled.
    if (!messageFile.isEmpty())
        arguments << QStringLiteral("-o") << QStringLiteral("message-file=") + messageFile
                  << QStringLiteral("-o") << QStringLiteral("message-charset=utf-8");

    QString server = vxPrefKeys::emailServer.value() + QLatin1Char(':') + vxPrefKeys::emailPort.value();
    const QString actionServer = param(params, "smtpserver");
    if (!actionServer.isEmpty()) {
        bool ok = false;
        int port = param(params, "port").trimmed().toInt(&ok);
        if (!ok)
            port = 25;
        server = actionServer + QLatin1Char(':') + QString::number(port);
    }
    arguments << QStringLiteral("-s") << server;

    QString user;
    QString password;
    if (vxPrefKeys::emailAuthentication.value()) {
        user = vxPrefKeys::emailUser.value();
        password = vxPrefKeys::smtpPassword();
    }
    const QString actionUser = param(params, "username");
    const QString actionPassword = param(params, "password");
    if (!actionUser.isEmpty() && !actionPassword.isEmpty()) {
        user = actionUser;
        password = actionPassword;
    }
    if (!user.isEmpty() && !password.isEmpty()) {
        arguments << QStringLiteral("-xu") << user << QStringLiteral("-xp") << password;
        command.hasLogin = true;
    }
    return command;
}

// Mail folders of earlier notices; the cache cleaner removes files only.
void removeOldMailFolders(const QString &cache)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kMailFolderLifeSeconds);
    const QFileInfoList entries = QDir(cache).entryInfoList(
        { kMailFolderPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified().toUTC() < before)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

// The message file's path, or empty when it could not be written.
QString writeMessageFile(const QString &message)
{
    if (!folders) {
        qWarning("The notice's message file has no cache folder.");
        return QString();
    }
    const QString cache = folders->cachePath();
    QDir().mkpath(cache);
    removeOldMailFolders(cache);

    QTemporaryDir folder(vxFolders::addSeparator(cache) + kMailFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        qWarning("The notice's message folder could not be made in %s", qUtf8Printable(cache));
        return QString();
    }
    const QString path = folder.filePath(kMessageFileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(message.toUtf8()) < 0 || !file.commit()) {
        qWarning("The notice's message file could not be written: %s", qUtf8Printable(path));
        return QString();
    }
    folder.setAutoRemove(false);
    return path;
}

} // namespace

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

    const QString program = findProgram(QStringLiteral("sendemail.exe"));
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

    QStringList shown = command.arguments;
    if (command.hasLogin)
        shown.last() = QStringLiteral("********");
    qDebug("Notice handed to the e-mail program: %s %s", qUtf8Printable(program),
        qUtf8Printable(shown.join(QLatin1Char(' '))));
    return true;
}
