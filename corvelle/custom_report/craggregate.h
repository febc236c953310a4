#pragma once

#include <QString>

#include "crfilter.h"
#include "vxxmlbinding.h"

// The aggregate of a column. It applies when _FunctionName is not empty
// ("AVG", "COUNT", "MAX", "MIN" or "SUM") and the field's name is not "0";
// _RoundValue (with _DecimalPlaces) rounds "AVG" only. crFilter holds the
// conditions on the aggregated value (HAVING), on the column's field alias.
class crAggregate : public vxXmlObject<crAggregate>
{
public:
    static constexpr char xmlTag[] = "crAggregate";

    int _DecimalPlaces = 0;
    int _RoundValue = 0;
    QString _FunctionName;
    ::crFilter crFilter;

    static auto xmlFields()
    {
        return vxXml::fields(
            VX_FIELD(_DecimalPlaces), VX_FIELD(_RoundValue), VX_FIELD(_FunctionName), VX_FIELD(crFilter));
    }
};
