#pragma once

#include "vxxmlbinding.h"

// Ranking ids (rankings.ranking_id) of the "specific rankings" selection, ascending.
class crSelected : public vxXmlSet<crSelected, int>
{
public:
    static constexpr char xmlTag[] = "crSelected";
};
