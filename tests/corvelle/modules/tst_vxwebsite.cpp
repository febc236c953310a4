/*
 * Exercises the vxWebsite module on a SQLite file of its own for each test. init() fills the
 * global engineFile with four engines, opens a project named after the running test and lets the
 * module register its tasks. add() and open() then run the module's addTables() and openTables()
 * in a transaction that ends by their result, and the tests read the tables back with cvRows().
 * Failures are provoked by rewriting the script files, changing the tables or registering a
 * RefusingTask. cleanup() releases the module before the connection and puts the scripts back.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "cvtestdatabase.h"
#include "elenginefile.h"
#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vximages.h"
#include "vxproject.h"
#include "vxtaskwindow.h"
#include "vxwebsite.h"

// The Website Ranking module on a SQLite project: its tasks, the tables of a
// new project, the engine table kept in step with the catalogue, and the
// failures that must not pass for a project. The scripts come from the "sql"
// folder beside this test, a copy of the installed one that tests may change.

namespace {

elEngine engine(int id, const QString &name, const QString &inactive = QStringLiteral(""),
    const QString &created = QStringLiteral("2020-01-06"))
{
    elEngine e;
    e._EngineID = id;
    e._EngineType = id == 2 ? 1 : 0;
    e._Name = name;
    e._ShortName = name.left(3);
    e._Locale = QStringLiteral("en_US");
    e._HomeUrl = QStringLiteral("https://%1.example/").arg(id);
    e._DateInactive = inactive;
    e._DateCreated = created;
    return e; // _Notes, _AddUrl and _EngineSet stay null texts
}

QSqlDatabase project()
{
    return QSqlDatabase::database(QStringLiteral("project"), false);
}

// The texts of a list of the window, every row and column.
QStringList listRows(const QWidget *window, const char *list)
{
    QStringList rows;
    // A list that is not found yields a row of text and not an empty result, since a test that
    // expects an empty list would otherwise pass for a window without that list.
    const auto *view = window->findChild<const QTreeWidget *>(QLatin1String(list));
    if (!view)
        return { QStringLiteral("no list %1").arg(QLatin1String(list)) };
    // The iterator visits child items as well as top-level ones, in display order. It takes only a
    // non-const widget, hence the cast; nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(view)); *it; ++it) {
        QStringList columns;
        for (int column = 0; column < (*it)->columnCount(); ++column)
            columns << (*it)->text(column);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

// A task that answers false at the one step it was given and true at the other hooks, which lets a
// test stop a pass of the module at a chosen point.
class RefusingTask : public vxTaskWindow
{
public:
    explicit RefusingTask(const char *step)
        : _step(step)
    {
        // Neither the id nor the offset is used by the module's own tasks, so registering this one
        // displaces none of them in the lookups.
        setId(900);
        setOffset(9);
    }
    bool preAddTables() override { return refuse("preAddTables"); }
    bool addTables() override { return refuse("addTables"); }
    bool postAddTables() override { return refuse("postAddTables"); }
    bool preOpenTables() override { return refuse("preOpenTables"); }
    bool openTables() override { return refuse("openTables"); }
    bool postOpenTables() override { return refuse("postOpenTables"); }

private:
    // True means go on: the comparison is non-zero for each step other than the chosen one,
    // despite what the name suggests.
    bool refuse(const char *step) const { return qstrcmp(step, _step) != 0; }
    // Only the pointer is kept, so the caller's text must stay alive for as long as the hooks can
    // be called.
    const char *_step;
};

} // namespace

// init() and cleanup() run around each data row as well as each plain test, so no row sees the
// project, the windows or the catalogue of the row before.
class tst_vxWebsite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tasks();
    void windowsMadeWhenFirstNeeded();
    void windowMadeWithAProjectOpenShowsIt();
    void taskIcons();
    void newProject();
    void openedProjectFollowsTheCatalogue();
    void failedStatementIsSkipped();
    void incompleteScriptFails_data();
    void incompleteScriptFails();
    void notAProjectFails();
    void lostTable_data();
    void lostTable();
    void taskRefusal_data();
    void taskRefusal();

private:
    bool add();
    bool open();
    void writeScript(const QString &name, const QString &text);
    void restoreScripts();

    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _dir;
    // Made anew by init() for each test; windows built and tasks registered by one test would
    // otherwise change the counts in the next.
    std::unique_ptr<vxWebsite> _module;
    QString _sql;
};

void tst_vxWebsite::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    _sql = _folders->path(QStringLiteral("app")) + QStringLiteral("sql");
    restoreScripts();
}

// The folder is deleted as a whole, which also undoes the test that removes ws.sql and avoids a
// copy onto an existing file, which QFile::copy() refuses.
void tst_vxWebsite::restoreScripts()
{
    QDir(_sql).removeRecursively();
    QVERIFY(QDir().mkpath(_sql));
    const QDir installed(QStringLiteral(CORVELLE_BIN_DIR "/sql"));
    for (const QString &name : installed.entryList({ QStringLiteral("*.sql") }, QDir::Files))
        QVERIFY(QFile::copy(installed.filePath(name), QDir(_sql).filePath(name)));
}

// Replaces the whole script. The file is closed when the function returns, so the module can read
// the text right after the call.
void tst_vxWebsite::writeScript(const QString &name, const QString &text)
{
    QFile file(QDir(_sql).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void tst_vxWebsite::init()
{
    engineFile.clear();
    // The four engines cover an active one, a name with a quote and a backslash that must survive
    // the SQL, an inactive one, and one whose inactive date is all zeros. Id 4 is left out, so ids
    // and display orders differ.
    engineFile.emplace(1, engine(1, QStringLiteral("Google")));
    engineFile.emplace(2, engine(2, QStringLiteral("O'Brien's \\ News")));
    engineFile.emplace(3, engine(3, QStringLiteral("Gone"), QStringLiteral("2019-04-01")));
    engineFile.emplace(5, engine(5, QStringLiteral("Zero"), QStringLiteral("0000-00-00")));

    currentProject.clear();
    currentProject.setFileDriver();
    currentProject.setDatabase(_dir.filePath(QStringLiteral("%1.cvl").arg(QTest::currentTestFunction())));
    // All rows of a data-driven test share one function name and thus one file. Without the
    // removal the second row would open the tables left by the first.
    QFile::remove(currentProject.database());
    QSqlDatabase db = databaseLock.addProject(currentProject);
    // SQLite creates the missing file here, so each test starts on a project without tables until
    // it calls add().
    QVERIFY(vxDatabaseLock::openConnection(db));

    _module = std::make_unique<vxWebsite>(nullptr);
    QCOMPARE(_module->createTasks(), 5);
}

void tst_vxWebsite::cleanup()
{
    // The module goes first, so that its windows are destroyed while the project's connection
    // still exists.
    _module.reset();
    databaseLock.removeProject();
    currentProject.clear();
    restoreScripts();
}

// As the main window runs a module: inside one transaction.
bool tst_vxWebsite::add()
{
    QSqlDatabase db = project();
    db.transaction();
    const bool ok = _module->addTables();
    // A refused pass is rolled back before the result is returned, so a test that sees false here
    // finds the tables as they were before the call.
    ok ? db.commit() : db.rollback();
    return ok;
}

// Counterpart of add() for a project that already has its tables; it also returns the module's
// answer after ending the transaction.
bool tst_vxWebsite::open()
{
    QSqlDatabase db = project();
    db.transaction();
    const bool ok = _module->openTables();
    ok ? db.commit() : db.rollback();
    return ok;
}

void tst_vxWebsite::tasks()
{
    QCOMPARE(_module->moduleId(), 1000);
    QCOMPARE(_module->name(), QStringLiteral("Website Ranking"));
    QCOMPARE(_module->menuText(), QStringLiteral("&Website Ranking"));
    QCOMPARE(_module->color(), QColor(236, 250, 219));
    QVERIFY(_module->inTaskRange(100));
    // Ids above the range do not count even when they are the module's own: 1100 is one of its
    // tasks and is still refused.
    QVERIFY(!_module->inTaskRange(999));
    QVERIFY(!_module->inTaskRange(1100));

    struct Task
    {
        int id, offset;
        const char *objectName, *key, *caption, *iconText, *help;
    };
    // One entry per task in the order of registration, so the index in this array is also the
    // index for the lookups ending in At.
    const Task expected[] = {
        { 100, 0, "vxTaskUrls", "domains", "  Enter Domains", "Enter Domains", "ws_urls.html" },
        { 200, 1, "vxTaskKeywords", "keywords", "  Enter Keywords", "Enter Keywords", "ws_keywords.html" },
        { 300, 2, "vxTaskSearchEngines", "selectengines", "  Select Engines", "Search Engines",
            "ws_search_engines.html" },
        { 1100, 1, "vxTaskCheckPositions", "queryengines", "  Query Engines", "Query Engines",
            "rk_check_positions.html" },
        { 1200, 2, "vxTaskRankingReports", "runreports", "  Run Reports", "Run Reports", "rk_reports.html" },
    };
    for (int i = 0; i < 5; ++i) {
        const Task &t = expected[i];
        vxTaskWindow *window = _module->taskAt(i);
        QVERIFY(window);
        QCOMPARE(window->objectName(), QLatin1String(t.objectName));
        QCOMPARE(_module->taskIdAt(i), t.id);
        QCOMPARE(_module->taskOffsetAt(i), t.offset);
        QCOMPARE(_module->taskOffset(t.id), t.offset);
        // Lookups by index, by id and as a widget must all return the same window, not a second
        // one for the same task.
        QCOMPARE(_module->task(t.id), window);
        QCOMPARE(_module->taskWidget(t.id), window);
        QCOMPARE(window->taskName(), QLatin1String(t.key));
        QCOMPARE(_module->taskCaptionAt(i), QLatin1String(t.caption));
        QCOMPARE(_module->taskIconText(t.id), QLatin1String(t.iconText));
        QCOMPARE(QFileInfo(_module->taskHelpFileAt(i)).fileName(), QLatin1String(t.help));
        QCOMPARE(_module->taskHelpFile(t.id), _module->taskHelpFileAt(i));
    }
    // Offsets 1 and 2 end with the later tasks.
    QCOMPARE(_module->taskByOffset(0), _module->task(100));
    QCOMPARE(_module->taskByOffset(1), _module->task(1100));
    QCOMPARE(_module->taskByOffset(2), _module->task(1200));

    // Unknown lookups give nothing and add nothing.
    QVERIFY(!_module->task(400));
    QVERIFY(!_module->taskAt(5));
    QVERIFY(!_module->taskByOffset(7));
    QVERIFY(_module->taskCaption(400).isEmpty());
    QVERIFY(_module->taskIconSetAt(9).isNull());
    // Still five: a lookup that misses must not leave an empty entry behind, which would shift
    // what later loops over the tasks see.
    QCOMPARE(_module->taskCount(), 5);
}

void tst_vxWebsite::windowsMadeWhenFirstNeeded()
{
    QList<vxTaskWindow *> made;
    // The list is captured by reference and the module lives on until cleanup(), so no window may
    // be built after this function returns.
    _module->setTaskBuiltHandler([&made](vxTaskWindow *window) { made << window; });

    // What the navigator shows needs no window.
    QStringList captions, iconTexts, helpFiles;
    // These texts are collected while no window exists and are kept to compare with the windows
    // built further down.
    for (int i = 0; i < _module->taskCount(); ++i) {
        captions << _module->taskCaptionAt(i);
        iconTexts << _module->taskIconTextAt(i);
        helpFiles << _module->taskHelpFileAt(i);
        QVERIFY(!_module->taskIconSetAt(i).isNull());
        QVERIFY(_module->taskIdAt(i) > 0);
    }
    QCOMPARE(captions.at(4), QStringLiteral("  Run Reports"));
    QCOMPARE(_module->taskCaption(300), QStringLiteral("  Select Engines"));
    // Nor do the passes of a new project and its close.
    QVERIFY(add());
    QVERIFY(_module->canClose());
    _module->tablesChanged({ QStringLiteral("se") });
    _module->closeProject();
    // builtTaskAt() only reports a window that exists. taskAt() would build it and spoil the
    // check.
    for (int i = 0; i < _module->taskCount(); ++i)
        QVERIFY2(!_module->builtTaskAt(i), qPrintable(captions.at(i)));
    QVERIFY(made.isEmpty());

    // A lookup makes its window once and hands it to the handler.
    vxTaskWindow *reports = _module->task(1200);
    QVERIFY(reports);
    QCOMPARE(made, QList<vxTaskWindow *> { reports });
    QCOMPARE(_module->taskByOffset(2), reports);
    QCOMPARE(_module->builtTaskAt(4), reports);
    // Task 300 at index 2 shares offset 2 with task 1200, but the lookup by offset gave the later
    // task and left this one unbuilt.
    QVERIFY(!_module->builtTaskAt(2));
    QCOMPARE(made.size(), 1);

    // Each window carries the texts the navigator showed without it.
    for (int i = 0; i < _module->taskCount(); ++i) {
        vxTaskWindow *window = _module->taskAt(i);
        QCOMPARE(window->windowTitle(), captions.at(i));
        QCOMPARE(window->windowIconText(), iconTexts.at(i));
        QCOMPARE(window->helpFile(), helpFiles.at(i));
        QCOMPARE(window->id(), _module->taskIdAt(i));
    }
    // The loop built four windows; the one for task 1200 existed already and was not handed to the
    // handler again.
    QCOMPARE(made.size(), 5);
}

// A window made after the project opened shows what one made before it
// shows after the project's passes.
void tst_vxWebsite::windowMadeWithAProjectOpenShowsIt()
{
    // The tables are made while no window exists, so what the window shows next cannot come from
    // the module's pass over the project.
    QVERIFY(add());
    vxTaskWindow *engines = _module->task(300);
    QVERIFY(engines);
    const QStringList categories = listRows(engines, "lvSource");
    const QStringList rows = listRows(engines, "lvDetail");
    // Both lists must have real content first, otherwise the comparisons below would hold between
    // two empty or missing lists.
    QVERIFY2(categories.size() >= 2, qPrintable(categories.join('\n')));
    QVERIFY2(rows.join('\n').contains(QLatin1String("Google")), qPrintable(rows.join('\n')));

    // The same window through the module's passes of the project.
    _module->closeProject();
    QVERIFY(open());
    QCOMPARE(listRows(engines, "lvSource"), categories);
    QCOMPARE(listRows(engines, "lvDetail"), rows);

    // Closed, a window made now shows nothing of the project.
    _module->closeProject();
    // Task 200 has not been looked up before in this test, so its window is built only now, after
    // the close.
    vxTaskWindow *keywords = _module->task(200);
    QVERIFY(keywords);
    QCOMPARE(listRows(keywords, "lvSource"), QStringList());
}

void tst_vxWebsite::taskIcons()
{
    // The picture the icon holds for a state, at its own size.
    const auto imageOf = [](const QIcon &icon, QIcon::State state) {
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, state);
        // An icon without a picture for the state gives a null image. Converting to one format
        // makes the comparison depend on the pixels alone.
        return sizes.isEmpty() ? QImage()
                               : icon.pixmap(sizes.first(), QIcon::Normal, state)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
    };
    const auto scaled = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
    // A picture in the images folder wins over the built-in one.
    const QString images = _folders->path(QStringLiteral("app")) + QStringLiteral("images");
    QDir().mkpath(images);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(images + QStringLiteral("/keywords_on.png")));
    const QIcon keywords = _module->taskIconSet(200);
    // Removed before the first comparison, because a failed check returns at once and would leave
    // the red picture in the folder for later tests.
    QFile::remove(images + QStringLiteral("/keywords_on.png"));
    QCOMPARE(imageOf(keywords, QIcon::On), red);
    // The folder held only the picture for the On state, so the Off state must still come from the
    // built-in ones: the choice is made per picture, not per task.
    QCOMPARE(imageOf(keywords, QIcon::Off), scaled(findBuiltinImage(QStringLiteral("keywords_off.png"))));
    QCOMPARE(imageOf(_module->taskIconSetAt(0), QIcon::On), scaled(findBuiltinImage(QStringLiteral("domains_on.png"))));

    // A task without a key shows its window icon.
    auto *plain = new vxTaskWindow;
    plain->setId(950);
    plain->setOffset(9);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    plain->setWindowIcon(QIcon(blue));
    _module->registerTask(plain);
    // The new task follows the five of the module, which puts it at index 5.
    QCOMPARE(_module->taskCount(), 6);
    QCOMPARE(imageOf(_module->taskIconSetAt(5), QIcon::Off), blue.toImage().convertToFormat(QImage::Format_ARGB32));
}

void tst_vxWebsite::newProject()
{
    QVERIFY(add());

    // One se and one se_link row per engine in catalogue order; inactive
    // engines, even with the zero date, in the inactive library.
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, engine_type, name, short_name, locale, home_url, add_url, notes, "
                                 "no_delete, date_inactive, date_created FROM se ORDER BY engine_id")),
        QStringList({ QStringLiteral("1|0|Google|Goo|en_US|https://1.example/|||1||2020-01-06"),
            QStringLiteral("2|1|O'Brien's \\ News|O'B|en_US|https://2.example/|||1||2020-01-06"),
            QStringLiteral("3|0|Gone|Gon|en_US|https://3.example/|||1|2019-04-01|2020-01-06"),
            QStringLiteral("5|0|Zero|Zer|en_US|https://5.example/|||1|0000-00-00|2020-01-06") }));
    // Category 1 holds the active engines and category 2 the inactive ones. display_order counts
    // the rows across both categories and is not the id: engine 5 gets 4.
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, category_id, display_order, no_delete, date_created FROM se_link "
                                 "ORDER BY display_order")),
        QStringList({ QStringLiteral("1|1|1|1|2020-01-06"), QStringLiteral("2|1|2|1|2020-01-06"),
            QStringLiteral("3|2|3|1|2020-01-06"), QStringLiteral("5|2|4|1|2020-01-06") }));
    // The texts the catalogue leaves null are stored empty, never NULL.
    QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM se WHERE notes IS NULL OR engine_set IS NULL OR add_url IS NULL")),
        QStringList { QStringLiteral("0") });

    // The initial rows of ws_user.sql.
    QCOMPARE(cvRows(QStringLiteral("SELECT category_id FROM se_category ORDER BY category_id")),
        QStringList({ QStringLiteral("1"), QStringLiteral("2") }));
    // The single row shows that the user script ran in the same pass as the table script.
    QCOMPARE(cvRows(QStringLiteral("SELECT url_id FROM urls")), QStringList { QStringLiteral("1") });
}

void tst_vxWebsite::openedProjectFollowsTheCatalogue()
{
    QVERIFY(add());
    // Things the user did since: a user category with a high display order,
    // an engine that the catalogue no longer has.
    QSqlQuery query(project());
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO se_link (engine_id, category_id, display_order) VALUES (1, 3, 10)")));
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO se (engine_id, name, date_inactive) VALUES (42, 'Mine', '')")));
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO se_link (engine_id, category_id, display_order) VALUES (42, 1, 5)")));
    // Sets values that differ from what the catalogue would give, to show that an opening renames
    // engine 1 but leaves its no_delete and date_created alone.
    QVERIFY(query.exec(QStringLiteral("UPDATE se SET no_delete=0, date_created='1999-01-01' WHERE engine_id=1")));
    // Engine 3 was inactive and is back in the catalogue as active.
    engineFile.clear();
    engineFile.emplace(1, engine(1, QStringLiteral("Google Search")));
    engineFile.emplace(2, engine(2, QStringLiteral("News"), QStringLiteral("2024-05-01")));
    engineFile.emplace(3, engine(3, QStringLiteral("Back")));
    engineFile.emplace(5, engine(5, QStringLiteral("Zero"), QStringLiteral("0000-00-00")));
    // Engines 7 and 9 are new to the project. The largest display_order is 10, in the user's
    // category 3, so engine 7 gets 11 in category 1 and engine 9 gets 12 in category 2.
    engineFile.emplace(7, engine(7, QStringLiteral("Seven")));
    engineFile.emplace(9, engine(9, QStringLiteral("Nine"), QStringLiteral("2024-06-01")));

    QVERIFY(open());

    // Names and inactive dates follow the catalogue, while engine 42, which the catalogue lacks,
    // is neither changed nor deleted.
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, name, date_inactive, no_delete, date_created FROM se "
                                 "ORDER BY engine_id")),
        QStringList({ QStringLiteral("1|Google Search||0|1999-01-01"), QStringLiteral("2|News|2024-05-01|1|2020-01-06"),
            QStringLiteral("3|Back||1|2020-01-06"), QStringLiteral("5|Zero|0000-00-00|1|2020-01-06"),
            QStringLiteral("7|Seven||1|2020-01-06"), QStringLiteral("9|Nine|2024-06-01|1|2020-01-06"),
            QStringLiteral("42|Mine||0|") }));
    // Engine 2 moved to the inactive library, engine 3 was not moved back,
    // the zero date moves nothing; the new engines follow the largest display
    // order of every category; the user's rows stay.
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, category_id, display_order FROM se_link "
                                 "ORDER BY engine_id, category_id")),
        QStringList({ QStringLiteral("1|1|1"), QStringLiteral("1|3|10"), QStringLiteral("2|2|2"),
            QStringLiteral("3|2|3"), QStringLiteral("5|2|4"), QStringLiteral("7|1|11"), QStringLiteral("9|2|12"),
            QStringLiteral("42|1|5") }));

    // A second opening changes nothing.
    QVERIFY(open());
    // Eight links: four from the new project, two added by the user and two for engines 7 and 9. A
    // second insert for any engine would raise the count.
    QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM se_link")), QStringList { QStringLiteral("8") });
}

void tst_vxWebsite::failedStatementIsSkipped()
{
    QFile file(QDir(_sql).filePath(QStringLiteral("ws_user.sql")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString original = QString::fromUtf8(file.readAll());
    file.close();
    // The failing statement is put first, followed by the blank line that separates statements, so
    // that everything after it proves the script went on.
    writeScript(QStringLiteral("ws_user.sql"),
        QStringLiteral("INSERT INTO no_such_table (x) VALUES (1)\n\n") + original);

    QStringList warnings;
    // A message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer.
    static QStringList *capture = nullptr;
    capture = &warnings;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (capture)
            capture->append(text);
    });
    const bool ok = add();
    // The old handler is put back before any check, since a failed check returns early and would
    // leave a handler that writes to a destroyed list.
    qInstallMessageHandler(previous);
    capture = nullptr;

    QVERIFY(ok);
    // The skipped statement must still be reported, with its own text in the warning, although
    // add() returned true.
    QVERIFY2(warnings.join(QLatin1Char('\n'))
                 .contains(QLatin1String("Query 'INSERT INTO no_such_table (x) VALUES (1)' in Website module failed: '")),
        qPrintable(warnings.join(QLatin1Char('\n'))));
    // The statements after it ran.
    QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM urls_link")), QStringList { QStringLiteral("2") });
}

void tst_vxWebsite::incompleteScriptFails_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // The second bracket makes the statement invalid, so the table is missing because of an SQL
    // error.
    QTest::newRow("a table cannot be created") << "CREATE TABLE se (" << "CREATE TABLE se ((";
    // Here each statement is valid SQL, yet no table named se exists afterwards. Counting failed
    // statements would not notice this; only a check of the tables does.
    QTest::newRow("a table left out") << "CREATE TABLE se (" << "CREATE TABLE se_old (";
    QTest::newRow("empty script") << "" << "";
    // <remove> is a marker of this test and not a replacement text: it makes the test delete
    // ws.sql.
    QTest::newRow("no script") << "" << "<remove>";
}

void tst_vxWebsite::incompleteScriptFails()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString path = QDir(_sql).filePath(QStringLiteral("ws.sql"));
    if (to == QLatin1String("<remove>")) {
        QVERIFY(QFile::remove(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(file.readAll());
        file.close();
        // Guards the test itself: if the wording in ws.sql changed, the replacement would do
        // nothing and the script would still be complete.
        QVERIFY(from.isEmpty() || script.contains(from));
        writeScript(QStringLiteral("ws.sql"), from.isEmpty() ? QString() : QString(script).replace(from, to));
    }
    // A project without its tables is not a new project.
    QVERIFY(!add());
    // SQLite undoes CREATE TABLE on rollback, so even the tables that were created before the
    // failure must be gone.
    QVERIFY(project().tables().isEmpty());
}

void tst_vxWebsite::notAProjectFails()
{
    // An empty file (a creation that failed left it behind) opens as nothing.
    QVERIFY(!open());
    // The refused opening must not have created tables on its own either.
    QVERIFY(project().tables().isEmpty());
}

// The table check reads the project's list of tables once; a name missing
// from it is still asked for alone, so a view standing in for a table
// passes as it always did.
void tst_vxWebsite::lostTable_data()
{
    // The statements are run on a freshly made project before it is opened; opens is the result
    // expected from open().
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<bool>("opens");
    QTest::newRow("as made") << QStringList() << true;
    QTest::newRow("a table dropped") << QStringList { QStringLiteral("DROP TABLE urls_category") } << false;
    QTest::newRow("a view in its place") << QStringList { QStringLiteral("DROP TABLE urls_category"),
        QStringLiteral("CREATE VIEW urls_category AS SELECT 1 AS category_id") } << true;
}

void tst_vxWebsite::lostTable()
{
    QFETCH(QStringList, change);
    QFETCH(bool, opens);
    QVERIFY(add());
    // No transaction is open here, so SQLite commits each change by itself and the rollback of a
    // refused opening cannot undo it.
    QSqlQuery query(project());
    for (const QString &statement : std::as_const(change))
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    QCOMPARE(open(), opens);
}

void tst_vxWebsite::taskRefusal_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("adding");
    // Tells whether the module's own work was done when the task refused: the table se exists when
    // adding, or engine 8 has reached se when opening.
    QTest::addColumn<bool>("tablesMade");
    QTest::newRow("preAddTables") << "preAddTables" << true << false;
    // The module creates its tables before it asks the tasks, so a refusal in addTables finds se
    // in place, while one in preAddTables does not.
    QTest::newRow("addTables") << "addTables" << true << true;
    QTest::newRow("postAddTables") << "postAddTables" << true << true;
    QTest::newRow("preOpenTables") << "preOpenTables" << false << false;
    // The engines are brought in step with the catalogue before this last step, so engine 8 is
    // already in se when the task refuses.
    QTest::newRow("postOpenTables") << "postOpenTables" << false << true;
}

void tst_vxWebsite::taskRefusal()
{
    QFETCH(QString, step);
    QFETCH(bool, adding);
    QFETCH(bool, tablesMade);
    // An opening needs a finished project. It is made before the refusing task is registered, so
    // that the task takes no part in the adding.
    if (!adding)
        QVERIFY(add());
    const QByteArray name = step.toLatin1();
    _module->registerTask(new RefusingTask(name.constData()));
    // Added after the project was made, so in the opening rows engine 8 can reach se only through
    // openTables().
    engineFile.emplace(8, engine(8, QStringLiteral("Eight")));

    QSqlDatabase db = project();
    // The pass is run by hand because add() and open() would roll back before the state at the
    // refusal could be read.
    db.transaction();
    QVERIFY(adding ? !_module->addTables() : !_module->openTables());
    // What ran before the refusal (inspected before the caller's rollback).
    if (adding)
        QCOMPARE(!project().record(QStringLiteral("se")).isEmpty(), tablesMade);
    else
        QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM se WHERE engine_id=8")),
            QStringList { tablesMade ? QStringLiteral("1") : QStringLiteral("0") });
    db.rollback();
}

// Supplies main() with an application object, which the task windows need as widgets. The include
// below it brings in the code that moc generates for a Q_OBJECT class declared in a source file.
QTEST_MAIN(tst_vxWebsite)
#include "tst_vxwebsite.moc"
