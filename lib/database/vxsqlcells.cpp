#include "vxsqlcells.h"

#include <algorithm>

void vxSqlCells::clear()
{
    _cells.clear();
    _texts.clear();
    _others.clear();
    _releasedTexts = 0;
}

void vxSqlCells::releaseTextsBefore(qsizetype end)
{
    // A text may be shared by any later cell (appendCopyOf(), set()), so the
    // cells from end on say which texts stay: those from their first on.
    qsizetype kept = _texts.size();
    for (size_t i = size_t(std::clamp(end, qsizetype(0), size())); i < _cells.size(); ++i)
        if (_cells[i].kind == Kind::Text)
            kept = std::min(kept, _cells[i].index);
    for (; _releasedTexts < kept; ++_releasedTexts)
        _texts[_releasedTexts] = QString();
}

vxSqlCells &vxSqlCells::operator=(std::initializer_list<QVariant> values)
{
    clear();
    for (const QVariant &value : values)
        append(value);
    return *this;
}

void vxSqlCells::appendInteger(qint64 value)
{
    Cell cell { {}, Kind::Integer };
    cell.integer = value;
    _cells.push_back(cell);
}

void vxSqlCells::appendReal(double value)
{
    Cell cell { {}, Kind::Real };
    cell.real = value;
    _cells.push_back(cell);
}

void vxSqlCells::appendText(const QString &text)
{
    Cell cell { {}, Kind::Text };
    cell.index = _texts.size();
    _texts.push_back(text);
    _cells.push_back(cell);
}

void vxSqlCells::append(const QVariant &value)
{
    _cells.push_back(Cell { {}, Kind::Null });
    set(size() - 1, value);
}

void vxSqlCells::set(qsizetype i, const QVariant &value)
{
    Cell &cell = _cells[size_t(i)];
    if (!value.isValid()) {
        cell.kind = Kind::Null;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        cell.kind = Kind::Integer;
        cell.integer = *static_cast<const qlonglong *>(value.constData());
        return;
    case QMetaType::Double:
        cell.kind = Kind::Real;
        cell.real = *static_cast<const double *>(value.constData());
        return;
    case QMetaType::QString:
        cell.kind = Kind::Text;
        cell.index = _texts.size();
        _texts.push_back(*static_cast<const QString *>(value.constData()));
        return;
    default:
        // Other types keep their own: an int is no qlonglong to a QVariant's ==.
        cell.kind = Kind::Other;
        cell.index = _others.size();
        _others.push_back(value);
        return;
    }
}

QVariant vxSqlCells::value(qsizetype i) const
{
    const Cell &cell = _cells[size_t(i)];
    switch (cell.kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Integer:
        return QVariant(qlonglong(cell.integer));
    case Kind::Real:
        return QVariant(cell.real);
    case Kind::Text:
        return QVariant(_texts.at(cell.index));
    case Kind::Other:
        break;
    }
    return _others.at(cell.index);
}
