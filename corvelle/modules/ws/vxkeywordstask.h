#pragma once

#include "vxtaskwindow.h"

class QEvent;
class QFrame;
class QSplitter;
class QToolBar;
class vxKeywordSourceListView;
class vxKeywordListView;

// The form of the keyword task: the category list on the left and the
// detail list on the right of a splitter, under a tool bar that the task
// window fills. Behaviour lives in the task window derived from it.
class vxKeywordsTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxKeywordsTask(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxKeywordsTask() override;

    QSplitter *splitter;
    QFrame *sourceFrame;
    vxKeywordSourceListView *lvSource;
    QFrame *keywordFrame;
    vxKeywordListView *lvDetail;
    QToolBar *toolBar;

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
