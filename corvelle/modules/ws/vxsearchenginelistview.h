#pragma once

#include "vxdetaillistview.h"

// The search engines of an engine category (tables se and se_link): name,
// domain, country, language and type. Engines come from the engine
// catalogue only: this list never creates one, never protects one, and sorts
// on every column.
class vxSearchEngineListView : public vxDetailListView
{
    Q_OBJECT

public:
    explicit vxSearchEngineListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    bool noDeleteDetail(QTreeWidgetItem *row) const override;
    bool noDeleteCurrent() const override;
    QString linkTable() const override;
    QString detailTable() const override;
    QString idColumn() const override;
    QString newDetailText() const override;
    QString detailIcon(int detailId) const override;
    QString invalidTitle() const override;
    QString invalidText() const override;
    QString duplicateText() const override;
    QString detailsColumns() const override;
    bool sortableColumn(int column) const override;
    vxDetailListViewItem *createDetailItem(
        const QString &dateText, int detailId, int displayOrder, const QSqlQuery &query) override;
    bool acceptsNewDetails() const override;

protected:
    int dateColumn() const override;
};
