/*
 * Builds the whole window in the constructor and leaves the texts out of it. The widgets are
 * nested through parents, layouts and two splitters, and languageChange() then fills in their
 * labels, tool tips, help texts and first grid headings. changeEvent() calls languageChange()
 * again when the application's language changes, so a text set anywhere else would stay in the old
 * language. The widgets must exist before languageChange() runs, which is why the constructor
 * calls it near its end.
 */
#include "vxprojectbrowsertask.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxresultmodel.h"

namespace {

// The parent owns the frame. Where the parent is a QSplitter, creating the frame also appends it
// as the next pane, so the order of the boxFrame() calls decides the order of the panes.
QFrame *boxFrame(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

vxProjectBrowserTask::vxProjectBrowserTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name.isEmpty() ? QStringLiteral("vxProjectBrowserTask") : name, flags)
{
    // QMainWindow creates its status bar on the first call, so this call matters although its
    // result is dropped.
    statusBar();
    // Changing a copy of the current font replaces the family and keeps the size. Set on the
    // window, it reaches the child widgets that set no font of their own.
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    setCentralWidget(central);

    vxProjectBrowserTaskLayout = new QVBoxLayout(central);
    vxProjectBrowserTaskLayout->setObjectName(QStringLiteral("vxProjectBrowserTaskLayout"));
    vxProjectBrowserTaskLayout->setContentsMargins(11, 0, 11, 11);
    vxProjectBrowserTaskLayout->setSpacing(0);
    // The layout has no spacing and no top margin, so the vertical gaps are these fixed 5 pixel
    // spacers, one above the toolbar frame and one below it.
    vxProjectBrowserTaskLayout->addSpacerItem(
        new QSpacerItem(0, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    toolbarFrame = boxFrame(central, "toolbarFrame");
    // A fixed height keeps this row at its size hint, and extra window height goes to the splitter
    // below.
    toolbarFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    toolbarFrameLayout = new QHBoxLayout(toolbarFrame);
    toolbarFrameLayout->setObjectName(QStringLiteral("toolbarFrameLayout"));
    toolbarFrameLayout->setContentsMargins(11, 6, 11, 6);
    toolbarFrameLayout->setSpacing(6);
    textLabel1 = new QLabel(toolbarFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    toolbarFrameLayout->addWidget(textLabel1);
    queriesComboBox = new QComboBox(toolbarFrame);
    queriesComboBox->setObjectName(QStringLiteral("queriesComboBox"));
    queriesComboBox->setEditable(false);
    queriesComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolbarFrameLayout->addWidget(queriesComboBox);
    // Each call appends its button to the row at once, so the order of the calls is the order from
    // left to right.
    const auto rowButton = [this](const char *objectName) {
        auto *button = new QToolButton(toolbarFrame);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        toolbarFrameLayout->addWidget(button);
        return button;
    };
    saveQueryAsButton = rowButton("saveQueryAsButton");
    deleteQueryButton = rowButton("deleteQueryButton");
    toolbarFrameLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vxProjectBrowserTaskLayout->addWidget(toolbarFrame);
    vxProjectBrowserTaskLayout->addSpacerItem(
        new QSpacerItem(0, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    // The splitters are nested: splitter2 stacks its panes, and the upper one is splitter1, which
    // puts the query and the snippets side by side.
    splitter2 = new QSplitter(Qt::Vertical, central);
    splitter2->setObjectName(QStringLiteral("splitter2"));
    splitter2->setChildrenCollapsible(false);
    vxProjectBrowserTaskLayout->addWidget(splitter2);
    splitter1 = new QSplitter(Qt::Horizontal, splitter2);
    splitter1->setObjectName(QStringLiteral("splitter1"));
    splitter1->setChildrenCollapsible(false);

    queryFrame = boxFrame(splitter1, "queryFrame");
    queryFrameLayout = new QVBoxLayout(queryFrame);
    queryFrameLayout->setObjectName(QStringLiteral("queryFrameLayout"));
    queryFrameLayout->setContentsMargins(1, 1, 1, 1);
    queryEdit = new QPlainTextEdit(queryFrame);
    queryEdit->setObjectName(QStringLiteral("queryEdit"));
    // The style hint makes Qt look for another typewriter font where Courier New is not installed.
    QFont courier(QStringLiteral("Courier New"), 9);
    courier.setStyleHint(QFont::TypeWriter);
    queryEdit->setFont(courier);
    queryEdit->setFrameShape(QFrame::NoFrame);
    // The distance is in pixels and applies to tabs already in the text, such as pasted ones,
    // since the Tab key itself moves the focus on and inserts nothing.
    queryEdit->setTabStopDistance(56);
    queryEdit->setTabChangesFocus(true);
    queryEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    queryFrameLayout->addWidget(queryEdit);

    snippetFrame = boxFrame(splitter1, "snippetFrame");
    snippetFrameLayout = new QVBoxLayout(snippetFrame);
    snippetFrameLayout->setObjectName(QStringLiteral("snippetFrameLayout"));
    snippetFrameLayout->setContentsMargins(1, 1, 1, 1);
    lvSnippets = new QTreeWidget(snippetFrame);
    lvSnippets->setObjectName(QStringLiteral("lvSnippets"));
    lvSnippets->setColumnCount(1);
    lvSnippets->setRootIsDecorated(false);
    lvSnippets->setFrameShape(QFrame::NoFrame);
    lvSnippets->setAcceptDrops(true);
    lvSnippets->header()->setSectionsClickable(false);
    lvSnippets->header()->setSectionResizeMode(QHeaderView::Stretch);
    snippetFrameLayout->addWidget(lvSnippets);

    resultFrame = boxFrame(splitter2, "resultFrame");
    resultFrameLayout = new QVBoxLayout(resultFrame);
    resultFrameLayout->setObjectName(QStringLiteral("resultFrameLayout"));
    resultFrameLayout->setContentsMargins(1, 1, 1, 1);
    lvResults = new QTableView(resultFrame);
    lvResults->setObjectName(QStringLiteral("lvResults"));
    // setModel() does not take ownership, so the view is made the model's parent and deletes it
    // with itself.
    auto *model = new vxResultModel(lvResults);
    model->setObjectName(QStringLiteral("results_model"));
    lvResults->setModel(model);
    lvResults->setFrameShape(QFrame::NoFrame);
    lvResults->setShowGrid(false);
    lvResults->setWordWrap(false);
    lvResults->setSortingEnabled(false);
    lvResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lvResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResults->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lvResults->verticalHeader()->hide();
    // One line per row, whatever a value holds: the grid then lays out a
    // million rows without measuring them.
    lvResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height is worked out once, from the font the view has now: a font 14 pixels high gives
    // rows of 18. A later font change does not alter it.
    lvResults->verticalHeader()->setDefaultSectionSize(lvResults->fontMetrics().height() + 4);
    QHeaderView *header = lvResults->horizontalHeader();
    // Columns keep the width the user drags them to. The last one is not stretched to fill the
    // view, and the minimum of 0 below lets a column shrink away completely.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(0);
    resultFrameLayout->addWidget(lvResults);

    // Index 0 is splitter1 and index 1 is resultFrame, in the order they were created. With
    // factors 0 and 1, added height goes to the results while the query pane keeps its own.
    splitter2->setStretchFactor(0, 0);
    splitter2->setStretchFactor(1, 1);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolBar);

    // The pairs form one chain: editor, saved queries, snippets, results. Each call starts from
    // the widget the previous one ended on, so keep their order when adding a link.
    setTabOrder(queryEdit, queriesComboBox);
    setTabOrder(queriesComboBox, lvSnippets);
    setTabOrder(lvSnippets, lvResults);

    // The method is virtual, but during construction this class's version runs, not an override in
    // a derived class.
    languageChange();
    // This comes after the texts are set because they affect the size hint. The larger value wins
    // in each direction: a hint of 700 by 300 gives 700 by 480.
    resize(QSize(600, 480).expandedTo(minimumSizeHint()));
}

// The widgets are deleted through their QObject parents, so there is nothing to release here.
vxProjectBrowserTask::~vxProjectBrowserTask() = default;

void vxProjectBrowserTask::changeEvent(QEvent *event)
{
    vxTaskWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// May run any number of times: it replaces texts and creates no widgets. Apart from lvSnippets,
// the widgets are used without a null check.
void vxProjectBrowserTask::languageChange()
{
    textLabel1->setText(tr("Saved Queries:"));
    queriesComboBox->setWhatsThis(
        tr("Displays the list of saved queries allowing you to select one from the list to use."));
    saveQueryAsButton->setText(tr("Save Query..."));
    saveQueryAsButton->setToolTip(tr("Save Query..."));
    saveQueryAsButton->setWhatsThis(tr("Click to save the current query."));
    deleteQueryButton->setText(tr("Delete"));
    deleteQueryButton->setToolTip(tr("Delete"));
    deleteQueryButton->setWhatsThis(tr("Click to delete the selected query."));
    queryEdit->setWhatsThis(tr("Type your SQL query here."));
    if (lvSnippets) {
        lvSnippets->setHeaderLabels({ tr("Snippets") });
        lvSnippets->setWhatsThis(
            tr("Drag selected text from the SQL query window to here to create a new snippet. Double-click a "
               "snippet to insert it into the SQL query window at the cursor position."));
    }
    // The designer's headings, until the first result blanks them.
    if (auto *model = qobject_cast<vxResultModel *>(lvResults->model())) {
        // All three tests must hold, so the headings of a result are not overwritten when the
        // language changes, even if that result has no rows.
        if (model->rowCount() == 0 && model->record().isEmpty() && model->heading(0).isEmpty()) {
            model->setHeading(0, tr("Column 1"));
            // Column 0 has its own heading, so with 25 columns the loop covers 1 to 24.
            for (int i = 1; i < vxResultModel::kColumns; ++i)
                model->setHeading(i, tr("New Column"));
        }
    }
    lvResults->setWhatsThis(tr("Displays the resultant SQL query."));
    toolBar->setWindowTitle(tr("Toolbar"));
}
