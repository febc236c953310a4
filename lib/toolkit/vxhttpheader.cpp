/*
 * Keeps header fields as name and value pairs in insertion order and finds them by a linear,
 * case-insensitive search. A name may repeat: addValue() appends without looking, value() takes
 * the first match, and setValue() leaves just one.
 */
#include "vxhttpheader.h"

vxHttpHeader::vxHttpHeader() = default;

vxHttpHeader::~vxHttpHeader() = default;

bool vxHttpHeader::hasKey(const QString &key) const
{
    for (const Field &f : _fields) {
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString vxHttpHeader::value(const QString &key) const
{
    for (const Field &f : _fields) {
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            return f.second;
    }
    // Null, so hasKey() is needed to tell an absent field from an empty one.
    return QString();
}

QStringList vxHttpHeader::allValues(const QString &key) const
{
    QStringList result;
    for (const Field &f : _fields) {
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            result.append(f.second);
    }
    return result;
}

QStringList vxHttpHeader::keys() const
{
    QStringList result;
    for (const Field &f : _fields)
        result.append(f.first);
    return result;
}

void vxHttpHeader::setValue(const QString &key, const QString &value)
{
    bool replaced = false;
    for (auto it = _fields.begin(); it != _fields.end();) {
        if (it->first.compare(key, Qt::CaseInsensitive) != 0) {
            ++it;
        } else if (!replaced) {
            // The first match keeps its place and spelling: A:1, B:2, a:3 with "a" set to 9
            // becomes A:9, B:2.
            it->second = value;
            replaced = true;
            ++it;
        } else {
            // erase() already yields the next field, so no increment here.
            it = _fields.erase(it);
        }
    }
    if (!replaced)
        _fields.append({ key, value });
}

void vxHttpHeader::addValue(const QString &key, const QString &value)
{
    _fields.append({ key, value });
}

void vxHttpHeader::removeValue(const QString &key)
{
    _fields.removeIf([&key](const Field &f) { return f.first.compare(key, Qt::CaseInsensitive) == 0; });
}

qint64 vxHttpHeader::contentLength() const
{
    // Gives 0 for an absent, malformed or overflowing value too.
    return value(QStringLiteral("content-length")).trimmed().toLongLong();
}

void vxHttpHeader::setContentLength(qint64 length)
{
    setValue(QStringLiteral("Content-Length"), QString::number(length));
}
