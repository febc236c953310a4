#pragma once

#include "vxtaskwindow.h"

class QEvent;
class QFrame;
class QSplitter;
class QToolBar;
class vxUrlSourceListView;
class vxUrlListView;

// The form of the domain task: the category list on the left and the
// detail list on the right of a splitter, under a tool bar that the task
// window fills. Behaviour lives in the task window derived from it.
class vxUrlsTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxUrlsTask(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxUrlsTask() override;

    QSplitter *splitter;
    QFrame *sourceFrame;
    vxUrlSourceListView *lvSource;
    QFrame *urlFrame;
    vxUrlListView *lvDetail;
    QToolBar *toolBar;

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
