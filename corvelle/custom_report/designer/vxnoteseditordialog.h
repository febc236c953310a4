#pragma once

#include "vxnotesbase.h"

// The class the Report page creates.
class vxNotesEditorDialog : public vxNotesBase
{
    Q_OBJECT

public:
    using vxNotesBase::vxNotesBase;
};
