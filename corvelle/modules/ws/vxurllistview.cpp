/*
 * Supplies the tables, id column, icons and messages that the general detail list asks for through
 * virtual calls, and normalises an entered domain before the base class checks it.
 */
#include "vxurllistview.h"

#include "vxurl.h"
#include "vxwebsitelistkeys.h"

vxUrlListView::vxUrlListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxDetailListView(parent, name, flags)
{
    setHeaderLabels({ tr("Domain Names"), tr("Added On") });
    setColumnWidth(0, 542);
    setColumnWidth(1, 84);
    setColumnWidthsKey(&vxWebsiteListKeys::domainColumns);
}

QString vxUrlListView::linkTable() const
{
    return QStringLiteral("urls_link");
}

QString vxUrlListView::detailTable() const
{
    return QStringLiteral("urls");
}

QString vxUrlListView::idColumn() const
{
    return QStringLiteral("url_id");
}

QString vxUrlListView::newDetailText() const
{
    return tr("your-domain.com");
}

QString vxUrlListView::detailIcon(int detailId) const
{
    // Id 1 is the project's main domain and gets the star; other rows get a blank icon.
    return detailId == 1 ? QStringLiteral("bookmark.png") : QStringLiteral("blank_16x16.png");
}

QString vxUrlListView::invalidTitle() const
{
    return tr("Invalid Domain");
}

QString vxUrlListView::invalidText() const
{
    return tr("The Domain entered is invalid, please try again.");
}

QString vxUrlListView::duplicateText() const
{
    return tr("The Domain entered is a duplicate, please try again.");
}

int vxUrlListView::checkDetailText(QString &text) const
{
    const QString trimmed = text.trimmed();
    if (!vxUrl::isIpAddress(trimmed)) {
        const QString domain = vxUrl(trimmed).domain();
        if (domain.isEmpty())
            return -1;
        text = domain.toLower();
    }
    return vxDetailListView::checkDetailText(text);
}
