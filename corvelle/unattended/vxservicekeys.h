#pragma once

#include <QString>

#include "vxsettingkey.h"

// Where the service notice goes: a mail sent once per service run when an
// engine gave no results at all. Both are outside addresses the user sets;
// there is none built in, and without recipients no notice is sent.
namespace vxServiceKeys {
inline const vxSettingKey<QString> noticeFrom { "/pref", "/service/noticeFrom/", QString() };
// Recipients, separated by "; ".
inline const vxSettingKey<QString> noticeTo { "/pref", "/service/noticeTo/", QString() };
} // namespace vxServiceKeys
