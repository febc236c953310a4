// The website list subclasses: domain names checked and normalised, the
// engine rows, column widths kept in the settings, every second row
// highlighted, and the New Category dialog.
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "twsfixture.h"
#include "vxcodetables.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxlistkeys.h"
#include "vxnewcategorydialog.h"
#include "vxsearchenginelistview.h"
#include "vxsearchenginesourcelistview.h"
#include "vxsettings.h"
#include "vxtld.h"
#include "vxurllistview.h"
#include "vxurlsourcelistview.h"
#include "vxwebsitelistkeys.h"

// Drives real list widgets and a dialog and checks both what they show and what reaches storage.
// The data-driven tests put a setting or an input in place first, then build the list, so the
// widget starts from that state. Where a list needs data, the test opens an SQLite project in the
// shared temporary folder, selects category 1 through a source and detail pair, acts on the detail
// list and reads the tables back with SQL. Project and settings are shared members or global
// state, so cleanup() resets them between runs.
class tst_vxWebsiteListViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void domainNames_data();
    void domainNames();
    void engineRows();
    void columnWidths_data();
    void columnWidths();
    void alternateRows_data();
    void alternateRows();
    void newCategoryDialog();

private:
    // Declared before _project, so it is destroyed after it: the folder outlives the project whose
    // database it holds.
    QTemporaryDir _folder;
    tRkProject _project;
};

// A failure here makes Qt Test skip the remaining tests, so they can rely on the folders and the
// domain list.
void tst_vxWebsiteListViews::initTestCase()
{
    QVERIFY(_folder.isValid());
    QVERIFY(tRkProject::prepareFolders());
    vxTLD::setListFile(QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt"));
}

// Qt Test calls this after each data row too, also when a check has failed and left the test
// early. Without the clear, a column width or highlight stored by one row would still be set for
// the next, and the "default" rows would not see an unset value.
void tst_vxWebsiteListViews::cleanup()
{
    _project.close();
    vxSettings settings;
    settings.clear();
}

// The answer is 1 for a name that can be added, 0 for one the project already has and -1 for one
// that is refused. The stored column is the text after the check, which is normalised even on
// refusal or for a duplicate.
void tst_vxWebsiteListViews::domainNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("full address") << "http://WWW.Shop.Example.ORG/path/page.html?q=1" << 1 << "example.org";
    QTest::newRow("bare host") << "News.Example.NET" << 1 << "example.net";
    QTest::newRow("country domain") << "https://www.bbc.co.uk/" << 1 << "bbc.co.uk";
    QTest::newRow("ip address") << "192.168.1.10" << 1 << "192.168.1.10";
    QTest::newRow("the project's domain") << "http://www.example.com" << 0 << "example.com";
    QTest::newRow("one word") << "localhost" << -1 << "localhost";
    QTest::newRow("empty") << "" << -1 << "";
}

void tst_vxWebsiteListViews::domainNames()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    tListPair<vxUrlSourceListView, vxUrlListView> lists;
    QVERIFY(lists.select(1));
    // The check rewrites its argument, so it gets a copy and typed keeps the raw text for the
    // paste below.
    QString text = typed;
    QCOMPARE(lists.detail->validDetailItemText(text, -1), answer);
    QCOMPARE(text, stored);

    // Pasted and imported names go through the same check.
    QGuiApplication::clipboard()->setText(typed);
    lists.detail->pasteAction();
    // The project starts with one row, its own domain. Answer 1 therefore gives two names; 0
    // leaves one, which is the stored name itself; -1 leaves one, and the refused name is absent.
    const QStringList names = _project.rows(QStringLiteral("SELECT name FROM urls ORDER BY url_id"));
    QCOMPARE(names.contains(stored), answer >= 0);
    QCOMPARE(names.size(), answer == 1 ? 2 : 1);
    // The project's domain carries the bookmark.
    QVERIFY(!lists.detail->topLevelItem(0)->icon(0).isNull());
    QCOMPARE(lists.detail->detailIcon(1), QStringLiteral("bookmark.png"));
}

void tst_vxWebsiteListViews::engineRows()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    // Herald's values feed the derived columns: the host nachrichten.herald.co.uk shortens to
    // herald.co.uk, and de_AT splits into the country AT and the language German.
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO se (engine_id, engine_type, engine_set, name, locale, home_url, "
                       "no_delete, date_created) VALUES (?, ?, ?, ?, ?, ?, 1, '2024-01-01')"),
        { 12, 1, QStringLiteral("news"), QStringLiteral("Herald"), QStringLiteral("de_AT"),
            QStringLiteral("http://nachrichten.herald.co.uk/start") }));
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO se (engine_id, engine_type, name, locale, home_url, no_delete, "
                       "date_created) VALUES (13, 0, 'Plain', '', '', 1, '2024-01-01')")));
    // Plain is linked ahead of Herald although its id is higher, so the first names() check proves
    // that the link order decides and not the id.
    QVERIFY(_project.linkEngine(12, 1, 2));
    QVERIFY(_project.linkEngine(13, 1, 1));
    tListPair<vxSearchEngineSourceListView, vxSearchEngineListView> lists(false);
    QVERIFY(lists.select(1));
    QCOMPARE(lists.names(), QStringList({ "Plain", "Herald" }));
    QTreeWidgetItem *herald = lists.row(QStringLiteral("Herald"));
    QCOMPARE(herald->text(1), QStringLiteral("herald.co.uk"));
    QCOMPARE(herald->text(2), QStringLiteral("AT"));
    QCOMPARE(herald->text(3), QStringLiteral("German"));
    QCOMPARE(herald->text(4), engineTypeName(1));
    QTreeWidgetItem *plain = lists.row(QStringLiteral("Plain"));
    QCOMPARE(plain->text(2), QString());
    QCOMPARE(lists.detail->detailIcon(12), QStringLiteral("blank_16x16.png"));

    // Engines are never protected, every column sorts, and nothing makes new engines.
    QVERIFY(!lists.detail->noDeleteDetail(herald));
    // The first click sorts ascending by language, where Plain's empty locale comes first, the
    // same order as before. The second click reverses it, and the query shows that the sort is
    // also written to display_order: 13, 12 has become 12, 13.
    lists.detail->headerClicked(3);
    QCOMPARE(lists.names(), QStringList({ "Plain", "Herald" }));
    lists.detail->headerClicked(3);
    QCOMPARE(lists.names(), QStringList({ "Herald", "Plain" }));
    QCOMPARE(_project.rows(
                 QStringLiteral("SELECT engine_id FROM se_link WHERE category_id=1 ORDER BY display_order")),
        QStringList({ "12", "13" }));
    QGuiApplication::clipboard()->setText(QStringLiteral("New Engine"));
    lists.detail->pasteAction();
    QString name = QStringLiteral("x");
    QVERIFY(!lists.detail->appendDetail(1, name));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM se")).toInt(), 2);
}

void tst_vxWebsiteListViews::columnWidths_data()
{
    // A missing number falls back to its default, so "300" gives 300 and 84, and surplus numbers
    // are ignored. A stored empty string is not the same as no setting: the first column then
    // comes out at 542, not 538.
    QTest::addColumn<QVariant>("setting"); // invalid: none stored
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("default") << QVariant() << QList<int> { 538, 84 };
    QTest::newRow("fewer numbers") << QVariant(QStringLiteral("300")) << QList<int> { 300, 84 };
    QTest::newRow("more numbers") << QVariant(QStringLiteral("200,100,50")) << QList<int> { 200, 100 };
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << QList<int> { 542, 84 };
}

void tst_vxWebsiteListViews::columnWidths()
{
    QFETCH(QVariant, setting);
    QFETCH(QList<int>, widths);
    if (setting.isValid())
        QVERIFY(vxWebsiteListKeys::keywordColumns.setValue(setting.toString()));
    {
        // The inner scope destroys the list before the setting is read, because the widths are
        // written on destruction. For "200,100,50" the result is "123,100": the changed first
        // width, the second as shown, and the third number gone.
        vxKeywordListView list;
        QCOMPARE(list.headerItem()->text(0), QStringLiteral("Keywords"));
        QCOMPARE(list.headerItem()->text(1), QStringLiteral("Added On"));
        list.resize(700, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.columnWidth(0), widths.at(0));
        QCOMPARE(list.columnWidth(1), widths.at(1));
        list.setColumnWidth(0, 123);
    }
    // Written back when the list goes.
    QCOMPARE(vxWebsiteListKeys::keywordColumns.value(), QStringLiteral("123,%1").arg(widths.at(1)));
}

// A colour needs three parts, so "10,20" falls back to the default, while an empty string switches
// the highlight off.
void tst_vxWebsiteListViews::alternateRows_data()
{
    QTest::addColumn<QVariant>("setting"); // invalid: none stored
    QTest::addColumn<QColor>("colour"); // invalid: no highlight
    QTest::newRow("default") << QVariant() << QColor(237, 243, 254);
    QTest::newRow("stored") << QVariant(QStringLiteral("255,0,0")) << QColor(255, 0, 0);
    QTest::newRow("two parts") << QVariant(QStringLiteral("10,20")) << QColor(237, 243, 254);
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << QColor();
}

void tst_vxWebsiteListViews::alternateRows()
{
    QFETCH(QVariant, setting);
    QFETCH(QColor, colour);
    if (setting.isValid())
        QVERIFY(vxListKeys::ruleHighlight.setValue(setting.toString()));
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    for (int i = 0; i < 5; ++i)
        QVERIFY(_project.addKeyword(QStringLiteral("row %1").arg(i), 1, i + 1));
    tListPair<vxKeywordSourceListView, vxKeywordListView> lists;
    QVERIFY(lists.select(1));
    QCOMPARE(lists.detail->_ruleHighlight, colour);
    // A selected or current row could be painted in its own colours and hide the background being
    // probed.
    lists.detail->clearSelection();
    lists.detail->setCurrentItem(nullptr);
    // With these widths the date column spans x 100 to 399, which puts the probe at x = 360 inside
    // it, near the right end.
    lists.detail->setColumnWidth(0, 100);
    lists.detail->setColumnWidth(1, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&lists.window));
    // Grabbing the viewport rather than the whole widget leaves out the header, so the image
    // shares its coordinates with visualItemRect().
    const QImage image = lists.detail->viewport()->grab().toImage();
    const QColor base = lists.detail->palette().color(QPalette::Base);
    // Rows two and four (odd positions from 0) have the highlight; probe the
    // empty part of the date column, right of its text.
    for (int i = 0; i < 5; ++i) {
        const QRect rect = lists.detail->visualItemRect(lists.detail->topLevelItem(i));
        const QColor shown = image.pixelColor(360, rect.center().y());
        // Positions 1 and 3 expect the highlight; with an invalid colour all five rows expect the
        // plain base colour.
        const QColor expected = (i % 2 == 1 && colour.isValid()) ? colour : base;
        QCOMPARE(shown.rgb(), expected.rgb());
    }
}

void tst_vxWebsiteListViews::newCategoryDialog()
{
    vxNewCategoryDialog dialog(
        nullptr, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QCOMPARE(dialog.objectName(), QStringLiteral("vxNewCategoryBase"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Category"));
    QVERIFY(dialog.isModal());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dialog.categoryComboBox->count(), 1);
    QCOMPARE(dialog.categoryComboBox->itemText(0), QStringLiteral("Category"));
    QVERIFY(dialog.width() >= 350 && dialog.height() >= 136);
    QCOMPARE(dialog.nameEdit->maxLength(), 255);

    // Return in the name field accepts; Escape rejects. The checks inside the
    // dialog's loop are noted and compared after it.
    bool nameFocused = false;
    // exec() blocks, so the key presses are queued beforehand and run once its event loop starts.
    // A failing QVERIFY in here would just return from the lambda and leave the dialog open, hence
    // the flags.
    QTimer::singleShot(0, &dialog, [&dialog, &nameFocused] {
        // Keyboard focus is reported only for widgets in the active window, so the dialog is
        // activated before hasFocus() is asked.
        QApplication::setActiveWindow(&dialog);
        nameFocused = dialog.nameEdit->hasFocus();
        QTest::keyClicks(dialog.nameEdit, QStringLiteral("Shoes"));
        QTest::keyClick(dialog.nameEdit, Qt::Key_Return);
        // If Return did not close the dialog, exec() would wait forever. Ending it with -1, which
        // is neither Accepted nor Rejected, turns the hang into a failed comparison.
        if (dialog.isVisible())
            dialog.done(-1);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(nameFocused);
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("Shoes"));
    bool comboFocused = false;
    bool nameAgain = false;
    // The same dialog object runs a second time, which also shows that it can be reopened after
    // being accepted.
    QTimer::singleShot(0, &dialog, [&dialog, &comboFocused, &nameAgain] {
        QApplication::setActiveWindow(&dialog);
        // Alt+E reaches the combo box, Alt+N the name again.
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        comboFocused = dialog.categoryComboBox->hasFocus();
        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
        nameAgain = dialog.nameEdit->hasFocus();
        QTest::keyClick(dialog.nameEdit, Qt::Key_Escape);
        if (dialog.isVisible())
            dialog.done(-1);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(comboFocused);
    QVERIFY(nameAgain);
    // The dialog keeps what was typed for the next run.
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("Shoes"));
}

QTEST_MAIN(tst_vxWebsiteListViews)
#include "tst_vxwebsitelistviews.moc"
