/*
 * Drives a real main window while code answers its dialogs, then checks the project database, the
 * folder, the recorded message boxes and the count of welcome offers. initTestCase() makes the
 * input files once; init() gives a test a new window, cleared settings and an empty box list, and
 * cleanup() takes these down and deletes the project files. A test sets its answer, environment or
 * cancel text before chooseAndOpen(), which returns when the import is over. The outcome reaches
 * the checks through shared state: currentProject, the "project" database connection and the boxes
 * stored by the responder.
 */
#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtEndian>
#include <QtTest>

#include "cvdialogcloser.h"
#include "elenginefile.h"
#include "timportfixtures.h"
#include "vxfolders.h"
#include "vximportkeys.h"
#include "vxcommandline.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmodulefactories.h"
#include "vxpreferenceskeys.h"
#include "vxprogress.h"
#include "vxsettings.h"

// File > Open of an old project (.rkp) and of an outside tool's project
// (.gml) through the main window with both modules: the new project file
// beside the chosen one, the overwrite question, the messages (a failed
// import says why), Cancel in the progress dialog, a project file that
// survives a failed import, and an old project named on the command line.

namespace {

// Counts the welcome offers instead of letting them open a dialog. The count tells how an import
// ended: 0 after a project was opened, 1 when the window was left without one.
class ImportWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;
    int offers = 0;

protected:
    void offerWelcomeDialog() override { ++offers; }
};

// One message request as the responder in init() saw it. The copy outlasts the request, so a test
// can compare captions, texts, buttons and icons after the import has returned.
struct Box
{
    QString caption;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// A file that cannot be opened gives a marker text, so a comparison can tell a missing file from
// an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What the task windows' lists show: every row's text, and of a property
// list the values.
QStringList shownRows(QWidget *window)
{
    QStringList rows;
    for (QTreeWidget *list : window->findChildren<QTreeWidget *>()) {
        // A property list has its names in column 0 and its values in column 1. The class is
        // matched by its name, so its header is not needed here.
        const int column = list->inherits("vxPropertyListView") ? 1 : 0;
        // The iterator also visits child items, and *it becomes null after the last one.
        for (QTreeWidgetItemIterator it(list); *it; ++it) {
            if (!(*it)->text(column).isEmpty())
                rows << list->objectName() + QStringLiteral(": ") + (*it)->text(column);
        }
    }
    return rows;
}

// An old project file holding text: the container around one zlib chunk.
QByteArray oldProjectFile(const QByteArray &text)
{
    const QByteArray stream = qCompress(text).mid(4); // without Qt's length prefix
    // Sizes are stored as four bytes, lowest first, whatever the byte order of the machine: 24
    // becomes 18 00 00 00 in hex.
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    // Both sizes stand before the stream, text size first, and again behind it in the reverse
    // order, with the text size once more before the closing mark. For "<Other><JTUrls/></Other>"
    // the text size is 24. The stream starts at byte 14 (6 + 4 + 4), and the file is 31 bytes
    // longer than its stream.
    return "KQM101" + le32(quint32(text.size())) + le32(quint32(stream.size())) + stream
        + le32(quint32(stream.size())) + le32(quint32(text.size())) + le32(quint32(text.size())) + "KQM10";
}

// Runs sql on the connection the window opened and gives one string per row, the columns joined by
// '|', as in "Corvelle|131|1". A query that fails gives the single row "<failed>", which cannot be
// taken for an empty result.
QStringList projectRows(const QString &sql)
{
    // The false keeps this call from opening a closed connection, so a project that the window did
    // not open shows up as a failed query.
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("project"), false));
    if (!query.exec(sql))
        return { QStringLiteral("<failed>") };
    QStringList rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// The tests share one temporary folder and its fixtures, while the window, the dialog closer and
// the responder are made anew for each run. Tests that write other input files remove them at
// their end, since cleanup() deletes only *.cvl.
class tst_ProjectImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oldProjectThroughFileOpen();
    void overwriteQuestion();
    void failedImportKeepsTheOldFile();
    void failedImportSaysWhy_data();
    void failedImportSaysWhy();
    void oldProjectOnTheCommandLine();
    void cancelInTheProgressDialog();
    void gbpProjectThroughFileOpen();
    void gbpToolMissing();
    void gbpToolHangsUntilCancel();

private:
    // File > Open with path chosen in the file dialog.
    void chooseAndOpen(const QString &path);
    // Cancels the progress dialog as soon as its label holds text.
    void cancelWhenShown(const QString &text);
    QStringList folderEntries() const;
    QStringList boxTexts() const;

    QTemporaryDir _dir;
    std::unique_ptr<vxFolders> _folders;
    std::unique_ptr<ImportWindow> _window;
    std::unique_ptr<cvDialogCloser> _closer;
    QList<Box> _boxes;
    // Index of the button that answers the overwrite question: 0 is Yes, 1 is No. init() sets it
    // back to Yes.
    int _overwriteAnswer = 0;
    // Polls for the progress dialog and stops itself once it has cancelled it. A timer that is
    // still active after an import therefore means that the awaited label never came up.
    QTimer _canceller;
    QString _cancelText;
};

void tst_ProjectImport::initTestCase()
{
    // A failed check here keeps the tests from running, so they can rely on the folder and the
    // fixtures.
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    // File names are appended to app without a separator, so the path has to end in one. Both
    // targets are removed first because QFile::link() and QFile::copy() refuse to replace an
    // existing file.
    const QString app = _folders->path(QStringLiteral("app"));
    // What an installation puts beside the program: the scripts and the engine pack.
    QFile::remove(app + QStringLiteral("sql"));
    QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/sql"), app + QStringLiteral("sql")));
    QFile::remove(app + QStringLiteral("natural.epk"));
    QVERIFY(
        QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), app + QStringLiteral("natural.epk")));
    // The fixture runner returns a failure text, and an empty one means success. This call
    // provides worked.rkp and worked.xml, the next one large.rkp.
    const QString failed = runRkpFixtures({ QStringLiteral("worked"), _dir.path() });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(runRkpFixtures(
        { QStringLiteral("bench"), _dir.filePath(QStringLiteral("large.rkp")), QStringLiteral("20"),
            QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("50") })
                .isEmpty());

    _canceller.setInterval(1);
    // Runs from the event processing that goes on during an import. The null check is needed
    // because the timer is started before there is a progress dialog.
    connect(&_canceller, &QTimer::timeout, this, [this] {
        if (sharedProgressDialog && sharedProgressDialog->labelText().contains(_cancelText)) {
            sharedProgressDialog->cancel();
            _canceller.stop();
        }
    });
}

void tst_ProjectImport::init()
{
    {
        vxSettings settings;
        settings.clear();
    }
    // Written after clear(), so that both checks are switched off whatever the cleared settings
    // held.
    vxPrefKeys::checkVersion.setValue(false);
    vxPrefKeys::checkEnginePacks.setValue(false);
    currentProject.clear();
    _boxes.clear();
    _overwriteAnswer = 0;
    // Answers each request without a user and records it, so an unexpected box shows up in the
    // comparisons. The overwrite question is known by its caption "Corvelle"; other requests get
    // their default button.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << Box { request.caption, request.text, request.buttons, request.icon };
        return request.caption == QLatin1String("Corvelle") ? _overwriteAnswer : request.defaultButton;
    });
    _closer = std::make_unique<cvDialogCloser>();
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    _window = std::make_unique<ImportWindow>();
    // A new window makes its welcome offer a little later, from the event loop. Waiting for it and
    // then setting the count to 0 keeps this offer out of the test's own count.
    QTRY_COMPARE(_window->offers, 1);
    _window->offers = 0;
    // The old project's engines are in the engine list (and so in every new project).
    for (int id : { 131, 224 }) {
        elEngine engine;
        engine._EngineID = id;
        engine._Name = QStringLiteral("Engine %1").arg(id);
        engineFile.emplace(id, engine);
    }
    // The environment belongs to the whole process, so values set by an earlier test would
    // otherwise reach the tool started in this one.
    qunsetenv("CV_FAKE_GBPRO_SLEEP_MS");
    qunsetenv("CV_FAKE_GBPRO_EXPORTS");
    qputenv("CV_FAKE_GBPRO_LOG", _dir.filePath(QStringLiteral("gbpro.log")).toLocal8Bit());
}

// Runs after a failed test as well, so it cannot assume that the test got to its end. The project
// is closed and the window destroyed before the project files are deleted, and no *.cvl remains to
// raise the overwrite question in the next test.
void tst_ProjectImport::cleanup()
{
    // A test that failed early may have left the timer running, and it could then cancel the next
    // test's import.
    _canceller.stop();
    // The command line test destroys the window and may fail before it makes the new one.
    if (_window)
        _window->closeProject();
    _window.reset();
    _closer.reset();
    vxMessageBox::setResponder(nullptr);
    vxMainWindow::setModuleFactories({});
    currentProject.clear();
    for (const QString &name : QDir(_dir.path()).entryList({ QStringLiteral("*.cvl") }, QDir::Files))
        QFile::remove(_dir.filePath(name));
}

void tst_ProjectImport::chooseAndOpen(const QString &path)
{
    // The handler holds a copy of path and acts on two kinds of dialog: it picks the file in the
    // file dialog and leaves the progress dialog open.
    _closer->setHandler([path](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(path);
            // QFileDialog::accept() is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(files, "accept");
        } else if (qobject_cast<QProgressDialog *>(dialog)) {
            dialog->show(); // left to the test: the closer must not cancel it
        }
    });
    _window->fileOpenProject();
    // Dropped again, so that the path of this call is not chosen in a file dialog that opens
    // later.
    _closer->setHandler({});
}

// Has to be called before chooseAndOpen(), which blocks until the import has ended. From then on
// the timer looks at the label about every millisecond.
void tst_ProjectImport::cancelWhenShown(const QString &text)
{
    _cancelText = text;
    _canceller.start();
}

QStringList tst_ProjectImport::folderEntries() const
{
    // Lists files only, so a subfolder such as "exports" does not count. Comparing two lists also
    // shows temporary files that an import left behind.
    return QDir(_dir.path()).entryList(QDir::Files, QDir::Name);
}

QStringList tst_ProjectImport::boxTexts() const
{
    QStringList texts;
    for (const Box &box : _boxes)
        texts << box.caption + QStringLiteral(": ") + box.text;
    return texts;
}

void tst_ProjectImport::oldProjectThroughFileOpen()
{
    const QStringList before = folderEntries();
    chooseAndOpen(_dir.filePath(QStringLiteral("worked.rkp")));
    // An empty list means that there was neither an overwrite question nor a failure message.
    QCOMPARE(boxTexts(), QStringList());
    const QString projectFile = _dir.filePath(QStringLiteral("worked.cvl"));
    QCOMPARE(currentProject.database(), projectFile);
    QVERIFY(QSqlDatabase::database(QStringLiteral("project"), false).isOpen());
    QCOMPARE(_window->offers, 0);
    // Only the new project file was added beside the old one.
    QStringList expected = before + QStringList { QStringLiteral("worked.cvl") };
    expected.sort();
    QCOMPARE(folderEntries(), expected);
    QCOMPARE(_window->recentFileProjectText(0).contains(QLatin1String("worked")), true);

    QCOMPARE(projectRows(QStringLiteral("SELECT name FROM urls ORDER BY url_id")),
        (QStringList { "a-example.com", "b-example.com" }));
    QCOMPARE(projectRows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        (QStringList { "blue widget", "o'neil" }));
    QCOMPARE(projectRows(
                 QStringLiteral("SELECT c.name, l.engine_id, l.display_order FROM se_category c, se_link l "
                                "WHERE l.category_id=c.category_id AND c.name='Corvelle' ORDER BY "
                                "l.display_order")),
        (QStringList { "Corvelle|131|1", "Corvelle|224|2" }));
    QCOMPARE(projectRows(QStringLiteral("SELECT name, started, imported_from FROM rankings")),
        (QStringList { "Corvelle|2007-03-15T00:00:00|2" }));
    QCOMPARE(projectRows(QStringLiteral("SELECT COUNT(*) FROM pages")), (QStringList { "2" }));
    // The ranks are those of the old project and not a count of the rows: the third row has rank
    // 11.
    QCOMPARE(projectRows(QStringLiteral("SELECT item_rank, item_title FROM result_items ORDER BY item_rank")),
        (QStringList { "1|T1", "2|T2", "11|T3" }));

    // The file mode of a new project (under the umask).
    _window->closeProject();
    // A project made by the window itself serves as the measure, which keeps the check independent
    // of the umask. An import that built its file as a private temporary one and renamed it would
    // be noticed here.
    const QString made = _dir.filePath(QStringLiteral("made.cvl"));
    QVERIFY(_window->createFileProject(made));
    _window->closeProject();
    QCOMPARE(QFile::permissions(projectFile), QFile::permissions(made));
    QFile::remove(made);
}

// Answers No and then Yes for the same file. After No the file must be untouched and no project
// open; after Yes the import must replace it. The placeholder text is no database, so the rows
// counted at the end can come only from the import.
void tst_ProjectImport::overwriteQuestion()
{
    const QString projectFile = _dir.filePath(QStringLiteral("worked.cvl"));
    {
        QFile existing(projectFile);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the user's old file");
    }
    _overwriteAnswer = 1; // No
    chooseAndOpen(_dir.filePath(QStringLiteral("worked.rkp")));
    QCOMPARE(boxTexts(),
        QStringList { QStringLiteral(
            "Corvelle: The project file 'worked.cvl' alread exists. Would you like to overwrite it?") });
    QCOMPARE(_boxes.at(0).buttons, (QStringList { QStringLiteral("&Yes"), QStringLiteral("&No") }));
    QCOMPARE(contents(projectFile), QByteArray("the user's old file"));
    QVERIFY(currentProject.isEmpty());
    QCOMPARE(_window->offers, 1);

    _boxes.clear();
    _overwriteAnswer = 0; // Yes
    chooseAndOpen(_dir.filePath(QStringLiteral("worked.rkp")));
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(currentProject.database(), projectFile);
    QCOMPARE(projectRows(QStringLiteral("SELECT COUNT(*) FROM result_items")), (QStringList { "3" }));
}

void tst_ProjectImport::failedImportKeepsTheOldFile()
{
    const QString damaged = _dir.filePath(QStringLiteral("damaged.rkp"));
    QByteArray bytes = contents(_dir.filePath(QStringLiteral("worked.rkp")));
    // XOR with a value other than zero changes the byte whatever it held, and the file keeps its
    // length. In the layout of oldProjectFile() the stream begins at byte 14, so byte 30 lies
    // inside the compressed data.
    bytes[30] = char(bytes[30] ^ 0x5a);
    {
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString projectFile = _dir.filePath(QStringLiteral("damaged.cvl"));
    {
        QFile existing(projectFile);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    // Taken after both files were written, so a difference later on is the work of the import.
    const QStringList before = folderEntries();
    const QStringList listsBefore = shownRows(_window.get());
    // The answer is still Yes from init(), so the import has leave to replace damaged.cvl. The old
    // content survives because the import fails before anything takes its place.
    chooseAndOpen(damaged);
    QCOMPARE(boxTexts(),
        (QStringList {
            QStringLiteral(
                "Corvelle: The project file 'damaged.cvl' alread exists. Would you like to overwrite it?"),
            QStringLiteral(
                "Importing Project: Failed importing project.<br><br>The file is damaged: a compressed "
                "part of it cannot be unpacked.<br><br><nobr>%1</nobr>")
                .arg(damaged) }));
    QCOMPARE(_boxes.last().icon, QMessageBox::Warning);
    QCOMPARE(contents(projectFile), QByteArray("kept"));
    // No list shows a row of the project that was built and thrown away:
    // they show what they show with no project.
    QCOMPARE(shownRows(_window.get()), listsBefore);
    QCOMPARE(folderEntries(), before);
    QVERIFY(currentProject.isEmpty());
    // Closing the database would not be enough: the connection itself has to be gone from Qt's
    // list.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
    QCOMPARE(_window->offers, 1);
    QFile::remove(damaged);
}

// Qt calls this once, before init() runs for the first row, so it uses the files from
// initTestCase() and not the window. Each row breaks the file at a different stage: its length,
// its opening mark, its XML, and last its root element.
void tst_ProjectImport::failedImportSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QByteArray worked = contents(_dir.filePath(QStringLiteral("worked.rkp")));
    QByteArray document = contents(_dir.filePath(QStringLiteral("worked.xml")));
    QTest::newRow("cut short") << worked.left(worked.size() / 2)
                               << "The file is cut short: it ends before the end of the project.";
    QTest::newRow("not an old project")
        << QByteArray("PK\3\4 a zip file, not a project") << "The file is not a Corvelle 1.0 project file.";
    // The changed end tag is as long as the right one, so the positions in the text stay the same.
    // The container around it is intact, which lets the import get as far as the XML parser.
    // replace() alters document itself.
    QTest::newRow("damaged markup") << oldProjectFile(
        document.replace("</JTSearchTerms>", "</JTSearchTermz>"))
                                    << "The project in the file is damaged at line 3, column 90 of its text: "
                                       "Opening and ending tag mismatch.";
    QTest::newRow("another document")
        << oldProjectFile("<Other><JTUrls/></Other>") << "The file holds no Corvelle 1.0 project.";
}

// A failed import says, under the message it always gave, what is wrong with
// the file, as a warning.
void tst_ProjectImport::failedImportSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString file = _dir.filePath(QStringLiteral("broken.rkp"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A partly written file would be a damaged one of another kind and could give the wrong
        // message.
        QCOMPARE(out.write(bytes), qint64(bytes.size()));
    }
    const QStringList before = folderEntries();
    chooseAndOpen(file);
    // The reason is escaped because the message is rich text. Passing both values to one arg()
    // call keeps a percent sign in the first from being taken for a place marker. There is no
    // overwrite question, as no broken.cvl exists.
    QCOMPARE(boxTexts(),
        QStringList {
            QStringLiteral("Importing Project: Failed importing project.<br><br>%1<br><br><nobr>%2</nobr>")
                .arg(why.toHtmlEscaped(), file) });
    QCOMPARE(_boxes.first().icon, QMessageBox::Warning);
    QCOMPARE(_boxes.first().buttons, QStringList { QStringLiteral("OK") });
    QCOMPARE(folderEntries(), before);
    QVERIFY(currentProject.isEmpty());
    QCOMPARE(_window->offers, 1);
    QFile::remove(file);
}

// "corvelle old.rkp" imports the old project as File > Open does.
void tst_ProjectImport::oldProjectOnTheCommandLine()
{
    // The window from init() was made without a command line, so it goes and a new one is made
    // after the command line object.
    _window.reset();
    const QString old = _dir.filePath(QStringLiteral("worked.rkp"));
    // argv needs writable characters, so the texts live in named byte arrays that outlast it. The
    // count of 2 leaves out the closing null pointer.
    QByteArray program("corvelle");
    QByteArray argument = old.toUtf8();
    char *argv[] = { program.data(), argument.data(), nullptr };
    const vxCommandLine commandLine(2, argv, vxCommandLine::Program::Corvelle);
    QCOMPARE(commandLine.mode(), 2);
    _window = std::make_unique<ImportWindow>();
    const QString projectFile = _dir.filePath(QStringLiteral("worked.cvl"));
    // Nothing here calls the import. The new window starts it from the event loop, so the test
    // waits until the project is there.
    QTRY_COMPARE(currentProject.database(), projectFile);
    QCOMPARE(boxTexts(), QStringList());
    // The count belongs to the new window and starts at 0, so the offer awaited in init() plays no
    // part.
    QCOMPARE(_window->offers, 0);
    QCOMPARE(projectRows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        (QStringList { "blue widget", "o'neil" }));
    QCOMPARE(projectRows(QStringLiteral("SELECT COUNT(*) FROM result_items")), (QStringList { "3" }));
    QCOMPARE(contents(old), contents(_dir.filePath(QStringLiteral("worked.rkp"))));
}

void tst_ProjectImport::cancelInTheProgressDialog()
{
    const QStringList before = folderEntries();
    // Cancels in the last step, when the import has the most to undo.
    cancelWhenShown(QStringLiteral("(Step 7 of 7)"));
    chooseAndOpen(_dir.filePath(QStringLiteral("large.rkp")));
    // Shows that Cancel was really pressed; the checks below are about a cancelled import and not
    // one that ended by itself.
    QVERIFY(!_canceller.isActive());
    // No failure message after Cancel, and no project, not even a part of one.
    QCOMPARE(boxTexts(), QStringList());
    // Joined to one string, so that a mismatch prints both lists in full and not just the first
    // difference.
    QCOMPARE(folderEntries().join(QLatin1Char(' ')), before.join(QLatin1Char(' ')));
    QVERIFY(currentProject.isEmpty());
    QCOMPARE(_window->offers, 1);
}

void tst_ProjectImport::gbpProjectThroughFileOpen()
{
    const QString exports = _dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(exports));
    QFile domains(exports + QStringLiteral("/gbp_domains.txt"));
    QVERIFY(domains.open(QIODevice::WriteOnly));
    domains.write(".tool.example.com www.other.example.net");
    domains.close();
    QFile engines(exports + QStringLiteral("/gbp_engines.txt"));
    QVERIFY(engines.open(QIODevice::WriteOnly));
    // Three names separated by carriage returns. Two find an engine and become the links checked
    // at the end, and Baidu makes up the count of 1 in the second message.
    engines.write("MSN\rGoogle\rBaidu\r");
    engines.close();
    qputenv("CV_FAKE_GBPRO_EXPORTS", exports.toLocal8Bit());
    QVERIFY(vxImportKeys::gbpProgram.setValue(QStringLiteral(CV_FAKE_GBPRO)));
    // The space in the name shows whether the path reaches the tool as a single argument. An empty
    // file will do, since the data comes from the exports folder.
    const QString gml = _dir.filePath(QStringLiteral("tool project.gml"));
    QFile(gml).open(QIODevice::WriteOnly);

    chooseAndOpen(gml);
    QCOMPARE(_boxes.size(), 2);
    QCOMPARE(_boxes.at(0).caption, QStringLiteral("Import Gremble Pro Project"));
    QVERIFY(_boxes.at(0).text.startsWith(
        QLatin1String("<p>In order to import your Gremble Pro project files, you "
                      "need to be using version 7.0.9 or later")));
    QCOMPARE(_boxes.at(0).buttons, QStringList { QStringLiteral("Continue") });
    // Baidu is no engine of this program.
    QCOMPARE(_boxes.at(1).caption + QStringLiteral(": ") + _boxes.at(1).text,
        QStringLiteral("Import Gremble Pro Project: Search engine names of the project without a search "
                       "engine in Corvelle: 1. They were not added."));
    QCOMPARE(currentProject.database(), _dir.filePath(QStringLiteral("tool project.cvl")));
    // The tool ran in the cache folder.
    QFile log(_dir.filePath(QStringLiteral("gbpro.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList call = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // The log holds the working folder, then one argument per line. The folder is compared in
    // canonical form because a process sees its working folder with symbolic links resolved.
    QCOMPARE(call.mid(0, 3),
        (QStringList { QFileInfo(_folders->cachePath()).canonicalFilePath(), QStringLiteral("-xml"), gml }));
    QCOMPARE(projectRows(QStringLiteral("SELECT name FROM urls ORDER BY url_id")),
        (QStringList { "example.com", "example.net" }));
    QCOMPARE(projectRows(QStringLiteral("SELECT l.engine_id FROM se_category c, se_link l WHERE "
                                        "l.category_id=c.category_id AND c.name='Gremble Pro' ORDER BY "
                                        "l.display_order")),
        (QStringList { "1", "2" }));
    QFile::remove(gml);
}

void tst_ProjectImport::gbpToolMissing()
{
    const QString gml = _dir.filePath(QStringLiteral("t.gml"));
    QFile(gml).open(QIODevice::WriteOnly);
    const QStringList before = folderEntries();
    // Without a setting the tool is looked for in its standard folder.
    chooseAndOpen(gml);
    // The introduction, the message about the missing tool and the general failure, in this order.
    QCOMPARE(_boxes.size(), 3);
    QCOMPARE(_boxes.at(1).caption, QStringLiteral("Import Gremble Pro Project"));
    QCOMPARE(_boxes.at(1).text,
        QStringLiteral("<p>Gremble Pro was not found in the standard installation directory.</p><p>Search "
                       "Location: '%1'</p>")
            .arg(_folders->filePath(QStringLiteral("Gremble Pro"), QStringLiteral("GBPro.exe"))));
    QCOMPARE(_boxes.at(1).buttons, QStringList { QStringLiteral("Cancel") });
    QCOMPARE(_boxes.at(2).caption + QStringLiteral(": ") + _boxes.at(2).text,
        QStringLiteral("Importing Project: Failed importing project."));
    QCOMPARE(_boxes.at(2).icon, QMessageBox::Warning);
    QCOMPARE(folderEntries(), before);
    QVERIFY(currentProject.isEmpty());

    // A file there that is no program.
    _boxes.clear();
    const QString notProgram = _dir.filePath(QStringLiteral("GBPro.exe"));
    // The file exists but is empty and not executable, so the search succeeds and the start fails,
    // which has a message of its own.
    QFile(notProgram).open(QIODevice::WriteOnly);
    QVERIFY(vxImportKeys::gbpProgram.setValue(notProgram));
    chooseAndOpen(gml);
    QCOMPARE(boxTexts().mid(1),
        (QStringList {
            QStringLiteral("Import Gremble Pro Project: Gremble Pro is not available in the standard "
                           "location. Reinstall Gremble Pro in the standard location to correct this "
                           "problem."),
            QStringLiteral("Importing Project: Failed importing project.") }));
    QFile::remove(notProgram);
    QFile::remove(gml);
}

void tst_ProjectImport::gbpToolHangsUntilCancel()
{
    // Two minutes of sleep, so the import can end soon only if Cancel stops the wait for the tool.
    qputenv("CV_FAKE_GBPRO_SLEEP_MS", "120000");
    QVERIFY(vxImportKeys::gbpProgram.setValue(QStringLiteral(CV_FAKE_GBPRO)));
    const QString gml = _dir.filePath(QStringLiteral("hangs.gml"));
    QFile(gml).open(QIODevice::WriteOnly);
    const QStringList before = folderEntries();
    cancelWhenShown(QStringLiteral("Extracting project from Gremble Pro"));
    chooseAndOpen(gml);
    QVERIFY(!_canceller.isActive());
    QCOMPARE(_boxes.size(), 1); // the introduction only: no failure after Cancel
    QCOMPARE(folderEntries(), before);
    QVERIFY(currentProject.isEmpty());
    // The tool was ended.
    QFile log(_dir.filePath(QStringLiteral("gbpro.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList call = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // The fourth line of the log has the process id after four leading characters. A missing line
    // gives an empty string and so 0, which the next check rejects: kill() with 0 would ask about
    // the test's own process group and succeed.
    const qint64 pid = call.value(3).mid(4).toLongLong();
    QVERIFY(pid > 0);
    // Signal 0 sends nothing and only asks whether the process exists. A process that has ended
    // but was not waited for still exists, so the import must have done both.
    QVERIFY(::kill(pid_t(pid), 0) != 0);
    QFile::remove(gml);
}

QTEST_MAIN(tst_ProjectImport)
#include "tst_projectimport.moc"
