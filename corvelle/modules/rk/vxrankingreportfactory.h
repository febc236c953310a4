#pragma once

#include "vxreportingfactory.h"

// The factory of the Run Reports task: the twelve stock ranking reports.
//   kind 1: 1 Position Summary, 2 Best Positions, 4 Top Positions, 5 Top
//           Pages, 6 Indexed Pages, 7 Competitor Summary, 8 Keyword
//           Competition, 9 Spelling Suggestions, 10 Search Engine Summary,
//           11 Sponsored Listings, 12 Position Change;
//   kind 2: 100 Article Summary.
// Any other kind or id gives null.
class vxRankingReportFactory : public vxReportingFactory
{
public:
    vxReportBuilder *create(int kind, int id) const override;
    bool knows(int kind, int id) const override;
};
