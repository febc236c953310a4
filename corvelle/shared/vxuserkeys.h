#pragma once

#include "vxsettingkey.h"

// The user's details, as the placeholders "[[company]]", "[[first_name]]",
// "[[last_name]]", "[[contact]]" and "[[email]]" read them. The first name,
// last name and e-mail address are the keys the support form sends.
namespace vxUserKeys {
inline const vxSettingKey<QString> company { "/pref", "/user/company/", QString() };
inline const vxSettingKey<QString> firstName { "/pref", "/user/firstName/", QString() };
inline const vxSettingKey<QString> lastName { "/pref", "/user/lastName/", QString() };
inline const vxSettingKey<QString> email { "/pref", "/user/email/", QString() };
} // namespace vxUserKeys
