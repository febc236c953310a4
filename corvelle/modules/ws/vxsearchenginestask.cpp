/*
 * Builds the search engine window in the same way as the keyword window: the shared helper returns
 * frames, layouts, splitter and tool bar, and the constructor fills them with a category list and
 * an engine list. The results are kept in public members for the task window that derives from it.
 * Help texts are set in languageChange, at construction and again whenever the language changes.
 */
#include "vxsearchenginestask.h"

#include <QEvent>
#include <QFrame>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "vxsearchenginelistview.h"
#include "vxsearchenginesourcelistview.h"
#include "vxwebsitetaskform.h"

vxSearchEnginesTask::vxSearchEnginesTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name.isEmpty() ? QStringLiteral("vxSearchEnginesTask") : name, flags)
{
    // The helper returns general names such as detailFrame, while the members below keep the
    // form's own, so detailFrame becomes keywordFrame here although the list shows engines.
    const vxWebsiteTaskFormParts parts = buildWebsiteTaskForm(this,
        { "vxSearchEnginesTask", "vxSearchEnginesTaskLayout", "layout19", "sourceFrame_2", "layout20",
            "keywordFrame" });
    splitter = parts.splitter;
    sourceFrame_2 = parts.sourceFrame;
    keywordFrame = parts.detailFrame;
    toolBar = parts.toolBar;
    // The frame is the parent and therefore the owner; the layout only places the list.
    lvSource = new vxSearchEngineSourceListView(sourceFrame_2, QStringLiteral("lvSource"));
    parts.sourceLayout->addWidget(lvSource);
    lvDetail = new vxSearchEngineListView(keywordFrame, QStringLiteral("lvDetail"));
    parts.detailLayout->addWidget(lvDetail);

    // Needs the lists and the tool bar to exist, so it comes after them.
    languageChange();
    resizeWebsiteTaskForm(this, QSize(675, 403));
}

vxSearchEnginesTask::~vxSearchEnginesTask() = default;

void vxSearchEnginesTask::languageChange()
{
    // The whole text is one translation key, so any edit, even to a space, loses its existing
    // translations. The icons named in it are those returned by categoryIcon, and should change
    // along with them.
    lvSource->setWhatsThis(tr(
        "<p>Displays the list of search engine categories in your project. This allows you to organize your "
        "search "
        "engines into logical groupings for ranking, reporting, and other tasks.</p>\n<table>\n<tr><td><img "
        "src=\"lib_16.png\"></td><td><b>Active Library</b> contains the list of search engines that are "
        "available. This "
        "list depends on the Engine Packs that you have.</td><tr><td><img "
        "src=\"lib_16.png\"></td><td><b>Inactive "
        "Library</b> contains the list of search engines that are no longer available. These engines are "
        "kept in the "
        "Inactive Library to make continued reporting on them possible.</td><tr><td><img "
        "src=\"libnormal_16.png\"></td>"
        "<td><b>User categories</b> share search engines from the Active and Inactive Library and are used "
        "to create "
        "unique engine selections for ranking, reporting, and other tasks.</tr>\n</table>"));
    lvDetail->setWhatsThis(tr("<p>Displays the list of search engines for the active category. This allows "
                              "you to manage your search "
                              "engines for ranking, reporting, and other tasks.</p>"));
    toolBar->setWindowTitle(tr("Toolbar"));
}

void vxSearchEnginesTask::changeEvent(QEvent *event)
{
    // Other events go straight to the base class, which also receives this one afterwards.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    vxTaskWindow::changeEvent(event);
}
