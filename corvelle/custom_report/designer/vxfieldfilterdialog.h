#pragma once

#include "vxfieldfilterbase.h"

// The class the filter dialogs create.
class vxFieldFilterDialog : public vxFieldFilterBase
{
    Q_OBJECT

public:
    using vxFieldFilterBase::vxFieldFilterBase;
};
