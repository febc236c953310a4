#pragma once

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
} // namespace vxProjectBrowserKeys
