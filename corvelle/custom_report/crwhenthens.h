#pragma once

#include "crwhenthen.h"
#include "vxxmlbinding.h"

// The WHEN/THEN pairs of a case expression, in test order.
class crWhenThens : public vxXmlVector<crWhenThens, crWhenThen>
{
public:
    static constexpr char xmlTag[] = "crWhenThens";
};
