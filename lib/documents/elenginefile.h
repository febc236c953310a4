#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "elengines.h"

// The catalogue of the whole program: `engineFile` is filled from the engine
// packs at start-up (GUI thread, before the event loop) and only read after.
//
// load/save keep the catalogue in a list file "<name>.dat" in the program
// folder (the map in Qt 3's data-stream form, compressed); errorCode is 0
// after a success, 1 after a failed load and 2 after a failed save.
class elEngineFile : public QObject, public elEngines
{
    Q_OBJECT

public:
    explicit elEngineFile(QObject *parent = nullptr);
    ~elEngineFile() override;

    const QString &fileName() const { return _fileName; }
    void setFileName(const QString &fileName) { _fileName = fileName; }
    int errorCode() const { return _errorCode; }

    // The path of a list file: "<name>.dat" in the program folder.
    static QString listFilePath(const QString &name);

    // Replaces the pack file with bytes only when they are a readable pack,
    // through a temporary file, so a failed or garbled download never
    // replaces a good pack. error says why not.
    static bool savePack(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

    // The data-stream form of a catalogue (uncompressed).
    static QByteArray toDataStream(const elEngines &engines);
    // Adds the entries of a data-stream form; false (adding nothing) when it
    // is cut short.
    static bool fromDataStream(const QByteArray &bytes, elEngines &engines);

public slots:
    bool load();
    bool load(const QString &fileName);
    bool save();
    bool save(const QString &fileName);

signals:
    void failedLoad(const QString &filePath);
    void failedSave(const QString &filePath);

private:
    QString _fileName;
    int _errorCode = 0;
};

extern elEngineFile engineFile;
