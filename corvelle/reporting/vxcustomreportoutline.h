#pragma once

#include <QByteArray>
#include <QString>

class QSqlDatabase;

// What the report tree needs of a stored custom report before the report is
// built, read from its stored settings (rs) and the start of its columns
// (rc) in one pass over their markup: a project holding thousands of custom
// reports then opens in about the time of reading its rows, and each report
// is built when it is first run, edited or shown.
//   damage:   the settings pass the bounds of a definition alone or do not
//             parse as building the report reads them (their parser's
//             verdict, with no tree built), or the start of the columns is
//             plainly not their document (another or no root element, a
//             text that ends inside its root tag), said as building the
//             report says it. What only the rest of the texts tell (the
//             filters, the columns past their root tag) shows once the
//             report is built.
//   type:     the layout type, for the item's picture.
//   identity: what the duplicate check of the reports folders compares
//             (vxReportFileIndex::identity), from the elements and
//             attributes the readers take.
//   digest:   of the texts it was made from (digestOf(), set by whoever
//             keeps the outline), which the open compares with what the
//             database computes of the texts as they are: an outline whose
//             texts changed outside the program is made again.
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

    // The start of rc the outline reads, as the database's substr(rc, 1,
    // columnsStartSize + 1) gives it: counted in characters, not in UTF-16
    // units, so that both digest the same text.
    static QString columnsStart(const QString &rc);
    // The outline of rs and the start of rc (as columnsStart() gives it).
    static vxCustomReportOutline ofStart(const QString &rs, const QString &rcStart);
    // The outline of a report's stored texts, rs and rc whole.
    static vxCustomReportOutline ofTexts(const QString &rs, const QString &rc);
    // The digest of rs and the start of rc as the database behind db gives
    // it (vxSqlDigest): the two put one after the other.
    static QByteArray digestOf(const QSqlDatabase &db, const QString &rs, const QString &rcStart);

    // The outline as the project keeps it beside the texts (column "ro"), so
    // that an open reads neither of them: one line of text that begins with
    // its version. fromStored() is false for a null, damaged or other
    // version's text (an older release's outlines carry no digest): the
    // outline is then read from the texts again.
    QString toStored() const;
    static bool fromStored(const QString &stored, vxCustomReportOutline &outline);

    // Whether the custom report table (prefix + "custom_reports") of the
    // project behind db has the outline column. An older project gains it
    // when opened, where the user may alter it; until then its rows are
    // written without. Remembered by connection, forgotten when a project
    // opens (remember() after its check).
    static QString columnName() { return QStringLiteral("ro"); }
    static bool isStored(const QSqlDatabase &db, const QString &prefix);
    static void remember(const QSqlDatabase &db, const QString &prefix, bool stored);
    static void forgetColumns();

    bool operator==(const vxCustomReportOutline &other) const
    {
        return damage == other.damage && type == other.type && identity == other.identity;
    }
    bool operator!=(const vxCustomReportOutline &other) const { return !(*this == other); }

    // What the outline tells; the digest is not part of it.
    QString damage; // empty: none seen
    int type = -1; // -1: unknown
    QByteArray identity; // empty: unknown
    QByteArray digest; // in hex; empty: none
};
