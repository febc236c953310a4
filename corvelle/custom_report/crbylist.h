#pragma once

#include "crdaterange.h"
#include "crfield.h"
#include "crselected.h"
#include "vxxmlbinding.h"

// The selection of rankings a report uses.
//   _Use: 0 latest ranking, 1 range by date (crDateRange), 2 range by name
//         (crField's conditions), 3 specific rankings (crSelected), 4 latest
//         _RankingsToUse rankings; any other value selects like 0.
class crByList : public vxXmlObject<crByList>
{
public:
    static constexpr char xmlTag[] = "crByList";

    int _Use = 0;
    int _RankingsToUse = 0;
    ::crDateRange crDateRange;
    ::crField crField;
    ::crSelected crSelected;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Use), VX_FIELD(_RankingsToUse), VX_FIELD(crDateRange),
            VX_FIELD(crField), VX_FIELD(crSelected));
    }
};
