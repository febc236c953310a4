// make-epk: writes an engine pack ("<name>.epk", the compressed engine
// catalogue document) from the engine definitions whose catalogue entries it
// carries: each entry is the definition's engine id with its seEngineBackup.
//
//   make-epk <output>.epk <id>.xml...
//
// It refuses a definition that does not load, an engine id of 0, an engine
// without a name and an id given twice. The pack is read back before it
// replaces the old one, which stays when anything fails.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "elenginefile.h"
#include "sesearchengine.h"

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "make-epk: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return fail("usage: make-epk <output>.epk <id>.xml...");

    elEngines engines;
    for (const QString &source : args.mid(2)) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QString("%1: %2").arg(source, file.errorString()));
        seSearchEngine definition;
        if (!definition.load(&file))
            return fail(QString("%1: not an engine definition").arg(source));
        const seEngineBackup &backup = definition.seEngineBackup;
        if (definition._EngineID == 0)
            return fail(QString("%1: no _EngineID").arg(source));
        if (backup._Name.isEmpty())
            return fail(QString("%1: the seEngineBackup has no _Name").arg(source));
        if (engines.count(definition._EngineID))
            return fail(QString("%1: engine %2 is given twice").arg(source).arg(definition._EngineID));

        elEngine engine;
        engine._DateCreated = backup._DateCreated;
        engine._EngineID = definition._EngineID;
        engine._EngineType = backup._EngineType;
        engine._EngineSet = backup._EngineSet;
        engine._DateInactive = backup._DateInactive;
        engine._Locale = backup._Locale;
        engine._Name = backup._Name;
        engine._Notes = backup._Notes;
        engine._ShortName = backup._ShortName;
        engine._AddUrl = backup._AddUrl;
        engine._HomeUrl = backup._HomeUrl;
        engines.emplace(engine._EngineID, engine);
    }

    const QByteArray pack = engines.toCompressed();
    elEngines check;
    QString error;
    if (!check.readPack(pack, &error) || check != engines)
        return fail(QString("the pack does not read back: %1").arg(error));
    if (!elEngineFile::savePack(args.at(1), pack, &error))
        return fail(QString("%1: %2").arg(args.at(1), error));
    return 0;
}
