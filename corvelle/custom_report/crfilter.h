#pragma once

#include "crcondition.h"
#include "vxxmlbinding.h"

// The conditions on a field, combined left to right by AND or, where a
// condition's _Ored is set, OR (one parenthesised group). Empty: no condition.
class crFilter : public vxXmlVector<crFilter, crCondition>
{
public:
    static constexpr char xmlTag[] = "crFilter";
};
