#pragma once

#include "vxwelcomebase.h"

// The Welcome dialog the main window shows (vxMainWindow::showWelcomeDialog).
class vxWelcomeDialog : public vxWelcomeBase
{
    Q_OBJECT

public:
    using vxWelcomeBase::vxWelcomeBase;
};
