// The Columns page and its rows: roles, check boxes and indents by layout;
// layout choices kept legal; adding, moving and removing columns; the column
// dialogs opened from the page; column widths in the settings.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "vxaggregatebase.h"
#include "vxcasestatementbase.h"
#include "vxcolumnfilterbase.h"
#include "vxcolumnitem.h"
#include "vxdesignerkeys.h"
#include "vxeditcolumnbase.h"
#include "vxemphasizebase.h"
#include "vxfieldfilterbase.h"
#include "vximages.h"
#include "vxreporttabpositionsummary.h"
#include "vxwhenthenbase.h"

// Loads small hand-built report definitions into a real vxReportTabPositionSummary widget and
// checks both what it shows and what it hands back. A typical test calls setCustomColumns, acts on
// the page by mouse, keys, combo boxes or direct slot calls, then reads rows from lvColumns and
// the resulting definition from customColumns. Modal dialogs and message boxes go through a
// tDialogDriver, whose handlers are pushed before the action that opens the dialog and in the
// order the dialogs appear. Column widths live in a settings key shared by all pages, so init puts
// it back to its default before each test.
Q_DECLARE_METATYPE(QList<bool>)

namespace {

// A nonzero standard makes the column a template and also marks it hidden, so a template starts as
// _Standard 1 and _Hidden 1. duplicateAndInsert relies on this pair: it expects both to be 0 once
// the template has been inserted as a real column.
crColumn makeColumn(const QString &name, const QString &table, const QString &alias, const QString &field,
    const QString &type, const QString &fieldAlias, int standard = 0)
{
    crColumn column;
    column._Name = name;
    column._Standard = standard;
    column._Hidden = standard != 0 ? 1 : 0;
    column.crField._Table = table;
    column.crField._TableAlias = alias;
    column.crField._Name = field;
    column.crField._Type = type;
    column.crField._FieldAlias = fieldAlias;
    return column;
}

crColumn engine()
{
    return makeColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
}
crColumn keyword()
{
    return makeColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1");
}
crColumn rank()
{
    // The markup in the name lets tests tell the stored name from the shown one. The row's cell
    // reads "Best Position", while the column itself, the edit dialog and the returned definition
    // keep the tags.
    return makeColumn("<b>Best</b> Position", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2");
}
crColumn url()
{
    return makeColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url3");
}
crColumn titleTemplate()
{
    return makeColumn("Title", "result_items", "ri", "item_title", "VARCHAR(255)", "ri_item_title", 1);
}
crColumn hostTemplate()
{
    // The ampersand checks menu escaping: a single one in a menu text marks a shortcut letter, so
    // the Add menu has to show this name as "Host && Port".
    return makeColumn("Host & Port", "result_items", "ri", "item_host", "VARCHAR(255)", "ri_item_host", 1);
}

// Sets only the three layout choices and the columns. Chart type, chart subtype, the zero-rows
// flag and _NextAlias keep the defaults of crPositionSummary, and tests that need other values set
// them on the returned copy.
crPositionSummary layout(int type, int style, int chartStyle, const QList<crColumn> &columns)
{
    crPositionSummary summary;
    summary._Type = type;
    summary._Style = style;
    summary._ChartStyle = chartStyle;
    for (const crColumn &c : columns)
        summary.crColumns.push_back(c);
    return summary;
}

// The stock-like default: four columns in use, two templates after them.
crPositionSummary defaults()
{
    crPositionSummary summary
        = layout(0, 0, 0, { engine(), keyword(), rank(), url(), titleTemplate(), hostTemplate() });
    // Duplicating a column draws its alias suffix from this counter. restoreDefaults compares
    // whole definitions, so the starting value is spelled out here.
    summary._NextAlias = 0;
    return summary;
}

// Returns a copy, so the list stays valid when the argument is the temporary returned by
// customColumns(), as it is in many of the calls below.
QList<crColumn> columnsOf(const crPositionSummary &summary)
{
    return QList<crColumn>(summary.crColumns.begin(), summary.crColumns.end());
}

// The index is a position, not an identity: after a move or removal the same index gives another
// column, so tests look the row up again. The cast is unchecked and needs each top-level item to
// be a vxColumnItem, and the index must be in range because topLevelItem returns null otherwise.
vxColumnItem *rowAt(vxReportTabPositionSummary &page, int index)
{
    return static_cast<vxColumnItem *>(page.lvColumns->topLevelItem(index));
}

// Reads the entries the menu holds at this moment and does not run its fill-in. For a menu built
// on opening, the caller must emit aboutToShow first or it sees the entries of the last opening.
QStringList menuTexts(QToolButton *button)
{
    QStringList texts;
    for (QAction *action : button->menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Runs a drop-down menu's fill-in as opening it would, then triggers an entry.
void triggerMenu(QToolButton *button, const QString &text)
{
    // The fill-in may replace the actions, so the entries are looked up only after the signal has
    // been handled. An action fetched earlier could be stale.
    emit button->menu()->aboutToShow();
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            // Returning at once keeps a second entry with the same text from being triggered too,
            // and skips the failure below.
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only, so the calling test carries on
    // with its next statement.
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

// QIcon has no equality operator, so the icon is rendered at 16 by 16 and compared pixel by pixel
// with the named picture. The named picture must itself be 16 by 16, since images of different
// sizes are unequal.
bool sameImage(const QIcon &icon, const QString &name)
{
    return icon.pixmap(16, 16).toImage() == loadPixmap(name).toImage();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot whose name ends in _data is not a test itself: it fills the table for the slot of
// the same name, which then runs once per table row. init is also special and runs before each of
// these runs.
class tst_ColumnsPage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // rows
    void roles_data();
    void roles();
    void requiredColumnShowsGreyedTick();
    void checkBoxHidesColumn();
    void cellTexts();

    // layout
    void showsADefinition();
    void refusedLayouts_data();
    void refusedLayouts();
    void acceptedLayoutChangesRoles();
    void chartTypesAndSubTypes();
    void storedChartTypeNotOffered();
    void zeroRowsBox();

    // columns
    void duplicateAndInsert();
    void restoreDefaults();
    void removeKeepsTheMinimum();
    void moveRows();
    void buttonStates();
    void columnWidths();

    // column dialogs
    void editColumn();
    void filterFromThePage();
    void caseFromThePage();
    void aggregateFromThePage();
    void emphasisFromThePage_data();
    void emphasisFromThePage();
    void cancelledDialogsWriteNothing();
    void menusFollowTheColumn();
    void pageLook();
};

void tst_ColumnsPage::init()
{
    // The setting outlives the page that wrote it. The columnWidths test stores values such as
    // 99999, which would otherwise shape the pages built in later tests.
    vxDesignerKeys::columnWidths.setValue(vxDesignerKeys::columnWidths.defaultValue());
}

// The length of the roles list also decides how many columns the test builds. The hideable and
// indents lists are read with the same index, so each must have exactly as many entries as roles.
void tst_ColumnsPage::roles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("chartStyle");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QList<bool>>("hideable");
    QTest::addColumn<QList<int>>("indents");

    using B = QList<bool>;
    using I = QList<int>;
    // The chart style of 1 is deliberate noise: a columnar report has to ignore it. Only the first
    // column is required here, so the second may be hidden.
    QTest::newRow("columnar flat") << 0 << 0 << 1 << QStringList { "Column", "Column" } << B { false, true }
                                   << I { 0, 0 };
    QTest::newRow("columnar grouped") << 0 << 1 << 0 << QStringList { "Row", "Column", "Column" }
                                      << B { false, true, true } << I { 0, 1, 1 };
    // Each grouping level takes one leading column as a Row and pushes what follows one step in.
    // With two levels the indents are 0 and 1 for the Rows and 2 for both remaining columns, and
    // only the Rows are required.
    QTest::newRow("columnar subgrouped") << 0 << 2 << 0 << QStringList { "Row", "Row", "Column", "Column" }
                                         << B { false, false, true, true } << I { 0, 1, 2, 2 };
    // Type 9 and style 7 match no combo box entry. The page falls back to type 0 and style 0, so
    // the expected values equal those of the first table row.
    QTest::newRow("unknown type and style: columnar flat")
        << 9 << 7 << 0 << QStringList { "Column", "Column" } << B { false, true } << I { 0, 0 };
    // In a cross-tab the last two places are Cross-tab and Data, and what comes before them is a
    // Row or a Column depending on the style.
    QTest::newRow("cross-tab flat, three") << 1 << 0 << 0 << QStringList { "Column", "Cross-tab", "Data" }
                                           << B { false, false, false } << I { 0, 0, 0 };
    QTest::newRow("cross-tab grouped, three") << 1 << 1 << 0 << QStringList { "Row", "Cross-tab", "Data" }
                                              << B { false, false, false } << I { 0, 1, 1 };
    // Two columns cannot fill Row, Cross-tab and Data. The leading Row and the closing Data win
    // and Cross-tab is left out, so the indents are 0 and 1.
    QTest::newRow("cross-tab grouped, two: Row comes first")
        << 1 << 1 << 0 << QStringList { "Row", "Data" } << B { false, false } << I { 0, 1 };
    // Here the required Column is the one next to Cross-tab, not the first. Of five columns,
    // indexes 0 and 1 may be hidden while 2, 3 and 4 may not, the reverse of the columnar rule
    // where the leading column is the fixed one.
    QTest::newRow("cross-tab flat, five")
        << 1 << 0 << 0 << QStringList { "Column", "Column", "Column", "Cross-tab", "Data" }
        << B { true, true, false, false, false } << I { 0, 0, 0, 0, 0 };
    QTest::newRow("cross-tab subgrouped, five")
        << 1 << 2 << 0 << QStringList { "Row", "Row", "Column", "Cross-tab", "Data" }
        << B { false, false, false, false, false } << I { 0, 1, 2, 2, 2 };
    // The style of 2 must not matter for a chart, which goes by its chart style instead. The
    // labels and the first series are required, and further series may be hidden.
    QTest::newRow("chart, flat series") << 2 << 2 << 0 << QStringList { "X-Labels", "Y-Series", "Y-Series" }
                                        << B { false, false, true } << I { 0, 1, 1 };
    // A grouped-series chart uses exactly three columns: labels, group and series. Columns 3 and 4
    // have no part in it, so they read Ignored, can be hidden and share the indent of the series.
    QTest::newRow("chart, grouped series")
        << 2 << 0 << 1 << QStringList { "X-Labels", "Y-Series Group", "Y-Series", "Ignored", "Ignored" }
        << B { false, false, false, true, true } << I { 0, 1, 2, 2, 2 };
}

void tst_ColumnsPage::roles()
{
    QFETCH(int, type);
    QFETCH(int, style);
    QFETCH(int, chartStyle);
    QFETCH(QStringList, roles);
    QFETCH(QList<bool>, hideable);
    QFETCH(QList<int>, indents);
    QList<crColumn> columns;
    // Only the number of columns matters to the roles. The numbered names and aliases, C0 with c0
    // and so on, just keep the rows distinct.
    for (int i = 0; i < roles.size(); ++i)
        columns << makeColumn(
            QStringLiteral("C%1").arg(i), "se", "se", "name", "VARCHAR(255)", QStringLiteral("c%1").arg(i));
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(type, style, chartStyle, columns), layout(0, 0, 0, {}));
    QCOMPARE(rowTexts(page.lvColumns, 1), roles);
    for (int i = 0; i < roles.size(); ++i) {
        vxColumnItem *row = rowAt(page, i);
        QCOMPARE(row->canHide(), hideable.at(i));
        // The tick has three meanings: checked is shown, unchecked is hidden, and partially
        // checked marks a column the layout needs, which the user cannot untick. The columns built
        // above are not hidden, so unchecked cannot occur here.
        QCOMPARE(row->checkState(0), hideable.at(i) ? Qt::Checked : Qt::PartiallyChecked);
        QCOMPARE(bool(row->flags() & Qt::ItemIsUserCheckable), hideable.at(i));
        QCOMPARE(row->indentLevel(), indents.at(i));
        QCOMPARE(row->data(0, vxColumnItem::IndentRole).toInt(), indents.at(i));
    }
}

// Follows one hidden column through a move up and back down. At index 1 it may be hidden and
// starts unchecked; at index 0 it is required, which clears the hidden flag in the column itself
// and not just in the view. Moving it down again makes it hideable but does not bring the old flag
// back, so it ends checked with _Hidden 0.
void tst_ColumnsPage::requiredColumnShowsGreyedTick()
{
    crColumn hidden = keyword();
    hidden._Hidden = 1;
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), hidden }), defaults());
    QCOMPARE(rowAt(page, 1)->checkState(0), Qt::Unchecked);
    // Moved to the first place the layout needs it: shown, and it stays shown.
    page.lvColumns->setCurrentItem(rowAt(page, 1));
    page.upClicked();
    QCOMPARE(rowAt(page, 0)->column()._Name, QStringLiteral("Keyword"));
    QCOMPARE(rowAt(page, 0)->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(rowAt(page, 0)->column()._Hidden, 0);
    page.downClicked();
    QCOMPARE(rowAt(page, 1)->checkState(0), Qt::Checked);
    QCOMPARE(columnsOf(page.customColumns()).at(1)._Hidden, 0);
}

void tst_ColumnsPage::checkBoxHidesColumn()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), keyword(), rank() }), defaults());
    // The page has to be laid out before visualItemRect gives usable positions, and its window has
    // to be active before setFocus and the space key can work.
    QVERIFY(showActive(&page));
    const auto boxOf = [&page](int index) {
        const QRect rect = page.lvColumns->visualItemRect(rowAt(page, index));
        // Twelve pixels in from the left edge lands on the check box, which holds only for a row
        // with indent 0. The report is columnar flat, so that is true of each row here.
        return QPoint(rect.left() + 12, rect.center().y());
    };
    // Mouse events go to the viewport, because item views receive them there and visualItemRect
    // uses its coordinates. Key events further down go to the tree itself.
    QTest::mouseClick(page.lvColumns->viewport(), Qt::LeftButton, {}, boxOf(1));
    QCOMPARE(rowAt(page, 1)->checkState(0), Qt::Unchecked);
    QCOMPARE(rowAt(page, 1)->column()._Hidden, 1);
    // The first column of a flat report cannot be hidden.
    QTest::mouseClick(page.lvColumns->viewport(), Qt::LeftButton, {}, boxOf(0));
    QCOMPARE(rowAt(page, 0)->checkState(0), Qt::PartiallyChecked);
    // The space bar toggles the current row's box.
    page.lvColumns->setFocus();
    page.lvColumns->setCurrentItem(rowAt(page, 2));
    QTest::keyClick(page.lvColumns, Qt::Key_Space);
    QCOMPARE(rowAt(page, 2)->column()._Hidden, 1);
    const QList<crColumn> result = columnsOf(page.customColumns());
    QCOMPARE(result.at(0)._Hidden, 0);
    QCOMPARE(result.at(1)._Hidden, 1);
    QCOMPARE(result.at(2)._Hidden, 1);
    QTest::keyClick(page.lvColumns, Qt::Key_Space);
    QCOMPARE(columnsOf(page.customColumns()).at(2)._Hidden, 0);
}

void tst_ColumnsPage::cellTexts()
{
    crColumn filtered = rank();
    // The edit dialog stores 2 for a descending sort. The value 5 checks that the cell text copes
    // with a larger number too: it also reads Descending, while 0 reads Default and 1 reads
    // Ascending.
    filtered._Sort = 5;
    crCondition condition;
    condition._EqualTo = QStringLiteral("1");
    filtered.crField.crFilter.push_back(condition);
    filtered.crAggregate._FunctionName = QStringLiteral("MIN");
    crColumn ascending = keyword();
    ascending._Sort = 1;
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), ascending, filtered }), defaults());
    QCOMPARE(rowTexts(page.lvColumns, 0), (QStringList { "Engine", "Keyword", "Best Position" }));
    QCOMPARE(rowTexts(page.lvColumns, 2), (QStringList { "Default", "Ascending", "Descending" }));
    QCOMPARE(rowTexts(page.lvColumns, 3), (QStringList { "VARCHAR(255)", "VARCHAR(255)", "SMALLINT" }));
    vxColumnItem *row = rowAt(page, 2);
    // Cells 4 to 7 stand for filter, case, aggregate and emphasis, in that order. This column has
    // a filter and an aggregate, so cells 4 and 6 carry the flag, and the other two carry the
    // blank picture.
    QVERIFY(sameImage(row->icon(4), QStringLiteral("Flag_greenHS.png")));
    QVERIFY(sameImage(row->icon(5), QStringLiteral("blank_16x16.png")));
    QVERIFY(sameImage(row->icon(6), QStringLiteral("Flag_greenHS.png")));
    QVERIFY(sameImage(row->icon(7), QStringLiteral("blank_16x16.png")));
    QVERIFY(page.lvColumns->alternatingRowColors());
    QCOMPARE(page.lvColumns->palette().color(QPalette::AlternateBase), QColor(237, 243, 254));
}

void tst_ColumnsPage::showsADefinition()
{
    // The chart fields are filled in although the report is a cross-tab. The page must show them
    // in its chart combo boxes and return them untouched, so that switching type loses nothing.
    crPositionSummary current = defaults();
    current._Type = 1;
    current._Style = 1;
    current._ShowAllZeroRows = 1;
    current._ChartStyle = 1;
    current._ChartType = 2;
    current._ChartSubType = 1;
    vxReportTabPositionSummary page(nullptr, QStringLiteral("ranking_standard_tab"));
    QCOMPARE(page.objectName(), QStringLiteral("ranking_standard_tab"));
    page.setCustomColumns(current, defaults());
    QCOMPARE(page.reportTypeComboBox->currentText(), QStringLiteral("Cross-tab"));
    QCOMPARE(page.reportStyleComboBox->currentText(), QStringLiteral("Grouped"));
    QVERIFY(page.showAllZeroRows->isChecked());
    // Index 0 is the stack page for columnar and cross-tab reports, and index 1 is the one for
    // charts, as acceptedLayoutChangesRoles shows. Within the first, crosstabStack is at 1 for a
    // cross-tab.
    QCOMPARE(page.reportTypeStack->currentIndex(), 0);
    QCOMPARE(page.crosstabStack->currentIndex(), 1);
    QCOMPARE(page.chartStyleComboBox->currentText(), QStringLiteral("Grouped Series"));
    QCOMPARE(page.chartTypeComboBox->currentText(), QStringLiteral("Area"));
    QCOMPARE(page.chartSubTypeComboBox->currentText(), QStringLiteral("Stacked"));
    // Template columns are not listed and not given back.
    QCOMPARE(rowTexts(page.lvColumns), (QStringList { "Engine", "Keyword", "Best Position", "URL" }));
    QCOMPARE(page.lvColumns->currentItem(), page.lvColumns->topLevelItem(0));
    QVERIFY(page.lvColumns->currentItem()->isSelected());
    const crPositionSummary result = page.customColumns();
    crPositionSummary expected = current;
    // Cuts off the two templates after the four columns in use. The rest of the definition has to
    // come back equal, field for field.
    expected.crColumns.resize(4);
    QVERIFY(result == expected);
}

// Each row holds a starting definition, the combo box to change, the entry chosen there and the
// expected message. The message names the layout that was asked for, not the current one, together
// with the minimum of columns it needs.
void tst_ColumnsPage::refusedLayouts_data()
{
    QTest::addColumn<crPositionSummary>("definition");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("message");

    QTest::newRow("cross-tab needs three") << layout(0, 0, 0, { engine(), keyword() }) << "reportTypeComboBox"
                                           << 1 << "A Cross-tab Flat report requires a minimum of 3 columns.";
    QTest::newRow("subgrouped needs two") << layout(0, 0, 0, { engine() }) << "reportStyleComboBox" << 2
                                          << "A Columnar Subgrouped report requires a minimum of 2 columns.";
    // The lambda is called on the spot because layout() has no parameter for the chart type. Type
    // 1 is what puts "Line" into the expected message.
    QTest::newRow("grouped series needs three") << [] {
        crPositionSummary chart = layout(2, 0, 0, { engine(), rank() });
        chart._ChartType = 1;
        return chart;
    }() << "chartStyleComboBox" << 1 << "A Grouped Series Line Chart requires a minimum of 3 columns.";
    // The starting definition is itself too short for its layout: a subgrouped cross-tab with one
    // column. It still loads and comes back unchanged, so the minimum is enforced when the user
    // picks a layout and not when a definition is loaded.
    QTest::newRow("chart needs two") << layout(1, 2, 0, { engine() }) << "reportTypeComboBox" << 2
                                     << "A Flat Series Bar Chart requires a minimum of 2 columns.";
}

void tst_ColumnsPage::refusedLayouts()
{
    QFETCH(crPositionSummary, definition);
    QFETCH(QString, combo);
    QFETCH(int, entry);
    QFETCH(QString, message);
    vxReportTabPositionSummary page;
    page.setCustomColumns(definition, defaults());
    QVERIFY(showActive(&page));
    tDialogDriver driver;
    // The table names the combo box by its object name, so those names on the page must match the
    // strings in the data.
    auto *box = page.findChild<QComboBox *>(combo);
    QVERIFY(box);
    const int before = box->currentIndex();
    box->setFocus();
    // Setting the index in code does not emit activated, which Qt keeps for choices made by the
    // user, so it is emitted by hand. By the time the page reacts, the box already shows the
    // refused entry, and the page has to put the old one back.
    box->setCurrentIndex(entry); // the entry the user is choosing
    emit box->activated(entry);
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.at(0).caption, QStringLiteral("Custom Report - Columns"));
    QCOMPARE(driver.boxes.at(0).text, message);
    QCOMPARE(driver.boxes.at(0).buttons, QStringList { "OK" });
    QCOMPARE(box->currentIndex(), before);
    QVERIFY(page.customColumns() == definition);
}

// Three columns are enough for each layout chosen on the way, so no step may be refused. The
// driver is there to record any message box, which the isEmpty check would then report. The style
// chosen for the cross-tab also survives the switch to a chart: _Style is still 1 at the end.
void tst_ColumnsPage::acceptedLayoutChangesRoles()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), keyword(), rank() }), defaults());
    QVERIFY(showActive(&page));
    tDialogDriver driver;
    QVERIFY(chooseEntry(page.reportTypeComboBox, 1));
    QCOMPARE(rowTexts(page.lvColumns, 1), (QStringList { "Column", "Cross-tab", "Data" }));
    QCOMPARE(page.crosstabStack->currentIndex(), 1);
    QVERIFY(chooseEntry(page.reportStyleComboBox, 1));
    QCOMPARE(rowTexts(page.lvColumns, 1), (QStringList { "Row", "Cross-tab", "Data" }));
    QVERIFY(chooseEntry(page.reportTypeComboBox, 2));
    QCOMPARE(page.reportTypeStack->currentIndex(), 1);
    QCOMPARE(rowTexts(page.lvColumns, 1), (QStringList { "X-Labels", "Y-Series", "Y-Series" }));
    QVERIFY(chooseEntry(page.chartStyleComboBox, 1));
    QCOMPARE(rowTexts(page.lvColumns, 1), (QStringList { "X-Labels", "Y-Series Group", "Y-Series" }));
    QVERIFY(driver.boxes.isEmpty());
    const crPositionSummary result = page.customColumns();
    QCOMPARE(result._Type, 2);
    QCOMPARE(result._Style, 1);
    QCOMPARE(result._ChartStyle, 1);
}

// Walks through the chart lists step by step, since each list depends on an earlier choice: the
// style decides which types are offered, and the type decides which subtypes are. The starting
// point is a line chart with subtype 2, Percent.
void tst_ColumnsPage::chartTypesAndSubTypes()
{
    crPositionSummary chart = layout(2, 0, 0, { engine(), keyword(), rank() });
    chart._ChartType = 1;
    chart._ChartSubType = 2;
    vxReportTabPositionSummary page;
    page.setCustomColumns(chart, defaults());
    QVERIFY(showActive(&page));
    const auto items = [](QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    QCOMPARE(items(page.chartTypeComboBox), (QStringList { "Bar", "Line", "Area", "Pie" }));
    QCOMPARE(items(page.chartSubTypeComboBox), (QStringList { "Normal", "Stacked", "Percent" }));
    QCOMPARE(page.chartSubTypeComboBox->currentIndex(), 2);
    QVERIFY(chooseEntry(page.chartTypeComboBox, 0));
    QCOMPARE(
        items(page.chartSubTypeComboBox), (QStringList { "Normal", "Stacked", "Percent", "Multi-Rows" }));
    // Choosing another type resets the subtype to 0 even when the old one is still on offer:
    // Percent exists for bars too, yet it is not kept.
    QCOMPARE(page.customColumns()._ChartSubType, 0);
    QVERIFY(chooseEntry(page.chartSubTypeComboBox, 3));
    QCOMPARE(page.customColumns()._ChartSubType, 3);
    QVERIFY(chooseEntry(page.chartTypeComboBox, 3));
    QCOMPARE(items(page.chartSubTypeComboBox), QStringList { "Normal" });
    QCOMPARE(page.customColumns()._ChartType, 3);
    QCOMPARE(page.customColumns()._ChartSubType, 0);
    // Grouped series offers no pie: the chart falls back to a normal bar chart.
    QVERIFY(chooseEntry(page.chartStyleComboBox, 1));
    QCOMPARE(items(page.chartTypeComboBox), (QStringList { "Bar", "Line", "Area" }));
    QCOMPARE(page.chartTypeComboBox->currentText(), QStringLiteral("Bar"));
    QCOMPARE(page.customColumns()._ChartType, 0);
    QCOMPARE(page.chartSubTypeComboBox->count(), 4);
    // A chart type the list still offers stays chosen.
    QVERIFY(chooseEntry(page.chartTypeComboBox, 2));
    QVERIFY(chooseEntry(page.chartSubTypeComboBox, 1));
    // Unlike a change of type, a change of style leaves the subtype alone as long as the type is
    // still offered. Area with Stacked stays as it was, so the subtype is still 1.
    QVERIFY(chooseEntry(page.chartStyleComboBox, 0));
    QCOMPARE(page.chartTypeComboBox->currentText(), QStringLiteral("Area"));
    QCOMPARE(page.customColumns()._ChartSubType, 1);
}

// The correction happens while loading, with no action by the user, and shows up in the returned
// definition. Type 3 is a pie, which grouped series does not offer, so it becomes 0; subtype 9 is
// beyond the list for bars and becomes 0 as well.
void tst_ColumnsPage::storedChartTypeNotOffered()
{
    crPositionSummary chart = layout(2, 0, 1, { engine(), keyword(), rank() });
    chart._ChartType = 3;
    vxReportTabPositionSummary page;
    page.setCustomColumns(chart, defaults());
    QCOMPARE(page.chartTypeComboBox->currentText(), QStringLiteral("Bar"));
    QCOMPARE(page.customColumns()._ChartType, 0);
    chart._ChartStyle = 0;
    chart._ChartType = 0;
    chart._ChartSubType = 9;
    page.setCustomColumns(chart, defaults());
    QCOMPARE(page.chartSubTypeComboBox->currentText(), QStringLiteral("Normal"));
    QCOMPARE(page.customColumns()._ChartSubType, 0);
}

// The flag is a number, so ticking the box has to store exactly 1 and clearing it exactly 0.
void tst_ColumnsPage::zeroRowsBox()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(1, 0, 0, { engine(), keyword(), rank() }), defaults());
    QVERIFY(showActive(&page));
    clickCheck(page.showAllZeroRows);
    QCOMPARE(page.customColumns()._ShowAllZeroRows, 1);
    clickCheck(page.showAllZeroRows);
    QCOMPARE(page.customColumns()._ShowAllZeroRows, 0);
}

void tst_ColumnsPage::duplicateAndInsert()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), rank() }), defaults());
    // The template entries come from the defaults passed as the second argument. The loaded
    // definition has no templates of its own, yet both are listed here.
    QCOMPARE(menuTexts(page.addButton), (QStringList { "Duplicate", "-", "Title", "Host && Port" }));
    page.lvColumns->setCurrentItem(rowAt(page, 1));
    triggerMenu(page.addButton, QStringLiteral("Duplicate"));
    // Duplicates the same source again: the first copy was added at the end and row 1 stayed
    // current. The two copies therefore land at indexes 2 and 3.
    page.duplicateClicked();
    // The new rows are not made current.
    QCOMPARE(page.lvColumns->currentItem(), rowAt(page, 1));
    triggerMenu(page.addButton, QStringLiteral("Title"));
    triggerMenu(page.addButton, QStringLiteral("Title"));
    const crPositionSummary result = page.customColumns();
    // Only duplicates use up the alias counter. It started at 0, the two copies took 0 and 1, and
    // the two inserted templates took nothing, so it stands at 2.
    QCOMPARE(result._NextAlias, 2);
    const QList<crColumn> columns = columnsOf(result);
    QCOMPARE(columns.size(), 6);
    // The number is appended to the alias of the source as text: "ri_item_rank2" followed by 0
    // gives "ri_item_rank20", and the next copy ends in 21.
    QCOMPARE(columns.at(2).crField._FieldAlias, QStringLiteral("ri_item_rank20"));
    QCOMPARE(columns.at(3).crField._FieldAlias, QStringLiteral("ri_item_rank21"));
    crColumn copy = columns.at(2);
    // Putting the original alias back makes the copy equal to its source, which proves that the
    // alias is all that duplicating changes.
    copy.crField._FieldAlias = rank().crField._FieldAlias;
    QVERIFY(copy == rank());
    // An inserted template turns into an ordinary visible column but keeps its alias unchanged.
    // Inserting it twice therefore gives two equal columns.
    crColumn inserted = titleTemplate();
    inserted._Standard = 0;
    inserted._Hidden = 0;
    QVERIFY(columns.at(4) == inserted);
    QVERIFY(columns.at(5) == inserted);
}

void tst_ColumnsPage::restoreDefaults()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(1, 1, 0, { engine(), keyword(), rank() }), defaults());
    // Index 4 in defaults() is the Title template. The two insertions and the cross-tab layout are
    // there to be undone: afterwards nothing may differ from the defaults, and the Add menu may
    // not list its entries twice.
    page.insertColumn(4);
    page.insertColumn(4);
    page.restoreDefaults();
    QCOMPARE(page.reportTypeComboBox->currentIndex(), 0);
    QCOMPARE(rowTexts(page.lvColumns), (QStringList { "Engine", "Keyword", "Best Position", "URL" }));
    QCOMPARE(page.lvColumns->currentItem(), page.lvColumns->topLevelItem(0));
    QCOMPARE(menuTexts(page.addButton), (QStringList { "Duplicate", "-", "Title", "Host && Port" }));
    crPositionSummary expected = defaults();
    expected.crColumns.resize(4);
    QVERIFY(page.customColumns() == expected);
}

void tst_ColumnsPage::removeKeepsTheMinimum()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine() }), defaults());
    tDialogDriver driver;
    // No row is chosen first because loading a definition makes its first row current. With one
    // column left the removal is refused, and the message uses the singular "column".
    page.removeClicked();
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(
        driver.boxes.at(0).text, QStringLiteral("A Columnar Flat report requires a minimum of 1 column."));
    QCOMPARE(page.lvColumns->topLevelItemCount(), 1);

    page.setCustomColumns(layout(1, 0, 0, { engine(), keyword(), rank(), url() }), defaults());
    page.lvColumns->setCurrentItem(rowAt(page, 0));
    page.removeClicked();
    // The driver keeps its list of boxes for the whole test, so a count that is still 1 means this
    // removal raised no message. Four columns became three, which a flat cross-tab still allows;
    // the next removal is refused and brings the count to 2.
    QCOMPARE(driver.boxes.size(), 1);
    // Roles are worked out afresh from the positions after a removal. Keyword, now first, is the
    // only Column left, followed by Cross-tab and Data.
    QCOMPARE(rowTexts(page.lvColumns, 1), (QStringList { "Column", "Cross-tab", "Data" }));
    QCOMPARE(rowTexts(page.lvColumns, 0), (QStringList { "Keyword", "Best Position", "URL" }));
    page.removeClicked();
    QCOMPARE(driver.boxes.size(), 2);
    QCOMPARE(
        driver.boxes.at(1).text, QStringLiteral("A Cross-tab Flat report requires a minimum of 3 columns."));
}

void tst_ColumnsPage::moveRows()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 1, 0, { engine(), keyword(), rank() }), defaults());
    QVERIFY(showActive(&page));
    clickRow(page.lvColumns, rowAt(page, 2));
    QVERIFY(page.upButton->isEnabled() && !page.downButton->isEnabled());
    page.lvColumns->setFocus();
    QTest::keyClick(page.lvColumns, Qt::Key_Up, Qt::ControlModifier);
    // The key reaches upButton as its shortcut, and Qt answers a button shortcut with an animated
    // click that finishes a moment later. The check therefore has to wait, whereas the mouse
    // clicks below take effect at once.
    QTRY_COMPARE(rowTexts(page.lvColumns), (QStringList { "Engine", "Best Position", "Keyword" }));
    QCOMPARE(page.lvColumns->currentItem()->text(0), QStringLiteral("Best Position"));
    QTest::mouseClick(page.upButton, Qt::LeftButton);
    QCOMPARE(rowTexts(page.lvColumns), (QStringList { "Best Position", "Engine", "Keyword" }));
    // A role belongs to the place and not to the column: Best Position becomes the Row by arriving
    // at the top, and Engine turns into a Column.
    QCOMPARE(rowTexts(page.lvColumns, 1), (QStringList { "Row", "Column", "Column" }));
    QVERIFY(!page.upButton->isEnabled() && page.downButton->isEnabled());
    // The slot is called directly because the button is disabled by now and would ignore a click.
    // The slot has to cope with the first row on its own.
    page.upClicked(); // already first
    QCOMPARE(rowTexts(page.lvColumns).first(), QStringLiteral("Best Position"));
    QTest::mouseClick(page.downButton, Qt::LeftButton);
    QCOMPARE(rowTexts(page.lvColumns), (QStringList { "Engine", "Best Position", "Keyword" }));
    QCOMPARE(columnsOf(page.customColumns()).at(1)._Name, QStringLiteral("<b>Best</b> Position"));
}

// Covers three states: no columns, first row current, and nothing selected. Add stays enabled in
// each, as it can insert a template without a current row, while the other buttons need a column
// to work on.
void tst_ColumnsPage::buttonStates()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, {}), defaults());
    QVERIFY(page.addButton->isEnabled());
    for (QToolButton *button :
        { page.editButton, page.removeButton, page.filterButton, page.caseStatementButton,
            page.aggregateButton, page.emphasizeButton, page.upButton, page.downButton })
        QVERIFY(!button->isEnabled());
    page.setCustomColumns(layout(0, 0, 0, { engine(), keyword() }), defaults());
    QVERIFY(page.editButton->isEnabled() && page.emphasizeButton->isEnabled());
    // Loading makes the first of the two rows current, so there is nowhere to move up but one
    // place to move down.
    QVERIFY(!page.upButton->isEnabled() && page.downButton->isEnabled());
    QVERIFY(showActive(&page));
    clickEmptySpace(page.lvColumns);
    QVERIFY(!page.editButton->isEnabled() && !page.downButton->isEnabled());
    QVERIFY(page.addButton->isEnabled());
}

void tst_ColumnsPage::columnWidths()
{
    // The setting is a comma-separated list of widths in column order. The middle entry is not a
    // number and is read as 0, without spoiling the entries on either side.
    vxDesignerKeys::columnWidths.setValue(QStringLiteral("50,x,70"));
    {
        vxReportTabPositionSummary page;
        QCOMPARE(page.lvColumns->columnWidth(0), 50);
        QCOMPARE(page.lvColumns->columnWidth(1), 0);
        QCOMPARE(page.lvColumns->columnWidth(2), 70);
        page.lvColumns->setColumnWidth(1, 90);
        page.setCustomColumns(layout(0, 0, 0, { engine() }), defaults());
        page.customColumns();
    }
    // The page is gone by now, so this reads what it left in the settings. The 0 was widened to
    // 90, which gives 50,90,70 at the front.
    QVERIFY(vxDesignerKeys::columnWidths.value().startsWith(QLatin1String("50,90,70,")));
    // One width for each of the eight tree columns. The exact count also rules out a trailing
    // comma, since that would split off a ninth, empty part.
    QCOMPARE(vxDesignerKeys::columnWidths.value().split(QLatin1Char(',')).size(), 8);
    vxDesignerKeys::columnWidths.setValue(QString());
    vxReportTabPositionSummary built;
    QVERIFY(built.lvColumns->columnWidth(0) > 0);
    // A huge stored width must be cut down on reading, here to at most 4000, so that one bad entry
    // cannot push the other columns out of reach.
    vxDesignerKeys::columnWidths.setValue(QStringLiteral("99999"));
    vxReportTabPositionSummary clamped;
    QVERIFY(clamped.lvColumns->columnWidth(0) <= 4000);
}

void tst_ColumnsPage::editColumn()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), rank() }), defaults());
    QVERIFY(showActive(&page));
    tDialogDriver driver;
    // The handler has to be queued first, because the dialog is modal and the double click does
    // not return until it has closed.
    driver.push([](QDialog *d) {
        auto *edit = qobject_cast<vxEditColumnBase *>(d);
        QCOMPARE(edit->nameEdit->text(), QStringLiteral("<b>Best</b> Position"));
        edit->nameEdit->setText(QStringLiteral("Best"));
        QVERIFY(chooseEntry(edit->sortComboBox, 2));
        edit->accept();
    });
    doubleClickRow(page.lvColumns, rowAt(page, 1));
    QCOMPARE(driver.names, QStringList { "column_edit" });
    // The caption is built from the table name, not the alias "ri", followed by the field and its
    // type.
    QCOMPARE(driver.captions, QStringList { "Edit Column - result_items.item_rank SMALLINT" });
    QCOMPARE(rowAt(page, 1)->text(0), QStringLiteral("Best"));
    QCOMPARE(rowAt(page, 1)->text(2), QStringLiteral("Descending"));
    // The same row is opened a second time, now by the button. The new name is typed but rejected,
    // so the name and sort order of the first visit must remain.
    driver.push([](QDialog *d) {
        qobject_cast<vxEditColumnBase *>(d)->nameEdit->setText(QStringLiteral("Dropped"));
        d->reject();
    });
    QTest::mouseClick(page.editButton, Qt::LeftButton);
    QCOMPARE(columnsOf(page.customColumns()).at(1)._Name, QStringLiteral("Best"));
    QCOMPARE(columnsOf(page.customColumns()).at(1)._Sort, 2);
}

void tst_ColumnsPage::filterFromThePage()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), rank() }), defaults());
    QVERIFY(showActive(&page));
    clickRow(page.lvColumns, rowAt(page, 1));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *filter = qobject_cast<vxColumnFilterBase *>(d);
        QVERIFY(filter);
        // This call opens the second dialog from inside the first handler and returns only when
        // that dialog has closed. The handler pushed next therefore runs before the accept()
        // below, and the order of pushing has to match the order of opening.
        filter->addFilterClicked(); // the condition dialog, next
        filter->accept();
    });
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QVERIFY(chooseEntry(condition->conditionComboBox, 1));
        QTest::keyClicks(condition->lessThanEdit, QStringLiteral("11"));
        condition->accept();
    });
    page.filterButton->click();
    QCOMPARE(driver.names, (QStringList { "column_filter", "filter_condition" }));
    // The caption starts with "New" while the column has no filter and with "Edit" once it has
    // one, as the second visit below shows. The case, aggregate and emphasis dialogs follow the
    // same pattern.
    QCOMPARE(driver.captions.at(0), QStringLiteral("New Column Filter - result_items.item_rank SMALLINT"));
    const crColumn column = columnsOf(page.customColumns()).at(1);
    QCOMPARE(column.crField.crFilter.size(), std::size_t(1));
    QCOMPARE(column.crField.crFilter.front()._LessThan, QStringLiteral("11"));
    QVERIFY(sameImage(rowAt(page, 1)->icon(4), QStringLiteral("Flag_greenHS.png")));
    // Cancel writes nothing.
    driver.push([](QDialog *d) {
        auto *filter = qobject_cast<vxColumnFilterBase *>(d);
        filter->lvFilter->setCurrentItem(filter->lvFilter->topLevelItem(0));
        filter->removeFilterClicked();
        filter->reject();
    });
    page.filterClicked();
    QCOMPARE(driver.captions.at(2), QStringLiteral("Edit Column Filter - result_items.item_rank SMALLINT"));
    // The saved copy was taken after the first dialog was accepted. Comparing the whole column
    // shows that removing the condition touched only the dialog's own working data.
    QVERIFY(columnsOf(page.customColumns()).at(1) == column);
}

void tst_ColumnsPage::caseFromThePage()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), rank() }), defaults());
    QVERIFY(showActive(&page));
    clickRow(page.lvColumns, rowAt(page, 1));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *caseDialog = qobject_cast<vxCaseStatementBase *>(d);
        QVERIFY(caseDialog);
        // The dialog for a new case starts with the field name filled in. The expected value built
        // below leaves the case expression at its default, so accepting the suggestion unchanged
        // must not store it.
        QCOMPARE(caseDialog->caseEdit->text(), QStringLiteral("item_rank"));
        caseDialog->addClicked();
        QTest::keyClicks(caseDialog->elseEdit, QStringLiteral("Other"));
        caseDialog->accept();
    });
    driver.push([](QDialog *d) {
        auto *pair = qobject_cast<vxWhenThenBase *>(d);
        pair->whenEdit->setText(QStringLiteral("1"));
        pair->thenEdit->setText(QStringLiteral("Top"));
        pair->accept();
    });
    page.caseStatementButton->click();
    QCOMPARE(driver.names, (QStringList { "case_statement", "when_then" }));
    QCOMPARE(driver.captions.at(0), QStringLiteral("New Case - result_items.item_rank SMALLINT"));
    crCaseFunction expected;
    expected._ElseValue = QStringLiteral("Other");
    crWhenThen top;
    top._WhenValue = QStringLiteral("1");
    top._ThenValue = QStringLiteral("Top");
    expected.crWhenThens.push_back(top);
    QVERIFY(columnsOf(page.customColumns()).at(1).crCaseFunction == expected);
    QVERIFY(sameImage(rowAt(page, 1)->icon(5), QStringLiteral("Flag_greenHS.png")));
    driver.push([](QDialog *d) {
        qobject_cast<vxCaseStatementBase *>(d)->elseEdit->setText(QStringLiteral("Typed, then cancelled"));
        d->reject();
    });
    page.caseStatementClicked();
    QCOMPARE(driver.captions.at(2), QStringLiteral("Edit Case - result_items.item_rank SMALLINT"));
    QVERIFY(columnsOf(page.customColumns()).at(1).crCaseFunction == expected);
}

void tst_ColumnsPage::aggregateFromThePage()
{
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 1, 0, { engine(), rank() }), defaults());
    QVERIFY(showActive(&page));
    clickRow(page.lvColumns, rowAt(page, 1));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *aggregate = qobject_cast<vxAggregateBase *>(d);
        QVERIFY(aggregate);
        // Entry 4 is MIN, as the stored function name confirms further down.
        QVERIFY(chooseEntry(aggregate->aggregateComboBox, 4));
        // Opens the condition dialog directly, with no list of filters in between, which is why
        // the second caption is already that of a filter condition.
        aggregate->filterClicked();
        aggregate->accept();
    });
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QVERIFY(chooseEntry(condition->conditionComboBox, 1));
        condition->lessThanEdit->setText(QStringLiteral("4"));
        condition->accept();
    });
    page.aggregateButton->click();
    QCOMPARE(driver.captions.at(0), QStringLiteral("New Aggregate - result_items.item_rank SMALLINT"));
    QCOMPARE(driver.captions.at(1), QStringLiteral("New Filter Condition - result_items.item_rank SMALLINT"));
    const crAggregate aggregate = columnsOf(page.customColumns()).at(1).crAggregate;
    QCOMPARE(aggregate._FunctionName, QStringLiteral("MIN"));
    // The condition ends up in the aggregate's own filter list, which is separate from the filter
    // of the field that filterFromThePage looks at.
    QCOMPARE(aggregate.crFilter.front()._LessThan, QStringLiteral("4"));
    QVERIFY(sameImage(rowAt(page, 1)->icon(6), QStringLiteral("Flag_greenHS.png")));
    QVERIFY(page.editButton->isEnabled());
}

void tst_ColumnsPage::emphasisFromThePage_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("urlParts");
    // The row numbers refer to the definition in the test below, where engine() is at 0 and url()
    // at 1.
    QTest::newRow("a column of URLs offers the URL parts") << 1 << true;
    QTest::newRow("another column does not") << 0 << false;
}

void tst_ColumnsPage::emphasisFromThePage()
{
    QFETCH(int, row);
    QFETCH(bool, urlParts);
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), url() }), defaults());
    QVERIFY(showActive(&page));
    clickRow(page.lvColumns, rowAt(page, row));
    tDialogDriver driver;
    bool shown = false;
    driver.push([&shown](QDialog *d) {
        auto *emphasize = qobject_cast<vxEmphasizeBase *>(d);
        QVERIFY(emphasize);
        // Visibility has to be read while the dialog is open, because a child of a closed window
        // does not count as visible. The result is kept in a variable outside the handler and
        // compared after the click returns.
        shown = emphasize->urlOperatorsGroupBox->isVisible();
        QTest::keyClicks(emphasize->prependEdit, QStringLiteral("<i>"));
        emphasize->accept();
    });
    page.emphasizeButton->click();
    QCOMPARE(driver.names, QStringList { "emphasize" });
    QCOMPARE(shown, urlParts);
    const crColumn expected = row == 1 ? url() : engine();
    QCOMPARE(driver.captions.at(0),
        QStringLiteral("New Emphasis - %1.%2 %3")
            .arg(expected.crField._Table, expected.crField._Name, expected.crField._Type));
    QCOMPARE(columnsOf(page.customColumns()).at(row).crEmphasize2._Prepend, QStringLiteral("<i>"));
    QVERIFY(sameImage(rowAt(page, row)->icon(7), QStringLiteral("Flag_greenHS.png")));
}

// Uses a column that already has an aggregate and an emphasis rule, so that each dialog has
// something to lose. The two dialogs are left in different ways, by Escape and by the Cancel
// button, and the column has to equal the original in full afterwards.
void tst_ColumnsPage::cancelledDialogsWriteNothing()
{
    crColumn column = url();
    column.crAggregate._FunctionName = QStringLiteral("COUNT");
    crEmphasis2 rule;
    rule._Value = QStringLiteral("sw http");
    column.crEmphasize2.push_back(rule);
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), column }), defaults());
    QVERIFY(showActive(&page));
    page.lvColumns->setCurrentItem(rowAt(page, 1));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *aggregate = qobject_cast<vxAggregateBase *>(d);
        QVERIFY(chooseEntry(aggregate->aggregateComboBox, 0));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    page.aggregateClicked();
    driver.push([](QDialog *d) {
        auto *emphasize = qobject_cast<vxEmphasizeBase *>(d);
        emphasize->lvEmphasize->setCurrentItem(emphasize->lvEmphasize->topLevelItem(0));
        emphasize->removeClicked();
        emphasize->showHostCheckBox->setChecked(true);
        emphasize->cancelButton->click();
    });
    page.emphasizeClicked();
    QCOMPARE(driver.captions,
        (QStringList { "Edit Aggregate - result_items.item_url VARCHAR(255)",
            "Edit Emphasis - result_items.item_url VARCHAR(255)" }));
    QVERIFY(columnsOf(page.customColumns()).at(1) == column);
}

void tst_ColumnsPage::menusFollowTheColumn()
{
    // Gives one column a filter, a case, an aggregate and an emphasis, so that each of the four
    // menus offers its Edit and Clear entries for it. The plain first column gets a single New
    // entry instead.
    crColumn full = rank();
    crCondition condition;
    condition._EqualTo = QStringLiteral("1");
    full.crField.crFilter.push_back(condition);
    full.crCaseFunction._ElseValue = QStringLiteral("x");
    full.crAggregate._FunctionName = QStringLiteral("MAX");
    full.crEmphasize2._Append = QStringLiteral("!");
    full.crEmphasize._Prepend = QStringLiteral("older set");
    vxReportTabPositionSummary page;
    page.setCustomColumns(layout(0, 0, 0, { engine(), full }), defaults());
    page.lvColumns->setCurrentItem(rowAt(page, 0));
    emit page.filterButton->menu()->aboutToShow();
    QCOMPARE(menuTexts(page.filterButton), QStringList { "New Filter..." });
    emit page.caseStatementButton->menu()->aboutToShow();
    QCOMPARE(menuTexts(page.caseStatementButton), QStringList { "New Case..." });
    page.lvColumns->setCurrentItem(rowAt(page, 1));
    emit page.aggregateButton->menu()->aboutToShow();
    QCOMPARE(menuTexts(page.aggregateButton), (QStringList { "Edit Aggregate...", "Clear Aggregate" }));
    emit page.emphasizeButton->menu()->aboutToShow();
    QCOMPARE(menuTexts(page.emphasizeButton), (QStringList { "Edit Emphasis...", "Clear Emphasis" }));
    triggerMenu(page.filterButton, QStringLiteral("Clear Filter"));
    triggerMenu(page.caseStatementButton, QStringLiteral("Clear Case"));
    triggerMenu(page.aggregateButton, QStringLiteral("Clear Aggregate"));
    triggerMenu(page.emphasizeButton, QStringLiteral("Clear Emphasis"));
    const crColumn cleared = columnsOf(page.customColumns()).at(1);
    QVERIFY(cleared.crField.crFilter.empty());
    QVERIFY(cleared.crCaseFunction.isDefault() && cleared.crAggregate.isDefault()
        && cleared.crEmphasize2.isDefault());
    // Clear Emphasis resets crEmphasize2 only. The value in crEmphasize is a separate set and has
    // to survive.
    QCOMPARE(cleared.crEmphasize._Prepend, QStringLiteral("older set"));
    for (int cell = 4; cell < 8; ++cell)
        QVERIFY(sameImage(rowAt(page, 1)->icon(cell), QStringLiteral("blank_16x16.png")));
    // With no current row a menu keeps the entries it had.
    page.lvColumns->setCurrentItem(nullptr);
    emit page.filterButton->menu()->aboutToShow();
    // The menu was last filled by triggerMenu, just before the filter was cleared. It still offers
    // Edit and Clear although the column has no filter any more, because without a current row the
    // fill-in changes nothing.
    QCOMPARE(menuTexts(page.filterButton), (QStringList { "Edit Filter...", "Clear Filter" }));
}

void tst_ColumnsPage::pageLook()
{
    vxReportTabPositionSummary page;
    QCOMPARE(page.objectName(), QStringLiteral("vxReportTabPositionSummary"));
    QCOMPARE(page.windowTitle(), QStringLiteral("Columns"));
    QVERIFY(page.minimumWidth() >= 708 && page.minimumHeight() >= 393);
    QTreeWidgetItem *header = page.lvColumns->headerItem();
    QStringList headers;
    for (int i = 0; i < page.lvColumns->columnCount(); ++i)
        headers << header->text(i);
    // The last four titles start with a space and also carry an icon, while their tool tips have
    // the plain word, as the check on column 5 shows.
    QCOMPARE(headers,
        (QStringList {
            "Column", "Type", "Sort", "Datatype", " Filtered", " Cased", " Aggregated", " Emphasized" }));
    QVERIFY(!header->icon(4).isNull() && !header->icon(7).isNull());
    QCOMPARE(header->toolTip(5), QStringLiteral("Cased"));
    QCOMPARE(page.aggregateButton->toolTip(),
        QStringLiteral("Aggegate values of the selected column for summaries"));
    QCOMPARE(page.addButton->text(), QStringLiteral("A&dd..."));
    QCOMPARE(page.upButton->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
    QCOMPARE(page.filterButton->popupMode(), QToolButton::DelayedPopup);
    // DelayedPopup lets a plain click open the dialog and a held press open the menu. The style's
    // delay is in milliseconds, so 1 makes the menu appear almost at once when the button is held.
    // The button is passed along because a style may answer differently for each widget.
    QCOMPARE(
        page.filterButton->style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, page.filterButton),
        1);
    QVERIFY(page.filterButton->minimumHeight() >= 24);
    QCOMPARE(page.filterButton->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(nextTabStop(page.lvColumns), static_cast<QWidget *>(page.reportTypeComboBox));
    // The order of the rows is the order of the columns in the report, so the header must not
    // react to clicks as a sortable one would.
    QVERIFY(!page.lvColumns->header()->sectionsClickable());
    QVERIFY(!page.lvColumns->header()->stretchLastSection());
}

// Supplies main() with the application object that widgets need, then runs the slots of the class.
// The include after it brings in the meta-object code, which is required because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_ColumnsPage)
#include "tst_columnspage.moc"
