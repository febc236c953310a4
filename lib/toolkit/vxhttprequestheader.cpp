/*
 * Builds the text of a request head: toString writes the request line, then the lines
 * orderedValues returns, which sorts and renames copies so that the stored fields stay as they
 * were set.
 */
#include "vxhttprequestheader.h"

vxHttpRequestHeader::vxHttpRequestHeader() = default;

vxHttpRequestHeader::vxHttpRequestHeader(
    const QString &method, const QString &path, int majorVersion, int minorVersion)
{
    setRequest(method, path, majorVersion, minorVersion);
}

void vxHttpRequestHeader::setRequest(
    const QString &method, const QString &path, int majorVersion, int minorVersion)
{
    _method = method;
    _path = path;
    _major = majorVersion;
    _minor = minorVersion;
}

QList<vxHttpHeader::Field> vxHttpRequestHeader::orderedValues() const
{
    // Matched fields move out of this copy, so a field goes out once even when the order names it
    // twice.
    QList<Field> rest = _fields;
    QList<Field> result;
    for (const QString &entry : _headerOrder.split(QLatin1Char(','))) {
        const QString name = entry.trimmed();
        if (name.isEmpty())
            continue;
        // Does not stop at the first match: fields sharing a name all go out here, in the order
        // set.
        for (auto it = rest.begin(); it != rest.end();) {
            if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
                result.append(*it);
                it = rest.erase(it);
            } else {
                ++it;
            }
        }
    }
    result += rest;
    for (Field &f : result)
        f.first = canonicalName(f.first);
    return result;
}

QString vxHttpRequestHeader::toString() const
{
    QString text = QStringLiteral("%1 %2 HTTP/%3.%4\r\n")
                       .arg(_method, _path, QString::number(_major), QString::number(_minor));
    for (const Field &f : orderedValues())
        text += f.first + QStringLiteral(": ") + f.second + QStringLiteral("\r\n");
    return text + QStringLiteral("\r\n");
}

QString vxHttpRequestHeader::canonicalName(const QString &name)
{
    QString result = name;
    // Starts true so that the first letter is raised; each hyphen sets it again. "ETag" becomes
    // "Etag".
    bool wordStart = true;
    for (QChar &c : result) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = c == QLatin1Char('-');
    }
    return result;
}
