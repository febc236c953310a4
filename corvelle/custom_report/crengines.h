#pragma once

#include "crcategories.h"
#include "vxxmlbinding.h"

// Which search engines a report covers, by engine category (as crKeywords).
class crEngines : public vxXmlObject<crEngines>
{
public:
    static constexpr char xmlTag[] = "crEngines";

    int _NotIn = 0;
    int _CategorySort = 0;
    int _UseSelection = 0;
    ::crCategories crCategories;

    static auto xmlFields()
    {
        return vxXml::fields(
            VX_FIELD(_NotIn), VX_FIELD(_CategorySort), VX_FIELD(_UseSelection), VX_FIELD(crCategories));
    }
};
