/*
 * Keeps the table in one vector, rebuilt on resize and bounds-checked for single-cell reads and
 * writes.
 */
#include "vxchartdata.h"

#include <algorithm>

void vxChartData::expand(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    std::vector<std::optional<double>> cells(size_t(rows) * size_t(cols));
    // Copied cell by cell because the column count sets the index: from 2 to 3 columns, cell (1,
    // 0) moves from 2 to 3.
    for (int r = 0; r < std::min(rows, _rows); ++r)
        for (int c = 0; c < std::min(cols, _cols); ++c)
            cells[size_t(r) * size_t(cols) + size_t(c)] = _cells[size_t(r) * size_t(_cols) + size_t(c)];
    _cells.swap(cells);
    _rows = rows;
    _cols = cols;
}

void vxChartData::clearAllCells()
{
    std::fill(_cells.begin(), _cells.end(), std::nullopt);
}

void vxChartData::setCell(int row, int col, double value)
{
    if (row < 0 || col < 0 || row >= _rows || col >= _cols)
        return;
    _cells[size_t(row) * size_t(_cols) + size_t(col)] = value;
}

std::optional<double> vxChartData::cell(int row, int col) const
{
    // Without the column check, (0, 3) in a 2 x 3 table would read cell (1, 0).
    if (row < 0 || col < 0 || row >= _rows || col >= _cols)
        return std::nullopt;
    return _cells[size_t(row) * size_t(_cols) + size_t(col)];
}
