// The Rankings and Result Sets pages of the custom report dialog: the
// project's rankings (read on SQLite, PostgreSQL and MariaDB), the five
// selection modes, real dates only, the ranking-name conditions and the
// result types.

#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "trkproject.h"
#include "vxconditionitem.h"
#include "vxfieldfilterdialog.h"
#include "vxoperatoritem.h"
#include "vxreporttabranking.h"
#include "vxreporttabresultset.h"

// This must be a macro, since QFAIL and QSKIP leave only the function they stand in; inside a
// helper the test would go on without a project. The order decides the verdict: an error of its
// own fails the test, a missing server fails it only where servers are required, and anything else
// skips. The do-while makes the whole a single statement.
#define OPEN_PROJECT(backend)                                                                                \
    do {                                                                                                     \
        if (!_project.open(backend, _dir.path())) {                                                          \
            if (!_project.error().isEmpty())                                                                 \
                QFAIL(qPrintable(_project.error()));                                                         \
            if (tRkProject::serversRequired())                                                               \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + _project.skipReason())); \
            QSKIP(qPrintable(_project.skipReason()));                                                        \
        }                                                                                                    \
    } while (false)

namespace {

// The ranking report's default filter field.
crRankings defaultRankings()
{
    // The field is a reference into the local object, so the four assignments fill what is
    // returned. nameConditions expects table, name and type in the dialog caption as
    // "rankings.name VARCHAR(255)"; the alias is not part of it.
    crRankings rankings;
    crField &field = rankings.crByList.crField;
    field._Table = QStringLiteral("rankings");
    field._Name = QStringLiteral("name");
    field._Type = QStringLiteral("VARCHAR(255)");
    field._TableAlias = QStringLiteral("r");
    return rankings;
}

// An ored of 0 goes with an operator row reading AND above the condition, and 1 with OR, as
// nameConditions checks.
crCondition likeCondition(const QString &pattern, int ored = 0)
{
    crCondition condition;
    condition._Type = 5;
    condition._Like = pattern;
    condition._Ored = ored;
    return condition;
}

// The column holds the row's number: 0 for the rankings' ids, 1 for the hidden codes of the result
// sets. Text that is no number converts to 0, so searching for key 0 needs a column of plain
// numbers. Null comes back when no row matches, and callers use the result unchecked, so ask only
// for rows known to be listed.
QTreeWidgetItem *rowOf(QTreeWidget *list, int key, int column)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(column).toInt() == key)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// Clicks ten pixels in from the row's left edge, where the check box is drawn, at half the row's
// height. The rectangle is in viewport coordinates, so the click goes to the viewport and not to
// the list. The page must be shown first, because a row that is not laid out has no usable
// rectangle.
void clickCheckOf(QTreeWidget *list, QTreeWidgetItem *item)
{
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

// The ids come in the container's own order. The tests expect them ascending, not as inserted: 77
// goes in first and is still read last.
QStringList selectedIds(const crRankings &rankings)
{
    QStringList ids;
    for (int id : rankings.crByList.crSelected)
        ids << QString::number(id);
    return ids;
}

// Lists the codes in the set's own order, which the tests expect to be ascending: 6 and then 2 are
// inserted, yet 2 comes first.
QList<int> codes(const crResultSet &set)
{
    return QList<int>(set.crCategories.begin(), set.crCategories.end());
}

// The filter dialog's handler: takes the condition given and accepts.
tDialogDriver::Handler acceptCondition(const crCondition &condition, QString *caption = nullptr)
{
    // The condition is captured by value because the handler runs later, when the dialog opens and
    // the caller's temporary is gone. The caption is a bare pointer, so its string must live until
    // then.
    return [condition, caption](QDialog *d) {
        auto *dialog = qobject_cast<vxFieldFilterBase *>(d);
        // A failure here leaves only the handler and not the test that pushed it, and the dialog
        // is then not accepted.
        QVERIFY(dialog);
        if (caption)
            *caption = dialog->windowTitle();
        crCondition edited = condition;
        edited._Ored = dialog->filterCondition()._Ored; // the dialog never changes it
        dialog->setFilterCondition(edited);
        dialog->accept();
    };
}

} // namespace

// QtTest runs the private slots in the order declared, with each _data slot supplying rows for the
// test of the same name. Tests that need stored rankings open the shared project themselves
// through OPEN_PROJECT, and cleanup closes it before the next row or test. The others build their
// page with no project open. addRanking stays outside the slots so that it is not run as a test.
class tst_RankingPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void listsTheProjectsRankings_data();
    void listsTheProjectsRankings();
    void specificRankingsByMouseAndKeyboard();
    void freshDefinition();
    void modesAndTheirPanels();
    void outOfRangeCodes();
    void customDateRange();
    void typedDates_data();
    void typedDates();
    void onlyRealDates_data();
    void onlyRealDates();
    void nameConditions();
    void failedQueryKeepsTheSelection();
    void failedReadListsNone();

    void resultSetRows();
    void resultSetEdits();

private:
    bool addRanking(const QString &name, const QString &started);

    // Members are destroyed in reverse order, so the project goes before the folder its files are
    // in. Keep the folder declared first.
    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_RankingPages::initTestCase()
{
    // When a check fails in here, QtTest runs none of the test functions.
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

void tst_RankingPages::cleanup()
{
    // Runs after each data row and after failed or skipped tests too, so a project never outlives
    // its test. It also runs after tests that opened none, so closing must tolerate that.
    _project.close();
}

bool tst_RankingPages::addRanking(const QString &name, const QString &started)
{
    return _project.exec(
        QStringLiteral("INSERT INTO rankings (name, started) VALUES (?, ?)"), { name, started });
}

void tst_RankingPages::listsTheProjectsRankings_data()
{
    // One row for each backend, so a server that is not there skips its own row and leaves the
    // others to run.
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
    QTest::newRow("mariadb") << "mariadb";
}

void tst_RankingPages::listsTheProjectsRankings()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    // Starts rise in the order of insertion, as the ids do, so "newest first" means the same by
    // either one.
    QVERIFY(addRanking(QStringLiteral("first"), QStringLiteral("2024-05-01T10:00:00")));
    QVERIFY(addRanking(QStringLiteral("o'neil \\ run"), QStringLiteral("2024-05-08T09:30:00")));
    QVERIFY(addRanking(QStringLiteral("third"), QStringLiteral("2024-06-01T00:00:00")));
    // The ids are read back, not assumed, because each backend numbers its rows itself.
    const QStringList ids
        = _project.rows(QStringLiteral("SELECT ranking_id FROM rankings ORDER BY ranking_id DESC"));
    QCOMPARE(ids.size(), 3);

    // The page reads the rankings while it is constructed, so the rows must be in the table before
    // this line.
    vxReportTabRanking page(nullptr, QStringLiteral("ranking_tab"));
    QCOMPARE(page.objectName(), QStringLiteral("ranking_tab"));
    QCOMPARE(page.windowTitle(), QStringLiteral("Rankings"));
    // Newest first, the id as the row's key, the start as a local date-time.
    QCOMPARE(rowTexts(page.lvRanking, 0), ids);
    QCOMPARE(rowTexts(page.lvRanking, 1), QStringList({ "third", "o'neil \\ run", "first" }));
    // The stored text 2024-05-08T09:30:00 carries no zone and is expected to show as 09:30 local
    // time. Formatting through QLocale keeps the check valid under any system locale.
    const QDateTime started(QDate(2024, 5, 8), QTime(9, 30));
    QCOMPARE(page.lvRanking->topLevelItem(1)->text(2), QLocale().toString(started, QLocale::ShortFormat));

    crRankings stored = defaultRankings();
    stored.crByList._Use = 3;
    stored.crByList.crSelected.insert(ids.at(1).toInt());
    stored.crByList.crSelected.insert(99999); // no longer in the project
    page.setCustomRankings(stored, defaultRankings());
    QCOMPARE(page.lvRanking->topLevelItem(0)->checkState(0), Qt::Unchecked);
    QCOMPARE(page.lvRanking->topLevelItem(1)->checkState(0), Qt::Checked);
    // Panel names count from one and modes from zero, so mode 3 shows WStackPage_4.
    QCOMPARE(page.widgetStack1->currentWidget(), page.WStackPage_4);
    // The whole set must come back, including 99999, which has no row that could be checked.
    QCOMPARE(page.customRankings().crByList.crSelected, stored.crByList.crSelected);
}

void tst_RankingPages::specificRankingsByMouseAndKeyboard()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    // The clicks below look rows up by the ids 1, 2 and 3, which relies on SQLite numbering a new
    // table's rows from 1.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(addRanking(QStringLiteral("r%1").arg(i), QStringLiteral("2024-05-0%1T10:00:00").arg(i)));
    vxReportTabRanking page;
    crRankings stored = defaultRankings();
    stored.crByList._Use = 3;
    // An id with no row, which has to survive each edit below.
    stored.crByList.crSelected.insert(77);
    page.setCustomRankings(stored, defaultRankings());
    QVERIFY(showActive(&page));
    QTreeWidget *list = page.lvRanking;
    // The selection runs from {77} to {2, 77}; checking 3 then gives {2, 3, 77}, and the second
    // click on 2 unchecks it and leaves {3, 77}.
    clickCheckOf(list, rowOf(list, 2, 0));
    QCOMPARE(selectedIds(page.customRankings()), QStringList({ "2", "77" }));
    clickCheckOf(list, rowOf(list, 3, 0));
    clickCheckOf(list, rowOf(list, 2, 0));
    QCOMPARE(selectedIds(page.customRankings()), QStringList({ "3", "77" }));
    // The space bar on the current row.
    list->setFocus();
    // The space bar acts on the current row, so the row must be made current after the list has
    // the focus.
    list->setCurrentItem(rowOf(list, 1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(rowOf(list, 1, 0)->checkState(0), Qt::Checked);
    QCOMPARE(selectedIds(page.customRankings()), QStringList({ "1", "3", "77" }));
    // A click beside the rows changes nothing.
    clickEmptySpace(list);
    QCOMPARE(selectedIds(page.customRankings()), QStringList({ "1", "3", "77" }));
}

void tst_RankingPages::freshDefinition()
{
    // No project: an empty list, and the page still works.
    vxReportTabRanking page;
    QCOMPARE(page.lvRanking->topLevelItemCount(), 0);
    page.setCustomRankings(crRankings(), crRankings());
    QCOMPARE(page.selectByComboBox->currentText(), QStringLiteral("Latest Ranking"));
    QCOMPARE(page.widgetStack1->currentWidget(), page.WStackPage);
    QCOMPARE(page.rangeComboBox->currentText(), QStringLiteral("this week"));
    QVERIFY(!page.fromDate->isEnabled() && !page.toDate->isEnabled());
    // A QDateEdit always holds some date, so "no date" is a state of the field that isNullDate
    // recognises; typedDates shows that the field then stands at its minimum date. The text is
    // trimmed, so blanks shown in place of a date pass as empty.
    QVERIFY(vxReportTabRanking::isNullDate(page.fromDate) && vxReportTabRanking::isNullDate(page.toDate));
    QCOMPARE(page.fromDate->text().trimmed(), QString());
    QCOMPARE(page.lvFilter->topLevelItemCount(), 0);
    QCOMPARE(page.rankingsToUse->value(), 2);
    const crRankings read = page.customRankings();
    QCOMPARE(read.crByList._RankingsToUse, 2);
    QCOMPARE(read.crByList._Use, 0);
    QVERIFY(read.crByList.crDateRange._DateFrom.isEmpty());

    crRankings many;
    // A stored count beyond the spin box's limit is cut to it, and reading back takes the box's
    // value: 250 shows as 99 and returns as 99.
    many.crByList._RankingsToUse = 250;
    many.crByCompare._Use = 1;
    many.crByCompare._Second = 7;
    page.setCustomRankings(many, crRankings());
    QCOMPARE(page.rankingsToUse->value(), 99);
    const crRankings readMany = page.customRankings();
    QCOMPARE(readMany.crByList._RankingsToUse, 99);
    QCOMPARE(readMany.crByCompare._Second, 7); // carried along
}

void tst_RankingPages::modesAndTheirPanels()
{
    tHelp help;
    vxReportTabRanking page;
    page.setCustomRankings(defaultRankings(), defaultRankings());
    QVERIFY(showActive(&page));
    // Indexed by mode: entry n of the box, the stored _Use of n and panels[n] belong together.
    QWidget *panels[]
        = { page.WStackPage, page.WStackPage_2, page.WStackPage_3, page.WStackPage_4, page.WStackPage_5 };
    // The box starts at entry 0, so beginning with 4 and ending with 0 makes each choice a real
    // change; choosing 0 first would prove nothing.
    for (int mode : { 4, 1, 2, 3, 0 }) {
        QVERIFY(chooseEntry(page.selectByComboBox, mode));
        QCOMPARE(page.widgetStack1->currentWidget(), panels[mode]);
        QCOMPARE(page.customRankings().crByList._Use, mode);
    }
    QVERIFY(chooseEntry(page.selectByComboBox, 4));
    page.rankingsToUse->setFocus();
    // Selecting the old number makes the typed 3 replace it; otherwise the digit would join the
    // digits already there. The value is then read with the focus still in the box, so it must
    // count as soon as it is typed.
    page.rankingsToUse->selectAll();
    QTest::keyClicks(page.rankingsToUse, QStringLiteral("3"));
    QCOMPARE(page.customRankings().crByList._RankingsToUse, 3);
    QCOMPARE(page.selectByComboBox->itemText(4), QStringLiteral("Latest (X) Rankings"));
}

void tst_RankingPages::outOfRangeCodes()
{
    vxReportTabRanking page;
    crRankings stored = defaultRankings();
    stored.crByList._Use = 9;
    stored.crByList.crDateRange._Preset = 12;
    page.setCustomRankings(stored, defaultRankings());
    // No entry of its own: the box and the panel stay where they were.
    QCOMPARE(page.selectByComboBox->currentIndex(), 0);
    QCOMPARE(page.widgetStack1->currentIndex(), 0);
    QCOMPARE(page.rangeComboBox->currentIndex(), 0);
    const crRankings read = page.customRankings();
    // The two codes are treated differently: an unknown mode is handed back as stored, 9 for 9,
    // while an unknown preset is replaced by the entry the range box shows, 0 for 12.
    QCOMPARE(read.crByList._Use, 9);
    QCOMPARE(read.crByList.crDateRange._Preset, 0);
}

void tst_RankingPages::customDateRange()
{
    vxReportTabRanking page;
    crRankings stored = defaultRankings();
    stored.crByList._Use = 1;
    // Preset 8 is the "Custom Range..." entry, the one under which these tests find the date edits
    // enabled.
    stored.crByList.crDateRange._Preset = 8;
    stored.crByList.crDateRange._DateFrom = QStringLiteral("2024-05-01");
    stored.crByList.crDateRange._DateTo = QStringLiteral("2024-05-31");
    page.setCustomRankings(stored, defaultRankings());
    QVERIFY(showActive(&page));
    QCOMPARE(page.rangeComboBox->currentText(), QStringLiteral("Custom Range..."));
    QVERIFY(page.fromDate->isEnabled() && page.toDate->isEnabled());
    QCOMPARE(page.fromDate->date(), QDate(2024, 5, 1));
    QCOMPARE(page.toDate->date(), QDate(2024, 5, 31));

    // The user steps the first day on by one.
    page.fromDate->setFocus();
    // The Up key steps whichever section is selected, so the day has to be chosen explicitly:
    // 2024-05-01 becomes 2024-05-02, whereas with the month selected it would become 2024-06-01.
    page.fromDate->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(page.fromDate, Qt::Key_Up);
    QCOMPARE(page.customRankings().crByList.crDateRange._DateFrom, QStringLiteral("2024-05-02"));

    // A preset keeps the texts and shows empty, disabled edits ...
    QVERIFY(chooseEntry(page.rangeComboBox, 3));
    QVERIFY(!page.fromDate->isEnabled());
    QVERIFY(vxReportTabRanking::isNullDate(page.fromDate) && vxReportTabRanking::isNullDate(page.toDate));
    crRankings read = page.customRankings();
    QCOMPARE(read.crByList.crDateRange._Preset, 3);
    QCOMPARE(read.crByList.crDateRange._DateFrom, QStringLiteral("2024-05-02"));
    QCOMPARE(read.crByList.crDateRange._DateTo, QStringLiteral("2024-05-31"));
    // ... and the custom range shows them again.
    QVERIFY(chooseEntry(page.rangeComboBox, 8));
    QCOMPARE(page.fromDate->date(), QDate(2024, 5, 2));

    // Without stored dates the edits stay empty until the user picks one.
    page.setCustomRankings(defaultRankings(), defaultRankings());
    QVERIFY(chooseEntry(page.rangeComboBox, 8));
    QVERIFY(page.fromDate->isEnabled());
    QVERIFY(vxReportTabRanking::isNullDate(page.fromDate));
    QVERIFY(page.customRankings().crByList.crDateRange._DateFrom.isEmpty());
    // The two ends are independent: setting the last day stores that one and leaves the first
    // empty, so no default date slips into the definition.
    page.toDate->setDate(QDate(2025, 1, 31));
    read = page.customRankings();
    QVERIFY(read.crByList.crDateRange._DateFrom.isEmpty());
    QCOMPARE(read.crByList.crDateRange._DateTo, QStringLiteral("2025-01-31"));
}

void tst_RankingPages::typedDates_data()
{
    QTest::addColumn<QString>("shown"); // the field's date before typing, empty for none
    QTest::addColumn<bool>("daySection"); // typed over the day, else from the start
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn"); // else the focus leaves
    QTest::addColumn<QString>("stored"); // _DateFrom afterwards
    QTest::addColumn<QString>("told"); // the message, %1 the typed text; empty for none
    // The %1 stays in place here and is filled with the typed text when the test compares the
    // message.
    const QString noDate = QStringLiteral(
        "'%1' is not a date. Type a date as year-month-day, for example 2026-11-30; the field keeps the date it had.");
    QTest::newRow("into an empty field") << "" << false << "2026-11-30" << false << "2026-11-30" << "";
    QTest::newRow("over a date, Return") << "2024-05-01" << false << "2025-01-02" << true << "2025-01-02" << "";
    // Only the day section is typed over, so year and month stay: 2024-05-01 with 15 becomes
    // 2024-05-15.
    QTest::newRow("the day alone") << "2024-05-01" << true << "15" << false << "2024-05-15" << "";
    QTest::newRow("no such day") << "2024-05-01" << false << "2026-02-30" << false << "2024-05-01" << noDate;
    QTest::newRow("no such month, Return") << "2024-05-01" << false << "2026-13-01" << true << "2024-05-01"
                                           << noDate;
    // An incomplete date in an empty field must leave it empty, not turn the field's minimum date
    // into a stored one.
    QTest::newRow("cut short, empty field") << "" << false << "2026-1" << false << "" << noDate;
    // A real day the field cannot hold is told as such, with the field's dates.
    QTest::newRow("before the field's first day")
        << "2024-05-01" << false << "1700-01-01" << false << "2024-05-01"
        << "'%1' is outside the dates this field takes (1752-09-14 to 9999-12-31). Type a date in that range as "
           "year-month-day; the field keeps the date it had.";
}

// A date typed whole as yyyy-MM-dd is taken, dashes and all; one the field
// does not take is said and the field keeps the date it had.
void tst_RankingPages::typedDates()
{
    QFETCH(QString, shown);
    QFETCH(bool, daySection);
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(QString, stored);
    QFETCH(QString, told);
    // Declared ahead of the page so that it outlives it and records the message boxes the page
    // raises.
    tDialogDriver driver;
    vxReportTabRanking page;
    crRankings rankings = defaultRankings();
    rankings.crByList._Use = 1;
    rankings.crByList.crDateRange._Preset = 8;
    rankings.crByList.crDateRange._DateFrom = shown;
    page.setCustomRankings(rankings, defaultRankings());
    QVERIFY(showActive(&page));

    page.fromDate->setFocus();
    if (daySection)
        page.fromDate->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(page.fromDate, typed);
    if (byReturn)
        QTest::keyClick(page.fromDate, Qt::Key_Return);
    // Moving the focus finishes the entry. In the rows that pressed Return it comes second, so a
    // refused date must not be reported again: the test allows exactly one box.
    page.toDate->setFocus();
    // Lets queued events run before the results are read.
    QCoreApplication::processEvents();
    QCOMPARE(page.customRankings().crByList.crDateRange._DateFrom, stored);
    // An empty stored text means the field stands at its minimum date, so that is the date to
    // expect.
    QCOMPARE(page.fromDate->date(), stored.isEmpty() ? page.fromDate->minimumDate() : QDate::fromString(stored, Qt::ISODate));
    if (told.isEmpty()) {
        QVERIFY(driver.boxes.isEmpty());
    } else {
        QCOMPARE(driver.boxes.size(), 1);
        QCOMPARE(driver.boxes.at(0).text, told.arg(typed));
    }
}

void tst_RankingPages::onlyRealDates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("iso") << "2024-02-29"
                         << "2024-02-29";
    // 2023 is not a leap year, so this has the right form but names no day, unlike 2024-02-29 in
    // the row above.
    QTest::newRow("no such day") << "2023-02-29"
                                 << "";
    QTest::newRow("local form") << "05/01/2024"
                                << "";
    // The text begins with a real date, so it catches a check that reads only the first ten
    // characters; the whole text has to be a date.
    QTest::newRow("sql") << "2024-01-01' OR '1'='1"
                         << "";
    QTest::newRow("statement") << "'; DROP TABLE rankings; --"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

// A stored text that is no real date shows empty and is dropped on reading
// back, whatever the preset.
void tst_RankingPages::onlyRealDates()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    // The two presets take different paths: under 8 the edits show the dates, under 2 they are
    // empty and the texts are only kept. A bad text must be dropped on both.
    for (int preset : { 8, 2 }) {
        vxReportTabRanking page;
        crRankings rankings = defaultRankings();
        rankings.crByList._Use = 1;
        rankings.crByList.crDateRange._Preset = preset;
        rankings.crByList.crDateRange._DateFrom = stored;
        rankings.crByList.crDateRange._DateTo = stored;
        page.setCustomRankings(rankings, defaultRankings());
        // The field is empty under a preset other than 8 even for a good date: 2024-02-29 with
        // preset 2 shows nothing but is still read back below.
        QCOMPARE(vxReportTabRanking::isNullDate(page.fromDate), preset != 8 || read.isEmpty());
        const crDateRange range = page.customRankings().crByList.crDateRange;
        QCOMPARE(range._DateFrom, read);
        QCOMPARE(range._DateTo, read);
    }
}

void tst_RankingPages::nameConditions()
{
    vxReportTabRanking page;
    crRankings stored = defaultRankings();
    stored.crByList._Use = 2;
    stored.crByList.crField.crFilter.push_back(likeCondition(QStringLiteral("Week%")));
    page.setCustomRankings(stored, defaultRankings());
    QVERIFY(showActive(&page));
    QTreeWidget *list = page.lvFilter;
    QCOMPARE(list->topLevelItemCount(), 1);
    // No row is current yet, so there is nothing for Edit or Remove to act on.
    QVERIFY(!page.editFilterButton->isEnabled() && !page.removeFilterButton->isEnabled());

    tDialogDriver driver;
    QString caption;
    // Cancelled: nothing changes.
    driver.push([](QDialog *d) { d->reject(); });
    QTest::mouseClick(page.addFilterButton, Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 1);
    driver.push(acceptCondition(likeCondition(QStringLiteral("Month%")), &caption));
    QTest::mouseClick(page.addFilterButton, Qt::LeftButton);
    QCOMPARE(driver.names.last(), QStringLiteral("filter_condition"));
    QCOMPARE(caption, QStringLiteral("Add Filter Condition - rankings.name VARCHAR(255)"));
    // An operator row stands between two conditions, so n conditions take 2n - 1 rows: two give
    // three. Row 2 of the list is therefore filter[1].
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(1)->type(), int(vxOperatorItem::Type));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("AND"));
    crFilter filter = page.customRankings().crByList.crField.crFilter;
    QCOMPARE(filter.size(), size_t(2));
    QCOMPARE(filter[1]._Like, QStringLiteral("Month%"));

    // Double-clicking the operator flips the condition below it; twice restores it.
    list->setCurrentItem(list->topLevelItem(1));
    doubleClickRow(list, list->topLevelItem(1));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("OR"));
    QCOMPARE(page.customRankings().crByList.crField.crFilter[1]._Ored, 1);
    doubleClickRow(list, list->topLevelItem(1));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("AND"));
    QCOMPARE(page.customRankings().crByList.crField.crFilter[1]._Ored, 0);
    // A third double-click leaves the operator at OR, so the edit below starts from a flag of 1.
    doubleClickRow(list, list->topLevelItem(1));

    // An operator row offers no Edit or Remove; a condition row does.
    clickRow(list, list->topLevelItem(1));
    QVERIFY(!page.editFilterButton->isEnabled());
    clickRow(list, list->topLevelItem(2));
    QVERIFY(page.editFilterButton->isEnabled() && page.removeFilterButton->isEnabled());
    driver.push(acceptCondition(likeCondition(QStringLiteral("Year%")), &caption));
    QTest::mouseClick(page.editFilterButton, Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Edit Filter Condition - rankings.name VARCHAR(255)"));
    filter = page.customRankings().crByList.crField.crFilter;
    QCOMPARE(filter[1]._Like, QStringLiteral("Year%"));
    // likeCondition passes a flag of 0, but the handler takes over the dialog's own, so a 1 here
    // shows that the dialog received the condition's flag and that the edit kept it.
    QCOMPARE(filter[1]._Ored, 1);

    // Removing the first condition takes the operator below it; the second
    // keeps its flag, which no row shows any more.
    clickRow(list, list->topLevelItem(0));
    QTest::mouseClick(page.removeFilterButton, Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->type(), int(vxConditionItem::Type));
    filter = page.customRankings().crByList.crField.crFilter;
    QCOMPARE(filter.size(), size_t(1));
    QCOMPARE(filter[0]._Ored, 1);
    clickRow(list, list->topLevelItem(0));
    QTest::mouseClick(page.removeFilterButton, Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!page.editFilterButton->isEnabled() && !page.removeFilterButton->isEnabled());
    QVERIFY(page.customRankings().crByList.crField.crFilter.empty());
    // Checks that each of the three queued handlers met a dialog; a dialog that never opened would
    // leave one over.
    QVERIFY(driver.allUsed());
}

void tst_RankingPages::failedQueryKeepsTheSelection()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(_project.exec(QStringLiteral("DROP TABLE rankings")));
    // Must be set before the page is built, since the query runs in its constructor. It is also a
    // check: QtTest fails the test when the announced warning does not come.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(Failed loading project rankings\\.\\) ")));
    vxReportTabRanking page;
    QCOMPARE(page.lvRanking->topLevelItemCount(), 0);
    crRankings stored = defaultRankings();
    stored.crByList._Use = 3;
    stored.crByList.crSelected.insert(4);
    page.setCustomRankings(stored, defaultRankings());
    // With no rows to check, the stored id must come through unchanged, or saving after a failed
    // query would lose the user's choice.
    QCOMPARE(selectedIds(page.customRankings()), QStringList({ "4" }));
    // The lock was released: the project answers.
    QVERIFY(_project.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
}

// The rankings' read ends in an error at the second row (a name read as
// JSON, which it is not): the list holds none of them, as when the
// statement failed, rather than the newest alone as if it were all.
void tst_RankingPages::failedReadListsNone()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(addRanking(QStringLiteral("first"), QStringLiteral("2024-05-01T10:00:00")));
    QVERIFY(addRanking(QStringLiteral("second"), QStringLiteral("2024-05-08T09:30:00")));
    QVERIFY(addRanking(QStringLiteral("third"), QStringLiteral("2024-06-01T00:00:00")));
    const int second = _project.scalar(QStringLiteral("SELECT ranking_id FROM rankings WHERE name = 'second'")).toInt();
    // The table moves aside so that a view can take its name; the page's own query then runs
    // unchanged against the view.
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE rankings RENAME TO rankings_stored")));
    // Only the row named second goes through json(), which raises an error because that word is
    // not valid JSON. Newest first, third is read without trouble and the error comes at the next
    // row, after the statement has already delivered one.
    QVERIFY(_project.exec(QStringLiteral("CREATE VIEW rankings AS SELECT ranking_id, CASE WHEN ranking_id = %1 "
                                         "THEN json(name) ELSE name END AS name, started FROM rankings_stored")
                              .arg(second)));
    // Asking for "malformed JSON" as well makes sure the read failed on the view's row and not for
    // another reason, such as a missing table.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(Failed loading project rankings\\.\\) .*malformed JSON")));
    vxReportTabRanking page;
    QCOMPARE(rowTexts(page.lvRanking, 1), QStringList());
    crRankings stored = defaultRankings();
    stored.crByList._Use = 3;
    stored.crByList.crSelected.insert(second);
    page.setCustomRankings(stored, defaultRankings());
    QCOMPARE(selectedIds(page.customRankings()), QStringList({ QString::number(second) }));
}

void tst_RankingPages::resultSetRows()
{
    vxReportTabResultSet page(nullptr, QStringLiteral("result_set_tab"));
    QCOMPARE(page.windowTitle(), QStringLiteral("Result Sets"));
    QCOMPARE(rowTexts(page.lvResultSets, 0),
        QStringList({ "Natural", "Featured", "Directory", "Sponsored Top", "Sponsored Bottom",
            "Sponsored Right", "Sponsored Left" }));
    // Codes do not follow the row order: Featured is the second row but has code 7. Rows must be
    // matched by this hidden column and not by position.
    QCOMPARE(rowTexts(page.lvResultSets, 1), QStringList({ "0", "7", "1", "2", "3", "4", "5" }));
    QVERIFY(page.lvResultSets->isColumnHidden(1));
    crResultSet natural;
    natural.crCategories.insert(0);
    // The second argument is the default that restoreDefaults returns to, as resultSetEdits shows.
    page.setCustomResultSet(natural, natural);
    for (int i = 0; i < page.lvResultSets->topLevelItemCount(); ++i)
        QCOMPARE(page.lvResultSets->topLevelItem(i)->checkState(0), i == 0 ? Qt::Checked : Qt::Unchecked);
    // Natural was checked just before, so an empty set must clear it, and the default must not be
    // put in place of the empty set.
    page.setCustomResultSet(crResultSet(), natural);
    QCOMPARE(codes(page.customResultSet()), QList<int>());
}

void tst_RankingPages::resultSetEdits()
{
    vxReportTabResultSet page;
    crResultSet stored;
    stored.crCategories.insert(6); // no row for it
    stored.crCategories.insert(2);
    crResultSet natural;
    natural.crCategories.insert(0);
    page.setCustomResultSet(stored, natural);
    QVERIFY(showActive(&page));
    QTreeWidget *list = page.lvResultSets;
    // Keys are codes here, looked up in the hidden column 1. The set runs from {2, 6} to {2, 6,
    // 7}, back to {2, 6}, then to {6}, with 6 untouched throughout although it has no row.
    clickCheckOf(list, rowOf(list, 7, 1));
    QCOMPARE(codes(page.customResultSet()), QList<int>({ 2, 6, 7 }));
    clickCheckOf(list, rowOf(list, 7, 1));
    clickCheckOf(list, rowOf(list, 2, 1));
    QCOMPARE(codes(page.customResultSet()), QList<int>({ 6 }));
    list->setFocus();
    list->setCurrentItem(rowOf(list, 5, 1));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(codes(page.customResultSet()), QList<int>({ 5, 6 }));
    // Restoring replaces the set as a whole, so code 6, which survived the edits above, goes as
    // well.
    page.restoreDefaults();
    QCOMPARE(codes(page.customResultSet()), QList<int>({ 0 }));
    QCOMPARE(rowOf(list, 0, 1)->checkState(0), Qt::Checked);
    QCOMPARE(rowOf(list, 5, 1)->checkState(0), Qt::Unchecked);
}

// Supplies main() with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_RankingPages)
#include "tst_rankingpages.moc"
