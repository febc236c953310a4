/*
 * Groups crByList and crByCompare into one XML-bound object; xmlFields hands both to the binding,
 * in that order.
 */
#pragma once

#include "crbycompare.h"
#include "crbylist.h"
#include "vxxmlbinding.h"

// Which rankings a report covers.
class crRankings : public vxXmlObject<crRankings>
{
public:
    static constexpr char xmlTag[] = "crRankings";

    ::crByList crByList;
    ::crByCompare crByCompare;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(crByList), VX_FIELD(crByCompare)); }
};
