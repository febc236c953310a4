#pragma once

#include <optional>
#include <vector>

// The values of a report chart: a table whose rows are the data sets (series)
// and whose columns are the positions along the X axis. A cell is either set
// to a number or empty; an empty cell draws no point (a zero-height bar).
class vxChartData
{
public:
    vxChartData() = default;

    int rows() const { return _rows; }
    int cols() const { return _cols; }
    // Resizes the table to rows x cols; cells inside both sizes keep their
    // values, new ones are empty. Negative sizes count as 0.
    void expand(int rows, int cols);
    // Every cell empty; the size stays.
    void clearAllCells();
    // Ignored outside the table.
    void setCell(int row, int col, double value);
    // Empty outside the table.
    std::optional<double> cell(int row, int col) const;
    // The cell's number, 0 when it is empty.
    double value(int row, int col) const { return cell(row, col).value_or(0.0); }

private:
    int _rows = 0;
    int _cols = 0;
    std::vector<std::optional<double>> _cells; // row-major
};
