/*
 * Turns a script file into a list of SQL statements in one pass over its lines. Each line is
 * checked for a marker at its very start, in a fixed order, and what remains has its words
 * replaced and is added to the statement being built. flush() moves that statement to the list. A
 * replacement works only from the line that defines it onward, so its place in the script matters.
 */
#include "vxsqlscript.h"

#include <map>

#include <QDate>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTime>

#include "vxboundedfile.h"
#include "vxfolders.h"

namespace {

// Word -> driver -> replacement, walked in ascending word order.
using Replacements = std::map<QString, std::map<QString, QString>>;

void addReplacement(Replacements &replacements, const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (fields.size() < 5)
        return; // malformed: ignored
    // Field 1 is the driver, 3 the word and 4 its replacement. A later line for the same word and
    // driver overwrites the earlier one.
    replacements[fields.at(3).trimmed()][fields.at(1).trimmed()] = fields.at(4).trimmed();
}

void flush(QStringList &statements, QString &statement)
{
    // Several empty lines in a row therefore add no empty statements.
    if (!statement.isEmpty()) {
        statements.append(statement);
        statement.clear();
    }
}

} // namespace

QStringList &readSqlScript(QStringList &statements, const QString &fileName, const QString &driver)
{
    if (!folders)
        return statements;
    bool found = false;
    const QString path = folders->localeFileName(QStringLiteral("sql"), fileName, &found);
    if (!found)
        return statements;
    QByteArray bytes;
    QString why;
    if (!readBoundedFile(path, vxMaxDocumentFileSize, bytes, &why)) {
        qWarning().noquote() << QStringLiteral("SQL script %1 cannot be read: it %2").arg(path, why);
        return statements;
    }

    // Taken once, so a whole script carries the same date and time.
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.date().toString(Qt::ISODate);
    const QString time = now.time().toString(Qt::ISODate);
    Replacements replacements;
    QString statement;
    bool comment = false;
    statements.clear();

    QTextStream stream(bytes);
    QString line;
    while (stream.readLineInto(&line)) {
        // Also ends the statement being built, without an empty line before it.
        if (line.startsWith(QLatin1String("/*"))) {
            flush(statements, statement);
            comment = true;
            continue;
        }
        if (line.startsWith(QLatin1String("*/"))) {
            comment = false;
            continue;
        }
        // Tested before the comment state, so replacements inside a comment block count too.
        if (line.startsWith(QLatin1String("DRIVER"))) {
            addReplacement(replacements, line);
            continue;
        }
        if (line.startsWith(QLatin1String("IF("))) {
            const int close = line.indexOf(QLatin1Char(')'));
            if (close >= 0) {
                const QString condition = line.mid(3, close - 3);
                // For driver "a", "IF(a,b) x" leaves "x". For driver "c" the line becomes empty
                // but does not end the statement, as the empty-line test below is skipped.
                line = condition.contains(driver) ? line.mid(close + 1).trimmed() : QString();
            }
            // An IF line is statement text even inside a comment block.
        } else if (line.isEmpty()) {
            flush(statements, statement);
            continue;
        } else if (comment) {
            continue;
        }

        // Each replacement works on the result of the ones before it. A word known only for other
        // drivers is removed from the line.
        for (const auto &[word, byDriver] : replacements) {
            if (!line.contains(word))
                continue;
            const auto replacement = byDriver.find(driver);
            line.replace(word, replacement != byDriver.end() ? replacement->second : QString());
        }
        line.replace(QLatin1String("TODAY_DATE"), today);
        line.replace(QLatin1String("TODAY_TIME"), time);
        statement += line.simplified();
    }
    // A statement not ended by an empty line is not part of the script.
    return statements;
}
