/*
 * Builds the bare form of the domain task: a shared helper creates the frames, splitter and tool
 * bar, and the constructor places a category list and a domain list in them. The widgets are kept
 * in members for the derived task window, which connects them. Help texts are set in
 * languageChange, which runs once at construction and again whenever the language changes.
 */
#include "vxurlstask.h"

#include <QEvent>
#include <QFrame>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "vxurllistview.h"
#include "vxurlsourcelistview.h"
#include "vxwebsitetaskform.h"

vxUrlsTask::vxUrlsTask(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxTaskWindow(parent, name.isEmpty() ? QStringLiteral("vxUrlsTask") : name, flags)
{
    // The helper's result is a local bundle of pointers, so those needed later are copied into
    // members.
    const vxWebsiteTaskFormParts parts = buildWebsiteTaskForm(
        this, { "vxUrlsTask", "vxUrlsTaskLayout", "layout5", "sourceFrame", "layout7", "urlFrame" });
    splitter = parts.splitter;
    sourceFrame = parts.sourceFrame;
    urlFrame = parts.detailFrame;
    toolBar = parts.toolBar;
    // The parent frame owns the list and deletes it, so the destructor has nothing to release.
    lvSource = new vxUrlSourceListView(sourceFrame, QStringLiteral("lvSource"));
    parts.sourceLayout->addWidget(lvSource);
    lvDetail = new vxUrlListView(urlFrame, QStringLiteral("lvDetail"));
    parts.detailLayout->addWidget(lvDetail);

    QSizePolicy sourcePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    sourcePolicy.setVerticalStretch(2);
    lvSource->setSizePolicy(sourcePolicy);
    QSizePolicy detailPolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    detailPolicy.setVerticalStretch(4);
    lvDetail->setSizePolicy(detailPolicy);

    // Both lists and the tool bar must exist by now, since languageChange dereferences them.
    // Although it is virtual, a call from the constructor runs this class's version, not an
    // override.
    languageChange();
    resizeWebsiteTaskForm(this, QSize(602, 334));
}

vxUrlsTask::~vxUrlsTask() = default;

void vxUrlsTask::languageChange()
{
    lvSource->setWhatsThis(tr("<p>Displays the list of domain name categories in your project. This allows "
                              "you to organize your domain "
                              "names into logical groupings for reporting and other "
                              "tasks.</p>\n<table>\n<tr><td><img src=\"lib_16.png\"></td>"
                              "<td><b>Library</b> always contains every domain entered.</tr><tr><td><img "
                              "src=\"smart_16.png\"></td><td><b>Main "
                              "Domain</b> contains the project domain indicated by the star (<img "
                              "src=\"bookmark.png\">).</tr>\n<tr><td><img "
                              "src=\"libnormal_16.png\"></td><td><b>User categories</b> share domains from "
                              "the Library.</tr>\n</table>"));
    lvDetail->setWhatsThis(tr(
        "<p>Displays the list of domain names for the active category. This allows you to manage your domain "
        "names for reporting and other tasks.</p>\n<table>\n<tr><td><img "
        "src=\"bookmark.png\"></td><td>Indicates the "
        "<b>Project Domain</b> and is always the main domain for the project.</td></tr>\n</table>"));
    toolBar->setWindowTitle(QString());
}

void vxUrlsTask::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed; without the call the help
    // texts would stay in the old language. The base still receives every event.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    vxTaskWindow::changeEvent(event);
}
