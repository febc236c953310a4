#include "vxeventsource.h"

#include <sys/stat.h>
#include <syslog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxownfile.h"

namespace {

// Room of the registry key buffer and of the remembered names, terminator included.
constexpr int kMaxPath = 260;

// Remembered names and file access, shared by every thread.
QMutex eventMutex;
QString rememberedLog;    // guarded by eventMutex
QString rememberedSource; // guarded by eventMutex

// Set while this thread holds eventMutex. Writing the files may itself give
// a warning (a link replaced), which the program's message handler turns
// into an event: that one goes to syslog alone instead of waiting for the
// mutex this thread already holds.
thread_local bool holdingEventMutex = false;

class EventLocker
{
public:
    EventLocker()
        : _locker(&eventMutex)
    {
        holdingEventMutex = true;
    }
    ~EventLocker() { holdingEventMutex = false; }

private:
    QMutexLocker<QMutex> _locker;
};

bool isRegularEntry(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString eventLogFolder()
{
    return vxFolders::specialFolder(CSIDL_COMMON_APPDATA)
        + QStringLiteral("Bexmoor/Corvelle/6/eventlog/");
}

// Creates the event log folder and the data folder above it, each new step 0700.
bool createEventLogFolder()
{
    QString parent = vxFolders::specialFolder(CSIDL_COMMON_APPDATA);
    if (parent.isEmpty())
        return false;
    for (const char *step : {"Bexmoor", "Corvelle", "6", "eventlog"}) {
        const QDir dir(parent);
        const QString name = QLatin1String(step);
        if (!dir.exists(name)
            && !dir.mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        parent += name + QLatin1Char('/');
    }
    return true;
}

// The log name becomes a file name, so it must be one.
bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': result += QLatin1String("\\\\"); break;
        case '\t': result += QLatin1String("\\t"); break;
        case '\n': result += QLatin1String("\\n"); break;
        case '\r': result += QLatin1String("\\r"); break;
        default: result += c;
        }
    }
    return result;
}

QString typeName(quint16 type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE: return QStringLiteral("Error");
    case EVENTLOG_WARNING_TYPE: return QStringLiteral("Warning");
    case EVENTLOG_INFORMATION_TYPE: return QStringLiteral("Information");
    default: return QString::number(type);
    }
}

int syslogPriority(quint16 type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE: return LOG_USER | LOG_ERR;
    case EVENTLOG_WARNING_TYPE: return LOG_USER | LOG_WARNING;
    default: return LOG_USER | LOG_INFO;
    }
}

// Replaces the source's section of the .sources file, keeping the others.
QString sourcesText(const QString &oldText, const QString &source, const QString &section)
{
    QStringList kept;
    bool inSource = false;
    const QString header = QLatin1Char('[') + source + QLatin1Char(']');
    for (const QString &line : oldText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')))
            inSource = line == header;
        if (!inSource)
            kept << line;
    }
    kept << section;
    return kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QByteArray eventData(const QString &data)
{
    if (data.isNull() || data.size() >= kMaxPath)
        return QByteArray();
    QByteArray bytes(data.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i) {
        const ushort u = data.at(i).unicode();
        bytes[2 * i] = char(u & 0xff);
        bytes[2 * i + 1] = char(u >> 8);
    }
    return bytes.isEmpty() ? QByteArray("") : bytes;
}

bool registerEventSource(const QString &logName, const QString &sourceName,
                         const QString &messageFile, quint32 categories)
{
    const QString key = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\EventLog\\%1\\%2")
                            .arg(logName, sourceName);
    if (key.size() >= kMaxPath)
        return false;
    // A name that cannot be a file name or a line is a key that cannot be created.
    if (!isFileName(logName) || sourceName.contains(QLatin1Char('\n'))
        || sourceName.contains(QLatin1Char('\r')) || !createEventLogFolder())
        return false;

    EventLocker locker;
    rememberedLog = logName.left(kMaxPath - 1);
    rememberedSource = sourceName.left(kMaxPath - 1);

    if (messageFile.isNull() || messageFile.size() >= kMaxPath)
        return false;

    const QString path = eventLogFolder() + logName + QStringLiteral(".sources");
    // Sections of a few lines each: a file far beyond that is left as it is
    // rather than replaced by one section. A link to no readable file, a
    // FIFO or a device holds no sections: it is replaced.
    constexpr qint64 maxSourcesFileSize = 1024 * 1024;
    QByteArray oldBytes;
    if (!readBoundedFile(path, maxSourcesFileSize, oldBytes) && isRegularEntry(path))
        return false;
    const QString oldText = QString::fromUtf8(oldBytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));

    const QString section = QStringLiteral("[%1]\nEventMessageFile=%2\nTypesSupported=7\n"
                                           "CategoryMessageFile=%2\nCategoryCount=%3")
                                .arg(sourceName, escaped(messageFile), QString::number(categories));
    // Every start registers again: a file that already says so is left as it
    // is, sparing each start a synced write.
    const QString text = sourcesText(oldText, sourceName, section);
    if (text == oldText)
        return true;
    return vxOwnFile::save(path, text.toUtf8());
}

void clearEventLog()
{
    EventLocker locker;
    if (rememberedSource.isEmpty())
        return;
    // An emptied log needs no wait for the disk.
    vxOwnFile::save(eventLogFolder() + rememberedLog + QStringLiteral(".log"), QByteArray(), nullptr, false);
}

void reportEvent(quint16 type, quint16 category, quint32 id, const QString &message,
                 const QString &data)
{
    const QByteArray bytes = eventData(data);

    if (holdingEventMutex) {
        syslog(syslogPriority(type), "%s", escaped(message).toUtf8().constData());
        return;
    }
    EventLocker locker;
    if (rememberedSource.isEmpty())
        return;
    QStringList fields{
        QDateTime::currentDateTime().toString(Qt::ISODate),
        typeName(type),
        QStringLiteral("0x") + QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper(),
        QString::number(category),
        escaped(rememberedSource),
        escaped(message),
    };
    if (!bytes.isNull())
        fields << QString::fromLatin1(bytes.toHex());

    QFile file;
    if (vxOwnFile::openForAppend(file, eventLogFolder() + rememberedLog + QStringLiteral(".log")))
        file.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());

    const QByteArray text = (rememberedSource + QStringLiteral(": ") + escaped(message)).toUtf8();
    syslog(syslogPriority(type), "%s", text.constData());
}

void reportEventInformation(quint16 category, const QString &message, const QString &data)
{
    reportEvent(EVENTLOG_INFORMATION_TYPE, category, EVENT_ID_INFORMATION, message, data);
}

void reportEventWarning(quint16 category, const QString &message, const QString &data)
{
    reportEvent(EVENTLOG_WARNING_TYPE, category, EVENT_ID_WARNING, message, data);
}

void reportEventError(quint16 category, const QString &message, const QString &data)
{
    reportEvent(EVENTLOG_ERROR_TYPE, category, EVENT_ID_ERROR, message, data);
}
