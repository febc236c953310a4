#pragma once

#include <QString>

#include "vxxmlbinding.h"

// The notes of a report (may hold placeholders).
//   _Position: 0 not in the report, 1 at the top, 2 at the bottom, 3 both.
class crNotes : public vxXmlObject<crNotes>
{
public:
    static constexpr char xmlTag[] = "crNotes";

    int _Position = 0;
    QString _Text;

    static auto xmlFields() { return vxXml::fields(VX_FIELD(_Position), VX_FIELD(_Text)); }
};
