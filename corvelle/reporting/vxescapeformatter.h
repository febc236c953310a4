#pragma once

#include "re_printer_formatter.h"

// The rich-text formatter of a report without emphasis rules: every text of
// the tree is data, escaped for HTML (vxHtmlEscape());
// second-level group headings are bold when the printer prints two heading
// levels.
class vxEscapeFormatter : public rePrinterFormatter
{
public:
    QString heading_text(reGroup *group) override;
    QString subheading_text(reGroup *group) override;
    bool subheading_bold(reGroup *group) override;
    QString group_text(reGroup *group) override;
    QString cell_text(reDetail *detail, int index) override;
};
