/*
 * Declares a detail list that differs from its base class only in table names, texts and columns.
 * Editing, importing and selection stay in vxDetailListView, so changes there reach the search
 * engine list as well.
 */
#pragma once

#include "vxdetaillistview.h"

// The keywords of a keyword category (tables keywords and keywords_link).
class vxKeywordListView : public vxDetailListView
{
    Q_OBJECT

public:
    explicit vxKeywordListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    QString linkTable() const override;
    QString detailTable() const override;
    QString idColumn() const override;
    QString newDetailText() const override;
    QString invalidTitle() const override;
    QString invalidText() const override;
    QString duplicateText() const override;
};
