#pragma once

#include "vxxmlbinding.h"

// Four numbers nothing sets or reads; kept through reading, copying and storing.
class crByCompare : public vxXmlObject<crByCompare>
{
public:
    static constexpr char xmlTag[] = "crByCompare";

    int _Second = 0;
    int _Use = 0;
    int _First = 0;
    int _Preset = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Second), VX_FIELD(_Use), VX_FIELD(_First), VX_FIELD(_Preset));
    }
};
