#pragma once

#include "vxsettingkey.h"

// Settings the query program reads.
namespace trovikKeys {
// Where engine definitions are downloaded from: a host, or a scheme, host and
// port ("https://127.0.0.1:8443"); without a scheme plain HTTP. The default
// is a reserved name that reaches nothing.
inline const vxSettingKey<QString> updateHost { "/pref", "/app/updateHost/",
    QStringLiteral("http://update.corvelle.example") };
} // namespace trovikKeys

namespace trovikKeys {
// The start of the line the query program writes to standard error when the
// update server gave no answer at all; the main program tells a job's failure
// by it.
inline constexpr char unreachableUpdateServer[] = "Engine update server not reachable";
} // namespace trovikKeys
