#pragma once

#include "vxsettingkey.h"

// The report size check's preferences: the estimated record count above which
// a report asks before it runs, per layout; 0 switches the check off.
namespace vxReportKeys {
inline const vxSettingKey<int> crosstabThreshold { "/pref", "/reports/threshold/xtab", 125000 };
inline const vxSettingKey<int> columnarThreshold { "/pref", "/reports/threshold/columnar", 5000 };
} // namespace vxReportKeys
