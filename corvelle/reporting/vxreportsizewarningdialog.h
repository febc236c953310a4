#pragma once

#include "vxreportsizewarningbase.h"

// The report size dialog as the size check opens it.
class vxReportSizeWarningDialog : public vxReportSizeWarningBase
{
    Q_OBJECT

public:
    using vxReportSizeWarningBase::vxReportSizeWarningBase;
};
