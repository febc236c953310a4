#pragma once

#include <QString>

#include "cremail.h"
#include "crexporting.h"
#include "crlayout.h"
#include "crlegend.h"
#include "crnotes.h"
#include "vxxmlbinding.h"

// Everything about a report but its data selection and columns. Stored as
// the text of column rs.
//   _Troubleshooting: not 0: the SQL query is added to the rich-text output.
//   _LimitResults:    0 all records, else the query ends with " LIMIT n".
//   _Font:            QFont text form, e.g. "Verdana,8,-1,5,50,0,0,0,0,0".
class crReportSettings : public vxXmlDocument<crReportSettings>
{
public:
    static constexpr char xmlTag[] = "crReportSettings";

    QString _Title;
    int _Troubleshooting = 0;
    QString _Footer;
    QString _Header;
    QString _SubTitle;
    QString _Name;
    int _LimitResults = 0;
    QString _Font;
    ::crNotes crNotes;
    ::crLegend crLegend;
    ::crLayout crLayout;
    ::crExporting crExporting;
    ::crEmail crEmail;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(_Title), VX_FIELD(_Troubleshooting), VX_FIELD(_Footer),
            VX_FIELD(_Header), VX_FIELD(_SubTitle), VX_FIELD(_Name), VX_FIELD(_LimitResults), VX_FIELD(_Font),
            VX_FIELD(crNotes), VX_FIELD(crLegend), VX_FIELD(crLayout), VX_FIELD(crExporting),
            VX_FIELD(crEmail));
    }
};
