#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The date range of the "by date" ranking selection.
//   _Preset: 0 this week, 1 last week, 2 this month, 3 last month, 4 this
//            quarter, 5 last quarter, 6 this year, 7 last year, 8 custom range.
//   _DateFrom, _DateTo: ISO dates (yyyy-MM-dd), read with preset 8 only.
class crDateRange : public vxXmlObject<crDateRange>
{
public:
    static constexpr char xmlTag[] = "crDateRange";

    QString _DateFrom;
    QString _DateTo;
    int _Preset = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_DateFrom), VX_FIELD(_DateTo), VX_FIELD(_Preset));
    }
};
