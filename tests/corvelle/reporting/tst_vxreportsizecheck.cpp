// The size check before a run and the report size dialog it opens, with the
// thresholds kept in the preferences.

#include <functional>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QtTest>

#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportsizecheck.h"
#include "vxreportsizewarningdialog.h"
#include "vxsettings.h"

namespace {

// A report whose layout, zero rows option and record estimate are plain fields set by the test. It
// also counts how often the estimate was asked for, which tells a check that looked and stayed
// quiet from one that never looked.
class tSized : public vxReportBuilder
{
public:
    // Returned by type(), by which the check picks its threshold: the tests use 0 for columnar, 1
    // for cross-tab and 2 for a chart. A report left at the default is columnar.
    int layout = 0;
    bool zeroRows = false;
    qint64 estimate = 0;
    int estimates = 0;

    int type() const override { return layout; }
    int style() const override { return 0; }
    qint64 estimatedRecordCount() override
    {
        ++estimates;
        return estimate;
    }
    bool showAllZeroRows() const override { return zeroRows; }
    int kind() const override { return 1; }
    int id() const override { return 1; }
    QString tablePrefix() const override { return QStringLiteral("rk_"); }
    QString name() const override { return QStringLiteral("Sized"); }
    // Gives a new report with default fields, not a copy of this one's layout, estimate or count.
    vxReportBuilder *clone() const override { return new tSized; }

protected:
    bool doReport() override { return true; }
};

// What the dialog showed when it came up, and how it was answered.
struct tSeen
{
    bool shown = false;
    QString caption;
    QString message;
    // -1 lies outside the slider's range of 0 to 100, so a dialog that never came up cannot pass
    // for one standing at "off".
    int slider = -1;
    QString thresholdText;
    QString maximumText;
    bool continueDefault = false;
};

// Answers the next modal size dialog: act gets it and closes it.
void answerDialog(tSeen &seen, std::function<void(vxReportSizeWarningBase *)> act)
{
    // checkReportSize() blocks while its modal dialog is open, so the answer has to be queued
    // before the call; the dialog's own event loop then runs it. seen is held by reference and
    // must live until the timer has fired, while act is copied because answerDialog() has returned
    // by then.
    QTimer::singleShot(0, [&seen, act] {
        auto *dialog = qobject_cast<vxReportSizeWarningBase *>(QApplication::activeModalWidget());
        // With no size dialog up, seen stays as it was, and the test's check of seen.shown or of
        // the texts fails.
        if (!dialog)
            return;
        seen.shown = true;
        seen.caption = dialog->windowTitle();
        seen.message = dialog->messageText->toPlainText();
        seen.slider = dialog->thresholdSlider->value();
        seen.thresholdText = dialog->thresholdLabel->text();
        seen.maximumText = dialog->maxThresholdLabel->text();
        seen.continueDefault = dialog->continueButton->isDefault();
        // Comes last because act moves the slider or closes the dialog, and seen has to hold what
        // was shown before that.
        act(dialog);
    });
}

void pressContinue(vxReportSizeWarningBase *dialog)
{
    dialog->continueButton->click();
}

void pressAbort(vxReportSizeWarningBase *dialog)
{
    dialog->abortButton->click();
}

// Reads the raw entry by its path instead of through the key, so an entry that was never written
// comes back as an invalid QVariant.
QVariant stored(const vxSettingKey<int> &key)
{
    vxSettings settings;
    return settings.value(key.path());
}

void forget(const vxSettingKey<int> &key)
{
    vxSettings settings;
    settings.remove(key.path());
}

} // namespace

class tst_vxReportSizeCheck : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts group digits with commas, as in "125,000", so the locale is fixed here
    // instead of being taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // QtTest runs this before every test function and every data row, so a threshold written by
    // one test cannot decide whether the next one sees a dialog.
    void init()
    {
        forget(vxReportKeys::crosstabThreshold);
        forget(vxReportKeys::columnarThreshold);
    }
    void dialogForm();
    void sliderMatchesLabel_data();
    void sliderMatchesLabel();
    void crosstabAtAndAboveTheThreshold();
    void zeroRowsWarning();
    void cancelStopsTheReport_data();
    void cancelStopsTheReport();
    void switchedOff();
    void chartsNeverAsk();
    void sliderSteps();
    void escapeRuns();
};

void tst_vxReportSizeCheck::dialogForm()
{
    vxReportSizeWarningDialog dialog(nullptr, QString(), true);
    QCOMPARE(dialog.objectName(), QStringLiteral("vxReportSizeWarningBase"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Size Warning"));
    QCOMPARE(dialog.thresholdSlider->minimum(), 0);
    QCOMPARE(dialog.thresholdSlider->maximum(), 100);
    QVERIFY(dialog.abortButton->isDefault());
    QVERIFY(dialog.width() >= 764 && dialog.height() >= 568);
    dialog.setMaxThreshold(50000);
    QCOMPARE(dialog.maxThresholdLabel->text(), QStringLiteral("50,000"));
    // One slider step is a hundredth of the maximum, here 50000 / 100 = 500. 5250 is ten and a
    // half steps, the slider takes 10, and the threshold reads back as 10 * 500 = 5000.
    dialog.setThreshold(5250);
    QCOMPARE(dialog.thresholdSlider->value(), 10);
    QCOMPARE(dialog.threshold(), 5000);
    QCOMPARE(dialog.thresholdLabel->text(), QStringLiteral("5,000 records"));
    dialog.thresholdSlider->setValue(0);
    QCOMPARE(dialog.thresholdLabel->text(), QStringLiteral("Warning is Off"));
    dialog.setContinueDefault(true);
    QVERIFY(dialog.continueButton->isDefault());
    dialog.setWarningIcon(0);
    QVERIFY(!dialog.iconLabel->pixmap().isNull());
    // Abort accepts, Continue rejects.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.abortButton->click();
    QCOMPARE(accepted.count(), 1);
}

void tst_vxReportSizeCheck::sliderMatchesLabel_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("readBack");
    // A step is 250000 / 100 = 2500 records, so 125000 stands at position 50.
    QTest::newRow("crosstab default") << 250000 << 125000 << 50 << QStringLiteral("125,000 records") << 125000;
    QTest::newRow("crosstab 150000") << 250000 << 150000 << 60 << QStringLiteral("150,000 records") << 150000;
    QTest::newRow("columnar default") << 50000 << 5000 << 10 << QStringLiteral("5,000 records") << 5000;
    QTest::newRow("between steps") << 50000 << 5250 << 10 << QStringLiteral("5,000 records") << 5000;
    // Below one step the warning stays on at the first step, never "Off".
    QTest::newRow("below one step") << 50000 << 300 << 1 << QStringLiteral("500 records") << 500;
    QTest::newRow("off") << 250000 << 0 << 0 << QStringLiteral("Warning is Off") << 0;
    // A threshold over the maximum is held at position 100 and reads back as the maximum, 50000,
    // not as the 150000 that was set.
    QTest::newRow("above the maximum") << 50000 << 150000 << 100 << QStringLiteral("50,000 records") << 50000;
    QTest::newRow("maximum") << 250000 << 250000 << 100 << QStringLiteral("250,000 records") << 250000;
}

// The label always reads what the slider stands for, also where setting the
// threshold leaves the slider where it was.
void tst_vxReportSizeCheck::sliderMatchesLabel()
{
    QFETCH(int, maximum);
    QFETCH(int, threshold);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(int, readBack);
    vxReportSizeWarningDialog dialog(nullptr, QString(), true);
    // Before anything is set the slider stands at 0 and the label already says so. The "off" row
    // relies on this, as setting 0 does not move the slider.
    QCOMPARE(dialog.thresholdLabel->text(), QStringLiteral("Warning is Off"));
    // The maximum goes first because the threshold is turned into a position by the step that the
    // maximum gives.
    dialog.setMaxThreshold(maximum);
    dialog.setThreshold(threshold);
    QCOMPARE(dialog.thresholdSlider->value(), position);
    QCOMPARE(dialog.thresholdLabel->text(), label);
    QCOMPARE(dialog.threshold(), readBack);
    // A maximum set after the threshold relabels the same position.
    dialog.setMaxThreshold(maximum * 2);
    // The position stays and its meaning doubles: position 50 of 250000 read 125,000 and now reads
    // 50 * 250000 * 2 / 100 = 250,000. Position 0 is "off" under any maximum, so its label stays.
    QCOMPARE(dialog.thresholdLabel->text(),
        position > 0 ? QStringLiteral("%1 records").arg(QLocale().toString(position * maximum * 2 / 100)) : label);
}

void tst_vxReportSizeCheck::crosstabAtAndAboveTheThreshold()
{
    tSized report;
    report.layout = 1;
    report.estimate = 125000;
    // Nothing is stored after init(), so the default of 125000 applies, and an estimate equal to
    // it is still let through. The result is true when the report must not run, hence the
    // negation.
    QVERIFY(!checkReportSize(&report, nullptr)); // at the threshold: no dialog
    // The estimate was asked for once, so the silence comes from comparing the numbers and not
    // from a check that was skipped.
    QCOMPARE(report.estimates, 1);
    report.estimate = 125001;
    tSeen seen;
    answerDialog(seen, pressContinue);
    QVERIFY(!checkReportSize(&report, nullptr)); // Continue: the report runs
    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QStringLiteral("Report Size Information"));
    QVERIFY(seen.continueDefault);
    QCOMPARE(seen.slider, 50);
    QCOMPARE(seen.thresholdText, QStringLiteral("125,000 records"));
    QCOMPARE(seen.maximumText, QStringLiteral("250,000"));
    QVERIFY2(seen.message.contains(QStringLiteral("could generate as many as 125,001 records")),
        qPrintable(seen.message));
    QVERIFY(!seen.message.contains(QStringLiteral("Show All Zero Rows")));
    QVERIFY(!stored(vxReportKeys::crosstabThreshold).isValid()); // not moved: nothing written
    // Abort: the report does not run.
    answerDialog(seen, pressAbort);
    QVERIFY(checkReportSize(&report, nullptr));
}

// With zero rows shown the same check takes a sterner form: the caption says "Warning" instead of
// "Information", the text says "will" instead of "could", and Continue is no longer the default
// button.
void tst_vxReportSizeCheck::zeroRowsWarning()
{
    tSized report;
    report.layout = 1;
    report.zeroRows = true;
    report.estimate = 300000;
    tSeen seen;
    answerDialog(seen, pressAbort);
    QVERIFY(checkReportSize(&report, nullptr));
    QCOMPARE(seen.caption, QStringLiteral("Report Size Warning"));
    QVERIFY(!seen.continueDefault);
    QVERIFY(seen.message.contains(QStringLiteral("This report is too large to display!")));
    QVERIFY(seen.message.contains(QStringLiteral("will generate as many as 300,000 records")));
    QVERIFY(seen.message.contains(QStringLiteral("Uncheck the Show All Zero Rows option")));
}

void tst_vxReportSizeCheck::cancelStopsTheReport_data()
{
    QTest::addColumn<bool>("zeroRows");
    QTest::addColumn<QString>("caption");
    QTest::newRow("too large") << true << "Report Size Warning";
    QTest::newRow("could be too large") << false << "Report Size Information";
}

// Both cross-tab warnings say how a report that takes too long is stopped:
// with Cancel, which works in every pass of a run.
void tst_vxReportSizeCheck::cancelStopsTheReport()
{
    QFETCH(bool, zeroRows);
    QFETCH(QString, caption);
    tSized report;
    report.layout = 1;
    report.zeroRows = zeroRows;
    report.estimate = 300000;
    tSeen seen;
    answerDialog(seen, pressContinue);
    // Continue runs the report in both rows, even where the text calls it too large: the dialog
    // advises, and the user decides.
    QVERIFY(!checkReportSize(&report, nullptr));
    QCOMPARE(seen.caption, caption);
    QVERIFY2(
        seen.message.contains(QStringLiteral("If this report is taking too much time, you can stop it at any "
                                             "time with Cancel. Stopping a report will not harm your data.")),
        qPrintable(seen.message));
    QVERIFY(!seen.message.contains(QStringLiteral("Task Manager")));
    QVERIFY(!seen.message.contains(QStringLiteral("End Task")));
}

void tst_vxReportSizeCheck::switchedOff()
{
    tSized report;
    report.layout = 0;
    // Above the columnar default of 5000, so the first check does open the dialog.
    report.estimate = 6000;
    // Moving the slider to 0 and continuing switches the check off for the layout.
    tSeen seen;
    answerDialog(seen, [](vxReportSizeWarningBase *dialog) {
        dialog->thresholdSlider->setValue(0);
        dialog->continueButton->click();
    });
    QVERIFY(!checkReportSize(&report, nullptr));
    QVERIFY(seen.shown);
    QVERIFY(seen.message.contains(
        QStringLiteral("This report is large and could take serveral minutes to display!")));
    // toInt() gives 0 for a missing entry as well, so it takes the second check, which asks for no
    // estimate, to show that "off" was kept.
    QCOMPARE(stored(vxReportKeys::columnarThreshold).toInt(), 0);
    report.estimates = 0;
    QVERIFY(!checkReportSize(&report, nullptr));
    QCOMPARE(report.estimates, 0); // off: no estimate at all
    // A negative stored threshold counts as off too.
    vxReportKeys::crosstabThreshold.setValue(-7);
    // The layout has to change along with the key: layout 0 is already off through the stored 0
    // and would never read the -7.
    report.layout = 1;
    QVERIFY(!checkReportSize(&report, nullptr));
    QCOMPARE(report.estimates, 0);
}

// Layout 2 passes with an estimate far above both maximums, and the count of 0 shows that the
// estimate is not even asked for.
void tst_vxReportSizeCheck::chartsNeverAsk()
{
    tSized report;
    report.layout = 2;
    report.estimate = 100000000;
    QVERIFY(!checkReportSize(&report, nullptr));
    QCOMPARE(report.estimates, 0);
}

void tst_vxReportSizeCheck::sliderSteps()
{
    // 5250 is no multiple of the columnar step (500): shown as 10 steps, read
    // back as 5000, which differs and is written.
    vxReportKeys::columnarThreshold.setValue(5250);
    tSized report;
    report.estimate = 9000;
    tSeen seen;
    // The slider is not touched here. The write comes from the rounding alone, as 10 steps of 500
    // read back as 5000 and not as the stored 5250.
    answerDialog(seen, pressContinue);
    QVERIFY(!checkReportSize(&report, nullptr));
    QCOMPARE(seen.slider, 10);
    QCOMPARE(stored(vxReportKeys::columnarThreshold).toInt(), 5000);
}

// Escape rejects a QDialog, and Continue is the button that rejects this one, so closing the
// dialog with Escape lets the report run just as Continue does.
void tst_vxReportSizeCheck::escapeRuns()
{
    tSized report;
    report.estimate = 9000;
    tSeen seen;
    answerDialog(seen, [](vxReportSizeWarningBase *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QVERIFY(!checkReportSize(&report, nullptr));
    QVERIFY(seen.shown);
}

// Makes a QApplication, which the dialogs, the modal loop and the key click need.
QTEST_MAIN(tst_vxReportSizeCheck)
#include "tst_vxreportsizecheck.moc"
