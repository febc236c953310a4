// The rule every rich text of the program follows: pictures, style sheets
// and pages come from the program's own folders and built-in pictures only;
// any other file (outside, a device, a FIFO, a link leading out, too large)
// or host is refused without being opened. Checked on the rule itself, on the
// text browser shown and printed, and on every place of the program that
// shows or prints rich text: a refused picture is a placeholder there, never
// read by Qt itself.

#include <sys/stat.h>

#include <memory>

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include "cvopenwatch.h"
#include "cvpixels.h"
#include "vxhelpwindow.h"
#include "vximages.h"
#include "vxmessagebox.h"
#include "vxprinter.h"
#include "vxquickhelp.h"
#include "vxquickreportbase.h"
#include "vxtextbrowser.h"
#include "vxtextdocument.h"

namespace {

// A short write counts as failure. An existing file is replaced, which lets several rows write
// hostile.html again.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The picture is plain red, the exact colour that showAt() searches for in what was painted.
// Callers give each picture its own size, so a test can tell from the size which file was served.
QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Where the program shows or prints rich text.
enum class Place
{
    Browser,
    BrowserPrinted,
    DocumentDrawn,
    DocumentDrawnAtDoubleRatio,
    QuickHelp,
    QuickHelpPrinted,
    HelpWindow,
    QuickReport,
    MessageBox,
    UnattendedMessage,
    ToolTip
};

} // namespace

// The tests share the folders that initTestCase() builds once: "program" stands for the program's
// own folder and "outside" for the rest of the disk. A test sets a cvOpenWatch on an outside file,
// lets the code work, then asks whether the file was opened. The watch's isValid() is checked
// first, because a watch that was not working could not prove that nothing was read.
class tst_vxTextDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programResource_data();
    void programResource();
    void browserShownAndPrinted();
    void pagesOfTheBrowser();
    void asksForResources_data();
    void asksForResources();
    void messageBoxQuotingAName();
    void placesLeaveOutsidePicturesUnread_data();
    void placesLeaveOutsidePicturesUnread();

private:
    QString program() const { return _dir.filePath(QStringLiteral("program")); }
    QString outside() const { return _dir.filePath(QStringLiteral("outside")); }
    QString secret() const { return _dir.filePath(QStringLiteral("outside/secret.png")); }
    QString secretUrl() const { return QUrl::fromLocalFile(secret()).toString(); }
    QString pipe() const { return _dir.filePath(QStringLiteral("outside/pipe.png")); }
    // Names the outside picture and the FIFO every way a text can: by path,
    // relative to the working folder, as a table's and a cell's background
    // and as a style sheet.
    QString hostileHtml() const;
    // Shows or prints html where place does, as the program does there.
    void showAt(Place place, const QString &html);

    QTemporaryDir _dir;
    // Declared after _dir, so it is destroyed first, while the folder holding the FIFO still
    // exists.
    std::unique_ptr<cvFifo> _pipe;
};

void tst_vxTextDocument::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(QDir().mkpath(program() + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(_dir.filePath(QStringLiteral("outside"))));
    QVERIFY(writeFile(program() + QStringLiteral("/pic.png"), pngOf(QSize(3, 2))));
    QVERIFY(writeFile(program() + QStringLiteral("/sub/deep.png"), pngOf(QSize(5, 4))));
    QVERIFY(writeFile(program() + QStringLiteral("/page.html"), "<p>A page of the program</p>"));
    QVERIFY(writeFile(secret(), pngOf(QSize(7, 7))));
    QVERIFY(writeFile(_dir.filePath(QStringLiteral("outside/page.html")), "<p>An outside page</p>"));
    // The link's own path lies inside the program folder; only resolving it shows that the picture
    // is outside.
    QVERIFY(QFile::link(secret(), program() + QStringLiteral("/link.png")));
    // Opening a FIFO for reading normally blocks until a writer comes, so code that tried it could
    // hang the test instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(program() + QStringLiteral("/fifo.png")).constData(), 0600), 0);
    QFile big(program() + QStringLiteral("/big.png"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The file starts with a complete PNG and is then stretched to one byte above the limit, so
    // the reason to refuse it is its size and not broken picture data.
    QVERIFY(big.write(pngOf(QSize(1, 1))) > 0);
    QVERIFY(big.resize(vxTextDocument::maxResourceSize + 1));
    // Qt looks for a picture's double-size file when it draws at twice the ratio.
    QVERIFY(writeFile(_dir.filePath(QStringLiteral("outside/secret@2x.png")), pngOf(QSize(14, 14))));
    _pipe = std::make_unique<cvFifo>(pipe());
    QVERIFY(_pipe->isValid());
}

void tst_vxTextDocument::programResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("served");
    QTest::addColumn<QSize>("size"); // of a picture served

    const int image = QTextDocument::ImageResource;
    const QString prog = program();
    const QString builtin = QStringLiteral("lib_16.png");
    // Without this the last row would prove nothing: "sub/lib_16.png" must be refused although
    // "lib_16.png" alone is a known built-in name.
    QVERIFY(hasBuiltinImage(builtin));

    QTest::newRow("relative picture") << "pic.png" << image << true << QSize(3, 2);
    QTest::newRow("picture in a sub-folder") << "sub/deep.png" << image << true << QSize(5, 4);
    QTest::newRow("file URL inside") << QUrl::fromLocalFile(prog + "/pic.png").toString() << image << true
                                     << QSize(3, 2);
    // The size stays empty because the test checks a page by its text.
    QTest::newRow("page") << "page.html" << int(QTextDocument::HtmlResource) << true << QSize();
    QTest::newRow("built-in picture") << builtin << image << true << findBuiltinImage(builtin).size();
    QTest::newRow("file URL outside") << secretUrl() << image << false << QSize();
    QTest::newRow("absolute path outside") << secret() << image << false << QSize();
    QTest::newRow("dot-dot out of the folder") << "../outside/secret.png" << image << false << QSize();
    // The name begins with the program folder's path, so comparing the beginnings of the
    // unresolved paths would wrongly accept it.
    QTest::newRow("dot-dot inside an absolute name")
        << prog + "/../outside/secret.png" << image << false << QSize();
    QTest::newRow("link leading out") << "link.png" << image << false << QSize();
    QTest::newRow("FIFO") << "fifo.png" << image << false << QSize();
    QTest::newRow("device") << "file:///dev/zero" << image << false << QSize();
    QTest::newRow("too large") << "big.png" << image << false << QSize();
    QTest::newRow("web address") << "http://127.0.0.1:9/pic.png" << image << false << QSize();
    // A data URL carries its bytes with it and opens no file, yet it is refused too, since the
    // picture does not come from the program's folders.
    QTest::newRow("data URL") << QStringLiteral("data:image/png;base64,")
            + QString::fromLatin1(pngOf(QSize(2, 2)).toBase64())
                              << image << false << QSize();
    QTest::newRow("outside style sheet")
        << secretUrl() << int(QTextDocument::StyleSheetResource) << false << QSize();
    QTest::newRow("built-in name with a folder") << "sub/" + builtin << image << false << QSize();
}

void tst_vxTextDocument::programResource()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, served);
    QFETCH(QSize, size);

    const cvOpenWatch watch(secret());
    QVERIFY(watch.isValid());
    // A name without a scheme becomes a URL without one, so the rows reach the rule as relative
    // paths, absolute paths and full URLs. The last argument lists the folders that may be served
    // from.
    const QVariant data = vxTextDocument::programResource(type, QUrl(name), { program() });
    if (!served)
        QVERIFY2(!data.isValid(), qPrintable(name));
    else if (type == QTextDocument::ImageResource)
        QCOMPARE(data.value<QImage>().size(), size);
    else
        QVERIFY(data.toByteArray().contains("A page of the program"));
    // Checked for the served rows as well: finding pic.png must not touch the outside picture.
    QVERIFY(!watch.opened());
}

void tst_vxTextDocument::browserShownAndPrinted()
{
    const cvOpenWatch watch(secret());
    QVERIFY(watch.isValid());
    vxTextBrowser browser;
    browser.setSearchPaths({ program() });
    // The one outside URL replaces each %1, so it is asked for as style sheet, page background,
    // picture, table background and cell background. The program's own pic.png stands among them
    // to show that refusing the others does not stop it.
    browser.setHtml(
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                       "<body background=\"%1\"><p>Shown<img src=\"pic.png\"><img src=\"%1\">"
                       "<img src=\"../outside/secret.png\"></p><table background=\"%1\"><tr>"
                       "<td style=\"background-image:url(%1)\">cell</td></tr></table></body></html>")
            .arg(secretUrl()));
    browser.resize(400, 300);
    browser.show();
    // Pictures are fetched during layout and painting, so the browser has to be really shown and
    // grabbed before the watch means anything.
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    (void)browser.grab();
    QCOMPARE(
        browser.document()->resource(QTextDocument::ImageResource, QUrl("pic.png")).value<QImage>().size(),
        QSize(3, 2));

    // A copy for the printer asks the shown document, not the disk.
    const std::unique_ptr<QTextDocument> copy(browser.document()->clone(browser.document()));
    // Printing to a PDF in the temporary folder needs no real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(_dir.filePath(QStringLiteral("shown.pdf")));
    // clone() returns a plain QTextDocument without the program's rule. It is kept to the rule by
    // its parent, the shown document, which it asks for resources; a copy without that parent
    // would look for files itself.
    QVERIFY(printRichText(&printer, copy.get()));
    QCOMPARE(
        copy->resource(QTextDocument::ImageResource, QUrl("pic.png")).value<QImage>().size(), QSize(3, 2));

    // A document of its own, as the printing and the charts use.
    vxTextDocument alone;
    alone.setHtml(QStringLiteral("<p>x<img src=\"%1\"></p>").arg(secretUrl()));
    // Asking for the size forces the layout, and with it the request for the picture.
    QVERIFY(alone.size().width() > 0);
    QVERIFY(!watch.opened());
}

void tst_vxTextDocument::pagesOfTheBrowser()
{
    const QString outsidePage = _dir.filePath(QStringLiteral("outside/page.html"));
    const cvOpenWatch watch(outsidePage);
    QVERIFY(watch.isValid());
    vxTextBrowser browser;
    browser.setSearchPaths({ program() });
    browser.setSource(QUrl(QStringLiteral("page.html")));
    QCOMPARE(browser.toPlainText(), QStringLiteral("A page of the program"));
    // A link out of the program's folders leads to an empty page.
    browser.setSource(QUrl::fromLocalFile(outsidePage));
    // The text of the page shown before must be gone too, not only the outside text be missing.
    QCOMPARE(browser.toPlainText(), QString());
    // Reading this device never reaches an end, so it has to be refused before any attempt to read
    // it whole.
    browser.setSource(QUrl(QStringLiteral("file:///dev/zero")));
    QCOMPARE(browser.toPlainText(), QString());
    QVERIFY(!watch.opened());
}

void tst_vxTextDocument::asksForResources_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("asks");

    QTest::newRow("plain words") << "<nobr>Delete the report 'Weekly'?</nobr>" << false;
    // Differs from the next row mainly in the escaping: an escaped tag is only text and asks for
    // nothing, while the real tag does.
    QTest::newRow("escaped tag") << "<nobr>Delete the report '&lt;img src=x&gt;'?</nobr>" << false;
    QTest::newRow("picture") << "<nobr>Delete the report '<img src=\"x.png\">'?</nobr>" << true;
    QTest::newRow("table background") << "<table background=\"x.png\"><tr><td>a</td></tr></table>" << true;
    QTest::newRow("cell background")
        << "<table><tr><td style=\"background-image:url(x.png)\">a</td></tr></table>" << true;
    QTest::newRow("style sheet") << "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"x.css\">"
                                    "</head><body>a</body></html>"
                                 << true;
}

void tst_vxTextDocument::asksForResources()
{
    QFETCH(QString, html);
    QFETCH(bool, asks);
    // Only the markup is passed, no folders. The answer is about what the text would ask for, not
    // whether x.png exists or may be served.
    QCOMPARE(vxTextDocument::asksForResources(html), asks);
}

void tst_vxTextDocument::messageBoxQuotingAName()
{
    const cvOpenWatch watch(secret());
    QVERIFY(watch.isValid());
    const QString name = QStringLiteral("<img src=\"%1\">").arg(secretUrl());
    QString shown;
    // Starts as AutoText so that the comparison with PlainText fails if the timer's function never
    // got to read the box.
    Qt::TextFormat format = Qt::AutoText;
    // question() does not return until the box is closed, so the check is queued beforehand and
    // runs inside the box's own event loop. The captured locals are still alive then, because this
    // function is waiting in that call.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Gives the box time to be laid out and painted, which is when a picture in its text would
        // be loaded.
        QTest::qWait(50);
        shown = box->text();
        format = box->textFormat();
        box->done(0);
    });
    vxMessageBox::question(nullptr, QStringLiteral("Delete Custom Report"),
        QStringLiteral("Are you sure you want to delete the '%1' custom report?").arg(name),
        QStringLiteral("OK"), QStringLiteral("Cancel"));
    QVERIFY(!watch.opened());
    // As plain text, the tag in the report's name appears as the letters typed and is not
    // interpreted.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(shown.startsWith(QStringLiteral("Are you sure")), qPrintable(shown));
}

// %1 is the FIFO and %2 the outside picture, both as bare paths; the two-argument arg() fills them
// in one pass, so a percent sign in a path is not expanded again. The word "Hostile" is looked for
// later to prove that a page was loaded at all.
QString tst_vxTextDocument::hostileHtml() const
{
    return QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head><body>"
                          "<p>Hostile<img src=\"%1\"><img src=\"%2\"><img src=\"secret.png\"></p>"
                          "<table background=\"%2\"><tr><td style=\"background-image:url(%1)\">cell</td></tr>"
                          "</table></body></html>")
        .arg(pipe(), secret());
}

// A failed QVERIFY returns only from the function or lambda it stands in. A failure inside shown
// or drawn therefore does not stop the rest of this function, and the caller has to ask
// QTest::currentTestFailed() afterwards.
void tst_vxTextDocument::showAt(Place place, const QString &html)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(_dir.filePath(QStringLiteral("place.pdf")));
    const auto shown = [](QWidget *widget) {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        // hostileHtml() names no program picture, so pure red in the grabbed widget can be taken
        // as the outside picture.
        QVERIFY2(!cvHasPixel(widget->grab().toImage(), qRgb(255, 0, 0)), "the outside picture is shown");
    };
    const auto drawn = [&](qreal ratio) {
        vxTextDocument document;
        document.setHtml(html);
        // The pixel size grows with the ratio while the drawing area stays the same: at ratio 2
        // the image has 800 x 600 pixels but is still 400 x 300 for the painter.
        QImage image(QSize(400, 300) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        // A new QImage has undefined contents, which could hold red by chance.
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        // Ends painting before the image's pixels are examined.
        painter.end();
        QVERIFY2(!cvHasPixel(image, qRgb(255, 0, 0)), "the outside picture is drawn");
    };

    switch (place) {
    case Place::Browser:
    case Place::BrowserPrinted: {
        vxTextBrowser browser;
        browser.setHtml(html);
        browser.resize(400, 300);
        shown(&browser);
        if (place == Place::BrowserPrinted) {
            const std::unique_ptr<QTextDocument> copy(browser.document()->clone(browser.document()));
            QVERIFY(printRichText(&printer, copy.get()));
        }
        break;
    }
    case Place::DocumentDrawn:
        drawn(1);
        break;
    case Place::DocumentDrawnAtDoubleRatio:
        drawn(2);
        break;
    case Place::QuickHelp:
    case Place::QuickHelpPrinted: {
        const QString page = program() + QStringLiteral("/hostile.html");
        QVERIFY(writeFile(page, html.toUtf8()));
        vxQuickHelp help;
        help.setSource(page);
        // Guards against an empty success: a page that failed to load would show no red either.
        QVERIFY(help.browser->toPlainText().contains(QLatin1String("Hostile")));
        help.resize(400, 300);
        shown(&help);
        if (place == Place::QuickHelpPrinted)
            QVERIFY(help.printPage(&printer));
        break;
    }
    case Place::HelpWindow: {
        QVERIFY(writeFile(program() + QStringLiteral("/hostile.html"), html.toUtf8()));
        // The window gets the folder and showPage() a name relative to it, unlike Quick Help
        // above, which takes the full path.
        vxHelpWindow help(program());
        QVERIFY(help.showPage(QStringLiteral("hostile.html")));
        QVERIFY(help.browser()->toPlainText().contains(QLatin1String("Hostile")));
        shown(&help);
        break;
    }
    case Place::QuickReport: {
        vxQuickReportBase report;
        report.setText(html);
        shown(&report);
        break;
    }
    case Place::MessageBox: {
        // Queued before the call below, which blocks until the box is closed; the closing here is
        // what lets it return.
        QTimer::singleShot(0, this, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                shown(box);
                box->close();
            }
        });
        vxMessageBox::information(nullptr, QStringLiteral("Report"), html, QStringLiteral("OK"));
        break;
    }
    case Place::UnattendedMessage: {
        // Logged as plain text instead of shown.
        vxMessageBox::setUnattended(true);
        // The setting is static and would outlast this row. The guard resets it even when the
        // comparison below fails and returns early.
        const auto attended = qScopeGuard([] { vxMessageBox::setUnattended(false); });
        QCOMPARE(vxMessageBox::information(nullptr, QStringLiteral("Report"), html, QStringLiteral("OK")), 0);
        break;
    }
    case Place::ToolTip: {
        QWidget owner;
        owner.setToolTip(vxTextDocument::plainToolTip(html));
        owner.resize(100, 100);
        owner.show();
        // Stands in for resting the mouse on the widget, so the test depends neither on the real
        // pointer nor on the tooltip delay.
        QHelpEvent hover(QEvent::ToolTip, QPoint(10, 10), owner.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&owner, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        // Tooltips are shared by the whole application, so this one is removed before the next
        // test could see it.
        QToolTip::hideText();
        break;
    }
    }
}

// There is one row for each value of Place. A new place needs a value there, a case in showAt()
// and a row here; without the row it is not tested.
void tst_vxTextDocument::placesLeaveOutsidePicturesUnread_data()
{
    QTest::addColumn<int>("place");

    QTest::newRow("text browser") << int(Place::Browser);
    QTest::newRow("text browser printed") << int(Place::BrowserPrinted);
    QTest::newRow("document drawn") << int(Place::DocumentDrawn);
    QTest::newRow("document drawn at twice the pixel ratio") << int(Place::DocumentDrawnAtDoubleRatio);
    QTest::newRow("Quick Help") << int(Place::QuickHelp);
    QTest::newRow("Quick Help printed") << int(Place::QuickHelpPrinted);
    QTest::newRow("help window") << int(Place::HelpWindow);
    QTest::newRow("quick report") << int(Place::QuickReport);
    QTest::newRow("message box") << int(Place::MessageBox);
    QTest::newRow("message in an unattended run") << int(Place::UnattendedMessage);
    QTest::newRow("tooltip") << int(Place::ToolTip);
}

void tst_vxTextDocument::placesLeaveOutsidePicturesUnread()
{
    QFETCH(int, place);

    const cvOpenWatch secretWatch(secret());
    const cvOpenWatch doubleWatch(_dir.filePath(QStringLiteral("outside/secret@2x.png")));
    const cvOpenWatch pipeWatch(pipe());
    QVERIFY(secretWatch.isValid() && doubleWatch.isValid() && pipeWatch.isValid());
    // The FIFO object lives through all the rows, so the count is taken before and compared
    // afterwards instead of being expected to be zero.
    const int released = _pipe->released();
    // "secret.png" named alone would be found here by whoever reads it.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(outside()));
    // The working folder belongs to the whole process; the guard restores it on the early returns
    // as well.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

    showAt(Place(place), hostileHtml());
    // Without this, a failure inside showAt() would be followed by checks on a run that was cut
    // short.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!secretWatch.opened(), "the outside picture was read");
    QVERIFY2(!doubleWatch.opened(), "its double-size file was read");
    QVERIFY2(!pipeWatch.opened(), "the FIFO was opened");
    QCOMPARE(_pipe->released(), released);
}

QTEST_MAIN(tst_vxTextDocument)
#include "tst_vxtextdocument.moc"
