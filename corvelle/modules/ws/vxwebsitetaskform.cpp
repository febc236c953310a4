/*
 * Builds the widget tree of a task form and hands back the parts that the caller fills. A form
 * calls buildWebsiteTaskForm first, puts its lists into the two frame layouts, and calls
 * resizeWebsiteTaskForm at the end, because the minimum size hint depends on what the form
 * contains. The widgets have Qt parents below the form and are deleted with it, so the returned
 * pointers are borrowed.
 */
#include "vxwebsitetaskform.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "vxtaskwindow.h"

namespace {

// The layout's object name is derived from the frame's: a frame called abc gets a layout called
// abcLayout.
QVBoxLayout *frameLayout(QFrame *frame, const char *frameName)
{
    auto *layout = new QVBoxLayout(frame);
    layout->setObjectName(QLatin1String(frameName) + QStringLiteral("Layout"));
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    return layout;
}

// Only creates the frame; the caller still has to add it to the pane's layout. The horizontal
// policy is what sets the two frames apart: Minimum for the source, Expanding for the detail.
QFrame *listFrame(QWidget *parent, const char *name, QSizePolicy::Policy horizontal)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setSizePolicy(horizontal, QSizePolicy::Preferred);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QHBoxLayout *paneLayout(QWidget *pane)
{
    auto *layout = new QHBoxLayout(pane);
    // Takes over the pane's object name, so the pane must have been named before this call.
    layout->setObjectName(pane->objectName());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

vxWebsiteTaskFormParts buildWebsiteTaskForm(vxTaskWindow *form, const vxWebsiteTaskFormNames &names)
{
    vxWebsiteTaskFormParts parts;
    // Changing a copy of the form's font replaces the family and keeps its size and weight.
    QFont verdana = form->font();
    verdana.setFamily(QStringLiteral("Verdana"));
    form->setFont(verdana);
    form->setStatusBar(new QStatusBar(form));
    // Clears a single flag and leaves the other dock options as they are.
    form->setDockOptions(form->dockOptions() & ~QMainWindow::AnimatedDocks);

    auto *central = new QWidget(form);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    form->setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setObjectName(QLatin1String(names.centralLayout));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    parts.splitter = new QSplitter(Qt::Horizontal, central);
    parts.splitter->setObjectName(QStringLiteral("splitter"));
    parts.splitter->setHandleWidth(3);
    // Dragging the handle stops at a pane's minimum size instead of folding the pane away; for the
    // source frame that is the 80 pixels set below.
    parts.splitter->setChildrenCollapsible(false);
    layout->addWidget(parts.splitter);

    // A widget created with a splitter as its parent becomes the splitter's next pane, so creation
    // order matters: left is index 0 and right is index 1.
    auto *left = new QWidget(parts.splitter);
    left->setObjectName(QLatin1String(names.leftPane));
    QHBoxLayout *leftLayout = paneLayout(left);
    parts.sourceFrame = listFrame(left, names.sourceFrame, QSizePolicy::Minimum);
    parts.sourceFrame->setMinimumSize(80, 0);
    parts.sourceLayout = frameLayout(parts.sourceFrame, names.sourceFrame);
    leftLayout->addWidget(parts.sourceFrame);
    // One pixel on the side facing the handle. With the matching spacer in the right pane and the
    // 3-pixel handle, the frames stand 1 + 3 + 1 = 5 pixels apart.
    leftLayout->addItem(new QSpacerItem(1, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    auto *right = new QWidget(parts.splitter);
    right->setObjectName(QLatin1String(names.rightPane));
    QHBoxLayout *rightLayout = paneLayout(right);
    rightLayout->addItem(new QSpacerItem(1, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    parts.detailFrame = listFrame(right, names.detailFrame, QSizePolicy::Expanding);
    parts.detailLayout = frameLayout(parts.detailFrame, names.detailFrame);
    rightLayout->addWidget(parts.detailFrame);
    // Index 1 is the right pane. The left keeps a stretch of 0, so width gained by the form goes
    // to the detail list.
    parts.splitter->setStretchFactor(1, 1);

    parts.toolBar = new QToolBar(QString(), form);
    parts.toolBar->setObjectName(QStringLiteral("toolBar"));
    parts.toolBar->setMovable(false);
    parts.toolBar->setFloatable(false);
    // Packed a little tighter than the style's default, so the engines
    // window's eleven labelled buttons fit beside the navigator of a
    // 1024-pixel main window.
    parts.toolBar->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 0px; } QToolButton { padding-left: 1px; padding-right: 1px; }"));
    form->addToolBar(Qt::TopToolBarArea, parts.toolBar);
    return parts;
}

void resizeWebsiteTaskForm(vxTaskWindow *form, const QSize &designed)
{
    // A hint of 700 x 300 and a designed size of 648 x 400 give 700 x 400.
    form->resize(form->minimumSizeHint().expandedTo(designed));
}
