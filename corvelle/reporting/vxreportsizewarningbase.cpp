/*
 * Builds the size warning dialog in code and keeps its slider, its labels and the threshold in
 * agreement. The threshold is not stored: threshold() and the label under the slider are computed
 * from the slider's position and _maxThreshold through step(). That makes the order of calls
 * matter, setMaxThreshold() before setThreshold(), because step() is 0 until a maximum of at least
 * 100 is known. Texts are set in languageChange(), which the constructor calls once the widgets
 * exist.
 */
#include "vxreportsizewarningbase.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "vximages.h"
#include "vxtextbrowser.h"

vxReportSizeWarningBase::vxReportSizeWarningBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxReportSizeWarningBase") : name);
    setModal(modal);
    setSizeGripEnabled(true);
    // Only the family changes; the copy of font() keeps the size and weight.
    QFont dialogFont = font();
    dialogFont.setFamily(QStringLiteral("Verdana"));
    setFont(dialogFont);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    backgroundFrame->setFrameShape(QFrame::NoFrame);
    // A plain QFrame fills no background of its own, so without this the white Window colour set
    // below would not show.
    backgroundFrame->setAutoFillBackground(true);
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    backgroundFrame->setPalette(white);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(18, 18, 18, 18);
    frameLayout->setSpacing(18);

    auto *grid = new QGridLayout;
    grid->setSpacing(18);
    iconLabel = new QLabel(backgroundFrame);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setScaledContents(true);
    iconLabel->setFixedSize(48, 48);
    grid->addWidget(iconLabel, 0, 0);
    // Takes up the spare height under the icon, so the icon stays at the top beside the message,
    // which spans both rows.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    messageText = new vxTextBrowser(backgroundFrame);
    messageText->setObjectName(QStringLiteral("messageText"));
    messageText->setReadOnly(true);
    messageText->setFrameShape(QFrame::NoFrame);
    messageText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageText->setOpenLinks(false);
    messageText->document()->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; }"));
    grid->addWidget(messageText, 0, 1, 2, 1);
    frameLayout->addLayout(grid);

    groupBox1 = new QGroupBox(backgroundFrame);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    auto *boxLayout = new QGridLayout(groupBox1);
    textLabel3 = new QLabel(groupBox1);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    boxLayout->addWidget(textLabel3, 0, 0);
    thresholdSlider = new QSlider(Qt::Horizontal, groupBox1);
    thresholdSlider->setObjectName(QStringLiteral("thresholdSlider"));
    thresholdSlider->setRange(0, 100);
    boxLayout->addWidget(thresholdSlider, 0, 1);
    maxThresholdLabel = new QLabel(groupBox1);
    maxThresholdLabel->setObjectName(QStringLiteral("maxThresholdLabel"));
    boxLayout->addWidget(maxThresholdLabel, 0, 2);
    thresholdLabel = new QLabel(groupBox1);
    thresholdLabel->setObjectName(QStringLiteral("thresholdLabel"));
    thresholdLabel->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(thresholdLabel, 1, 0, 1, 3);
    frameLayout->addWidget(groupBox1);
    mainLayout->addWidget(backgroundFrame);

    dividerLine = new QFrame(this);
    dividerLine->setObjectName(QStringLiteral("dividerLine"));
    dividerLine->setFrameShape(QFrame::HLine);
    dividerLine->setFrameShadow(QFrame::Plain);
    QPalette lineColour = dividerLine->palette();
    // A plain line is drawn in the WindowText colour, so that is the role to set.
    lineColour.setColor(QPalette::WindowText, QColor(148, 147, 167));
    dividerLine->setPalette(lineColour);
    mainLayout->addWidget(dividerLine);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    abortButton = new QPushButton(this);
    abortButton->setObjectName(QStringLiteral("abortButton"));
    abortButton->setAutoDefault(true);
    abortButton->setDefault(true);
    buttons->addWidget(abortButton);
    continueButton = new QPushButton(this);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setAutoDefault(true);
    buttons->addWidget(continueButton);
    mainLayout->addLayout(buttons);

    // Has to follow the creation of the widgets it writes to and precede resize(), whose minimum
    // size depends on the texts. The slider is not connected yet; languageChange() fills its label
    // by calling thresholdChanged() itself.
    languageChange();
    resize(QSize(764, 568).expandedTo(minimumSizeHint()));

    // The size check reads Accepted as Abort: swapping these two would run the reports the user
    // stopped.
    connect(abortButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(continueButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(thresholdSlider, &QSlider::valueChanged, this, &vxReportSizeWarningBase::thresholdChanged);
    setTabOrder(abortButton, continueButton);
    setTabOrder(continueButton, thresholdSlider);

    QApplication::beep();
}

void vxReportSizeWarningBase::setMaxThreshold(int maximum)
{
    _maxThreshold = maximum;
    maxThresholdLabel->setText(QLocale().toString(maximum));
    // The slider has not moved, so no signal comes, yet its position now stands for another number
    // of records.
    thresholdChanged(thresholdSlider->value());
}

void vxReportSizeWarningBase::setThreshold(int threshold)
{
    // With a step of 500, a threshold of 1234 gives position 2, and 60000 gives 120, clamped to
    // 100. Without a step there is nothing to divide by and the slider goes to 0.
    int position = step() > 0 ? std::clamp(threshold / step(), 0, thresholdSlider->maximum()) : 0;
    // A threshold below one step is still on: rounding it down to 0 would
    // show "Off" and switch the warning off on Continue.
    if (threshold > 0 && position == 0 && step() > 0)
        position = 1;
    thresholdSlider->setValue(position);
    // The label follows the slider even where the value did not change.
    thresholdChanged(thresholdSlider->value());
}

int vxReportSizeWarningBase::threshold() const
{
    // A multiple of the step: with a maximum of 50000, position 3 gives 1500. The result is 0
    // while there is no step.
    return thresholdSlider->value() * step();
}

void vxReportSizeWarningBase::setContinueDefault(bool continueDefault)
{
    // A dialog has one default button at a time, so marking one takes the mark from the other.
    if (continueDefault)
        continueButton->setDefault(true);
    else
        abortButton->setDefault(true);
}

void vxReportSizeWarningBase::setWarningIcon(int kind)
{
    iconLabel->setPixmap(loadPixmap(
        kind == 0 ? QStringLiteral("report_warning.png") : QStringLiteral("report_information.png")));
}

void vxReportSizeWarningBase::thresholdChanged(int value)
{
    if (value > 0)
        thresholdLabel->setText(tr("%1 records").arg(QLocale().toString(step() * value)));
    else
        thresholdLabel->setText(tr("Warning is Off"));
}

void vxReportSizeWarningBase::languageChange()
{
    setWindowTitle(tr("Report Size Warning"));
    groupBox1->setTitle(tr("Display this Size Warning Message for Reports Over"));
    textLabel3->setText(tr("Off"));
    // Until setMaxThreshold() has given a maximum, a fixed text holds the place; after that, a
    // further call here keeps the real number.
    maxThresholdLabel->setText(_maxThreshold > 0 ? QLocale().toString(_maxThreshold) : tr("500,000"));
    thresholdChanged(thresholdSlider->value());
    abortButton->setText(tr("&Abort"));
    // Must follow setText(), which resets the shortcut to the one marked by & in the text.
    abortButton->setShortcut(QKeySequence(tr("Alt+A")));
    continueButton->setText(tr("&Continue"));
    continueButton->setShortcut(QKeySequence(tr("Alt+C")));
}
