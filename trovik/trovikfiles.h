#pragma once

#include <QDateTime>
#include <QString>

class eoSearchEngine;
class reSearchEngine;
class seSearchEngine;

// The query program's files: the options file and the results file in the
// cache folder, the engine definitions "%1.edf" and "%1.xml" in the engines
// folder. Failures are logged with the full path to trovikLog.

// Options and results names are names inside the cache folder (sub-folders
// allowed): an absolute name or one with a ".." component is refused.
bool isCacheFileName(const QString &fileName);

// What a job writes besides its results (activity log, cached pages) goes
// into the folder of its options file, so that jobs of two processes that
// happen to share engine and keyword ids never write into one file.
void setJobFolder(const QString &optionsFileName);
QString jobFileName(const QString &name);

// Clears the options, reads the file (compressed form or plain) and deletes
// it, parsed or not. False only when the file could not be opened.
bool loadOptionsFile(const QString &fileName, eoSearchEngine &options, bool compressed);

// Clears the definition and reads "<id>.edf"; lastModified is set only when
// the file was opened. True when the file was opened, whether or not its
// content parsed; parsed (when given) tells whether it held a definition.
bool loadEngineFile(int engineId, seSearchEngine &engine, QDateTime &lastModified, bool *parsed = nullptr);
// "<id>.edf" as shipped with the program, in the "engines" folder beside it.
QString shippedEngineFilePath(int engineId);
// Clears the definition and reads the shipped "<id>.edf"; lastModified is
// set when the file was opened. True when it held a definition. Logs
// nothing: most engines are not shipped.
bool loadShippedEngineFile(int engineId, seSearchEngine &engine, QDateTime &lastModified);
// Clears the definition and reads "<id>.xml". True when the file was opened
// and held a definition.
bool loadEngineXml(int engineId, seSearchEngine &engine);

// Fills the definition from the compressed form. False, leaving it as it was,
// when the bytes do not uncompress, do not parse or are no seSearchEngine.
bool engineFromCompressed(const QByteArray &bytes, seSearchEngine &engine);

// Write under the definition's own _EngineID. The old file is replaced only
// by a complete new one.
bool saveEngineFile(const seSearchEngine &engine);
void saveEngineXml(const seSearchEngine &engine);

// Plain (XML declaration line, then the text) or compressed. False when the
// file could not be written; an old file then stays as it was.
bool saveResultsFile(const QString &fileName, const reSearchEngine &results, bool compressed);
// The plain copy a run leaves beside its results; one that could not be
// written is only said in the log.
void saveResultsCopy(const QString &fileName, const reSearchEngine &results);
