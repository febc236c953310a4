#include "vxreportrows.h"

#include <cmath>

#include <QLocale>
#include <QStringList>
#include <QThreadPool>

QVariant vxReportRows::at(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columns || row >= count())
        return QVariant();
    return values.value(index(row, column));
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
    if (row < 0 || column < 0 || column >= columns || row >= count())
        return QString();
    const qsizetype i = index(row, column);
    switch (values.kind(i)) {
    case vxSqlCells::Kind::Null:
        return QString();
    case vxSqlCells::Kind::Text:
        // Shared as it is.
        return values.text(i);
    case vxSqlCells::Kind::Integer: {
        // A driver's bool and char read as a word and a letter.
        const int type = values.typeId(i);
        if (type == QMetaType::Bool || type == QMetaType::Char || type == QMetaType::SChar
            || type == QMetaType::UChar)
            break;
        const qint64 number = values.integer(i);
        if (number >= 0 && number < smallNumbers.size())
            return smallNumbers.at(qsizetype(number));
        return QString::number(number);
    }
    case vxSqlCells::Kind::Real: {
        // A real reads as its shortest digits (the fewest that read back as
        // it) where SQLite and PostgreSQL write them so, from 10^-4 to below
        // 10^15 (100000, 0.0001), and with an exponent outside (1e+15,
        // 1e-05): Qt's shortest form takes whichever is shorter (1e+05,
        // 123456789012345680). Zero reads "0", of either sign.
        const double number = values.real(i);
        if (number >= 0 && number < double(smallNumbers.size()) && number == std::floor(number))
            return smallNumbers.at(qsizetype(number));
        if (!std::isfinite(number))
            break;
        const QString exponential = QString::number(number, 'e', QLocale::FloatingPointShortest);
        const int exponent
            = QStringView(exponential).mid(exponential.lastIndexOf(QLatin1Char('e')) + 1).toInt();
        if (exponent < -4 || exponent >= 15)
            return exponential;
        return QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
    case vxSqlCells::Kind::Other:
        break;
    }
    return values.value(i).toString();
}

void vxDisposeRowsLater(vxReportRows &&rows)
{
    // The texts the tree shares with them are reference counted across threads.
    if (rows.values.size() < 100000)
        return;
    auto *kept = new vxReportRows(std::move(rows));
    QThreadPool::globalInstance()->start([kept] { delete kept; });
}
