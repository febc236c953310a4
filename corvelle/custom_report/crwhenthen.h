#pragma once

#include <QString>

#include "vxxmlbinding.h"

// One WHEN/THEN pair of a case expression (_ThenValue is stored first).
class crWhenThen : public vxXmlObject<crWhenThen>
{
public:
    static constexpr char xmlTag[] = "crWhenThen";

    QString _ThenValue;
    QString _WhenValue;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_ThenValue), VX_FIELD(_WhenValue)); }
};
