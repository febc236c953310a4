#pragma once

#include "vxtaskwindow.h"

class QEvent;
class QFrame;
class QSplitter;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;
class vxChartWidget;

// The form of the Run Reports task: the report list above the notes of the
// chosen report on the left, and on the right a stack of the report page
// (page 0) and the chart (page 1), under a tool bar. It only lays the
// widgets out and names them; vxTaskRankingReports does the rest. The list's
// place holds a bare widget until the task's report manager puts its own
// tree there: a list made only to be replaced would cost as much as the tree.
class vxRankingReportsTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxRankingReportsTask(
        QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxRankingReportsTask() override;

    QSplitter *splitter;
    QSplitter *leftFrameSplitter;
    QFrame *leftTopFrame;
    QWidget *reportListPlaceholder; // the manager deletes it
    QTreeWidget *reportListView = nullptr; // the manager's tree
    QFrame *leftBottomFrame;
    QTextBrowser *reportNotes;
    QFrame *rightFrame;
    QStackedWidget *reportStack;
    QWidget *reportPage;
    QTextBrowser *reportBrowser;
    QWidget *chartPage;
    vxChartWidget *chartBrowser;
    QToolBar *toolBar;

public slots:
    // Sets every text of the form again, in the current language.
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    QVBoxLayout *vxRankingReportsTaskLayout;
    QVBoxLayout *leftTopFrameLayout;
    QVBoxLayout *leftBottomFrameLayout;
    QVBoxLayout *rightFrameLayout;
    QVBoxLayout *reportPageLayout;
    QVBoxLayout *chartPageLayout;
};
