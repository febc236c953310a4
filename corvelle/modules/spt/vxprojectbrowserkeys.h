#pragma once

#include <QtGlobal>

#include "vxsettingkey.h"

// Settings of the project browser task.
namespace vxProjectBrowserKeys {
// The splitters in the text form "[a,b]": editor beside snippets, and the
// upper pane above the results.
inline const vxSettingKey<QString> splitter1 { "/geometry", "/spt/pb/splitter1/",
    QStringLiteral("[581,263]") };
inline const vxSettingKey<QString> splitter2 { "/geometry", "/spt/pb/splitter2/",
    QStringLiteral("[147,288]") };
// The folder of the last CSV file written; empty: the documents folder.
inline const vxSettingKey<QString> exportFolder { "/mru", "/spt/pb/export/", QString() };
// The most rows of a result the grid holds: a statement with more stops
// there, and Save Results... runs it again to write them all.
inline const vxSettingKey<int> maxRows { "/pref", "/spt/pb/maxRows/", 1000000 };
inline constexpr int kMaxRowsLeast = 100;
inline constexpr int kMaxRowsMost = 10000000; // about 1.3 GB of rows
inline int maxRowsHeld()
{
    return qBound(kMaxRowsLeast, maxRows.value(), kMaxRowsMost);
}
} // namespace vxProjectBrowserKeys
