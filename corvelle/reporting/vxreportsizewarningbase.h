#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTextBrowser;

// The report size dialog: a message about a large report, a slider that moves
// the size above which the message shows (0 switches it off), Abort (accept)
// and Continue (reject). The slider runs from 0 to 100; one step is the
// maximum threshold / 100 records.
class vxReportSizeWarningBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxReportSizeWarningBase(QWidget *parent = nullptr, const QString &name = QString(),
        bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());

    // The threshold the slider's far right end stands for; shown in maxThresholdLabel.
    virtual void setMaxThreshold(int maximum);
    // Moves the slider to threshold / step, rounding down and clamped to the
    // slider; a threshold above 0 but below one step shows at one step.
    virtual void setThreshold(int threshold);
    // The slider's value times the step.
    virtual int threshold() const;
    // Continue, else Abort, becomes the default button.
    virtual void setContinueDefault(bool continueDefault);
    // 0: the warning picture; any other value: the information picture.
    virtual void setWarningIcon(int kind);

    QFrame *backgroundFrame;
    QLabel *iconLabel;
    QTextBrowser *messageText;
    QGroupBox *groupBox1;
    QLabel *textLabel3;
    QSlider *thresholdSlider;
    QLabel *maxThresholdLabel;
    QLabel *thresholdLabel;
    QFrame *dividerLine;
    QPushButton *abortButton;
    QPushButton *continueButton;

public slots:
    virtual void thresholdChanged(int value);

protected slots:
    virtual void languageChange();

private:
    // Records per slider step; 0 while the maximum is below 100.
    int step() const { return _maxThreshold / 100; }

    int _maxThreshold = 0;
};
