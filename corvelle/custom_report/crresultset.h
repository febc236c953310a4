#pragma once

#include "crcategories.h"
#include "vxxmlbinding.h"

// Which result items a report covers, by result type: 0 natural,
// 1 directory, 2 sponsored top, 3 sponsored bottom, 4 sponsored right,
// 5 sponsored left, 7 featured. Empty: no condition.
class crResultSet : public vxXmlObject<crResultSet>
{
public:
    static constexpr char xmlTag[] = "crResultSet";

    ::crCategories crCategories;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(crCategories)); }
};
