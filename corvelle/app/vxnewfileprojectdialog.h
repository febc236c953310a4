#pragma once

#include "vxnewfileprojectbase.h"

// The New Project dialog as the main window runs it.
class vxNewFileProjectDialog : public vxNewFileProjectBase
{
    Q_OBJECT

public:
    using vxNewFileProjectBase::vxNewFileProjectBase;
};
