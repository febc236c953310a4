#pragma once

#include <QString>

#include "cremphasis.h"
#include "vxxmlbinding.h"

// The older emphasis form of a column: rules keyed by the value they are
// for (keys in UTF-16 order, each once), then the same column-wide fields as
// crEmphasize2. Kept so that older definitions still read; reports apply
// crEmphasize2 only.
class crEmphasize : public vxXmlMap<crEmphasize, QString, crEmphasis>
{
public:
    static constexpr char xmlTag[] = "crEmphasize";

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
