#pragma once

#include <algorithm>

#include "vxsettingkey.h"

// The report size check's preferences: the estimated record count above which
// a report asks before it runs, per layout; 0 switches the check off.
namespace vxReportKeys {
inline const vxSettingKey<int> crosstabThreshold { "/pref", "/reports/threshold/xtab", 125000 };
inline const vxSettingKey<int> columnarThreshold { "/pref", "/reports/threshold/columnar", 5000 };
// Seconds an unattended report may run before it is stopped as failed.
inline const vxSettingKey<int> timeLimit { "/pref", "/reports/timeLimit/", 3600 };
inline constexpr int timeLimitMin = 1;
inline constexpr int timeLimitMax = 86400;
inline int timeLimitSeconds()
{
    return std::clamp(timeLimit.value(), timeLimitMin, timeLimitMax);
}
} // namespace vxReportKeys

// Folders the report manager's file dialogs start in; empty: the documents folder.
namespace vxReportMruKeys {
inline const vxSettingKey<QString> saveFolder { "/mru", "/rk/reports/save/", QString() };
inline const vxSettingKey<QString> importFolder { "/mru", "/rk/reports/import/", QString() };
inline const vxSettingKey<QString> exportFolder { "/mru", "/rk/reports/export/", QString() };
// Report files of the reports folders refused for their bounds, as
// "size mtime ctime device inode path" (times in nanoseconds since the
// epoch), so that a later project open skips them unread until they change
// or another file takes their place; the latest few only.
inline const vxSettingKey<QStringList> refusedFiles { "/mru", "/rk/reports/refused/", QStringList() };
} // namespace vxReportMruKeys
