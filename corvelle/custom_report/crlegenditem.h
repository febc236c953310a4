#pragma once

#include <QString>

#include "vxxmlbinding.h"

// One legend line: a label and its value (may hold placeholders).
class crLegendItem : public vxXmlObject<crLegendItem>
{
public:
    static constexpr char xmlTag[] = "crLegendItem";

    QString _Prompt;
    QString _Content;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Prompt), VX_FIELD(_Content)); }
};
