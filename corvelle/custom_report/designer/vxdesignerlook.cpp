/*
 * Supplies the window flags, font, colours and button row that give the designer's dialogs one
 * look, and opens their help. The functions keep no state; the widgets they make belong to the
 * parent passed in.
 */
#include "vxdesignerlook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>

#include "vxhelp.h"

// CustomizeWindowHint switches off the default window decorations, so just the title bar named
// here is requested.
Qt::WindowFlags designerDialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

// Changes a copy of the current font, so its size and weight survive.
void setDesignerFont(QWidget *widget)
{
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Verdana"));
    widget->setFont(font);
}

QFrame *makeBackgroundFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("backgroundFrame"));
    // Without this a plain child widget lets its parent's background show through, and the white
    // Window colour below would not be painted.
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    frame->setPalette(white);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

QFrame *makeDividerLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("dividerLine"));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line->setPalette(palette);
    line->setFrameShape(QFrame::HLine);
    // A Plain line is drawn in the WindowText colour set above; a raised or sunken one would use
    // other palette roles.
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The row has no parent yet: the caller must add it to a layout, which then owns it. The expanding
// spacer keeps Help at the left and pushes OK and Cancel to the right.
QHBoxLayout *makeButtonRow(QPushButton *helpButton, QPushButton *okButton, QPushButton *cancelButton)
{
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    row->addWidget(helpButton);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    return row;
}

// Does nothing when there is no help object.
void showDesignerHelp(int context)
{
    if (helpSystem)
        helpSystem->showContext(quint32(context));
}
