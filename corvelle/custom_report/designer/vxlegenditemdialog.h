#pragma once

#include "vxlegenditembase.h"

// The class the legend dialog creates.
class vxLegendItemDialog : public vxLegendItemBase
{
    Q_OBJECT

public:
    using vxLegendItemBase::vxLegendItemBase;
};
