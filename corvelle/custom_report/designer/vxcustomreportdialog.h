#pragma once

#include "vxcustomreportbase.h"

// The class a report's page factory fills.
class vxCustomReportDialog : public vxCustomReportBase
{
    Q_OBJECT

public:
    using vxCustomReportBase::vxCustomReportBase;
};
