#pragma once

#include "crcsv.h"
#include "crsql.h"
#include "crxml.h"
#include "vxxmlbinding.h"

// Settings of the CSV, XML and SQL outputs.
class crExporting : public vxXmlObject<crExporting>
{
public:
    static constexpr char xmlTag[] = "crExporting";

    ::crCsv crCsv;
    ::crXml crXml;
    ::crSql crSql;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(crCsv), VX_FIELD(crXml), VX_FIELD(crSql)); }
};
