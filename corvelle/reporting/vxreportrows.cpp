#include "vxreportrows.h"

#include <cmath>

#include <QStringList>
#include <QThreadPool>

const QVariant &vxReportRows::at(int row, int column) const
{
    static const QVariant none;
    if (row < 0 || column < 0 || column >= columns || row >= count())
        return none;
    return values.at(qsizetype(row) * columns + column);
}

QString vxReportRows::text(int row, int column) const
{
    // Ranks, pages and positions fill most numeric cells (averages of whole
    // ranks come as whole reals): their texts are made once and shared,
    // sparing the tree an allocation per cell.
    static const QStringList smallNumbers = [] {
        QStringList texts;
        for (int n = 0; n < 1024; ++n)
            texts << QString::number(n);
        return texts;
    }();
    const QVariant &value = at(row, column);
    switch (value.typeId()) {
    case QMetaType::QString:
        // Shared as it is; QVariant::toString() goes through a conversion.
        return *static_cast<const QString *>(value.constData());
    case QMetaType::LongLong: {
        const qlonglong number = *static_cast<const qlonglong *>(value.constData());
        if (number >= 0 && number < smallNumbers.size())
            return smallNumbers.at(qsizetype(number));
        break;
    }
    case QMetaType::Double: {
        // The shortest form toString() gives a whole real is its digits
        // (-0 reads "0").
        const double number = *static_cast<const double *>(value.constData());
        if (number >= 0 && number < double(smallNumbers.size()) && number == std::floor(number))
            return smallNumbers.at(qsizetype(number));
        break;
    }
    default:
        break;
    }
    return value.toString();
}

void vxDisposeRowsLater(vxReportRows &&rows)
{
    // The texts the tree shares with them are reference counted across threads.
    if (rows.values.size() < 100000)
        return;
    auto *kept = new vxReportRows(std::move(rows));
    QThreadPool::globalInstance()->start([kept] { delete kept; });
}
