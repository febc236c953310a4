// The Run Reports task window on the sample project (three real query runs
// of the demo engine), offscreen: its form, the buttons as the selection
// changes, the Run Report menu, the shared File and Edit actions, the notes
// and their links, the splitters (the report names they fit, and the tips
// of names cut short), the tree of a new project, the batch entry,
// the tree of an unattended run, definition texts that name files outside the program, a damaged
// definition's page, a chart copy of Position Summary as it reads on
// screen, saved and printed, and a copy the database refuses in every form.
//
// CORVELLE_SCREENSHOT_DIR=<folder> also saves pictures of the window (the
// tree, a report page, a chart, a cancelled page, a damaged report, a long
// name and its tip, the size warning, and the CSV form of the refused copy)
// and of that chart; run it under a
// display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24", without -platform.

#include <memory>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidgetItemIterator>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "aautooptions.h"
#include "cvopenwatch.h"
#include "cvsplitterdrag.h"
#include "tmanagerfixture.h"
#include "treportcolumns.h"
#include "trkfixtures.h"
#include "tsampleproject.h"
#include "vxchartpainter.h"
#include "vxchartwidget.h"
#include "vxdatabaselocker.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxprinter.h"
#include "vxrankingreportskeys.h"
#include "vxreportbuilder.h"
#include "vxreportitem.h"
#include "vxreportkeys.h"
#include "vxreportsizewarningbase.h"
#include "vxreportslistview.h"
#include "vxsettings.h"
#include "vxstandardreportitem.h"
#include "vxtaskrankingreports.h"

namespace {

aOption option(const QString &name, const QList<QPair<QString, QString>> &params = {})
{
    aOption result;
    result._Name = name;
    for (const auto &[key, value] : params)
        result.aParams.emplace(key, value);
    return result;
}

// The words pdftotext (poppler-utils) finds in pdf, each with the top of its
// box in points, in reading order; empty when it could not be read.
QList<QPair<QString, double>> pdfWords(const QString &pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QProcess run;
    run.start(pdftotext, { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    if (!run.waitForFinished(30000))
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<QPair<QString, double>> words;
    const QString boxes = QString::fromUtf8(run.readAllStandardOutput());
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        words.append({ match.captured(2), match.captured(1).toDouble() });
    }
    return words;
}

QStringList enabledButtons(const vxTaskRankingReports &task)
{
    QStringList names;
    for (QToolButton *button : { task.runReportButton, task.copyReportButton, task.editReportButton,
             task.removeReportButton, task.importReportButton, task.exportReportButton, task.saveReportButton,
             task.emailReportButton }) {
        if (button->isEnabled())
            names << button->text();
    }
    return names;
}

// What the tree shows, a line an item: its text, tip, picture, whether it is
// open, and the current item.
QStringList treeLook(const QTreeWidget *tree)
{
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        const QTreeWidgetItem *row = *it;
        lines << QStringLiteral("%1%2 | %3 | %4 | %5%6")
                     .arg(row->parent() ? QStringLiteral("  ") : QString(), row->text(0), row->toolTip(0),
                         row->data(0, Qt::UserRole).toString(),
                         row->isExpanded() ? QStringLiteral("open") : QStringLiteral("closed"),
                         row == tree->currentItem() ? QStringLiteral(" | current") : QString());
    }
    return lines;
}

// What a file of the Import command holds: a custom report of stock report
// 1, named name.
crCustomReport importedReport(const QString &name)
{
    std::unique_ptr<vxReportBuilder> report(vxRankingReportFactory().create(1, 1));
    crCustomReport document;
    document._ModuleID = 2000;
    document._GroupID = 1;
    document._StandardReportID = 1;
    document.crReportSettings.fromString(report->reportSettingsXml());
    document.crReportSettings._Name = name;
    document.crReportFilters.fromString(report->reportFiltersXml());
    document.crPositionSummary.fromString(report->reportColumnsXml());
    return document;
}

// Every group open, whether the list shows every name whole.
bool namesFit(QTreeWidget *list)
{
    list->expandAll();
    return static_cast<QAbstractItemView *>(list)->sizeHintForColumn(0) <= list->viewport()->width();
}

// The tip the list shows over the item, hovered; empty for none.
QString tipOver(QTreeWidget *list, QTreeWidgetItem *item)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(an earlier tip stays)");
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class tst_vxTaskRankingReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void buttonsAndNotes();
    void runMenu();
    void sharedActions();
    void notesLink();
    void splitters();
    void reportNamesFit();
    void earlierStartsWidthGivesWay();
    void laterNamesFit_data();
    void laterNamesFit();
    void cutNamesShowTips_data();
    void cutNamesShowTips();
    void newProjectTree();
    void batchEntry();
    void unattendedReadsAskedReports();
    void definitionTextsReadNoFile();
    void positionSummaryChart();
    void damagedReportShowsItsPage();
    void failedReportShowsItsFailure_data();
    void failedReportShowsItsFailure();
    void screenshots();

private:
    std::unique_ptr<vxTaskRankingReports> openTask();
    QTreeWidgetItem *item(vxTaskRankingReports &task, int stockRow, int customRow = -1);

    QTemporaryDir _dir;
    tSampleProject _sample;
    tCaptureLog _log;
    vxLog *_previousLog = nullptr;
    QList<QAction *> _actions;
};

void tst_vxTaskRankingReports::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
    QVERIFY2(_sample.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_sample.error()));
    // A chart of the results per keyword, as a custom report.
    std::unique_ptr<vxReportBuilder> chart(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    columns._Type = 2;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("COUNT")));
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    crReportSettings settings = chart->settings();
    settings._Name = QStringLiteral("Results per keyword");
    settings._Title = QStringLiteral("Results per Keyword");
    chart->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(chart.get()));

    // The main window's shared actions, which a shown task borrows.
    for (QAction **action :
        { &filePrintAction, &editCutAction, &editCopyAction, &editPasteAction, &editSelectAllAction, &editFindAction }) {
        *action = new QAction(this);
        (*action)->setEnabled(false);
        _actions << *action;
    }
    _previousLog = autoLog;
    autoLog = &_log;
}

void tst_vxTaskRankingReports::cleanupTestCase()
{
    autoLog = _previousLog;
    for (QAction **action :
        { &filePrintAction, &editCutAction, &editCopyAction, &editPasteAction, &editSelectAllAction, &editFindAction })
        *action = nullptr;
    _sample.close();
}

void tst_vxTaskRankingReports::init()
{
    _log.clear();
    vxReportKeys::columnarThreshold.setValue(0);
}

void tst_vxTaskRankingReports::cleanup()
{
    QApplication::clipboard()->clear();
}

std::unique_ptr<vxTaskRankingReports> tst_vxTaskRankingReports::openTask()
{
    auto task = std::make_unique<vxTaskRankingReports>(nullptr, QStringLiteral("vxTaskRankingReports"), Qt::Window);
    task->resize(1000, 640);
    task->postOpenTables();
    return task;
}

QTreeWidgetItem *tst_vxTaskRankingReports::item(vxTaskRankingReports &task, int stockRow, int customRow)
{
    QTreeWidgetItem *found = task.manager()->listView()->topLevelItem(stockRow);
    if (customRow < 0)
        return found;
    // As opening it would, its custom reports' items are made first.
    if (auto *stock = dynamic_cast<vxStandardReportItem *>(found))
        stock->makeCustomItems();
    return found->child(customRow);
}

void tst_vxTaskRankingReports::form()
{
    vxTaskRankingReports task(nullptr, QString(), Qt::Window);
    QCOMPARE(task.id(), 1200);
    QCOMPARE(task.offset(), 2);
    QCOMPARE(task.taskName(), QStringLiteral("runreports"));
    QVERIFY(task.helpFile().endsWith(QLatin1String("rk_reports.html")));
    QCOMPARE(task.windowTitle(), QStringLiteral("  Run Reports"));
    QCOMPARE(task.windowIconText(), QStringLiteral("Run Reports"));
    // The manager's tree took the placeholder's place and name.
    QCOMPARE(task.reportListView, task.manager()->listView());
    QCOMPARE(task.reportListView->objectName(), QStringLiteral("reportListView"));
    QCOMPARE(task.reportListView->parentWidget(), task.leftTopFrame);
    QCOMPARE(task.reportListView->headerItem()->text(0), QStringLiteral("Reports"));
    QCOMPARE(task.reportListView->whatsThis(),
        QStringLiteral("Displays the list of available reports grouped by report category."));
    QCOMPARE(task.findChildren<QTreeWidget *>().size(), 1);
    // The form alone makes no list: the manager's tree is the only one made.
    QVERIFY(
        vxRankingReportsTask().findChildren<QAbstractItemView *>(QStringLiteral("reportListView")).isEmpty());
    QCOMPARE(task.reportListView->topLevelItemCount(), 0);
    QVERIFY(task.reportNotes->toPlainText().isEmpty());
    QVERIFY(task.reportBrowser->toPlainText().isEmpty());
    QCOMPARE(task.reportStack->widget(0), task.reportPage);
    QCOMPARE(task.reportStack->widget(1), task.chartPage);
    QCOMPARE(task.reportNotes->palette().color(QPalette::Base), QColor(231, 249, 205));

    QStringList buttons;
    for (QAction *action : task.toolBar->actions()) {
        if (action->isSeparator())
            buttons << QStringLiteral("-");
        else if (auto *button = qobject_cast<QToolButton *>(task.toolBar->widgetForAction(action)))
            buttons << button->text();
    }
    QCOMPARE(buttons,
        (QStringList { "Run Report", "-", "Copy Report...", "Edit...", "Remove", "-", "Import...", "Export...", "-",
            "Save Report...", "Email Report..." }));
    QCOMPARE(enabledButtons(task), QStringList());
    QCOMPARE(task.emailReportButton->whatsThis(),
        QStringLiteral("Click to email the dislayed report in the chosen format as an attachement."));
    QCOMPARE(task.runReportButton->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(task.runReportButton->menu(), task.runReportMenu());
}

// The buttons and the notes follow the selection and the display.
void tst_vxTaskRankingReports::buttonsAndNotes()
{
    auto task = openTask();
    vxReportManager *manager = task->manager();
    // The tree starts on the first stock report, whose custom report is current.
    QCOMPARE(static_cast<QTreeWidgetItem *>(manager->currentItem()), item(*task, 0, 0));
    QCOMPARE(enabledButtons(*task),
        (QStringList { "Run Report", "Copy Report...", "Edit...", "Remove", "Import...", "Export..." }));

    manager->listView()->setCurrentItem(item(*task, 1));
    QCOMPARE(enabledButtons(*task), (QStringList { "Run Report", "Copy Report...", "Import..." }));
    QVERIFY(task->reportNotes->toPlainText().contains(QLatin1String("Best Positions")));

    task->runReportButton->click();
    QCOMPARE(manager->displayedType(), 1);
    QCOMPARE(enabledButtons(*task),
        (QStringList { "Run Report", "Copy Report...", "Import...", "Save Report...", "Email Report..." }));

    manager->listView()->setCurrentItem(item(*task, 0, 0));
    QCOMPARE(enabledButtons(*task),
        (QStringList { "Run Report", "Copy Report...", "Edit...", "Remove", "Import...", "Export...",
            "Save Report...", "Email Report..." }));

    manager->listView()->setCurrentItem(nullptr);
    QCOMPARE(enabledButtons(*task), QStringList());
    QVERIFY(task->reportNotes->toPlainText().isEmpty());
}

// The menu of the Run Report button offers the outputs the report has.
void tst_vxTaskRankingReports::runMenu()
{
    auto task = openTask();
    vxReportManager *manager = task->manager();
    manager->listView()->setCurrentItem(item(*task, 2));
    emit task->runReportMenu()->aboutToShow();
    QCOMPARE(tMenuEntries(task->runReportMenu()),
        (QStringList { "CSV File", "XML File", "SQL File", "-", "Raw HTML", "-", "SQL Query" }));
    task->runReportMenu()->actions().at(1)->trigger();
    QCOMPARE(manager->displayedType(), 3);

    manager->listView()->setCurrentItem(item(*task, 0, 0));
    emit task->runReportMenu()->aboutToShow();
    QCOMPARE(tMenuEntries(task->runReportMenu()), QStringList { "SQL Query" });
}

// While shown the task drives the shared actions; hidden, they are off.
void tst_vxTaskRankingReports::sharedActions()
{
    auto task = openTask();
    vxReportManager *manager = task->manager();
    task->show();
    task->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(task.get()));
    QVERIFY(!filePrintAction->isEnabled());

    manager->listView()->setCurrentItem(item(*task, 0));
    manager->runAsHTML();
    QVERIFY(filePrintAction->isEnabled());
    QVERIFY(!editCopyAction->isEnabled());
    QVERIFY(!editPasteAction->isEnabled());
    QVERIFY(!editSelectAllAction->isEnabled());
    // (The run's progress dialog took the activation with it.)
    QApplication::setActiveWindow(task.get());
    task->reportBrowser->setFocus();
    QVERIFY(editSelectAllAction->isEnabled());
    QVERIFY(editFindAction->isEnabled());
    task->reportBrowser->selectAll();
    QVERIFY(editCopyAction->isEnabled());
    QVERIFY(editSelectAllAction->isEnabled());
    editCopyAction->trigger();
    QVERIFY(QApplication::clipboard()->text().contains(QLatin1String("example shop")));

    // A chart is copied as a picture, without a selection.
    manager->listView()->setCurrentItem(item(*task, 0, 0));
    manager->runAsChart();
    QVERIFY(editCopyAction->isEnabled());
    editCopyAction->trigger();
    QVERIFY(!QApplication::clipboard()->image().isNull());

    task->hide();
    for (QAction *action : { filePrintAction, editCopyAction, editPasteAction, editFindAction, editSelectAllAction })
        QVERIFY(!action->isEnabled());
    // Disconnected: the task no longer copies.
    QApplication::clipboard()->clear();
    editCopyAction->trigger();
    QVERIFY(QApplication::clipboard()->image().isNull());
}

// A link in the notes shows its page in the report area; the notes stay.
void tst_vxTaskRankingReports::notesLink()
{
    const QString samples = vxFolders::addSeparator(folders->path(QStringLiteral("samples")));
    QVERIFY(QDir().mkpath(samples));
    QFile page(samples + QStringLiteral("sample-page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>A sample of this report.</p></body></html>");
    page.close();

    auto task = openTask();
    task->manager()->listView()->setCurrentItem(item(*task, 0, 0));
    task->manager()->runAsChart();
    QCOMPARE(task->reportStack->currentIndex(), 1);
    const QString notes = task->reportNotes->toHtml();
    task->reportNotesLinkClicked(QStringLiteral("sample-page.html"));
    QCOMPARE(task->reportStack->currentIndex(), 0);
    QVERIFY(task->reportBrowser->toPlainText().contains(QLatin1String("A sample of this report.")));
    QCOMPARE(task->reportNotes->toHtml(), notes);
}

void tst_vxTaskRankingReports::splitters()
{
    {
        vxSettings settings;
        vxRankingReportsKeys::splitter.setValue(settings, QStringLiteral("[300,700]"));
        vxRankingReportsKeys::noteSplitter.setValue(settings, QStringLiteral("[400,200]"));
    }
    {
        vxTaskRankingReports task(nullptr, QString(), Qt::Window);
        task.resize(1004, 640);
        task.show();
        QVERIFY(QTest::qWaitForWindowExposed(&task));
        QCOMPARE(task.splitter->sizes().at(0), 300);
        QVERIFY(cvDragSplitter(task.splitter, 250));
    }
    QCOMPARE(vxRankingReportsKeys::splitter.value().left(5), QStringLiteral("[250,"));
    QVERIFY(vxRankingReportsKeys::noteSplitter.value().startsWith(QLatin1Char('[')));
}

// Unless the user set the list's width, it opens wide enough for every
// report's name, those of custom reports included; a task never on screen
// stores no width.
void tst_vxTaskRankingReports::reportNamesFit()
{
    QVERIFY(_sample.project().exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (1, 'Weekly positions by engine', 9, '<crReportSettings', '', '')")));
    {
        vxSettings settings;
        settings.remove(vxRankingReportsKeys::splitter.path());
        settings.remove(vxRankingReportsKeys::noteSplitter.path());
    }
    {
        auto unseen = openTask();
    }
    QVERIFY(!vxSettings().contains(vxRankingReportsKeys::splitter.path()));
    QVERIFY(!vxSettings().contains(vxRankingReportsKeys::noteSplitter.path()));
    vxSettings().remove(vxRankingReportsKeys::splitter.path());

    auto task = openTask();
    task->resize(820, 560); // the task area of the window's first size
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    QTreeWidget *list = task->manager()->listView();
    QAbstractItemView *view = list;
    QTreeWidgetItem *stock = list->topLevelItem(0);
    QCOMPARE(stock->child(stock->childCount() - 1)->text(0),
        QStringLiteral("Weekly positions by engine (damaged)"));
    QTRY_VERIFY(task->splitter->sizes().at(0) > 198);
    QCoreApplication::processEvents();
    list->expandAll();
    QVERIFY2(view->sizeHintForColumn(0) <= list->viewport()->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(view->sizeHintForColumn(0)).arg(list->viewport()->width())));
    QVERIFY(task->splitter->sizes().at(0) <= task->splitter->sizes().at(1));
    task.reset();
    QVERIFY(_sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE display_order=9")));
}

// A width an earlier start stored without the user moving the splitter (as
// every start once did) gives way to the reports' names; one the user set
// stays, narrower than the names too; a start without a move stores nothing.
void tst_vxTaskRankingReports::earlierStartsWidthGivesWay()
{
    QVERIFY(_sample.project().exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (1, 'Copy of Position Summary (1 result per keyword)', 9, '', '', '')")));
    const auto cleanup = qScopeGuard([this] {
        QVERIFY(_sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE display_order=9")));
    });
    // Every group open, which can bring the scroll bar.
    const auto namesFit = [](vxTaskRankingReports &task) {
        QTreeWidget *list = task.manager()->listView();
        list->expandAll();
        QTest::qWait(20);
        return static_cast<QAbstractItemView *>(list)->sizeHintForColumn(0) <= list->viewport()->width();
    };
    const auto shown = [this] {
        auto task = openTask();
        task->resize(1000, 640);
        task->show();
        return QTest::qWaitForWindowExposed(task.get()) ? std::move(task) : nullptr;
    };
    {
        // What an earlier start left: the text alone.
        vxSettings settings;
        settings.remove(QStringLiteral("/geometry"));
        vxRankingReportsKeys::splitter.setValue(settings, QStringLiteral("[200,612]"));
    }
    {
        auto task = shown();
        QVERIFY(task);
        QTRY_VERIFY(task->splitter->sizes().at(0) > 200);
        QVERIFY(namesFit(*task));
    }
    QCOMPARE(vxRankingReportsKeys::splitter.value(), QStringLiteral("[200,612]"));

    // The user narrows the list below the names: that comes back as set.
    {
        auto task = shown();
        QVERIFY(task);
        QTRY_VERIFY(task->splitter->sizes().at(0) > 200);
        QVERIFY(cvDragSplitter(task->splitter, 180));
    }
    QVERIFY(vxRankingReportsKeys::splitter.value().startsWith(QStringLiteral("[180,")));
    auto task = shown();
    QVERIFY(task);
    QTest::qWait(50);
    QCOMPARE(task->splitter->sizes().at(0), 180);
    QVERIFY(!namesFit(*task));
}

// Names that come after the list was fitted widen it as the first ones
// did: a report imported, the tree of a project opened while the task shows.
void tst_vxTaskRankingReports::laterNamesFit_data()
{
    QTest::addColumn<bool>("imported"); // else stored, and the tree filled again
    QTest::newRow("imported") << true;
    QTest::newRow("tree filled again") << false;
}

void tst_vxTaskRankingReports::laterNamesFit()
{
    QFETCH(bool, imported);
    const QString name = QStringLiteral("Positions of every keyword on every engine, week by week");
    const auto cleanup = qScopeGuard([this, name] {
        QVERIFY(
            _sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name=?"), { name }));
    });
    vxSettings().remove(vxRankingReportsKeys::splitter.path());
    auto task = openTask();
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    QTreeWidget *list = task->manager()->listView();
    QTRY_VERIFY(namesFit(list));
    const int fitted = task->splitter->sizes().at(0);
    if (imported) {
        task->manager()->addCustomReportDocument(importedReport(name));
    } else {
        QVERIFY(_sample.project().exec(
            QStringLiteral(
                "INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                "VALUES (1, ?, 9, '', '', '')"),
            { name }));
        task->postOpenTables();
    }
    QVERIFY(!list->findItems(name, Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty());
    QTRY_VERIFY(namesFit(list));
    QVERIFY(task->splitter->sizes().at(0) > fitted);
    QVERIFY(task->splitter->sizes().at(0) <= task->splitter->sizes().at(1));
}

// A width the user set stays when longer names come; a name it cuts short
// shows whole as its item's tip, above the tip the item has of its own.
void tst_vxTaskRankingReports::cutNamesShowTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("tip"); // "<own>": the item's own tip
    const QString longName = QStringLiteral("Positions of every keyword on every engine, week by week");
    QTest::newRow("cut short") << longName << false << longName;
    QTest::newRow("cut short, damaged") << longName << true << longName + QStringLiteral(" (damaged)\n<own>");
    QTest::newRow("whole") << QStringLiteral("Mine") << false << QString();
    QTest::newRow("whole, damaged") << QStringLiteral("Bad") << true << QStringLiteral("<own>");
}

void tst_vxTaskRankingReports::cutNamesShowTips()
{
    QFETCH(QString, name);
    QFETCH(bool, damaged);
    QFETCH(QString, tip);
    const QString longer
        = QStringLiteral("Positions of every keyword on every engine, week by week, since 2020");
    const auto cleanup = qScopeGuard([this, longer] {
        QVERIFY(_sample.project().exec(
            QStringLiteral("DELETE FROM rk_custom_reports WHERE display_order=9 OR name=?"), { longer }));
    });
    QVERIFY(_sample.project().exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (1, ?, 9, ?, '', '')"),
        { name, damaged ? QStringLiteral("<crReportSettings") : QString() }));
    vxSettings().remove(vxRankingReportsKeys::splitter.path());
    auto task = openTask();
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    QTreeWidget *list = task->manager()->listView();
    QTRY_VERIFY(namesFit(list));
    QVERIFY(cvDragSplitter(task->splitter, 250));
    const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchStartsWith | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    QCOMPARE(tipOver(list, found.first()),
        QString(tip).replace(QStringLiteral("<own>"), found.first()->toolTip(0)));

    // A longer name, imported: the list keeps the user's width.
    task->manager()->addCustomReportDocument(importedReport(longer));
    QTest::qWait(50);
    QCOMPARE(task->splitter->sizes().at(0), 250);
    QVERIFY(!namesFit(list));
    const QList<QTreeWidgetItem *> imported = list->findItems(longer, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(imported.size(), 1);
    QCOMPARE(tipOver(list, imported.first()), longer);
}

// A new project's report tables come after this task's own pass: the tree
// follows as soon as they are there, at the latest when the task is shown.
void tst_vxTaskRankingReports::newProjectTree()
{
    vxTaskRankingReports task(nullptr, QString(), Qt::Window);
    QVERIFY(_sample.project().exec(QStringLiteral("ALTER TABLE rk_report_groups RENAME TO rk_report_groups_later")));
    QVERIFY(task.postAddTables());
    QCOMPARE(task.manager()->listView()->topLevelItemCount(), 0);
    QVERIFY(_sample.project().exec(QStringLiteral("ALTER TABLE rk_report_groups_later RENAME TO rk_report_groups")));
    task.show();
    QCOMPARE(task.manager()->listView()->topLevelItemCount(), 12);
    // By display order, without the stored custom report (a new project has none).
    QCOMPARE(task.manager()->listView()->topLevelItem(0)->text(0), QStringLiteral("Position Summary"));
}

// The batch entry runs its options in order, each logged; a report that
// fails is noted for the program's exit code.
void tst_vxTaskRankingReports::batchEntry()
{
    auto task = openTask();
    const QString recorder = _dir.filePath(QStringLiteral("record-args"));
    QFile script(recorder);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out\"\n");
    script.close();
    QVERIFY(QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    aOptions none;
    task->runBatch(none);
    QCOMPARE(_log.lines(), QStringList { "No option to run on batch!" });

    _log.clear();
    aOptions options;
    options.push_back(option(QStringLiteral("report"),
        { { "group_id", "1" }, { "standard_id", "2" }, { "action", "save" }, { "format", "csv" },
            { "filename", _dir.filePath(QStringLiteral("best")) } }));
    options.push_back(option(QStringLiteral("exec"), { { "run", recorder }, { "arg", "ran" }, { "wait", "30" } }));
    options.push_back(option(QStringLiteral("fly")));
    QVERIFY(!hadBatchFailure());
    task->runBatch(options);
    QCOMPARE(_log.lines(), (QStringList { "Running Batch: report", "Running Batch: exec", "Running Batch: fly" }));
    QVERIFY(QFile(_dir.filePath(QStringLiteral("best.csv"))).size() > 0);
    QFile recorded(recorder + QStringLiteral(".out"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(recorded.readAll(), QByteArray("ran\n"));
    QVERIFY(!hadBatchFailure());

    _log.clear();
    aOptions unknown;
    unknown.push_back(option(QStringLiteral("report"), { { "group_id", "1" }, { "custom_id", "9999" } }));
    task->runBatch(unknown);
    QCOMPARE(_log.lines().first(), QStringLiteral("Running Batch: report"));
    QCOMPARE(_log.lines().last(), QStringLiteral("No standard id supplied or found: group=1, custom_id=9999"));
    QVERIFY(hadBatchFailure());
}

// Nobody looks at the hidden tree of an unattended run: a custom report's
// definition is read when a batch asks for that report, a damaged one still
// failing as before, and once shown the tree is the one an attended open
// gives.
void tst_vxTaskRankingReports::unattendedReadsAskedReports()
{
    QVERIFY(_sample.project().exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (2, 'Broken', 0, 'no settings <at all', '', '')")));
    const auto removeBroken = qScopeGuard([this] {
        QVERIFY(_sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name='Broken'")));
    });
    const QRegularExpression damagedWarning(QStringLiteral("^Damaged custom report \\d+: "));

    QStringList attendedTree;
    QString attendedNotes;
    QStringList attendedButtons;
    int chartId = 0;
    int brokenId = 0;
    {
        QTest::ignoreMessage(QtWarningMsg, damagedWarning);
        auto attended = openTask();
        attended->show();
        QVERIFY(QTest::qWaitForWindowExposed(attended.get()));
        attendedNotes = attended->reportNotes->toHtml();
        attendedButtons = enabledButtons(*attended);
        chartId = static_cast<vxReportItem *>(item(*attended, 0, 0))->report()->customReportId();
        brokenId = static_cast<vxReportItem *>(item(*attended, 1, 0))->report()->customReportId();
        // With the items the batch runs below make (by finding their reports).
        attendedTree = treeLook(attended->manager()->listView());
    }
    QVERIFY(attendedTree.filter(QStringLiteral("Broken (damaged)")).size() == 1);

    aAutoOptions schedule;
    autoOptions = &schedule;
    const auto attendedAgain = qScopeGuard([] { autoOptions = nullptr; });
    QTest::failOnWarning(damagedWarning);
    auto task = openTask();
    QCOMPARE(task->manager()->listView()->currentItem(), nullptr);

    aOptions chart;
    chart.push_back(option(QStringLiteral("report"),
        { { "group_id", "1" }, { "standard_id", "1" }, { "custom_id", QString::number(chartId) },
            { "action", "save" }, { "format", "chart" },
            { "filename", _dir.filePath(QStringLiteral("unattended-chart")) } }));
    task->runBatch(chart);
    QCOMPARE(QImage(_dir.filePath(QStringLiteral("unattended-chart.png"))).size(), QSize(800, 600));

    _log.clear();
    QTest::ignoreMessage(QtWarningMsg, damagedWarning);
    aOptions broken;
    broken.push_back(option(QStringLiteral("report"),
        { { "group_id", "1" }, { "standard_id", "2" }, { "custom_id", QString::number(brokenId) },
            { "action", "save" }, { "format", "csv" },
            { "filename", _dir.filePath(QStringLiteral("unattended-broken")) } }));
    task->runBatch(broken);
    QCOMPARE(_log.lines().size(), 2);
    QVERIFY2(_log.lines().at(1).startsWith(
                 QStringLiteral("Report failed: group_id=1, standard_id=2, custom_id=%1: "
                                "The custom report could not be read: ")
                     .arg(brokenId)),
        qPrintable(_log.lines().join('\n')));
    QVERIFY(!QFile::exists(_dir.filePath(QStringLiteral("unattended-broken.csv"))));

    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    QCOMPARE(treeLook(task->manager()->listView()), attendedTree);
    QCOMPARE(task->reportNotes->toHtml(), attendedNotes);
    QCOMPARE(enabledButtons(*task), attendedButtons);
}

// A definition's notes, header, footer, legend and column names may name any
// file: selected, shown, followed, charted and printed, none is opened.
void tst_vxTaskRankingReports::definitionTextsReadNoFile()
{
    const QString secret = _dir.filePath(QStringLiteral("secret.png"));
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString url = QUrl::fromLocalFile(secret).toString();
    const QString pipe = _dir.filePath(QStringLiteral("pipe.png"));
    const cvFifo fifo(pipe);
    QVERIFY(fifo.isValid());
    // Named by path: where a loader gives nothing back, Qt opens such a name itself.
    const QString html = QStringLiteral("<p>Hostile<img src=\"%1\"><img src=\"%2\"><img src=\"%3\"></p>"
                                        "<table background=\"%1\"><tr>"
                                        "<td style=\"background-image:url(%2)\">cell</td></tr></table>")
                             .arg(url, secret, pipe);
    const auto hostile = [&](vxReportBuilder *report, const QString &name) {
        crReportSettings settings = report->settings();
        settings._Name = name;
        settings._Title = html;
        settings._Header = html;
        settings._Footer = html;
        settings.crNotes._Text = html + QStringLiteral("<a href=\"%1\">link</a>").arg(url);
        settings.crNotes._Position = 3;
        crLegendItem line;
        line._Prompt = html;
        line._Content = html;
        settings.crLegend.push_back(line);
        report->setSettings(settings);
        return vxReportBuilder::insertCustomReport(report);
    };
    std::unique_ptr<vxReportBuilder> page(vxRankingReportFactory().create(1, 1));
    QVERIFY(hostile(page.get(), QStringLiteral("Hostile page")));
    std::unique_ptr<vxReportBuilder> chart(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    columns._Type = 2;
    columns._ChartStyle = 1;
    for (crColumn column : { tKeyword(), tKeyword(QStringLiteral("rk_keyword2")), tRank() }) {
        column._Name = html;
        columns.crColumns.push_back(column);
    }
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    QVERIFY(hostile(chart.get(), QStringLiteral("Hostile chart")));

    const cvOpenWatch watch(secret);
    const cvOpenWatch pipeWatch(pipe);
    QVERIFY(watch.isValid() && pipeWatch.isValid());
    auto task = openTask();
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    vxReportManager *manager = task->manager();
    const auto select = [&](const QString &name) {
        const QList<QTreeWidgetItem *> found
            = manager->listView()->findItems(name, Qt::MatchStartsWith | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        manager->listView()->setCurrentItem(found.first());
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrinter *previousPrinter = sharedPrinter;
    sharedPrinter = &printer;
    tAnswerer answerer;
    answerer.onDialog([](QDialog *dialog) {
        if (qobject_cast<QPrintDialog *>(dialog))
            dialog->accept();
    });

    select(QStringLiteral("Hostile page"));
    QVERIFY(task->reportNotes->toPlainText().contains(QLatin1String("Hostile")));
    (void)task->grab();
    QVERIFY2(!watch.opened(), "notes");
    manager->runAsHTML();
    QVERIFY(task->reportBrowser->toPlainText().contains(QLatin1String("Hostile")));
    (void)task->grab();
    QVERIFY2(!watch.opened(), "page shown");
    printer.setOutputFileName(_dir.filePath(QStringLiteral("hostile-page.pdf")));
    manager->print();
    QVERIFY2(!watch.opened(), "page printed");
    task->reportNotesLinkClicked(url);
    QVERIFY(task->reportBrowser->toPlainText().isEmpty());
    QVERIFY2(!watch.opened(), "link followed");

    select(QStringLiteral("Hostile chart"));
    manager->runAsChart();
    (void)task->grab();
    QVERIFY2(!watch.opened(), "chart shown");
    printer.setOutputFileName(_dir.filePath(QStringLiteral("hostile-chart.pdf")));
    manager->print();
    sharedPrinter = previousPrinter;
    QVERIFY2(!watch.opened(), "chart printed");
    QVERIFY2(!pipeWatch.opened(), "the FIFO was opened");

    manager->listView()->setCurrentItem(nullptr);
    task.reset();
    // The other tests count the custom reports.
    vxDatabaseLocker locker;
    QSqlQuery remove(*locker.database());
    QVERIFY(remove.exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name LIKE 'Hostile%'")));
}

// A copy of Position Summary as a chart (flat series, Engine along X): the
// report's title stands first, above the X axis's title, and each of the
// five series (Keyword to URL) has its entry in the legend, in the chart
// widget, the saved picture's layout and on paper.
void tst_vxTaskRankingReports::positionSummaryChart()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    std::unique_ptr<vxReportBuilder> copy(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    QVERIFY(columns.fromString(copy->reportColumnsXml()));
    columns._Type = 2;
    columns._ChartStyle = 0;
    QVERIFY(copy->setReportColumnsXml(columns.toString()));
    crReportSettings settings = copy->settings();
    settings._Name = QStringLiteral("Chart of positions");
    settings._Title = QStringLiteral("Positions chart");
    copy->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(copy.get()));
    // The other tests count the custom reports.
    const auto removeCopy = qScopeGuard([] {
        vxDatabaseLocker locker;
        QSqlQuery remove(*locker.database());
        QVERIFY(
            remove.exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name = 'Chart of positions'")));
    });

    auto task = openTask();
    task->resize(1100, 720);
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    vxReportManager *manager = task->manager();
    const QList<QTreeWidgetItem *> found
        = manager->listView()->findItems(settings._Name, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    manager->listView()->setCurrentItem(found.first());
    manager->runAsChart();
    QCOMPARE(task->reportStack->currentIndex(), 1);
    vxChartWidget *widget = task->chartBrowser;

    // The widget as shown, the picture the auto mode saves (800 x 600, drawn
    // the same way at the screen's resolution) and the printed page, each as
    // a PDF whose words can be read back.
    const QString shownPdf = _dir.filePath(QStringLiteral("shown.pdf"));
    {
        QPdfWriter writer(shownPdf);
        writer.setResolution(widget->logicalDpiY());
        writer.setPageSize(QPageSize(widget->size(), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        widget->render(&painter);
    }
    const QString savedPdf = _dir.filePath(QStringLiteral("saved.pdf"));
    {
        QPdfWriter writer(savedPdf);
        writer.setResolution(widget->logicalDpiY());
        writer.setPageSize(QPageSize(QSize(800, 600), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        vxChartPainter::paint(&painter, QRectF(0, 0, 800, 600), widget->params(), widget->data());
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printedPdf = _dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printedPdf);
    QPrinter *previousPrinter = sharedPrinter;
    sharedPrinter = &printer;
    {
        tAnswerer answerer;
        answerer.onDialog([](QDialog *dialog) {
            if (qobject_cast<QPrintDialog *>(dialog))
                dialog->accept();
        });
        manager->print();
    }
    sharedPrinter = previousPrinter;

    const QString folder = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        task->grab().save(folder + QStringLiteral("/position-chart-window.png"));
        vxChartPainter::savePng(folder + QStringLiteral("/position-chart-saved.png"), QSize(800, 600),
            widget->params(), widget->data());
        QFile::remove(folder + QStringLiteral("/position-chart-printed.pdf"));
        QFile::copy(printedPdf, folder + QStringLiteral("/position-chart-printed.pdf"));
    }

    for (const QString &pdf : { shownPdf, savedPdf, printedPdf }) {
        const QList<QPair<QString, double>> words = pdfWords(pdf);
        QStringList texts;
        for (const auto &word : words)
            texts << word.first;
        const QString what = QFileInfo(pdf).baseName() + QStringLiteral(": ") + texts.join(QLatin1Char(' '));
        const int title = texts.indexOf(QStringLiteral("Positions"));
        const int axis = texts.indexOf(QStringLiteral("Engine"));
        QVERIFY2(title >= 0 && axis >= 0, qPrintable(what));
        QVERIFY2(words.at(title).second < words.at(axis).second, qPrintable(what));
        for (const char *series : { "Keyword", "Rank", "Page", "Position", "URL" })
            QVERIFY2(texts.contains(QLatin1String(series)),
                qPrintable(QLatin1String(series) + QStringLiteral(" missing in ") + what));
    }
    manager->listView()->setCurrentItem(nullptr);
}

// Selecting a report whose stored definition does not load shows its own
// error page in place of the page shown before, with nothing to save or
// mail; selecting a sound report leaves the page as it was, as ever.
void tst_vxTaskRankingReports::damagedReportShowsItsPage()
{
    QVERIFY(_sample.project().exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (2, 'Broken', 0, 'no settings <at all', '', '')")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Damaged custom report \\d+: ")));
    auto task = openTask();
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    vxReportManager *manager = task->manager();
    QTreeWidgetItem *broken = item(*task, 1, 0);
    QCOMPARE(broken->text(0), QStringLiteral("Broken (damaged)"));

    manager->listView()->setCurrentItem(item(*task, 0));
    task->runReportButton->click();
    QVERIFY(task->reportBrowser->toPlainText().contains(QLatin1String("example shop")));
    QVERIFY(task->saveReportButton->isEnabled());

    // Picked with the mouse, as a user does.
    manager->listView()->scrollToItem(broken);
    QTest::mouseClick(manager->listView()->viewport(), Qt::LeftButton, Qt::NoModifier,
        manager->listView()->visualItemRect(broken).center());
    QCOMPARE(static_cast<QTreeWidgetItem *>(manager->currentItem()), broken);
    const QString shown = task->reportBrowser->toPlainText();
    QVERIFY2(shown.startsWith(QLatin1String("Failed Creating Report\nThe custom report could not be read: "))
            && !shown.contains(QLatin1String("example shop")),
        qPrintable(shown));
    QCOMPARE(task->reportStack->currentIndex(), 0);
    QVERIFY(!task->saveReportButton->isEnabled());
    QVERIFY(!task->emailReportButton->isEnabled());
    // Run gives the same page.
    task->runReportButton->click();
    QCOMPARE(task->reportBrowser->toPlainText(), shown);

    manager->listView()->setCurrentItem(item(*task, 0));
    QCOMPARE(task->reportBrowser->toPlainText(), shown);

    manager->listView()->setCurrentItem(nullptr);
    task.reset();
    QVERIFY(_sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name='Broken'")));
}

void tst_vxTaskRankingReports::failedReportShowsItsFailure_data()
{
    QTest::addColumn<bool>("chart");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("displayed");
    QTest::newRow("page") << false << "Run Report" << 1;
    QTest::newRow("CSV") << false << "CSV File" << 2;
    QTest::newRow("XML") << false << "XML File" << 3;
    QTest::newRow("SQL") << false << "SQL File" << 4;
    QTest::newRow("raw HTML") << false << "Raw HTML" << 1;
    QTest::newRow("chart") << true << "Run Report" << 6;
    // Only shows the statement, which needs no rows.
    QTest::newRow("SQL query") << false << "SQL Query" << 1;
    QTest::newRow("chart's SQL query") << true << "SQL Query" << 6;
}

// A copy of Position Summary with a case column over Keyword, a filter on
// Position and a column of a field that the results table lacks, which the
// database refuses: every form of it, from the Run Report button and its
// menu, shows the page view's error page (title, statement and the
// database's words), never a file of no rows or an empty chart; Save, Email
// and Print refuse it. The query form shows the statement as ever.
void tst_vxTaskRankingReports::failedReportShowsItsFailure()
{
    QFETCH(bool, chart);
    QFETCH(QString, command);
    QFETCH(int, displayed);
    std::unique_ptr<vxReportBuilder> copy(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    QVERIFY(columns.fromString(copy->reportColumnsXml()));
    bool keyword = false;
    bool position = false;
    for (crColumn &column : columns.crColumns) {
        if (column.crField._Name == QLatin1String("keyword")) {
            column.crCaseFunction.crWhenThens.push_back(
                tWhenThen(QStringLiteral("widgets"), QStringLiteral("Widget group")));
            column.crCaseFunction._ElseValue = QStringLiteral("Other");
            keyword = true;
        } else if (column.crField._Name == QLatin1String("item_position")) {
            column.crField.crFilter.push_back(tCondition(1, QStringLiteral("5")));
            position = true;
        }
    }
    QVERIFY(keyword && position);
    columns.crColumns.push_back(
        tResultField(QStringLiteral("Snippet"), QStringLiteral("snippet"), QStringLiteral("ri_snippet9")));
    columns._Type = chart ? 2 : 0;
    QVERIFY(copy->setReportColumnsXml(columns.toString()));
    crReportSettings settings = copy->settings();
    settings._Name = QStringLiteral("Refused copy");
    copy->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(copy.get()));
    const auto removeCopy = qScopeGuard([] {
        vxDatabaseLocker locker;
        QSqlQuery remove(*locker.database());
        QVERIFY(remove.exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name = 'Refused copy'")));
    });

    auto task = openTask();
    task->resize(1100, 720);
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    vxReportManager *manager = task->manager();
    const QList<QTreeWidgetItem *> found
        = manager->listView()->findItems(settings._Name, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    manager->listView()->setCurrentItem(found.first());
    const auto shownLines = [&task] {
        QStringList lines = task->reportBrowser->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Run Date:")); });
        return lines;
    };
    const auto run = [&task](const QString &command) {
        if (command == QLatin1String("Run Report")) {
            task->runReportButton->click();
            return;
        }
        emit task->runReportMenu()->aboutToShow();
        for (QAction *action : task->runReportMenu()->actions()) {
            if (action->text() == command)
                action->trigger();
        }
    };

    const QString title = chart ? QStringLiteral("Unable to Generate Custom Chart!")
                                : QStringLiteral("Unable to Generate Custom Report!");
    if (command == QLatin1String("SQL Query")) {
        run(command);
        const QString shown = task->reportBrowser->toPlainText();
        QCOMPARE(task->reportStack->currentIndex(), 0);
        QVERIFY2(shown.contains(QLatin1String("SQL Query"))
                && shown.contains(QLatin1String("ri.snippet AS ri_snippet9")) && !shown.contains(title),
            qPrintable(shown));
        QVERIFY(!manager->displayedReport()->runFailed());
        manager->listView()->setCurrentItem(nullptr);
        return;
    }

    // The page view's error page, which every other form must show as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(")));
    run(QStringLiteral("Run Report"));
    const QStringList page = shownLines();
    QVERIFY2(page.contains(title)
            && page.join(QLatin1Char('\n')).contains(QLatin1String("no such column: ri.snippet")),
        qPrintable(page.join(QLatin1Char('\n'))));
    if (command != QLatin1String("Run Report")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(")));
        run(command);
    }
    QCOMPARE(manager->displayedType(), displayed);
    QVERIFY(manager->displayedReport() && manager->displayedReport()->runFailed());
    QCOMPARE(task->reportStack->currentIndex(), 0);
    QCOMPARE(shownLines(), page);
    QCOMPARE(task->chartBrowser->data().rows(), 0);
    // Copy takes the page's text, as of any page, never a picture of no chart.
    QVERIFY(!editCopyAction->isEnabled());
    task->reportBrowser->selectAll();
    QVERIFY(editCopyAction->isEnabled());
    editCopyAction->trigger();
    QVERIFY2(QApplication::clipboard()->text().contains(title), qPrintable(QApplication::clipboard()->text()));

    const QString folder = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!folder.isEmpty() && command == QLatin1String("CSV File")) {
        QDir().mkpath(folder);
        QVERIFY(task->grab().save(folder + QStringLiteral("/run-reports-failed-csv.png")));
    }

    // Nothing of it is saved, mailed or printed as if it were the report.
    const QString kept = _dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old file") == 12);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = _dir.filePath(QStringLiteral("refused.pdf"));
    printer.setOutputFileName(printed);
    const QScopedValueRollback<QPrinter *> shared(sharedPrinter, &printer);
    tAnswerer answerer;
    answerer.onDialog([&kept](QDialog *dialog) {
        if (qobject_cast<QPrintDialog *>(dialog))
            dialog->accept();
        tChooseFile(dialog, kept);
    });
    task->saveReportButton->click();
    task->emailReportButton->click();
    QVERIFY(filePrintAction->isEnabled());
    filePrintAction->trigger();
    QCOMPARE(answerer.dialogNames, QStringList());
    const QStringList boxes = answerer.boxTexts();
    QCOMPARE(boxes.size(), 3);
    const QStringList refused { "saved", "sent", "printed" };
    for (int i = 0; i < refused.size(); ++i)
        QVERIFY2(
            boxes.at(i).startsWith(QStringLiteral("The report failed and was not %1: ").arg(refused.at(i))),
            qPrintable(boxes.join(QLatin1Char('\n'))));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old file"));
    QVERIFY(!QFileInfo::exists(printed));
    manager->listView()->setCurrentItem(nullptr);
}

// Pictures of the window for a person to look at (see the file comment).
void tst_vxTaskRankingReports::screenshots()
{
    const QString folder = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("CORVELLE_SCREENSHOT_DIR not set");
    QDir().mkpath(folder);
    // The list as the program fits it, whatever width an earlier test left.
    vxSettings().remove(vxRankingReportsKeys::splitter.path());
    auto task = openTask();
    task->resize(1100, 720);
    task->show();
    QVERIFY(QTest::qWaitForWindowExposed(task.get()));
    vxReportManager *manager = task->manager();
    manager->expandAll();
    manager->listView()->setCurrentItem(item(*task, 0));
    QVERIFY(task->grab().save(folder + QStringLiteral("/run-reports-tree.png")));

    manager->runAsHTML();
    QVERIFY(task->grab().save(folder + QStringLiteral("/run-reports-page.png")));

    manager->listView()->setCurrentItem(item(*task, 0, 0));
    manager->runAsChart();
    QVERIFY(task->grab().save(folder + QStringLiteral("/run-reports-chart.png")));

    // A page cancelled while its tables go in as lines.
    {
        const QScopedValueRollback<int> pieceBytes(vxReportManager::displayPieceBytes, 256);
        const QScopedValueRollback<int> slices(vxReportManager::displaySliceMs, 0);
        const QScopedValueRollback<int> characters(vxReportManager::displayCharacters, 1);
        manager->listView()->setCurrentItem(manager->findStandardItem(12, 1));
        QTextBrowser *browser = task->reportBrowser;
        QTimer cancel;
        cancel.setInterval(1);
        connect(&cancel, &QTimer::timeout, this, [browser] {
            QProgressDialog *dialog = vxReportBuilder::progressDialog;
            auto *button = dialog ? dialog->findChild<QPushButton *>() : nullptr;
            if (button && button->isVisible() && dialog->labelText().contains(QLatin1String("pass 4"))
                && browser->document()->lastBlock().text().count(QLatin1Char('\t')) > 1)
                button->click();
        });
        cancel.start();
        manager->runAsHTML();
        cancel.stop();
        browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
        QTest::qWait(200);
        QVERIFY(task->grab().save(folder + QStringLiteral("/run-reports-canceled.png")));
    }

    // A report whose definition did not load, selected after a page was shown.
    QVERIFY(_sample.project().exec(
        QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) "
                       "VALUES (2, 'Broken', 0, 'no settings <at all', '', '')")));
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Damaged custom report \\d+: ")));
        auto damaged = openTask();
        damaged->resize(1100, 720);
        damaged->show();
        QVERIFY(QTest::qWaitForWindowExposed(damaged.get()));
        damaged->manager()->expandAll();
        damaged->manager()->listView()->setCurrentItem(item(*damaged, 0));
        damaged->manager()->runAsHTML();
        damaged->manager()->listView()->setCurrentItem(item(*damaged, 1, 0));
        QTest::qWait(200);
        const bool saved = damaged->grab().save(folder + QStringLiteral("/run-reports-damaged.png"));
        damaged->manager()->listView()->setCurrentItem(nullptr);
        damaged.reset();
        QVERIFY(_sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name='Broken'")));
        QVERIFY(saved);
    }

    // A long name imported widens the list; narrowed by the user, the name
    // cut short shows whole as its tip (a window of its own: the picture is
    // of the screen).
    const QString longName = QStringLiteral("Positions of every keyword on every engine, week by week");
    manager->addCustomReportDocument(importedReport(longName));
    QTest::qWait(200);
    QVERIFY(task->grab().save(folder + QStringLiteral("/run-reports-long-name.png")));
    QVERIFY(cvDragSplitter(task->splitter, 200));
    QTreeWidgetItem *imported
        = manager->listView()->findItems(longName, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(imported);
    QCOMPARE(tipOver(manager->listView(), imported), longName);
    QTest::qWait(200);
    const bool tipSaved
        = task->screen()->grabWindow(0).save(folder + QStringLiteral("/run-reports-long-name-tip.png"));
    QVERIFY(
        _sample.project().exec(QStringLiteral("DELETE FROM rk_custom_reports WHERE name=?"), { longName }));
    QVERIFY(tipSaved);

    // The size warning over the window.
    vxReportKeys::columnarThreshold.setValue(1);
    manager->listView()->setCurrentItem(item(*task, 0));
    tAnswerer answerer;
    bool saved = false;
    answerer.onDialog([&](QDialog *dialog) {
        if (auto *warning = qobject_cast<vxReportSizeWarningBase *>(dialog)) {
                    saved = warning->grab().save(folder + QStringLiteral("/run-reports-size-warning.png"));
            warning->abortButton->click();
        }
    });
    manager->runAsHTML();
    QVERIFY(saved);
}

QTEST_MAIN(tst_vxTaskRankingReports)
#include "tst_vxtaskrankingreports.moc"
