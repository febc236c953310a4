/*
 * Adapts the general detail list to search engines: five columns, an icon per engine and rows
 * built from a wider query. detailsColumns appends the extra fields to the base SELECT list, and
 * createDetailItem reads them back by position, so the two must change together. New entries are
 * refused and no column holds a date.
 */
#include "vxsearchenginelistview.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

#include "vxcodetables.h"
#include "vxdetaillistviewitem.h"
#include "vximages.h"
#include "vxurl.h"
#include "vxwebsitelistkeys.h"

vxSearchEngineListView::vxSearchEngineListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxDetailListView(parent, name, flags)
{
    setHeaderLabels({ tr("Search Engines"), tr("Domain"), tr("Country"), tr("Language"), tr("Type") });
    // One width for each of the five header labels; the loop bound must grow with both. They add
    // up to 626.
    const int widths[] = { 211, 112, 77, 85, 141 };
    for (int column = 0; column < 5; ++column)
        setColumnWidth(column, widths[column]);
    setColumnWidthsKey(&vxWebsiteListKeys::engineColumns);
}

bool vxSearchEngineListView::noDeleteDetail(QTreeWidgetItem *) const
{
    return false;
}

bool vxSearchEngineListView::noDeleteCurrent() const
{
    return false;
}

QString vxSearchEngineListView::linkTable() const
{
    return QStringLiteral("se_link");
}

QString vxSearchEngineListView::detailTable() const
{
    return QStringLiteral("se");
}

QString vxSearchEngineListView::idColumn() const
{
    return QStringLiteral("engine_id");
}

QString vxSearchEngineListView::newDetailText() const
{
    return tr("engine");
}

// For id 7 the name is "se_7.png"; if no such image loads, the blank icon is used instead.
QString vxSearchEngineListView::detailIcon(int detailId) const
{
    const QString name = QStringLiteral("se_%1.png").arg(detailId);
    return loadPixmap(name).isNull() ? QStringLiteral("blank_16x16.png") : name;
}

QString vxSearchEngineListView::invalidTitle() const
{
    return tr("Invalid Search Engine");
}

QString vxSearchEngineListView::invalidText() const
{
    return tr("The Search Engine entered is invalid, please try again.");
}

QString vxSearchEngineListView::duplicateText() const
{
    return tr("The Search Engine entered is a duplicate, please try again.");
}

QString vxSearchEngineListView::detailsColumns() const
{
    // The base columns take positions 0 to 7, so these five land on 8 to 12: type 8, set 9, locale
    // 10, home page 11. Insert new fields only at the end, or the positions in createDetailItem
    // shift.
    return vxDetailListView::detailsColumns()
        + QStringLiteral(", dtl.engine_type, dtl.engine_set, dtl.locale, home_url, engine_set");
}

bool vxSearchEngineListView::sortableColumn(int) const
{
    return true;
}

// The date text is ignored, as the second column holds the domain instead. Country and language
// are derived from the locale: "de_AT" gives "AT" and "German", an empty locale two empty cells.
vxDetailListViewItem *vxSearchEngineListView::createDetailItem(
    const QString &, int detailId, int displayOrder, const QSqlQuery &query)
{
    const QString locale = query.value(10).toString();
    auto *row = new vxDetailListViewItem(query.value(0).toString(),
        vxUrl(query.value(11).toString()).domain(), query.value(2).toInt(), detailId, query.value(3).toInt(),
        query.value(7).toInt() != 0, displayOrder, isEditable());
    row->setText(2, locale.right(2).toUpper());
    row->setText(3, locale.isEmpty() ? QString() : QLocale::languageToString(QLocale(locale).language()));
    row->setText(4, engineTypeName(query.value(8).toInt()));
    return row;
}

bool vxSearchEngineListView::acceptsNewDetails() const
{
    return false;
}

// No column index is -1, so it stands for a list without a date column.
int vxSearchEngineListView::dateColumn() const
{
    return -1;
}
