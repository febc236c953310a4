#pragma once

#include "crlegenditem.h"
#include "vxxmlbinding.h"

// The legend lines shown with a rich-text report, in display order.
class crLegend : public vxXmlVector<crLegend, crLegendItem>
{
public:
    static constexpr char xmlTag[] = "crLegend";
};
