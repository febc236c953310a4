#pragma once

#include "vxaboutbase.h"

// The About dialog of the Help menu and the Welcome dialog.
class vxAboutDialog : public vxAboutBase
{
    Q_OBJECT

public:
    using vxAboutBase::vxAboutBase;
};
