#pragma once

#include <QString>

#include "crfilter.h"
#include "crwhenthens.h"
#include "vxxmlbinding.h"

// The case expression that replaces a column's value. The subject is the
// field, or the truth of crFilter's conditions when crFilter is not empty.
// _ElseValue: empty gives no ELSE part; the field's _Name means the field
// itself. A default object means no case expression.
class crCaseFunction : public vxXmlObject<crCaseFunction>
{
public:
    static constexpr char xmlTag[] = "crCaseFunction";

    QString _ElseValue;
    ::crWhenThens crWhenThens;
    ::crFilter crFilter;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ElseValue), VX_FIELD(crWhenThens), VX_FIELD(crFilter));
    }
};
