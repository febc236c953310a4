#pragma once

#include "vxtaskwindow.h"

class QComboBox;
class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

// The form of the Query Engines task: a tool bar, the chooser of the
// project's queries with its delete button, and the list of the chosen
// query's engines and keywords above a status row (searches done, time left,
// time elapsed). It only lays the widgets out and names them; every
// connection, entry and change of state belongs to vxTaskCheckPositions.
class vxCheckPositionsTask : public vxTaskWindow
{
    Q_OBJECT

public:
    explicit vxCheckPositionsTask(
        QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxCheckPositionsTask() override;

    QFrame *frame17;
    QLabel *textLabel1;
    QComboBox *rankingComboBox;
    QToolButton *deleteRankingButton;
    QFrame *rightFrame;
    QTreeWidget *lvRanking;
    QFrame *line1_2;
    QLabel *searchStatusLabel;
    QLabel *countDownLabel;
    QLabel *timerLabel;
    QToolBar *Toolbar;

public slots:
    // Sets every text of the form again, in the current language.
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    QVBoxLayout *vxCheckPositionsTaskLayout;
    QHBoxLayout *frame17Layout;
    QHBoxLayout *layout4;
    QVBoxLayout *rightFrameLayout;
    QHBoxLayout *layout11;
};
