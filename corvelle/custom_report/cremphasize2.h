#pragma once

#include <QString>

#include "cremphasis2.h"
#include "vxxmlbinding.h"

// The emphasis of a column: its rules, tested first to last, then
// _Prepend/_Append put around every value, and the URL-part flags: when any
// is set a URL value shows only those parts (host, path, file name, fragment,
// query, in that order).
class crEmphasize2 : public vxXmlVector<crEmphasize2, crEmphasis2>
{
public:
    static constexpr char xmlTag[] = "crEmphasize2";

    QString _Prepend;
    int _ShowFileName = 0;
    int _ShowHost = 0;
    QString _Append;
    int _ShowFragment = 0;
    int _ShowQuery = 0;
    int _ShowPath = 0;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Prepend), VX_FIELD(_ShowFileName), VX_FIELD(_ShowHost),
            VX_FIELD(_Append), VX_FIELD(_ShowFragment), VX_FIELD(_ShowQuery), VX_FIELD(_ShowPath));
    }
};
