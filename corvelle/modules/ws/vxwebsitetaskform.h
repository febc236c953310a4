#pragma once

#include <QSize>

class QFrame;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class vxTaskWindow;

// The layout the keyword, search engine and domain task forms share: a
// spacer and a splitter with the category frame on the left and the detail
// frame on the right, under a tool bar. Each form puts its own lists into
// the two frames. The names are the forms' object names.
struct vxWebsiteTaskFormNames
{
    const char *form;
    const char *centralLayout;
    const char *leftPane;
    const char *sourceFrame;
    const char *rightPane;
    const char *detailFrame;
};

struct vxWebsiteTaskFormParts
{
    QSplitter *splitter = nullptr;
    QFrame *sourceFrame = nullptr;
    QVBoxLayout *sourceLayout = nullptr;
    QFrame *detailFrame = nullptr;
    QVBoxLayout *detailLayout = nullptr;
    QToolBar *toolBar = nullptr;
};

// Builds the layout into form (font family Verdana, a status bar, the
// central widget, the tool bar docked on top and not movable).
vxWebsiteTaskFormParts buildWebsiteTaskForm(vxTaskWindow *form, const vxWebsiteTaskFormNames &names);
// The last step of a form's constructor: the larger of the minimum size hint
// and the designed size, in each direction.
void resizeWebsiteTaskForm(vxTaskWindow *form, const QSize &designed);
