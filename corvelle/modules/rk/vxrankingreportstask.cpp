/*
 * Builds the window's widget tree in the constructor and keeps every translatable text in
 * languageChange(), which runs once at the end of construction and again from changeEvent() on
 * each language change. Each widget has a Qt parent, so the destructor has nothing to delete by
 * hand. The report tree is still null while the constructor runs, so its heading and help text are
 * set only by a languageChange() that comes after the pointer is filled.
 */
#include "vxrankingreportstask.h"

#include <QEvent>
#include <QFrame>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxchartwidget.h"
#include "vxtextbrowser.h"

namespace {

// Given a QSplitter as parent, the new frame becomes that splitter's next pane, so the order of
// these calls decides the order of the panes.
QFrame *sunkenBox(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Passing the owner to the constructor installs the layout on it, so an owner can be given only
// one.
QVBoxLayout *tightLayout(QWidget *owner, const char *name)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

vxRankingReportsTask::vxRankingReportsTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name, flags)
{
    // The result is dropped on purpose: the first call is what creates the status bar.
    statusBar();
    if (name.isEmpty())
        setObjectName(QStringLiteral("vxRankingReportsTask"));
    // Changes a copy of the current font, so size and weight stay as they were and only the family
    // differs; child widgets inherit it.
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    setCentralWidget(central);

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splitter"));
    // Created before rightFrame, so it takes the left pane of the horizontal splitter.
    leftFrameSplitter = new QSplitter(Qt::Vertical, splitter);
    leftFrameSplitter->setObjectName(QStringLiteral("leftFrameSplitter"));

    leftTopFrame = sunkenBox(leftFrameSplitter, "leftTopFrame");
    reportListPlaceholder = new QWidget(leftTopFrame);
    reportListPlaceholder->setObjectName(QStringLiteral("reportListView"));
    leftTopFrameLayout = tightLayout(leftTopFrame, "leftTopFrameLayout");
    leftTopFrameLayout->addWidget(reportListPlaceholder);

    leftBottomFrame = sunkenBox(leftFrameSplitter, "leftBottomFrame");
    reportNotes = new vxTextBrowser(leftBottomFrame);
    reportNotes->setObjectName(QStringLiteral("reportNotes"));
    reportNotes->setFrameShape(QFrame::NoFrame);
    reportNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the Base colour, the background behind the text, is replaced; the other palette roles
    // keep their values.
    QPalette notesPalette = reportNotes->palette();
    notesPalette.setColor(QPalette::Base, QColor(231, 249, 205));
    reportNotes->setPalette(notesPalette);
    leftBottomFrameLayout = tightLayout(leftBottomFrame, "leftBottomFrameLayout");
    leftBottomFrameLayout->addWidget(reportNotes);

    rightFrame = sunkenBox(splitter, "rightFrame");
    reportStack = new QStackedWidget(rightFrame);
    reportStack->setObjectName(QStringLiteral("reportStack"));
    rightFrameLayout = tightLayout(rightFrame, "rightFrameLayout");
    rightFrameLayout->addWidget(reportStack);

    reportPage = new QWidget(reportStack);
    reportPage->setObjectName(QStringLiteral("reportPage"));
    reportBrowser = new vxTextBrowser(reportPage);
    reportBrowser->setObjectName(QStringLiteral("reportBrowser"));
    reportBrowser->setFrameShape(QFrame::NoFrame);
    reportPageLayout = tightLayout(reportPage, "reportPageLayout");
    reportPageLayout->addWidget(reportBrowser);
    // The first page added gets index 0 and is the one shown at the start; the chart page, added
    // later, gets index 1.
    reportStack->addWidget(reportPage);

    chartPage = new QWidget(reportStack);
    chartPage->setObjectName(QStringLiteral("chartPage"));
    chartBrowser = new vxChartWidget(chartPage);
    chartBrowser->setObjectName(QStringLiteral("chartBrowser"));
    chartPageLayout = tightLayout(chartPage, "chartPageLayout");
    chartPageLayout->addWidget(chartBrowser);
    reportStack->addWidget(chartPage);

    vxRankingReportsTaskLayout = tightLayout(central, "vxRankingReportsTaskLayout");
    vxRankingReportsTaskLayout->addWidget(splitter);

    toolBar = new QToolBar(QString(), this);
    addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);

    // Has to follow the creation of the notes, both browsers and the tool bar, which
    // languageChange() uses without a null check. Called from a constructor, it runs this class's
    // version even if a subclass overrides it.
    languageChange();
    setTabOrder(reportListPlaceholder, reportNotes);
    // Takes the larger value in each direction: a minimum hint of 900 by 400 would give 900 by
    // 480.
    resize(QSize(850, 480).expandedTo(minimumSizeHint()));
}

vxRankingReportsTask::~vxRankingReportsTask() = default;

void vxRankingReportsTask::changeEvent(QEvent *event)
{
    vxTaskWindow::changeEvent(event);
    // setFont() in the constructor can already send a change event here, before the widgets exist;
    // the type test keeps such events away from languageChange().
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxRankingReportsTask::languageChange()
{
    if (reportListView) {
        if (reportListView->headerItem())
            reportListView->headerItem()->setText(0, tr("Reports"));
        reportListView->setWhatsThis(
            tr("Displays the list of available reports grouped by report category."));
    }
    reportNotes->setWhatsThis(tr("Displays helpful information about the selected report."));
    reportBrowser->setWhatsThis(tr("Displays report data."));
    chartBrowser->setWhatsThis(tr("Displays report data as a chart."));
    toolBar->setWindowTitle(tr("Toolbar"));
}
