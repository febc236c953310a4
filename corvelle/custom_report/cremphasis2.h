#pragma once

#include <QString>

#include "vxxmlbinding.h"

// One emphasis rule. _Value is the test: an operator token followed by
// the operand ("in a,b", "> 10", "added" ...; no token: equal to).
//   _ReplaceWith:    shown instead of a matching value when not empty.
//   _Prepend/_Append: put around a matching value; may hold HTML and "[[diff]]".
//   _RowColor:       background of the whole row ("lightgreen", "#90EE90").
//   _StopProcessing: not 0: later rules are not tested after a match.
class crEmphasis2 : public vxXmlObject<crEmphasis2>
{
public:
    static constexpr char xmlTag[] = "crEmphasis2";

    QString _ReplaceWith;
    QString _Prepend;
    int _StopProcessing = 0;
    QString _Append;
    QString _RowColor;
    QString _Value;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_ReplaceWith), VX_FIELD(_Prepend), VX_FIELD(_StopProcessing),
            VX_FIELD(_Append), VX_FIELD(_RowColor), VX_FIELD(_Value));
    }
};
