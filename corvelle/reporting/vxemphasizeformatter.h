#pragma once

#include <map>
#include <vector>

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "cremphasis2.h"
#include "re_printer_formatter.h"

class crEmphasize2;
class crPositionSummary;
class vxReportBuilder;

// The rich-text formatter of the standard report: applies each column's
// emphasis (crEmphasize2) to the group headings and cells the printer writes,
// and gives the cross-tab headings their text.
//
// A column's rules are tested in ascending operator code (equal codes in
// list order), always on the value as read; the shown text is the value
// escaped for HTML, or only some parts of a URL; matching rules add their prefix
// and suffix, may replace the text, set the row colour or stop the rules.
// Text from the project's data never passes markup; the "<html>...</html>"
// wrapper is honoured only where the definition made the text (a column with
// a case expression, a rule's replacement).
//
// Rules compile once per column and run (resetRules() at the start of every
// run); category members are read once per name and run. The category
// lookups take the database lock: never format while holding it. Window
// thread, or the statement thread for rows printed as they are read (then
// with the categories loaded before).
class vxEmphasizeFormatter : public rePrinterFormatter
{
public:
    // Operator codes of the rules, in evaluation order.
    enum Code
    {
        Equal = 0,
        NotEqual = 1,
        In = 2,
        NotIn = 3,
        Less = 4,
        LessEqual = 5,
        Greater = 6,
        GreaterEqual = 7,
        StartsWith = 8,
        EndsWith = 9,
        InDomains = 10,
        NotInDomains = 11,
        InKeywords = 12,
        NotInKeywords = 13,
        InEngines = 14,
        NotInEngines = 15,
        Added = 20,
        Removed = 21,
        Up = 22,
        Down = 23,
        Zero = 24,
        Unchanged = 25,
        Highlight = 30
    };

    // layout: the report's current definition, read at every call; report:
    // the report whose runs it formats (their progress and Cancel), or none.
    explicit vxEmphasizeFormatter(const crPositionSummary *layout, const vxReportBuilder *report = nullptr);

    QString heading_text(reGroup *group) override;
    QString subheading_text(reGroup *group) override;
    QString group_text(reGroup *group) override;
    QString cell_text(reDetail *detail, int index) override;
    void row_color(QString *color) override;

    // Empties the compiled rules (one empty table per column) and the
    // category caches; sets the value and cross-tab column indexes.
    void resetRules();
    // Reads every category the rules name now, so that printing needs no
    // database later: rows printed as they are read are printed while the
    // statement holds the connection.
    void loadCategories();

    // The decorated text of value under a column's settings, with the rules
    // compiled for the current column. compare: the value of the cell to the
    // left in a cross-tab (null: none); words: the highlight words (null:
    // none); fromDefinition: the text was made by the definition, so an
    // "<html>" wrapper keeps its markup.
    QString emphasize(const QString &value, const crEmphasize2 &settings, const QString &compare = QString(),
        const QString &words = QString(), bool fromDefinition = false);
    void setCurrentColumn(int column) { _currentColumn = column; }
    int currentColumn() const { return _currentColumn; }
    int valueColumnIndex() const { return _valueColumn; }
    int crosstabColumnIndex() const { return _crosstabColumn; }

    // The code of a rule value and the operand after its token.
    static int operatorCode(const QString &value, QString *operand = nullptr);
    // Whether a row colour may go into the page: a colour name or #rgb / #rrggbb.
    static bool isColorText(const QString &color);

    // Category membership, read from the project on first use per name (a
    // name matches categories with SQL LIKE).
    bool inDomainCategories(const QString &value, const QStringList &names);
    bool inKeywordCategories(const QString &value, const QStringList &names);

protected:
    virtual void loadDomainCategory(const QString &name, QSet<QString> &members);
    virtual void loadKeywordCategory(const QString &name, QSet<QString> &members);

private:
    using Rules = std::multimap<int, crEmphasis2>;

    void compileRules(const crEmphasize2 &settings);
    bool matches(int code, const crEmphasis2 &rule, const QString &value, const QString &compare,
        const QString &words, qint64 diff);
    // Whether the column's value may carry markup (a case expression made it).
    bool columnFromDefinition(int column) const;
    const crEmphasize2 *columnSettings(int column) const;
    // Lets the window work while a long page is formatted (the run's own
    // rules: only on the window thread, at most every 50 ms).
    void letEventsRun() const;

    const crPositionSummary *_layout;
    const vxReportBuilder *_run;
    QString *_rowColor = nullptr; // the printer's row colour, or null
    int _valueColumn = 0;
    int _currentColumn = 0;
    int _crosstabColumn = 0;
    QMap<QString, QSet<QString>> _domainCache;
    QMap<QString, QSet<QString>> _keywordCache;
    QMap<QString, QSet<QString>> _engineCache; // never filled: engines are matched by text
    std::vector<Rules> _rules; // one table per column
    std::vector<bool> _compiled;
};
