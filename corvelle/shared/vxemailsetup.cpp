/*
 * Keeps one process-wide opener that setEmailSetup() replaces and runEmailSetup() calls, answering
 * false when empty.
 */
#include "vxemailsetup.h"

namespace {

vxEmailSetup &installed()
{
    static vxEmailSetup setup;
    return setup;
}

} // namespace

void setEmailSetup(vxEmailSetup setup)
{
    installed() = std::move(setup);
}

bool runEmailSetup(QWidget *parent)
{
    return installed() ? installed()(parent) : false;
}
