/*
 * Hosts the report's pages in a tab widget and reopens on the page last viewed. Pages are added
 * after construction; showEvent() then connects them, selects the remembered page, renews the tab
 * order and fits the dialog to the screen. restoreDefaults() and canAccept() are optional in a
 * page and found by name at run time, so renaming either one there cuts the page off without a
 * compile error. The remembered index is shared by the whole process, and suppressRecording keeps
 * page changes during set-up from overwriting it.
 */
#include "vxcustomreportbase.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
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

    // Adding the first tab makes it current and emits currentChanged(0), which would replace a
    // remembered 3 by 0. The flag stays set until showEvent() has restored the page or
    // forgetPage() clears it.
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

// Can run more than once, so its steps must bear repeating: the connections are unique, and
// fitToScreen() makes its change a single time.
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
    // Walks the circular focus chain once round, from the dialog back to itself; the last widget
    // found inside tabs wins.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (tabs->isAncestorOf(w))
            lastOfPages = w;
    }
    setTabOrder(lastOfPages, restoreDefaultsButton);
    setTabOrder(restoreDefaultsButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    // The size has to be settled before QDialog::showEvent() places the window, and keepOnScreen()
    // can correct that place only afterwards.
    fitToScreen();
    QDialog::showEvent(event);
    if (_pagesScroll)
        keepOnScreen();
}

// Moves the tabs into a scroll area when the dialog's minimum size exceeds the room on the screen;
// otherwise it changes nothing. _pagesScroll doubles as the mark that this was done.
void vxCustomReportBase::fitToScreen()
{
    if (_pagesScroll)
        return;
    // The window the dialog opens over: the dialog goes on its screen.
    const QWidget *over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    const QScreen *shownOn = over && over != this ? over->screen() : screen();
    if (!shownOn)
        return;
    // The window manager's frame, as that window has it; none where no
    // window shows yet.
    QMargins frame;
    if (over && over != this && over->isVisible()) {
        const QRect outer = over->frameGeometry();
        const QRect inner = over->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
            outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QSize room = shownOn->availableGeometry().size().shrunkBy(frame);
    const QSize needed = minimumSizeHint();
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;
    // Room for the scroll bar a short side brings, so that the other side
    // needs none.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With room for 1022 x 569, a size and need of 722 x 640 and a bar of 16, the height is short:
    // the width grows to 738, and the bound then cuts the size to 738 x 569.
    QSize wanted = size().expandedTo(needed);
    if (needed.height() > room.height())
        wanted.rwidth() += bar;
    if (needed.width() > room.width())
        wanted.rheight() += bar;
    wanted = wanted.boundedTo(room);
    _pagesScroll = new QScrollArea(backgroundFrame);
    _pagesScroll->setObjectName(QStringLiteral("pagesScrollArea"));
    _pagesScroll->setFrameShape(QFrame::NoFrame);
    _pagesScroll->setWidgetResizable(true);
    // The white of the frame around the pages, as without the scroll area.
    _pagesScroll->viewport()->setAutoFillBackground(false);
    backgroundFrame->layout()->replaceWidget(tabs, _pagesScroll);
    _pagesScroll->setWidget(tabs);
    // The dialog's least size follows now, not when the frame's layout
    // request comes.
    backgroundFrame->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    resize(wanted);
    // Kept for keepOnScreen(), which must judge by the same screen and frame once the window has
    // its place.
    _screenRoom = shownOn->availableGeometry();
    _frame = frame;
}

void vxCustomReportBase::keepOnScreen()
{
    // QDialog places a window that fills the screen as if its frame had a
    // top and no bottom: the whole frame goes on screen.
    const QRect outer(pos(), size().grownBy(_frame));
    QPoint moved = outer.topLeft();
    // bottom() is the last row inside, hence the + 1: with screen rows 0 to 599, an outer height
    // of 580 at y 40 moves up to 600 - 580 = 20. The max() keeps the top edge on screen if the
    // whole does not fit.
    if (outer.bottom() > _screenRoom.bottom())
        moved.ry() = std::max(_screenRoom.top(), _screenRoom.bottom() + 1 - outer.height());
    if (outer.right() > _screenRoom.right())
        moved.rx() = std::max(_screenRoom.left(), _screenRoom.right() + 1 - outer.width());
    if (moved != outer.topLeft())
        move(moved);
}

void vxCustomReportBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxCustomReportBase::pageChanged(QWidget *page)
{
    // The page is null when the last tab goes and the index becomes -1.
    if (suppressRecording || !page)
        return;
    rememberedIndex = tabs->indexOf(page);
}

// Asks the pages in tab order; the first refusal keeps the dialog open, and later pages are not
// asked. A page without canAccept(), or one where the call fails, counts as agreeing, since agreed
// starts as true.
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
    // Answer 1 leaves everything as it is; any other sends the signal on to the pages connected in
    // showEvent().
    if (answer != 1)
        emit restoreDefaults();
}

// Picks the help number by tab position, so adding or reordering pages means changing these cases.
// The page at index 1 also goes by its combo box, where -1 means nothing is chosen; a page of
// another class there gets the default number.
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
    // A tab shows its page's window title, so each page needs one. During construction there are
    // no tabs yet and the loop does nothing.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, tabs->widget(i)->windowTitle());
}
