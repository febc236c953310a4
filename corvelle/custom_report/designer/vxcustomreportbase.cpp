#include "vxcustomreportbase.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxdesignerframe.h"
#include "vxdesignerlook.h"
#include "vxmessagebox.h"
#include "vxreporttabranking.h"

namespace {

// Shared by every dialog of the process (GUI thread only).
int rememberedIndex = -1;
// Set while a new dialog's pages are added, so adding them records nothing.
bool suppressRecording = false;

} // namespace

vxCustomReportBase::vxCustomReportBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    const vxDesignerFrame frame = buildDesignerFrame(this, name, "vxCustomReportBase");
    backgroundFrame = frame.backgroundFrame;
    dividerLine = frame.dividerLine;
    helpButton = frame.helpButton;
    okButton = frame.okButton;
    cancelButton = frame.cancelButton;
    setSizeGripEnabled(true);

    tabs = new QTabWidget(backgroundFrame);
    tabs->setObjectName(QStringLiteral("tabs"));
    restoreDefaultsButton = new QToolButton(backgroundFrame);
    restoreDefaultsButton->setObjectName(QStringLiteral("restoreDefaultsButton"));
    restoreDefaultsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *restoreRow = new QHBoxLayout;
    restoreRow->addStretch(1);
    restoreRow->addWidget(restoreDefaultsButton);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 6);
    frameLayout->setSpacing(6);
    frameLayout->addWidget(tabs, 1);
    frameLayout->addLayout(restoreRow);

    languageChange();
    resize(QSize(722, 429).expandedTo(minimumSizeHint()));

    connect(restoreDefaultsButton, &QToolButton::clicked, this, &vxCustomReportBase::restoreDefaultsClicked);
    connect(helpButton, &QPushButton::clicked, this, &vxCustomReportBase::helpClicked);

    suppressRecording = true;
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(tabs->widget(index)); });

    setTabOrder(tabs, restoreDefaultsButton);
    setTabOrder(restoreDefaultsButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxCustomReportBase::~vxCustomReportBase() = default;

int vxCustomReportBase::rememberedPage()
{
    return rememberedIndex;
}

void vxCustomReportBase::forgetPage()
{
    rememberedIndex = -1;
    suppressRecording = false;
}

void vxCustomReportBase::showEvent(QShowEvent *event)
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        // Pages without the slot are left out (the connection fails quietly).
        if (page->metaObject()->indexOfSlot("restoreDefaults()") >= 0)
            connect(this, SIGNAL(restoreDefaults()), page, SLOT(restoreDefaults()), Qt::UniqueConnection);
    }
    if (rememberedIndex >= 0 && rememberedIndex < tabs->count())
        tabs->setCurrentIndex(rememberedIndex);
    suppressRecording = false;
    // Pages added after construction join the end of the focus chain: the
    // buttons below them go after the pages' last control again.
    QWidget *lastOfPages = tabs;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (tabs->isAncestorOf(w))
            lastOfPages = w;
    }
    setTabOrder(lastOfPages, restoreDefaultsButton);
    setTabOrder(restoreDefaultsButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    QDialog::showEvent(event);
}

void vxCustomReportBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxCustomReportBase::pageChanged(QWidget *page)
{
    if (suppressRecording || !page)
        return;
    rememberedIndex = tabs->indexOf(page);
}

void vxCustomReportBase::accept()
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        if (page->metaObject()->indexOfMethod("canAccept()") < 0)
            continue;
        bool agreed = true;
        if (QMetaObject::invokeMethod(page, "canAccept", Q_RETURN_ARG(bool, agreed)) && !agreed)
            return;
    }
    QDialog::accept();
}

void vxCustomReportBase::restoreDefaultsClicked()
{
    const int answer = vxMessageBox::question(this, tr("Custom Report"),
        tr("Are you sure you want to reset the custom report back to it's defaults?"), tr("&Yes"), tr("&No"),
        QString(), 1, 1, true);
    if (answer != 1)
        emit restoreDefaults();
}

int vxCustomReportBase::helpContext() const
{
    switch (tabs->currentIndex()) {
    case 0:
        return 2590;
    case 1: {
        const auto *rankings = qobject_cast<const vxReportTabRanking *>(tabs->currentWidget());
        if (!rankings)
            return 2650;
        switch (rankings->selectByComboBox->currentIndex()) {
        case -1:
            return 2650;
        case 0:
            return 2600;
        case 1:
            return 2910;
        case 2:
            return 2920;
        default:
            return 2930;
        }
    }
    case 2:
        return 2610;
    case 3:
        return 2620;
    case 4:
        return 2630;
    case 5:
        return 2640;
    default:
        return 2650;
    }
}

void vxCustomReportBase::helpClicked()
{
    showDesignerHelp(helpContext());
}

void vxCustomReportBase::languageChange()
{
    setWindowTitle(tr("Custom Report"));
    restoreDefaultsButton->setText(tr("Restore Defaults"));
    restoreDefaultsButton->setToolTip(tr("Revert back to the original settings"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, tabs->widget(i)->windowTitle());
}
