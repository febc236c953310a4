#pragma once

#include "vxsettingkey.h"

// Window settings of the Engine Properties task.
namespace vxEngineOptionsKeys {
// The splitter in the text form "[left,right]".
inline const vxSettingKey<QString> splitter{"/geometry", "/rk/engine_opt/splitter/", QStringLiteral("[261,583]")};
// The widths of the property editor's columns, joined with ",".
inline const vxSettingKey<QString> detail{"/geometry", "/rk/engine_opt/detail/", QStringLiteral("332,230")};
} // namespace vxEngineOptionsKeys
