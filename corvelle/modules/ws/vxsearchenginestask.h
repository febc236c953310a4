#pragma once

#include "vxtaskwindow.h"

class QEvent;
class QFrame;
class QSplitter;
class QToolBar;
class vxSearchEngineSourceListView;
class vxSearchEngineListView;

// The form of the search engine task: the category list on the left and the
// detail list on the right of a splitter, under a tool bar that the task
// window fills. Behaviour lives in the task window derived from it.
class vxSearchEnginesTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxSearchEnginesTask(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxSearchEnginesTask() override;

    QSplitter *splitter;
    QFrame *sourceFrame_2;
    vxSearchEngineSourceListView *lvSource;
    QFrame *keywordFrame;
    vxSearchEngineListView *lvDetail;
    QToolBar *toolBar;

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
