#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QStringList>

#include "vxresultchunk.h"

// The rows of the project browser's result grid. The grid always has the same
// 25 columns: a result's fields get their names as headings and the fields
// beyond the 25th get no column, while the rows keep every field's value for
// the export. Rows stay in the order they arrived and are held in compact
// chunks (vxResultChunk). GUI thread.
class vxResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 25;

    explicit vxResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString heading(int column) const { return _headings.value(column); }
    void setHeading(int column, const QString &text);

    // The fields (names and value types) of the rows shown; empty when none.
    const QSqlRecord &record() const { return _record; }
    void setRecord(const QSqlRecord &record) { _record = record; }

    // Removes every row and field; the headings stay.
    void clearRows();
    void appendChunk(const vxResultChunkPtr &chunk);
    // A value by row and field index (also past the 25th field).
    QString text(int row, int field) const;
    // Every field's value of a row.
    void rowTexts(int row, std::vector<QString> &out) const;

private:
    // The chunk holding row, and the row's index inside it; null past the end.
    const vxResultChunk *locate(int row, int *inChunk) const;

    QStringList _headings;
    QSqlRecord _record;
    std::vector<vxResultChunkPtr> _chunks;
    std::vector<int> _firstRows; // the first row of each chunk
    int _rows = 0;
};
