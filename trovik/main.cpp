// trovik: queries one search engine for one keyword and writes what it found
// to a results file; started by corvelle once per engine and keyword.

#include <csignal>

#include <QCoreApplication>

#include "trovikfiles.h"
#include "troviklog.h"
#include "trovikmain.h"
#include "vxcommandline.h"
#include "vxfolders.h"
#include "vxhttp.h"
#include "vxsettings.h"
#include "vxversionmarker.h"

VX_EMBED_FILE_VERSION()

int main(int argc, char *argv[])
{
    // Past the file size limit a write fails with EFBIG and takes the path
    // every failed write takes, instead of the system ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    // The settings belong to corvelle: never moved or written from here, also
    // when damaged, so a job cannot race the main program over them.
    vxSettings::setReadOnly(true);
    // They are read from a bounded copy in the job's folder (the main
    // program's own folder for its run), gone as soon as it is read; a file
    // that is not read is said in the log.
    vxSettings::setPrivateCopyPlace(
        [] { return folders ? folders->cacheFilePath(jobFileName(QString())) : QString(); });
    vxSettings::setNotReadHandler([](const QString &why) { trovikLog->write(why); });
    // Servers with a certificate of their own (tests): the PEM file to trust.
    const QString caFile = qEnvironmentVariable("CORVELLE_CA_FILE");
    if (!caFile.isEmpty())
        vxHttp::setCaFile(caFile);
    vxFolders appFolders(vxFolders::Variant::Query);
    vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Trovik);
    return runTrovik();
}
