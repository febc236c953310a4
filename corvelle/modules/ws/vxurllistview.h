#pragma once

#include "vxdetaillistview.h"

// The domain names of a domain category (tables urls and urls_link). A name
// is stored as its registered domain in lower case, or as an IPv4 address.
class vxUrlListView : public vxDetailListView
{
    Q_OBJECT

public:
    explicit vxUrlListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

    QString linkTable() const override;
    QString detailTable() const override;
    QString idColumn() const override;
    QString newDetailText() const override;
    QString detailIcon(int detailId) const override;
    QString invalidTitle() const override;
    QString invalidText() const override;
    QString duplicateText() const override;

protected:
    // -1 for a text that is neither an IPv4 address nor has a registered
    // domain; otherwise a non-address becomes its registered domain in lower case.
    int checkDetailText(QString &text) const override;
};
