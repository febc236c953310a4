#pragma once

#include <QString>

#include "vxxmlbinding.h"

// One condition on a field's value. _Type picks the test and its operand
// fields; the other operand fields keep whatever they hold.
//   _Type: 0 equal to (_EqualTo, case-sensitive), 1 less than (_LessThan),
//          2 greater than (_GreaterThan), 3 in (_InSet: values joined by ","),
//          4 between (_BetweenX and _BetweenY), 5 like (_Like: "_" one
//          character, "%" any run; ignores case); any other value: always true.
//   _Not:  not 0 negates the test.
//   _Ored: not 0 joins it to the condition before with OR instead of AND
//          (ignored on the first condition).
class crCondition : public vxXmlObject<crCondition>
{
public:
    static constexpr char xmlTag[] = "crCondition";

    QString _BetweenY;
    int _Ored = 0;
    QString _LessThan;
    QString _Like;
    QString _EqualTo;
    int _Type = 0;
    QString _InSet;
    QString _GreaterThan;
    int _Not = 0;
    QString _BetweenX;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_BetweenY), VX_FIELD(_Ored), VX_FIELD(_LessThan), VX_FIELD(_Like),
            VX_FIELD(_EqualTo), VX_FIELD(_Type), VX_FIELD(_InSet), VX_FIELD(_GreaterThan), VX_FIELD(_Not),
            VX_FIELD(_BetweenX));
    }
};
