// The rule every rich text of the program follows: pictures, style sheets
// and pages come from the program's own folders and built-in pictures only;
// any other file (outside, a device, a FIFO, a link leading out, too large)
// or host is refused without being opened. Checked on the rule itself, on the
// text browser shown and printed, and on a message box quoting a name.

#include <sys/stat.h>

#include <memory>

#include <QImage>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include "cvopenwatch.h"
#include "vximages.h"
#include "vxmessagebox.h"
#include "vxprinter.h"
#include "vxtextbrowser.h"
#include "vxtextdocument.h"

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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

} // namespace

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

private:
    QString program() const { return _dir.filePath(QStringLiteral("program")); }
    QString secret() const { return _dir.filePath(QStringLiteral("outside/secret.png")); }
    QString secretUrl() const { return QUrl::fromLocalFile(secret()).toString(); }

    QTemporaryDir _dir;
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
    QVERIFY(QFile::link(secret(), program() + QStringLiteral("/link.png")));
    QCOMPARE(::mkfifo(QFile::encodeName(program() + QStringLiteral("/fifo.png")).constData(), 0600), 0);
    QFile big(program() + QStringLiteral("/big.png"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write(pngOf(QSize(1, 1))) > 0);
    QVERIFY(big.resize(vxTextDocument::maxResourceSize + 1));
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
    QVERIFY(hasBuiltinImage(builtin));

    QTest::newRow("relative picture") << "pic.png" << image << true << QSize(3, 2);
    QTest::newRow("picture in a sub-folder") << "sub/deep.png" << image << true << QSize(5, 4);
    QTest::newRow("file URL inside") << QUrl::fromLocalFile(prog + "/pic.png").toString() << image << true
                                     << QSize(3, 2);
    QTest::newRow("page") << "page.html" << int(QTextDocument::HtmlResource) << true << QSize();
    QTest::newRow("built-in picture") << builtin << image << true << findBuiltinImage(builtin).size();
    QTest::newRow("file URL outside") << secretUrl() << image << false << QSize();
    QTest::newRow("absolute path outside") << secret() << image << false << QSize();
    QTest::newRow("dot-dot out of the folder") << "../outside/secret.png" << image << false << QSize();
    QTest::newRow("dot-dot inside an absolute name")
        << prog + "/../outside/secret.png" << image << false << QSize();
    QTest::newRow("link leading out") << "link.png" << image << false << QSize();
    QTest::newRow("FIFO") << "fifo.png" << image << false << QSize();
    QTest::newRow("device") << "file:///dev/zero" << image << false << QSize();
    QTest::newRow("too large") << "big.png" << image << false << QSize();
    QTest::newRow("web address") << "http://127.0.0.1:9/pic.png" << image << false << QSize();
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
    const QVariant data = vxTextDocument::programResource(type, QUrl(name), { program() });
    if (!served)
        QVERIFY2(!data.isValid(), qPrintable(name));
    else if (type == QTextDocument::ImageResource)
        QCOMPARE(data.value<QImage>().size(), size);
    else
        QVERIFY(data.toByteArray().contains("A page of the program"));
    QVERIFY(!watch.opened());
}

void tst_vxTextDocument::browserShownAndPrinted()
{
    const cvOpenWatch watch(secret());
    QVERIFY(watch.isValid());
    vxTextBrowser browser;
    browser.setSearchPaths({ program() });
    browser.setHtml(
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                       "<body background=\"%1\"><p>Shown<img src=\"pic.png\"><img src=\"%1\">"
                       "<img src=\"../outside/secret.png\"></p><table background=\"%1\"><tr>"
                       "<td style=\"background-image:url(%1)\">cell</td></tr></table></body></html>")
            .arg(secretUrl()));
    browser.resize(400, 300);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    (void)browser.grab();
    QCOMPARE(
        browser.document()->resource(QTextDocument::ImageResource, QUrl("pic.png")).value<QImage>().size(),
        QSize(3, 2));

    // A copy for the printer asks the shown document, not the disk.
    const std::unique_ptr<QTextDocument> copy(browser.document()->clone(browser.document()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(_dir.filePath(QStringLiteral("shown.pdf")));
    QVERIFY(printRichText(&printer, copy.get()));
    QCOMPARE(
        copy->resource(QTextDocument::ImageResource, QUrl("pic.png")).value<QImage>().size(), QSize(3, 2));

    // A document of its own, as the printing and the charts use.
    vxTextDocument alone;
    alone.setHtml(QStringLiteral("<p>x<img src=\"%1\"></p>").arg(secretUrl()));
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
    QCOMPARE(browser.toPlainText(), QString());
    browser.setSource(QUrl(QStringLiteral("file:///dev/zero")));
    QCOMPARE(browser.toPlainText(), QString());
    QVERIFY(!watch.opened());
}

void tst_vxTextDocument::asksForResources_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("asks");

    QTest::newRow("plain words") << "<nobr>Delete the report 'Weekly'?</nobr>" << false;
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
    QCOMPARE(vxTextDocument::asksForResources(html), asks);
}

void tst_vxTextDocument::messageBoxQuotingAName()
{
    const cvOpenWatch watch(secret());
    QVERIFY(watch.isValid());
    const QString name = QStringLiteral("<img src=\"%1\">").arg(secretUrl());
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QTest::qWait(50);
        shown = box->text();
        format = box->textFormat();
        box->done(0);
    });
    vxMessageBox::question(nullptr, QStringLiteral("Delete Custom Report"),
        QStringLiteral("Are you sure you want to delete the '%1' custom report?").arg(name),
        QStringLiteral("OK"), QStringLiteral("Cancel"));
    QVERIFY(!watch.opened());
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(shown.startsWith(QStringLiteral("Are you sure")), qPrintable(shown));
}

QTEST_MAIN(tst_vxTextDocument)
#include "tst_vxtextdocument.moc"
