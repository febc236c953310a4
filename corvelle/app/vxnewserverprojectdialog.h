#pragma once

#include "vxnewserverprojectbase.h"

// The New Server-based Project dialog; with the caption "Open Server-based
// Project" it is the Open Server-based Project dialog.
class vxNewServerProjectDialog : public vxNewServerProjectBase
{
    Q_OBJECT

public:
    using vxNewServerProjectBase::vxNewServerProjectBase;
};
