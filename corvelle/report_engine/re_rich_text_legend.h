#pragma once

#include <QList>
#include <QPair>
#include <QString>

class reVisitorPrinter;

// The legend table at the top of a rich-text page: prompt and content pairs,
// written as they are (HTML).
class reRichTextLegend
{
public:
    reRichTextLegend() = default;
    virtual ~reRichTextLegend() = default;

    virtual void attach(reVisitorPrinter *printer);
    void add(const QString &prompt, const QString &content);

    QList<QPair<QString, QString>> _items;
    reVisitorPrinter *_printer = nullptr; // not owned
};
