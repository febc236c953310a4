#pragma once

// Installs the report designer's Custom Report dialog as the dialog the
// report builder's copy and edit commands run (vxReportBuilder::
// setCustomReportDialog): the ranking reports get their filter pages, the
// standard ones also Columns. Calling it again changes nothing.
void installReportDesigner();
