#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

// A CSV file as Python's csv module reads it: one list of fields per record,
// or a single row "<failed: ...>" when Python could not read it.
inline QList<QStringList> tspReadCsv(const QString &fileName)
{
    QProcess python;
    // The system's Python: a user's version manager may hang off HOME, which tests move.
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStringLiteral("python3");
    python.start(program,
        { QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
                           "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
            fileName });
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return { { QStringLiteral("<failed: %1>").arg(QString::fromUtf8(python.readAllStandardError())) } };
    QList<QStringList> rows;
    const QJsonArray records = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &record : records) {
        QStringList fields;
        for (const QJsonValue &field : record.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}
