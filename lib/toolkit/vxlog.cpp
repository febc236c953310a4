#include "vxlog.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QTextStream>

#include "vxownfile.h"

vxLog::~vxLog() = default;

void vxNullLog::write(const QString &, const QString &)
{
}

void vxNullLog::write(const QString &)
{
}

vxEventLog::vxEventLog(const QString &fileName, const QString &filter, File file)
    : _file(fileName)
    , _filter(filter)
{
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text;
    if (file == File::Own ? !vxOwnFile::openForAppend(_file, fileName, QIODevice::Text) : !_file.open(mode))
        return;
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
    _file.flush();
}
