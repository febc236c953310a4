#pragma once

#include "crcategories.h"
#include "vxxmlbinding.h"

// Which domains a report covers, by domain category.
//   _NotIn:        not 0: excludes the selected categories instead of keeping only them.
//   _CategorySort: not 0: orders by the selected categories' display order.
class crDomains : public vxXmlObject<crDomains>
{
public:
    static constexpr char xmlTag[] = "crDomains";

    int _NotIn = 0;
    int _CategorySort = 0;
    ::crCategories crCategories;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_NotIn), VX_FIELD(_CategorySort), VX_FIELD(crCategories));
    }
};
