/*
 * Packs rows into one byte buffer and unpacks them again: startRow notes where a row begins,
 * addCell appends to it, and cell and cells walk it with next. Cells carry no index, so reaching
 * column n means skipping the n before it. A row ends where the next one starts, the last at the
 * end of the data.
 */
#include "vxresultchunk.h"

void vxResultChunk::startRow()
{
    _rows.push_back(quint32(_data.size()));
}

void vxResultChunk::addCell(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    addCell(utf8.constData(), utf8.size());
}

void vxResultChunk::addCell(const char *utf8, qsizetype size)
{
    quint64 length = quint64(size);
    // The high bit marks that more bytes follow: 300 becomes 0xAC 0x02. The loop runs at least
    // once, so an empty text still takes one zero byte and keeps its column.
    do {
        char byte = char(length & 0x7f);
        length >>= 7;
        if (length)
            byte = char(byte | 0x80);
        _data.append(byte);
    } while (length);
    _data.append(utf8, size);
}

QString vxResultChunk::next(qsizetype &pos, qsizetype end, bool decode) const
{
    quint64 length = 0;
    int shift = 0;
    while (pos < end) {
        const auto byte = quint8(_data.at(pos++));
        length |= quint64(byte & 0x7f) << shift;
        shift += 7;
        if (!(byte & 0x80))
            break;
    }
    // A length reaching past the row is cut to the bytes left in it.
    const qsizetype size = qsizetype(qMin<quint64>(length, quint64(end - pos)));
    const qsizetype start = pos;
    pos += size;
    return decode ? QString::fromUtf8(_data.constData() + start, size) : QString();
}

QString vxResultChunk::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return QString();
    qsizetype pos = _rows[size_t(row)];
    const qsizetype end = row + 1 < rowCount() ? qsizetype(_rows[size_t(row) + 1]) : _data.size();
    for (int i = 0; pos < end; ++i) {
        if (i == column)
            return next(pos, end, true);
        next(pos, end, false);
    }
    return QString();
}

void vxResultChunk::cells(int row, int count, std::vector<QString> &out) const
{
    out.clear();
    if (row < 0 || row >= rowCount())
        return;
    qsizetype pos = _rows[size_t(row)];
    const qsizetype end = row + 1 < rowCount() ? qsizetype(_rows[size_t(row) + 1]) : _data.size();
    while (pos < end && int(out.size()) < count)
        out.push_back(next(pos, end, true));
    // A short row is padded with empty texts.
    out.resize(size_t(count));
}
