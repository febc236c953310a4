/*
 * Tests the find dialog on a short three-paragraph text whose match positions are known. init
 * builds a browser and a dialog on it and routes message boxes into a list; find() then does one
 * search and turns its outcome, a message or a new selection, into a single string to compare. The
 * dialog carries state from one click to the next, namely the browser's selection and whether the
 * text was found before, so the order of the find() calls inside a test matters.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

#include "vxmessagebox.h"
#include "vxquickhelpfinddialog.h"

// Drives the dialog the way a user does: type, tick, click Find. Messages are
// answered through the message-box helper and recorded.
class Tst_vxquickhelpfind : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void forwardOnceThenEndThenAgain();
    void backwardFromTheEnd();
    void notFound();
    void changedTextAfterMatch();
    void directionSwitchKeepsFound();
    void options_data();
    void options();
    void userSelectionIsTheStart();
    void withoutParent();

private:
    // Clicks Find; returns the message shown, or the selected text prefixed "=" with its start.
    QString find(const QString &text);

    // Parent of _dialog and declared before it, so the dialog is destroyed first even without
    // cleanup().
    std::unique_ptr<QTextBrowser> _browser;
    std::unique_ptr<vxQuickHelpFindDialog> _dialog;
    QStringList _messages;
};

void Tst_vxquickhelpfind::init()
{
    _browser = std::make_unique<QTextBrowser>();
    // Positions count characters, with one for each paragraph break. "Alpha beta gamma." takes 0
    // to 16 and the break 17, so "The" starts at 18, "alphabet" at 22, the second "beta" at 34 and
    // "testers" at 39.
    _browser->setHtml("<p>Alpha beta gamma.</p><p>The alphabet of beta testers.</p><p>End.</p>");
    _dialog = std::make_unique<vxQuickHelpFindDialog>(_browser.get(), "quick_help_find", true);
    _messages.clear();
    // Takes the place of the real box, so a click returns at once instead of waiting for an
    // answer.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _messages << request.caption + ": " + request.text;
        return 0;
    });
}

void Tst_vxquickhelpfind::cleanup()
{
    vxMessageBox::setResponder(nullptr);
    // The browser is the dialog's parent and would delete it as a child. Released in the other
    // order, the dialog would be deleted a second time by its own pointer.
    _dialog.reset();
    _browser.reset();
}

// A message counts as the outcome if the list grew during the click; otherwise the browser's
// selection does. A hit on "gamma" gives "=gamma@11", a failed search gives "Find Text: Text not
// found".
QString Tst_vxquickhelpfind::find(const QString &text)
{
    _dialog->comboFind->setEditText(text);
    const int before = _messages.size();
    _dialog->okButton->click();
    if (_messages.size() > before)
        return _messages.last();
    const QTextCursor cursor = _browser->textCursor();
    return QStringLiteral("=%1@%2").arg(cursor.selectedText()).arg(cursor.selectionStart());
}

void Tst_vxquickhelpfind::form()
{
    QCOMPARE(_dialog->windowTitle(), QStringLiteral("Quick Help - Find Text"));
    QCOMPARE(_dialog->objectName(), QStringLiteral("quick_help_find"));
    QCOMPARE(_dialog->parentWidget(), _browser.get());
    QVERIFY(_dialog->isModal());
    QCOMPARE(_dialog->textLabel1->text(), QStringLiteral("F&ind:"));
    QCOMPARE(_dialog->textLabel1->buddy(), _dialog->comboFind);
    QVERIFY(_dialog->comboFind->isEditable());
    QVERIFY(_dialog->comboFind->currentText().isEmpty());
    QVERIFY(_dialog->radioForward->isChecked());
    QVERIFY(!_dialog->radioBackward->isChecked());
    QVERIFY(!_dialog->checkCase->isChecked());
    QVERIFY(!_dialog->checkWords->isChecked());
    QCOMPARE(_dialog->okButton->text(), QStringLiteral("Find"));
    QVERIFY(_dialog->okButton->isDefault());
    QCOMPARE(_dialog->cancelButton->text(), QStringLiteral("Close"));

    QSignalSpy rejected(_dialog.get(), &QDialog::rejected);
    _dialog->cancelButton->click();
    QCOMPARE(rejected.size(), 1);
}

// "gamma" occurs once. The second search runs into the end, says so and clears the selection,
// which makes the third start again from the top.
void Tst_vxquickhelpfind::forwardOnceThenEndThenAgain()
{
    QCOMPARE(find("gamma"), QStringLiteral("=gamma@11"));
    QCOMPARE(find("gamma"), QStringLiteral("Find Text: Search reached end of the document"));
    QVERIFY(!_browser->textCursor().hasSelection());
    QCOMPARE(find("gamma"), QStringLiteral("=gamma@11"));
}

// The first backward search begins at the end of the text, so it meets the "beta" at 34 before the
// one at 6. After the message about the start, the next search begins at the end again.
void Tst_vxquickhelpfind::backwardFromTheEnd()
{
    _dialog->radioBackward->setChecked(true);
    QCOMPARE(find("beta"), QStringLiteral("=beta@34"));
    QCOMPARE(find("beta"), QStringLiteral("=beta@6"));
    QCOMPARE(find("beta"), QStringLiteral("Find Text: Search reached start of the document"));
    QCOMPARE(find("beta"), QStringLiteral("=beta@34"));
}

// Repeated to show that a failed search is not remembered as a hit, which would change the message
// to the one about the end. An empty text gets the same answer.
void Tst_vxquickhelpfind::notFound()
{
    QCOMPARE(find("delta"), QStringLiteral("Find Text: Text not found"));
    QCOMPARE(find("delta"), QStringLiteral("Find Text: Text not found"));
    QCOMPARE(find(""), QStringLiteral("Find Text: Text not found"));
}

// The memory of a hit belongs to the text searched: after finding "gamma", a failing "delta" is
// reported as not found, not as the end of the document.
void Tst_vxquickhelpfind::changedTextAfterMatch()
{
    QCOMPARE(find("gamma"), QStringLiteral("=gamma@11"));
    QCOMPARE(find("delta"), QStringLiteral("Find Text: Text not found"));
}

// Goes forward to 6 and 34, then turns round: the backward search leaves from the match at 34 and
// returns to 6.
void Tst_vxquickhelpfind::directionSwitchKeepsFound()
{
    QCOMPARE(find("beta"), QStringLiteral("=beta@6"));
    QCOMPARE(find("beta"), QStringLiteral("=beta@34"));
    _dialog->radioBackward->setChecked(true);
    QCOMPARE(find("beta"), QStringLiteral("=beta@6"));
    // Still found before: the end message, not "Text not found".
    QCOMPARE(find("beta"), QStringLiteral("Find Text: Search reached start of the document"));
}

// "Alpha" at 0 differs in case from "alpha" at 22, which separates the case rows. "alphab" matches
// the start of "alphabet" at 22, so it is a hit for a plain search and none for whole words.
void Tst_vxquickhelpfind::options_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("any case") << false << false << "ALPHA"
                              << "=Alpha@0";
    QTest::newRow("case sensitive, only another case") << true << false << "ALPHA"
                                                       << "Find Text: Text not found";
    QTest::newRow("case sensitive, same case") << true << false << "alpha"
                                               << "=alpha@22";
    QTest::newRow("inside a longer word") << false << false << "alphab"
                                          << "=alphab@22";
    QTest::newRow("whole words, only inside a longer word") << false << true << "alphab"
                                                            << "Find Text: Text not found";
    QTest::newRow("whole words, a word") << false << true << "testers"
                                         << "=testers@39";
}

void Tst_vxquickhelpfind::options()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(QString, text);
    QFETCH(QString, result);

    _dialog->checkCase->setChecked(matchCase);
    _dialog->checkWords->setChecked(wholeWords);
    QCOMPARE(find(text), result);
}

// Selects the two characters from 20 to 22, behind the first "beta". The search goes on from there
// and finds the one at 34; from the top it would have stopped at 6.
void Tst_vxquickhelpfind::userSelectionIsTheStart()
{
    QTextCursor cursor(_browser->document());
    cursor.setPosition(20);
    cursor.setPosition(22, QTextCursor::KeepAnchor);
    _browser->setTextCursor(cursor);
    QCOMPARE(find("beta"), QStringLiteral("=beta@34"));
}

// Uses the base form without a browser. Find then logs the expected assertion as a warning and
// returns, with no message box and no crash.
void Tst_vxquickhelpfind::withoutParent()
{
    vxQuickHelpFindBase orphan;
    orphan.comboFind->setEditText("x");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^ASSERT: "browser" in .* \(\d+\)$)"));
    orphan.okButton->click();
    QVERIFY(_messages.isEmpty());
}

QTEST_MAIN(Tst_vxquickhelpfind)
#include "tst_vxquickhelpfind.moc"
