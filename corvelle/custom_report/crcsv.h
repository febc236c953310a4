#pragma once

#include <QString>

#include "vxxmlbinding.h"

// CSV output settings. _RowSep and _Sep are stored escaped: the pairs \r,
// \n and \t stand for CR, LF and tab. _ShowHeader not 0: a heading row first.
class crCsv : public vxXmlObject<crCsv>
{
public:
    static constexpr char xmlTag[] = "crCsv";

    QString _RowSep;
    QString _Sep;
    int _ShowHeader = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_RowSep), VX_FIELD(_Sep), VX_FIELD(_ShowHeader));
    }
};
