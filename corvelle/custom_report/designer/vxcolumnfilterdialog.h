#pragma once

#include "vxcolumnfilterbase.h"

// The class the Columns page creates.
class vxColumnFilterDialog : public vxColumnFilterBase
{
    Q_OBJECT

public:
    using vxColumnFilterBase::vxColumnFilterBase;
};
