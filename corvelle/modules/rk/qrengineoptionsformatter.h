#pragma once

#include "re_printer_formatter.h"

// The engine options reports' formatter: each engine's name heads its group in bold.
class qrEngineOptionsFormatter : public rePrinterFormatter
{
public:
    bool heading_bold(reGroup *group) override;
};
