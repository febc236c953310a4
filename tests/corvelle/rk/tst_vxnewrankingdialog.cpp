// The New Query dialog on a SQLite project: earlier names, the categories
// with their counts, the restored choice (or why it could not be read), and
// what OK and Cancel store.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "trkproject.h"
#include "vxmessagebox.h"
#include "vxnewrankingdialog.h"

// Opens the dialog on a small project and compares its combo boxes and public ids with what the
// database holds. init and cleanup run around each test and each data row, so a test may delete
// categories or break reads without affecting the next. A test usually sets the remembered choice
// with select() and only then constructs the dialog, because the dialog takes its lists and choice
// from the project at construction. Accepting writes the chosen ids back to engine_selections, and
// cancelling leaves that row alone.
class tst_vxNewRankingDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void names();
    void categories();
    void restoredEngineCategory_data();
    void restoredEngineCategory();
    void idsFollowWhatIsShown();
    void choiceNotRead_data();
    void choiceNotRead();
    void okStoresTheChoice();
    void cancelStoresNothing();

private:
    // An UPDATE without a WHERE: it changes the row already in the table and adds none, so it has
    // no effect once the table has been emptied.
    bool select(int keywords, int engines)
    {
        return _project.exec(QStringLiteral("UPDATE engine_selections SET keywords_category_id=?, se_category_id=?"),
            { keywords, engines });
    }
    QStringList texts(QComboBox *combo) const
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }

    QTemporaryDir _dir;
    tRkProject _project;
    // Category ids, set anew by init() for each test.
    int _fruit = 0;
    int _smart = 0;
    int _mine = 0;
    int _other = 0;
};

void tst_vxNewRankingDialog::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

// Categories 1 and 2 of se_category are already in the project, so Mine gets id 3 and Other id 4;
// the data rows of restoredEngineCategory rely on these numbers.
void tst_vxNewRankingDialog::init()
{
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
    _fruit = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2);
    _smart = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Smart one"), 3, true);
    _mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    _other = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Other"), 4);
    // k1 to k3 go to Fruit and k4 to k12 to category 1. The Library entry is still expected to
    // count all 12.
    for (int i = 1; i <= 12; ++i)
        QVERIFY(_project.addKeyword(QStringLiteral("k%1").arg(i), i <= 3 ? _fruit : 1, i));
    QVERIFY(_project.addEngine(10, QStringLiteral("Ten"), _mine, 1));
    QVERIFY(_project.addEngine(20, QStringLiteral("Twenty"), _mine, 2));
    // Put in category 1 but marked inactive, so the Active Library counts two engines and not
    // three.
    QVERIFY(_project.addEngine(30, QStringLiteral("Thirty"), 1, 3, true));
}

void tst_vxNewRankingDialog::cleanup()
{
    _project.close();
}

void tst_vxNewRankingDialog::names()
{
    {
        vxNewRankingDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Start a Ranking"));
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.rankingNamesCombo->count(), 0);
        QCOMPARE(dialog.rankingNamesCombo->currentText(), QStringLiteral("Untitled"));
        QVERIFY(dialog.width() >= 596 && dialog.height() >= 197);
        QVERIFY(dialog.okButton->isDefault());
    }
    // The doubled name shows that the list holds each earlier name once.
    for (const char *name : { "Weekly", "Untitled", "Weekly" })
        QVERIFY(_project.exec(QStringLiteral("INSERT INTO rankings (name) VALUES (?)"), { QString::fromLatin1(name) }));
    vxNewRankingDialog dialog;
    QStringList names = texts(dialog.rankingNamesCombo);
    // Only the set of names is checked here, not their order.
    names.sort();
    QCOMPARE(names, (QStringList { "Untitled", "Weekly" }));
    QCOMPARE(dialog.rankingNamesCombo->currentText(), QStringLiteral("Untitled"));
    // The text alone could have been typed into the edit field; this shows that the matching list
    // entry is selected as well.
    QCOMPARE(dialog.rankingNamesCombo->itemText(dialog.rankingNamesCombo->currentIndex()), QStringLiteral("Untitled"));
}

void tst_vxNewRankingDialog::categories()
{
    // Other is the last engine entry, so finding it selected cannot be mistaken for a fallback to
    // one of the first two.
    QVERIFY(select(_fruit, _other));
    vxNewRankingDialog dialog;
    // In display order with their counts; the inactive engines are no choice.
    QCOMPARE(texts(dialog.keywordsCombo), (QStringList { "Library (12)", "Fruit (3)", "Smart one (0)" }));
    QCOMPARE(texts(dialog.enginesCombo), (QStringList { "Active Library (2)", "Mine (2)", "Other (0)" }));
    QVERIFY(!dialog.keywordsCombo->itemIcon(0).isNull());
    // The second argument matters for an ordinary keyword category: 2 gives the smart icon with
    // true and the normal one with false. For engines, 2 is a library too and keeps the library
    // icon even with true.
    QCOMPARE(dialog.keywordCategoryIcon(1, false), QStringLiteral("lib_16.png"));
    QCOMPARE(dialog.keywordCategoryIcon(2, true), QStringLiteral("smart_16.png"));
    QCOMPARE(dialog.keywordCategoryIcon(2, false), QStringLiteral("libnormal_16.png"));
    QCOMPARE(dialog.engineCategoryIcon(2, true), QStringLiteral("lib_16.png"));
    // The choice of last time.
    QCOMPARE(dialog.keywordsCombo->currentText(), QStringLiteral("Fruit (3)"));
    QCOMPARE(dialog._keywordsCategoryID, _fruit);
    QCOMPARE(dialog.enginesCombo->currentText(), QStringLiteral("Other (0)"));
    QCOMPARE(dialog._seCategoryID, _other);
    // Stays null until the dialog is accepted.
    QVERIFY(dialog._rankingName.isNull());
}

void tst_vxNewRankingDialog::restoredEngineCategory_data()
{
    QTest::addColumn<int>("remembered");
    QTest::addColumn<bool>("onlyLibrary");
    QTest::addColumn<int>("entry");
    QTest::newRow("a listed category") << 4 << false << 2;
    QTest::newRow("the inactive library") << 2 << false << 1;
    // No category has this id, so the second entry is expected, as for the inactive library, which
    // is not listed.
    QTest::newRow("a deleted category") << 99 << false << 1;
    // Category 1 is at index 0, yet index 1 is expected, just as for an id that is not found. Only
    // a list without a second entry stays at 0, as the next row shows.
    QTest::newRow("the first entry") << 1 << false << 1;
    QTest::newRow("one entry only") << 1 << true << 0;
}

void tst_vxNewRankingDialog::restoredEngineCategory()
{
    QFETCH(int, remembered);
    QFETCH(bool, onlyLibrary);
    QFETCH(int, entry);
    // Leaves categories 1 and 2, of which only the first is listed.
    if (onlyLibrary)
        QVERIFY(_project.exec(QStringLiteral("DELETE FROM se_category WHERE category_id > 2")));
    QVERIFY(select(99, remembered));
    vxNewRankingDialog dialog;
    QCOMPARE(dialog.enginesCombo->currentIndex(), entry);
    // The ids in the order of the entries: for the remembered id 4 the entry is 2, which is Other.
    QCOMPARE(dialog._seCategoryID, QList<int>({ 1, _mine, _other }).at(entry));
    // A deleted keyword category: the first entry.
    QCOMPARE(dialog.keywordsCombo->currentIndex(), 0);
    QCOMPARE(dialog._keywordsCategoryID, 1);
}

void tst_vxNewRankingDialog::idsFollowWhatIsShown()
{
    // Nothing to restore: the ids are those of the entries shown.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM engine_selections")));
    vxNewRankingDialog dialog;
    QCOMPARE(dialog.keywordsCombo->currentIndex(), 0);
    QCOMPARE(dialog._keywordsCategoryID, 1);
    QCOMPARE(dialog.enginesCombo->currentIndex(), 0);
    // With no stored row the first entry is shown, unlike a stored id that is not found, which
    // leads to the second.
    QCOMPARE(dialog._seCategoryID, 1);

    // No engine categories to choose from at all.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM se_category")));
    vxNewRankingDialog empty;
    QCOMPARE(empty.enginesCombo->count(), 0);
    // An id of 0 stands for no category when the list is empty.
    QCOMPARE(empty._seCategoryID, 0);
}

void tst_vxNewRankingDialog::choiceNotRead_data()
{
    QTest::addColumn<QString>("column"); // of engine_selections that cannot be computed
    QTest::newRow("keyword category") << "keywords_category_id";
    QTest::newRow("engine category") << "se_category_id";
    QTest::newRow("both") << "*";
}

// The choice of last time is read through a view whose value cannot be
// computed (SQLite: an integer overflow at its row): the dialog says so,
// once, and shows the first entries, never as if no choice were stored.
void tst_vxNewRankingDialog::choiceNotRead()
{
    QFETCH(QString, column);
    // Has to come before failReads(), since the UPDATE needs the real table and not a view.
    QVERIFY(select(_fruit, _other));
    const QStringList failing = column == QLatin1String("*")
        ? QStringList { QStringLiteral("keywords_category_id"), QStringLiteral("se_category_id") }
        : QStringList { column };
    QVERIFY2(_project.failReads(QStringLiteral("engine_selections"), failing), qPrintable(_project.error()));
    QList<vxMessageRequest> boxes;
    // Takes the place of the real message box, which would wait for a user. It refers to the local
    // list, so it is removed again before the test returns.
    vxMessageBox::setResponder([&boxes](const vxMessageRequest &request) {
        boxes.append(request);
        return 0;
    });
    {
        vxNewRankingDialog dialog;
        // The box may come only once the event loop runs, so the first one is waited for; the
        // further 50 ms give a second one the chance to appear. Even with both columns failing
        // there must be just one.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 5000);
        QTest::qWait(50);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().caption, QStringLiteral("Not Read"));
        QVERIFY2(boxes.first().text.contains(QLatin1String("chosen last time"))
                && boxes.first().text.contains(QLatin1String("integer overflow")),
            qPrintable(boxes.first().text));
        // What could be read is restored; what could not shows the first entry.
        const bool keywordsRead = column == QLatin1String("se_category_id");
        const bool enginesRead = column == QLatin1String("keywords_category_id");
        QCOMPARE(dialog._keywordsCategoryID, keywordsRead ? _fruit : 1);
        QCOMPARE(dialog._seCategoryID, enginesRead ? _other : 1);
    }
    vxMessageBox::setResponder({});
}

void tst_vxNewRankingDialog::okStoresTheChoice()
{
    QVERIFY(select(1, 1));
    vxNewRankingDialog dialog;
    // The apostrophe would show up a name that was quoted or altered on the way.
    dialog.rankingNamesCombo->setEditText(QStringLiteral("Bob's run"));
    // Emitting the signal does not itself move the combo's current index, so the ids have to
    // follow the index passed along: 2 is Smart one and, below, 1 is Mine.
    emit dialog.keywordsCombo->activated(2);
    emit dialog.enginesCombo->activated(1);
    QCOMPARE(dialog._keywordsCategoryID, _smart);
    QCOMPARE(dialog._seCategoryID, _mine);
    dialog.show();
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog._rankingName, QStringLiteral("Bob's run"));
    // The row started as 1|1, so both values must have been written by OK.
    QCOMPARE(_project.rows(QStringLiteral("SELECT keywords_category_id, se_category_id FROM engine_selections")),
        QStringList { QStringLiteral("%1|%2").arg(_smart).arg(_mine) });
}

void tst_vxNewRankingDialog::cancelStoresNothing()
{
    QVERIFY(select(_fruit, _mine));
    vxNewRankingDialog dialog;
    // A change is made first, so that there is something Cancel could wrongly store.
    emit dialog.keywordsCombo->activated(0);
    dialog.show();
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog._rankingName.isNull());
    QCOMPARE(_project.rows(QStringLiteral("SELECT keywords_category_id, se_category_id FROM engine_selections")),
        QStringList { QStringLiteral("%1|%2").arg(_fruit).arg(_mine) });
}

// The dialog needs a full widget application.
QTEST_MAIN(tst_vxNewRankingDialog)
#include "tst_vxnewrankingdialog.moc"
