/*
 * Opens the about dialog and the license viewer, compares their widgets and texts with the
 * expected form, and prints the agreement to PDF files whose pages are counted. The modal dialogs
 * block the click that opens them, so a timer from whenShown() is set up first and acts on the
 * dialog from inside its event loop. The working folder decides which license.htm the viewer
 * finds, so tests change it before they make a viewer and init() sets it back. The shared printer
 * and the main window's status bar are set up once for all tests.
 */
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextTable>
#include <QTimer>

#include "cvversion.h"
#include "vxaboutdialog.h"
#include "vxfolders.h"
#include "vxlicenseviewerdialog.h"
#include "vxmainwidget.h"
#include "vxprinter.h"

namespace {

// Runs action once on the modal dialog of type T when it shows, while the
// returned watcher lives.
template <typename T> std::unique_ptr<QTimer> whenShown(const std::function<void(T *)> &action)
{
    // The caller must keep the returned pointer: destroying it ends the polling, even if the
    // dialog never came.
    auto poll = std::make_unique<QTimer>();
    QTimer *timer = poll.get();
    // action is captured by value because the caller's function object may be a temporary that is
    // gone when the timer fires. The timer is also the context object, so the connection ends with
    // it.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the action, which may run an event loop of its own; the timer would
            // otherwise fire again for the same dialog.
            timer->stop();
            action(dialog);
        }
    });
    timer->start(20);
    return poll;
}

// Counts the page objects in the raw bytes. The pattern wants a character other than 's' after
// "/Page", so "/Type /Pages", the node that holds the pages together, is left out. Returns -1 if
// the file cannot be opened. Latin-1 turns each byte into one character, so binary parts do no
// harm.
int pdfPages(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(
        QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY leaves only this function: the test is marked as failed, but its caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Qt::WindowFlags dialogFlags()
{
    // With CustomizeWindowHint a dialog gets just the hints that are named, so there is a title
    // but no system menu. viewLicense() checks that the viewer opened by the about dialog has no
    // such menu either.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

} // namespace

// The path and the working folder are changed for the whole process, so the old values are kept
// here and put back in cleanupTestCase().
class tst_AboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void form();
    void informationPage();
    void viewLicense();
    void viewerForm();
    void print_data();
    void print();
    void printCancelled();

private:
    // Prints the viewer's document to a PDF file; its page count.
    int printViewer(vxLicenseViewerDialog &viewer, const QString &pdf);

    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _temp;
    QString _savedPath;
    QString _savedFolder;
    std::unique_ptr<QMainWindow> _mainWindow;
};

void tst_AboutDialog::initTestCase()
{
    QVERIFY(_temp.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    // The programs whose versions the dialog reads, as an install lays them out.
    _savedPath = QString::fromLocal8Bit(qgetenv("PATH"));
    // Put in front, so that these programs are found before others of the same name.
    qputenv("PATH", QByteArray(CORVELLE_BIN_DIR ":") + qgetenv("PATH"));
    _savedFolder = QDir::currentPath();
    // The status bar the viewer reports printing in.
    _mainWindow = std::make_unique<QMainWindow>();
    _mainWindow->setObjectName(QStringLiteral("mainWindow"));
    _mainWindow->statusBar();
    setMainWidget(_mainWindow.get());
    // The viewer prints through this global printer, which lets a test choose the output file
    // beforehand. The test owns it and deletes it in cleanupTestCase().
    sharedPrinter = new QPrinter(QPrinter::HighResolution);
}

void tst_AboutDialog::cleanupTestCase()
{
    qputenv("PATH", _savedPath.toLocal8Bit());
    QDir::setCurrent(_savedFolder);
    // Reset while the window still exists, since _mainWindow is destroyed later, together with the
    // test object.
    setMainWidget(nullptr);
    delete sharedPrinter;
    sharedPrinter = nullptr;
}

void tst_AboutDialog::init()
{
    // print() leaves the process in a temporary folder that is deleted when it returns, so each
    // run starts from the saved folder.
    QDir::setCurrent(_savedFolder);
}

void tst_AboutDialog::form()
{
    vxAboutDialog dialog(nullptr, QString(), true, dialogFlags());
    QCOMPARE(dialog.objectName(), QStringLiteral("vxAboutBase"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Corvelle"));
    // Lower bounds only, because the layout may need more room with other fonts.
    QVERIFY(dialog.width() >= 618 && dialog.height() >= 370);
    QCOMPARE(dialog.font().family(), QStringLiteral("Verdana"));
    QCOMPARE(dialog.backgroundFrame->size(), QSize(616, 320));
    QVERIFY(!dialog.backgroundFrame->palette().brush(QPalette::Window).texture().isNull());
    QCOMPARE(dialog.versionTextLabel->text(), QStringLiteral("Version:"));
    QVERIFY(dialog.versionTextLabel->font().bold() && dialog.versionLabel->font().bold());
    QVERIFY(dialog.versionTextLabel->alignment() & Qt::AlignRight);
    // The running program's version as major.minor.release.build, read from its file.
    QCOMPARE(dialog.versionLabel->text(), QStringLiteral(CV_VERSION_FULL));
    // Checks the form apart from the value: a version macro with fewer than four parts would pass
    // the comparison above but not this.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                .match(dialog.versionLabel->text())
                .hasMatch());
    QCOMPARE(dialog.licenseBrowser->palette().color(QPalette::Base), QColor(235, 243, 221));
    QVERIFY(dialog.licenseBrowser->isReadOnly());
    QCOMPARE(dialog.licenseButton->text(), QStringLiteral("View End-User License Agreement"));
    QCOMPARE(dialog.okButton->text(), QStringLiteral("OK"));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.okButton->click();
    QVERIFY(!dialog.isVisible());
}

void tst_AboutDialog::informationPage()
{
    vxAboutDialog dialog(nullptr, QString(), true, dialogFlags());
    QTextDocument *page = dialog.licenseBrowser->document();

    // Exactly one table of four rows, first on the page.
    QList<QTextTable *> tables;
    // A QTextTable is a QTextFrame, so tables at the top level of the page are among the root
    // frame's children.
    for (QTextFrame *frame : page->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables << table;
    }
    QCOMPARE(tables.size(), 1);
    QTextTable *table = tables.first();
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->columns(), 2);
    // Selects a cell from its first to its last position and gives its text. Non-breaking spaces
    // become plain ones, so that "App Folder:" matches however the page spaces it.
    auto cell = [table](int row, int column) {
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        cursor.setPosition(
            table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::Nbsp, QLatin1Char(' '));
    };
    const QStringList labels { "Trovik Version:", "App Folder:", "App Data:", "Projects:" };
    const QStringList values { QStringLiteral(CV_VERSION_FULL), _folders->path(QStringLiteral("app")),
        _folders->dataPath(), _folders->path(QStringLiteral("projects")) };
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(cell(row, 0), labels.at(row));
        QCOMPARE(cell(row, 1), values.at(row));
    }
    // An empty expected value would match an empty cell, so the comparisons above mean something
    // only if none is empty.
    QVERIFY(!values.contains(QString()));

    // Then the heading, the credits and the legal notice last.
    const QString text = page->toPlainText();
    const int heading = text.indexOf(QLatin1String("Additional Information"));
    const int credits = text.indexOf(QLatin1String("sendEmail"));
    const int ownership = text.indexOf(QLatin1String("trademark of Bexmoor"));
    const int warning = text.indexOf(QLatin1String("Warning:"));
    // indexOf() gives -1 for a missing text. "Projects:" was found in the table, so the heading
    // must be at a real position, and the rising order below then proves that the other texts are
    // there too.
    QVERIFY(text.indexOf(QLatin1String("Projects:")) < heading);
    QVERIFY(heading < credits && credits < ownership && ownership < warning);
    QVERIFY(text.trimmed().endsWith(QLatin1String("under the law.")));
}

void tst_AboutDialog::viewLicense()
{
    // The agreement is installed beside the programs.
    QVERIFY(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/license.htm")));
    QDir::setCurrent(QStringLiteral(CORVELLE_BIN_DIR));

    vxAboutDialog about(nullptr, QString(), true, dialogFlags());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QString shownText;
    bool onTop = false;
    // Made before the click, which does not return until the viewer is closed. The text and the
    // flags are copied out here because the viewer no longer exists afterwards.
    const auto watcher = whenShown<vxLicenseViewerDialog>([&](vxLicenseViewerDialog *viewer) {
        shownText = viewer->licenseBrowser->toPlainText();
        onTop = viewer->parentWidget() == &about && viewer->isModal()
            && !(viewer->windowFlags() & Qt::WindowSystemMenuHint);
        viewer->closeButton->click();
    });
    about.licenseButton->click();
    // Starts as false, so this also fails if the viewer never came up.
    QVERIFY(onTop);
    QVERIFY(shownText.startsWith(QLatin1String("Corvelle End-User License Agreement")));
    QVERIFY(about.isVisible());
    QVERIFY(!about.findChild<vxLicenseViewerDialog *>());
}

void tst_AboutDialog::viewerForm()
{
    vxLicenseViewerDialog viewer(nullptr, QString(), true, dialogFlags());
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Corvelle End-User License Agreement"));
    QCOMPARE(viewer.printButton->text(), QStringLiteral("&Print"));
    QCOMPARE(viewer.closeButton->text(), QStringLiteral("&Close"));
    QVERIFY(viewer.isSizeGripEnabled());
    QVERIFY(viewer.width() >= 668 && viewer.height() >= 572);
    const QLabel *pieces[]
        = { viewer.pixmapLabel1, viewer.pixmapLabel2, viewer.pixmapLabel3, viewer.pixmapLabel4,
              viewer.pixmapLabel5, viewer.pixmapLabel6, viewer.pixmapLabel7, viewer.pixmapLabel8 };
    // The viewer can be resized, so each piece has to scale its picture to the size of its label.
    for (const QLabel *piece : pieces) {
        QVERIFY(!piece->pixmap().isNull());
        QVERIFY(piece->hasScaledContents());
    }
    QCOMPARE(viewer.licenseBrowser->searchPaths().first(), QCoreApplication::applicationDirPath());
}

// Returns the page count, -1 if there is no readable PDF, or -2 if the print dialog never showed
// or the viewer was not locked while it was open. Both negative values are below the minimum of
// each row in print_data().
int tst_AboutDialog::printViewer(vxLicenseViewerDialog &viewer, const QString &pdf)
{
    sharedPrinter->setOutputFormat(QPrinter::PdfFormat);
    sharedPrinter->setOutputFileName(pdf);
    bool disabledMeanwhile = false;
    const auto watcher = whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
        // Looked at while the print dialog is open: both buttons must be disabled and an override
        // cursor set.
        disabledMeanwhile = !viewer.printButton->isEnabled() && !viewer.closeButton->isEnabled()
            && QApplication::overrideCursor();
        dialog->accept();
    });
    viewer.printButton->click();
    if (!disabledMeanwhile)
        return -2;
    return pdfPages(pdf);
}

void tst_AboutDialog::print_data()
{
    QTest::addColumn<int>("paragraphs"); // of the document in the working folder; -1: none there
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");

    QTest::newRow("no agreement: one numbered page") << -1 << 1 << 1;
    QTest::newRow("short") << 3 << 1 << 1;
    // The exact number of pages depends on the fonts, so the range is wide. It still needs at
    // least 3 pages, which shows that the text is divided.
    QTest::newRow("long, paged") << 400 << 3 << 60;
}

void tst_AboutDialog::print()
{
    QFETCH(int, paragraphs);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);

    QTemporaryDir folder;
    // With -1 no file is written and the folder stays empty, while 0 would give a document with
    // just the heading.
    if (paragraphs >= 0) {
        QByteArray html = "<html><body><h2>Agreement</h2>";
        for (int i = 0; i < paragraphs; ++i)
            html += "<p>Paragraph " + QByteArray::number(i)
                + " of the agreement, long enough to fill a line.</p>";
        writeFile(folder.filePath(QStringLiteral("license.htm")), html + "</body></html>");
    }
    // Has to come before the viewer is made: its text is checked right after construction, so it
    // is loaded there.
    QDir::setCurrent(folder.path());

    vxLicenseViewerDialog viewer(nullptr, QString(), true, dialogFlags());
    QCOMPARE(viewer.licenseBrowser->toPlainText().isEmpty(), paragraphs < 0);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const int pages = printViewer(viewer, _temp.filePath(QStringLiteral("print.pdf")));
    // Prints the number on failure, which tells a wrong count from the -1 and -2 of the helpers.
    QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
    // What printViewer() saw locked must be free again, with the cursor and the status bar
    // restored and the viewer still open.
    QVERIFY(viewer.printButton->isEnabled() && viewer.closeButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(_mainWindow->statusBar()->currentMessage().isEmpty());
    QVERIFY(viewer.isVisible());
}

void tst_AboutDialog::printCancelled()
{
    vxLicenseViewerDialog viewer(nullptr, QString(), true, dialogFlags());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QString pdf = _temp.filePath(QStringLiteral("cancelled.pdf"));
    sharedPrinter->setOutputFileName(pdf);
    // The status bar gets a text first, so that the check for an empty one at the end shows that
    // the viewer cleared it even though nothing was printed.
    _mainWindow->statusBar()->showMessage(QStringLiteral("left over"));
    // Rejects the print dialog, after which no PDF file may exist and the viewer must be usable
    // again.
    const auto watcher = whenShown<QPrintDialog>([](QPrintDialog *dialog) { dialog->reject(); });
    viewer.printButton->click();
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(viewer.printButton->isEnabled() && viewer.closeButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(_mainWindow->statusBar()->currentMessage().isEmpty());
}

QTEST_MAIN(tst_AboutDialog)
#include "tst_aboutdialog.moc"
