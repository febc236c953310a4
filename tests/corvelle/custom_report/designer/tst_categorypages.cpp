// The Domains, Keywords and Engines pages: the project's categories (read on
// SQLite, PostgreSQL and MariaDB), IN / NOT IN, the use-selection box and when
// the category sort may be chosen.

#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "tdesignerhelpers.h"
#include "trkproject.h"
#include "vximages.h"
#include "vxreporttabdomain.h"
#include "vxreporttabengine.h"
#include "vxreporttabkeyword.h"

// Tests how the three category pages load the project's categories and turn check marks and
// buttons into a filter and back. Each test opens a project with OPEN_PROJECT, adds known rows
// with fill(), and only then makes its page, because a page reads the categories once, when it is
// made. The tests set a filter or act on the widgets and compare what the page returns. The
// project, its folder and the category ids are shared members; cleanup() closes the project after
// each test.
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

// The categories are a class derived from std::set<int>; the cast reaches the assignment of the
// base, so the ids can be given as a plain list in braces.
crKeywords keywordsFilter(const std::set<int> &ids, int notIn = 0, int sort = 0, int useSelection = 0)
{
    crKeywords filter;
    static_cast<std::set<int> &>(filter.crCategories) = ids;
    filter._NotIn = notIn;
    filter._CategorySort = sort;
    filter._UseSelection = useSelection;
    return filter;
}

// The id is in column 1, which the page keeps hidden. Returns null when no row has the id, and the
// callers use the result without a check, so they ask just for categories that the project holds.
QTreeWidgetItem *rowOf(QTreeWidget *list, int categoryId)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(1).toInt() == categoryId)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// Ten pixels in from the left edge of the row, at half its height, which lies on the check mark
// and not on the text. The point is in viewport coordinates, so the click must go to the viewport.
QPoint checkBoxOf(QTreeWidget *list, QTreeWidgetItem *item)
{
    const QRect rect = list->visualItemRect(item);
    return QPoint(rect.left() + 10, rect.center().y());
}

} // namespace

class tst_CategoryPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void listsTheProjectsCategories_data();
    void listsTheProjectsCategories();
    void showsAndReturnsAFilter();
    void categorySortAvailability();
    void useSelection();
    void checkMarksByMouseAndKeyboard();
    void restoreDefaults();
    void domainsPage();
    void failedQueryKeepsTheFilter();

private:
    bool fill();

    // The same folder serves every test. restoreDefaults() still expects four rows after others
    // have filled theirs, so the tests rely on open() starting without the rows of an earlier run.
    QTemporaryDir _dir;
    tRkProject _project;
    // Given new values by each fill(), as the ids come from the database. Ids 1 and 2, which the
    // tests use as plain numbers, are categories that a new project already has.
    int _fruit = 0;
    int _smart = 0;
    int _empty = 0;
    int _mine = 0;
    int _rivals = 0;
};

// Runs once before the tests. When a check fails here, Qt Test runs none of them.
void tst_CategoryPages::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

// Also called after a test that failed or was skipped, and after each backend row.
// failedQueryKeepsTheFilter() has closed the project by itself, so close() must bear being called
// twice.
void tst_CategoryPages::cleanup()
{
    _project.close();
}

// Adds the rows whose counts the tests expect and returns false if any step failed. After the
// first failure the && chains leave out the later inserts.
bool tst_CategoryPages::fill()
{
    _fruit = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2);
    _smart = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Smart one"), 3, true);
    _empty = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Empty"), 4);
    _mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    _rivals = _project.addCategory(QStringLiteral("urls_category"), QStringLiteral("Rivals"), 2);
    bool ok = _fruit > 0 && _smart > 0 && _empty > 0 && _mine > 0 && _rivals > 0;
    // k1 and k2 go to Fruit, k3 and k4 to category 1. That is where the expected "Fruit (2)" comes
    // from, while Smart one and Empty stay at 0.
    for (int i = 1; i <= 4; ++i)
        ok = ok && _project.addKeyword(QStringLiteral("k%1").arg(i), i <= 2 ? _fruit : 1, i) > 0;
    ok = ok && _project.addEngine(10, QStringLiteral("Ten"), _mine, 1)
        && _project.addEngine(20, QStringLiteral("Twenty"), 1, 2)
        && _project.addEngine(30, QStringLiteral("Thirty"), 1, 3, true);
    // The domain has to exist first, because its id goes into the link row that makes the expected
    // count "Rivals (1)".
    const int rival = _project.addDomain(QStringLiteral("rival.com"));
    ok = ok && rival > 0
        && _project.exec(
            QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order) VALUES (?, ?, 1)"),
            { rival, _rivals });
    return ok;
}

// Qt Test pairs this with the test of the same name without _data and runs that test once for each
// row.
void tst_CategoryPages::listsTheProjectsCategories_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
    QTest::newRow("mariadb") << "mariadb";
}

void tst_CategoryPages::listsTheProjectsCategories()
{
    QFETCH(QString, backend);
    // A failure to open has three outcomes. An error text fails the test; without one, the test
    // fails if serversRequired() says the servers must be there, and is skipped otherwise. This is
    // a macro because QFAIL and QSKIP return from the function they stand in, which in a helper
    // would not end the test.
    OPEN_PROJECT(backend);
    QVERIFY(fill());
    // The name and count of category 1 are read from the database, since they depend on what a new
    // project contains. The two keywords that fill() puts there are part of the count.
    const QString keywordLibrary
        = _project.scalar(QStringLiteral("SELECT name FROM keywords_category WHERE category_id = 1"))
              .toString();
    const int keywordCount
        = _project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link WHERE category_id = 1")).toInt();

    vxReportTabKeyword keywords(nullptr, QStringLiteral("keyword_tab"));
    QCOMPARE(keywords.objectName(), QStringLiteral("keyword_tab"));
    // Categories without any keyword must be listed too, with a count of 0, so the query may not
    // drop them.
    QCOMPARE(rowTexts(keywords.lvKeywords),
        (QStringList { QStringLiteral("%1 (%2)").arg(keywordLibrary).arg(keywordCount), "Fruit (2)",
            "Smart one (0)", "Empty (0)" }));
    QVERIFY(keywords.lvKeywords->isColumnHidden(1));
    QCOMPARE(rowOf(keywords.lvKeywords, _fruit)->text(0), QStringLiteral("Fruit (2)"));
    // The picture depends on the category id and on the second argument, which is 1 for a smart
    // category.
    QCOMPARE(keywords.imageFile(1, 0), QStringLiteral("lib_16.png"));
    QCOMPARE(keywords.imageFile(2, 0), QStringLiteral("libnormal_16.png"));
    QCOMPARE(keywords.imageFile(_smart, 1), QStringLiteral("smart_16.png"));
    // QIcon has no comparison, so both pictures are turned into images and compared pixel by
    // pixel.
    const QImage smartIcon = rowOf(keywords.lvKeywords, _smart)->icon(0).pixmap(16, 16).toImage();
    QCOMPARE(smartIcon, loadPixmap(QStringLiteral("smart_16.png")).toImage());

    vxReportTabEngine engines(nullptr, QStringLiteral("engine_tab"));
    QCOMPARE(rowTexts(engines.lvEngines).size(), 3);
    // Just the count is compared for categories 1 and 2, as their names come from the project and
    // not from fill(). Engines 20 and 30 were added to category 1, which gives "(2)".
    QCOMPARE(rowOf(engines.lvEngines, 1)->text(0).right(3), QStringLiteral("(2)"));
    QCOMPARE(rowOf(engines.lvEngines, 2)->text(0).right(3), QStringLiteral("(1)"));
    QCOMPARE(rowOf(engines.lvEngines, _mine)->text(0), QStringLiteral("Mine (1)"));
    // On this page category 2 has the library picture as well, whereas for keywords and domains it
    // has the normal one.
    QCOMPARE(engines.imageFile(2, 0), QStringLiteral("lib_16.png"));

    vxReportTabDomain domains(nullptr, QStringLiteral("domain_tab"));
    QCOMPARE(rowOf(domains.lvDomains, _rivals)->text(0), QStringLiteral("Rivals (1)"));
    QCOMPARE(domains.imageFile(2, 0), QStringLiteral("libnormal_16.png"));
}

void tst_CategoryPages::showsAndReturnsAFilter()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    vxReportTabKeyword page;
    // An id the project no longer has stays in the filter.
    const crKeywords stored = keywordsFilter({ _fruit, 999 }, 1);
    // No row can stand for 999, so the page has to keep the stored ids and not rebuild them from
    // the rows that are checked. Otherwise opening and accepting the dialog would drop the id.
    page.setCustomKeywords(stored, crKeywords());
    QCOMPARE(rowOf(page.lvKeywords, _fruit)->checkState(0), Qt::Checked);
    QCOMPARE(rowOf(page.lvKeywords, _smart)->checkState(0), Qt::Unchecked);
    QVERIFY(page.notInButton->isChecked() && !page.inButton->isChecked());
    QVERIFY(page.customKeywords() == stored);
}

// The sort can be chosen while exactly one category is checked and IN is set. The steps break this
// rule in three ways, with two categories, with NOT IN and with none, and look each time at both
// the box and the returned value.
void tst_CategoryPages::categorySortAvailability()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    vxReportTabKeyword page;
    // One category with IN: the stored sort is kept and the box can be used.
    page.setCustomKeywords(keywordsFilter({ _fruit }, 0, 1), crKeywords());
    QVERIFY(page.categorySortCheckBox->isEnabled() && page.categorySortCheckBox->isChecked());
    QCOMPARE(page.customKeywords()._CategorySort, 1);

    // Two categories: a stored sort is cleared as the filter is shown.
    page.setCustomKeywords(keywordsFilter({ _fruit, _smart }, 0, 1), crKeywords());
    QVERIFY(!page.categorySortCheckBox->isEnabled() && !page.categorySortCheckBox->isChecked());
    QCOMPARE(page.customKeywords()._CategorySort, 0);

    // The clicks need a visible page, since the position of a row is known only once the list has
    // been laid out.
    QVERIFY(showActive(&page));
    QTest::mouseClick(page.lvKeywords->viewport(), Qt::LeftButton, {},
        checkBoxOf(page.lvKeywords, rowOf(page.lvKeywords, _smart)));
    QCOMPARE(page.customKeywords().crCategories, keywordsFilter({ _fruit }).crCategories);
    // Back at one category the box can be used again but stays unchecked: the sort cleared before
    // does not return by itself.
    QVERIFY(page.categorySortCheckBox->isEnabled() && !page.categorySortCheckBox->isChecked());
    clickCheck(page.categorySortCheckBox);
    QCOMPARE(page.customKeywords()._CategorySort, 1);
    // NOT IN takes the sort away.
    clickCheck(page.notInButton);
    QCOMPARE(page.customKeywords()._NotIn, 1);
    QVERIFY(!page.categorySortCheckBox->isEnabled());
    QCOMPARE(page.customKeywords()._CategorySort, 0);
    clickCheck(page.inButton);
    // Going back to IN gives back the choice, not the check mark, just as after removing the
    // second category.
    QVERIFY(page.categorySortCheckBox->isEnabled() && !page.categorySortCheckBox->isChecked());
    // No category checked.
    QTest::mouseClick(page.lvKeywords->viewport(), Qt::LeftButton, {},
        checkBoxOf(page.lvKeywords, rowOf(page.lvKeywords, _fruit)));
    QVERIFY(page.customKeywords().crCategories.empty());
    QVERIFY(!page.categorySortCheckBox->isEnabled());
}

void tst_CategoryPages::useSelection()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    vxReportTabEngine page;
    crEngines stored;
    stored.crCategories.insert(_mine);
    stored._NotIn = 1;
    page.setCustomEngines(stored, crEngines());
    QVERIFY(showActive(&page));
    // Alt+U comes from the "&Use" in the text of the button. A button pressed through its shortcut
    // is released a moment later, so the check below is repeated until it holds.
    QTest::keyClick(&page, Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(page.useSelectionButton->isChecked());
    QVERIFY(!page.lvEngines->isEnabled() && !page.inButton->isEnabled() && !page.notInButton->isEnabled());
    // Only the flag may differ. The category and NOT IN stay in the filter although their controls
    // are disabled, and clearing the box below makes them usable again.
    crEngines expected = stored;
    expected._UseSelection = 1;
    QVERIFY(page.customEngines() == expected);
    clickCheck(page.useSelectionButton);
    QVERIFY(page.lvEngines->isEnabled() && page.notInButton->isChecked());
    QCOMPARE(page.customEngines()._UseSelection, 0);
    // Shown with the box set, the list is disabled at once.
    stored._UseSelection = 1;
    stored._CategorySort = 1;
    page.setCustomEngines(stored, crEngines());
    QVERIFY(!page.lvEngines->isEnabled());
    // The stored sort of 1 comes back as 0, because the rule for the sort is applied as soon as a
    // filter is shown, not just after a click.
    QCOMPARE(page.customEngines()._CategorySort, 0);
}

void tst_CategoryPages::checkMarksByMouseAndKeyboard()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    vxReportTabKeyword page;
    page.setCustomKeywords(crKeywords(), crKeywords());
    QVERIFY(showActive(&page));
    // A click below the last row belongs to no category and must leave the filter empty.
    clickEmptySpace(page.lvKeywords);
    QVERIFY(page.customKeywords().crCategories.empty());
    page.lvKeywords->setFocus();
    page.lvKeywords->setCurrentItem(rowOf(page.lvKeywords, _empty));
    // Space toggles the current row, so the row is made current and the list given the focus
    // first.
    QTest::keyClick(page.lvKeywords, Qt::Key_Space);
    QCOMPARE(page.customKeywords().crCategories, keywordsFilter({ _empty }).crCategories);
    QTest::mouseClick(page.lvKeywords->viewport(), Qt::LeftButton, {},
        checkBoxOf(page.lvKeywords, rowOf(page.lvKeywords, 1)));
    QCOMPARE(page.customKeywords().crCategories, keywordsFilter({ 1, _empty }).crCategories);
    // Space takes out _empty and leaves 1: the test expects that clicking the mark of another row
    // has not moved the current row away from Empty.
    QTest::keyClick(page.lvKeywords, Qt::Key_Space);
    QCOMPARE(page.customKeywords().crCategories, keywordsFilter({ 1 }).crCategories);
    // The keyboard reaches every control: use-selection, list, IN, NOT IN, sort.
    QCOMPARE(nextTabStop(page.useSelectionButton), static_cast<QWidget *>(page.lvKeywords));
    // QCOMPARE wants the same type on both sides, hence the cast of the button to QWidget.
    QCOMPARE(nextTabStop(page.lvKeywords), static_cast<QWidget *>(page.inButton));
}

void tst_CategoryPages::restoreDefaults()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    vxReportTabKeyword page;
    const crKeywords defaults = keywordsFilter({ 1 });
    // The filter shown differs from the default in its categories, in NOT IN and in the
    // use-selection flag, so a restore that forgot one of them would be noticed.
    page.setCustomKeywords(keywordsFilter({ _fruit, _smart }, 1, 0, 1), defaults);
    // Categories added to the project after the page was made do not show.
    QVERIFY(_project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Later"), 9) > 0);
    page.restoreDefaults();
    QVERIFY(page.customKeywords() == defaults);
    QCOMPARE(rowOf(page.lvKeywords, 1)->checkState(0), Qt::Checked);
    QCOMPARE(rowOf(page.lvKeywords, _fruit)->checkState(0), Qt::Unchecked);
    QVERIFY(page.inButton->isChecked() && !page.useSelectionButton->isChecked());
    // Category 1, Fruit, Smart one and Empty. Restoring changes the filter and the marks but does
    // not read the categories again.
    QCOMPARE(page.lvKeywords->topLevelItemCount(), 4);
}

void tst_CategoryPages::domainsPage()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    vxReportTabDomain page;
    QCOMPARE(page.objectName(), QStringLiteral("vxReportTabDomain"));
    QCOMPARE(page.windowTitle(), QStringLiteral("Domains"));
    // The domains page has no such box and leaves the pointer null, unlike the other two pages, so
    // code that handles the three alike has to test it.
    QVERIFY(!page.useSelectionButton);
    QCOMPARE(page.lvDomains->objectName(), QStringLiteral("lvDomains"));
    QCOMPARE(page.lvDomains->headerItem()->text(0), QStringLiteral("Domain Categories"));
    QCOMPARE(page.inButton->text(), QStringLiteral("&IN"));
    QCOMPARE(page.notInButton->text(), QStringLiteral("&NOT IN"));
    crDomains stored;
    stored.crCategories.insert(_rivals);
    stored._CategorySort = 1;
    page.setCustomDomains(stored, crDomains());
    QVERIFY(page.categorySortCheckBox->isEnabled());
    // The page is never shown in this test, so the slot is called directly and not through a
    // click. It must set NOT IN and clear the stored sort, as expected leaves _CategorySort at its
    // default.
    page.notInClickec();
    crDomains expected;
    expected.crCategories.insert(_rivals);
    expected._NotIn = 1;
    QVERIFY(page.customDomains() == expected);

    vxReportTabEngine engines;
    QCOMPARE(engines.windowTitle(), QStringLiteral("Engines"));
    QCOMPARE(engines.useSelectionButton->text(), QStringLiteral("&Use engines in the selected rankings"));
    QCOMPARE(engines.lvEngines->headerItem()->text(0), QStringLiteral("Engine Categories"));
    vxReportTabKeyword keywords;
    QCOMPARE(keywords.windowTitle(), QStringLiteral("Keywords"));
    QCOMPARE(keywords.useSelectionButton->text(), QStringLiteral("&Use keywords in the selected rankings"));
    QCOMPARE(keywords.categorySortCheckBox->text(),
        QStringLiteral("Use the selected category's ordering for this column on the report"));
}

void tst_CategoryPages::failedQueryKeepsTheFilter()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(fill());
    // Without this table the domains query fails, while the project itself stays open.
    QVERIFY(_project.exec(QStringLiteral("DROP TABLE urls_link")));
    // Has to stand before the page is made, as the warning comes from its constructor. The test
    // also fails if the warning does not come. The pattern ends after the fixed part, because the
    // rest of the text is up to the database.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(Failed loading project domains\\.\\) ")));
    vxReportTabDomain page;
    QCOMPARE(page.lvDomains->topLevelItemCount(), 0);
    crDomains stored;
    stored.crCategories.insert(_rivals);
    page.setCustomDomains(stored, crDomains());
    // With no rows at all the filter must still come back whole, so a failed query does not cost
    // the user the stored categories.
    QVERIFY(page.customDomains() == stored);
    // Closed here and not left to cleanup(), so that the next page is made with no project open.
    // No message is announced for it.
    _project.close();
    // No project: an empty list and nothing else.
    vxReportTabKeyword none;
    QCOMPARE(none.lvKeywords->topLevelItemCount(), 0);
}

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_CategoryPages)
#include "tst_categorypages.moc"
