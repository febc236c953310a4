/*
 * Drives the message boxes of vxMessageBox along three paths: answered unshown in unattended mode,
 * answered by an installed responder, and shown for real and clicked by a helper object. The calls
 * block until an answer is there, so the helper is armed before the call and acts from the event
 * loop the box itself runs. Mode, log and responder are set through static functions and would
 * outlast a test, so they are put back after each one.
 */
#include <QtTest>

#include <QMessageBox>
#include <QPushButton>

#include "vxmessagebox.h"

// Answers the modal box that is about to run by clicking the button with the
// given text, or by pressing Escape when text is empty; records what it saw.
class BoxDriver : public QObject
{
public:
    QString clickText;
    QStringList seenButtons;
    QString seenDefault;
    QString seenCaption;

    // The zero timer cannot fire before an event loop runs, and the modal box starts that loop;
    // hence arm() comes before the blocking call.
    void arm()
    {
        QTimer::singleShot(0, this, [this] { answer(); });
    }

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No box on screen yet: look again in 10 ms. The timers have this object as context, so
        // they stop with it.
        if (!box) {
            QTimer::singleShot(10, this, [this] { answer(); });
            return;
        }
        seenCaption = box->windowTitle();
        // Buttons in their visual order.
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
            [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : buttons)
            seenButtons << button->text();
        if (box->defaultButton())
            seenDefault = box->defaultButton()->text();
        if (clickText.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : buttons) {
            if (button->text() == clickText)
                button->click();
        }
    }
};

class Tst_vxmessagebox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void unattendedAnswersDefaultAndLogs_data();
    void unattendedAnswersDefaultAndLogs();
    void responderSeesNormalisedRequest();
    void interactiveReturnsChosenIndex_data();
    void interactiveReturnsChosenIndex();
};

void Tst_vxmessagebox::cleanup()
{
    vxMessageBox::setUnattended(false);
    vxMessageBox::setUnattendedLog(nullptr);
    vxMessageBox::setResponder(nullptr);
}

void Tst_vxmessagebox::unattendedAnswersDefaultAndLogs_data()
{
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("button");

    QTest::newRow("default Yes") << 0 << 0 << "Yes";
    QTest::newRow("default No") << 1 << 1 << "No";
    // Two buttons give the indexes 0 and 1, so 5 names none and the answer is 0, "Yes".
    QTest::newRow("default out of range falls back to the first") << 5 << 0 << "Yes";
}

void Tst_vxmessagebox::unattendedAnswersDefaultAndLogs()
{
    QFETCH(int, defaultButton);
    QFETCH(int, expected);
    QFETCH(QString, button);

    QStringList logged;
    vxMessageBox::setUnattended(true);
    vxMessageBox::setUnattendedLog([&logged](const QString &line) { logged << line; });
    vxMessageBox::setResponder([](const vxMessageRequest &) {
        // QFAIL returns without a value, which a lambda returning int does not allow; the inner
        // void lambda takes that return.
        [] { QFAIL("an unattended box must not be shown"); }();
        return -1;
    });

    // The log shows plain text: tags are gone, entities are decoded, the double line break leaves
    // one blank and "&Yes" loses its ampersand.
    const QString line = QStringLiteral("Message box \"File Already Exists\" answered \"%1\" (unattended): "
                                        "A file named 'a<b>' already exists. Would you like to overwrite it?")
                             .arg(button);
    // Has to be set before the call; QtTest also fails the test if this message does not come, so
    // the debug output is checked too.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
    const int answer = vxMessageBox::question(nullptr, "File Already Exists",
        "<nobr>A file named 'a&lt;b&gt;' already exists.</nobr><br><br><nobr>Would you like to overwrite "
        "it?</nobr>",
        "&Yes", "&No", QString(), defaultButton, 1, true);
    QCOMPARE(answer, expected);
    QCOMPARE(logged, QStringList { line });
    QVERIFY(!QApplication::activeModalWidget());
}

void Tst_vxmessagebox::responderSeesNormalisedRequest()
{
    vxMessageRequest seen;
    int calls = 0;
    vxMessageBox::setResponder([&](const vxMessageRequest &request) {
        seen = request;
        ++calls;
        return 0;
    });
    // Called with nothing but caption and text, so the request shows the defaults; the returned 0
    // is the responder's.
    QCOMPARE(vxMessageBox::warning(nullptr, "Caption", "Text"), 0);
    QCOMPARE(calls, 1);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.caption, QStringLiteral("Caption"));
    QCOMPARE(seen.buttons, QStringList { "OK" });
    QCOMPARE(seen.defaultButton, 0);
    QCOMPARE(seen.escapeButton, -1);
    QVERIFY(!seen.beep);
}

void Tst_vxmessagebox::interactiveReturnsChosenIndex_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("escapeButton");
    QTest::addColumn<int>("expected");

    QTest::newRow("first") << "Install Now" << -1 << 0;
    QTest::newRow("second") << "What's New" << -1 << 1;
    QTest::newRow("third") << "Skip" << -1 << 2;
    // An empty click text makes the driver press Escape, and the answer is then index 2, "Skip".
    QTest::newRow("Escape answers the escape button") << "" << 2 << 2;
}

void Tst_vxmessagebox::interactiveReturnsChosenIndex()
{
    QFETCH(QString, click);
    QFETCH(int, escapeButton);
    QFETCH(int, expected);

    BoxDriver driver;
    driver.clickText = click;
    driver.arm();
    const int answer = vxMessageBox::information(nullptr, "Corvelle", "<nobr>A FREE update</nobr>",
        "Install Now", "What's New", "Skip", 0, escapeButton);
    QCOMPARE(answer, expected);
    QCOMPARE(driver.seenCaption, QStringLiteral("Corvelle"));
    QCOMPARE(driver.seenButtons, (QStringList { "Install Now", "What's New", "Skip" }));
    QCOMPARE(driver.seenDefault, QStringLiteral("Install Now"));
}

QTEST_MAIN(Tst_vxmessagebox)
#include "tst_vxmessagebox.moc"
