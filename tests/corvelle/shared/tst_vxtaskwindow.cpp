/*
 * Checks how a task window numbers and names itself, what its base hooks answer, and when it
 * connects shared actions. The last check puts two tasks that borrow one action into a stacked
 * widget and switches between them, so that showing and hiding drive connectActions() and
 * disconnectActions(). The numbering check relies on no task window having been created earlier in
 * the process.
 */
#include <QtTest>

#include <QAction>
#include <QStackedWidget>

#include "aautooptions.h"
#include "vxtaskwindow.h"

// A task that borrows one shared action while it is shown, as the real tasks do.
class PrintingTask : public vxTaskWindow
{
public:
    explicit PrintingTask(QAction *shared, QWidget *parent = nullptr)
        : vxTaskWindow(parent)
        , _shared(shared)
    { }

    void connectActions() override
    {
        ++connects;
        connect(_shared, &QAction::triggered, this, [this] { ++prints; });
        _shared->setEnabled(true);
    }

    void disconnectActions() override
    {
        ++disconnects;
        // The lambda was connected with this task as its context, so naming the task as receiver
        // removes it and leaves another task's connection alone.
        disconnect(_shared, nullptr, this, nullptr);
        // The action is shared, so the task being left must disconnect before the next one
        // connects; the other order would leave the action disabled under the shown task.
        _shared->setEnabled(false);
    }

    int connects = 0;
    int disconnects = 0;
    int prints = 0;

private:
    QAction *_shared;
};

class Tst_vxtaskwindow : public QObject
{
    Q_OBJECT

private slots:
    void countersAndCaption();
    void baseHooksLetEveryPassSucceed();
    void actionsFollowTheShownTask();
};

// Must run first: the counters are process-wide.
void Tst_vxtaskwindow::countersAndCaption()
{
    vxTaskWindow first;
    QCOMPARE(first.id(), 1);
    QCOMPARE(first.offset(), 1);
    // The caption number runs one ahead of the id: id 1 gives Untitled2, id 2 gives Untitled3.
    QCOMPARE(first.windowTitle(), QStringLiteral("Untitled2"));
    QCOMPARE(first.helpFile(), QStringLiteral("blank.htm"));

    vxTaskWindow second(nullptr, "named");
    QCOMPARE(second.id(), 2);
    QCOMPARE(second.offset(), 2);
    QCOMPARE(second.windowTitle(), QStringLiteral("Untitled3"));
    QCOMPARE(second.objectName(), QStringLiteral("named"));

    second.setId(1100);
    second.setOffset(1);
    second.setHelpFile("rk_check_positions.html");
    QCOMPARE(second.id(), 1100);
    QCOMPARE(second.offset(), 1);
    QCOMPARE(second.helpFile(), QStringLiteral("rk_check_positions.html"));

    // The module's own values do not move the counters.
    vxTaskWindow third;
    QCOMPARE(third.id(), 3);
    QCOMPARE(third.offset(), 3);
}

void Tst_vxtaskwindow::baseHooksLetEveryPassSucceed()
{
    vxTaskWindow task;
    QVERIFY(task.preAddTables());
    QVERIFY(task.addTables());
    QVERIFY(task.postAddTables());
    QVERIFY(task.preOpenTables());
    QVERIFY(task.openTables());
    QVERIFY(task.postOpenTables());
    QVERIFY(task.canClose());
    // A null name, not merely an empty one, is expected from the base class.
    QVERIFY(task.taskName().isNull());
    task.runBatch(aOptions());
    task.closeProject();
    task.tablesChanged({ "se_category" });
    task.updateActions();
    task.show();
    task.hide();
}

void Tst_vxtaskwindow::actionsFollowTheShownTask()
{
    // Declared before the stack, so it is destroyed after the tasks, which keep a plain pointer to
    // it.
    QAction print(QStringLiteral("Print"));
    print.setEnabled(false);
    QStackedWidget stack;
    auto *a = new PrintingTask(&print);
    auto *b = new PrintingTask(&print);
    stack.addWidget(a);
    stack.addWidget(b);

    // Never shown: no connection.
    print.trigger();
    QCOMPARE(a->connects + b->connects, 0);
    QCOMPARE(a->prints + b->prints, 0);

    stack.setCurrentWidget(a);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    QCOMPARE(a->connects, 1);
    QCOMPARE(b->connects, 0);
    QVERIFY(print.isEnabled());
    print.trigger();
    QCOMPARE(a->prints, 1);

    stack.setCurrentWidget(b);
    QCOMPARE(a->disconnects, 1);
    QCOMPARE(b->connects, 1);
    print.trigger();
    // Still 1: the second trigger reached only b.
    QCOMPARE(a->prints, 1);
    QCOMPARE(b->prints, 1);

    // A repeated show event (the window system sends them too) does not connect it twice.
    QShowEvent show;
    QCoreApplication::sendEvent(b, &show);
    QCOMPARE(b->connects, 1);
    print.trigger();
    QCOMPARE(b->prints, 2);

    stack.hide();
    QCOMPARE(b->disconnects, 1);
    QVERIFY(!print.isEnabled());
}

QTEST_MAIN(Tst_vxtaskwindow)
#include "tst_vxtaskwindow.moc"
