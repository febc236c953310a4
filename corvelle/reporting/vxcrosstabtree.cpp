/*
 * Builds the tree of a cross-tab report, groups with detail lines under a root, from rows already
 * in report order. addRows takes one row per row key and pivot value and gathers adjoining rows of
 * one key into a line. addPivotedRows takes rows that already hold a column per pivot value, makes
 * a line of each, and hands the runs its layout names to addRun, which takes them apart cell by
 * cell. On every path addRow places the line and starts _row, the cells are appended, and
 * finishRow moves _row into the detail. As _row and _cells are shared scratch, a line must be
 * finished before addRow is called again.
 */
#include "vxcrosstabtree.h"

#include <algorithm>

#include <QHash>

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "vxrankingstandardreport.h"
#include "vxreportsql.h"

namespace {

// Joins the values of a cross-tab row key.
const QString kKeySeparator = QStringLiteral("\r\t\n");

} // namespace

vxCrosstabTree::vxCrosstabTree(const vxRankingStandardReport &report, reReport *root, const QStringList &keys)
    : _report(report)
    , _root(root)
    , _keys(keys)
    , _valueFormat(vxRankingStandardReport::displayFormat(
          report.columns().crColumns.at(size_t(report.crosstabValueColumn()))))
    , _server(vxReportSql::projectDialect() != vxReportSql::Dialect::SQLite)
{
    // A key given twice makes one entry here but stays twice in _keys, which the size check in
    // emitCells then reports.
    for (const QString &key : keys)
        _cells.insert(key, QString());
    // One entry per shown row column, in result order. Its size therefore also gives the index of
    // the first pivot cell in a pivoted row.
    const crPositionSummary &rc = report.columns();
    const int pivot = report.crosstabPivotColumn();
    for (int i = 0; i < pivot && i < int(rc.crColumns.size()); ++i)
        if (rc.crColumns.at(size_t(i))._Hidden == 0)
            _textRowColumns.push_back(
                vxRankingStandardReport::isTextField(rc.crColumns.at(size_t(i)).crField));
}

// The state before the first row: no group open yet. Needs at least one report column, as column 0
// is read whatever the style.
vxCrosstabTree::Place vxCrosstabTree::firstPlace() const
{
    const crPositionSummary &rc = _report.columns();
    Place place;
    place.style = rc._Style;
    place.pivot = _report.crosstabPivotColumn();
    // The groups are row columns: with fewer row columns than the style
    // groups by, the pivot would be a group too, its value a field of every
    // line that no heading names.
    if (place.style >= 1 && place.style <= 2)
        place.style = std::min(place.style, std::max(place.pivot, 0));
    place.format0 = vxRankingStandardReport::displayFormat(rc.crColumns.at(0));
    place.format1 = rc.crColumns.size() > 1 ? vxRankingStandardReport::displayFormat(rc.crColumns.at(1)) : 0;
    place.firstRowColumn = place.style == 1 ? 1 : place.style == 2 ? 2 : 0;
    // Hidden columns have no result column, so only the shown group columns move the point where a
    // line starts reading its own values.
    for (int i = 0; i < place.firstRowColumn && i < place.pivot; ++i)
        if (rc.crColumns.at(size_t(i))._Hidden == 0)
            ++place.firstResult;
    return place;
}

// Opens the groups the row needs, adds an empty detail and leaves the row columns in _row; the
// caller appends the cells and calls finishRow. Group values are compared as read, not as
// formatted, and only against the last group, so rows of one group must adjoin. The cells argument
// only reserves room.
reDetail *vxCrosstabTree::addRow(Place &place, const vxReportRows &rows, int r, int cells)
{
    // A row with an empty group value gets a group of its own.
    if (place.style >= 1) {
        const QString key = rows.text(r, 0);
        if (!place.group || place.groupKey.isEmpty() || key != place.groupKey) {
            place.group = new reGroup(reValue(_report.formatValue(key, place.format0)));
            _root->add(place.group);
            place.groupKey = key;
            // A new group forgets the subgroup too. Otherwise B/x after A/x would be put into the
            // subgroup x of A.
            place.subKey.clear();
            place.subGroup = nullptr;
        }
    }
    if (place.style == 2) {
        const QString key = rows.text(r, 1);
        if (!place.subGroup || place.subKey.isEmpty() || key != place.subKey) {
            place.subGroup = new reGroup(reValue(_report.formatValue(key, place.format1)));
            place.group->add(place.subGroup);
            place.subKey = key;
        }
    }
    auto *detail = new reDetail;
    reGroup *parent = place.style == 2 ? place.subGroup : place.style == 1 ? place.group : _root;
    parent->add(detail);
    const crPositionSummary &rc = _report.columns();
    _row.clear();
    _row.reserve(qsizetype(place.pivot - place.firstRowColumn) + cells);
    int k = place.firstResult;
    for (int i = place.firstRowColumn; i < place.pivot; ++i) {
        const crColumn &column = rc.crColumns.at(size_t(i));
        // A hidden column takes an empty value, so the line's values keep the positions of the
        // report columns, and k stays put because the result has no column for it.
        if (column._Hidden != 0) {
            _row.append(reValue(QString()));
            continue;
        }
        _row.append(
            reValue(_report.formatValue(rows.text(r, k++), vxRankingStandardReport::displayFormat(column))));
    }
    return detail;
}

// Joins the shown row columns as read. Leading empty texts add no separator, yet keys stay apart
// while the values lack the separator: (empty, a) gives "a", while (a, empty) gives "a" with a
// separator behind it.
QString vxCrosstabTree::rowKey(const vxReportRows &rows, int row) const
{
    const crPositionSummary &rc = _report.columns();
    const int pivot = _report.crosstabPivotColumn();
    QString key;
    int k = 0;
    for (int i = 0; i < pivot && i < int(rc.crColumns.size()); ++i) {
        if (rc.crColumns.at(size_t(i))._Hidden != 0)
            continue;
        if (!key.isEmpty())
            key += kKeySeparator;
        key += rows.text(row, k++);
    }
    return key;
}

// "0" is both what a cell without a value shows and the mark by which addToCell knows that nothing
// was added yet.
void vxCrosstabTree::resetCells()
{
    for (auto it = _cells.begin(); it != _cells.end(); ++it)
        it.value() = QStringLiteral("0");
}

// Several values for one cell are listed: "0" plus 5 gives "5", then 7 gives "5,7". A real 0 that
// comes first is replaced like the mark, one that comes later is kept, as in "5,0". A pivot value
// not among the keys makes a new entry, which emitCells notices by the count.
void vxCrosstabTree::addToCell(const QString &pivotValue, const QString &value)
{
    QString &cell = _cells[pivotValue];
    if (!cell.isEmpty()) {
        if (cell == QLatin1String("0"))
            cell.clear();
        else
            cell += QLatin1Char(',');
    }
    cell += value;
}

void vxCrosstabTree::emitCells(reNode *detail)
{
    if (_keys.size() != _cells.size())
        VX_REPORT_ASSERTION("_crosstabColumnCount == _dataMap.size()");
    // Goes by _keys, since the hash has no order of its own. An entry outside _keys gets no
    // column.
    for (const QString &key : _keys)
        _row.append(reValue(_cells.value(key)));
    finishRow(detail);
}

void vxCrosstabTree::finishRow(reNode *detail)
{
    // The whole row at once: its values take one block of their size.
    detail->_values.append(_row.constData(), _row.size());
    _row.clear();
}

// Relies on equal row keys adjoining: a key that comes back after another one starts a second
// line. Returns whether a row was read, so false for no rows or a cancel before the first.
bool vxCrosstabTree::addRows(const vxReportRows &rows)
{
    const crPositionSummary &rc = _report.columns();
    const int pivot = _report.crosstabPivotColumn();
    const int value = _report.crosstabValueColumn();
    const int hidden = _report.crosstabHiddenCount();
    // Result columns leave out the hidden ones: with one hidden column, a pivot at 3 and a value
    // at 4 are read from 2 and 3.
    const int pivotResult = pivot - hidden;
    const int valueResult = value - hidden;
    const int pivotFormat = vxRankingStandardReport::displayFormat(rc.crColumns.at(size_t(pivot)));
    const int valueFormat = vxRankingStandardReport::displayFormat(rc.crColumns.at(size_t(value)));

    resetCells();
    QHash<QString, QString> pivotTexts;
    Place place = firstPlace();
    bool read = false;
    reNode *detail = nullptr;
    QString previousRowKey;
    for (int r = 0; r < rows.count(); ++r) {
        if (_report.canceled())
            break;
        _report.reportProgressStep();
        read = true;
        const QString key = rowKey(rows, r);
        // The pivot takes few values: each is formatted once (dates are slow to).
        const QString pivotText = rows.text(r, pivotResult);
        auto formatted = pivotTexts.constFind(pivotText);
        if (formatted == pivotTexts.constEnd())
            formatted = pivotTexts.insert(pivotText, _report.formatValue(pivotText, pivotFormat));
        const QString &pivotValue = *formatted;
        const QString cellValue = _report.formatValue(rows.text(r, valueResult), valueFormat);
        // Groups change only where a report row starts.
        if (!detail || key != previousRowKey) {
            // The finished line goes out before addRow, which clears _row, and the cells are reset
            // so that no value carries over into the next line.
            if (detail) {
                emitCells(detail);
                resetCells();
            }
            previousRowKey = key;
            detail = addRow(place, rows, r, int(_keys.size()));
        }
        addToCell(pivotValue, cellValue);
    }
    // No change of key follows the last line, so it is written here. After a cancel this writes
    // the line begun, with the cells read so far.
    if (read && detail)
        emitCells(detail);
    return read;
}

// With SQLite, U+00C4 stays as it is; with a server it becomes U+00E4. Works on single UTF-16
// units, so letters outside the basic plane are not folded.
char16_t vxCrosstabTree::lower(char16_t c) const
{
    // SQLite's lower() folds ASCII letters alone, the servers' every letter.
    if (c < 0x80 || !_server)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return char16_t(QChar::toLower(char32_t(c)));
}

// Tells whether two rows belong in one run. "Ab" and "aB" do, as they sort alike; NULL and an
// empty text do, as they read the same; "a" and "b" do neither. The loop stops once both answers
// are no.
bool vxCrosstabTree::interleaves(const vxReportRows &rows, int a, int b) const
{
    // Rows of one run sort alike (text by lower()), or make one report row:
    // their texts are the same, a NULL reading as an empty text.
    bool alike = true;
    bool same = true;
    for (int k = 0; k < int(_textRowColumns.size()) && (alike || same); ++k) {
        const qsizetype i = rows.index(a, k);
        const qsizetype j = rows.index(b, k);
        if (rows.values.kind(i) == vxSqlCells::Kind::Text && rows.values.kind(j) == vxSqlCells::Kind::Text) {
            const QStringView u = rows.values.textView(i);
            const QStringView v = rows.values.textView(j);
            if (rows.values.sameText(i, j) || u == v)
                continue;
            same = false;
            // Folding maps unit to unit, so texts of different length cannot fold to the same
            // text. Text values in a column that is not a text field must match exactly.
            if (!_textRowColumns[size_t(k)] || u.size() != v.size()) {
                alike = false;
                continue;
            }
            const QChar *p = u.constData();
            const QChar *q = v.constData();
            for (qsizetype c = 0; c < u.size() && alike; ++c)
                alike = p[c] == q[c] || lower(p[c].unicode()) == lower(q[c].unicode());
            continue;
        }
        const QVariant x = rows.at(a, k);
        const QVariant y = rows.at(b, k);
        // A single NULL ends sorting alike, but the two rows can still make one report row if the
        // other value reads as empty.
        if (x.isValid() != y.isValid()) {
            alike = false;
            same = same && x.toString().isEmpty() && y.toString().isEmpty();
            continue;
        }
        if (!x.isValid())
            continue;
        const bool equal = _textRowColumns[size_t(k)] ? x.toString() == y.toString() : x == y;
        alike = alike && equal;
        same = same && x.toString() == y.toString();
    }
    return alike || same;
}

// The sorting half of interleaves: two NULLs are alike, a NULL and a value are not, text fields
// compare by lower() and other columns by value.
bool vxCrosstabTree::sortAlike(const vxReportRows &rows, int a, int b) const
{
    for (int k = 0; k < int(_textRowColumns.size()); ++k) {
        const QVariant &x = rows.at(a, k);
        const QVariant &y = rows.at(b, k);
        if (x.isValid() != y.isValid())
            return false;
        if (!x.isValid())
            continue;
        if (!_textRowColumns[size_t(k)]) {
            if (x != y)
                return false;
            continue;
        }
        const QString u = x.toString();
        const QString v = y.toString();
        if (u.size() != v.size())
            return false;
        const QChar *p = u.constData();
        const QChar *q = v.constData();
        for (qsizetype i = 0; i < u.size(); ++i)
            if (p[i] != q[i] && lower(p[i].unicode()) != lower(q[i].unicode()))
                return false;
    }
    return true;
}

// A NULL gives the bare "0" that resetCells also uses, without formatting. With a zero row the
// result is the larger of value and 0: -3 becomes a formatted 0 and 5 stays 5, while without one
// -3 is shown.
QString vxCrosstabTree::pivotedCell(const vxReportRows &rows, int row, int cell, bool zeroRow) const
{
    const qsizetype i = rows.index(row, cell);
    if (rows.values.isNull(i))
        return QStringLiteral("0");
    // The work table's MAX over the value and its zero row's 0.
    if (zeroRow) {
        bool negative = false;
        switch (rows.values.kind(i)) {
        case vxSqlCells::Kind::Integer:
            negative = rows.values.integer(i) < 0;
            break;
        case vxSqlCells::Kind::Real:
            negative = rows.values.real(i) < 0;
            break;
        default: {
            bool number = false;
            // A text that is no number does not count as negative and is shown as it is.
            negative = rows.at(row, cell).toDouble(&number) < 0 && number;
            break;
        }
        }
        if (negative)
            return _report.formatValue(QStringLiteral("0"), _valueFormat);
    }
    return _report.formatValue(rows.text(row, cell), _valueFormat);
}

// Handles rows first up to but not including end, and makes the lines addRows would make of the
// work table. Say "Ab" and "aB" both have values under headings 0 and 1. The cells then come as
// Ab/0, aB/0, Ab/1, aB/1, the key changes each time, and two rows make four lines.
void vxCrosstabTree::addRun(
    Place &place, const vxReportRows &rows, const vxPivotLayout &layout, int first, int end)
{
    // The work table groups its rows by the values as stored (text by its
    // bytes) and sorts them by lower() and the pivot value; rows that sort
    // alike keep the grouped order. A report row starts wherever the row key
    // changes.
    const int keys = int(_textRowColumns.size());
    const int firstCell = keys;
    // NULL comes first, then numbers, then text. Text is compared as UTF-8 because UTF-16 orders
    // some characters differently: U+1F600 sorts before U+FF01 by its units but after it by its
    // bytes.
    const auto storedLess = [&](int a, int b) {
        for (int k = 0; k < keys; ++k) {
            const QVariant &x = rows.at(a, k);
            const QVariant &y = rows.at(b, k);
            if (x.isValid() != y.isValid())
                return !x.isValid();
            if (!x.isValid())
                continue;
            const bool xText = x.typeId() == QMetaType::QString;
            const bool yText = y.typeId() == QMetaType::QString;
            if (xText != yText)
                return !xText;
            if (!xText) {
                const double u = x.toDouble();
                const double v = y.toDouble();
                if (u != v)
                    return u < v;
                continue;
            }
            const int order = x.toString().toUtf8().compare(y.toString().toUtf8());
            if (order != 0)
                return order < 0;
        }
        return false;
    };
    struct Cell
    {
        int sortClass;
        // heading is the position in layout.cells and in _keys, cell the statement's column to
        // read. With layout.cells of {2, 0}, heading 0 reads cell 2.
        int heading;
        int rank;
        int row;
        int cell;
        bool zeroRow;
    };
    std::vector<int> order;
    // Numbers the groups of rows that sort alike: if the second row is like the first and the
    // third is not, the classes are 0, 0, 1. Only neighbours are compared, so alike rows must
    // already adjoin. Indexed by row minus first, also after order is sorted.
    std::vector<int> sortClass(size_t(end - first), 0);
    for (int r = first; r < end; ++r) {
        order.push_back(r);
        if (r > first)
            sortClass[size_t(r - first)]
                = sortClass[size_t(r - first - 1)] + (sortAlike(rows, r - 1, r) ? 0 : 1);
    }
    // The servers' statement breaks ties by the exact keys as the work
    // table's read does: its order stands.
    if (!_server)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int ca = sortClass[size_t(a - first)];
            const int cb = sortClass[size_t(b - first)];
            return ca != cb ? ca < cb : storedLess(a, b);
        });
    std::vector<Cell> cells;
    for (int rank = 0; rank < int(order.size()); ++rank) {
        const int r = order[size_t(rank)];
        for (int h = 0; h < int(layout.cells.size()); ++h) {
            const int c = layout.cells[size_t(h)];
            // Row and cell packed into one number: with 10 statement cells, cell 4 of row 3 is 34.
            // The row counts from the start of rows, not of the run, and the 64-bit type keeps the
            // product from overflowing.
            const bool zeroRow = layout.zeroRows.contains(qint64(r) * layout.statementCells + c);
            // A cell with neither a value nor a zero row is left out, so a row with no other cells
            // makes no line here.
            if (zeroRow || rows.at(r, firstCell + c).isValid())
                cells.push_back({ sortClass[size_t(r - first)], h, rank, r, c, zeroRow });
        }
    }
    // No two cells share both heading and rank, so the order is fully determined without a stable
    // sort.
    std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        if (a.sortClass != b.sortClass)
            return a.sortClass < b.sortClass;
        return a.heading != b.heading ? a.heading < b.heading : a.rank < b.rank;
    });
    reDetail *detail = nullptr;
    QString previousRowKey;
    resetCells();
    for (const Cell &cell : cells) {
        const QString key = rowKey(rows, cell.row);
        // The key decides, not the class: adjoining cells of a NULL row and an empty-text row go
        // on in one line, and two values under one heading are then joined by a comma.
        if (!detail || key != previousRowKey) {
            if (detail) {
                emitCells(detail);
                resetCells();
            }
            previousRowKey = key;
            detail = addRow(place, rows, cell.row, int(_keys.size()));
        }
        addToCell(_keys.at(cell.heading), pivotedCell(rows, cell.row, firstCell + cell.cell, cell.zeroRow));
    }
    if (detail)
        emitCells(detail);
}

// Empties rows as it goes, so the caller cannot read them again afterwards. Returns whether a row
// was read, like addRows.
bool vxCrosstabTree::addPivotedRows(vxReportRows &rows, const vxPivotLayout &layout)
{
    const int firstCell = int(_textRowColumns.size());
    const int keys = firstCell;
    Place place = firstPlace();
    bool read = false;
    // Runs are taken in turn, so they must be ordered by first row and not overlap: one whose
    // first row has been passed would hold back those after it.
    size_t nextRun = 0;
    // The rows made give their room back as the tree grows, so the rows and
    // the tree are never both whole.
    for (int r = 0; r < rows.count(); ++r) {
        if (_report.canceled())
            break;
        // Nothing before the current row is read again. When a run jumps over a multiple of 1024,
        // the release waits for the next multiple that is met.
        if (r % 1024 == 0)
            rows.values.releaseBefore(rows.index(r, 0));
        _report.reportProgressStep();
        read = true;
        if (nextRun < layout.runs.size() && layout.runs[nextRun].first == r) {
            const int end = layout.runs[nextRun++].second;
            addRun(place, rows, layout, r, end);
            // The loop's own step then lands on end, the first row after the run.
            r = end - 1;
            continue;
        }
        // A row key with a NULL is joined to no zero row.
        bool zeroRows = true;
        // Outside a run this one answer holds for all cells of the row: with a whole key a value
        // of -2 shows as 0, with a NULL in the key it stays -2.
        for (int k = 0; k < keys && zeroRows; ++k)
            zeroRows = !rows.isNull(r, k);
        reDetail *detail = addRow(place, rows, r, int(layout.cells.size()));
        // Outside a run a row is a line of its own, so its cells go straight into _row in heading
        // order, without _cells and without joining.
        for (const int c : layout.cells)
            _row.append(reValue(pivotedCell(rows, r, firstCell + c, zeroRows)));
        finishRow(detail);
    }
    return read;
}
