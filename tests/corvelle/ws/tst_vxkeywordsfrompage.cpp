// Keywords from a web page: the meta keywords and the title of a page, read
// from pages of a local test server; error pages and pages that never come add
// nothing, and the wait for them is bounded.
#include <QElapsedTimer>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>

#include "cvtesthttpserver.h"
#include "twsfixture.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"

namespace {

using tKeywordLists = tListPair<vxKeywordSourceListView, vxKeywordListView>;

} // namespace

// The parsing tests call the static functions metaKeywords() and pageTitle() on literal pages. The
// server tests run the whole path: address dialog, download, parsing, and storing in the project
// and the list.
class tst_vxKeywordsFromPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void metaKeywords_data();
    void metaKeywords();
    void pageTitle_data();
    void pageTitle();
    void fromServer_data();
    void fromServer();
    void pageThatNeverComes();

private:
    QTemporaryDir _folder;
    // A member, not a local, so that cleanup() can close it when a failed check leaves the test
    // early.
    tRkProject _project;
    // One server serves all tests, so its routes and request count carry over until they are
    // cleared.
    cvTestHttpServer _server;
};

void tst_vxKeywordsFromPage::initTestCase()
{
    QVERIFY(_folder.isValid());
    QVERIFY(tRkProject::prepareFolders());
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
}

// Qt Test runs this after every test function and data row, including the parsing rows that open
// no project.
void tst_vxKeywordsFromPage::cleanup()
{
    _project.close();
}

void tst_vxKeywordsFromPage::metaKeywords_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("keywords");
    // With a comma in the content, commas are the only separators, and the blanks around an entry
    // are kept at this stage.
    QTest::newRow("commas")
        << "<html><head><meta name=\"keywords\" content=\"red shoes, blue socks ,hats\"></head>"
        << QStringList { "red shoes", " blue socks ", "hats" };
    // Without a comma, blanks separate the keywords, and the double blank must not produce an
    // empty one. Upper case, single quotes and unquoted values are accepted too.
    QTest::newRow("blanks") << "<head><META NAME=keywords CONTENT='one two  three'>"
                            << QStringList { "one", "two", "three" };
    QTest::newRow("non-breaking spaces")
        << QString::fromUtf8("<head><meta name=keywords content=\"one\u00a0two\">")
        << QStringList { "one", "two" };
    QTest::newRow("content first, http-equiv, blanks around =")
        << "<head><meta content=\"a,b\" http-equiv = \"Keywords\"></head>" << QStringList { "a", "b" };
    QTest::newRow("entities") << "<head><meta name=keywords content=\"Tom &amp; Jerry,caf&eacute;,&#8364;5\">"
                              << QStringList { "Tom & Jerry", QString::fromUtf8("caf\u00e9"),
                                     QString::fromUtf8("\u20ac5") };
    // A tag after the end of the head does not count, so the caller's list keeps its old content.
    QTest::newRow("after the head") << "<head><title>x</title></head><meta name=keywords content=\"late\">"
                                    << QStringList { "kept" };
    QTest::newRow("after body") << "<body><meta name=keywords content=\"late\">" << QStringList { "kept" };
    QTest::newRow("only the first tag")
        << "<head><meta name=keywords content=\"first\"><meta name=keywords content=\"second\">"
        << QStringList { "first" };
    // The value has to end at its own closing quote. A search running on to the last quote would
    // swallow the second tag.
    QTest::newRow("quotes after the tag")
        << "<head><meta name=keywords content=\"a,b\"><meta name='x' content='y'></head>"
        << QStringList { "a", "b" };
    QTest::newRow("no keywords") << "<html><head><meta name=description content=\"d\"></head>"
                                 << QStringList { "kept" };
    QTest::newRow("empty page") << "" << QStringList { "kept" };
}

void tst_vxKeywordsFromPage::metaKeywords()
{
    QFETCH(QString, page);
    QFETCH(QStringList, keywords);
    // The starting entry shows what happens to the caller's list: keywords found replace it, and a
    // page without keywords leaves it alone.
    QStringList found { QStringLiteral("kept") };
    vxDetailListView::metaKeywords(page, found);
    QCOMPARE(found, keywords);
}

void tst_vxKeywordsFromPage::pageTitle_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "<html><head><title>Best Shoes</title></head>"
                           << "Best Shoes";
    // Blanks inside the tag and mixed case are allowed, and entities are decoded: &#39; becomes an
    // apostrophe.
    QTest::newRow("case and blanks") << "<HEAD>< TITLE >Tom &amp; Jerry&#39;s</Title></head>"
                                     << "Tom & Jerry's";
    // The closing tag must be searched for after the opening one, or the stray one in front would
    // hide the title.
    QTest::newRow("closing before opening") << "</title><title>Real</title>"
                                            << "Real";
    QTest::newRow("in the body") << "<head></head><body><title>Late</title>" << QString();
    QTest::newRow("none") << "<html><head></head>" << QString();
    QTest::newRow("empty page") << "" << QString();
}

void tst_vxKeywordsFromPage::pageTitle()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    QCOMPARE(vxDetailListView::pageTitle(page), title);
}

void tst_vxKeywordsFromPage::fromServer_data()
{
    QTest::addColumn<bool>("title");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("added");
    // The page names "known" too, which the project already has, so fromServer() leaves it out of
    // the additions.
    QTest::newRow("meta keywords with entities")
        << false << QByteArray("/shop") << QStringList { "Tom & Jerry", "known", "caf\u00e9" };
    // A title of several words is stored as one keyword inside double quotes; the quotes and the
    // backslash within it are kept as they are.
    QTest::newRow("title with entities")
        << true << QByteArray("/shop") << QStringList { "\"O'Brien's \"best\" \\ shop\"" };
    QTest::newRow("page without keywords") << false << QByteArray("/plain") << QStringList();
    QTest::newRow("page without title") << true << QByteArray("/plain") << QStringList();
    // The 404 page has a title of its own, which must not become a keyword.
    QTest::newRow("error page") << true << QByteArray("/missing") << QStringList();
    // The title on the page is " known ", so it matches the stored keyword only when the outer
    // blanks are ignored.
    QTest::newRow("known title") << true << QByteArray("/known") << QStringList();
}

void tst_vxKeywordsFromPage::fromServer()
{
    QFETCH(bool, title);
    QFETCH(QByteArray, path);
    QFETCH(QStringList, added);
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    QVERIFY(_project.addKeyword(QStringLiteral("known"), 1, 1));
    // Routes of an earlier row or test would otherwise still be served.
    _server.clearRoutes();
    _server.route("/shop",
        cvTestHttpServer::Reply::html(
            "<html><head><title>O&#39;Brien&#39;s &quot;best&quot; \\ shop</title>"
            "<meta name=\"keywords\" content=\"Tom &amp; Jerry, known,caf&eacute;\">"
            "</head><body>x</body></html>"));
    _server.route("/plain", cvTestHttpServer::Reply::html("<html><head></head><body>nothing</body></html>"));
    _server.route(
        "/known", cvTestHttpServer::Reply::html("<html><head><title> known </title></head></html>"));
    _server.route(
        "/missing", cvTestHttpServer::Reply::html("<html><head><title>Not Found</title></head>", 404));

    tKeywordLists lists;
    QVERIFY(lists.select(1));
    tDialogAnswers dialogs;
    QString offered;
    // Reads the text the dialog proposes. This has to happen before the queued answer is filled
    // in, or offered would hold the test's own address.
    dialogs.handler = [&offered](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog))
            offered = input->textValue();
    };
    // Queues one answer, which the next address dialog uses up; the second import below therefore
    // queues it again.
    dialogs.names << _server.url(QString::fromLatin1(path));
    if (title)
        lists.detail->extractDetailsTitle();
    else
        lists.detail->extractDetails();
    // Exactly one dialog may appear, so the error page and the pages without keywords must not
    // bring up a message.
    QCOMPARE(dialogs.seen, QStringList { QStringLiteral("Import Keywords from Web page") });
    // The project's own domain is offered.
    QCOMPARE(offered, QStringLiteral("http://www.example.com"));
    QCOMPARE(_server.requestCount(), 1);
    // The existing keyword comes first and new ones follow in page order. For the keywords of
    // /shop that gives known, Tom & Jerry, café.
    QStringList expected { QStringLiteral("known") };
    for (const QString &keyword : added)
        if (keyword != QLatin1String("known"))
            expected << keyword;
    // The list, the table and the count shown for category 1 must agree, so a keyword stored but
    // not displayed, or the reverse, is noticed.
    QCOMPARE(lists.names(), expected);
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")), expected);
    QCOMPARE(lists.shownCount(1), expected.size());

    // The same page again adds nothing.
    dialogs.names << _server.url(QString::fromLatin1(path));
    if (title)
        lists.detail->extractDetailsTitle();
    else
        lists.detail->extractDetails();
    QCOMPARE(lists.names(), expected);
    // The count checked above has to start from zero in the next row.
    _server.clearRequests();
}

void tst_vxKeywordsFromPage::pageThatNeverComes()
{
    TWS_OPEN(_project, QStringLiteral("sqlite"), _folder.path());
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM urls WHERE url_id=1")));
    cvTestHttpServer::Reply silent;
    // The server takes the request but sends no answer, so the wait can end only through the page
    // timeout.
    silent.silent = true;
    _server.route("/never", silent);
    tKeywordLists lists;
    QVERIFY(lists.select(1));
    // Must be set before the import starts; a short limit keeps the test quick.
    lists.detail->setPageTimeout(2);
    tDialogAnswers dialogs;
    QString offered;
    dialogs.handler = [&offered](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog))
            offered = input->textValue();
    };
    dialogs.names << _server.url(QStringLiteral("/never"));
    QElapsedTimer elapsed;
    elapsed.start();
    lists.detail->extractDetailsTitle();
    // The bound of 20 seconds is generous, so a slow machine passes while an endless wait does
    // not.
    QVERIFY2(elapsed.elapsed() < 20000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(offered, QStringLiteral("http://"));
    QCOMPARE(lists.detail->topLevelItemCount(), 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM keywords")).toInt(), 0);

    // Cancelling the address, or an empty one, fetches nothing.
    _server.clearRequests();
    // The queued address was used up by the title import, so this dialog has no answer waiting and
    // counts as cancelled.
    lists.detail->extractDetails();
    dialogs.names << QString(QLatin1String(""));
    lists.detail->extractDetails();
    // The count was cleared after the silent page, so it covers just these two attempts.
    QCOMPARE(_server.requestCount(), 0);
}

QTEST_MAIN(tst_vxKeywordsFromPage)
#include "tst_vxkeywordsfrompage.moc"
