#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The header fields of an HTTP message, in the order they were set or
// received. Names are compared without regard to case and kept as given; a
// name may occur more than once (Set-Cookie). Stands in for the Qt 3 header
// classes the HTTP client was written against.
class vxHttpHeader
{
public:
    using Field = QPair<QString, QString>;

    vxHttpHeader();
    vxHttpHeader(const vxHttpHeader &) = default;
    vxHttpHeader &operator=(const vxHttpHeader &) = default;
    virtual ~vxHttpHeader();

    bool hasKey(const QString &key) const;
    // The first value of that name; null when there is none.
    QString value(const QString &key) const;
    // Every value of that name, in order.
    QStringList allValues(const QString &key) const;
    // Names as given, one entry per field.
    QStringList keys() const;
    const QList<Field> &values() const { return _fields; }
    int count() const { return int(_fields.size()); }

    // Replaces the first field of that name in its place (removing any later
    // ones), or appends a new field.
    void setValue(const QString &key, const QString &value);
    // Appends a field, keeping those of the same name.
    void addValue(const QString &key, const QString &value);
    // Removes every field of that name.
    void removeValue(const QString &key);
    void removeAllValues() { _fields.clear(); }

    bool hasContentLength() const { return hasKey(QStringLiteral("content-length")); }
    qint64 contentLength() const;
    void setContentLength(qint64 length);
    bool hasContentType() const { return hasKey(QStringLiteral("content-type")); }
    QString contentType() const { return value(QStringLiteral("content-type")); }
    void setContentType(const QString &type) { setValue(QStringLiteral("Content-Type"), type); }

protected:
    QList<Field> _fields;
};
