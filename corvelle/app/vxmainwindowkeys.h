#pragma once

#include "vxsettingkey.h"

// Settings of the main window. The geometry keys whose defaults depend on the
// screen (x, y, width, height) are read in readSettings.
namespace vxMainWindowKeys {
inline const vxSettingKey<bool> maximized { "/geometry", "/app/maximized", false };
inline const vxSettingKey<QString> dockWindows { "/geometry", "/app/dockWindows", QString() };
// Start the cache cleaner when the program ends.
inline const vxSettingKey<bool> emptyCache { "/pref", "/app/emptyCache/", true };
// Hosts of the Help menu's web pages; a scheme may lead ("http://127.0.0.1:8080").
inline const vxSettingKey<QString> productSite { "/pref", "/app/productSite/",
    QStringLiteral("www.corvelle.com") };
inline const vxSettingKey<QString> makerSite { "/pref", "/app/makerSite/",
    QStringLiteral("www.bexmoor.com") };
} // namespace vxMainWindowKeys
