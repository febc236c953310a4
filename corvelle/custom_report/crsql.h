#pragma once

#include "vxxmlbinding.h"

// SQL output settings; each flag is on when not 0.
class crSql : public vxXmlObject<crSql>
{
public:
    static constexpr char xmlTag[] = "crSql";

    int _ExtendedInsert = 0;
    int _DropTable = 0;
    int _CreateTable = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ExtendedInsert), VX_FIELD(_DropTable), VX_FIELD(_CreateTable));
    }
};
