// Imports one project file (.rkp or .gml) as File > Open does, through a main
// window with both modules, in a process of its own, so that a test can kill
// a program in the middle of an import. The outside tool's program is the
// second argument. Exits with 0 when the import succeeded.

#include <QApplication>

#include "vximportkeys.h"
#include "vxfolders.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmodulefactories.h"
#include "vxpreferenceskeys.h"
#include "vxprogress.h"

namespace {

class RunnerWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;

protected:
    void offerWelcomeDialog() override { }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    vxFolders appFolders(vxFolders::Variant::Main);
    vxPrefKeys::checkVersion.setValue(false);
    vxPrefKeys::checkEnginePacks.setValue(false);
    vxImportKeys::gbpProgram.setValue(arguments.at(2));
    vxMessageBox::setResponder([](const vxMessageRequest &request) { return request.defaultButton; });
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    RunnerWindow window;
    const QString file = arguments.at(1);
    const bool old = file.endsWith(QLatin1String(".rkp"));
    startProgress(QStringLiteral("Importing"));
    const bool imported = old ? window.openOldVersionProject(file) : window.openGbpProject(file);
    endProgress();
    window.closeProject();
    return imported ? 0 : 1;
}
