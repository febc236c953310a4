#include "vxlog.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QMutexLocker>
#include <QTextStream>

#include "vxownfile.h"

namespace {

// Opens a log the user named for appending, as named (a link the user made
// is followed, a device such as /dev/null written), but never waits: a
// FIFO nobody reads would hold an unattended run at its first line for
// good. A FIFO or socket in the log's own place is no log anyone meant and
// gives way to a regular file; one behind a link is left alone and not
// opened (or, with a reader, written as far as it takes lines at once).
bool openNamed(QFile &file, const QString &fileName, QString *why)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty())
        return false;
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return vxOwnFile::openForAppend(file, fileName, QIODevice::Text, why);
    const int fd
        = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = qt_error_string(errno);
        qWarning("The log %s was not opened: %s", path.constData(), qUtf8Printable(*why));
        return false;
    }
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(
            fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        *why = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

vxLog::~vxLog() = default;

void vxNullLog::write(const QString &, const QString &)
{
}

void vxNullLog::write(const QString &)
{
}

vxEventLog::vxEventLog(const QString &fileName, const QString &filter, File file, Failure failure)
    : _file(fileName)
    , _filter(filter)
    , _failure(std::move(failure))
{
    // No name is no log anybody asked for.
    if (fileName.isEmpty())
        return;
    QString why;
    if (file == File::Own ? !vxOwnFile::openForAppend(_file, fileName, QIODevice::Text, &why)
                          : !openNamed(_file, fileName, &why)) {
        fail(why);
        return;
    }
    _stream = std::make_unique<QTextStream>(&_file);
    _stream->setEncoding(QStringConverter::Utf8);
}

vxEventLog::~vxEventLog()
{
    _stream.reset();
    _file.close();
}

void vxEventLog::write(const QString &tag, const QString &message)
{
    QMutexLocker locker(&_mutex);
    if (!_stream)
        return;
    // An empty (non-null) filter rejects every tagged message, the empty tag too.
    if (!_filter.isNull() && (_filter.isEmpty() || !_filter.contains(tag)))
        return;
    writeLine(message);
}

void vxEventLog::write(const QString &message)
{
    QMutexLocker locker(&_mutex);
    if (_stream)
        writeLine(message);
}

void vxEventLog::writeLine(const QString &message)
{
    const qint64 secs = QDateTime::currentSecsSinceEpoch();
    if (secs != _stampSecs) {
        _stampSecs = secs;
        _stamp = QDateTime::fromSecsSinceEpoch(secs).toString(Qt::ISODate);
    }
    *_stream << _stamp << " : " << message << '\n';
    _stream->flush();
    // A line the file did not take (a full disk, a device that takes
    // nothing) is lost; the next one is tried all the same.
    if (!_file.flush() || _stream->status() != QTextStream::Ok) {
        fail(_file.errorString());
        _stream->resetStatus();
        _file.unsetError();
    }
}

void vxEventLog::fail(const QString &why)
{
    if (const Failure failure = std::exchange(_failure, {}))
        failure(why.isEmpty() ? QStringLiteral("unknown error") : why);
}
