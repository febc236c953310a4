#pragma once

#include <vector>

#include <QString>

class QIODevice;
class QSqlRecord;
class vxResultModel;

// The project browser's CSV form of a result, UTF-8 without a byte-order
// mark, a line feed after every line: the field names joined by ",", then one
// line per row with every field's value. Values of boolean, integer and
// floating-point fields are written bare, all others between double quotes
// with inner double quotes doubled; a null value is the empty text. A name,
// or a bare value, that holds a comma, a double quote or a line break is
// quoted as well, so every line reads back as its fields.
namespace vxResultCsv {
// One value as written; quoted asks for the double quotes.
QString field(const QString &text, bool quoted);
// The first line (with its line feed); quoted receives, per field, whether
// its values are written between double quotes.
QString header(const QSqlRecord &record, std::vector<bool> &quoted);
// Appends the line of one row's values (with its line feed).
void appendLine(QString &line, const std::vector<QString> &values, const std::vector<bool> &quoted);
// Writes the model's rows in their order; false when a write failed.
bool write(QIODevice &device, const vxResultModel &model);
} // namespace vxResultCsv
