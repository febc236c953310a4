// The Custom Report dialog with all its pages, driven offscreen: each page
// shows a report's definition and writes it back only on OK; Restore
// Defaults asks first and resets every page; the page looked at last is
// remembered for the process; Help follows the page showing; a date typed
// into the Rankings page is checked whichever key leaves it.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "trkproject.h"
#include "vxcustomreportdialog.h"
#include "vxcustomreporttabs.h"
#include "vxdesignerlook.h"
#include "vxfolders.h"
#include "vxhelpwindow.h"
#include "vxnotesbase.h"
#include "vxreporttab.h"
#include "vxreporttabdomain.h"
#include "vxreporttabengine.h"
#include "vxreporttabkeyword.h"
#include "vxreporttabpositionsummary.h"
#include "vxreporttabranking.h"
#include "vxreporttabresultset.h"

namespace {

// The six arguments are all strings, so the compiler cannot catch two in the wrong order. Only
// name goes on the column itself; the other five describe its crField. In the Keyword column, for
// instance, the table is "ranking_keywords", its alias "rk", the field "keyword" and the field
// alias "rk_keyword1".
crColumn makeColumn(const QString &name, const QString &table, const QString &alias, const QString &field,
    const QString &type, const QString &fieldAlias)
{
    crColumn column;
    column._Name = name;
    column.crField._Table = table;
    column.crField._TableAlias = alias;
    column.crField._Name = field;
    column.crField._Type = type;
    column.crField._FieldAlias = fieldAlias;
    return column;
}

// A ranking report's defaults, as its builder sets them.
crCustomReport defaultReport()
{
    // Anything not set here keeps what the crCustomReport constructor gives it. The tests lean on
    // that: after a reset the limit must read 0, although no limit is set below.
    crCustomReport report;
    report._StandardReportID = 1;
    report._GroupID = 1;
    crReportSettings &s = report.crReportSettings;
    s._Name = QStringLiteral("Position Summary");
    s._Title = QStringLiteral("Position Summary");
    s._Header = QStringLiteral("<p><b>[[title]]</b></p>");
    s.crNotes._Position = 2;
    s.crLayout.crMargins._Top = s.crLayout.crMargins._Left = s.crLayout.crMargins._Right
        = s.crLayout.crMargins._Bottom = 0.5f;
    s.crExporting.crCsv._Sep = QStringLiteral(",");
    s.crExporting.crCsv._ShowHeader = 1;
    crByList &list = report.crReportFilters.crRankings.crByList;
    list.crField._Table = QStringLiteral("rankings");
    list.crField._Name = QStringLiteral("name");
    list.crField._Type = QStringLiteral("VARCHAR(255)");
    list.crField._TableAlias = QStringLiteral("r");
    // Result type 0 alone is on by default. customReport() adds 7, so the set {0, 7} shows as two
    // checked rows, and a reset has to clear the second one again.
    report.crReportFilters.crResultSet.crCategories.insert(0);
    // The order of the columns matters as much as their content: Engine, Keyword, Position is what
    // the Columns page must list after a reset.
    crColumns &columns = report.crPositionSummary.crColumns;
    columns.push_back(makeColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0"));
    columns.push_back(
        makeColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"));
    columns.push_back(makeColumn("Position", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2"));
    return report;
}

// A custom report that differs from the defaults on every page.
crCustomReport customReport()
{
    // Starting from the defaults means that only the lines below differ, so a test can tell from
    // one value whether a page shows the report or the defaults. Give a new page a difference here
    // too, or a reset of it cannot be seen.
    crCustomReport report = defaultReport();
    crReportSettings &s = report.crReportSettings;
    s._Name = QStringLiteral("Weekly");
    s._Title = QStringLiteral("Weekly positions");
    s._LimitResults = 40;
    s.crNotes._Text = QStringLiteral("Mind the gap");
    s.crNotes._Position = 1;
    crByList &list = report.crReportFilters.crRankings.crByList;
    // _Use is the index of the entry in the Rankings page's combo box, and _RankingsToUse the
    // number in its spin box; the tests expect to read back 4 and 6.
    list._Use = 4;
    list._RankingsToUse = 6;
    report.crReportFilters.crDomains._NotIn = 1;
    report.crReportFilters.crKeywords._NotIn = 1;
    report.crReportFilters.crEngines._NotIn = 1;
    report.crReportFilters.crResultSet.crCategories.insert(7);
    // Gives Keyword, Engine, Position, against Engine, Keyword, Position in the defaults.
    std::swap(report.crPositionSummary.crColumns[0], report.crPositionSummary.crColumns[1]);
    return report;
}

template <class Page> Page *page(QDialog *dialog, const char *name)
{
    // The search goes down through all descendants, so the page is found inside the tab widget. It
    // matches both the object name and the class: a page with the right name but another class
    // also gives null, and the warning then tells which lookup failed.
    auto *found = dialog->findChild<Page *>(QLatin1String(name));
    if (!found)
        qWarning("no page %s", name);
    return found;
}

vxCustomReportBase *frame(QDialog *dialog)
{
    // The cast gives null for a dialog that is not a report frame, such as the notes dialog opened
    // from the Report page; a handler for that one casts to its own class.
    return qobject_cast<vxCustomReportBase *>(dialog);
}

QStringList tabTexts(QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

} // namespace

// Most tests queue a handler on a tDialogDriver and then call editCustomReport() or
// copyCustomReport(), which runs the modal dialog; the handler works the dialog from inside that
// call, and the test compares the report once it returns. A check that fails inside a handler
// leaves only the handler, so tests also look at allUsed() or at a flag set on the handler's last
// steps. The project is shared by the whole run, while the remembered page is cleared before each
// test.
class tst_CustomReportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void frameAndPages();
    void everyPageShowsAndWritesBackOnOk();
    void cancelWritesNothing();
    void copyStartsWithTheNewName();
    void restoreDefaultsAsksFirst();
    void remembersThePageForTheProcess();
    void helpFollowsThePage_data();
    void helpFollowsThePage();
    void helpUsableWhileOpen();
    void typedDateLeavesTheFieldChecked_data();
    void typedDateLeavesTheFieldChecked();

private:
    // Declared before the project so that it is destroyed after it: members go in reverse order,
    // and the folder removes itself with the database in it.
    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_CustomReportDialog::initTestCase()
{
    // Qt Test runs this once before the tests and skips them all if a check here fails, so no test
    // has to check the project again.
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    QVERIFY(_project.open(QStringLiteral("sqlite"), _dir.path()));
    QVERIFY(_project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2) > 0);
    // Adds r1, r2 and r3, started at ten o'clock on 2024-05-01, 2024-05-02 and 2024-05-03. The
    // Rankings page must list exactly these three, and its first row must be the newest, r3.
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(_project.exec(QStringLiteral("INSERT INTO rankings (name, started) VALUES (?, ?)"),
            { QStringLiteral("r%1").arg(i), QStringLiteral("2024-05-0%1T10:00:00").arg(i) }));
    }
}

void tst_CustomReportDialog::cleanupTestCase()
{
    // Closes the database while its folder still exists; the folder goes only when the test object
    // is destroyed.
    _project.close();
}

void tst_CustomReportDialog::init()
{
    // Qt Test calls this before each test and each data row. The remembered page lives as long as
    // the process, so without this a dialog could open on the page an earlier test left, where a
    // test expects page 0.
    vxCustomReportBase::forgetPage();
}

void tst_CustomReportDialog::frameAndPages()
{
    // The dialog is built directly and not run, so the frame can be looked at without a handler.
    vxCustomReportDialog dialog(nullptr, QStringLiteral("edit_custom_report"), true, designerDialogFlags());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Custom Report"));
    // The frame brings no pages of its own; createTabs() adds them, which is why the same frame
    // serves seven pages, six or one further down.
    QCOMPARE(dialog.tabs->count(), 0);
    QVERIFY(dialog.isModal());
    QVERIFY(dialog.isSizeGripEnabled());
    QVERIFY(dialog.width() >= 722 && dialog.height() >= 429);
    QCOMPARE(dialog.font().family(), QStringLiteral("Verdana"));
    QVERIFY(dialog.okButton->isDefault());
    QCOMPARE(dialog.restoreDefaultsButton->text(), QStringLiteral("Restore Defaults"));
    QCOMPARE(dialog.restoreDefaultsButton->toolTip(), QStringLiteral("Revert back to the original settings"));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));

    vxCustomReportTabs::createTabs(
        dialog.tabs, customReport(), defaultReport(), vxCustomReportTabs::StandardRankingPages);
    QCOMPARE(tabTexts(dialog.tabs),
        QStringList({ "Report", "Rankings", "Domains", "Keywords", "Engines", "Result Sets", "Columns" }));
    // These object names are the keys that page() looks up, so renaming one breaks the lookup in
    // the other tests as well.
    QStringList names;
    for (int i = 0; i < dialog.tabs->count(); ++i)
        names << dialog.tabs->widget(i)->objectName();
    QCOMPARE(names,
        QStringList({ "report_tab", "ranking_tab", "domain_tab", "keyword_tab", "engine_tab",
            "result_set_tab", "ranking_standard_tab" }));
    // Adding pages records nothing.
    QCOMPARE(vxCustomReportBase::rememberedPage(), -1);
    // The keys go through the pages before the buttons under them.
    QVERIFY(showActive(&dialog));
    // The widget just before Restore Defaults in the focus chain has to lie inside the tab widget,
    // which shows that the buttons follow the pages and are not mixed in among them.
    QVERIFY(dialog.tabs->isAncestorOf(dialog.restoreDefaultsButton->previousInFocusChain()));
    QCOMPARE(nextTabStop(dialog.cancelButton), static_cast<QWidget *>(dialog.helpButton));
    dialog.hide();

    // The other two sets of pages: RankingPages has one page fewer than StandardRankingPages, and
    // ReportPage has the Report page alone.
    vxCustomReportDialog small;
    vxCustomReportTabs::createTabs(
        small.tabs, customReport(), defaultReport(), vxCustomReportTabs::RankingPages);
    QCOMPARE(small.tabs->count(), 6);
    vxCustomReportDialog single;
    vxCustomReportTabs::createTabs(
        single.tabs, customReport(), defaultReport(), vxCustomReportTabs::ReportPage);
    QCOMPARE(tabTexts(single.tabs), QStringList({ "Report" }));
}

void tst_CustomReportDialog::everyPageShowsAndWritesBackOnOk()
{
    // The handler changes some pages and only looks at others, so the comparison afterwards shows
    // both that edits arrive and that untouched values come through unharmed.
    crCustomReport report = customReport();
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        QCOMPARE(d->objectName(), QStringLiteral("edit_custom_report"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit Custom Report - Weekly"));
        QVERIFY(showActive(d));
        QTabWidget *tabs = frame(d)->tabs;
        QCOMPARE(tabs->currentIndex(), 0);

        auto *settings = page<vxReportTab>(d, "report_tab");
        QCOMPARE(settings->nameEdit->text(), QStringLiteral("Weekly"));
        QCOMPARE(settings->limitResults->value(), 40);
        settings->titleEdit->setText(QStringLiteral("Monthly positions"));

        auto *rankings = page<vxReportTabRanking>(d, "ranking_tab");
        tabs->setCurrentWidget(rankings);
        QCOMPARE(rankings->selectByComboBox->currentIndex(), 4);
        QCOMPARE(rankings->rankingsToUse->value(), 6);
        QCOMPARE(rankings->lvRanking->topLevelItemCount(), 3);
        // Moves from entry 4 to entry 3, which must bring up the page of the stack that holds the
        // list of rankings, before the list is clicked.
        QVERIFY(chooseEntry(rankings->selectByComboBox, 3));
        QCOMPARE(rankings->widgetStack1->currentWidget(), rankings->WStackPage_4);
        // The click goes 10 pixels in from the left edge of the first row. That row must be the
        // newest ranking, as the selection stored on OK is later compared with the highest
        // ranking_id.
        const QRect newest = rankings->lvRanking->visualItemRect(rankings->lvRanking->topLevelItem(0));
        QTest::mouseClick(rankings->lvRanking->viewport(), Qt::LeftButton, {},
            QPoint(newest.left() + 10, newest.center().y()));

        auto *domains = page<vxReportTabDomain>(d, "domain_tab");
        tabs->setCurrentWidget(domains);
        QVERIFY(domains->notInButton->isChecked());
        // Domains is switched to "in" while Keywords is left at "not in", so after OK the two
        // flags must differ: 0 for domains, 1 for keywords.
        clickCheck(domains->inButton);
        auto *keywords = page<vxReportTabKeyword>(d, "keyword_tab");
        QVERIFY(keywords->notInButton->isChecked());
        auto *engines = page<vxReportTabEngine>(d, "engine_tab");
        QVERIFY(engines->notInButton->isChecked());

        auto *resultSets = page<vxReportTabResultSet>(d, "result_set_tab");
        tabs->setCurrentWidget(resultSets);
        QCOMPARE(resultSets->lvResultSets->topLevelItem(0)->checkState(0), Qt::Checked); // Natural
        QCOMPARE(resultSets->lvResultSets->topLevelItem(1)->checkState(0), Qt::Checked); // Featured
        // Space acts on the current item of the widget with the focus, so both are set first. It
        // unchecks the second row, and the stored types go from {0, 7} to {0}.
        resultSets->lvResultSets->setFocus();
        resultSets->lvResultSets->setCurrentItem(resultSets->lvResultSets->topLevelItem(1));
        QTest::keyClick(resultSets->lvResultSets, Qt::Key_Space);

        auto *columns = page<vxReportTabPositionSummary>(d, "ranking_standard_tab");
        tabs->setCurrentWidget(columns);
        QCOMPARE(rowTexts(columns->lvColumns), QStringList({ "Keyword", "Engine", "Position" }));
        // Moving the third row up one place turns Keyword, Engine, Position into Keyword,
        // Position, Engine, which is what columns 1 and 2 are checked for at the end.
        clickRow(columns->lvColumns, columns->lvColumns->topLevelItem(2));
        QTest::mouseClick(columns->upButton, Qt::LeftButton);

        QTest::mouseClick(frame(d)->okButton, Qt::LeftButton);
    });
    // Does not return until the handler has pressed OK. The result is true only for an accepted
    // dialog, and report then holds what the pages wrote.
    QVERIFY(vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport()));
    QVERIFY(driver.allUsed());

    const crCustomReport expectedBase = customReport();
    QCOMPARE(report.crReportSettings._Title, QStringLiteral("Monthly positions"));
    QCOMPARE(report.crReportSettings._Name, QStringLiteral("Weekly"));
    QCOMPARE(report.crReportSettings.crNotes._Text, QStringLiteral("Mind the gap"));
    const crByList &list = report.crReportFilters.crRankings.crByList;
    QCOMPARE(list._Use, 3);
    // The number is still 6 although the mode changed from 4 to 3: switching the mode must not
    // lose the settings of the mode left behind.
    QCOMPARE(list._RankingsToUse, 6);
    // Asked of the database, so that the test does not depend on which ids the inserted rows were
    // given.
    const int newest = _project.scalar(QStringLiteral("SELECT MAX(ranking_id) FROM rankings")).toInt();
    QCOMPARE(QList<int>(list.crSelected.begin(), list.crSelected.end()), QList<int>({ newest }));
    QCOMPARE(report.crReportFilters.crDomains._NotIn, 0);
    QCOMPARE(report.crReportFilters.crKeywords._NotIn, 1);
    const crCategories &types = report.crReportFilters.crResultSet.crCategories;
    QCOMPARE(QList<int>(types.begin(), types.end()), QList<int>({ 0 }));
    QCOMPARE(report.crPositionSummary.crColumns[1]._Name, QStringLiteral("Position"));
    QCOMPARE(report.crPositionSummary.crColumns[2]._Name, QStringLiteral("Engine"));
    // What no page edits stays.
    QCOMPARE(report._StandardReportID, expectedBase._StandardReportID);
    QVERIFY(
        report.crReportFilters.crRankings.crByCompare == expectedBase.crReportFilters.crRankings.crByCompare);
}

void tst_CustomReportDialog::cancelWritesNothing()
{
    // There are two ways to cancel, the button and Escape, with one handler for each. Both calls
    // use the same report, so a change that slipped through either of them would show in the final
    // comparison.
    crCustomReport report = customReport();
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        page<vxReportTab>(d, "report_tab")->nameEdit->setText(QStringLiteral("changed"));
        auto *rankings = page<vxReportTabRanking>(d, "ranking_tab");
        // Called directly, without working the combo box: what matters here is only that the page
        // holds something different when Cancel is pressed.
        rankings->useChanged(1);
        page<vxReportTabResultSet>(d, "result_set_tab")->restoreDefaults();
        QTest::mouseClick(frame(d)->cancelButton, Qt::LeftButton);
    });
    driver.push([](QDialog *d) {
        page<vxReportTab>(d, "report_tab")->nameEdit->setText(QStringLiteral("changed"));
        QVERIFY(showActive(d));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport()));
    QVERIFY(!vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport()));
    QVERIFY(driver.allUsed());
    // Comparing the text form of the whole report against a fresh customReport() catches a stray
    // write from pages the handlers never touched.
    QCOMPARE(report.toString(), customReport().toString());
}

void tst_CustomReportDialog::copyStartsWithTheNewName()
{
    const crCustomReport report = customReport();
    crCustomReport copy;
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        QCOMPARE(d->objectName(), QStringLiteral("add_custom_report"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Copy Custom Report - Weekly"));
        QCOMPARE(page<vxReportTab>(d, "report_tab")->nameEdit->text(), QStringLiteral("Copy of Weekly"));
        d->reject();
    });
    QVERIFY(!vxCustomReportTabs::copyCustomReport(nullptr, report, defaultReport(), copy));
    // A rejected copy must leave the output argument as it was, here equal to a newly constructed
    // report.
    QCOMPARE(copy.toString(), crCustomReport().toString());

    driver.push([](QDialog *d) {
        page<vxReportTab>(d, "report_tab")->subTitleEdit->setText(QStringLiteral("copied"));
        d->accept();
    });
    QVERIFY(vxCustomReportTabs::copyCustomReport(nullptr, report, defaultReport(), copy));
    QCOMPARE(copy.crReportSettings._Name, QStringLiteral("Copy of Weekly"));
    QCOMPARE(copy.crReportSettings._SubTitle, QStringLiteral("copied"));
    // The handler changed only the subtitle, so the filters have been shown by the pages and read
    // back from them, and must come out exactly as they went in.
    QCOMPARE(copy.crReportFilters.toString(), report.crReportFilters.toString());
    QCOMPARE(report.toString(), customReport().toString());
}

void tst_CustomReportDialog::restoreDefaultsAsksFirst()
{
    crCustomReport report = customReport();
    tDialogDriver driver;
    // Each answer is the index of a button in the box, whose buttons are "&Yes" and "&No": 1 is No
    // for the first click on Restore Defaults, 0 is Yes for the second.
    driver.answers = { 1, 0 }; // No, then Yes
    bool checked = false;
    driver.push([&driver, &checked](QDialog *d) {
        vxCustomReportBase *dialog = frame(d);
        auto *settings = page<vxReportTab>(d, "report_tab");
        auto *rankings = page<vxReportTabRanking>(d, "ranking_tab");
        auto *domains = page<vxReportTabDomain>(d, "domain_tab");
        auto *resultSets = page<vxReportTabResultSet>(d, "result_set_tab");
        auto *columns = page<vxReportTabPositionSummary>(d, "ranking_standard_tab");

        QTest::mouseClick(dialog->restoreDefaultsButton, Qt::LeftButton);
        QCOMPARE(driver.boxes.size(), 1);
        const vxMessageRequest box = driver.boxes.first();
        QCOMPARE(box.caption, QStringLiteral("Custom Report"));
        QCOMPARE(box.text,
            QStringLiteral("Are you sure you want to reset the custom report back to it's defaults?"));
        QCOMPARE(box.buttons, QStringList({ "&Yes", "&No" }));
        // Button 1 is No, so pressing Return without reading the question keeps the edits.
        QCOMPARE(box.defaultButton, 1);
        QVERIFY(box.beep);
        // After No, the pages must still show the report, not the defaults.
        QCOMPARE(settings->nameEdit->text(), QStringLiteral("Weekly"));
        QCOMPARE(rankings->selectByComboBox->currentIndex(), 4);

        QTest::mouseClick(dialog->restoreDefaultsButton, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        // Everything but the name: the report edited keeps its own.
        QCOMPARE(settings->nameEdit->text(), QStringLiteral("Weekly"));
        QCOMPARE(settings->limitResults->value(), 0);
        QCOMPARE(rankings->selectByComboBox->currentIndex(), 0);
        // defaultReport() sets no number of rankings; the spin box shows 2 for it, so the expected
        // filters below are adjusted to 2 before they are compared.
        QCOMPARE(rankings->rankingsToUse->value(), 2);
        QVERIFY(domains->inButton->isChecked());
        QCOMPARE(resultSets->lvResultSets->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(rowTexts(columns->lvColumns), QStringList({ "Engine", "Keyword", "Position" }));
        // What the Report page edits through its dialogs is reset too.
        driver.push([](QDialog *notes) {
            auto *dialog = qobject_cast<vxNotesBase *>(notes);
            QCOMPARE(dialog->textEdit->toPlainText(), QString());
            QCOMPARE(dialog->positionComboBox->currentIndex(), 2);
            notes->reject();
        });
        QTest::mouseClick(settings->notesButton, Qt::LeftButton);
        // Starts from the custom report, not an empty one, so a page that failed to write its
        // defaults back would leave a custom value standing and the comparison would fail.
        crCustomReport read = customReport();
        vxCustomReportTabs::saveTabs(dialog->tabs, read);
        crCustomReport expected = defaultReport();
        expected.crReportSettings._Name = QStringLiteral("Weekly");
        QCOMPARE(read.crReportSettings.toString(), expected.crReportSettings.toString());
        expected.crReportFilters.crRankings.crByList._RankingsToUse = 2; // as the spin box reads it
        QCOMPARE(read.crReportFilters.toString(), expected.crReportFilters.toString());
        QCOMPARE(read.crPositionSummary.crColumns.size(), expected.crPositionSummary.crColumns.size());
        // Reached only if every check above passed, since a failed one returns from the handler
        // early.
        checked = true;
        QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    });
    QVERIFY(!vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport()));
    QVERIFY(checked);
    // The reset changed the pages only; cancelling afterwards leaves the report with its custom
    // values.
    QCOMPARE(report.toString(), customReport().toString());
}

void tst_CustomReportDialog::remembersThePageForTheProcess()
{
    crCustomReport report = customReport();
    tDialogDriver driver;
    QList<int> opened;
    // Makes a handler that notes the page the dialog opened on, clicks the tab numbered to and
    // cancels; with -1 it only looks. The inner lambda takes to by value, because that argument is
    // gone by the time the dialog runs the handler.
    const auto openAndGo = [&opened](int to) {
        return [&opened, to](QDialog *d) {
            QTabWidget *tabs = frame(d)->tabs;
            opened << tabs->currentIndex();
            if (to >= 0) {
                QVERIFY(showActive(d));
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(to).center());
                QCOMPARE(tabs->currentIndex(), to);
            }
            d->reject();
        };
    };
    // The first dialog of the process opens on Report; a change of page is kept.
    driver.push(openAndGo(3));
    vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport());
    QCOMPARE(vxCustomReportBase::rememberedPage(), 3);
    // The next dialog, for another report, opens there, closed with OK or Cancel.
    crCustomReport other = defaultReport();
    driver.push([&opened](QDialog *d) {
        opened << frame(d)->tabs->currentIndex();
        d->accept();
    });
    vxCustomReportTabs::editCustomReport(nullptr, other, defaultReport());
    driver.push(openAndGo(6));
    vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport());
    // A dialog without that page opens on Report and keeps the index.
    driver.push(openAndGo(-1));
    vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport(), vxCustomReportTabs::ReportPage);
    QCOMPARE(vxCustomReportBase::rememberedPage(), 6);
    driver.push(openAndGo(-1));
    vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport());
    QVERIFY(driver.allUsed());
    // In order: the first dialog opens on 0 and moves to 3; the other report opens on 3 and is
    // accepted; the third opens on 3 and moves to 6; the one with a single page can only open on
    // 0; the last opens on 6, since the single page did not overwrite the index.
    QCOMPARE(opened, QList<int>({ 0, 3, 3, 0, 6 }));
}

void tst_CustomReportDialog::helpFollowsThePage_data()
{
    // index is the page showing, mode the entry chosen on the Rankings page and context the help
    // topic expected. The mode counts only on page 1, so the rows for other pages leave it at 0.
    // Entries 3 and 4 share topic 2930, and with no entry chosen (-1) the topic is 2650, the same
    // as for Columns.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("context");
    QTest::newRow("report") << 0 << 0 << 2590;
    QTest::newRow("latest ranking") << 1 << 0 << 2600;
    QTest::newRow("by date") << 1 << 1 << 2910;
    QTest::newRow("by name") << 1 << 2 << 2920;
    QTest::newRow("specific") << 1 << 3 << 2930;
    QTest::newRow("latest x") << 1 << 4 << 2930;
    QTest::newRow("no mode") << 1 << -1 << 2650;
    QTest::newRow("domains") << 2 << 0 << 2610;
    QTest::newRow("keywords") << 3 << 0 << 2620;
    QTest::newRow("engines") << 4 << 0 << 2630;
    QTest::newRow("result sets") << 5 << 0 << 2640;
    QTest::newRow("columns") << 6 << 0 << 2650;
}

void tst_CustomReportDialog::helpFollowsThePage()
{
    QFETCH(int, index);
    QFETCH(int, mode);
    QFETCH(int, context);
    // Stands in for the help system while the test runs and records the topics asked for, so the
    // check is on the number and no help window is needed.
    tHelp help;
    vxCustomReportDialog dialog;
    vxCustomReportTabs::createTabs(
        dialog.tabs, customReport(), defaultReport(), vxCustomReportTabs::StandardRankingPages);
    QVERIFY(showActive(&dialog));
    dialog.tabs->setCurrentIndex(index);
    auto *rankings = dialog.findChild<vxReportTabRanking *>();
    // Set whichever page is showing. The report itself would start on entry 4, so each row has to
    // choose its own mode; -1 clears the choice.
    rankings->selectByComboBox->setCurrentIndex(mode);
    QTest::mouseClick(dialog.helpButton, Qt::LeftButton);
    QCOMPARE(help.contexts, QList<int>({ context }));
    QVERIFY(dialog.isVisible());

    // A second page that is not the Rankings page.
    if (index == 1) {
        // Puts a plain widget at index 1, where the Rankings page usually is. The topic must fall
        // back to 2650, which shows that the dialog goes by the page itself and not by its
        // position.
        vxCustomReportDialog other;
        vxCustomReportTabs::createTabs(
            other.tabs, customReport(), defaultReport(), vxCustomReportTabs::ReportPage);
        other.tabs->addTab(new QWidget, QStringLiteral("Other"));
        other.tabs->setCurrentIndex(1);
        QCOMPARE(other.helpContext(), 2650);
    }
}

namespace {

// Where the browser shows the link to href, in the coordinates of its window.
QPoint linkPoint(QTextBrowser *browser, const QString &href)
{
    // Takes the first piece of text whose link target matches. The cursor is set one character
    // into it, so that the point lies on the link and not at its leading edge. cursorRect() works
    // in viewport coordinates and the clicks go to the window, hence the mapping. Without a match
    // the point (-1, -1) lies outside the window.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + 1);
            return browser->viewport()->mapTo(browser->window(), browser->cursorRect(cursor).center());
        }
    }
    return QPoint(-1, -1);
}

void typeInto(QWindow *window, const QString &text)
{
    // Keys sent to the QWindow go to whichever widget has the focus, so the caller sets the focus
    // first. They also take the route of real input, on which Qt holds back events for a window
    // that a modal dialog blocks; sent straight to a widget they would not test that. Text has to
    // be Latin-1, as toLatin1() gives 0 for other characters.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

// The help window that the dialog's Help opens takes the mouse and the keys
// while the modal dialog stays open: a link, the search, the index (filled
// whichever way the window opened) and Escape, which closes it.
void tst_CustomReportDialog::helpUsableWhileOpen()
{
    const QString helpFolder = folders->path(QStringLiteral("help"));
    // QFile::copy() does not overwrite, so files left from before would make the copying below
    // fail.
    QDir(helpFolder).removeRecursively();
    QDirIterator files(QStringLiteral(CORVELLE_SOURCE_DIR "/data/help"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // The relative path keeps the subfolders of the help, and mkpath() creates them because
        // copying does not. Nothing is put between the two parts, so helpFolder has to end in a
        // separator.
        const QString target = helpFolder + QDir(QStringLiteral(CORVELLE_SOURCE_DIR "/data/help")).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(source, target));
    }
    vxWinHelp help(QStringLiteral("qd.chm"));
    // The global is pointed at a local object for the length of this test, so it has to be put
    // back before the function ends.
    vxHelp *const saved = helpSystem;
    helpSystem = &help;

    // The handler only records what it sees. The checks come after helpSystem is restored, since a
    // failed check returns from the test at once and would leave the global pointing at a
    // destroyed object.
    struct Seen
    {
        bool opened = false;
        int indexEntries = 0;
        QString afterLink, afterSearch, afterIndex;
        int searchHits = 0;
        bool closedByEscape = false;
        bool dialogStayed = false;
    } seen;
    tDialogDriver driver;
    driver.push([&seen, &help](QDialog *dialog) {
        QTest::mouseClick(frame(dialog)->helpButton, Qt::LeftButton);
        vxHelpWindow *window = help.window();
        seen.opened = window && window->isVisible() && window->currentPage() == QLatin1String("report_settings.html");
        if (!seen.opened)
            return;
        QWindow *handle = window->windowHandle();
        auto *indexList = window->findChild<QListWidget *>(QStringLiteral("indexList"));
        // Counted before anything touches the index, to show that opening the window through Help
        // is enough to fill it.
        seen.indexEntries = indexList->count();

        const QPoint link = linkPoint(window->browser(), QStringLiteral("index.html"));
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, link);
        seen.afterLink = window->currentPage();

        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
        // Tab 1 holds the search and tab 0 the index. The edit is given the focus after the tab is
        // switched, because a widget on a hidden tab cannot take the keys.
        tabs->setCurrentIndex(1);
        window->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setFocus();
        typeInto(handle, QStringLiteral("emphasis"));
        QTest::keyClick(handle, Qt::Key_Return);
        auto *searchList = window->findChild<QListWidget *>(QStringLiteral("searchList"));
        seen.searchHits = searchList->count();

        tabs->setCurrentIndex(0);
        window->findChild<QLineEdit *>(QStringLiteral("indexEdit"))->setFocus();
        typeInto(handle, QStringLiteral("Columns"));
        QTest::keyClick(handle, Qt::Key_Return);
        seen.afterIndex = window->currentPage();

        // Sent to the help window, not the dialog: it must close the one and leave the other open.
        QTest::keyClick(handle, Qt::Key_Escape);
        seen.closedByEscape = !window->isVisible();
        seen.dialogStayed = dialog->isVisible();
    });
    crCustomReport report = customReport();
    vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport());
    helpSystem = saved;
    QVERIFY(driver.allUsed());
    QVERIFY(seen.opened);
    QVERIFY(seen.indexEntries > 0);
    QCOMPARE(seen.afterLink, QStringLiteral("index.html"));
    QVERIFY(seen.searchHits > 0);
    // The link had left the browser on index.html, so any other page shows that the index entry
    // was really followed.
    QVERIFY2(seen.afterIndex != QLatin1String("index.html") && !seen.afterIndex.isEmpty(), qPrintable(seen.afterIndex));
    QVERIFY(seen.closedByEscape);
    QVERIFY(seen.dialogStayed);
}

void tst_CustomReportDialog::typedDateLeavesTheFieldChecked_data()
{
    // Three keys by three texts make nine rows. A real date is stored as typed; month 13 and 30
    // February are refused, so the date the report started with, 2024-05-01, is stored.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // _DateFrom once the dialog is accepted
    for (const auto &[name, key] : { std::pair { "Tab", Qt::Key_Tab },
             std::pair { "Shift+Tab", Qt::Key_Backtab }, std::pair { "Return", Qt::Key_Return } }) {
        QTest::addRow("%s, a date", name) << int(key) << "2025-01-02"
                                          << "2025-01-02";
        QTest::addRow("%s, no such month", name) << int(key) << "2025-13-02"
                                                 << "2024-05-01";
        QTest::addRow("%s, no such day", name) << int(key) << "2025-02-30"
                                               << "2024-05-01";
    }
}

// Tab, Shift+Tab and Return take a date typed whole; anything else is said,
// the field keeps its date and the focus, and Return does not accept the
// dialog (OK then stores the date the field kept).
void tst_CustomReportDialog::typedDateLeavesTheFieldChecked()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // Derived from the data instead of being a column of its own: "2025-01-02" is stored as typed,
    // so it was taken, while "2025-13-02" ends as "2024-05-01", so it was not.
    const bool taken = stored == typed;
    crCustomReport report = customReport();
    crByList &list = report.crReportFilters.crRankings.crByList;
    // Entry 1 of the combo box is the choice by date, which makes the page open with the two date
    // fields showing.
    list._Use = 1;
    list.crDateRange._Preset = 8;
    list.crDateRange._DateFrom = QStringLiteral("2024-05-01");
    list.crDateRange._DateTo = QStringLiteral("2024-05-31");
    tDialogDriver driver;
    bool checked = false;
    driver.push([&](QDialog *d) {
        QVERIFY(showActive(d));
        auto *rankings = page<vxReportTabRanking>(d, "ranking_tab");
        QTabWidget *tabs = frame(d)->tabs;
        QTest::mouseClick(
            tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(rankings)).center());
        QDateEdit *from = rankings->fromDate;
        // The line edit inside the date field is needed for the click and for the cursor position;
        // the field itself receives the keys and is the one that reports the focus.
        auto *line = from->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
        QVERIFY(from->hasFocus());
        QCOMPARE(from->date(), QDate(2024, 5, 1));
        // The click left the cursor somewhere in the middle. Typing has to start at the year, or
        // the ten characters would not replace the whole date.
        QTest::keyClick(from, Qt::Key_Home);
        QCOMPARE(line->cursorPosition(), 0);
        QTest::keyClicks(from, typed); // over the date shown
        QCOMPARE(from->text(), typed);
        // Keyboards send Backtab together with Shift, so the modifier goes along with that key.
        QTest::keyClick(from, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents(); // the message comes once the key is done
        if (taken) {
            QVERIFY(driver.boxes.isEmpty());
            QCOMPARE(from->date(), QDate::fromString(typed, Qt::ISODate));
            if (key == Qt::Key_Return) {
                QVERIFY(!d->isVisible()); // OK, with the date
            } else {
                // Tab must go on to the end date and Shift+Tab back to the combo box of ranges, so
                // a valid date does not disturb the usual order.
                QWidget *next = key == Qt::Key_Tab ? static_cast<QWidget *>(rankings->toDate)
                                                   : static_cast<QWidget *>(rankings->rangeComboBox);
                QVERIFY(next->hasFocus());
            }
        } else {
            QCOMPARE(driver.boxes.size(), 1);
            QCOMPARE(driver.boxes.first().text,
                QStringLiteral(
                    "'%1' is not a date. Type a date as year-month-day, for example 2026-11-30; the "
                    "field keeps the date it had.")
                    .arg(typed));
            QVERIFY(d->isVisible());
            // A refused date puts the focus back in the field, and the text returns to the old
            // date, so the wrong text does not linger beside a value it does not match.
            QVERIFY(from->hasFocus());
            QCOMPARE(from->date(), QDate(2024, 5, 1));
            QCOMPARE(from->text(), QStringLiteral("2024-05-01"));
        }
        checked = true;
        // Only Return after a valid date has already closed the dialog. In the other eight rows it
        // is still open and OK is pressed here, so every row ends accepted and the stored date can
        // be checked the same way.
        if (d->isVisible())
            QTest::mouseClick(frame(d)->okButton, Qt::LeftButton);
    });
    QVERIFY(vxCustomReportTabs::editCustomReport(nullptr, report, defaultReport()));
    QVERIFY(checked);
    QCOMPARE(report.crReportFilters.crRankings.crByList.crDateRange._DateFrom, stored);
    // The end date was never typed into and must come back unchanged, whichever way the field was
    // left.
    QCOMPARE(report.crReportFilters.crRankings.crByList.crDateRange._DateTo, QStringLiteral("2024-05-31"));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_CustomReportDialog)
#include "tst_customreportdialog.moc"
