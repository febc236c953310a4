// Rows moving in and out of the lists: drags within the detail list and onto
// categories, category reordering, dropped and imported text files, the
// clipboard; drops from elsewhere are refused.
#include <sys/stat.h>

#include <memory>

#include <QClipboard>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "twsfixture.h"
#include "vxcategorydrag.h"
#include "vxdetaillinkdrag.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxlistkeys.h"
#include "vxsettings.h"
#include "vxurllistview.h"
#include "vxurlsourcelistview.h"

namespace {

using tKeywordLists = tListPair<vxKeywordSourceListView, vxKeywordListView>;

// Delivers a drag that enters the list's viewport at point, moves there and drops.
bool dropOn(QAbstractItemView *list, const QPoint &point, QMimeData *data)
{
    // Item views take drags on their viewport, and centre() and below() give points in viewport
    // coordinates, so the events go there and not to the list. The enter event has to come first,
    // as in a real drag: QApplication passes the move and the drop on to the widget that accepted
    // the enter.
    QWidget *viewport = list->viewport();
    QDragEnterEvent enter(point, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    // The answer to the move is kept before the drop is sent, and the drop is sent whatever that
    // answer was. The result is true only if both events end up accepted, so a list that refuses
    // the move but takes the drop still counts as refusing.
    const bool accepted = move.isAccepted();
    QDropEvent drop(QPointF(point), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return accepted && drop.isAccepted();
}

// This overload owns the data and frees it when the drop is done. The one above leaves its raw
// pointer with the caller, which is why the tests delete their drags themselves after each drop.
bool dropOn(QAbstractItemView *list, const QPoint &point, std::unique_ptr<QMimeData> data)
{
    return dropOn(list, point, data.get());
}

// visualItemRect() is in viewport coordinates, as dropOn() needs them. The row has to belong to
// this list and be shown, since a hidden row has an empty rectangle whose centre hits nothing
// useful.
QPoint centre(QTreeWidget *list, QTreeWidgetItem *row)
{
    return list->visualItemRect(row).center();
}

// Five pixels above the lower edge of the viewport. That is empty space only while the rows do not
// fill the list, so this fits the short lists used here and not a list such as the one in
// tenThousandLines().
QPoint below(QTreeWidget *list)
{
    return QPoint(10, list->viewport()->height() - 5);
}

std::unique_ptr<QMimeData> files(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly on its own truncates the file, so a test may write the same path again with
    // shorter text and get only the new lines. A short write counts as a failure, and the
    // destructor closes the file before the caller imports it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A macro and not a function because QFETCH declares its variable in the test function itself. A
// test that uses it needs a _data function with a QString column named backend.
#define OPEN_BACKEND()                                                                                       \
    QFETCH(QString, backend);                                                                                \
    TWS_OPEN(_project, backend, _folder.path())

// Apart from categoryDragFormat(), which needs no database, each test opens _project at its start,
// either on SQLite directly or through OPEN_BACKEND() on the backend of its data row. The checks
// then compare three views of the same state: the rows in the detail list, the counts in the
// category list and the tables read with stored() and orders().
class tst_vxListTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void dragRowsWithinList();
    void dropRowsOnCategories();
    void reorderCategories();
    void categoryDragFormat_data();
    void categoryDragFormat();
    void importFiles_data();
    void importFiles();
    void dropFilesOnCategories();
    void importThroughDialog();
    void tenThousandLines();
    void importInBatches_data();
    void importInBatches();
    void copyAndPaste_data();
    void copyAndPaste();

private:
    // Reads the names of a category from the tables in display order, past the widgets. Comparing
    // the result with lists.names() shows that what the user sees and what is stored agree, in
    // content and in order.
    QStringList stored(int categoryId)
    {
        return _project.rows(
            QStringLiteral("SELECT k.name FROM keywords_link l, keywords k WHERE "
                           "l.keyword_id=k.keyword_id AND l.category_id=? ORDER BY l.display_order"),
            { categoryId });
    }
    // The numbers come back as text, as rows() returns strings, so expected values are written as
    // strings too. The sort is done by the database on the column itself, so 10 follows 9 and not
    // 1.
    QStringList orders(int categoryId)
    {
        return _project.rows(
            QStringLiteral(
                "SELECT display_order FROM keywords_link WHERE category_id=? ORDER BY display_order"),
            { categoryId });
    }

    // Holds the project and the text files of all tests, so a file made by one data row is still
    // there for the next. Members are destroyed in reverse order, so the folder is removed after
    // _project is gone.
    QTemporaryDir _folder;
    tRkProject _project;
};

void tst_vxListTransfers::initTestCase()
{
    QVERIFY(_folder.isValid());
    QVERIFY(tRkProject::prepareFolders());
}

// Qt Test calls this after each test function and each data row, also when a check has failed and
// returned early, so a failed test does not leave its project open for the next.
void tst_vxListTransfers::cleanup()
{
    _project.close();
}

void tst_vxListTransfers::dragRowsWithinList()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    // The five keywords get the orders 10, 20, 30, 40 and 50. Finding 1 to 5 after the move shows
    // that a drop numbers the whole category afresh and does not squeeze the moved rows into the
    // gap between 10 and 20.
    const QStringList names { "a", "b", "c", "d", "e" };
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(_project.addKeyword(names.at(i), 1, 10 * (i + 1)));
    tKeywordLists lists;
    QVERIFY(lists.select(1));

    // Two rows dragged onto a third land right before it, in their order.
    auto *drag = new vxDetailLinkDrag({ lists.row("d"), lists.row("e") }, lists.detail);
    QVERIFY(dropOn(lists.detail, centre(lists.detail, lists.row("b")), drag));
    delete drag;
    QCOMPARE(lists.names(), QStringList({ "a", "d", "e", "b", "c" }));
    QCOMPARE(stored(1), lists.names());
    QCOMPARE(orders(1), QStringList({ "1", "2", "3", "4", "5" }));
    // The first of the moved rows is current after the drop, not the row they were dropped on.
    QCOMPARE(lists.detail->currentItem()->text(0), QStringLiteral("d"));

    // Rows over empty space are refused.
    drag = new vxDetailLinkDrag({ lists.row("a") }, lists.detail);
    QVERIFY(!dropOn(lists.detail, below(lists.detail), drag));
    delete drag;

    // Rows of another list, and the format made by something else, move nothing.
    vxUrlListView domains;
    auto *foreignRow = new vxDetailListViewItem(QStringLiteral("x.com"), QString(), lists.row("a")->_linkId,
        lists.row("a")->_detailId, 1, false, 1, false);
    // The foreign row carries the link and detail ids of "a", so going by the ids alone it would
    // name a row of this category. The refusal has to come from the list the drag started in.
    domains.addTopLevelItem(foreignRow);
    drag = new vxDetailLinkDrag({ foreignRow }, &domains);
    QVERIFY(!dropOn(lists.detail, centre(lists.detail, lists.row("b")), drag));
    delete drag;
    auto *bytes = new QMimeData;
    bytes->setData(QString::fromLatin1(vxDetailLinkDrag::mimeType),
        vxDetailLinkDrag::encode({ { lists.row("a")->_linkId, lists.row("a")->_detailId } }));
    // These bytes are a correct encoding of row "a" under the right format name. What differs is
    // the object, a plain QMimeData instead of a vxDetailLinkDrag, and that alone must be enough
    // to refuse it.
    QVERIFY(!dropOn(lists.detail, centre(lists.detail, lists.row("b")), bytes));
    delete bytes;
    QCOMPARE(lists.names(), QStringList({ "a", "d", "e", "b", "c" }));
    QCOMPARE(stored(1), lists.names());

    // Data too short for its count is not read.
    QList<vxDetailLinkDrag::Row> rows;
    vxDetailLinkDrag valid({ lists.row("a") }, lists.detail);
    QVERIFY(vxDetailLinkDrag::decode(&valid, rows));
    QCOMPARE(rows.size(), 1);
    // The same object was decoded successfully just before, so once a single byte is cut off the
    // failure can only come from the missing byte.
    QByteArray truncated = valid.data(QString::fromLatin1(vxDetailLinkDrag::mimeType));
    truncated.chop(1);
    valid.setData(QString::fromLatin1(vxDetailLinkDrag::mimeType), truncated);
    rows.clear();
    QVERIFY(!vxDetailLinkDrag::decode(&valid, rows));
}

void tst_vxListTransfers::dropRowsOnCategories()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    const int target = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Target"), 2);
    const int fixed = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fixed"), 3);
    QVERIFY(_project.exec(
        QStringLiteral("UPDATE keywords_category SET display_fixed=1 WHERE category_id=?"), { fixed }));
    for (const char *name : { "one", "two", "three" })
        QVERIFY(_project.addKeyword(QString::fromLatin1(name), 1, 1));
    // Target already holds "two" at order 1 before the drag. Of the three rows dropped on it only
    // "one" and "three" need a link, which gives the two signals counted below, and they go in
    // behind "two" in the order of the dragged rows.
    QVERIFY(_project.exec(
        QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order) SELECT "
                       "keyword_id, ?, 1 FROM keywords WHERE name='two'"),
        { target }));
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    // Every row of the library, selected (a drop reloads the list).
    const auto all = [&lists] {
        // Selecting anew at each call matters because the row pointers of an earlier call belong
        // to the list as it was before the reload.
        lists.detail->selectAllAction();
        return lists.detail->selectedDetails();
    };

    // Three rows on a category that holds one of them: two links.
    QSignalSpy linked(lists.source, &vxSourceListView::insertDetailLink);
    auto *drag = new vxDetailLinkDrag(all(), lists.detail);
    QVERIFY(dropOn(lists.source, centre(lists.source, lists.source->findCategory(target)), drag));
    delete drag;
    QCOMPARE(linked.count(), 2);
    QCOMPARE(lists.shownCount(target), 3);
    QCOMPARE(stored(target), QStringList({ "two", "one", "three" }));
    // The category the drag came from is current again.
    QCOMPARE(lists.source->currentCategory()->id(), 1);
    QCOMPARE(lists.detail->shownCategoryId(), 1);

    // A display-fixed category takes nothing.
    drag = new vxDetailLinkDrag(all(), lists.detail);
    QVERIFY(!dropOn(lists.source, centre(lists.source, lists.source->findCategory(fixed)), drag));
    delete drag;
    QCOMPARE(stored(fixed), QStringList());

    // Rows of a domain list name urls, not keywords: nothing is linked.
    vxUrlListView domains;
    auto *foreignRow = new vxDetailListViewItem(
        QStringLiteral("x.com"), QString(), 1, all().first()->_detailId, 1, false, 1, false);
    domains.addTopLevelItem(foreignRow);
    // Target is emptied first. It held all three keywords, so a drop that did link the foreign
    // row's id would have added nothing and gone unnoticed. The foreign row uses the id of a real
    // keyword for the same reason.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM keywords_link WHERE category_id=?"), { target }));
    drag = new vxDetailLinkDrag({ foreignRow }, &domains);
    QVERIFY(!dropOn(lists.source, centre(lists.source, lists.source->findCategory(target)), drag));
    QVERIFY(!dropOn(lists.source, below(lists.source), drag));
    delete drag;
    QCOMPARE(linked.count(), 2);
    QCOMPARE(stored(target), QStringList());

    // Below the last category: a new category of the rows; cancelling the name links nothing.
    tDialogAnswers dialogs;
    const int categories = lists.source->topLevelItemCount();
    drag = new vxDetailLinkDrag(all(), lists.detail);
    // No name is queued in dialogs.names, so the New Category dialog is cancelled. Whether the
    // drop counts as accepted is left open here; what matters is that the dialog came up and the
    // number of categories stayed the same.
    dropOn(lists.source, below(lists.source), drag);
    delete drag;
    QCOMPARE(dialogs.seen, QStringList { QStringLiteral("New Category") });
    QCOMPARE(lists.source->topLevelItemCount(), categories);
    dialogs.names << QStringLiteral("Dropped");
    drag = new vxDetailLinkDrag(all(), lists.detail);
    QVERIFY(dropOn(lists.source, below(lists.source), drag));
    delete drag;
    const int dropped
        = _project.scalar(QStringLiteral("SELECT category_id FROM keywords_category WHERE name='Dropped'"))
              .toInt();
    // The new category starts empty, so all three rows are linked and keep the order of the
    // library, unlike in Target, where "two" was there before the others.
    QCOMPARE(stored(dropped), QStringList({ "one", "two", "three" }));
    QCOMPARE(lists.shownCount(dropped), 3);
}

void tst_vxListTransfers::reorderCategories()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    // The library (fixed, order 1) stays on top; five movable categories follow.
    QVERIFY(
        _project.exec(QStringLiteral("UPDATE keywords_category SET display_order=10 WHERE category_id=1")));
    // c1 to c5 get the orders 20 to 24. These lie apart from the 11 to 15 expected after the move,
    // so the check on the table can tell renumbered categories from untouched ones. ids holds
    // their keys by position: ids.at(0) is c1.
    QList<int> ids;
    for (int i = 0; i < 5; ++i)
        ids << _project.addCategory(
            QStringLiteral("keywords_category"), QStringLiteral("c%1").arg(i + 1), 20 + i);
    tKeywordLists lists;
    const auto names = [&lists] {
        QStringList result;
        for (int i = 0; i < lists.source->topLevelItemCount(); ++i)
            result << lists.source->categoryItem(i)->_info.name;
        return result;
    };
    // Drags the category with the key from onto the one with the key onto and tells whether the
    // drop was taken. The dragged row is made current first, as pressing the mouse on it would do.
    const auto drag = [&lists](int from, int onto) {
        vxSourceListViewItem *row = lists.source->findCategory(from);
        lists.source->setCurrentItem(row);
        auto *data = new vxCategoryDrag(row->_info, lists.source);
        const bool accepted
            = dropOn(lists.source, centre(lists.source, lists.source->findCategory(onto)), data);
        delete data;
        return accepted;
    };

    // The fourth on the second: first, fourth, second, third, fifth, numbered on from the fixed 10.
    QVERIFY(drag(ids.at(3), ids.at(1)));
    QCOMPARE(names(), QStringList({ "Library", "c1", "c4", "c2", "c3", "c5" }));
    QCOMPARE(_project.rows(
                 QStringLiteral("SELECT name, display_order FROM keywords_category ORDER BY display_order")),
        QStringList({ "Library|10", "c1|11", "c4|12", "c2|13", "c3|14", "c5|15" }));
    // The moved category, c4, is still the current one after the list has been put in its new
    // order.
    QCOMPARE(lists.source->currentCategory()->id(), ids.at(3));

    // On itself, onto the fixed library, and a drag of another list: nothing.
    QVERIFY(drag(ids.at(0), ids.at(0)));
    // A drop on the row itself, checked above, is accepted although it changes nothing, while the
    // library refuses. Callers that need to know whether something moved cannot go by the accepted
    // flag.
    QVERIFY(!drag(ids.at(2), 1));
    vxKeywordSourceListView other;
    // The data describes c5, which does exist in this list, but names the other list as its
    // source. c5 is also made current, so apart from the source the drop looks like a regular move
    // and has to be refused for the source alone.
    auto *foreign = new vxCategoryDrag(lists.source->findCategory(ids.at(4))->_info, &other);
    lists.source->setCurrentItem(lists.source->findCategory(ids.at(4)));
    QVERIFY(!dropOn(lists.source, centre(lists.source, lists.source->findCategory(ids.at(0))), foreign));
    delete foreign;
    QCOMPARE(names(), QStringList({ "Library", "c1", "c4", "c2", "c3", "c5" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT name FROM keywords_category ORDER BY display_order")), names());
}

void tst_vxListTransfers::categoryDragFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // The fields are parted by single blanks: the id, the name, four flags as 1 or 0, the display
    // order and the count. Blanks inside the name would break that, so they are written as
    // underscores, and an underscore of the name itself as &#095;. "my best _x" thus becomes
    // my_best_&#095;x, and decoding can tell the two apart.
    QTest::newRow("blanks and underscores") << "my best _x" << QByteArray("7 my_best_&#095;x 1 0 1 0 12 3");
    QTest::newRow("plain") << "plain" << QByteArray("7 plain 1 0 1 0 12 3");
    // An empty name leaves two blanks in a row. The decoder has to keep the empty field between
    // them, or seven fields would remain and the data would be refused.
    QTest::newRow("empty") << "" << QByteArray("7  1 0 1 0 12 3");
    QTest::newRow("latin-1") << QString::fromUtf8("caf\u00e9 & co")
                             << QByteArray("7 caf\xe9_&_co 1 0 1 0 12 3");
}

void tst_vxListTransfers::categoryDragFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    vxCategoryInfo info;
    info.id = 7;
    info.name = name;
    info.noDelete = true;
    info.isSmart = true;
    info.displayOrder = 12;
    info.count = 3;
    QCOMPARE(vxCategoryDrag::encode(info), data);
    // The null source shows that neither encoding nor decoding needs the list the category came
    // from. reorderCategories() covers what a list does with the source.
    vxCategoryDrag drag(info, nullptr);
    QCOMPARE(drag.formats(), QStringList { QStringLiteral("application/x-rec-category") });
    vxCategoryInfo read;
    QVERIFY(vxCategoryDrag::decode(&drag, read));
    QCOMPARE(read.name, name);
    QCOMPARE(read.id, 7);
    // The two flags set above come back set and the two left alone come back clear, so flags that
    // changed places on the way would show.
    QVERIFY(read.noDelete && read.isSmart && !read.isLibrary && !read.displayFixed);
    QCOMPARE(read.displayOrder, 12);
    QCOMPARE(read.count, 3);

    // Anything but eight fields of the right kinds is refused.
    for (const QByteArray &bad : { QByteArray("7 name 1 0 1 0 12"), QByteArray("7 name 1 0 1 0 12 3 9"),
             QByteArray("x name 1 0 1 0 12 3"), QByteArray("7 name 1 0 yes 0 12 3"), QByteArray() })
        QVERIFY2(!vxCategoryDrag::decode(bad, read), bad.constData());
    // The cast picks the overload. decode() also takes a QByteArray, and a bare nullptr could
    // stand for either.
    QVERIFY(!vxCategoryDrag::decode(static_cast<const QMimeData *>(nullptr), read));
}

void tst_vxListTransfers::importFiles_data()
{
    QTest::addColumn<QString>("backend");
    // One run of importFiles() for each backend. The row has the name of the backend, so a single
    // one can be run as importFiles:sqlite.
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

void tst_vxListTransfers::importFiles()
{
    OPEN_BACKEND();
    QVERIFY(_project.addKeyword(QStringLiteral("known"), 1, 1));
    const QString utf8 = _folder.filePath(QStringLiteral("utf8.txt"));
    const QString latin1 = _folder.filePath(QStringLiteral("latin1.txt"));
    // CRLF, a byte order mark, blanks around and between words, empty lines,
    // a duplicate of the first line, a name already known, and the keyword
    // with quotes and a backslash.
    QVERIFY(writeFile(utf8,
        QByteArray("\xEF\xBB\xBF  two   words  \r\n\r\n   \r\ntwo words\r\nknown\r\n")
            + QByteArray("O'Brien's \"best\" \\ shop\r\nna\xC3\xAFve\r\n")));
    // LF, Latin-1.
    QVERIFY(writeFile(latin1, QByteArray("caf\xE9\n\nlast line")));
    // Neither a FIFO (it would block for good) nor a file above the limit
    // (sparse) is read; the large one is named in a message.
    const QString fifo = _folder.filePath(QStringLiteral("fifo.txt"));
    // _folder is shared by the data rows, so from the second backend on the FIFO is already there
    // and mkfifo() would fail. The check for it keeps the later rows from stopping here.
    QVERIFY(QFileInfo::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString large = _folder.filePath(QStringLiteral("large.txt"));
    QVERIFY(writeFile(large, QByteArray("too\nlarge\n")));
    // One byte above the limit, so the test sits right at the border. The file still starts with
    // two good lines; if it were read after all, "too" and "large" would turn up among the names.
    QVERIFY(QFile::resize(large, vxDetailListView::maxImportFileSize + 1));

    tKeywordLists lists;
    QVERIFY(lists.select(1));
    QSignalSpy messages(lists.detail, &vxDetailListView::message);
    // Five new names. The first file gives "two words", the one with quotes and the one with the
    // diaeresis: its empty and blank lines, the second "two words" and "known" add nothing. The
    // Latin-1 file gives two more, the last of them without a line end. The missing file adds
    // nothing and does not stop the import.
    QCOMPARE(lists.detail->importFiles(
                 { utf8, fifo, latin1, large, _folder.filePath(QStringLiteral("missing.txt")) }, 1),
        5);
    // One message for five paths: the FIFO and the missing file are passed over without one.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("The file large.txt is too large to import."));
    const QStringList expected { "known", "two words", "O'Brien's \"best\" \\ shop",
        QString::fromUtf8("na\u00efve"), QString::fromUtf8("caf\u00e9"), "last line" };
    QCOMPARE(lists.names(), expected);
    QCOMPARE(stored(1), expected);
    QCOMPARE(lists.shownCount(1), 6);
}

void tst_vxListTransfers::dropFilesOnCategories()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    const int smart
        = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Smart"), 3, true);
    const QString file = _folder.filePath(QStringLiteral("drop.txt"));
    QVERIFY(writeFile(file, "alpha\nbeta\n"));
    tKeywordLists lists;
    QVERIFY(lists.select(mine));

    // On the detail list: into the category it shows.
    QVERIFY(dropOn(lists.detail, below(lists.detail), files({ file })));
    // Files are accepted over empty space, where dragRowsWithinList() sees rows refused: they are
    // added to the category and need no row to be placed before.
    QCOMPARE(lists.names(), QStringList({ "alpha", "beta" }));
    QCOMPARE(stored(mine), lists.names());
    QCOMPARE(lists.shownCount(mine), 2);
    // A keyword added to a category counts in the library as well.
    QCOMPARE(lists.shownCount(1), 2);

    // Not while a smart category is shown.
    QVERIFY(lists.select(smart));
    QVERIFY(!dropOn(lists.detail, below(lists.detail), files({ file })));

    // On a category row: into that category.
    QVERIFY(writeFile(file, "gamma\n"));
    QVERIFY(dropOn(lists.source, centre(lists.source, lists.source->findCategory(mine)), files({ file })));
    // The smart category was still shown when the file was dropped on the row of Mine. That
    // lists.names() matches below shows that the drop also brings Mine back into the detail list.
    QCOMPARE(stored(mine), QStringList({ "alpha", "beta", "gamma" }));
    QCOMPARE(lists.names(), stored(mine));

    // Below the last category: into a new one, which becomes current.
    tDialogAnswers dialogs;
    dialogs.names << QStringLiteral("From file");
    QVERIFY(writeFile(file, "delta\nalpha\n"));
    QVERIFY(dropOn(lists.source, below(lists.source), files({ file })));
    const int created
        = _project.scalar(QStringLiteral("SELECT category_id FROM keywords_category WHERE name='From file'"))
              .toInt();
    // The file also names "alpha", which the project holds already. An import adds new keywords
    // and does not link known ones, so the new category gets "delta" alone, and the library ends
    // at four: alpha, beta, gamma and delta.
    QCOMPARE(stored(created), QStringList { "delta" });
    QCOMPARE(lists.source->currentCategory()->id(), created);
    // The new category has only just become current and its rows may still be loading, so this has
    // to come before the names are read.
    lists.detail->finishLoading();
    QCOMPARE(lists.names(), QStringList { "delta" });
    QCOMPARE(lists.shownCount(created), 1);
    QCOMPARE(lists.shownCount(1), 4);
}

void tst_vxListTransfers::importThroughDialog()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    // The setting outlives the test run. With a folder still stored the dialog would start there
    // and not in the documents folder that is checked below.
    vxSettings().remove(vxListKeys::importFolder.path()); // left by an earlier run
    QTemporaryDir chosen;
    const QString file = chosen.filePath(QStringLiteral("words.txt"));
    QVERIFY(writeFile(file, "first\nsecond\n"));
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    tDialogAnswers dialogs;
    QString startFolder;
    dialogs.handler = [&](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            // Read before selectFile(), which takes the dialog to the folder of the chosen file.
            // The other way round the check would see that folder and not the one the dialog
            // opened in.
            startFolder = files->directory().absolutePath();
            files->selectFile(file);
            // accept() is protected in QFileDialog, so it is called by name through the meta
            // object.
            QMetaObject::invokeMethod(files, "accept");
        }
    };
    lists.detail->importDetails();
    QCOMPARE(dialogs.seen, QStringList { QStringLiteral("Import") });
    QCOMPARE(startFolder,
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    QCOMPARE(lists.names(), QStringList({ "first", "second" }));
    // The folder of the file is where the next import starts.
    QCOMPARE(vxListKeys::importFolder.value(), QFileInfo(file).absolutePath());
}

void tst_vxListTransfers::tenThousandLines()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    QByteArray text;
    // Even lines end in LF and odd ones in CR LF, so one file mixes both. The last line, 9999, is
    // odd: its text is compared further down and would show a CR left behind. The line end after
    // it must not count as a further, empty name.
    for (int i = 0; i < 10000; ++i)
        text += "keyword number " + QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
    const QString file = _folder.filePath(QStringLiteral("many.txt"));
    QVERIFY(writeFile(file, text));
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    QCOMPARE(lists.detail->importFiles({ file }, 1), 10000);
    QCOMPARE(lists.detail->topLevelItemCount(), 10000);
    QCOMPARE(lists.shownCount(1), 10000);
    // The project holds no links but those of this import, so ten thousand different orders mean
    // that no order was given out twice.
    QCOMPARE(
        _project.scalar(QStringLiteral("SELECT COUNT(DISTINCT display_order) FROM keywords_link")).toInt(),
        10000);
    QCOMPARE(lists.detail->topLevelItem(9999)->text(0), QStringLiteral("keyword number 9999"));
    // The same file again adds nothing.
    QCOMPARE(lists.detail->importFiles({ file }, 1), 0);
}

void tst_vxListTransfers::importInBatches_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// An import of several batches into a category: names the project holds
// already, repeats and a name the project refuses (in the second batch) are
// left out, every other name is added, with the display orders one name
// after the other would get, in the category and in the library.
void tst_vxListTransfers::importInBatches()
{
    OPEN_BACKEND();
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    QVERIFY(mine > 0);
    QVERIFY(_project.addKeyword(QStringLiteral("known"), 1, 1));
    // Added to Mine, this keyword is in the library too, which is why the library is expected to
    // start with "known" and "also known" and Mine with "also known" only.
    QVERIFY(_project.addKeyword(QStringLiteral("also known"), mine, 1));
    // The pattern ends in % so that it also covers the further names the add tries once the first
    // has been refused. With an exact match the second try would get through.
    QVERIFY(_project.refuse(QStringLiteral("vx_no_refused"), QStringLiteral("INSERT"),
        QStringLiteral("keywords"), QStringLiteral("NEW.name LIKE 'refused%'")));
    QStringList lines;
    QStringList expected;
    for (int i = 0; i < 450; ++i) {
        QString line = QStringLiteral("word %1").arg(i);
        if (i == 3)
            line = QStringLiteral("known");
        else if (i == 260)
            line = QStringLiteral("refused name");
        else if (i == 300)
            line = QStringLiteral("word 10"); // a repeat
        lines << line;
        if (i != 3 && i != 260 && i != 300)
            expected << line;
    }
    const QString file = _folder.filePath(QStringLiteral("batches.txt"));
    QVERIFY(writeFile(file, lines.join(QLatin1Char('\n')).toUtf8()));

    // Read before the import, as the starting point for the orders that the new library links are
    // given.
    const int libraryOrder
        = _project.scalar(QStringLiteral("SELECT MAX(display_order) FROM keywords_link WHERE category_id=1"))
              .toInt();
    tKeywordLists lists;
    QVERIFY(lists.select(mine));
    // The refused name is tried under ten names, as a single add tries it.
    for (int i = 0; i < 10; ++i)
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^SQLError\\(vxDetailListView::insertDetail_a\\)")));
    QSignalSpy added(lists.detail, &vxDetailListView::detailAdded);
    QCOMPARE(lists.detail->importFiles({ file }, mine), expected.size());
    // Two signals a name, 894 in all for 447 names, as each name joins both Mine and the library.
    QCOMPARE(added.count(), 2 * expected.size());
    QCOMPARE(lists.names(), QStringList { QStringLiteral("also known") } + expected);
    QCOMPARE(stored(mine), QStringList { QStringLiteral("also known") } + expected);
    QCOMPARE(stored(1), QStringList({ "known", "also known" }) + expected);
    // The orders follow on from those held, without gaps, in both categories.
    for (int category : { mine, 1 }) {
        // The links from before the import are skipped: two in the library, one in Mine. What is
        // left has to count up by one from the highest earlier order, which is 1 in Mine, so its
        // new links run from 2 to 448.
        const QStringList got = orders(category).mid(category == 1 ? 2 : 1);
        const int first = (category == 1 ? libraryOrder : 1) + 1;
        QStringList want;
        for (int i = 0; i < expected.size(); ++i)
            want << QString::number(first + i);
        QCOMPARE(got, want);
    }
    QCOMPARE(lists.shownCount(mine), expected.size() + 1);
    QCOMPARE(lists.shownCount(1), expected.size() + 2);
    // Each shown row carries its stored keys.
    for (int i = 1; i < lists.detail->topLevelItemCount(); i += 97) {
        // Samples the rows 1, 98, 195, 292 and 389 of 448, so rows from before and after the
        // refused name and the repeat are covered. Row 0 is "also known", which was not imported.
        // An id assigned to the wrong row after a gap would show up as a different name.
        vxDetailListViewItem *row = lists.detail->detailItem(i);
        QCOMPARE(_project
                     .rows(QStringLiteral("SELECT k.name, l.category_id, l.display_order FROM keywords k, "
                                          "keywords_link l WHERE k.keyword_id=l.keyword_id AND l.link_id=?"),
                         { row->_linkId })
                     .value(0),
            QStringLiteral("%1|%2|%3").arg(row->text(0)).arg(mine).arg(row->_displayOrder));
        QCOMPARE(
            _project
                .scalar(QStringLiteral("SELECT name FROM keywords WHERE keyword_id=?"), { row->_detailId })
                .toString(),
            row->text(0));
    }
    // The same file again adds nothing.
    QCOMPARE(lists.detail->importFiles({ file }, mine), 0);
}

void tst_vxListTransfers::copyAndPaste_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

void tst_vxListTransfers::copyAndPaste()
{
    OPEN_BACKEND();
    const int mine = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Mine"), 2);
    for (const char *name : { "a", "b", "c", "d" })
        QVERIFY(_project.addKeyword(QString::fromLatin1(name), mine, 1));
    tKeywordLists lists;
    QVERIFY(lists.select(mine));
    for (const char *name : { "d", "b", "a" })
        lists.row(name)->setSelected(true);
    lists.detail->copyAction();
    // The rows were selected as d, b, a but are copied in the order of the list. CR LF stands
    // between the names and not after the last.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\r\nb\r\nd"));

    // CR LF, a lone CR, blanks, an empty line and names already there.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("  new  one \r\n\r\nO'Brien's \"best\" \\ shop\r\na\r\n"));
    lists.detail->pasteAction();
    // The first paste added "new one" and the name with quotes and passed over "a". Here a lone CR
    // parts the names, and "new one" is known by now, so two more come in: four at the start and
    // two from each paste make the eight counted below.
    QGuiApplication::clipboard()->setText(QStringLiteral("cr one\rcr two\rnew one"));
    lists.detail->pasteAction();
    const QStringList expected { "a", "b", "c", "d", "new one", "O'Brien's \"best\" \\ shop", "cr one",
        "cr two" };
    QCOMPARE(lists.names(), expected);
    QCOMPARE(stored(mine), expected);
    QCOMPARE(lists.shownCount(mine), 8);
    QCOMPARE(lists.shownCount(1), 8);

    // Nothing is copied: the clipboard is emptied.
    lists.detail->clearSelection();
    lists.detail->copyAction();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

QTEST_MAIN(tst_vxListTransfers)
#include "tst_vxlisttransfers.moc"
