/*
 * Packs the link and detail ids of dragged rows into a binary block and reads them back within the
 * same program. The constructor copies the ids out, so the data holds no pointer to a row.
 */
#include "vxdetaillinkdrag.h"

#include <cstring>

#include "vxdetaillistview.h"
#include "vxdetaillistviewitem.h"

vxDetailLinkDrag::vxDetailLinkDrag(
    const QList<vxDetailListViewItem *> &rows, vxDetailListView *dragSource, const QString &name)
    : _source(dragSource)
{
    setObjectName(name);
    QList<Row> entries;
    for (const vxDetailListViewItem *row : rows)
        entries.append({ row->_linkId, row->_detailId });
    setData(QString::fromLatin1(mimeType), encode(entries));
}

QByteArray vxDetailLinkDrag::encode(const QList<Row> &rows)
{
    const quint32 count = quint32(rows.size());
    // Four bytes for the count and eight for each row, so three rows take 28.
    QByteArray data(int(sizeof(quint32) + rows.size() * 2 * sizeof(qint32)), Qt::Uninitialized);
    char *out = data.data();
    std::memcpy(out, &count, sizeof count);
    out += sizeof count;
    for (const Row &row : rows) {
        const qint32 values[2] = { row.linkId, row.detailId };
        std::memcpy(out, values, sizeof values);
        out += sizeof values;
    }
    return data;
}

bool vxDetailLinkDrag::decode(const QMimeData *source, QList<Row> &rows, vxDetailListView **from)
{
    const auto *drag = qobject_cast<const vxDetailLinkDrag *>(source);
    if (!drag || !drag->_source)
        return false;
    const QByteArray data = drag->data(QString::fromLatin1(mimeType));
    quint32 count = 0;
    if (data.size() < int(sizeof count))
        return false;
    std::memcpy(&count, data.constData(), sizeof count);
    // Computed in 64 bits, because a count near the top of 32 bits times eight would overflow an
    // int.
    const qint64 needed = qint64(sizeof count) + qint64(count) * 2 * qint64(sizeof(qint32));
    if (data.size() < needed)
        return false;
    const char *in = data.constData() + sizeof count;
    for (quint32 i = 0; i < count; ++i) {
        qint32 values[2];
        std::memcpy(values, in, sizeof values);
        in += sizeof values;
        // Appended to what rows already holds; reached only after the length check.
        rows.append({ values[0], values[1] });
    }
    if (from)
        *from = drag->_source;
    return true;
}
