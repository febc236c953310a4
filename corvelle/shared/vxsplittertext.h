#pragma once

#include <functional>

#include <QString>

#include "vxsettingkey.h"

class QAbstractItemView;
class QSplitter;

// A splitter's sizes in the text form Qt 3 streamed, as the "/geometry"
// settings keep them: "[261,583]", a hidden pane written as "H".
QString splitterText(const QSplitter *splitter);
// Applies a text of that form; anything else changes nothing and gives false.
bool applySplitterText(QSplitter *splitter, const QString &text);

// A splitter kept in a "/geometry" setting, restored from the stored text.
// A text that is missing, damaged, or gives a shown pane less than its
// minimum size (what a splitter never on screen used to store) gives way to
// fallback (an empty fallback keeps the layout's sizes), and the first time
// the splitter is on screen its first pane is widened to firstPaneWidth()
// (when given), within half the splitter. The splitter notes from then on
// whether it has been on screen.
void restoreSplitterSizes(QSplitter *splitter, const QString &stored, const QString &fallback,
    std::function<int()> firstPaneWidth = {});
// The same for a splitter kept under key, its default the fallback.
void restoreSplitterSizes(
    QSplitter *splitter, const vxSettingKey<QString> &key, std::function<int()> firstPaneWidth = {});
// The text to store for a splitter restored so: null while it has not been
// on screen, as its sizes are then nobody's choice (the stored text stays).
QString splitterTextToStore(const QSplitter *splitter);
// The width the splitter's first pane needs for list, inside it, to show
// content pixels across.
int firstPaneWidthFor(const QSplitter *splitter, const QAbstractItemView *list, int content);
