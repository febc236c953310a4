#pragma once

#include <QString>

class QDialog;
class QFrame;
class QPushButton;

// The parts every small designer dialog is made of, laid out top to bottom:
// the white backgroundFrame (which takes any room gained), the dividerLine
// and the button row Help, stretch, OK (default), Cancel. OK accepts and
// Cancel rejects; the dialog connects Help itself. The dialog's own controls
// go into the frame.
struct vxDesignerFrame
{
    QFrame *backgroundFrame;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;
};

// Also names the dialog (name, or fallback when name is empty), makes it
// modal and sets its font family.
vxDesignerFrame buildDesignerFrame(QDialog *dialog, const QString &name, const char *fallback);
