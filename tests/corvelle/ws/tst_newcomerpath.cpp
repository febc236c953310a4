// A newcomer's first session, end to end through the real main window on the
// offscreen platform: File > New Project, a domain category with two domains,
// a keyword category with three keywords (typed, and imported from a file),
// the demo engine put in a category of its own, Update Now (the stale engine
// definition goes, the query program fetches the definition again from a
// local update server), New Query in Query Engines against the demo engine
// (served by cvhttpd) with the real trovik, and three engine rankings stored.
// Every quick report of the tasks then opens in the viewer, and its e-mail
// dialog proposes a subject and an attachment's name.
//
// With CORVELLE_SCREENSHOT_DIR set (run it under Xvfb for real fonts) the
// three tasks, each quick report in the viewer and the e-mail dialog are
// saved there as PNG files.

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "cvdialogcloser.h"
#include "cvtesthttpserver.h"
#include "ivxmodule.h"
#include "sesearchengine.h"
#include "tqrpage.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "tunattendedhome.h"
#include "vxdatabaselocker.h"
#include "vxemaildialog.h"
#include "vxenginepackkeys.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmodulefactories.h"
#include "vxnewcategorydialog.h"
#include "vxnewfileprojectdialog.h"
#include "vxnewrankingdialog.h"
#include "vxpreferenceskeys.h"
#include "vxquickreportdialog.h"
#include "vxsearchenginelistview.h"
#include "vxsearchenginesourcelistview.h"
#include "vxsettings.h"
#include "vxsourcelistviewitem.h"
#include "vxtaskcheckpositions.h"
#include "vxtaskengineoptions.h"
#include "vxtaskkeywords.h"
#include "vxtasksearchengines.h"
#include "vxtaskurls.h"
#include "vxtoolboxaction.h"
#include "vxtrovikthread.h"
#include "vxurllistview.h"
#include "vxurlsourcelistview.h"

namespace {

class tWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;
    QWidget *shownTask() const
    {
        return findChild<QStackedWidget *>(QStringLiteral("widget_stack"))->currentWidget();
    }

protected:
    void offerWelcomeDialog() override { }
};

// The demo engine's definition for a server at port, compressed as the
// query program keeps it.
QByteArray demoDefinition(const QString &port)
{
    QString text = QString::fromUtf8(tReadFile(QStringLiteral(CORVELLE_BIN_DIR "/demo/100.xml")));
    text.replace(QLatin1String("127.0.0.1:18080"), QStringLiteral("127.0.0.1:") + port);
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    seSearchEngine definition;
    if (!definition.load(&buffer) || definition._EngineID != 100)
        return {};
    return definition.toCompressed();
}

QLineEdit *openEditor(vxDetailListView *list)
{
    for (QLineEdit *edit : list->viewport()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}

QStringList names(const QTreeWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result << list->topLevelItem(i)->text(0);
    return result;
}

} // namespace

class tst_NewcomerPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstSession();

private:
    template <typename Task> Task *showTask(int taskId);
    // Adds a category through the task's Add Category button and selects it.
    bool addCategory(vxTaskWindow *task, QToolButton *button, vxSourceListView *source, const QString &name);
    // Types a new row into the detail list after a click on the add button.
    bool typeRow(QToolButton *button, vxDetailListView *list, const QString &text);
    void shoot(QWidget *widget, const QString &name);
    // Runs every entry of a quick report menu; the pages, in order.
    QList<tQrPage> runReports(QMenu *menu, const QString &prefix);

    QTemporaryDir _dir;
    QString _shots;
    std::unique_ptr<tWindow> _window;
    std::unique_ptr<cvDialogCloser> _closer;
    tDemoServer _demo;
    cvTestHttpServer _updates;
    tCaptureLog _log;
};

void tst_NewcomerPath::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    mainLog = &_log;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    _shots = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!_shots.isEmpty())
        QVERIFY(QDir().mkpath(_shots));

    // An installation with the demo engine's pack only, and the real trovik.
    const QString app = folders->path(QStringLiteral("app"));
    for (const QString &pack : QDir(folders->dataPath()).entryList({ QStringLiteral("*.epk") }))
        QFile::remove(folders->dataFilePath(pack));
    QFile::remove(app + QStringLiteral("demo.epk"));
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/demo.epk"), app + QStringLiteral("demo.epk")));
    const QString trovik = vxTrovikThread::programPath();
    QFile::remove(trovik);
    QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), trovik));
    QDir(folders->cachePath()).removeRecursively();
    QDir(folders->enginesPath()).removeRecursively();
    QVERIFY(QDir().mkpath(folders->cachePath()));
    QVERIFY(QDir().mkpath(folders->enginesPath()));

    // The demo engine's pages, and an update server that has its definition.
    QVERIFY(_demo.start());
    const QByteArray good = demoDefinition(_demo.port());
    QVERIFY(!good.isEmpty());
    _updates.route("/wq/engine_update.php", [good](const cvTestHttpServer::Request &) {
        cvTestHttpServer::Reply reply;
        reply.header("Content-Type", "bexmoor/binary");
        reply.body = good;
        return reply;
    });
    QVERIFY(_updates.start());
    // Today's definition of the engine, but for a server that is gone: only
    // Update Now makes the query program fetch a new one.
    QFile stale(folders->enginesPath() + QStringLiteral("100.edf"));
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write(demoDefinition(QStringLiteral("9"))) > 0);
    stale.close();

    vxSettings().clear();
    QVERIFY(vxPrefKeys::checkVersion.setValue(false));
    QVERIFY(vxPrefKeys::checkEnginePacks.setValue(false));
    QVERIFY(vxEnginePackKeys::demoEnginePack.setValue(true));
    QVERIFY(vxSettingKey<QString>("/pref", "/app/updateHost/", QString()).setValue(_updates.url(QString())));
    currentProject.clear();
    vxTaskSearchEngines::resetFirstShowing();
    vxMessageBox::setResponder([](const vxMessageRequest &request) { return request.defaultButton; });
    _closer = std::make_unique<cvDialogCloser>();
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    _window = std::make_unique<tWindow>();
    _window->resize(1100, 720);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void tst_NewcomerPath::cleanupTestCase()
{
    if (_window)
        _window->closeProject();
    _window.reset();
    _closer.reset();
    vxMessageBox::setResponder(nullptr);
    vxMainWindow::setModuleFactories({});
    currentProject.clear();
    mainLog = nullptr;
}

template <typename Task> Task *tst_NewcomerPath::showTask(int taskId)
{
    vxToolBoxAction *action = _window->actionByTaskId(taskId);
    if (!action)
        return nullptr;
    action->trigger();
    QCoreApplication::processEvents();
    return qobject_cast<Task *>(_window->shownTask());
}

bool tst_NewcomerPath::addCategory(
    vxTaskWindow *task, QToolButton *button, vxSourceListView *source, const QString &name)
{
    Q_UNUSED(task)
    _closer->setHandler([name](QDialog *dialog) {
        if (auto *category = qobject_cast<vxNewCategoryDialog *>(dialog)) {
            category->nameEdit->setText(name);
            category->okButton->click();
        }
    });
    const int before = source->topLevelItemCount();
    QTest::mouseClick(button, Qt::LeftButton);
    _closer->setHandler({});
    if (source->topLevelItemCount() != before + 1)
        return false;
    QTreeWidgetItem *row = source->topLevelItem(before);
    QTest::mouseClick(source->viewport(), Qt::LeftButton, {}, source->visualItemRect(row).center());
    return source->currentItem() == row && row->isSelected();
}

bool tst_NewcomerPath::typeRow(QToolButton *button, vxDetailListView *list, const QString &text)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QLineEdit *edit = openEditor(list);
    if (!edit)
        return false;
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

void tst_NewcomerPath::shoot(QWidget *widget, const QString &name)
{
    if (_shots.isEmpty())
        return;
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(QDir(_shots).filePath(name + QStringLiteral(".png"))));
}

QList<tQrPage> tst_NewcomerPath::runReports(QMenu *menu, const QString &prefix)
{
    QList<tQrPage> pages;
    int n = 0;
    for (QAction *entry : menu->actions()) {
        ++n;
        _closer->setHandler([&](QDialog *dialog) {
            auto *viewer = qobject_cast<vxQuickReportDialog *>(dialog);
            if (!viewer)
                return;
            pages << tQrPage::parse(viewer->reportText());
            shoot(viewer, QStringLiteral("%1-report-%2").arg(prefix).arg(n));
            if (!_shots.isEmpty())
                tWriteFile(QDir(_shots).filePath(QStringLiteral("%1-report-%2.html").arg(prefix).arg(n)),
                    viewer->reportText().toUtf8());
            viewer->close();
        });
        entry->trigger();
    }
    _closer->setHandler({});
    return pages;
}

void tst_NewcomerPath::firstSession()
{
    // File > New Project.
    QAction *newProject = nullptr;
    for (QAction *action : _window->findChild<QMenu *>(QStringLiteral("file"))->actions())
        if (action->text() == QLatin1String("&New Project..."))
            newProject = action;
    QVERIFY(newProject);
    const QString folder = _dir.path();
    _closer->setHandler([folder](QDialog *dialog) {
        if (auto *files = qobject_cast<vxNewFileProjectDialog *>(dialog)) {
            files->saveAsEdit->setText(QStringLiteral("Trail Gear"));
            files->whereEdit->setText(folder);
            files->okButton->click();
        }
    });
    newProject->trigger();
    _closer->setHandler({});
    QVERIFY(!currentProject.isEmpty());
    const auto scalar = [](const QString &sql) {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    };

    // Domains: a category with two domain names typed in.
    auto *domains = showTask<vxTaskUrls>(100);
    QVERIFY(domains);
    QVERIFY(addCategory(domains, domains->addCategoryButton, domains->lvSource, QStringLiteral("My sites")));
    QVERIFY(typeRow(domains->addDomainButton, domains->lvDetail, QStringLiteral("www.TrailGear.com")));
    QVERIFY(
        typeRow(domains->addDomainButton, domains->lvDetail, QStringLiteral("http://mountainpeak.org/shop")));
    QCOMPARE(names(domains->lvDetail), QStringList({ "trailgear.com", "mountainpeak.org" }));
    QCOMPARE(domains->lvSource->currentItem()->text(0), QStringLiteral("My sites (2)"));
    shoot(_window.get(), QStringLiteral("task-domains"));

    // Keywords: a category, one keyword typed, two imported from a file.
    auto *keywords = showTask<vxTaskKeywords>(200);
    QVERIFY(keywords);
    QVERIFY(addCategory(keywords, keywords->addCategoryButton, keywords->lvSource, QStringLiteral("Hiking")));
    QVERIFY(typeRow(keywords->addKeywordButton, keywords->lvDetail, QStringLiteral("hiking boots")));
    const QString list = _dir.filePath(QStringLiteral("keywords.txt"));
    QVERIFY(tWriteFile(list, "trail running shoes\r\nwaterproof jacket\r\n"));
    _closer->setHandler([list](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(list);
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    QTest::mouseClick(keywords->importButton, Qt::LeftButton);
    _closer->setHandler({});
    QCOMPARE(names(keywords->lvDetail),
        QStringList({ "hiking boots", "trail running shoes", "waterproof jacket" }));
    QCOMPARE(keywords->lvSource->currentItem()->text(0), QStringLiteral("Hiking (3)"));
    QTRY_VERIFY(keywords->duplicateButton->isEnabled());
    shoot(_window.get(), QStringLiteral("task-keywords"));

    // Engines: the demo engine in a category of its own, and Update Now.
    auto *engines = showTask<vxTaskSearchEngines>(300);
    QVERIFY(engines);
    vxSourceListViewItem *active = engines->lvSource->findCategory(1);
    QVERIFY(active);
    QTest::mouseClick(engines->lvSource->viewport(), Qt::LeftButton, {},
        engines->lvSource->visualItemRect(active).center());
    engines->lvDetail->finishLoading();
    QCOMPARE(names(engines->lvDetail), QStringList { QStringLiteral("Corvelle demo search") });
    QTreeWidgetItem *demo = engines->lvDetail->topLevelItem(0);
    QTest::mouseClick(
        engines->lvDetail->viewport(), Qt::LeftButton, {}, engines->lvDetail->visualItemRect(demo).center());
    QVERIFY(engines->homePageButton->isEnabled());
    _closer->setHandler([](QDialog *dialog) {
        if (auto *category = qobject_cast<vxNewCategoryDialog *>(dialog)) {
            category->nameEdit->setText(QStringLiteral("Demo engines"));
            category->okButton->click();
        }
    });
    engines->selection_detail_action->trigger();
    _closer->setHandler({});
    QCOMPARE(names(engines->lvSource).last(), QStringLiteral("Demo engines (1)"));
    shoot(_window.get(), QStringLiteral("task-engines"));
    QTest::mouseClick(engines->updateNowButton, Qt::LeftButton);
    QVERIFY(!QFile::exists(folders->enginesPath() + QStringLiteral("100.edf")));

    // Query Engines: New Query over the two categories.
    auto *queries = showTask<vxTaskCheckPositions>(1100);
    QVERIFY(queries);
    _closer->setHandler([](QDialog *dialog) {
        if (auto *query = qobject_cast<vxNewRankingDialog *>(dialog)) {
            query->rankingNamesCombo->setEditText(QStringLiteral("First look"));
            query->keywordsCombo->setCurrentIndex(query->keywordsCombo->findText(QStringLiteral("Hiking")));
            query->enginesCombo->setCurrentIndex(
                query->enginesCombo->findText(QStringLiteral("Demo engines")));
            query->okButton->click();
        }
    });
    QTest::mouseClick(queries->_queryButton, Qt::LeftButton);
    _closer->setHandler({});
    QVERIFY2(queries->isRunning(), qPrintable(_log.lines().join(QLatin1Char('\n'))));
    QVERIFY(queries->waitForRunEnd(180000));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT ranking_keyword_id) FROM engine_rankings WHERE "
                                   "engine_id=100"))
                 .toInt(),
        3);
    QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toInt() >= 30,
        qPrintable(_log.lines().join(QLatin1Char('\n'))));
    // The definition came from the update server, once, and replaced the stale one
    // (Update Now only asked whether the server answers).
    QStringList methods;
    for (const cvTestHttpServer::Request &request : _updates.requests())
        methods << QString::fromLatin1(request.method);
    QCOMPARE(methods, QStringList({ "HEAD", "POST" }));
    QCOMPARE(tReadFile(folders->enginesPath() + QStringLiteral("100.edf")), demoDefinition(_demo.port()));
    shoot(_window.get(), QStringLiteral("task-queryengines"));

    // Every quick report of the three tasks and of Engine Properties.
    keywords = showTask<vxTaskKeywords>(200);
    const QList<tQrPage> keywordPages = runReports(keywords->quickReportMenu, QStringLiteral("keywords"));
    QCOMPARE(keywordPages.size(), 5);
    const QList<tQrPage::Group> byCategory = keywordPages.at(0).groups();
    QCOMPARE(byCategory.size(), 2);
    QCOMPARE(byCategory.at(1).heading, QStringLiteral("Hiking"));
    QCOMPARE(byCategory.at(1).rows.size(), 3);
    domains = showTask<vxTaskUrls>(100);
    const QList<tQrPage> domainPages = runReports(domains->quickReportMenu, QStringLiteral("domains"));
    QCOMPARE(domainPages.size(), 5);
    QCOMPARE(domainPages.at(0).groups().at(2).heading, QStringLiteral("My sites"));
    engines = showTask<vxTaskSearchEngines>(300);
    const QList<tQrPage> enginePages = runReports(engines->quickReportMenu, QStringLiteral("engines"));
    QCOMPARE(enginePages.size(), 3);
    QCOMPARE(enginePages.at(0).groups().last().heading, QStringLiteral("Demo engines"));
    QCOMPARE(
        enginePages.at(0).groups().last().rows.value(0).value(0), QStringLiteral("Corvelle demo search"));
    // Options as Engine Properties stores them, so the reports show values.
    {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        QVERIFY(query.exec(
            QStringLiteral("UPDATE engine_options SET timeout='30', page_limit='3', delay_min='1', "
                           "delay_max='4', send_pages='1', send_redirects='0', hdr_user_agent="
                           "'Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0', "
                           "hdr_accept_lang='en-US,en;q=0.5' WHERE engine_id=0")));
        QVERIFY(
            query.exec(QStringLiteral("INSERT INTO engine_options (engine_id, timeout, page_limit, "
                                      "matching_only, keyword_delay) VALUES (100, '15', '1', '1', '5')")));
    }
    auto *options = showTask<vxTaskEngineOptions>(1000);
    QVERIFY(options);
    QCOMPARE(runReports(options->quickReportMenu, QStringLiteral("engineoptions")).size(), 6);

    // The viewer's e-mail dialog proposes a subject and an attachment's name
    // as the report e-mail does.
    QVERIFY(vxPrefKeys::emailServer.setValue(QStringLiteral("127.0.0.1")));
    QString subject, filename;
    _closer->setHandler([&](QDialog *dialog) {
        if (auto *viewer = qobject_cast<vxQuickReportDialog *>(dialog)) {
            _closer->setHandler([&](QDialog *inner) {
                if (auto *mail = qobject_cast<vxEmailDialog *>(inner)) {
                    subject = mail->subjectEdit->text();
                    filename = mail->filenameEdit->text();
                    mail->toEdit->setText(QStringLiteral("team@trailgear.com"));
                    shoot(mail, QStringLiteral("email-dialog"));
                    mail->reject();
                }
            });
            viewer->emailButton->click();
            viewer->close();
        }
    });
    keywords = showTask<vxTaskKeywords>(200);
    keywords->quickReportMenu->actions().at(0)->trigger();
    _closer->setHandler({});
    QCOMPARE(subject, QStringLiteral("Attached is your Website Keywords Report"));
    QCOMPARE(filename,
        QStringLiteral("Trail Gear_WebsiteKeywordsReport_%1.htm")
            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

QTEST_MAIN(tst_NewcomerPath)
#include "tst_newcomerpath.moc"
