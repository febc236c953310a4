#pragma once

#include <QString>

// The lines of a text file (local 8-bit encoding) joined with separator: the
// separator goes before a line only when the line before it was not empty.
// Null when the file is missing, cannot be read or is larger than 16 MiB;
// empty for an empty file.
QString readTextFile(const QString &fileName, const QString &separator);

// Replaces the file's content with text (local 8-bit encoding) through a
// temporary file, so a failed write leaves the old file. False when the file
// cannot be written.
bool writeTextFile(const QString &text, const QString &fileName);

// The text without its tags; a "<br" tag becomes a blank, an unfinished tag
// at the end is dropped, a "<" followed by another "<" is kept as text.
// Trimmed.
QString stripHtmlTags(const QString &text);
