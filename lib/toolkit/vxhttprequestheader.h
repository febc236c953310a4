#pragma once

#include "vxhttpheader.h"

// A request line and its header fields. The fields go out in the order of
// the header order (comma-separated names, matched without regard to case),
// then every field the order does not name, in the order set. Names go out in
// their usual capitalisation ("user-agent" as "User-Agent").
class vxHttpRequestHeader : public vxHttpHeader
{
public:
    vxHttpRequestHeader();
    vxHttpRequestHeader(
        const QString &method, const QString &path, int majorVersion = 1, int minorVersion = 1);

    void setRequest(const QString &method, const QString &path, int majorVersion = 1, int minorVersion = 1);
    QString method() const { return _method; }
    QString path() const { return _path; }
    int majorVersion() const { return _major; }
    int minorVersion() const { return _minor; }

    void setHeaderOrder(const QString &order) { _headerOrder = order; }
    QString headerOrder() const { return _headerOrder; }

    // The fields in the order they go out, names capitalised.
    QList<Field> orderedValues() const;
    // Request line, header lines in order, and the empty line, CRLF-separated.
    QString toString() const;

    static QString canonicalName(const QString &name);

private:
    QString _method;
    QString _path;
    int _major = 1;
    int _minor = 1;
    QString _headerOrder;
};
