#pragma once

#include "vxemailbase.h"

// The class the openers create.
class vxEmailDialog : public vxEmailBase
{
    Q_OBJECT

public:
    using vxEmailBase::vxEmailBase;
};
