#pragma once

#include "vxsettingkey.h"

// Settings of the category and detail lists.
namespace vxListKeys {
// Base colour of every second detail row, "red,green,blue"; empty: no colour.
inline const vxSettingKey<QString> ruleHighlight { "/colors", "/details/rule_highlight/",
    QStringLiteral("237,243,254") };
// Folder the import dialog opens in; empty: the documents folder.
inline const vxSettingKey<QString> importFolder { "/mru", "/modules/import/", QString() };
} // namespace vxListKeys
