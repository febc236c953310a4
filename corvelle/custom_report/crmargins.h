#pragma once

#include "vxxmlbinding.h"

// Page margins, in the unit of the enclosing crLayout (stored "%g").
class crMargins : public vxXmlObject<crMargins>
{
public:
    static constexpr char xmlTag[] = "crMargins";

    float _Top = 0;
    float _Left = 0;
    float _Right = 0;
    float _Bottom = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Top), VX_FIELD(_Left), VX_FIELD(_Right), VX_FIELD(_Bottom));
    }
};
