#pragma once

#include <QList>
#include <QPair>
#include <QString>

class reVisitorPrinter;

// Notes of a rich-text page: title and text pairs, of which only the texts
// are printed (HTML, as they are). _position: 1 before the report body, 2
// after it, 3 both, any other value never.
class reRichTextNotes
{
public:
    reRichTextNotes() = default;
    virtual ~reRichTextNotes() = default;

    virtual void attach(reVisitorPrinter *printer);

    QList<QPair<QString, QString>> _items;
    reVisitorPrinter *_printer = nullptr; // not owned
    qint32 _position = 2;
};
