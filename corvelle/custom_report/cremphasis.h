#pragma once

#include <QString>

#include "vxxmlbinding.h"

// One rule of the older emphasis form (see crEmphasis2 for the fields).
class crEmphasis : public vxXmlObject<crEmphasis>
{
public:
    static constexpr char xmlTag[] = "crEmphasis";

    QString _ReplaceWith;
    QString _Prepend;
    QString _Append;
    QString _RowColor;
    QString _Value;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ReplaceWith), VX_FIELD(_Prepend), VX_FIELD(_Append),
            VX_FIELD(_RowColor), VX_FIELD(_Value));
    }
};
