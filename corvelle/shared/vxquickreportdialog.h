#pragma once

#include "vxquickreportbase.h"

// The Quick Report viewer as its callers create it.
class vxQuickReportDialog : public vxQuickReportBase
{
    Q_OBJECT

public:
    using vxQuickReportBase::vxQuickReportBase;
};
