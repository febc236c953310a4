#pragma once

#include "vxpreferencesbase.h"

// The Preferences dialog of the Edit menu and of the report e-mails.
class vxPreferencesDialog : public vxPreferencesBase
{
    Q_OBJECT

public:
    using vxPreferencesBase::vxPreferencesBase;
};
