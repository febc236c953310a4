#pragma once

#include "vxtaskwindow.h"

class QFrame;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;
class vxPropertyListView;

// The form of the Engine Properties task: the search engines on the left, the
// property editor with the selected engine's options on the right, a tool
// bar on top. Behaviour lives in vxTaskEngineOptions.
class vxEngineOptionsTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxEngineOptionsTask(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxEngineOptionsTask() override;

    QSplitter *splitter;
    QFrame *leftFrame;
    QVBoxLayout *leftFrameLayout;
    QTreeWidget *lvSource;
    QFrame *rightFrame;
    QVBoxLayout *rightFrameLayout;
    vxPropertyListView *lvDetails;
    QToolBar *toolBar;

public slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
