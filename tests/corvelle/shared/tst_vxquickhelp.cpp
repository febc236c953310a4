/*
 * Tests the quick help panel from the outside: its look and texts, its page history, the message
 * for a page that cannot be found, the find dialog it opens and its printing to PDF. The help
 * pages are copied beside the program once, then init builds a new panel for each test or data
 * row, so no test inherits a page history from another. A click that opens a modal dialog blocks
 * until the dialog closes; such tests queue a zero timer first, and its callback runs inside the
 * dialog's own event loop. Print results are checked by counting pages in the PDF written.
 */
#include <QtTest>

#include <QFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QToolButton>

#include "vxfolders.h"
#include "vxprinter.h"
#include "vxquickhelp.h"
#include "vxquickhelpfinddialog.h"

namespace {

// Copies the tree file by file and keeps the relative paths, so "from/a/b.html" lands at
// "to/a/b.html". Folders that hold no file are not created, because the iterator yields files and
// the folders are made for them on the way.
void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        // QFile::copy neither creates missing folders nor replaces an existing file, so the folder
        // is made and an old target removed first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(source, target);
    }
}

// Creates or overwrites the file with the text as UTF-8. False means it could not be opened or
// written; an empty text writes 0 bytes and still counts as success. The file closes when it goes
// out of scope, so a caller can load it at once.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Pages of a PDF file as Qt writes it.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so binary streams in the file do not disturb the
    // search. The [^s] keeps out the node of the page tree: "/Type /Page" followed by a line break
    // counts, "/Type /Pages" does not.
    return QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]"));
}

} // namespace

// Runs from a program folder of its own with the shipped help pages beside it.
class Tst_vxquickhelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panel();
    void texts_data();
    void texts();
    void historyButtons();
    void missingPage();
    void absolutePath();
    void findOpensTheDialogOnTheBrowser();
    void printPages_data();
    void printPages();
    void printSetupCancelled();
    void printSetupAccepted();

private:
    std::unique_ptr<vxFolders> _folders;
    std::unique_ptr<vxQuickHelp> _help;
    // One folder for the whole run, so the tests and data rows that write here use file names of
    // their own.
    QTemporaryDir _dir;
};

// The old help folder is removed first, so that a page no longer in the source tree cannot linger
// from an earlier run. The copy has to be in place before init builds a panel, because the panel
// loads index.html while it is constructed.
void Tst_vxquickhelp::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
    QDir(_folders->path("help")).removeRecursively();
    copyFolder(CORVELLE_SOURCE_DIR "/data/help", _folders->path("help"));
}

void Tst_vxquickhelp::init()
{
    _help = std::make_unique<vxQuickHelp>(nullptr, "quick_start_widget");
    _help->resize(260, 400);
}

void Tst_vxquickhelp::cleanup()
{
    _help.reset();
}

// Looks at a panel as init leaves it, so the start page must come from the constructor alone. The
// buttons carry icons without text; if an icon fails to load, the failure names its button.
void Tst_vxquickhelp::panel()
{
    QCOMPARE(_help->objectName(), QStringLiteral("quick_start_widget"));
    QCOMPARE(_help->windowTitle(), QStringLiteral("Quick Help"));
    QCOMPARE(_help->browser->source().toString(), QStringLiteral("index.html"));
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Quick Start Guide"));
    QCOMPARE(_help->browser->palette().color(QPalette::Base), QColor(255, 255, 225));
    QCOMPARE(_help->line1->width(), 8);
    QCOMPARE(_help->line1->maximumHeight(), 23);
    for (QToolButton *button : { _help->backwardButton, _help->forwardButton, _help->homeButton,
             _help->searchButton, _help->printButton }) {
        QVERIFY(button->autoRaise());
        QVERIFY(button->text().isEmpty());
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
    }
}

// The first column is the button's object name, by which texts() finds it in the panel. An empty
// QKeySequence stands for a button without a shortcut.
void Tst_vxquickhelp::texts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("whatsThis");

    QTest::newRow("backward") << "backwardButton" << QKeySequence("Alt+Left") << "Backward"
                              << "Moves backward one topic";
    QTest::newRow("forward") << "forwardButton" << QKeySequence("Alt+Right") << "Forward"
                             << "Moves forward one topic";
    QTest::newRow("home") << "homeButton" << QKeySequence("Ctrl+Home") << "Quick Start Guide"
                          << "Displays the Quick Start Guide index";
    QTest::newRow("find") << "searchButton" << QKeySequence() << "Find"
                          << "Searches within the current topic";
    QTest::newRow("print") << "printButton" << QKeySequence() << "Print"
                           << "Prints the current topic";
}

void Tst_vxquickhelp::texts()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, tip);
    QFETCH(QString, whatsThis);

    auto *widget = _help->findChild<QToolButton *>(button);
    QVERIFY(widget);
    QCOMPARE(widget->shortcut(), shortcut);
    QCOMPARE(widget->toolTip(), tip);
    QCOMPARE(widget->whatsThis(), whatsThis);
    QCOMPARE(_help->browser->whatsThis(), QStringLiteral("Displays the current Quick Start topic"));
}

// The history grows from the index to Keywords to Run Reports. Back then shows Keywords and
// enables Forward, Forward returns to Run Reports, and Home opens the index page. The first two
// checks hold because the panel is new and has one page in its history.
void Tst_vxquickhelp::historyButtons()
{
    QVERIFY(!_help->backwardButton->isEnabled());
    QVERIFY(!_help->forwardButton->isEnabled());

    _help->setSource("ws_keywords.html");
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Keywords"));
    QVERIFY(_help->backwardButton->isEnabled());
    QVERIFY(!_help->forwardButton->isEnabled());

    _help->setSource("rk_reports.html");
    _help->backwardButton->click();
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Keywords"));
    QVERIFY(_help->forwardButton->isEnabled());
    _help->forwardButton->click();
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Run Reports"));

    _help->homeButton->click();
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Quick Start Guide"));

    // A link inside a page.
    _help->browser->setSource(QUrl("ws_urls.html"));
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Domains"));
}

// A page that is not found still becomes a history entry: Back leaves it for Keywords, and Forward
// tries to load it again and shows the same kind of message.
void Tst_vxquickhelp::missingPage()
{
    _help->setSource("ws_keywords.html");
    // Has to be set before the load that prints the warning. One call covers one message, so it is
    // repeated before Forward; an expected warning that does not come fails the test.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("QTextBrowser: No document for .*no_such_task.html"));
    _help->setSource("no_such_task.html");
    QCOMPARE(_help->browser->toPlainText(),
        QStringLiteral("Unable to locate help file: %1")
            .arg(_folders->filePath("help", "no_such_task.html")));
    QVERIFY(_help->backwardButton->isEnabled());
    _help->backwardButton->click();
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Keywords"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("QTextBrowser: No document for .*no_such_task.html"));
    _help->forwardButton->click();
    QVERIFY(_help->browser->toPlainText().startsWith("Unable to locate help file: "));
}

// A full path is opened as it stands, outside the help folder, and becomes the base for relative
// links: next.html is found in _dir. The message for a missing file likewise shows the full path
// that was given.
void Tst_vxquickhelp::absolutePath()
{
    const QString page = _dir.filePath("elsewhere.html");
    QVERIFY(writeFile(page,
        "<html><head><title>Elsewhere</title></head><body>"
        "<a href=\"next.html\">next</a></body></html>"));
    QVERIFY(writeFile(_dir.filePath("next.html"), "<html><head><title>Next</title></head></html>"));
    _help->setSource(page);
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Elsewhere"));
    // Links resolve beside the page, not in the help folder.
    _help->browser->setSource(QUrl("next.html"));
    QCOMPARE(_help->browser->documentTitle(), QStringLiteral("Next"));

    const QString missing = _dir.filePath("gone.html");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QTextBrowser: No document for .*gone.html"));
    _help->setSource(missing);
    QCOMPARE(_help->browser->toPlainText(), QStringLiteral("Unable to locate help file: %1").arg(missing));
}

// Runs the dialog twice: once through the button, to see it destroyed after closing, and once
// through findClicked(), to check its name and its parent.
void Tst_vxquickhelp::findOpensTheDialogOnTheBrowser()
{
    QPointer<vxQuickHelpFindDialog> seen;
    // Queued before the click, since the click does not return while the modal dialog is open. The
    // reject ends the dialog's loop, and the QPointer turns null once the dialog is deleted.
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<vxQuickHelpFindDialog *>(QApplication::activeModalWidget());
        if (seen)
            seen->reject();
    });
    _help->searchButton->click();
    QVERIFY(seen.isNull()); // destroyed when it closed
    // Opened on the browser, under its name.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<vxQuickHelpFindDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("quick_help_find"));
        QCOMPARE(dialog->parentWidget(), _help->browser);
        dialog->reject();
    });
    _help->findClicked();
}

// One paragraph must fit on exactly one page. For 400 the bounds are wide, 3 to 100, because the
// exact count depends on the fonts of the machine.
void Tst_vxquickhelp::printPages_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");

    QTest::newRow("short page") << 1 << 1 << 1;
    QTest::newRow("several sheets") << 400 << 3 << 100;
}

// Prints the same HTML twice, directly through printRichText and through the panel, and expects
// equal page counts. The count that printRichText reports is itself compared with the pages found
// in the PDF, so the panel is measured against a checked number.
void Tst_vxquickhelp::printPages()
{
    QFETCH(int, paragraphs);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);

    QString html = "<html><body><h2>Printing</h2>";
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>Paragraph %1 with <a href=\"x.html\">a link</a>.</p>").arg(i);
    const QString page = _dir.filePath(QStringLiteral("print%1.html").arg(paragraphs));
    QVERIFY(writeFile(page, html + "</body></html>"));
    _help->setSource(page);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = _dir.filePath(QStringLiteral("out%1.pdf").arg(paragraphs));
    printer.setOutputFileName(pdf);
    QTextDocument document;
    document.setHtml(html);
    int pages = 0;
    QVERIFY(printRichText(&printer, &document, &pages));
    QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
    QCOMPARE(pdfPages(pdf), pages);

    // The panel prints the same way.
    const QString panelPdf = _dir.filePath(QStringLiteral("panel%1.pdf").arg(paragraphs));
    // A new file name for the same printer, so the count below cannot come from the PDF printed
    // before.
    printer.setOutputFileName(panelPdf);
    QVERIFY(_help->printPage(&printer));
    QCOMPARE(pdfPages(panelPdf), pages);
    QVERIFY(_help->browser->toPlainText().startsWith("Printing"));
}

void Tst_vxquickhelp::printSetupCancelled()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = _dir.filePath("cancelled.pdf");
    printer.setOutputFileName(pdf);
    // printClicked() takes no printer and uses this shared pointer, which here refers to a local
    // object.
    sharedPrinter = &printer;
    QTimer::singleShot(0, this, [] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    _help->printClicked();
    // Reset before the checks: a failed QVERIFY returns at once and would leave the pointer on a
    // printer that no longer exists.
    sharedPrinter = nullptr;
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QApplication::overrideCursor());
}

// The counterpart of the cancelled case: accepting the setup prints the start page, which fits on
// one page, and takes back the wait cursor. The flag shows that the print dialog really appeared
// before the file was written.
void Tst_vxquickhelp::printSetupAccepted()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = _dir.filePath("accepted.pdf");
    printer.setOutputFileName(pdf);
    sharedPrinter = &printer;
    bool sawDialog = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            sawDialog = true;
            dialog->accept();
        }
    });
    _help->printClicked();
    sharedPrinter = nullptr;
    QVERIFY(sawDialog);
    QCOMPARE(pdfPages(pdf), 1);
    QVERIFY(!QApplication::overrideCursor());
}

// Sets up a QApplication, which widgets need. The moc include below belongs to it, since the class
// with Q_OBJECT is declared in this source file.
QTEST_MAIN(Tst_vxquickhelp)
#include "tst_vxquickhelp.moc"
