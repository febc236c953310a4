#pragma once

#include "vxsettingkey.h"

// Column widths of the website detail lists, in column order, joined by ",".
namespace vxWebsiteListKeys {
inline const vxSettingKey<QString> keywordColumns { "/geometry", "/ws/keywords/detail/",
    QStringLiteral("538,84") };
inline const vxSettingKey<QString> engineColumns { "/geometry", "/ws/se/detail/",
    QStringLiteral("207,112,77,85,141") };
inline const vxSettingKey<QString> domainColumns { "/geometry", "/ws/urls/detail/",
    QStringLiteral("538,84") };
} // namespace vxWebsiteListKeys
