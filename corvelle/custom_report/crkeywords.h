#pragma once

#include "crcategories.h"
#include "vxxmlbinding.h"

// Which keywords a report covers, by keyword category (as crDomains).
// _UseSelection not 0: every keyword of the selected rankings, no category condition.
class crKeywords : public vxXmlObject<crKeywords>
{
public:
    static constexpr char xmlTag[] = "crKeywords";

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
