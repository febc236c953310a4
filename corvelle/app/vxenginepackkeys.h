#pragma once

#include "vxsettingkey.h"

// Settings of the engine packs (whether they are refreshed at start-up is
// vxPrefKeys::checkEnginePacks; where from is the update host of the query
// program's settings, "/app/updateHost/").
namespace vxEnginePackKeys {
// Also install the offline demo engine's pack (demo.epk) from the program
// folder, so the demo engine joins the catalogue. Off for every ordinary user.
inline const vxSettingKey<bool> demoEnginePack { "/pref", "/app/demoEnginePack/", false };
} // namespace vxEnginePackKeys
