/*
 * Turns a report kind and id into a report builder that is set up for use. Both public methods go
 * through make(), so knows() accepts exactly the pairs create() can build, and a report added
 * there is known to both at once.
 */
#include "vxrankingreportfactory.h"

#include <memory>

#include "vxarticlesummaryreport.h"
#include "vxbestpositionsreport.h"
#include "vxcompetitorsummaryreport.h"
#include "vxindexedpagesreport.h"
#include "vxkeywordcompetitionreport.h"
#include "vxpositionchangereport.h"
#include "vxpositionsummaryreport.h"
#include "vxsearchenginesummaryreport.h"
#include "vxsponsoredlistingsreport.h"
#include "vxspellingsuggestionsreport.h"
#include "vxtoppagesreport.h"
#include "vxtoppositionsreport.h"

namespace {

// The bare report object of a kind and id, or null.
vxReportBuilder *make(int kind, int id)
{
    vxReportBuilder *report = nullptr;
    // Kind 1 has the ids 1, 2 and 4 to 12, and kind 2 has only 100. Any other pair, such as kind 1
    // with id 3, leaves the pointer null.
    if (kind == 1) {
        switch (id) {
        case 1:
            report = new vxPositionSummaryReport;
            break;
        case 2:
            report = new vxBestPositionsReport;
            break;
        case 4:
            report = new vxTopPositionsReport;
            break;
        case 5:
            report = new vxTopPagesReport;
            break;
        case 6:
            report = new vxIndexedPagesReport;
            break;
        case 7:
            report = new vxCompetitorSummaryReport;
            break;
        case 8:
            report = new vxKeywordCompetitionReport;
            break;
        case 9:
            report = new vxSpellingSuggestionsReport;
            break;
        case 10:
            report = new vxSearchEngineSummaryReport;
            break;
        case 11:
            report = new vxSponsoredListingsReport;
            break;
        case 12:
            report = new vxPositionChangeReport;
            break;
        default:
            break;
        }
    } else if (kind == 2 && id == 100) {
        report = new vxArticleSummaryReport;
    }
    return report;
}

} // namespace

bool vxRankingReportFactory::knows(int kind, int id) const
{
    // A report is really constructed for the test, and the unique_ptr deletes it at once.
    return std::unique_ptr<vxReportBuilder>(make(kind, id)) != nullptr;
}

vxReportBuilder *vxRankingReportFactory::create(int kind, int id) const
{
    vxReportBuilder *report = make(kind, id);
    if (report) {
        // The order matters: the defaults are stored after initialize() and before prepare().
        report->initialize();
        // What the stock report is made of is what its copies restore.
        report->storeDefaults();
        report->prepare();
    }
    // The factory keeps no hold on the report it returns.
    return report;
}
