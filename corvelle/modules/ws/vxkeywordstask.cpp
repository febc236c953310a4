/*
 * Builds the keyword window: a shared helper makes the frames, splitter and tool bar, and the
 * constructor puts a category list and a keyword list into them. The parts are then kept in public
 * members, through which the derived task window wires up behaviour. Help texts are set in
 * languageChange, which runs once during construction and again on each language change event.
 */
#include "vxkeywordstask.h"

#include <QEvent>
#include <QFrame>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxwebsitetaskform.h"

vxKeywordsTask::vxKeywordsTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name.isEmpty() ? QStringLiteral("vxKeywordsTask") : name, flags)
{
    const vxWebsiteTaskFormParts parts = buildWebsiteTaskForm(this,
        { "vxKeywordsTask", "vxKeywordsTaskLayout", "layout6", "sourceFrame", "layout7", "keywordFrame" });
    splitter = parts.splitter;
    sourceFrame = parts.sourceFrame;
    keywordFrame = parts.detailFrame;
    toolBar = parts.toolBar;
    // Each list is created with its frame as parent, so Qt deletes it with the frame.
    lvSource = new vxKeywordSourceListView(sourceFrame, QStringLiteral("lvSource"));
    parts.sourceLayout->addWidget(lvSource);
    lvDetail = new vxKeywordListView(keywordFrame, QStringLiteral("lvDetail"));
    parts.detailLayout->addWidget(lvDetail);

    // Must follow the creation of both lists and the tool bar, because it uses all three. Called
    // from a constructor, it runs this class's version even if a derived class overrides it.
    languageChange();
    resizeWebsiteTaskForm(this, QSize(613, 393));
}

vxKeywordsTask::~vxKeywordsTask() = default;

void vxKeywordsTask::languageChange()
{
    lvSource->setWhatsThis(tr("<p>Displays the list of keyword categories in your project. This allows you "
                              "to organize your keywords "
                              "into logical groupings for reporting and other "
                              "tasks.</p>\n<table>\n<tr><td><img src=\"lib_16.png\"></td><td><b>"
                              "Library</b> always contains every keyword entered.</td></tr>\n<tr><td><img "
                              "src=\"libnormal_16.png\"></td><td><b>"
                              "User categories</b> share keywords from the Library.</td></tr>\n</table>"));
    lvDetail->setWhatsThis(tr("<p>Displays the list of keywords for the active category. This allows you to "
                              "manage your keywords for "
                              "reporting and other tasks.</p>"));
    toolBar->setWindowTitle(QString());
}

void vxKeywordsTask::changeEvent(QEvent *event)
{
    // The texts are renewed before the base class handles the event, and every event is still
    // passed on to it.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    vxTaskWindow::changeEvent(event);
}
