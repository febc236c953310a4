#pragma once

#include <vector>

#include "vxmainwindow.h"

// The two modules of the main window in their order: Website Ranking (1000),
// then Project Tools (2000). Start-up hands them to setModuleFactories.
std::vector<vxMainWindow::ModuleFactory> defaultModuleFactories();
