#pragma once

#include <QList>
#include <QString>

#include "re_printer_heading.h"

class reVisitorPrinter;

// The column headings of a report, hidden ones included, left to right: the
// grouping columns first, then the detail values. One list may serve several
// printers; it is read during a print only.
class rePrinterHeadings
{
public:
    rePrinterHeadings() = default;
    virtual ~rePrinterHeadings() = default;

    // The printer it was last attached to, or null on detach.
    virtual void attach(reVisitorPrinter *printer);

    void clear() { _items.clear(); }
    void append(const rePrinterHeading &heading) { _items.append(heading); }
    // The heading at index, or the default heading beyond the list.
    const rePrinterHeading &at(int index) const
    {
        return index >= 0 && index < _items.size() ? _items.at(index) : _default;
    }
    // Whether index is that of the last heading that is not hidden.
    bool is_last_visible(int index) const;
    int visible_count() const;

    QList<rePrinterHeading> _items;
    reVisitorPrinter *_printer = nullptr; // not owned
    rePrinterHeading _default;
    QString _title;
    QString _subtitle;
};
