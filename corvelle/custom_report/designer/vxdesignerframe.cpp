/*
 * Assembles the common shell of a small dialog from the look helpers: names it, sets its font,
 * creates its parts and lays them out.
 */
#include "vxdesignerframe.h"

#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "vxdesignerlook.h"

// The dialog owns all the widgets, so the returned pointers are good only while it lives. Call it
// once per dialog, since a widget takes only one top-level layout. The buttons get no text here.
vxDesignerFrame buildDesignerFrame(QDialog *dialog, const QString &name, const char *fallback)
{
    dialog->setObjectName(name.isEmpty() ? QLatin1String(fallback) : name);
    dialog->setModal(true);
    setDesignerFont(dialog);

    vxDesignerFrame frame;
    frame.backgroundFrame = makeBackgroundFrame(dialog);
    frame.dividerLine = makeDividerLine(dialog);
    frame.helpButton = new QPushButton(dialog);
    frame.helpButton->setObjectName(QStringLiteral("helpButton"));
    frame.okButton = new QPushButton(dialog);
    frame.okButton->setObjectName(QStringLiteral("okButton"));
    frame.cancelButton = new QPushButton(dialog);
    frame.cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 against the default 0 of the rows below sends extra height to the frame.
    layout->addWidget(frame.backgroundFrame, 1);
    layout->addWidget(frame.dividerLine);
    layout->addLayout(makeButtonRow(frame.helpButton, frame.okButton, frame.cancelButton));

    // accept() and reject() are virtual, so a dialog that overrides them gets its own version on a
    // click.
    QObject::connect(frame.okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(frame.cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    return frame;
}
