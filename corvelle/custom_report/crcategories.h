#pragma once

#include "vxxmlbinding.h"

// Category ids, or inside crResultSet result type codes, ascending.
class crCategories : public vxXmlSet<crCategories, int>
{
public:
    static constexpr char xmlTag[] = "crCategories";
};
