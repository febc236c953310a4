#pragma once

#include "vxlegendbase.h"

// The class the Report page creates.
class vxLegendEditorDialog : public vxLegendBase
{
    Q_OBJECT

public:
    using vxLegendBase::vxLegendBase;
};
