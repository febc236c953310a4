/*
 * Turns the rows of a report into tree nodes, one row per add() call, and finds groups by
 * comparing a row's keys with those of the row before. The constructor works out the column
 * formats and whether the last key level becomes groups or plain details; the style then picks the
 * path of each row. Only the previous keys are remembered, so a key that comes back after another
 * one opens a new node.
 */
#include "vxreporttreefill.h"

#include "re_detail.h"
#include "re_node_group.h"
#include "re_report.h"
#include "re_tree_stream.h"
#include "vxrankingstandardreport.h"

namespace {

constexpr int kHidden = -1;

int visibleColumnCount(const crPositionSummary &rc)
{
    int count = 0;
    for (const crColumn &column : rc.crColumns)
        if (column._Hidden == 0)
            ++count;
    return count;
}

// Gives 0 when there is no such column, so the constructor can ask for columns 0 and 1 of a report
// that has fewer.
int columnFormat(const crPositionSummary &rc, size_t column)
{
    return rc.crColumns.size() > column ? vxRankingStandardReport::displayFormat(rc.crColumns.at(column)) : 0;
}

} // namespace

vxReportTreeFill::vxReportTreeFill(
    const vxRankingStandardReport &report, reReport *root, int style, reTreeStream *stream)
    : _report(report)
    , _root(root)
    , _style(style)
    , _stream(stream)
    , _single(visibleColumnCount(report.columns()) == 1)
    , _pair(visibleColumnCount(report.columns()) == 2)
    , _format0(columnFormat(report.columns(), 0))
    , _format1(columnFormat(report.columns(), 1))
{
    _formats.reserve(report.columns().crColumns.size());
    for (const crColumn &column : report.columns().crColumns)
        _formats.push_back(column._Hidden != 0 ? kHidden : vxRankingStandardReport::displayFormat(column));
}

void vxReportTreeFill::add(const vxReportRows &rows, int r)
{
    _report.reportProgressStep();
    switch (_style) {
    case 0:
        addDetail(_root, rows, r, 0);
        break;
    case 1:
        addGrouped(rows, r);
        break;
    case 2:
        addSubgrouped(rows, r);
        break;
    default:
        break;
    }
}

template <class Node> Node *vxReportTreeFill::put(reGroup *parent, Node *node)
{
    parent->add(node);
    if (_stream)
        _stream->added(node);
    return node;
}

void vxReportTreeFill::addDetail(reGroup *parent, const vxReportRows &rows, int r, int first)
{
    auto *detail = new reDetail;
    parent->add(detail);
    appendValues(detail, rows, r, first);
    // Told only now, not through put(), so that the stream gets the detail with its values already
    // in it.
    if (_stream)
        _stream->added(detail);
}

// i walks the report's columns and k the row's texts, which leave out the hidden ones. With
// columns shown, hidden, hidden, shown and first 0, text 0 goes to place 0, the run from 1 up to 3
// gets two empty values, and text 1 goes to place 3.
void vxReportTreeFill::appendValues(reNode *node, const vxReportRows &rows, int row, int first) const
{
    static const reValue hidden { QString() };
    int k = first;
    const int count = int(_formats.size());
    // Gathered first, so that the node's values take one block of their size.
    QList<reValue> &values = _staged;
    values.clear();
    values.reserve(count - first);
    for (int i = first; i < count;) {
        const int format = _formats[size_t(i)];
        if (format != kHidden) {
            values.append(reValue(_report.formatValue(rows.text(row, k), format)));
            ++k;
            ++i;
            continue;
        }
        // Hidden columns come in runs (the standard ones at the end): a run
        // goes in at once.
        int end = i + 1;
        while (end < count && _formats[size_t(end)] == kHidden)
            ++end;
        values.insert(values.size(), end - i, hidden);
        i = end;
    }
    node->_values.append(values.constData(), values.size());
    values.clear();
}

void vxReportTreeFill::addGrouped(const vxReportRows &rows, int r)
{
    const bool keyNull = !rows.at(r, 0).isValid();
    const QString key1 = rows.text(r, 0);
    // _previousNull starts out true, so the first row always gets a node. A null key matches
    // nothing, not even another null: keys A, A, null, null, B give four nodes.
    if (_previousNull || keyNull || key1 != _previousKey) {
        const reValue key(_report.formatValue(key1, _format0));
        if (!_single)
            _group = put(_root, new reGroup(key));
        else
            put(_root, new reDetail(key));
        _previousNull = keyNull;
        _previousKey = key1;
    }
    if (!_single && _group)
        addDetail(_group, rows, r, 1);
}

void vxReportTreeFill::addSubgrouped(const vxReportRows &rows, int r)
{
    const bool key1Null = !rows.at(r, 0).isValid();
    const bool key2Null = !rows.at(r, 1).isValid();
    const QString key1 = rows.text(r, 0);
    const QString key2 = rows.text(r, 1);
    if (_previousNull || key1Null || key1 != _previousKey) {
        _group = put(_root, new reGroup(reValue(_report.formatValue(key1, _format0))));
        _previousNull = key1Null;
        _previousKey = key1;
        // A new first key ends the second-level run as well: rows (A, x), (A, x), (B, x) put one x
        // under A and another under B, though the second key never changed.
        _previousSubForgotten = true;
    }
    if (_previousSubForgotten || _previousSubNull || key2Null || key2 != _previousSubKey) {
        const reValue key(_report.formatValue(key2, _format1));
        if (!_pair)
            _subGroup = put(_group, new reGroup(key));
        else
            put(_group, new reDetail(key));
        _previousSubForgotten = false;
        _previousSubNull = key2Null;
        _previousSubKey = key2;
    }
    if (!_pair && _subGroup)
        addDetail(_subGroup, rows, r, 2);
}
