#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The e-mail a report is sent in; texts may hold placeholders. _Filename
// names the attachment without extension. No mail uses _BlindCarbonCopy.
class crEmail : public vxXmlObject<crEmail>
{
public:
    static constexpr char xmlTag[] = "crEmail";

    QString _SentTo;
    QString _SentFrom;
    QString _Filename;
    QString _Subject;
    QString _MessageBody;
    QString _BlindCarbonCopy;
    QString _CarbonCopy;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_SentTo), VX_FIELD(_SentFrom), VX_FIELD(_Filename), VX_FIELD(_Subject),
            VX_FIELD(_MessageBody), VX_FIELD(_BlindCarbonCopy), VX_FIELD(_CarbonCopy));
    }
};
