#pragma once

#include <QByteArray>
#include <QString>

// What the report tree needs of a stored custom report before the report is
// built, read from its stored settings (rs) and the start of its columns
// (rc) in one pass over their markup, without a parser: a project holding
// thousands of custom reports then opens in about the time of reading its
// rows, and each report is built when it is first run, edited or shown.
//   damage:   the settings pass the bounds of a definition alone, or they
//             or the start of the columns are plainly not their documents
//             (another or no root element, tags that do not nest, a text
//             that ends inside a tag), said as building the report says it.
//             What only the parser or the rest of the texts tell shows once
//             the report is built.
//   type:     the layout type, for the item's picture.
//   identity: what the duplicate check of the reports folders compares
//             (vxReportFileIndex::identity), from the elements and
//             attributes the readers take.
// What the outline cannot tell stays unknown, and whoever needs it builds the
// report: an empty text (the stock report's values apply), a document type
// with declarations, more nesting than the documents have, a root tag of rc
// past the characters read.
struct vxCustomReportOutline
{
    // How much of rc the tree reads: its root tag, which holds the layout,
    // comes first.
    static constexpr int columnsStartSize = 4096;

    // rs whole; rcStart the start of rc, all of it when rcWhole.
    static vxCustomReportOutline read(const QString &rs, const QString &rcStart, bool rcWhole);

    QString damage; // empty: none seen
    int type = -1; // -1: unknown
    QByteArray identity; // empty: unknown
};
