// tdesignershots FOLDER: shows every dialog and page of the designer with
// sample content, writes a screenshot of each to FOLDER, and prints each
// one's tab order and any control too small for its text. Run under a real
// display (xvfb-run) to look at the pictures; not a test of its own.

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "trkproject.h"
#include "vxaggregatedialog.h"
#include "vxcasestatementdialog.h"
#include "vxcolumnfilterdialog.h"
#include "vxdesignerlook.h"
#include "vxeditcolumndialog.h"
#include "vxemphasisdialog.h"
#include "vxemphasizedialog.h"
#include "vxfieldfilterdialog.h"
#include "vxreporttabdomain.h"
#include "vxreporttabengine.h"
#include "vxreporttabkeyword.h"
#include "vxreporttabpositionsummary.h"
#include "vxwhenthendialog.h"

namespace {

// Renders the dialogs and pages of the designer with sample content for looking over. The small
// helpers build fields, conditions, rules and columns, main() puts them into one window after
// another, and report() saves the picture and prints tab order and controls that are too small.
// The dialogs come first, before any project is opened. The pages follow in a tab widget over a
// temporary SQLite project, which has to hold its categories before the pages are made. The last
// picture is the filter menu of the columns page, which is a window of its own.
QString folder;

// A widget counts when a user could reach it with Tab right now: shown, enabled and with the
// complete Qt::TabFocus flag. A page that disables its list thus has a shorter printed order.
bool visibleTabStop(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Leaves the window hidden but alive, so one window can be reported more than once, as the tab
// widget is for its pages. A caller that needs the window on the screen afterwards must show it
// again.
void report(QWidget *window, const QString &name)
{
    window->show();
    QApplication::setActiveWindow(window);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));

    std::printf("== %s (%dx%d)\n", qPrintable(name), window->width(), window->height());
    QStringList chain;
    // Stays null when nothing in the window takes Tab. The loop below then does not run and an
    // empty order is printed.
    QWidget *start = nullptr;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (visibleTabStop(w)) {
            start = w;
            break;
        }
    }
    for (QWidget *w = start; w;) {
        chain << w->objectName();
        QWidget *next = w->nextInFocusChain();
        // Passes over widgets that do not take Tab, and over the window itself, until the ring is
        // back at start. Meeting start ends the outer loop, so no name is printed twice for one
        // round.
        while (next && next != start && !visibleTabStop(next))
            next = next->nextInFocusChain();
        if (!next || next == start)
            break;
        w = next;
    }
    std::printf("   tab: %s\n", qPrintable(chain.join(QStringLiteral(" > "))));
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const auto *label = qobject_cast<QLabel *>(w);
        // Buttons, combo boxes and labels without word wrap need their full preferred size, or
        // their text is cut. The minimum size matters in the end just for wrapped labels, and
        // there only as the printed figure, since their test is replaced below and other kinds are
        // not reported.
        QSize need = w->minimumSizeHint();
        if (qobject_cast<QAbstractButton *>(w) || (label && !label->wordWrap())
            || qobject_cast<QComboBox *>(w))
            need = w->sizeHint();
        bool clipped = w->width() < need.width() || w->height() < need.height();
        // A wrapped label may be narrower than its hint as long as it is tall enough, so its
        // height at the present width replaces the comparison made above.
        if (label && label->wordWrap())
            clipped = label->heightForWidth(label->width()) > label->height();
        if (clipped && (label || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)))
            std::printf("   SMALL: %s %s is %dx%d, needs %dx%d\n", w->metaObject()->className(),
                qPrintable(w->objectName()), w->width(), w->height(), need.width(), need.height());
    }
    window->hide();
}

// The common field of the filter, aggregate and case samples. It carries no filter of its own; the
// column filter sample adds conditions to its copy.
crField rankField()
{
    crField field;
    field._FieldAlias = QStringLiteral("ri_item_rank2");
    field._Type = QStringLiteral("SMALLINT");
    field._Table = QStringLiteral("result_items");
    field._Name = QStringLiteral("item_rank");
    field._TableAlias = QStringLiteral("ri");
    return field;
}

// The first value is written to every operand, so whichever one the given type uses is filled and
// callers need not know which that is. The second goes to _BetweenY alone. condition(4, "50",
// "60", 1, 1) has 50 in _BetweenX and 60 in _BetweenY, with _Ored and _Not set.
crCondition condition(int type, const QString &a, const QString &b = QString(), int ored = 0, int negated = 0)
{
    crCondition c;
    c._Type = type;
    c._Ored = ored;
    c._Not = negated;
    c._EqualTo = c._LessThan = c._GreaterThan = c._InSet = c._Like = c._BetweenX = a;
    c._BetweenY = b;
    return c;
}

// Sets no _ReplaceWith; a caller that wants one assigns it to the result. Without a color and a
// stop value the rule has an empty _RowColor and a _StopProcessing of 0.
crEmphasis2 rule(const QString &value, const QString &prepend, const QString &append,
    const QString &color = QString(), int stop = 0)
{
    crEmphasis2 r;
    r._Value = value;
    r._Prepend = prepend;
    r._Append = append;
    r._RowColor = color;
    r._StopProcessing = stop;
    return r;
}

// The table alias is "se" for the table of that name and "ri" for any other. The field alias is
// the bare field name, without the alias in front.
crColumn column(
    const QString &name, const QString &table, const QString &field, const QString &type, int standard = 0)
{
    crColumn c;
    c._Name = name;
    c._Standard = standard;
    c.crField._Table = table;
    c.crField._TableAlias = table == QLatin1String("se") ? QStringLiteral("se") : QStringLiteral("ri");
    c.crField._Name = field;
    c.crField._Type = type;
    c.crField._FieldAlias = field;
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (application.arguments().size() != 2) {
        std::fprintf(stderr, "usage: tdesignershots FOLDER\n");
        return 2;
    }
    folder = application.arguments().at(1);
    QDir().mkpath(folder);
    const Qt::WindowFlags flags = designerDialogFlags();

    {
        vxWhenThenDialog d(nullptr, "when_then", true, flags);
        d.whenEdit->setText(QStringLiteral("1"));
        d.thenEdit->setText(QStringLiteral("<b>Top</b>"));
        report(&d, QStringLiteral("when_then"));
    }
    // One picture for each condition type from 0 to 5, with a new dialog each time so that nothing
    // is left over from the type before. Type 3 gets a comma-separated list as its value, and type
    // 1 is the one shown negated.
    for (int kind = 0; kind < 6; ++kind) {
        vxFieldFilterDialog d(nullptr, "filter_condition", true, flags);
        d.setWindowTitle(QStringLiteral("Edit Filter Condition - result_items.item_rank SMALLINT"));
        d.setFilterCondition(
            condition(kind, kind == 3 ? QStringLiteral("apple,banana,cherry") : QStringLiteral("10"),
                QStringLiteral("20"), 0, kind == 1 ? 1 : 0));
        report(&d, QStringLiteral("filter_condition_%1").arg(kind));
    }
    {
        vxColumnFilterDialog d(nullptr, "column_filter", true, flags);
        d.setWindowTitle(QStringLiteral("Edit Column Filter - result_items.item_rank SMALLINT"));
        crField field = rankField();
        // Three conditions that differ in type and joining. The last one, with 50 and 60, is both
        // ored and negated, so the list has to show the two marks together with a pair of values.
        field.crFilter.push_back(condition(2, QStringLiteral("0")));
        field.crFilter.push_back(condition(1, QStringLiteral("11"), QString(), 0));
        field.crFilter.push_back(condition(4, QStringLiteral("50"), QStringLiteral("60"), 1, 1));
        d.setField(field);
        report(&d, QStringLiteral("column_filter"));
    }
    {
        vxAggregateDialog d(nullptr, "aggregate", true, flags);
        d.setWindowTitle(QStringLiteral("Edit Aggregate - result_items.item_rank SMALLINT"));
        crAggregate aggregate;
        aggregate._FunctionName = QStringLiteral("AVG");
        aggregate._RoundValue = 1;
        aggregate._DecimalPlaces = 2;
        // The aggregate has a filter of its own beside the function and rounding, so that this
        // part of the dialog is not empty in the picture.
        aggregate.crFilter.push_back(condition(4, QStringLiteral("1"), QStringLiteral("5")));
        d.setAggregate(aggregate, rankField());
        report(&d, QStringLiteral("aggregate"));
    }
    {
        vxCaseStatementDialog d(nullptr, "case_statement", true, flags);
        d.setWindowTitle(QStringLiteral("Edit Case - result_items.item_rank SMALLINT"));
        crCaseFunction cased;
        cased._ElseValue = QStringLiteral("Other");
        // The first element names std::pair because the type of the whole list is deduced from it.
        for (const auto &[when, then] : { std::pair { "1", "Top" }, { "2", "Second" }, { "3", "Third" } }) {
            crWhenThen pair;
            pair._WhenValue = QLatin1String(when);
            pair._ThenValue = QLatin1String(then);
            cased.crWhenThens.push_back(pair);
        }
        cased.crFilter.push_back(condition(1, QStringLiteral("4")));
        d.setCaseFunction(cased, rankField());
        report(&d, QStringLiteral("case_statement"));
    }
    {
        vxEmphasisDialog d(nullptr, "emphasis", true, flags);
        crEmphasis2 r = rule(QStringLiteral("in(domain names) Competitors"), QStringLiteral("<b>"),
            QStringLiteral("</b>"), QStringLiteral("#FFE4E1"), 2);
        r._ReplaceWith = QStringLiteral("Rival");
        d.setEmphasis(r);
        report(&d, QStringLiteral("emphasis_rule"));
        // The same dialog gets a second rule, this time without color, replacement or stop value.
        // Its picture therefore also shows whether the fields of the first rule have been emptied.
        d.setEmphasis(rule(QStringLiteral("highlight"), QStringLiteral("<u>"), QStringLiteral("</u>")));
        report(&d, QStringLiteral("emphasis_rule_highlight"));
    }
    {
        vxEmphasizeDialog d(nullptr, "emphasize", true, flags);
        d.setWindowTitle(QStringLiteral("Edit Emphasis - result_items.item_url VARCHAR(255)"));
        // crEmphasize2 is a list of rules and has settings for the whole column besides, so the
        // fields are assigned and the rules pushed on the same object.
        crEmphasize2 set;
        set._Prepend = QStringLiteral("<small>");
        set._Append = QStringLiteral("</small>");
        set._ShowHost = 1;
        set._ShowPath = 1;
        // The three rules differ in what they carry: text with a row color, nothing but a stop
        // value, and text with a [[diff]] marker.
        set.push_back(rule(QStringLiteral("sw http://example.com"), QStringLiteral("<b>"),
            QStringLiteral("</b>"), QStringLiteral("lightgreen")));
        set.push_back(rule(QStringLiteral("!= x"), QString(), QString(), QString(), 2));
        set.push_back(rule(
            QStringLiteral("up"), QStringLiteral("<font color=green>+[[diff]] "), QStringLiteral("</font>")));
        d.setEmphasize(set);
        report(&d, QStringLiteral("emphasize"));
        vxEmphasizeDialog plain(nullptr, "emphasize", true, flags);
        // A child that was hidden explicitly stays hidden when its window is shown, so report()
        // does not bring the group box back.
        plain.urlOperatorsGroupBox->hide();
        plain.setEmphasize(crEmphasize2());
        report(&plain, QStringLiteral("emphasize_no_url"));
    }
    {
        vxEditColumnDialog d(nullptr, "column_edit", true, flags);
        d.setWindowTitle(QStringLiteral("Edit Column - result_items.item_rank SMALLINT"));
        crColumn c = column(QStringLiteral("Best Position"), "result_items", "item_rank", "SMALLINT");
        c._Sort = 1;
        c._Width = 80;
        c._Align = 3;
        c._VerticalAlign = 2;
        c._HeaderAlign = 2;
        d.setColumn(c);
        report(&d, QStringLiteral("column_edit"));
    }

    // The pages, in a tab widget as the custom report dialog holds them.
    QTemporaryDir dir;
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), dir.path())) {
        std::fprintf(stderr, "no project: %s\n", qPrintable(project.error()));
        return 1;
    }
    // The ids are kept because the keyword, the engine and the keyword filter below refer to them.
    // All rows have to be in place before the pages are made, which read the categories at that
    // time.
    const int fruit = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2);
    project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Smart keywords"), 3, true);
    const int mine = project.addCategory(QStringLiteral("se_category"), QStringLiteral("My engines"), 3);
    const int rivals = project.addCategory(QStringLiteral("urls_category"), QStringLiteral("Competitors"), 2);
    project.addKeyword(QStringLiteral("apple"), fruit, 1);
    project.addEngine(10, QStringLiteral("Ten"), mine, 1);
    Q_UNUSED(rivals)

    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("Edit Custom Report - Top Positions"));
    // Made with tabs as parent, as are the other pages, so the tab widget deletes them and nothing
    // here does.
    auto *columns = new vxReportTabPositionSummary(&tabs, "ranking_standard_tab");
    crPositionSummary layout;
    layout._Style = 2;
    for (const crColumn &c : { column("Search Engine", "se", "name", "VARCHAR(255)"),
             column("Keyword", "ranking_keywords", "keyword", "VARCHAR(255)"),
             column("URL", "result_items", "item_url", "VARCHAR(255)"),
             column("Position", "result_items", "item_rank", "SMALLINT"),
             column("Title", "result_items", "item_title", "VARCHAR(255)", 1) })
        layout.crColumns.push_back(c);
    // The positions count from 0 in the list above: 3 is "Position" and 2 is "URL". Reordering
    // that list would put the aggregate, the emphasis and the filter on other columns.
    layout.crColumns.at(3).crAggregate._FunctionName = QStringLiteral("MIN");
    layout.crColumns.at(3).crEmphasize2.push_back(
        rule(QStringLiteral("< 4"), QStringLiteral("<b>"), QStringLiteral("</b>")));
    layout.crColumns.at(2).crField.crFilter.push_back(condition(5, QStringLiteral("%example%")));
    columns->setCustomColumns(layout, layout);
    tabs.addTab(columns, columns->windowTitle());
    auto *domains = new vxReportTabDomain(&tabs, "domain_tab");
    crDomains domainFilter;
    domainFilter.crCategories.insert(1);
    domains->setCustomDomains(domainFilter, domainFilter);
    tabs.addTab(domains, domains->windowTitle());
    auto *keywords = new vxReportTabKeyword(&tabs, "keyword_tab");
    crKeywords keywordFilter;
    keywordFilter.crCategories.insert(fruit);
    // The first filter is the one to show and the second the default that the page goes back to.
    // Both are the same here.
    keywords->setCustomKeywords(keywordFilter, keywordFilter);
    tabs.addTab(keywords, keywords->windowTitle());
    auto *engines = new vxReportTabEngine(&tabs, "engine_tab");
    crEngines engineFilter;
    // With this set the engines page shows its list and the IN and NOT IN buttons disabled, so
    // they are absent from the printed tab order.
    engineFilter._UseSelection = 1;
    engines->setCustomEngines(engineFilter, engineFilter);
    tabs.addTab(engines, engines->windowTitle());
    // Takes the larger of the two sizes in each direction: 600x400 and 640x380 would give 640x400.
    // The size is set once, before the first picture.
    tabs.resize(tabs.sizeHint().expandedTo(tabs.minimumSizeHint()));
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        report(&tabs, QStringLiteral("page_%1").arg(tabs.widget(i)->objectName()));
    }
    // Selecting a row from code raises no click signal, so columnsClicked() is called by hand to
    // let the page react as it would to the user's click.
    columns->lvColumns->setCurrentItem(columns->lvColumns->topLevelItem(3));
    columns->columnsClicked(columns->lvColumns->currentItem());
    tabs.setCurrentIndex(0);
    // report() left the tab widget hidden. It has to be on the screen again, as the menu is placed
    // by the position of the button.
    tabs.show();
    QApplication::processEvents();
    // popup() raises aboutToShow() itself as well, so whatever is connected to the signal runs
    // twice here.
    emit columns->filterButton->menu()->aboutToShow();
    // popup() returns at once, where exec() would wait for a choice, so the program can go on to
    // take the picture. The point is the lower left corner of the button, in screen coordinates.
    columns->filterButton->menu()->popup(
        columns->filterButton->mapToGlobal(QPoint(0, columns->filterButton->height())));
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // The menu is a window of its own and would not appear in a picture taken of tabs, so it is
    // grabbed by itself.
    columns->filterButton->menu()->grab().save(QDir(folder).filePath(QStringLiteral("page_filter_menu.png")));
    columns->filterButton->menu()->hide();
    project.close();
    return 0;
}
