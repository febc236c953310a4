/*
 * Lays out a task window in code: a strip with a ranking chooser and a delete button, below it a
 * five-column tree with a status line, and a toolbar that cannot be moved. The constructor first
 * creates the widgets and layouts and then calls languageChange(), which sets the visible texts.
 * changeEvent() calls the same method when the language changes, so a new text belongs there and
 * not in the constructor. The class connects no signals and fills neither the chooser nor the
 * tree.
 */
#include "vxcheckpositionstask.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

vxCheckPositionsTask::vxCheckPositionsTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name, flags)
{
    // Called for its effect: QMainWindow creates the status bar on the first request.
    statusBar();
    if (name.isEmpty())
        setObjectName(QStringLiteral("vxCheckPositionsTask"));
    QFont verdana = font();
    // Only the family is replaced, so size and weight stay as inherited. Child widgets take the
    // font over from the window.
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    // The window takes ownership of the central widget, and with it of the frames created inside.
    setCentralWidget(central);

    frame17 = new QFrame(central);
    frame17->setObjectName(QStringLiteral("frame17"));
    frame17->setFrameShape(QFrame::Box);
    frame17->setFrameShadow(QFrame::Sunken);
    // Fixed in height, so the strip keeps its natural height and extra space goes to the frame
    // with the tree.
    frame17->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    textLabel1 = new QLabel(frame17);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    rankingComboBox = new QComboBox(frame17);
    rankingComboBox->setObjectName(QStringLiteral("rankingComboBox"));
    rankingComboBox->setEditable(false);
    rankingComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rankingComboBox->setMinimumSize(0, 0);
    deleteRankingButton = new QToolButton(frame17);
    deleteRankingButton->setObjectName(QStringLiteral("deleteRankingButton"));
    // The button shows its text label, which is also its tool tip.
    deleteRankingButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Starts disabled, as no ranking has been put in the chooser yet.
    deleteRankingButton->setEnabled(false);

    // Created without a parent; addLayout() below places it in the frame's layout, which then owns
    // it.
    layout4 = new QHBoxLayout;
    layout4->setObjectName(QStringLiteral("layout4"));
    layout4->setContentsMargins(0, 0, 0, 0);
    layout4->setSpacing(6);
    layout4->addWidget(textLabel1);
    layout4->addWidget(rankingComboBox);
    frame17Layout = new QHBoxLayout(frame17);
    frame17Layout->setObjectName(QStringLiteral("frame17Layout"));
    frame17Layout->setContentsMargins(11, 11, 11, 11);
    frame17Layout->setSpacing(16);
    frame17Layout->addLayout(layout4);
    frame17Layout->addWidget(deleteRankingButton);

    rightFrame = new QFrame(central);
    rightFrame->setObjectName(QStringLiteral("rightFrame"));
    rightFrame->setFrameShape(QFrame::Box);
    rightFrame->setFrameShadow(QFrame::Sunken);

    lvRanking = new QTreeWidget(rightFrame);
    lvRanking->setObjectName(QStringLiteral("lvRanking"));
    // Has to match the five header labels set in languageChange().
    lvRanking->setColumnCount(5);
    lvRanking->setFrameShape(QFrame::NoFrame);
    lvRanking->setRootIsDecorated(true);
    // Rows stay in the order in which they are inserted; the header sections are made unclickable
    // to go with that.
    lvRanking->setSortingEnabled(false);
    // Every row is one line high; a long list then lays out in no time.
    lvRanking->setUniformRowHeights(true);
    QHeaderView *header = lvRanking->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The last column fills what the others leave, while the user can still drag the widths of the
    // others.
    header->setStretchLastSection(true);
    header->setSectionsClickable(false);

    line1_2 = new QFrame(rightFrame);
    line1_2->setObjectName(QStringLiteral("line1_2"));
    line1_2->setFrameShape(QFrame::HLine);
    line1_2->setFrameShadow(QFrame::Plain);
    QPalette linePalette = line1_2->palette();
    // A plain line frame is drawn in the WindowText colour, so that is the palette entry to
    // change.
    linePalette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line1_2->setPalette(linePalette);

    searchStatusLabel = new QLabel(rightFrame);
    searchStatusLabel->setObjectName(QStringLiteral("searchStatusLabel"));
    countDownLabel = new QLabel(rightFrame);
    countDownLabel->setObjectName(QStringLiteral("countDownLabel"));
    timerLabel = new QLabel(rightFrame);
    timerLabel->setObjectName(QStringLiteral("timerLabel"));
    timerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout11 = new QHBoxLayout;
    layout11->setObjectName(QStringLiteral("layout11"));
    layout11->setContentsMargins(5, 5, 5, 5);
    layout11->setSpacing(6);
    layout11->addWidget(searchStatusLabel);
    // Both spacers can grow and shrink, which keeps the three labels left, in the middle and
    // right. The widths 290 and 340 are preferred sizes, not minimums, so they do not stop the
    // window from getting narrower.
    layout11->addItem(new QSpacerItem(290, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout11->addWidget(countDownLabel);
    layout11->addItem(new QSpacerItem(340, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout11->addWidget(timerLabel);
    rightFrameLayout = new QVBoxLayout(rightFrame);
    rightFrameLayout->setObjectName(QStringLiteral("rightFrameLayout"));
    rightFrameLayout->setContentsMargins(2, 2, 2, 2);
    rightFrameLayout->setSpacing(0);
    rightFrameLayout->addWidget(lvRanking);
    rightFrameLayout->addWidget(line1_2);
    rightFrameLayout->addLayout(layout11);

    vxCheckPositionsTaskLayout = new QVBoxLayout(central);
    vxCheckPositionsTaskLayout->setObjectName(QStringLiteral("vxCheckPositionsTaskLayout"));
    vxCheckPositionsTaskLayout->setContentsMargins(0, 0, 0, 0);
    vxCheckPositionsTaskLayout->setSpacing(0);
    // Fixed vertically, so it stays a gap of 5 pixels whatever the window's height.
    vxCheckPositionsTaskLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    vxCheckPositionsTaskLayout->addWidget(frame17);
    vxCheckPositionsTaskLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    vxCheckPositionsTaskLayout->addWidget(rightFrame);

    // The title is left empty here and set in languageChange() with the other texts.
    Toolbar = new QToolBar(QString(), this);
    addToolBar(Qt::TopToolBarArea, Toolbar);
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setContentsMargins(0, 0, 0, 0);

    // Must come after the last widget is created, since it uses the pointers without a test, and
    // before the resize, since the minimum size depends on the texts.
    languageChange();
    // Each dimension is taken separately: a minimum hint of 820 by 250 would give 820 by 311.
    resize(QSize(780, 311).expandedTo(minimumSizeHint()));
}

// Nothing to delete by hand: the widgets are children of the window or of its central widget, and
// Qt deletes them along with their layouts.
vxCheckPositionsTask::~vxCheckPositionsTask() = default;

void vxCheckPositionsTask::changeEvent(QEvent *event)
{
    vxTaskWindow::changeEvent(event);
    // Other changes must not get through: setFont() in the constructor can send a font change here
    // before the labels exist.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxCheckPositionsTask::languageChange()
{
    textLabel1->setText(tr("Project Queries:"));
    rankingComboBox->setWhatsThis(
        tr("<p>Displays a list of the rankings in this project. An empty list indicates there are no rankings in "
           "this project. Use Start a Ranking to gather ranking data for reporting.</p>"));
    deleteRankingButton->setText(tr("Delete this Query"));
    deleteRankingButton->setToolTip(tr("Delete this Query"));
    deleteRankingButton->setWhatsThis(
        tr("<p>Click this button to delete the currently displayed ranking data from your project.</p>"));
    // The order of the labels is the order of the columns, so whatever fills the rows has to
    // follow it.
    lvRanking->setHeaderLabels({ tr("Search Engine"), tr("Pages Downloaded"), tr("Results Extracted"),
        tr("Total Results"), tr("Time (sec)") });
    lvRanking->setWhatsThis(tr("<p>Displays information about the data gathered for the selected project ranking "
                               "or the ranking that is in progress.</p>"));
    searchStatusLabel->setText(tr("0 of 3 searches complete"));
    searchStatusLabel->setWhatsThis(tr("<p>Displays the total number of keyword/engine combinations and how many "
                                       "are complete or have completed.</p>"));
    countDownLabel->setText(tr("(00:00:00)"));
    countDownLabel->setWhatsThis(
        tr("<p>This is an estimate on the time left to complete this project ranking.</p>"));
    timerLabel->setText(tr("00:00:00"));
    timerLabel->setWhatsThis(tr("<p>This is the total time elapsed since the ranking started.</p>"));
    Toolbar->setWindowTitle(tr("Toolbar"));
}
