#pragma once

#include "vxemphasizebase.h"

// The class the Columns page creates.
class vxEmphasizeDialog : public vxEmphasizeBase
{
    Q_OBJECT

public:
    using vxEmphasizeBase::vxEmphasizeBase;
};
