#pragma once

#include <vector>

#include <QList>
#include <QString>

#include "re_value.h"
#include "vxreportrows.h"

class reGroup;
class reNode;
class reReport;
class reTreeStream;
class vxRankingStandardReport;

// Puts the rows of a columnar report into its tree as the style groups them,
// a row at a time, the state carried from one batch of rows to the next.
// Flat (0): a row per detail under the report. Grouped (1): a group per run
// of equal first keys (a detail per key when that is the one column shown).
// Sub-grouped (2): the same on two levels (a detail per second key when two
// columns are shown). With a tree stream, each node is printed as it is added.
class vxReportTreeFill
{
public:
    vxReportTreeFill(const vxRankingStandardReport &report, reReport *root, int style, reTreeStream *stream);

    void add(const vxReportRows &rows, int r);

private:
    template <class Node> Node *put(reGroup *parent, Node *node);
    void addDetail(reGroup *parent, const vxReportRows &rows, int r, int first);
    // The shown values of row r from column first on (hidden columns empty).
    void appendValues(reNode *node, const vxReportRows &rows, int row, int first) const;
    void addGrouped(const vxReportRows &rows, int r);
    void addSubgrouped(const vxReportRows &rows, int r);

    const vxRankingStandardReport &_report;
    reReport *const _root;
    const int _style;
    reTreeStream *const _stream;
    const bool _single;
    const bool _pair;
    const int _format0;
    const int _format1;
    // Each column's display format, looked up once; kHidden for a hidden one.
    std::vector<int> _formats;
    mutable QList<reValue> _staged; // the values of the node appendValues() fills
    bool _previousNull = true;
    QString _previousKey;
    bool _previousSubForgotten = true;
    bool _previousSubNull = true;
    QString _previousSubKey;
    reGroup *_group = nullptr;
    reGroup *_subGroup = nullptr;
};
