#pragma once

#include <QTreeWidget>

// The project browser's snippet list: one column "Snippets", sorted by text,
// that takes text dropped on it (from the query editor or any other
// program) and reports it through insertSnippet.
class vxSnippetListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit vxSnippetListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void insertSnippet(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
