// The keyword category list and detail list on SQLite, PostgreSQL and MariaDB
// projects: adding, renaming, deleting, linking, duplicating, clearing and
// deleting categories, sorting; the counts follow every change.
#include <memory>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "twsfixture.h"
#include "vxcategorydrag.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"

namespace {

using tKeywordLists = tListPair<vxKeywordSourceListView, vxKeywordListView>;

const QString kTricky = QStringLiteral("O'Brien's \"best\" \\ shop");

// The open rename editor of the list, or null.
QLineEdit *editor(vxDetailListView *list)
{
    // The search goes through the children of the viewport, where Qt's item views put their
    // editors. A closed editor is deleted later from the event loop and can still be found here
    // although hidden, hence the check for visibility.
    const QList<QLineEdit *> editors = list->viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *edit : editors)
        if (edit->isVisible())
            return edit;
    return nullptr;
}

// Renames a row as a user does: opens the editor, types, presses Return.
bool typeName(vxDetailListView *list, QTreeWidgetItem *row, const QString &text)
{
    list->editDetail(row);
    QLineEdit *edit = editor(list);
    // False means only that no editor opened. A name that is refused still gives true, so callers
    // look at the row, the boxes or the signals to learn what became of it.
    if (!edit)
        return false;
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    // The editor commits from the event loop, not inside the key press. The first pass runs that
    // commit, the second whatever the commit itself posted, so that a reopened editor or a
    // reloaded list is there when the caller looks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

// Another session on the project's server database that holds every row of
// a table for update until it ends (on MariaDB also the gap after the last
// row, so that no row is added either).
class tHeldTable
{
public:
    // Any backend but "mariadb" is opened as PostgreSQL, so this is not for SQLite projects. The
    // connection is named "holder", and Qt's connection names are global, so only one object of
    // this class can be in use at a time. The constructor does not throw or report: ask held()
    // afterwards, and error() for the reason.
    tHeldTable(const QString &backend, const QString &table)
    {
        const bool maria = backend == QLatin1String("mariadb");
        QSqlDatabase db = QSqlDatabase::addDatabase(
            maria ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), QStringLiteral("holder"));
        db.setDatabaseName(currentProject.database());
        db.setUserName(currentProject.user());
        db.setPassword(currentProject.password());
        db.setHostName(currentProject.host());
        db.setPort(currentProject.port().toInt());
        // When opening fails, the connection stays registered under its name. The constructor
        // still ends normally, so the destructor runs and release() removes the name.
        if (!db.open()) {
            _error = db.lastError().text();
            return;
        }
        QSqlQuery query(db);
        // The SELECT runs only if the transaction has begun; without one its row locks would end
        // with the statement itself. The locks belong to the transaction, not to the query object,
        // so they stay after the query goes out of scope here.
        _held = query.exec(maria ? QStringLiteral("START TRANSACTION") : QStringLiteral("BEGIN"))
            && query.exec(QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(table));
        if (!_held)
            _error = query.lastError().text();
    }
    ~tHeldTable() { release(); }
    tHeldTable(const tHeldTable &) = delete;
    tHeldTable &operator=(const tHeldTable &) = delete;

    bool held() const { return _held; }
    QString error() const { return _error; }
    // May be called more than once: after the first call the connection name is no longer known
    // and the method returns at once. A test can therefore end the lock early and leave the
    // destructor to cover the early returns of a failed check.
    void release()
    {
        if (!QSqlDatabase::contains(QStringLiteral("holder")))
            return;
        {
            // The handle lives in its own block because Qt wants no QSqlDatabase copy left when
            // removeDatabase() is called; otherwise it warns that the connection is still in use.
            // The false argument fetches the connection without opening it when it is closed.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("holder"), false);
            if (db.isOpen()) {
                // Ending the transaction is what frees the rows. Nothing was written in it, so a
                // rollback loses nothing.
                db.rollback();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

private:
    // Tells whether the lock was obtained. release() does not set it back, so it says nothing
    // about whether the rows are still held.
    bool _held = false;
    QString _error;
};

} // namespace

// Needs a "backend" column in the test's data and uses the members _project and _folder. QFETCH
// declares a local variable named backend, so the macro goes once into a test function, in its
// outermost block, before anything that reads the project.
#define OPEN_BACKEND()                                                                                       \
    QFETCH(QString, backend);                                                                                \
    TWS_OPEN(_project, backend, _folder.path())

// QtTest runs the private slots as tests, taking the rows for each from the slot of the same name
// ending in _data. init() and cleanup() go around each row, not just each function, so no row sees
// the open project or the box responder of the one before. The tests count on an opened project
// having the library as category 1.
class tst_vxWebsiteLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addRenameAndRefuse_data() { backends(); }
    void addRenameAndRefuse();
    void failuresLeaveNothingHalfDone_data() { backends(); }
    void failuresLeaveNothingHalfDone();
    void addToUserCategory_data() { backends(); }
    void addToUserCategory();
    void deleteRows_data();
    void deleteRows();
    void linkAndUnlink_data() { backends(); }
    void linkAndUnlink();
    void addAndDuplicateCategories_data() { backends(); }
    void addAndDuplicateCategories();
    void clearAndDeleteCategories_data() { backends(); }
    void clearAndDeleteCategories();
    void sortAndShuffle_data() { backends(); }
    void sortAndShuffle();
    void largeCategoryLoadsInChunks();
    void failedReadsChangeNothing_data();
    void failedReadsChangeNothing();
    void importTakenBackKeepsNothing();
    void changesNotKeptAreSaid_data();
    void changesNotKeptAreSaid();

private:
    // Declared outside the slots section on purpose of QtTest's rules: as a private slot it would
    // be run as a test of its own.
    void backends();
    // Every category's shown count is its number of links.
    void verifyCounts(tKeywordLists &lists);

    // Lasts as long as the test object, so the rows of all tests share the folder; it is removed
    // with its contents at the end.
    QTemporaryDir _folder;
    tRkProject _project;
};

void tst_vxWebsiteLists::initTestCase()
{
    // A failed check in initTestCase() makes QtTest skip the tests that follow, so a missing
    // folder shows up once and not as a failure of each test.
    QVERIFY(_folder.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

void tst_vxWebsiteLists::init()
{
    // Answers boxes that a test did not expect, so that no modal box waits for a user who is not
    // there. The caption goes to the log to show where the box came from. Tests that do expect
    // boxes create a tMessageBoxes and read its requests.
    vxMessageBox::setResponder([](const vxMessageRequest &request) {
        qWarning("Unexpected message box: %s", qPrintable(request.caption));
        return -1;
    });
}

void tst_vxWebsiteLists::cleanup()
{
    // cleanup() also runs when a check has ended the test early, so the responder and the open
    // project never reach the next row.
    vxMessageBox::setResponder({});
    _project.close();
}

void tst_vxWebsiteLists::backends()
{
    // One row for each database, named after it, so a failure names the backend. The text reaches
    // the test through OPEN_BACKEND.
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

void tst_vxWebsiteLists::verifyCounts(tKeywordLists &lists)
{
    // Three things have to agree for each category: the count kept in the row, the text shown and
    // the links stored. With two links in Mine that is 2, "Mine (2)" and 2. A failed QCOMPARE
    // returns from this helper only; the failure is recorded, but the calling test goes on with
    // its next line.
    for (int i = 0; i < lists.source->topLevelItemCount(); ++i) {
        vxSourceListViewItem *row = lists.source->categoryItem(i);
        // Counts the link rows alone, without joining the keywords, so a link whose keyword has
        // been deleted still counts, in the list as here.
        const int stored
            = _project
                  .scalar(
                      QStringLiteral("SELECT COUNT(*) FROM keywords_link WHERE category_id=?"), { row->id() })
                  .toInt();
        QCOMPARE(row->_info.count, stored);
        QCOMPARE(row->text(0), QStringLiteral("%1 (%2)").arg(row->_info.name).arg(stored));
    }
}

void tst_vxWebsiteLists::addRenameAndRefuse()
{
    OPEN_BACKEND();
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    QCOMPARE(lists.detail->topLevelItemCount(), 0);

    // Insert opens the editor on a new row "keyword"; nothing is stored until
    // a name is accepted.
    lists.detail->setFocus();
    QTest::keyClick(lists.detail, Qt::Key_Insert);
    QCOMPARE(lists.names(), QStringList { QStringLiteral("keyword") });
    QLineEdit *edit = editor(lists.detail);
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("keyword"));
    // The list already shows one row while both tables are empty, and the category still has to
    // show 0: a row under its first edit is not counted.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords")).toInt(), 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link")).toInt(), 0);
    verifyCounts(lists);

    // A name with quotes and a backslash is stored and shown as typed.
    QSignalSpy edited(lists.detail, &vxDetailListView::detailEdited);
    edit->setText(kTricky);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from the event loop
    QCOMPARE(lists.names(), QStringList { kTricky });
    // A keyword added in the library has exactly one link, to category 1. In a user category it
    // gets two, see addToUserCategory().
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT k.name, l.category_id FROM keywords k, keywords_link l WHERE "
                                     "k.keyword_id=l.keyword_id")),
        QStringList { kTricky + QStringLiteral("|1") });
    // Accepting the name of a new row is reported with the same signal as a rename, and the
    // signal's first argument is the id of the detail.
    QCOMPARE(edited.count(), 1);
    verifyCounts(lists);
    const int trickyId = lists.detail->detailItem(0)->_detailId;
    QCOMPARE(edited.first().first().toInt(), trickyId);

    // Renaming to its own name is accepted.
    QVERIFY(typeName(lists.detail, lists.detail->topLevelItem(0), kTricky));
    // The check for duplicates has to leave out the row being edited, or pressing Return on an
    // unchanged name would be refused. The signal is sent although the text is the same.
    QCOMPARE(edited.count(), 2);

    // A second keyword, then names it may not take: each gives the warning and
    // the editor again on the refused text; Escape keeps the old name.
    QString second = QStringLiteral("second");
    // appendDetail() takes the name by reference and may change it to the one it stored, which is
    // why a variable is passed and not a literal.
    QVERIFY(lists.detail->appendDetail(1, second));
    QTreeWidgetItem *row = lists.row(QStringLiteral("second"));
    QVERIFY(row);
    struct Refusal
    {
        QString text;
        QString message;
    };
    // The cases are a name already taken, an empty one, one of spaces only and one of 256
    // characters, a single character over the 255 that are accepted further down. The first has
    // its own message; the other three share one.
    const QList<Refusal> refusals {
        { kTricky, QStringLiteral("The Keyword entered is a duplicate, please try again.") },
        { QString(), QStringLiteral("The Keyword entered is invalid, please try again.") },
        { QStringLiteral("   "), QStringLiteral("The Keyword entered is invalid, please try again.") },
        { QString(256, QLatin1Char('x')),
            QStringLiteral("The Keyword entered is invalid, please try again.") },
    };
    for (const Refusal &refusal : refusals) {
        // A new collector for each pass, so that the count of one box below is for this name
        // alone.
        tMessageBoxes boxes;
        QVERIFY(typeName(lists.detail, row, refusal.text));
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests.first().caption, QStringLiteral("Invalid Keyword"));
        QCOMPARE(boxes.requests.first().text, refusal.message);
        // This is a new editor opened after the refusal. Escape has to close it before the next
        // pass, since editor() returns the first visible one and typeName() could otherwise type
        // into the old one.
        QLineEdit *again = editor(lists.detail);
        QVERIFY(again);
        QCOMPARE(again->text(), refusal.text);
        QTest::keyClick(again, Qt::Key_Escape);
        QCOMPARE(row->text(0), QStringLiteral("second"));
    }
    // Still 2 after four refusals: a refused name sends no signal, and neither does leaving the
    // editor with Escape.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        QStringList({ kTricky, QStringLiteral("second") }));

    // The longest name the column holds is taken.
    const QString longest(255, QChar(0x00E9));
    // The character é takes two bytes in UTF-8, so this name is 255 characters but 510 bytes. It
    // would be cut or refused if the limit counted bytes anywhere between the editor and the
    // column.
    QVERIFY(typeName(lists.detail, row, longest));
    QCOMPARE(row->text(0), longest);
    QCOMPARE(_project
                 .scalar(QStringLiteral("SELECT name FROM keywords WHERE keyword_id=?"),
                     { static_cast<vxDetailListViewItem *>(row)->_detailId })
                 .toString(),
        longest);

    // A reload shows the stored names and selects the detail last current.
    lists.detail->setCurrentItem(lists.row(kTricky));
    lists.detail->updateDetails(lists.source->findCategory(1));
    QCOMPARE(lists.names(), QStringList({ kTricky, longest }));
    QCOMPARE(lists.detail->currentItem()->text(0), kTricky);
    verifyCounts(lists);
}

void tst_vxWebsiteLists::failuresLeaveNothingHalfDone()
{
    OPEN_BACKEND();
    const int category = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    QVERIFY(category > 0);
    QVERIFY(_project.addKeyword(QStringLiteral("kept"), 1, 1) > 0);
    tKeywordLists lists;
    QVERIFY(lists.select(1));

    // A rename the project refuses leaves the old name, and says so.
    tMessageBoxes boxes;
    // refuse() puts a trigger of the given name on the table, which makes the event fail. Without
    // a condition each UPDATE of keywords is hit. The triggers stay until dropped, so each step
    // uses its own name, and a step must not depend on something an earlier trigger still forbids.
    QVERIFY(_project.refuse(
        QStringLiteral("vx_no_rename"), QStringLiteral("UPDATE"), QStringLiteral("keywords")));
    QSignalSpy edited(lists.detail, &vxDetailListView::detailEdited);
    // With ignoreMessage() the warning is not just let through: QtTest fails the test if it never
    // comes. The pattern covers only the start of the line, the label of the statement that
    // failed, because the rest is the database's text and differs between backends.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::okRename\\)")));
    QVERIFY(typeName(lists.detail, lists.row(QStringLiteral("kept")), QStringLiteral("changed")));
    QCOMPARE(lists.names(), QStringList { QStringLiteral("kept") });
    QCOMPARE(edited.count(), 0);
    // The collector is kept for the whole test, so the expected list of captions grows by one with
    // each change that is reported and stays the same where nothing should be said.
    QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Not Stored") });
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT name FROM keywords")), QStringList { QStringLiteral("kept") });

    // A typed name the project refuses is stored under no other name: the
    // new row goes again, and the box says why.
    QVERIFY(_project.refuse(QStringLiteral("vx_no_insert"), QStringLiteral("INSERT"),
        QStringLiteral("keywords"), QStringLiteral("NEW.name = 'refused'")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::insertDetail_a\\)")));
    lists.detail->addDetail();
    QLineEdit *edit = editor(lists.detail);
    QVERIFY(edit);
    // The text matches the trigger's condition, so the name passes the list's own check and is
    // refused only by the INSERT. A typed name must not be altered without asking, so the row is
    // taken out again.
    edit->setText(QStringLiteral("refused"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(lists.names(), QStringList({ "kept" }));
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        QStringList({ "kept" }));
    QCOMPARE(boxes.captions(), QStringList({ "Not Stored", "Not Stored" }));
    QVERIFY2(boxes.requests.last().text.contains(QLatin1String("refused")),
        qPrintable(boxes.requests.last().text));
    // An imported name the project refuses is numbered until one is taken.
    QString imported = QStringLiteral("refused");
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::insertDetail_a\\)")));
    // The first attempt, "refused", hits the trigger and gives the one expected warning. The next,
    // "refused1", does not match the condition and is stored, and the argument is changed to it.
    // No box is shown, so the number of requests stays 2.
    QVERIFY(lists.detail->appendDetail(1, imported));
    QCOMPARE(imported, QStringLiteral("refused1"));
    QCOMPARE(boxes.requests.size(), 2);
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        QStringList({ "kept", "refused1" }));

    // Without its library link no detail is committed.
    QVERIFY(_project.refuse(QStringLiteral("vx_no_library"), QStringLiteral("INSERT"),
        QStringLiteral("keywords_link"), QStringLiteral("NEW.category_id = 1")));
    QSignalSpy added(lists.detail, &vxDetailListView::detailAdded);
    QString name = QStringLiteral("orphan");
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::insertCategoryLink_c\\)")));
    // Mine may take the link, since the condition matches category 1 only. The keyword and its
    // link to Mine must therefore be undone when the library link fails, or the keyword would
    // exist in Mine and be missing from the library.
    QVERIFY(!lists.detail->appendDetail(category, name));
    QCOMPARE(added.count(), 0);
    QCOMPARE(boxes.captions(), QStringList({ "Not Stored", "Not Stored", "Not Stored" }));
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        QStringList({ "kept", "refused1" }));
    // The two links are those of "kept" and "refused1" to the library; a third would be the
    // left-over link of "orphan" to Mine.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link")).toInt(), 2);
    verifyCounts(lists);

    // A failed validation query refuses the name, as one not known to be
    // free (not as a duplicate), and keeps why.
    QVERIFY(_project.exec(QStringLiteral("DROP TRIGGER vx_no_library")
        + (_project.backend() == QLatin1String("postgresql") ? QStringLiteral(" ON keywords_link")
                                                             : QString())));
    // With the table under another name, the query that looks for an equal name cannot run at all.
    // That is a different outcome from finding none.
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE keywords RENAME TO keywords_gone")));
    QString checked = QStringLiteral("fresh");
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::validDetailItemText\\)")));
    // The name is new, so calling it a duplicate would be wrong, and accepting it would rest on a
    // check that never ran. The separate result -2 lets the caller tell this case from both, and
    // checkFailure() keeps the database's error for the message.
    QCOMPARE(lists.detail->validDetailItemText(checked, -1), -2);
    QVERIFY(lists.detail->checkFailure().isValid());
}

void tst_vxWebsiteLists::addToUserCategory()
{
    OPEN_BACKEND();
    tKeywordLists lists;
    tDialogAnswers dialogs;
    // The names queued here are the answers given to the name dialog, one for each time it opens;
    // seen collects the titles of the dialogs that were shown.
    dialogs.names << QStringLiteral("Mine");
    QSignalSpy addedCategory(lists.source, &vxSourceListView::addedCategory);
    lists.source->addCategory();
    QCOMPARE(dialogs.seen, QStringList { QStringLiteral("New Category") });
    QCOMPARE(addedCategory.count(), 1);
    const int mine
        = _project.scalar(QStringLiteral("SELECT category_id FROM keywords_category WHERE name='Mine'"))
              .toInt();
    QVERIFY(mine > 1);
    // A new category goes to the end of the list and shows its count from the start, as "Mine
    // (0)".
    QCOMPARE(lists.source->categoryItem(lists.source->topLevelItemCount() - 1)->text(0),
        QStringLiteral("Mine (0)"));
    QVERIFY(lists.select(mine));

    // Two links once the name is accepted, reported for the category first,
    // then for the library.
    QSignalSpy added(lists.detail, &vxDetailListView::detailAdded);
    lists.detail->addDetail();
    QLineEdit *edit = editor(lists.detail);
    QVERIFY(edit);
    // As in the library, an open editor on a new row has stored nothing yet, so nothing may be
    // reported as added.
    QCOMPARE(added.count(), 0);
    edit->setText(kTricky);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from the event loop
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(0).first().toInt(), mine);
    QCOMPARE(added.at(1).first().toInt(), 1);
    // The descending order puts Mine first, as its id is above 1, and the library second. The same
    // keyword appears in both rows: it is stored once and linked twice.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT l.category_id, k.name FROM keywords_link l, keywords k WHERE "
                                     "l.keyword_id=k.keyword_id ORDER BY l.category_id DESC")),
        QStringList({ QStringLiteral("%1|%2").arg(mine).arg(kTricky), QStringLiteral("1|%1").arg(kTricky) }));
    verifyCounts(lists);

    // The keyword was added today: its row shows the date it joined Mine.
    QCOMPARE(lists.detail->topLevelItem(0)->text(1),
        QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));

    // Nothing is added to a smart category.
    const int smart
        = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Smart"), 9, true);
    // The category was written straight to the database, so the list does not know it until it is
    // read again, and select() could not find its row.
    lists.source->updateSource();
    QVERIFY(lists.select(smart));
    // The refusal is only a debug message, with no box and no editor, and the text has to match in
    // full.
    QTest::ignoreMessage(QtDebugMsg, "Unable to extract category_id or cannot add, addDetail() failed.");
    lists.detail->addDetail();
    QCOMPARE(lists.detail->topLevelItemCount(), 0);
    verifyCounts(lists);
}

void tst_vxWebsiteLists::deleteRows_data()
{
    // The fifteen rows are five cases on three databases. Before each delete, "doomed" is linked
    // to the library, an ordinary and a smart category, and "other" to the library only. The
    // expected links are written with category names, as the ids are known only once the test has
    // made them, and in sorted order.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("category"); // where the row is shown
    QTest::addColumn<bool>("protectedRow");
    QTest::addColumn<bool>("deleted"); // the row goes
    QTest::addColumn<QStringList>("links"); // the links left: "category|keyword"
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        const QString b = QString::fromLatin1(backend);
        // Deleting in the library deletes the keyword itself, so its links in the other two
        // categories go as well and only "1|other" is left.
        QTest::addRow("%s library", backend) << b << "library" << false << true << QStringList { "1|other" };
        QTest::addRow("%s ordinary", backend)
            << b << "ordinary" << false << true << QStringList { "1|doomed", "1|other", "smart|doomed" };
        // The mark on the keyword stops its deletion from the library, and not even part of it may
        // happen: all four links stay.
        QTest::addRow("%s protected in library", backend)
            << b << "library" << true << false
            << QStringList { "1|doomed", "1|other", "ordinary|doomed", "smart|doomed" };
        QTest::addRow("%s protected in smart", backend)
            << b << "smart" << true << false
            << QStringList { "1|doomed", "1|other", "ordinary|doomed", "smart|doomed" };
        // The same mark does not hold the keyword in an ordinary category. Only the link goes
        // there, the keyword stays in the library, so the result equals that of the unprotected
        // row.
        QTest::addRow("%s protected in ordinary", backend)
            << b << "ordinary" << true << true << QStringList { "1|doomed", "1|other", "smart|doomed" };
    }
}

void tst_vxWebsiteLists::deleteRows()
{
    OPEN_BACKEND();
    QFETCH(QString, category);
    QFETCH(bool, protectedRow);
    QFETCH(bool, deleted);
    QFETCH(QStringList, links);
    const int ordinary
        = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("ordinary"), 2);
    const int smart
        = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("smart"), 3, true);
    const int doomed = _project.addKeyword(QStringLiteral("doomed"), ordinary, 1);
    QVERIFY(doomed > 0);
    QVERIFY(_project.addKeyword(QStringLiteral("other"), 1, 2) > 0);
    // addKeyword() has made the links to the ordinary category and the library; the one to the
    // smart category is written directly.
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order) VALUES "
                       "(?, ?, 1)"),
        { doomed, smart }));
    QVERIFY(_project.exec(QStringLiteral("UPDATE keywords SET no_delete=? WHERE keyword_id=?"),
        { protectedRow ? 1 : 0, doomed }));
    const QMap<QString, int> ids { { QStringLiteral("library"), 1 }, { QStringLiteral("ordinary"), ordinary },
        { QStringLiteral("smart"), smart } };

    tKeywordLists lists;
    QVERIFY(lists.select(ids.value(category)));
    QSignalSpy deletedSignals(lists.detail, &vxDetailListView::detailDeleted);
    QSignalSpy messages(lists.detail, &vxDetailListView::message);
    vxDetailListViewItem *row = lists.row(QStringLiteral("doomed"));
    QVERIFY(row);
    // Loading the list may have selected a row already. The selection is emptied first so that the
    // Delete key acts on "doomed" alone.
    lists.detail->clearSelection();
    row->setSelected(true);
    lists.detail->setFocus();
    QTest::keyClick(lists.detail, Qt::Key_Delete);

    QCOMPARE(lists.row(QStringLiteral("doomed")) == nullptr, deleted);
    // A delete that is refused is explained through the message signal, once; one that is carried
    // out sends no message.
    QCOMPARE(messages.count(), deleted ? 0 : 1);
    QStringList stored = _project.rows(QStringLiteral(
        "SELECT l.category_id, k.name FROM keywords_link l, keywords k WHERE l.keyword_id=k.keyword_id"));
    // Puts the names used in the test data in place of the ids. The query has no ORDER BY, so the
    // rows are sorted after the replacement, when they read like the expected ones.
    for (QString &link : stored) {
        link.replace(QStringLiteral("%1|").arg(ordinary), QStringLiteral("ordinary|"));
        link.replace(QStringLiteral("%1|").arg(smart), QStringLiteral("smart|"));
    }
    stored.sort();
    QCOMPARE(stored, links);
    // A detail deleted in the library is gone with every link, each reported.
    const bool gone = deleted && category == QLatin1String("library");
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords WHERE keyword_id=?"), { doomed })
                 .toInt(),
        gone ? 0 : 1);
    // One signal for each link removed: three when the keyword goes from the library, the ordinary
    // and the smart category, one when only the ordinary link goes, none when the delete is
    // refused.
    QCOMPARE(deletedSignals.count(), gone ? 3 : (deleted ? 1 : 0));
    verifyCounts(lists);
}

void tst_vxWebsiteLists::linkAndUnlink()
{
    OPEN_BACKEND();
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    QList<int> ids;
    // The size is read before the new id is appended, so the display orders come out as 1, 2 and
    // 3.
    for (const char *name : { "a", "b", "c" })
        ids << _project.addKeyword(QString::fromLatin1(name), 1, ids.size() + 1);
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order) VALUES "
                       "(?, ?, 1)"),
        { ids.at(1), mine }));
    tKeywordLists lists;
    QVERIFY(lists.select(1));

    // Linking the three into Mine stores two links (b is there already).
    QSignalSpy linked(lists.source, &vxSourceListView::insertDetailLink);
    // Dropping a keyword where it is already linked must not link it twice. With b at order 1, a
    // and c follow at 2 and 3, after the highest order in the category, and only these two send
    // the signal.
    lists.source->doDragInsert(lists.source->findCategory(mine),
        QList<vxDetailListViewItem *> { lists.row("a"), lists.row("b"), lists.row("c") });
    QCOMPARE(linked.count(), 2);
    QCOMPARE(_project.rows(
                 QStringLiteral("SELECT k.name, l.display_order FROM keywords_link l, keywords k WHERE "
                                "l.keyword_id=k.keyword_id AND l.category_id=? ORDER BY l.display_order"),
                 { mine }),
        QStringList({ "b|1", "a|2", "c|3" }));
    verifyCounts(lists);

    // The category menu of a row lists its categories in display order.
    lists.detail->setCurrentItem(lists.row("a"));
    QMenu menu;
    lists.detail->setupCategoryMenu(&menu);
    // Keyword a is now in the library and in Mine, hence two entries. Each action carries its
    // category id as data.
    QCOMPARE(menu.actions().size(), 2);
    QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("Library"));
    QCOMPARE(menu.actions().at(1)->data().toInt(), mine);

    // Unlinking in Mine removes the link only.
    QVERIFY(lists.select(mine));
    lists.detail->clearSelection();
    lists.row("c")->setSelected(true);
    // Without an argument deleteDetail() acts on the selected rows. Mine is an ordinary category,
    // so c stays a keyword and the count of keywords below is still 3.
    lists.detail->deleteDetail();
    QCOMPARE(lists.names(), QStringList({ "b", "a" }));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords")).toInt(), 3);
    verifyCounts(lists);

    // Ids of details that do not exist are never linked.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM keywords WHERE keyword_id=?"), { ids.at(2) }));
    // This form takes ids as text, as a drop delivers them. The first belongs to c, whose row in
    // keywords has just been deleted behind the list's back, 999 was never given out and "x" is no
    // number. Mine keeps the links of b and a.
    lists.source->doDragInsert(lists.source->findCategory(mine),
        QStringList { QString::number(ids.at(2)), QStringLiteral("999"), QStringLiteral("x") });
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link WHERE category_id=?"), { mine })
            .toInt(),
        2);
    verifyCounts(lists);
}

void tst_vxWebsiteLists::addAndDuplicateCategories()
{
    OPEN_BACKEND();
    const int three = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Three"), 5);
    // All three get the same display order, 10, so that the orders 1, 2, 3 of the copy below can
    // only come from numbering the members anew.
    for (const char *name : { "x", "y", "z" })
        QVERIFY(_project.addKeyword(QString::fromLatin1(name), three, 10));
    tKeywordLists lists;
    tMessageBoxes boxes;
    tDialogAnswers dialogs;

    // A taken name gives the box and the dialog again; a quoted name is stored as typed.
    dialogs.names << QStringLiteral("Three") << kTricky;
    lists.source->addCategory();
    QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Duplicate Category") });
    QCOMPARE(dialogs.seen.size(), 2);
    // The highest display order was that of Three, 5, so the new category gets 6. The refused
    // first name has left no row behind.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT name, display_order FROM keywords_category WHERE category_id>?"),
            { three }),
        QStringList { kTricky + QStringLiteral("|6") });

    // Duplicating Three makes a category of its three members, ordered 1, 2, 3.
    QVERIFY(lists.select(three));
    dialogs.names << QStringLiteral("Copy");
    // Without an argument the current category is copied, which is why Three is selected first.
    // Afterwards the copy is current and the detail list shows its members.
    lists.source->duplicateCategory();
    const int copy
        = _project.scalar(QStringLiteral("SELECT category_id FROM keywords_category WHERE name='Copy'"))
              .toInt();
    QVERIFY(copy > three);
    QCOMPARE(lists.source->currentCategory()->id(), copy);
    QCOMPARE(lists.source->currentCategory()->text(0), QStringLiteral("Copy (3)"));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT display_order FROM keywords_link WHERE category_id=? ORDER BY "
                                     "display_order"),
            { copy }),
        QStringList({ "1", "2", "3" }));
    QCOMPARE(lists.names().size(), 3);

    // Cancelling the name duplicates nothing.
    const int before = lists.source->topLevelItemCount();
    // No name is queued for the dialog, which stands for a user who cancels it.
    lists.source->duplicateCategory(lists.source->findCategory(three));
    QCOMPARE(lists.source->topLevelItemCount(), before);

    // A copy that cannot be written whole is not written at all, nor is
    // its category: the box says why.
    QVERIFY(_project.refuse(QStringLiteral("vx_no_second"), QStringLiteral("INSERT"),
        QStringLiteral("keywords_link"), QStringLiteral("NEW.display_order = 2")));
    dialogs.names << QStringLiteral("Broken");
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxSourceListView::duplicateCategory_b\\)")));
    lists.source->duplicateCategory(lists.source->findCategory(three));
    QCOMPARE(lists.source->topLevelItemCount(), before);
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_category WHERE name='Broken'")).toInt(),
        0);
    QCOMPARE(boxes.captions().last(), QStringLiteral("Not Stored"));
    verifyCounts(lists);

    // Nor is a copy of members that cannot all be read: the links read
    // through a view whose value fails at z, the last of them (SQLite).
    if (_project.backend() != QLatin1String("sqlite"))
        return;
    // This trigger would also stop a copy, at its writing. It is removed so that the next failure
    // can only come from the reading.
    QVERIFY(_project.exec(QStringLiteral("DROP TRIGGER vx_no_second")));
    // The table steps aside and a view takes its name, so the list's own statements run unchanged
    // and meet the fault.
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE keywords_link RENAME TO keywords_link_whole")));
    // For z the expression gives the smallest 64-bit integer, -9223372036854775808. It has no
    // positive counterpart, so SQLite's abs() stops with an integer overflow. The term keyword_id
    // * 0 adds nothing but ties the value to the row. The links of x and y are read before the
    // failure, so a loop that takes the end of the rows for success would copy two of three
    // members.
    QVERIFY(_project.exec(QStringLiteral(
        "CREATE VIEW keywords_link AS SELECT link_id, CASE WHEN keyword_id = (SELECT keyword_id FROM "
        "keywords "
        "WHERE name = 'z') THEN abs(keyword_id * 0 - 9223372036854775807 - 1) ELSE keyword_id END AS "
        "keyword_id, category_id, display_order, no_delete, date_created FROM keywords_link_whole")));
    // SQLite does not write to views. This trigger passes inserts on to the table, so that a copy
    // wrongly begun would really be stored and be noticed, and would not be hidden by a failing
    // insert.
    QVERIFY(_project.exec(QStringLiteral(
        "CREATE TRIGGER keywords_link_insert INSTEAD OF INSERT ON keywords_link BEGIN INSERT INTO "
        "keywords_link_whole (keyword_id, category_id, display_order, date_created) VALUES (NEW.keyword_id, "
        "NEW.category_id, NEW.display_order, NEW.date_created); END")));
    dialogs.names << QStringLiteral("Unread");
    // The label ends in _a here and in _b above: the first marks the failed reading of the
    // members, the second the failed writing of the copy. The captions, "Not Read" and "Not
    // Stored", differ in the same way.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxSourceListView::duplicateCategory_a\\)")));
    lists.source->duplicateCategory(lists.source->findCategory(three));
    QCOMPARE(lists.source->topLevelItemCount(), before);
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_category WHERE name='Unread'")).toInt(),
        0);
    QCOMPARE(boxes.captions().last(), QStringLiteral("Not Read"));
}

void tst_vxWebsiteLists::clearAndDeleteCategories()
{
    OPEN_BACKEND();
    const int first = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("First"), 2);
    const int mixed = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mixed"), 3);
    const int last = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Last"), 4);
    for (const char *name : { "p", "q", "r" })
        QVERIFY(_project.addKeyword(QString::fromLatin1(name), mixed, 1));
    // The mark is on the link of q in Mixed, not on the keyword nor on its link in the library, so
    // it matters only for clearing this category.
    QVERIFY(_project.exec(
        QStringLiteral("UPDATE keywords_link SET no_delete=1 WHERE category_id=? AND keyword_id=(SELECT "
                       "keyword_id FROM keywords WHERE name='q')"),
        { mixed }));
    tKeywordLists lists;
    tMessageBoxes boxes;
    QVERIFY(lists.select(mixed));

    // No: nothing changes. Yes: the links not marked no-delete go.
    boxes.nextAnswers << 1;
    // The queued answer 1 is used up by this first box and declines. The second call finds none
    // queued, gets the default answer and goes ahead.
    lists.source->clearCategory();
    QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Clear Category") });
    QCOMPARE(lists.shownCount(mixed), 3);
    lists.source->clearCategory();
    QCOMPARE(lists.shownCount(mixed), 1);
    QCOMPARE(lists.names(), QStringList { QStringLiteral("q") });
    // Clearing removes links only; p, q and r all remain as keywords in the library.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords")).toInt(), 3);
    verifyCounts(lists);

    // A delete that fails halfway leaves the category and its links.
    QVERIFY(_project.refuse(
        QStringLiteral("vx_keep_category"), QStringLiteral("DELETE"), QStringLiteral("keywords_category")));
    // q's link loses its mark, so that finding the link after the failed delete cannot be put down
    // to its protection: only undoing the whole change keeps it.
    QVERIFY(
        _project.exec(QStringLiteral("UPDATE keywords_link SET no_delete=0 WHERE category_id=?"), { mixed }));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(vxSourceListView::deleteCategory\\)")));
    // The links are deleted before the category, so the trigger strikes when they are already
    // gone. The row in the list must stay too, not only the stored data.
    lists.source->deleteCategory(lists.source->findCategory(mixed));
    QVERIFY(lists.source->findCategory(mixed));
    QCOMPARE(boxes.captions().last(), QStringLiteral("Not Stored"));
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link WHERE category_id=?"), { mixed })
            .toInt(),
        1);
    QVERIFY(_project.exec(QStringLiteral("DROP TRIGGER vx_keep_category")
        + (_project.backend() == QLatin1String("postgresql") ? QStringLiteral(" ON keywords_category")
                                                             : QString())));

    // Deleting makes the row below current; the last row makes the one above current.
    lists.source->setCurrentItem(lists.source->findCategory(mixed));
    // First, Mixed and Last have the orders 2, 3 and 4, so Last moves up into the place of Mixed
    // and becomes current. When Last is deleted as well there is no row below, and First is taken.
    // The detail list has to follow.
    lists.source->deleteCategory();
    QVERIFY(!lists.source->findCategory(mixed));
    QCOMPARE(lists.source->currentCategory()->id(), last);
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link WHERE category_id=?"), { mixed })
            .toInt(),
        0);
    lists.source->deleteCategory();
    QCOMPARE(lists.source->currentCategory()->id(), first);
    QCOMPARE(lists.detail->shownCategoryId(), first);
    verifyCounts(lists);
}

void tst_vxWebsiteLists::sortAndShuffle()
{
    OPEN_BACKEND();
    const QStringList names { "delta", "alpha", "echo", "charlie", "bravo", "foxtrot", "golf", "hotel" };
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(_project.addKeyword(names.at(i), 1, i + 1));
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    QCOMPARE(lists.names(), names);
    // The order as stored, to be compared with the order shown: each sort is written to the
    // project and not just applied to the rows on the screen.
    const auto stored = [this] {
        return _project.rows(
            QStringLiteral("SELECT k.name FROM keywords_link l, keywords k WHERE "
                           "l.keyword_id=k.keyword_id AND l.category_id=1 ORDER BY l.display_order"));
    };
    // Requires the display orders to be exactly 1 to 8, without gaps or ties, which a comparison
    // of the names alone would not show.
    const auto ordersAreOneToN = [this] {
        return _project.rows(
                   QStringLiteral("SELECT display_order FROM keywords_link WHERE category_id=1 ORDER BY "
                                  "display_order"))
            == QStringList({ "1", "2", "3", "4", "5", "6", "7", "8" });
    };

    // The date column does not sort.
    lists.detail->headerClicked(1);
    // 0 stands for no sorting. Clicks on the first column go from there to ascending, to
    // descending and back to 0 with a shuffle.
    QCOMPARE(lists.detail->_sortState, 0);

    QStringList sorted = names;
    sorted.sort();
    // A real click, five pixels into the first section, to show that the header is connected to
    // the sorting. The later steps call headerClicked() directly.
    QTest::mouseClick(lists.detail->header()->viewport(), Qt::LeftButton, {},
        QPoint(lists.detail->header()->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(lists.names(), sorted);
    QCOMPARE(stored(), sorted);
    QVERIFY(ordersAreOneToN());

    lists.detail->headerClicked(0);
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(lists.names(), sorted);
    QCOMPARE(stored(), sorted);
    QVERIFY(ordersAreOneToN());

    lists.detail->headerClicked(0);
    QCOMPARE(lists.detail->_sortState, 0);
    // A shuffled order cannot be foretold, so the test takes what the list shows, requires the
    // same order in the project, and then compares both sets of names sorted, to prove that none
    // was lost or doubled.
    QStringList shuffled = lists.names();
    QCOMPARE(stored(), shuffled);
    QVERIFY(ordersAreOneToN());
    shuffled.sort();
    QStringList all = names;
    all.sort();
    QCOMPARE(shuffled, all);
}

void tst_vxWebsiteLists::largeCategoryLoadsInChunks()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    // Two full chunks and a part of a third, so that both the step from chunk to chunk and the end
    // on a chunk that is not full are run through.
    const int total = 2 * vxDetailListView::loadChunkRows + 500;
    // One transaction around all inserts; otherwise SQLite would commit each of them to disk
    // separately and the preparation would be slow.
    QVERIFY(_project.exec(QStringLiteral("BEGIN")));
    // The order is total - i, so the first keyword comes last. At i = 1200 one more is taken off,
    // which gives total - 1201, the same as for i = 1201. Between these two only the link id
    // decides.
    for (int i = 0; i < total; ++i) {
        // Display orders run backwards against the ids, with a tie in the middle.
        const int order = total - i - (i == 1200 ? 1 : 0);
        QVERIFY(_project.exec(QStringLiteral("INSERT INTO keywords (keyword_id, name) VALUES (?, ?)"),
            { i + 1, QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')) }));
        QVERIFY(
            _project.exec(QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order) "
                                         "VALUES (?, 1, ?)"),
                { i + 1, order }));
    }
    QVERIFY(_project.exec(QStringLiteral("COMMIT")));

    tKeywordLists lists;
    // Set up before the category is chosen, so that a signal sent too early, with the first chunk,
    // would be counted.
    QSignalSpy updated(lists.detail, &vxDetailListView::detailsUpdated);
    vxSourceListViewItem *library = lists.source->findCategory(1);
    // The category is made current and selected here directly, so the state after the first chunk
    // can be checked before the event loop has run.
    lists.source->setCurrentItem(library);
    library->setSelected(true);
    // The first rows show at once, the rest arrive from the event loop.
    QCOMPARE(lists.detail->topLevelItemCount(), vxDetailListView::loadChunkRows);
    QVERIFY(lists.detail->isLoading());
    QCOMPARE(updated.count(), 0);
    // Runs the event loop until the loading is over, or fails after the time QtTest allows.
    QTRY_VERIFY(!lists.detail->isLoading());
    QCOMPARE(updated.count(), 1);
    // The signal comes once, at the very end, and carries the full number of rows, not that of a
    // chunk.
    QCOMPARE(updated.first().first().toInt(), total);
    QCOMPARE(lists.detail->topLevelItemCount(), total);
    // Orders by link id within equal display orders. Without that second key the two tied rows
    // could change places between readings, most easily where one chunk ends and the next begins.
    const QStringList expected
        = _project.rows(QStringLiteral("SELECT k.name FROM keywords k, keywords_link l WHERE "
                                       "k.keyword_id=l.keyword_id AND l.category_id=1 ORDER BY "
                                       "l.display_order, l.link_id"));
    QCOMPARE(lists.names(), expected);
    // The detail with id 1 (current at first) is selected.
    QCOMPARE(lists.detail->currentItem()->text(0), QStringLiteral("k00000"));
}

void tst_vxWebsiteLists::failedReadsChangeNothing_data()
{
    QTest::addColumn<QString>("table"); // read through a view whose column fails at every row
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption"); // of the one box that tells why

    QTest::newRow("new category: is its name taken") << "keywords_category"
                                                     << "name"
                                                     << "add category"
                                                     << "Not Read";
    QTest::newRow("new category: its order") << "keywords_category"
                                             << "display_order"
                                             << "add category"
                                             << "Not Read";
    // When several keywords are added, a failed read ends the whole addition, and the box is
    // headed "Not Stored" and says that nothing was added. The other actions use "Not Read".
    QTest::newRow("keywords added: their order") << "keywords_link"
                                                 << "display_order"
                                                 << "add keywords"
                                                 << "Not Stored";
    QTest::newRow("keywords added: is the category the library") << "keywords_category"
                                                                 << "is_library"
                                                                 << "add keywords"
                                                                 << "Not Stored";
    // The flags is_library and is_smart are made to fail one at a time, in this row and the next.
    // Taking an unread flag for 0 would turn deleting a keyword into unlinking it, or the reverse.
    QTest::newRow("keyword deleted: is its category the library") << "keywords_category"
                                                                  << "is_library"
                                                                  << "delete keyword"
                                                                  << "Not Read";
    QTest::newRow("keyword deleted: is its category smart") << "keywords_category"
                                                            << "is_smart"
                                                            << "delete keyword"
                                                            << "Not Read";
    QTest::newRow("keyword dragged onto a category: is it linked there") << "keywords_link"
                                                                         << "keyword_id"
                                                                         << "drag keyword"
                                                                         << "Not Read";
    QTest::newRow("keyword dragged onto a category: its order") << "keywords_link"
                                                                << "display_order"
                                                                << "drag keyword"
                                                                << "Not Read";
}

// A single value the lists read before a change (a flag, an order, whether a
// name is taken or a keyword linked) whose statement fails (SQLite: the
// table read through a view whose column cannot be computed, writes still
// reaching the table): the change is not made, the project stays as it was
// and one box says why, never a change made from a value taken for "none".
void tst_vxWebsiteLists::failedReadsChangeNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, action);
    QFETCH(QString, caption);
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    QVERIFY(mine > 0);
    // "linked" is in Mine and in the library, "loose" in the library only, so dragging "loose"
    // onto Mine would add a link if the failed read were ignored.
    const int linked = _project.addKeyword(QStringLiteral("linked"), mine, 1);
    const int loose = _project.addKeyword(QStringLiteral("loose"), 1, 2);
    QVERIFY(linked > 0 && loose > 0);
    // All ids, names and orders of the three tables as text, sorted by id, so that one comparison
    // finds an added, a missing or a changed row.
    const auto snapshot = [this] {
        QStringList rows;
        for (const char *sql : { "SELECT keyword_id, name FROM keywords ORDER BY keyword_id",
                 "SELECT link_id, keyword_id, category_id, display_order FROM keywords_link ORDER BY link_id",
                 "SELECT category_id, name, display_order FROM keywords_category ORDER BY category_id" })
            rows += _project.rows(QString::fromLatin1(sql));
        return rows;
    };
    const QStringList before = snapshot();
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    // Comes after the first snapshot and after the list has been loaded, since both need the
    // column that fails from here on.
    QVERIFY2(_project.failReads(table, { column }), qPrintable(_project.error()));

    tMessageBoxes boxes;
    tDialogAnswers dialogs;
    if (action == QLatin1String("add category")) {
        dialogs.names << QStringLiteral("Fresh");
        lists.source->addCategory();
    } else if (action == QLatin1String("add keywords")) {
        QCOMPARE(
            lists.detail->appendDetails(mine, { QStringLiteral("new one"), QStringLiteral("new two") }), 0);
    } else if (action == QLatin1String("delete keyword")) {
        // The library is shown, so this would delete the keyword itself with its links, the change
        // with the most to lose.
        lists.detail->deleteDetail(lists.row(QStringLiteral("linked")));
    } else {
        lists.source->doDragInsert(lists.source->findCategory(mine), QStringList { QString::number(loose) });
    }
    // Lets a reload that was posted run while the reads still fail, so that its own box is
    // collected as well.
    QCoreApplication::processEvents();

    // Nothing changed: the project is as it was.
    QVERIFY(_project.mendReads(table));
    // Possible only now that the reads have been mended; before that the snapshot would fail on
    // the same column.
    QCOMPARE(snapshot(), before);
    // The first box says why the change was not made; a list shown again
    // meanwhile over the same table may say that it could not be read.
    QVERIFY(!boxes.requests.isEmpty());
    QCOMPARE(boxes.requests.first().caption, caption);
    QVERIFY2(boxes.requests.first().text.contains(caption == QLatin1String("Not Read")
                     ? QLatin1String("so the change was not made")
                     : QLatin1String("Nothing was added")),
        qPrintable(boxes.requests.first().text));
    // "integer overflow" is the text of SQLite's own error, raised by the column that cannot be
    // computed. Each box has to pass on the database's reason.
    for (const vxMessageRequest &box : std::as_const(boxes.requests))
        QVERIFY2(box.text.contains(QLatin1String("integer overflow")), qPrintable(box.text));
    QVERIFY(boxes.requests.size() == 1
        || boxes.requests.last().text.contains(QLatin1String("list could not be read")));
    // A reload during the fault may have left the list without its rows, so it is read again
    // before it is compared. finishLoading() brings in any chunks still to come.
    lists.detail->updateDetails(lists.source->findCategory(1));
    lists.detail->finishLoading();
    QCOMPARE(lists.names(), (QStringList { "linked", "loose" }));
    QCOMPARE(lists.shownCount(mine), 1);
}

// The project takes an import's transaction back by itself halfway (SQLite:
// a trigger that rolls back, as a full disk does): no name of the import is
// tried after it, none stays stored, and one box says why. The list and the
// category counts show what the project holds.
void tst_vxWebsiteLists::importTakenBackKeepsNothing()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    QVERIFY(mine > 0);
    QVERIFY(_project.addKeyword(QStringLiteral("kept"), mine, 1) > 0);
    // RAISE(ROLLBACK) ends the whole transaction, where an ordinary failure undoes just the one
    // statement. SQLite is then back to committing each statement by itself, so "four" and "five",
    // if still tried, would be stored for good although "one" and "two" are gone.
    QVERIFY(_project.exec(
        QStringLiteral("CREATE TRIGGER vx_take_back BEFORE INSERT ON keywords FOR EACH ROW WHEN "
                       "NEW.name = 'poison' BEGIN SELECT RAISE(ROLLBACK, 'taken back'); END")));
    const QStringList before
        = _project.rows(QStringLiteral("SELECT keyword_id, name FROM keywords ORDER BY keyword_id"));
    const QStringList linksBefore = _project.rows(QStringLiteral(
        "SELECT link_id, keyword_id, category_id, display_order FROM keywords_link ORDER BY link_id"));
    tKeywordLists lists;
    QVERIFY(lists.select(mine));

    tMessageBoxes boxes;
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::appendDetails\\)")));
    // Returns the number of names added. "one" and "two" had been inserted before "poison" failed,
    // but they went with the transaction, so the answer is 0 and not 2.
    QCOMPARE(lists.detail->appendDetails(mine,
                 { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("poison"),
                     QStringLiteral("four"), QStringLiteral("five") }),
        0);
    QCoreApplication::processEvents();

    QCOMPARE(
        _project.rows(QStringLiteral("SELECT keyword_id, name FROM keywords ORDER BY keyword_id")), before);
    // The link ids are compared too, so links that were removed and made again would also be
    // found.
    QCOMPARE(
        _project.rows(QStringLiteral(
            "SELECT link_id, keyword_id, category_id, display_order FROM keywords_link ORDER BY link_id")),
        linksBefore);
    QCOMPARE(lists.names(), QStringList { QStringLiteral("kept") });
    verifyCounts(lists);
    QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Not Stored") });
    QVERIFY2(boxes.requests.first().text.contains(QLatin1String("ended the transaction by itself")),
        qPrintable(boxes.requests.first().text));
}

void tst_vxWebsiteLists::changesNotKeptAreSaid_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fault"); // "refused": a statement fails; "ended": the database ends the
                                        // transaction; "lock": a lock wait time-out of 1 s
    QTest::addColumn<QString>("event"); // what fails, on which table, where
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("reason"); // part of the box's text
    struct Action
    {
        const char *name, *event, *table, *condition;
    };
    // Each fails at its last statement where it makes several, so that the
    // ones before it are what must not stay.
    const QList<Action> actions {
        { "rename", "UPDATE", "keywords", "1=1" },
        { "delete", "DELETE", "keywords_link", "1=1" }, // after the keyword itself
        { "reorder", "UPDATE", "keywords_link", "NEW.display_order = 3" },
        { "reorder categories", "UPDATE", "keywords_category", "NEW.name = 'Mine'" },
        { "copy category", "INSERT", "keywords_link", "NEW.display_order = 2" }, // after the category
        { "delete category", "DELETE", "keywords_category", "1=1" }, // after its links
    };
    // Gives 35 rows: each of the six actions is refused on three databases, ended on SQLite and
    // locked on MariaDB, which makes 30, and the five that do not insert are locked on PostgreSQL
    // too.
    for (const Action &a : actions) {
        for (const char *backend : { "sqlite", "mariadb", "postgresql" })
            QTest::addRow("%s, %s, refused", backend, a.name)
                << backend << a.name << "refused" << a.event << a.table << a.condition
                << "refused by the test";
        // Only on SQLite, because a trigger there can roll back the transaction it runs in.
        QTest::addRow("sqlite, %s, ended", a.name) << "sqlite" << a.name << "ended" << a.event << a.table
                                                   << a.condition << "ended the transaction by itself";
        // The reason is a part of the server's own message, so the box has to repeat what the
        // database said.
        QTest::addRow("mariadb, %s, lock", a.name)
            << "mariadb" << a.name << "lock" << a.event << a.table << a.condition << "Lock wait timeout";
        // Rows held on PostgreSQL keep no new row out.
        if (qstrcmp(a.event, "INSERT") != 0)
            QTest::addRow("postgresql, %s, lock", a.name)
                << "postgresql" << a.name << "lock" << a.event << a.table << a.condition << "lock timeout";
    }
}

// A change of the lists that the project does not keep, because a statement
// of it fails, the database ends its transaction, or a lock is not had in
// time: one box says so and why, nothing of the change stays, and the lists
// show what the project holds.
void tst_vxWebsiteLists::changesNotKeptAreSaid()
{
    OPEN_BACKEND();
    QFETCH(QString, action);
    QFETCH(QString, fault);
    QFETCH(QString, event);
    QFETCH(QString, table);
    QFETCH(QString, condition);
    QFETCH(QString, reason);
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    const int other = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Other"), 3);
    QVERIFY(mine > 0 && other > 0);
    // Out of their names' order, so that sorting by name moves every row.
    int order = 0;
    // The names get the orders 1, 2 and 3. Sorted they read a, b, c, so c becomes the third, and
    // the condition NEW.display_order = 3 of the "reorder" action refuses its row.
    for (const char *name : { "c", "a", "b" })
        QVERIFY(_project.addKeyword(QString::fromLatin1(name), mine, ++order) > 0);
    const auto snapshot = [this] {
        QStringList rows;
        for (const char *sql : { "SELECT keyword_id, name FROM keywords ORDER BY keyword_id",
                 "SELECT link_id, keyword_id, category_id, display_order FROM keywords_link ORDER BY link_id",
                 "SELECT category_id, name, display_order FROM keywords_category ORDER BY category_id" })
            rows += _project.rows(QString::fromLatin1(sql));
        return rows;
    };
    const QStringList before = snapshot();

    if (fault == QLatin1String("ended")) {
        QVERIFY(
            _project.exec(QStringLiteral("CREATE TRIGGER vx_take_back BEFORE %1 ON %2 FOR EACH ROW WHEN %3 "
                                         "BEGIN SELECT RAISE(ROLLBACK, 'taken back'); END")
                              .arg(event, table, condition)));
    } else if (fault == QLatin1String("refused")) {
        // The trigger raises the given text as its error, which is the reason expected in the box.
        QVERIFY2(_project.refuse(QStringLiteral("vx_refuse"), event, table, condition,
                     QStringLiteral("refused by the test")),
            qPrintable(_project.error()));
    } else {
        // Applies to the project's own session, the one that has to wait. By default MariaDB waits
        // 50 seconds and PostgreSQL without limit, so the test would be slow or never end.
        QVERIFY(_project.exec(_project.isMySql() ? QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")
                                                 : QStringLiteral("SET lock_timeout = '1s'")));
    }

    tKeywordLists lists;
    // Rename, delete and reorder work in the library, where deleting a row removes the keyword as
    // well. The actions on categories show Mine.
    QVERIFY(lists.select(action == QLatin1String("rename") || action == QLatin1String("delete")
                || action == QLatin1String("reorder")
            ? 1
            : mine));
    std::unique_ptr<tHeldTable> held;
    if (fault == QLatin1String("lock")) {
        // Taken only after the list has been loaded, just before the change. The pointer stays
        // empty for the other faults, and if a check returns early its destructor frees the rows.
        held = std::make_unique<tHeldTable>(_project.backend(), table);
        QVERIFY2(held->held(), qPrintable(held->error()));
    }
    tMessageBoxes boxes;
    tDialogAnswers dialogs;
    // Each action has its own label in the warning, so the pattern asks only for the common start.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(")));
    if (action == QLatin1String("rename")) {
        QVERIFY(typeName(lists.detail, lists.row(QStringLiteral("a")), QStringLiteral("renamed")));
    } else if (action == QLatin1String("delete")) {
        lists.detail->clearSelection();
        lists.row(QStringLiteral("a"))->setSelected(true);
        lists.detail->deleteDetail();
    } else if (action == QLatin1String("reorder")) {
        lists.detail->headerClicked(0);
    } else if (action == QLatin1String("reorder categories")) {
        // Other dragged onto Mine, above it.
        vxSourceListViewItem *dragged = lists.source->findCategory(other);
        // The event does not own its mime data, which is why the data is deleted by hand after the
        // call. No mouse drag takes place, so the row it would have started from is set in
        // _dragStartItem on the next line. Moving Other above Mine gives Mine a new order, the
        // update that the condition on its name stops.
        QDropEvent drop(QPointF(), Qt::MoveAction, new vxCategoryDrag(dragged->_info, lists.source),
            Qt::LeftButton, Qt::NoModifier);
        lists.source->_dragStartItem = dragged;
        lists.source->doDragReorder(&drop, lists.source->findCategory(mine));
        delete drop.mimeData();
    } else if (action == QLatin1String("copy category")) {
        dialogs.names << QStringLiteral("Copy");
        lists.source->duplicateCategory(lists.source->findCategory(mine));
    } else {
        lists.source->deleteCategory(lists.source->findCategory(mine));
    }
    // Runs the reloads that the failed change may have posted, so that the lists are compared in
    // their final state.
    QCoreApplication::processEvents();
    if (held)
        held->release();

    // Said once, with why.
    QCOMPARE(boxes.captions(), QStringList { QStringLiteral("Not Stored") });
    // The reason is looked for without regard to case, since the wording comes from the database
    // or its driver.
    QVERIFY2(boxes.requests.first().text.contains(reason, Qt::CaseInsensitive),
        qPrintable(boxes.requests.first().text));
    // Nothing of it stays.
    QCOMPARE(snapshot(), before);
    // The lists show what the project holds.
    QStringList categories;
    // A reorder or delete may have changed the rows before it failed, so the rows themselves are
    // read here, in the order shown, and compared with the stored order.
    for (int i = 0; i < lists.source->topLevelItemCount(); ++i)
        categories << lists.source->categoryItem(i)->_info.name;
    QCOMPARE(categories,
        _project.rows(QStringLiteral("SELECT name FROM keywords_category ORDER BY display_order")));
    verifyCounts(lists);
    lists.detail->finishLoading();
    // Compares with whichever category the detail list shows now, as the action may have changed
    // it, using the order in which the list reads its rows.
    QCOMPARE(lists.names(),
        _project.rows(
            QStringLiteral("SELECT k.name FROM keywords_link l, keywords k WHERE l.keyword_id=k.keyword_id "
                           "AND l.category_id=? ORDER BY l.display_order, l.link_id"),
            { lists.detail->shownCategoryId() }));
}

// Provides main() with an application object and runs the class. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_vxWebsiteLists)
#include "tst_vxwebsitelists.moc"
