#pragma once

#include <Qt>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The look the designer's dialogs share: the font family "Verdana", the
// controls on a white borderless frame, a plain divider line in RGB 148, 147,
// 167 above the button row "Help", stretch, "OK" (default), "Cancel".

// A dialog window with a title bar and no system menu.
Qt::WindowFlags designerDialogFlags();

// The widget's font with the family "Verdana" (fontconfig substitutes it).
void setDesignerFont(QWidget *widget);

QFrame *makeBackgroundFrame(QWidget *parent);
QFrame *makeDividerLine(QWidget *parent);
// The three buttons, made with the given object names' conventional texts set
// later by languageChange(); "OK" is the default button.
QHBoxLayout *makeButtonRow(QPushButton *helpButton, QPushButton *okButton, QPushButton *cancelButton);

// Opens the help at a context id when the application has a help object.
void showDesignerHelp(int context);
