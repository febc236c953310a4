/*
 * Turns result rows into CSV text, either line by line through header and appendLine or as a whole
 * model through write. header has to run first, because it fills the per-field quoting flags that
 * appendLine needs for each row. Both lead every name and value through field, which decides on
 * the quotes and doubles the inner ones.
 */
#include "vxresultcsv.h"

#include <vector>

#include <QIODevice>
#include <QMetaType>
#include <QSqlField>
#include <QSqlRecord>

#include "vxresultmodel.h"

namespace {

// Types not listed, dates and texts among them, count as quoted.
bool isBareType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool needsQuotes(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}

} // namespace

QString vxResultCsv::field(const QString &text, bool quoted)
{
    // With quoted false, the text 5 stays 5, while a"b becomes "a""b".
    if (!quoted && !needsQuotes(text))
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString vxResultCsv::header(const QSqlRecord &record, std::vector<bool> &quoted)
{
    const int fields = record.count();
    quoted.assign(size_t(fields), true);
    QString line;
    for (int i = 0; i < fields; ++i) {
        quoted[size_t(i)] = !isBareType(record.field(i).metaType());
        if (i)
            line += QLatin1Char(',');
        // Names are quoted only when their characters call for it, whatever the field's type.
        line += field(record.fieldName(i), false);
    }
    line += QLatin1Char('\n');
    return line;
}

void vxResultCsv::appendLine(
    QString &line, const std::vector<QString> &values, const std::vector<bool> &quoted)
{
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (i)
            line += QLatin1Char(',');
        // The flags set the number of fields: missing values are written as empty ones and surplus
        // values are left out.
        line += field(i < values.size() ? values[i] : QString(), quoted[i]);
    }
    line += QLatin1Char('\n');
}

bool vxResultCsv::write(QIODevice &device, const vxResultModel &model)
{
    std::vector<bool> quoted;
    QString line = header(model.record(), quoted);
    if (device.write(line.toUtf8()) < 0)
        return false;

    // Written in blocks: a line per write would cost a system call per row.
    QByteArray block;
    std::vector<QString> values;
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        model.rowTexts(row, values);
        line.clear();
        appendLine(line, values, quoted);
        block += line.toUtf8();
        // A block goes out once it reaches 1 MiB; a short write counts as failure.
        if (block.size() >= (1 << 20)) {
            if (device.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    // Writes the rows left over from the last full block; without rows the header is the whole
    // output.
    return block.isEmpty() || device.write(block) == block.size();
}
