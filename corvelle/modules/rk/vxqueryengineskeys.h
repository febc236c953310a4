#pragma once

#include "vxsettingkey.h"

// Settings of the Query Engines task.
namespace vxQueryEnginesKeys {
// Widths of the query list's columns, in column order, joined by ",".
inline const vxSettingKey<QString> detailColumns { "/geometry", "/rk/check_pos/detail/",
    QStringLiteral("325,122,114,110,151") };
} // namespace vxQueryEnginesKeys
