#pragma once

#include "vxsettingkey.h"

// Settings of the custom report designer.
namespace vxDesignerKeys {
// The widths of the Columns page's list columns, joined with ",".
inline const vxSettingKey<QString> columnWidths { "/geometry", "/rk/reports/columns/",
    QStringLiteral("144,115,106,140,29,29,29,29") };
// The folder of the last custom report file whose emphasis rules were
// imported; empty: the documents folder.
inline const vxSettingKey<QString> emphasisImportFolder { "/mru", "/rk/reports/emphasis_import/", QString() };
} // namespace vxDesignerKeys
