// A custom report designed entirely through the Custom Report dialog (title,
// notes at the top, a legend line with a token, the latest 3 rankings, only
// natural results, CSV with ";" and a header, landscape layout) is stored in
// the project's definition texts, read back by a standard report and run:
// its HTML and CSV show each setting.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "treportcolumns.h"
#include "treportfixture.h"
#include "vxcsvbase.h"
#include "vxcustomreportbase.h"
#include "vxcustomreporttabs.h"
#include "vxlayoutbase.h"
#include "vxlegendbase.h"
#include "vxlegenditembase.h"
#include "vxnotesbase.h"
#include "vxreporttab.h"
#include "vxreporttabranking.h"
#include "vxreporttabresultset.h"

namespace {

// Casts the dialog a handler was given to the form it expects. On a mismatch it names the dialog
// in a warning and returns null, so a handler that met the wrong dialog can be told from the log.
template <class Dialog> Dialog *as(QDialog *d)
{
    auto *dialog = qobject_cast<Dialog *>(d);
    if (!dialog)
        qWarning("unexpected dialog %s", qPrintable(d->objectName()));
    return dialog;
}

// Replaces the content of a field by key events: what was there is selected first, so the first
// key typed overwrites it. An empty text sends no key and so leaves the old content in place.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Chooses an entry of the Insert Token menu with the keys, as a user does.
void chooseToken(QToolButton *button, int id)
{
    // The timer has to be started before the press below: opening the menu can hold that call in
    // the menu's own event loop until the menu closes, so the keys must come from inside that
    // loop.
    QTimer::singleShot(50, button, [button, id] {
        QMenu *menu = button->menu();
        QVERIFY(menu->isVisible());
        // A menu just opened has no current entry and the first Down goes to the first one, hence
        // id + 1 presses: one for entry 0, five for entry 4.
        for (int i = 0; i <= id; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(button, Qt::LeftButton);
    // Waits for the menu to be gone, so that the keys a caller types next go to the dialog and not
    // to the menu.
    QTRY_VERIFY(!button->menu()->isVisible());
}

// Toggles the check box of a row with the mouse. The row's rectangle is in viewport coordinates,
// so the click goes to the viewport, 10 pixels in from the left edge, where the box is drawn, and
// at half the row's height. The row must be laid out and in view.
void clickCheckOf(QTreeWidget *list, QTreeWidgetItem *item)
{
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

} // namespace

class tst_CustomReportRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void designedThroughTheDialogRuns();

private:
    bool addRanking(const QString &name, const QString &started, const QString &url, const QString &ad);

    // Declared before the project that is stored in it, so it is destroyed, and its folder
    // removed, after the project object.
    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_CustomReportRun::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

// One more ranking of "widgets" on engine 10: a natural result and an ad.
bool tst_CustomReportRun::addRanking(
    const QString &name, const QString &started, const QString &url, const QString &ad)
{
    bool ok = _project.exec(
        QStringLiteral("INSERT INTO rankings (name, started) VALUES (?, ?)"), { name, started });
    // The row just inserted is taken to have the highest id, which holds as long as ids grow and
    // nothing else writes to the project. The keyword id below is found the same way, so these
    // statements must keep their order.
    const int ranking = _project.scalar(QStringLiteral("SELECT MAX(ranking_id) FROM rankings")).toInt();
    ok = ok
        && _project.exec(
            QStringLiteral(
                "INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES (?, ?, 1)"),
            { ranking, QStringLiteral("widgets") })
        && _project.exec(
            QStringLiteral(
                "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (?, 10, 1)"),
            { ranking });
    const int keyword
        = _project.scalar(QStringLiteral("SELECT MAX(ranking_keyword_id) FROM ranking_keywords")).toInt();
    const QString insert = QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, "
                                          "ranking_keyword_id, set_type, item_rank, item_page, "
                                          "item_position, item_url, item_title, item_host) VALUES (?, 10, ?, "
                                          "?, ?, 1, ?, ?, 't', 'example.com')");
    // The six values fill the placeholders in order: ranking, keyword, set type, rank, position,
    // URL. The natural result is type 0 at rank 2, the ad type 2 at rank 1; the rank 2 expected in
    // the CSV line of April comes from here.
    return ok && _project.exec(insert, { ranking, keyword, 0, 2, 2, url })
        && _project.exec(insert, { ranking, keyword, 2, 1, 1, ad });
}

void tst_CustomReportRun::designedThroughTheDialogRuns()
{
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
    QVERIFY(tFillReportProject(_project)); // January, February (with an ad)
    // With these two the project holds four rankings, one more than the report will use, so that
    // "the latest 3" has January to leave out.
    QVERIFY(addRanking(QStringLiteral("March"), QStringLiteral("2024-03-10T09:00:00"),
        QStringLiteral("http://example.com/march"), QStringLiteral("http://example.com/march-ad")));
    QVERIFY(addRanking(QStringLiteral("April"), QStringLiteral("2024-04-10T09:00:00"),
        QStringLiteral("http://example.com/april"), QStringLiteral("http://example.com/april-ad")));

    // The stock report the custom report starts from: every result type of the latest ranking.
    tStandardReport stock;
    stock.initialize();
    crPositionSummary rc;
    for (const crColumn &column :
        { tColumn(QStringLiteral("Ranking"), QStringLiteral("rankings"), QStringLiteral("r"),
              QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), QStringLiteral("r_name0")),
            tEngine(QStringLiteral("se_name1")), tKeyword(QStringLiteral("rk_keyword2")),
            tRank(QStringLiteral("ri_item_rank3")),
            tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url4")) })
        rc.crColumns.push_back(column);
    rc.crColumns[0]._Sort = 1;
    rc.crColumns[4]._Sort = 1;
    stock.use(rc);
    // Type 2 is the one addRanking stores its ads under. With it in the stock filter, the ads
    // missing from the output are the work of the click in the dialog and not of the defaults.
    stock.filtersRef().crResultSet.crCategories.insert(2);
    // Comes after the columns and the filter are set, since the three default definitions read
    // below are what this call stores.
    stock.storeDefaults();
    crCustomReport defaults;
    defaults.crReportSettings = stock.defaultSettings();
    defaults.crReportFilters = stock.defaultFilters();
    defaults.crPositionSummary = stock.defaultColumns();
    // The dialog changes this copy in place, while the defaults stay as they are for it to compare
    // with or return to.
    crCustomReport designed = defaults;

    tDialogDriver driver;
    // Handlers are queued before the dialog they serve opens, because the call that opens it does
    // not return until it is closed. This one handles the main dialog and queues one more just
    // before each button that opens a further dialog, which is why it captures the driver.
    driver.push([&driver](QDialog *d) {
        auto *frame = qobject_cast<vxCustomReportBase *>(d);
        QVERIFY(frame);
        QVERIFY(showActive(d));
        auto *report = d->findChild<vxReportTab *>(QStringLiteral("report_tab"));
        type(report->nameEdit, QStringLiteral("My widgets"));
        type(report->titleEdit, QStringLiteral("Widget Watch"));

        driver.push([](QDialog *n) {
            auto *notes = as<vxNotesBase>(n);
            QVERIFY(showActive(notes));
            notes->textEdit->setFocus();
            QTest::keyClicks(notes->textEdit, QStringLiteral("Positions of "));
            chooseToken(notes->insertTokenButton, 0); // [[project]]
            QVERIFY(chooseEntry(notes->positionComboBox, 1)); // At the Top
            QTest::mouseClick(notes->okButton, Qt::LeftButton);
        });
        QTest::mouseClick(report->notesButton, Qt::LeftButton);

        driver.push([&driver](QDialog *l) {
            auto *legend = as<vxLegendBase>(l);
            QVERIFY(showActive(legend));
            // Pushed from inside the legend's handler: the item dialog opens on top of the legend
            // when Add is clicked, and must be closed before the legend's own OK can be clicked.
            driver.push([](QDialog *i) {
                auto *item = as<vxLegendItemBase>(i);
                QVERIFY(showActive(item));
                type(item->promptEdit, QStringLiteral("Queried:"));
                item->contentEdit->setFocus();
                chooseToken(item->insertTokenButton, 11); // [[query]] is not known before the run
                // Drops whatever the entry before has put in, so the content is the one token
                // chosen next, and the page is expected to show "Queried:" followed by its value
                // alone.
                item->contentEdit->clear();
                chooseToken(item->insertTokenButton, 4); // [[connection]]
                QTest::mouseClick(item->okButton, Qt::LeftButton);
            });
            QTest::mouseClick(legend->addButton, Qt::LeftButton);
            QTest::mouseClick(legend->okButton, Qt::LeftButton);
        });
        QTest::mouseClick(report->legendButton, Qt::LeftButton);

        driver.push([](QDialog *c) {
            auto *csv = as<vxCsvBase>(c);
            QVERIFY(showActive(csv));
            type(csv->sepEdit, QStringLiteral(";"));
            // A click toggles the box, so it is clicked just when the header is still off.
            if (!csv->showHeaderCheckBox->isChecked())
                clickCheck(csv->showHeaderCheckBox);
            QTest::mouseClick(csv->okButton, Qt::LeftButton);
        });
        QTest::mouseClick(report->csvButton, Qt::LeftButton);

        driver.push([](QDialog *l) {
            auto *layout = as<vxLayoutBase>(l);
            QVERIFY(showActive(layout));
            clickCheck(layout->landscapeButton);
            type(layout->topEdit, QStringLiteral("2"));
            type(layout->leftEdit, QStringLiteral("1.5"));
            // The unit is chosen after the numbers are typed and does not convert them: the pixel
            // checks at the end find 2 and 1.5 as centimetres.
            QVERIFY(chooseEntry(layout->unitsComboBox, 1));
            QTest::mouseClick(layout->okButton, Qt::LeftButton);
        });
        QTest::mouseClick(report->layoutButton, Qt::LeftButton);

        auto *rankings = d->findChild<vxReportTabRanking *>(QStringLiteral("ranking_tab"));
        // The page has to be the current one before its fields can take the focus and the keys.
        frame->tabs->setCurrentWidget(rankings);
        QVERIFY(chooseEntry(rankings->selectByComboBox, 4));
        rankings->rankingsToUse->setFocus();
        rankings->rankingsToUse->selectAll();
        QTest::keyClicks(rankings->rankingsToUse, QStringLiteral("3"));

        auto *resultSets = d->findChild<vxReportTabResultSet *>(QStringLiteral("result_set_tab"));
        frame->tabs->setCurrentWidget(resultSets);
        QTreeWidget *types = resultSets->lvResultSets;
        // Pins the row before it is clicked, so that a change in the order of the list fails here
        // and not later as a puzzling set of rows.
        QCOMPARE(types->topLevelItem(3)->text(0), QStringLiteral("Sponsored Top"));
        clickCheckOf(types, types->topLevelItem(3));

        QTest::mouseClick(frame->okButton, Qt::LeftButton);
    });
    // Runs the whole design: the call returns after the handler above has clicked OK, and true
    // means the changes were accepted. The check after it makes sure that no queued handler was
    // left over, that is, that each expected dialog did open.
    QVERIFY(vxCustomReportTabs::editCustomReport(nullptr, designed, defaults));
    QVERIFY(driver.allUsed());

    // Stored as a project stores it, and read back by the report.
    tStandardReport custom;
    custom.initialize();
    QVERIFY(custom.setReportSettingsXml(designed.crReportSettings.toString()));
    QVERIFY(custom.setReportFiltersXml(designed.crReportFilters.toString()));
    QVERIFY(custom.setReportColumnsXml(designed.crPositionSummary.toString()));
    custom.prepare();

    const QString page = custom.run(1);
    QVERIFY2(!custom.runFailed(), qPrintable(custom.failureText()));
    QVERIFY(page.contains(QStringLiteral("<b>Widget Watch</b>")));
    // The expected texts use the report's own values for the tokens, so the test does not depend
    // on how the project or its connection is named.
    const QString notes = QStringLiteral("<p>Positions of %1</p>")
                              .arg(custom.substitutePlaceholders(QStringLiteral("[[project]]")));
    const QString legend = QStringLiteral("Queried:&nbsp;%1")
                               .arg(custom.substitutePlaceholders(QStringLiteral("[[connection]]")));
    QVERIFY2(page.contains(notes), qPrintable(page));
    QVERIFY2(page.contains(legend), qPrintable(page));
    QVERIFY(!page.contains(QStringLiteral("[[")));
    // The notes stand at the top, before the rows; the legend before them.
    const int rows = page.indexOf(QStringLiteral("http://example.com/april"));
    // Above 0 also rules out the -1 of a text not found. The legend and the notes were found
    // above, so their positions can be compared directly.
    QVERIFY(rows > 0);
    QVERIFY(page.indexOf(legend) < page.indexOf(notes));
    QVERIFY(page.indexOf(notes) < rows);
    QCOMPARE(page.count(notes), 1);
    // The latest 3 rankings, natural results only.
    for (const char *shown :
        { "February", "March", "April", "http://example.com/march", "http://rival.com/x" })
        QVERIFY2(page.contains(QLatin1String(shown)), shown);
    for (const char *hidden : { "January", "http://example.com/ad", "march-ad", "april-ad" })
        QVERIFY2(!page.contains(QLatin1String(hidden)), hidden);

    const QString csv = custom.run(2);
    // The lines end in CR LF; skipping empty parts drops the piece after the last of them, which
    // would fail the count of separators below.
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("\"Ranking\";\"Engine\";\"Keyword\";\"Rank\";\"URL\""));
    QVERIFY(lines.contains(
        QStringLiteral("\"April\";\"Alpha Search\";\"widgets\";\"2\";\"http://example.com/april\"")));
    for (const QString &line : lines) {
        // Five columns make four separators. The count works because none of the values contains a
        // semicolon.
        QCOMPARE(line.count(QLatin1Char(';')), 4);
        QVERIFY(!line.contains(QStringLiteral("January")) && !line.contains(QStringLiteral("-ad")));
    }

    // The layout the print of the report reads: landscape, margins in centimetres.
    const crLayout &layout = custom.settings().crLayout;
    QVERIFY(layout.landscape());
    QCOMPARE(layout._Units, 1);
    // Centimetres to pixels at 600 dots per inch, cut to whole pixels: 2 / 2.54 * 600 = 472.4, 1.5
    // gives 354.3, and the right margin, which the test never typed, is 0.5 and gives 118.1.
    QCOMPARE(layout.marginPixels(layout.crMargins._Top, 600), 472);
    QCOMPARE(layout.marginPixels(layout.crMargins._Left, 600), 354);
    QCOMPARE(layout.marginPixels(layout.crMargins._Right, 600), 118);
    _project.close();
}

QTEST_MAIN(tst_CustomReportRun)
#include "tst_customreportrun.moc"
