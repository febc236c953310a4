#pragma once

#include "vxsettingkey.h"

namespace vxImportKeys {
// The outside ranking tool's program. Empty: "GBPro.exe" in the tool's
// standard folder (the folders object's "Gremble Pro"), where the tool
// installs itself; a user can point it at a wrapper of their own.
inline const vxSettingKey<QString> gbpProgram { "/pref", "/import/gbpProgram/", QString() };
} // namespace vxImportKeys
