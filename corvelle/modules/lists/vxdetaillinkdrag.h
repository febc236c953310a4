#pragma once

#include <QList>
#include <QMimeData>
#include <QPointer>

class vxDetailListView;
class vxDetailListViewItem;

// The drag data of detail rows, format "application/x-detail-items": the
// number of rows (unsigned 32-bit), then each row's link id and detail id
// (signed 32-bit), in list order and the machine's byte order. The object
// also names the list the rows came from; only data made by this process for
// a list that still exists is ever decoded.
class vxDetailLinkDrag : public QMimeData
{
    Q_OBJECT

public:
    struct Row
    {
        int linkId = -1;
        int detailId = -1;
    };

    static constexpr const char *mimeType = "application/x-detail-items";

    vxDetailLinkDrag(const QList<vxDetailListViewItem *> &rows, vxDetailListView *dragSource,
        const QString &name = QStringLiteral("details_item_drag"));

    vxDetailListView *dragSource() const { return _source; }

    static QByteArray encode(const QList<Row> &rows);
    // False for null or foreign data (not made by this process), data of a
    // list that no longer exists, or data too short for its count.
    static bool decode(const QMimeData *source, QList<Row> &rows, vxDetailListView **from = nullptr);

private:
    QPointer<vxDetailListView> _source;
};
