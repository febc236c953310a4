// trovik: queries one search engine for one keyword and writes what it found
// to a results file; started by corvelle once per engine and keyword.

#include <QCoreApplication>

#include "trovikmain.h"
#include "vxcommandline.h"
#include "vxfolders.h"
#include "vxhttp.h"
#include "vxsettings.h"
#include "vxversionmarker.h"

VX_EMBED_FILE_VERSION()

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The settings belong to corvelle: never moved or written from here, also
    // when damaged, so a job cannot race the main program over them.
    vxSettings::setReadOnly(true);
    // Servers with a certificate of their own (tests): the PEM file to trust.
    const QString caFile = qEnvironmentVariable("CORVELLE_CA_FILE");
    if (!caFile.isEmpty())
        vxHttp::setCaFile(caFile);
    vxFolders appFolders(vxFolders::Variant::Query);
    vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Trovik);
    return runTrovik();
}
