#pragma once

#include "vxsettingkey.h"

// Window settings of the Run Reports task: the splitters in the text form "[a,b]".
namespace vxRankingReportsKeys {
// The report list and notes beside the report.
inline const vxSettingKey<QString> splitter { "/geometry", "/rk/reports/splitter/", QStringLiteral("[198,648]") };
// The report list above the notes.
inline const vxSettingKey<QString> noteSplitter {
    "/geometry", "/rk/reports/noteSplitter/", QStringLiteral("[164,116]")
};
} // namespace vxRankingReportsKeys
