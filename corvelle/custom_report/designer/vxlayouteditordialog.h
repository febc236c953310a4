#pragma once

#include "vxlayoutbase.h"

// The class the Report page creates.
class vxLayoutEditorDialog : public vxLayoutBase
{
    Q_OBJECT

public:
    using vxLayoutBase::vxLayoutBase;
};
