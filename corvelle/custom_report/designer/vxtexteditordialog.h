#pragma once

#include "vxtexteditorbase.h"

// The class the Report page creates, once for the header and once for the footer.
class vxTextEditorDialog : public vxTextEditorBase
{
    Q_OBJECT

public:
    using vxTextEditorBase::vxTextEditorBase;
};
