#pragma once

#include <QString>

class QSplitter;

// A splitter's sizes in the text form Qt 3 streamed, as the "/geometry"
// settings keep them: "[261,583]", a hidden pane written as "H".
QString splitterText(const QSplitter *splitter);
// Applies a text of that form; anything else changes nothing and gives false.
bool applySplitterText(QSplitter *splitter, const QString &text);
