// vxReportSql::expression: a case value read into a tree of operands
// (vxCaseValueReader) and written by the dialect's writer (vxCaseValueWriter).

#include "vxreportsql.h"

#include "vxcasevaluereader.h"
#include "vxcasevaluewriter.h"

namespace vxReportSql {

namespace {

// How long the expression may grow where a back-end needs it written out
// (a computed position is written twice, a "||" becomes CONCAT, ...).
constexpr qsizetype kMaxWrittenLength = 4 * 8192;

} // namespace

bool expression(const QString &text, Dialect dialect, QString *sql, QString *why, QStringList *columns,
    const QStringList &aliases)
{
    return caseColumnValue(text, dialect, CaseValueUse(), sql, why, columns, aliases);
}

bool caseColumnValue(const QString &text, Dialect dialect, const CaseValueUse &use, QString *sql,
    QString *why, QStringList *columns, const QStringList &aliases, vxCaseValueType *type)
{
    vxCaseValueReader reader(text, aliases);
    const std::unique_ptr<vxCaseValueNode> root = reader.read();
    QString written;
    QString reason;
    if (!root || (use.compared != vxCaseValueType::Null && !reader.compare(*root, use.compared))) {
        reason = reader.why();
    } else if (vxCaseValueWriter::forDialect(dialect)->write(
                   *root, reader.trail(), &written, &reason, use.shown, use.besideFraction)
        && written.size() > kMaxWrittenLength) {
        reason = QStringLiteral("a value that, written for this back-end, would be longer than %1 characters")
                     .arg(kMaxWrittenLength);
    }
    if (!reason.isEmpty()) {
        if (why)
            *why = reason;
        return false;
    }
    if (sql)
        *sql = written;
    if (columns)
        *columns = reader.names();
    if (type)
        *type = root->type;
    return true;
}

} // namespace vxReportSql
