// Report e-mail through the outside mailer: the shown report from the Email
// Report command, and the output of a batch report.

#include "vxreportmanager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "aautooptions.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxplaceholders.h"
#include "vxpreferenceskeys.h"
#include "vxreportbuilder.h"

bool vxReportManager::checkEmailServer()
{
    return !vxPrefKeys::emailServer.value().isEmpty();
}

void vxReportManager::email() { }

void vxReportManager::emailDone() { }

int vxReportManager::batchEmail(vxReportBuilder *, int, const aOption &, const QSize &)
{
    return BatchMailFailed;
}
