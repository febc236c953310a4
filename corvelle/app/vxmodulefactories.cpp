/*
 * Builds the module factory table: each lambda creates one module for the given window, beside a
 * splash text marked, but not translated, here.
 */
#include "vxmodulefactories.h"

#include "vxranking.h"
#include "vxwebsite.h"

std::vector<vxMainWindow::ModuleFactory> defaultModuleFactories()
{
    return {
        { QT_TRANSLATE_NOOP("vxMainWindow", "Initializing Ranking Tasks module..."),
            [](vxMainWindow *window) -> ivxModule * { return new vxWebsite(window); } },
        { QT_TRANSLATE_NOOP("vxMainWindow", "Initializing Tools module..."),
            [](vxMainWindow *window) -> ivxModule * { return new vxRanking(window); } },
    };
}
