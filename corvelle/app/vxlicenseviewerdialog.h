#pragma once

#include "vxlicenseviewerbase.h"

// The agreement viewer the About dialog opens.
class vxLicenseViewerDialog : public vxLicenseViewerBase
{
    Q_OBJECT

public:
    using vxLicenseViewerBase::vxLicenseViewerBase;
};
