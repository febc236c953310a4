#pragma once

#include "vxsettingkey.h"

// Settings of the recent-project lists. The entries themselves are numbered
// keys ("/file/project0", "/server/project3" ...) that vxMRUManager reads and
// writes; the display keys are in vxprojectkeys.h.
namespace vxMRUKeys {
// Longest a list gets; 16 and above count as 16.
inline const vxSettingKey<int> max { "/mru", "/max", 6 };
// Kind of the project opened or created last: "file", "server", "memory" or empty.
inline const vxSettingKey<QString> last { "/mru", "/last", QString() };
// Folder of the file project created last; the New Project dialog starts there.
inline const vxSettingKey<QString> projectFolder { "/mru", "/app/project/", QString() };
} // namespace vxMRUKeys
