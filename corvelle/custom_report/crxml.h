#pragma once

#include "vxxmlbinding.h"

// XML output settings. _UseHeaders not 0: elements named after the headings.
class crXml : public vxXmlObject<crXml>
{
public:
    static constexpr char xmlTag[] = "crXml";

    int _UseHeaders = 0;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_UseHeaders)); }
};
