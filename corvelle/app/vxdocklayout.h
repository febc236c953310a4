#pragma once

#include <QString>

class QMainWindow;

// The layout of a main window's tool bars and dock windows as the text that
// the settings keep under "/app/dockWindows" (the form Qt 3 main windows
// streamed). Eleven lines, each ending with a line feed:
//   hidden captions, each followed by ","
//   floating captions, each followed by ","
//   "[caption,x,y,width,height,visible]" per floating window
//   then for the top, bottom, right and left areas in turn: the captions of
//   the area, and "[caption,offset,newLine,width,height,visible]" per window.
// Windows are found by their caption (the window title).
class vxDockLayout
{
public:
    static QString toText(const QMainWindow *window);
    // Applies the text; false, with nothing changed, when it is not in the
    // form above. Captions the window does not have are skipped.
    static bool fromText(QMainWindow *window, const QString &text);
};
