/*
 * Builds the window from the outside in: a central column with a small gap and a splitter, the
 * engine list in its left pane, the property editor in its right, and a fixed tool bar above. The
 * constructor creates the widgets first, then fills in their texts through languageChange, and
 * last derives the minimum widths from the finished title. A later change of language goes through
 * changeEvent to the same text method.
 */
#include "vxengineoptionstask.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QSpacerItem>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxpropertylistview.h"

vxEngineOptionsTask::vxEngineOptionsTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name.isEmpty() ? QStringLiteral("vxEngineOptionsTask") : name, flags)
{
    // Only the family changes, on a copy of the current font, so size and weight stay. Child
    // widgets inherit the result.
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setObjectName(QStringLiteral("vxEngineOptionsTaskLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Margins and spacing are 0, so this item of fixed height 5 is the only gap above the
    // splitter.
    layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(splitter);

    // A splitter lines up its children in the order they are created, so this frame must come
    // before rightFrame to be the left pane.
    leftFrame = new QFrame(splitter);
    leftFrame->setObjectName(QStringLiteral("leftFrame"));
    leftFrame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    leftFrame->setFrameShape(QFrame::Box);
    leftFrame->setFrameShadow(QFrame::Sunken);
    leftFrameLayout = new QVBoxLayout(leftFrame);
    leftFrameLayout->setObjectName(QStringLiteral("leftFrameLayout"));
    leftFrameLayout->setContentsMargins(2, 2, 2, 2);
    leftFrameLayout->setSpacing(0);

    lvSource = new QTreeWidget(leftFrame);
    lvSource->setObjectName(QStringLiteral("lvSource"));
    lvSource->setColumnCount(1);
    lvSource->setRootIsDecorated(false);
    lvSource->header()->setSectionsClickable(false);
    // The one column fills the list and is not resized by hand.
    lvSource->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvSource->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The surrounding leftFrame draws the box already; a frame here would double the border.
    lvSource->setFrameShape(QFrame::NoFrame);
    lvSource->setSelectionMode(QAbstractItemView::SingleSelection);
    leftFrameLayout->addWidget(lvSource);

    rightFrame = new QFrame(splitter);
    rightFrame->setObjectName(QStringLiteral("rightFrame"));
    rightFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightFrame->setFrameShape(QFrame::Box);
    rightFrame->setFrameShadow(QFrame::Sunken);
    rightFrameLayout = new QVBoxLayout(rightFrame);
    rightFrameLayout->setObjectName(QStringLiteral("rightFrameLayout"));
    rightFrameLayout->setContentsMargins(2, 2, 2, 2);
    rightFrameLayout->setSpacing(0);

    lvDetails = new vxPropertyListView(rightFrame, QStringLiteral("lvDetails"));
    lvDetails->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightFrameLayout->addWidget(lvDetails);

    // The title stays empty until languageChange sets it.
    toolBar = new QToolBar(QString(), this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContentsMargins(0, 0, 0, 0);
    addToolBar(Qt::TopToolBarArea, toolBar);

    // Every widget that languageChange touches must exist by now, and the widths below need the
    // column title it sets. Called from a constructor, the virtual method runs this class's
    // version, not an override in a derived class.
    languageChange();
    // The engine list may be narrowed to its title. Without explicit minimums
    // the splitter would keep the pane at its size hint (a tree's fixed 256
    // pixels plus the frame), wider than the designed or stored pane.
    lvSource->setMinimumWidth(lvSource->header()->sectionSizeHint(0));
    // Comes after the list's own minimum because the hint is built from it: a list minimum of 90
    // gives 94 with the two margins of 2, plus the width of the frame.
    leftFrame->setMinimumWidth(leftFrame->minimumSizeHint().width());
    // expandedTo takes the larger value in each direction: a minimum hint of 740 by 300 would give
    // 740 by 361.
    resize(QSize(713, 361).expandedTo(minimumSizeHint()));
}

vxEngineOptionsTask::~vxEngineOptionsTask() = default;

void vxEngineOptionsTask::changeEvent(QEvent *event)
{
    vxTaskWindow::changeEvent(event);
    // Qt sends this event when a translator is installed or removed, so an open window changes its
    // texts without being rebuilt.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxEngineOptionsTask::languageChange()
{
    lvSource->setHeaderLabels({ tr("Search Engines") });
    toolBar->setWindowTitle(tr("Toolbar"));
    lvSource->setWhatsThis(
        tr("<p>Displays a list of <b>all</b> the search engines in your project. Selecting a search engine allows "
           "you to override one or more options that are set in the Default Search Engine Options selection. A "
           "blank value indicates the default value will be used.</p>\n<table>\n<tr><td><img "
           "src=\"default_16.png\"></td><td><b>Default Search Engine Options</b> contains the default values that "
           "are used by all search engines unless overridden.</td></tr>\n</table>"));
    lvDetails->setWhatsThis(
        tr("<p>Displays the list of options for the selected search engine, or the defaults if the Default Search "
           "Engine Options is selected. When a search engine is selected, blank options use the default values, "
           "while filled in options override the default values.</p>\n<p>Blanking out an option from the Default "
           "Search Engine Options has no affect. A suitable default will always be used.</p>"));
}
