#pragma once

#include "vxsettingkey.h"

// How projects are shown in the recent-project menus and the placeholder
// "[[connection]]"; read on every use so a change shows at once.
namespace vxProjectKeys {
// 0 base name, 1 path as stored, 2 absolute path, anything else nothing.
inline const vxSettingKey<int> fileDisplay{"/mru", "/file/display", 0};
// %1 database, %2 driver's short name.
inline const vxSettingKey<QString> serverDisplayShort{"/mru", "/server/displayShort", QStringLiteral("%1 (%2)")};
// %1 database, %2 host, %3 driver's short name.
inline const vxSettingKey<QString> serverDisplayLong{"/mru", "/server/displayLong", QStringLiteral("%1 (%2 - %3)")};
} // namespace vxProjectKeys
