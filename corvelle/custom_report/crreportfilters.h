#pragma once

#include "crdomains.h"
#include "crengines.h"
#include "crkeywords.h"
#include "crrankings.h"
#include "crresultset.h"
#include "vxxmlbinding.h"

// The report filters: which rankings, domains, keywords, engines and
// result types a report covers. Stored as the text of column rf.
class crReportFilters : public vxXmlDocument<crReportFilters>
{
public:
    static constexpr char xmlTag[] = "crReportFilters";

    ::crRankings crRankings;
    ::crDomains crDomains;
    ::crKeywords crKeywords;
    ::crEngines crEngines;
    ::crResultSet crResultSet;

    static auto xmlFields()
    {
        return vxXml::fields(VX_FIELD(crRankings), VX_FIELD(crDomains), VX_FIELD(crKeywords),
            VX_FIELD(crEngines), VX_FIELD(crResultSet));
    }
};
