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
// fallback (an empty fallback keeps the layout's sizes). Unless the applied
// text is the user's own (storedByUser), the first time the splitter is on
// screen its first pane is widened to firstPaneWidth() (when given), within
// half the splitter, and so again after each refitFirstPane() until the user
// drags the handle. The splitter notes from then on whether the user
// dragged its handle.
void restoreSplitterSizes(QSplitter *splitter, const QString &stored, const QString &fallback,
    std::function<int()> firstPaneWidth = {}, bool storedByUser = true);
// The same for a splitter kept under key, its default the fallback; the
// text is the user's own when storeSplitterSizes() wrote it.
void restoreSplitterSizes(
    QSplitter *splitter, const vxSettingKey<QString> &key, std::function<int()> firstPaneWidth = {});
// The content of the first pane grew (rows added, a text changed): where the
// program fits the pane, it is widened again once the event loop runs.
void refitFirstPane(QSplitter *splitter);
// The text to store for a splitter restored so: null unless the user
// dragged its handle, as its sizes are otherwise the program's (fitted to
// what it showed this time) and the stored text stays.
QString splitterTextToStore(const QSplitter *splitter);
// Stores that text under key, noted as the user's; false when there is
// nothing to store.
bool storeSplitterSizes(const QSplitter *splitter, const vxSettingKey<QString> &key, QSettings &settings);
// The width the splitter's first pane needs for list, inside it, to show
// content pixels across, also with its vertical scroll bar shown.
int firstPaneWidthFor(const QSplitter *splitter, const QAbstractItemView *list, int content);
// Widens the splitter's first pane to wanted pixels, within half the
// splitter and what the second pane can give; it never narrows it.
void widenFirstPane(QSplitter *splitter, int wanted);
