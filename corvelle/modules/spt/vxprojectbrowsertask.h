#pragma once

#include "vxtaskwindow.h"

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

// The form of the project browser task: the saved-query row on top, the query
// editor beside the snippet list, the result grid below, and a tool bar.
// Behaviour lives in vxTaskProjectBrowser. The result grid starts with the
// designer's 25 columns ("Column 1" and 24 "New Column"), which are all the
// columns it ever has.
class vxProjectBrowserTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxProjectBrowserTask(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxProjectBrowserTask() override;

    QVBoxLayout *vxProjectBrowserTaskLayout;
    QFrame *toolbarFrame;
    QHBoxLayout *toolbarFrameLayout;
    QLabel *textLabel1;
    QComboBox *queriesComboBox;
    QToolButton *saveQueryAsButton;
    QToolButton *deleteQueryButton;
    QSplitter *splitter2;
    QSplitter *splitter1;
    QFrame *queryFrame;
    QVBoxLayout *queryFrameLayout;
    QPlainTextEdit *queryEdit;
    QFrame *snippetFrame;
    QVBoxLayout *snippetFrameLayout;
    QTreeWidget *lvSnippets;
    QFrame *resultFrame;
    QVBoxLayout *resultFrameLayout;
    QTableView *lvResults;
    QToolBar *toolBar;

public slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
