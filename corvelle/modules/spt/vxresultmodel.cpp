/*
 * Presents arriving chunks as one continuous table without copying their rows. appendChunk stores
 * each chunk with the number of its first row, and locate uses those numbers to turn a table row
 * into a chunk and a row inside it, for text and rowTexts alike. The field record decides how many
 * of the fixed columns show values.
 */
#include "vxresultmodel.h"

#include <algorithm>

vxResultModel::vxResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Gives every column an entry, so setHeading can assign by index.
    for (int i = 0; i < kColumns; ++i)
        _headings << QString();
}

int vxResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : _rows;
}

int vxResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant vxResultModel::data(const QModelIndex &index, int role) const
{
    // Columns without a field in the record stay blank.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= _record.count())
        return QVariant();
    return text(index.row(), index.column());
}

QVariant vxResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return _headings.value(section);
}

void vxResultModel::setHeading(int column, const QString &text)
{
    if (column < 0 || column >= kColumns || _headings.at(column) == text)
        return;
    _headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void vxResultModel::clearRows()
{
    beginResetModel();
    _chunks.clear();
    _firstRows.clear();
    _rows = 0;
    _record = QSqlRecord();
    endResetModel();
}

void vxResultModel::appendChunk(const vxResultChunkPtr &chunk)
{
    // An empty chunk would announce an inverted row range and enter the same first row twice.
    if (!chunk || chunk->rowCount() == 0)
        return;
    // Qt wants the new range announced before rowCount changes.
    beginInsertRows(QModelIndex(), _rows, _rows + chunk->rowCount() - 1);
    _chunks.push_back(chunk);
    _firstRows.push_back(_rows);
    _rows += chunk->rowCount();
    endInsertRows();
}

const vxResultChunk *vxResultModel::locate(int row, int *inChunk) const
{
    if (row < 0 || row >= _rows)
        return nullptr;
    // Finds the last chunk starting at or before row. With first rows 0, 256 and 8448, row 300
    // stops at 8448, steps back to 256 and gives row 44 of the second chunk.
    const auto it = std::upper_bound(_firstRows.begin(), _firstRows.end(), row) - 1;
    const size_t chunk = size_t(it - _firstRows.begin());
    *inChunk = row - *it;
    return _chunks[chunk].get();
}

QString vxResultModel::text(int row, int field) const
{
    int inChunk = 0;
    const vxResultChunk *chunk = locate(row, &inChunk);
    return chunk ? chunk->cell(inChunk, field) : QString();
}

void vxResultModel::rowTexts(int row, std::vector<QString> &out) const
{
    int inChunk = 0;
    const vxResultChunk *chunk = locate(row, &inChunk);
    if (chunk)
        chunk->cells(inChunk, _record.count(), out);
    else
        out.assign(size_t(_record.count()), QString());
}
