#pragma once

#include <QString>

#include "craggregate.h"
#include "crcasefunction.h"
#include "cremphasize.h"
#include "cremphasize2.h"
#include "crfield.h"
#include "vxxmlbinding.h"

// One report column.
//   _Align, _HeaderAlign: 0 default, 1 left, 2 center, 3 right.
//   _VerticalAlign:       0 default, 1 top, 2 middle, 3 bottom.
//   _Width:   pixels in rich text; 0 leaves it to the output.
//   _Format:  0 as stored, 1 number, 2 decimal number, 3 date, 4 time, 5 date and time.
//   _Hidden:  not 0: neither selected nor shown (its field's filter still applies).
//   _Name:    the heading.
//   _Standard: not 0: a standard column a stock report offers for adding; the
//             first one ends the report's own columns.
//   _Sort:    0 default, 1 ascending, 2 descending.
class crColumn : public vxXmlObject<crColumn>
{
public:
    static constexpr char xmlTag[] = "crColumn";

    int _Align = 0;
    int _Width = 0;
    int _VerticalAlign = 0;
    int _Format = 0;
    int _Hidden = 0;
    int _HeaderAlign = 0;
    QString _Name;
    int _Standard = 0;
    int _Sort = 0;
    ::crField crField;
    ::crEmphasize crEmphasize;
    ::crEmphasize2 crEmphasize2;
    ::crAggregate crAggregate;
    ::crCaseFunction crCaseFunction;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Align), VX_FIELD(_Width), VX_FIELD(_VerticalAlign), VX_FIELD(_Format),
            VX_FIELD(_Hidden), VX_FIELD(_HeaderAlign), VX_FIELD(_Name), VX_FIELD(_Standard), VX_FIELD(_Sort),
            VX_FIELD(crField), VX_FIELD(crEmphasize), VX_FIELD(crEmphasize2), VX_FIELD(crAggregate),
            VX_FIELD(crCaseFunction));
    }
};
