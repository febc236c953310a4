/*
 * Compares two values of the same stored type by that type's own order.
 */
#include "re_value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QTime>

// Values of different types, or of a type without a case, give false whichever side they stand on,
// so false does not mean greater or equal.
bool reValue::operator<(const reValue &other) const
{
    const int type = typeId();
    if (type != other.typeId())
        return false;
    switch (type) {
    case QMetaType::QString:
        return *static_cast<const QString *>(constData()) < *static_cast<const QString *>(other.constData());
    case QMetaType::Int:
        return toInt() < other.toInt();
    case QMetaType::UInt:
        return toUInt() < other.toUInt();
    case QMetaType::LongLong:
        return toLongLong() < other.toLongLong();
    case QMetaType::ULongLong:
        return toULongLong() < other.toULongLong();
    case QMetaType::Double:
        return toDouble() < other.toDouble();
    case QMetaType::QByteArray: {
        // A null byte string sorts before every other one, the empty one included.
        const QByteArray a = toByteArray();
        const QByteArray b = other.toByteArray();
        // QByteArray's own comparison counts null and empty as equal, so null is settled first:
        // null < "" is true, null < null is false.
        if (a.isNull())
            return !b.isNull();
        if (b.isNull())
            return false;
        return a < b;
    }
    case QMetaType::QDate:
        return toDate() < other.toDate();
    case QMetaType::QTime:
        return toTime() < other.toTime();
    case QMetaType::QDateTime:
        return toDateTime() < other.toDateTime();
    default:
        break;
    }
    // Two invalid values get here too, as their types match; a null name is logged as empty.
    const char *name = typeName();
    qDebug("%s",
        qPrintable(QStringLiteral("reValue::operator<() attempt on invalid '%1' type.")
                       .arg(QLatin1String(name ? name : ""))));
    return false;
}
