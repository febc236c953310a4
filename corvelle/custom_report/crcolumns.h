#pragma once

#include "crcolumn.h"
#include "vxxmlbinding.h"

// The columns of a report, left to right. _EmphasizeImported is 1 once the
// older emphasis rules of every column were copied into crEmphasize2.
class crColumns : public vxXmlVector<crColumns, crColumn>
{
public:
    static constexpr char xmlTag[] = "crColumns";

    int _EmphasizeImported = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_EmphasizeImported)); }
};
