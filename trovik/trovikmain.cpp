#include "trovikmain.h"

#include <cstdio>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include "browserprofile.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "trovikfiles.h"
#include "trovikkeys.h"
#include "trovikoptions.h"
#include "troviklog.h"
#include "vxcommandline.h"
#include "vxdownloadupdate.h"
#include "vxfolders.h"
#include "vxtrovik.h"

namespace {

const char kVersion[] = "Trovik v6.0.1\n"
                        "Copyright (c) Bexmoor. All rights reserved.\n"
                        "Unauthorised copying or distribution of this program is prohibited.";

const char *const kHelp[][2] = {
    { "-engine <id>", "Used for testing an engine by id." },
    { "-keywords <keyword|\"keywords\">", "Used with -engine to supply keywords." },
    { "-id <keyword id>", "Used with -engine and -keywords to fake a keyword id for file names." },
    { "-xml <filename>", "Use to also output results in xml." },
    { "-zlib", "Forces the program to use compression with result files." },
    { "-options <filename>", "Filename where options can be found." },
    { "-results <filename>", "Filename to store results to." },
    { "-parse", "Uses cached pages from -html. No http download." },
    { "-html", "Writes out the cached pages for -parse to use." },
    { "-to_xml <engine_id>", "Converts an .edf to .xml file." },
    { "-to_edf <engine_id>", "Converts an engine's .xml to .edf file." },
    { "-log <filename>", "Forces Trovik to create a log file. Overrides any log file settings in options." },
};

bool has(const char *option)
{
    return cmdLine->hasOption(QLatin1String(option));
}

QString value(const char *option)
{
    return cmdLine->value(QLatin1String(option));
}

// Decimal; missing or not a number gives 0.
int number(const char *option)
{
    return value(option).toInt();
}

void print(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void log(const QString &message)
{
    trovikLog->write(message);
}

// A log file in the cache folder takes the place of the current log. A name
// that would leave the cache folder gives no log file.
void openLog(const QString &name)
{
    if (!isCacheFileName(name))
        return;
    vxLog *previous = trovikLog;
    trovikLog = new vxEventLog(folders->cacheFilePath(name), QString(), vxEventLog::File::Own);
    delete previous;
}

QString commandLineLogName()
{
    const QString name = value("log");
    if (!name.isEmpty())
        return name.endsWith(QLatin1String(".log")) ? name : name + QLatin1String(".log");
    if (has("id"))
        return QStringLiteral("%1.%2.log").arg(number("engine")).arg(number("id"));
    return QStringLiteral("%1.log").arg(number("engine"));
}

// Conversions write only a definition that was read: a missing or damaged
// source must not leave a "0.xml" or "0.edf" behind.
void convertToXml(int engineId)
{
    seSearchEngine engine;
    QDateTime lastModified;
    bool parsed = false;
    if (loadEngineFile(engineId, engine, lastModified, &parsed) && parsed && !engine.isDefault())
        saveEngineXml(engine);
}

void convertToEdf(int engineId)
{
    seSearchEngine engine;
    if (loadEngineXml(engineId, engine) && !engine.isDefault())
        saveEngineFile(engine);
}

// Loads "<id>.edf" of the data folder, else the one shipped beside the
// program: a fresh install has none of its own until one is downloaded. A
// file that opens but holds no definition counts as missing.
bool loadEngine(int engineId, seSearchEngine &engine, QDateTime &lastModified)
{
    const QString own = folders->engineFilePath(QStringLiteral("%1.edf").arg(engineId));
    bool logged = false;
    if (QFileInfo::exists(own)) {
        bool parsed = false;
        const bool opened = loadEngineFile(engineId, engine, lastModified, &parsed);
        if (opened && parsed)
            return true;
        logged = !opened; // loadEngineFile said so already
        engine.clear();
    }
    if (loadShippedEngineFile(engineId, engine, lastModified))
        return true;
    if (!logged)
        log(QStringLiteral("Failed opening engine definition file: %1").arg(own));
    return false;
}

// An update server that cannot be reached must not pass unnoticed: every job
// would otherwise run on a stale definition, or fail for want of one.
void warnUnreachable(const vxDownloadUpdate &update)
{
    if (update.reachedServer())
        return;
    const QString message = QStringLiteral("%1: %2").arg(QLatin1String(trovikKeys::unreachableUpdateServer),
        loggableUrl(vxDownloadUpdate::updateUrl().toString()));
    log(message);
    qWarning("%s", qUtf8Printable(message));
}

// The engine step: 0, or the exit code that ends the run.
int obtainEngine(eoSearchEngine &options, seSearchEngine &engine)
{
    QDateTime lastModified;
    if (has("engine")) {
        if (!loadEngine(number("engine"), engine, lastModified)) {
            log(QStringLiteral("The engine file is missing or incorrect id: %1.edf").arg(options._EngineID));
            return 9;
        }
        return 0;
    }

    vxDownloadUpdate update(options, engine);
    if (!loadEngine(options._EngineID, engine, lastModified)) {
        if (options._BlockUpdate != 0) {
            log(QStringLiteral("Updates are blocked and the engine file is missing: %1.edf")
                    .arg(options._EngineID));
            return 8;
        }
        if (!update.download()) {
            warnUnreachable(update);
            log(QStringLiteral("Failed downloading engine file: %1.edf").arg(options._EngineID));
            return 5;
        }
        saveEngineFile(engine);
        lastModified = QDateTime(QDate::currentDate(), QTime(0, 0));
    }

    // Once a day; a failed refresh keeps the loaded definition and the file's date.
    if (lastModified.date() != QDate::currentDate() && options._BlockUpdate == 0) {
        if (update.download(lastModified))
            saveEngineFile(engine);
        else
            warnUnreachable(update);
    }
    return 0;
}

} // namespace

QByteArray trovikVersionText()
{
    return QByteArray(kVersion);
}

QByteArray trovikHelpText()
{
    QByteArray text;
    for (const auto &entry : kHelp)
        text += QByteArray(entry[0]) + "\n\t" + entry[1] + '\n';
    return text;
}

eoSearchEngine setupTestOptions(int engineId, const QString &keywords, int keywordId)
{
    eoSearchEngine options;
    options._EngineID = engineId;
    options._Keyword = keywords;
    options._RankingKeywordID = keywordId;
    options._MaxAttempts = 3;
    options._MaxWaitHtml = 3;
    options._PageLimit = 3;
    options._Timeout = 30;
    options._SendRedirects = 1;
    options._MaxRedirectsHttp = 12;
    options._MaxRedirectsHtml = 5;
    options._BlockUpdate = 1;
    options._DelayMin = 0;
    options._DelayMax = 0;
    options._KeywordDelay = 0;
    options._SendPages = 0;
    options._GetImages = 0;
    options._GetLinks = 0;
    options._LogActivity = 0;
    return options;
}

int runTrovik()
{
    seSearchEngine engine;
    eoSearchEngine options;
    reSearchEngine results;

    if (has("version")) {
        print(trovikVersionText());
        return 0;
    }
    if (has("help")) {
        print(trovikHelpText());
        return 0;
    }
    if (has("log"))
        openLog(commandLineLogName());
    if (has("to_xml"))
        convertToXml(number("to_xml"));
    if (has("to_edf"))
        convertToEdf(number("to_edf"));

    const bool compressed = has("zlib");
    if (has("engine") && has("keywords")) {
        options = setupTestOptions(number("engine"), value("keywords"), has("id") ? number("id") : 0);
    } else {
        if (!has("results"))
            return 1;
        if (!has("options"))
            return 2;
        if (!loadOptionsFile(value("options"), options, compressed))
            return 3;
        setJobFolder(value("options"));
    }

    if (options._LogActivity != 0)
        openLog(jobFileName(QStringLiteral("%1.%2.log").arg(options._EngineID).arg(options._RankingKeywordID)));

    if (options._EngineID < 1) {
        log(QStringLiteral("Incorrect engine id: %1").arg(options._EngineID));
        return 4;
    }
    clampOptions(options);

    if (const int code = obtainEngine(options, engine))
        return code;

    setupBrowser(options, engine);

    vxTrovik driver(&engine, &options, &results);
    driver.run();
    // A failed fetch must never be stored as a ranking that found nothing,
    // nor the pages before it as the whole ranking.
    const bool noPage = driver.fetchFailed();
    if (noPage)
        log(QStringLiteral("No result page could be fetched"));

    if (has("results") && !saveResultsFile(value("results"), results, compressed)) {
        log(QStringLiteral("Failed writing results: %1").arg(value("results")));
        return 7;
    }
    if (has("xml")) {
        saveResultsCopy(
            QStringLiteral("%1.%2.xml")
                .arg(QString::number(options._EngineID), QString::number(options._RankingKeywordID)),
            results);
    }
    return noPage ? 6 : 0;
}
