/*
 * Adapts the general detail list to keywords by answering its virtual questions: which tables and
 * id column to use, and which words to show the user. The constructor adds the two columns and
 * their starting widths.
 */
#include "vxkeywordlistview.h"

#include "vxwebsitelistkeys.h"

vxKeywordListView::vxKeywordListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxDetailListView(parent, name, flags)
{
    setHeaderLabels({ tr("Keywords"), tr("Added On") });
    // The widths add up to 626, the same total as the five columns of the search engine list.
    setColumnWidth(0, 542);
    setColumnWidth(1, 84);
    setColumnWidthsKey(&vxWebsiteListKeys::keywordColumns);
}

QString vxKeywordListView::linkTable() const
{
    return QStringLiteral("keywords_link");
}

QString vxKeywordListView::detailTable() const
{
    return QStringLiteral("keywords");
}

// This column name must exist in both the keywords and the keywords_link table.
QString vxKeywordListView::idColumn() const
{
    return QStringLiteral("keyword_id");
}

QString vxKeywordListView::newDetailText() const
{
    return tr("keyword");
}

QString vxKeywordListView::invalidTitle() const
{
    return tr("Invalid Keyword");
}

QString vxKeywordListView::invalidText() const
{
    return tr("The Keyword entered is invalid, please try again.");
}

QString vxKeywordListView::duplicateText() const
{
    return tr("The Keyword entered is a duplicate, please try again.");
}
