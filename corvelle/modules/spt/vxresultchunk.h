#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

// A batch of result rows in a compact form, so that a result of millions of
// rows fits in memory: each row is its cells one after another, each cell a
// length (7 bits per byte, low bits first) followed by its text in UTF-8. A
// null value is stored as the empty text. Filled by one thread, then handed
// over and only read.
class vxResultChunk
{
public:
    void startRow();
    // Appends a cell to the row started last.
    void addCell(const QString &text);
    // The same with a text already in UTF-8.
    void addCell(const char *utf8, qsizetype size);

    int rowCount() const { return int(_rows.size()); }
    qsizetype byteSize() const { return _data.size(); }
    // The text of a cell; empty for a cell the row does not have.
    QString cell(int row, int column) const;
    // Every cell of a row, at most count of them.
    void cells(int row, int count, std::vector<QString> &out) const;

private:
    // Decodes the cell at pos, moving pos past it.
    QString next(qsizetype &pos, qsizetype end, bool decode) const;

    QByteArray _data;
    std::vector<quint32> _rows; // start offset of each row in _data
};

using vxResultChunkPtr = std::shared_ptr<const vxResultChunk>;
