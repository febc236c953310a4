#pragma once

#include <QString>

// One report column as the printers see it. Alignments: 1 left (top), 2
// center (middle), 3 right (bottom), any other value none.
class rePrinterHeading
{
public:
    rePrinterHeading() = default;
    rePrinterHeading(const QString &title, int width, bool hidden, int header_align, int align);
    rePrinterHeading(const rePrinterHeading &) = default;
    rePrinterHeading &operator=(const rePrinterHeading &) = default;
    virtual ~rePrinterHeading() = default;

    // _width as decimal text, also for -1 and 0.
    QString width_text() const;

    qint32 _width = -1; // used only when greater than 0
    bool _hidden = false; // no printer prints the column
    qint32 _header_align = -1;
    qint32 _align = -1;
    qint32 _valign = -1;
    QString _title;
    QString _type; // SQL column type of the SQL printer's table definition
};
