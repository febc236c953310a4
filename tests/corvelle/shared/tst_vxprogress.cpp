/*
 * Tests the progress functions, which work on one dialog held in sharedProgressDialog.
 * startProgress makes it, setProgress and setProgressText update it, progressCancelled asks it,
 * and endProgress removes it and clears the override cursors. The tests call these in the order a
 * long operation would, and also with no dialog open.
 */
#include <QtTest>

#include <QProgressDialog>
#include <QPushButton>

#include "vxprogress.h"

class Tst_vxprogress : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void functionsWithoutDialog();
    void dialogShape();
    void shortOperationNeverShows();
    void longOperationShows();
    void cancelButton();
    void totalZeroKeepsTotal();
    void startReplacesAndRestoresCursors();
};

void Tst_vxprogress::cleanup()
{
    // Runs after each test, failed ones included, so no dialog reaches the next test. It relies on
    // endProgress accepting that nothing is open.
    endProgress();
}

void Tst_vxprogress::functionsWithoutDialog()
{
    QVERIFY(!sharedProgressDialog);
    setProgressText("x");
    setProgress(1, 2);
    QVERIFY(!progressCancelled());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    endProgress(); // nothing open: the cursor is not touched
    QVERIFY(QApplication::overrideCursor());
    QApplication::restoreOverrideCursor();
}

void Tst_vxprogress::dialogShape()
{
    startProgress("Opening Project");
    QProgressDialog *dialog = sharedProgressDialog;
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("progress_dialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Opening Project"));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->minimumDuration(), 2000);
    QVERIFY(dialog->minimumWidth() >= 320);
    // With automatic closing off, reaching the maximum does not hide the dialog; endProgress
    // decides when it goes.
    QVERIFY(!dialog->autoClose());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(dialog->findChild<QPushButton *>());
    setProgressText("Website Ranking: Adding tables...");
    QCOMPARE(dialog->labelText(), QStringLiteral("<nobr>Website Ranking: Adding tables...</nobr>"));
}

void Tst_vxprogress::shortOperationNeverShows()
{
    startProgress("Short");
    for (int step = 0; step <= 10; ++step) {
        // The last step reaches the total, 10 of 10, and the dialog must still exist afterwards.
        setProgress(step, 10);
        QVERIFY(!sharedProgressDialog->isVisible());
    }
    endProgress();
    QVERIFY(!sharedProgressDialog);
}

void Tst_vxprogress::longOperationShows()
{
    startProgress("Long");
    setProgress(0, 100);
    // qWait keeps the event loop running, so the dialog's timer could fire; 1500 ms is still below
    // the minimum duration of 2000.
    QTest::qWait(1500);
    QVERIFY(!sharedProgressDialog->isVisible());
    // Still working after 2000 ms: the dialog appears.
    QTRY_VERIFY_WITH_TIMEOUT(sharedProgressDialog->isVisible(), 3000);
}

void Tst_vxprogress::cancelButton()
{
    startProgress("Cancel me");
    setProgress(1, 10);
    QVERIFY(!progressCancelled());
    auto *cancel = sharedProgressDialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(progressCancelled());
    setProgress(2, 10); // the caller may still report a step
    QVERIFY(progressCancelled());
    endProgress();
    QVERIFY(!progressCancelled());
}

void Tst_vxprogress::totalZeroKeepsTotal()
{
    startProgress("Steps");
    setProgress(0, 7);
    // A total of zero or less means that only the value changes: after 0 of 7, the calls (3, 0)
    // and (4, -1) leave the maximum at 7.
    setProgress(3, 0);
    QCOMPARE(sharedProgressDialog->maximum(), 7);
    QCOMPARE(sharedProgressDialog->value(), 3);
    setProgress(4, -1);
    QCOMPARE(sharedProgressDialog->maximum(), 7);
    QCOMPARE(sharedProgressDialog->value(), 4);
}

void Tst_vxprogress::startReplacesAndRestoresCursors()
{
    startProgress("First");
    // A QPointer turns null when its object is destroyed, so this shows that the old dialog is
    // gone by the time startProgress returns.
    QPointer<QProgressDialog> first = sharedProgressDialog.data();
    // Two cursors are stacked, so restoring just one would leave the other in force.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    startProgress("Second");
    QVERIFY(!first);
    QVERIFY(sharedProgressDialog);
    QCOMPARE(sharedProgressDialog->windowTitle(), QStringLiteral("Second"));
    QVERIFY(!QApplication::overrideCursor());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    endProgress();
    QVERIFY(!sharedProgressDialog);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(Tst_vxprogress)
#include "tst_vxprogress.moc"
