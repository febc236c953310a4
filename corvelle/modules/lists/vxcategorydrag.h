#pragma once

#include <QMimeData>
#include <QPointer>

#include "vxcategoryinfo.h"

class vxSourceListView;

// The drag data of a category, format "application/x-rec-category": Latin-1
// text of eight blank-separated fields: id, name (every "_" written as
// "&#095;", then every blank as "_"), the no-delete, library, smart and
// display-fixed flags as "1" or "0", display order, member count. A name that
// itself holds the text "&#095;" does not come back unchanged.
class vxCategoryDrag : public QMimeData
{
    Q_OBJECT

public:
    static constexpr const char *mimeType = "application/x-rec-category";

    vxCategoryDrag(const vxCategoryInfo &info, vxSourceListView *dragSource,
        const QString &name = QStringLiteral("category_drag"));

    const vxCategoryInfo &info() const { return _info; }
    // The list the category was dragged from; null for data from elsewhere.
    vxSourceListView *dragSource() const { return _source; }

    static QByteArray encode(const vxCategoryInfo &info);
    // False for a null source or data that is not exactly eight fields of
    // the right kinds.
    static bool decode(const QMimeData *source, vxCategoryInfo &info);
    static bool decode(const QByteArray &data, vxCategoryInfo &info);

private:
    vxCategoryInfo _info;
    QPointer<vxSourceListView> _source;
};
