#pragma once

// A quick report's HTML read back through Qt's HTML reader, so tests look at
// what a reader sees (texts, tables, cells, bold headings) instead of
// comparing markup: the page's paragraphs and tables in document order.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

struct tQrPage
{
    struct Item
    {
        bool isTable = false;
        QString text; // a paragraph
        bool bold = false; // the paragraph's first letters are bold
        QList<QStringList> rows; // a table's cells, row by row
    };
    QList<Item> items;

    // Paragraphs (not empty), in order.
    QStringList paragraphs() const
    {
        QStringList result;
        for (const Item &item : items)
            if (!item.isTable)
                result << item.text;
        return result;
    }
    QList<QList<QStringList>> tables() const
    {
        QList<QList<QStringList>> result;
        for (const Item &item : items)
            if (item.isTable)
                result << item.rows;
        return result;
    }
    // The groups of a grouped report: after the legend (the first table),
    // each heading paragraph that a table follows, with that table's rows
    // after its heading row, without the empty group column.
    struct Group
    {
        QString heading;
        bool bold = false;
        QStringList columns;
        QList<QStringList> rows;
    };
    QList<Group> groups() const
    {
        QList<Group> result;
        int first = 0;
        while (first < items.size() && !items.at(first).isTable)
            ++first;
        const Item *heading = nullptr; // an empty heading leaves no paragraph
        for (int i = first + 1; i < items.size(); ++i) {
            if (!items.at(i).isTable) {
                heading = &items.at(i);
                continue;
            }
            Group group;
            if (heading) {
                group.heading = heading->text;
                group.bold = heading->bold;
            }
            heading = nullptr;
            QList<QStringList> rows = items.at(i).rows;
            for (QStringList &row : rows)
                if (!row.isEmpty() && row.first().isEmpty())
                    row.removeFirst();
            if (!rows.isEmpty())
                group.columns = rows.takeFirst();
            group.rows = rows;
            result << group;
        }
        return result;
    }

    static QString clean(QString text)
    {
        text.replace(QChar(0x00A0), QLatin1Char(' '));
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        return text.trimmed();
    }

    static tQrPage parse(const QString &html)
    {
        tQrPage page;
        QTextDocument document;
        document.setHtml(html);
        for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
                Item item;
                item.isTable = true;
                for (int r = 0; r < table->rows(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        QTextCursor cursor = cell.firstCursorPosition();
                        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                        cells << clean(cursor.selectedText());
                    }
                    item.rows << cells;
                }
                page.items << item;
            } else if (it.currentBlock().isValid()) {
                const QTextBlock block = it.currentBlock();
                const QString text = clean(block.text());
                if (text.isEmpty())
                    continue;
                Item item;
                item.text = text;
                // The weight of the first letters (a leading line break has none).
                for (QTextBlock::iterator fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                    if (clean(fragment.fragment().text()).isEmpty())
                        continue;
                    item.bold = fragment.fragment().charFormat().fontWeight() >= QFont::Bold;
                    break;
                }
                page.items << item;
            }
        }
        return page;
    }
};
