/*
 * Checks the text encoder dialog, both its static encoding function and the controls that feed it.
 * A table of input, encoding, tokenize flag and expected output drives encodings(), which runs a
 * row through encodeText() and then, unless it holds a carriage return, through a new dialog, so
 * both routes must agree. The remaining tests cover the dialog's starting state, its live updates
 * and encoding names typed by hand. Every test builds its own dialog, so they share no state and
 * can run in any order.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "vxcodectranslatorbase.h"

class tst_CodecTranslator : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void dialog();
    void liveUpdate();
    void typedEncoding();
};

void tst_CodecTranslator::encodings_data()
{
    // The rows below stream their values in the order of these columns. A plain string literal is
    // stored as a QString, so it fits the QString columns.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("tokenize");
    QTest::addColumn<QString>("expected");

    const QString aeEuro = QStringLiteral("A\u00e9\u20ac");
    // Empty input has to give empty output even with tokenize on.
    for (const char *encoding : { "Unicode", "HTML Entities", "UTF-8", "Big5", "US-ASCII" })
        QTest::addRow("empty %s", encoding) << QString() << encoding << true << QString();

    // Unicode escapes plain letters too and writes UTF-16 units in hex without padding: A is \x41,
    // the euro sign \x20ac and a line feed just \xa.
    QTest::newRow("Unicode") << aeEuro << "Unicode" << false << "\\x41\\xe9\\x20ac";
    QTest::newRow("Unicode ignores tokenize") << "a b"
                                              << "Unicode" << true << "\\x61\\x20\\x62";
    QTest::newRow("Unicode line feed") << "\n"
                                       << "Unicode" << false << "\\xa";
    // A character above U+FFFF comes out as its two surrogates: 0x1F600 - 0x10000 = 0xF600, whose
    // upper ten bits 0x3D give d83d and lower ten bits 0x200 give de00.
    QTest::newRow("Unicode surrogates")
        << QString::fromUcs4(U"\U0001F600") << "Unicode" << false << "\\xd83d\\xde00";

    // UTF-8 leaves the letter A as it is and escapes byte by byte: two bytes for U+00E9, three for
    // U+20AC.
    QTest::newRow("UTF-8") << aeEuro << "UTF-8" << false << "A\\xc3\\xa9\\xe2\\x82\\xac";
    QTest::newRow("UTF-8 blank kept") << "a b"
                                      << "UTF-8" << false << "a b";
    QTest::newRow("UTF-8 blank tokenized") << "a b"
                                           << "UTF-8" << true << "a\\sb";
    QTest::newRow("UTF-8 plus and slash") << "+/"
                                          << "UTF-8" << false << "\\x2b\\x2f";
    // Byte escapes have two digits, so the line feed is \x0a here and the b after it is the plain
    // letter.
    QTest::newRow("UTF-8 line feed") << "a\nb"
                                     << "UTF-8" << false << "a\\x0ab";
    QTest::newRow("UTF-8 line feed tokenized") << "a\nb"
                                               << "UTF-8" << true << "a\\nb";
    // The no-break space becomes \s like an ordinary blank, not its UTF-8 bytes \xc2\xa0.
    QTest::newRow("UTF-8 all whitespace tokenized")
        << QStringLiteral("\r\n\t \u00a0") << "UTF-8" << true << "\\r\\n\\t\\s\\s";
    // A typed backslash is not escaped, so this output looks the same as that of a tokenized
    // blank.
    QTest::newRow("UTF-8 typed backslash stays") << "\\s"
                                                 << "UTF-8" << false << "\\s";

    QTest::newRow("HTML Entities") << "<&\u00e9"
                                   << "HTML Entities" << false << "&lt;&amp;&eacute;";
    // Without a named entity the code point is written in decimal: 0x20ac is 8364.
    QTest::newRow("HTML Entities above Latin-1") << "\u20ac"
                                                 << "HTML Entities" << false << "&#8364;";
    QTest::newRow("HTML Entities line break kept") << "a\nb"
                                                   << "HTML Entities" << false << "a\nb";
    QTest::newRow("HTML Entities line break tokenized") << "a\nb"
                                                        << "HTML Entities" << true << "a\\nb";

    // The same character gives different bytes in different character sets: U+4E2D is a4 a4 in
    // Big5 but d6 d0 in the GB sets below.
    QTest::newRow("Big5") << "\u4e2d"
                          << "Big5" << false << "\\xa4\\xa4";
    QTest::newRow("EUC-JP") << "\u65e5"
                            << "EUC-JP" << false << "\\xc6\\xfc";
    QTest::newRow("EUC-KR") << "\ud55c"
                            << "EUC-KR" << false << "\\xc7\\xd1";
    QTest::newRow("GB18030") << "\u4e2d\u20ac"
                             << "GB18030" << false << "\\xd6\\xd0\\xa2\\xe3";
    QTest::newRow("GB2312") << "\u4e2d"
                            << "GB2312" << false << "\\xd6\\xd0";
    QTest::newRow("GBK") << "\u4e2d"
                         << "GBK" << false << "\\xd6\\xd0";
    // A single-byte set gives one escape for a letter that takes two bytes in UTF-8.
    QTest::newRow("ISO 8859-5") << "\u0414"
                                << "ISO 8859-5" << false << "\\xb4";
    QTest::newRow("Shift-JIS") << "\u65e5"
                               << "Shift-JIS" << false << "\\x93\\xfa";
    // The escape sequence's "$" is a reserved character of the value encoder.
    QTest::newRow("JIS") << "\u65e5"
                         << "JIS" << false << "\\x1b\\x24BF|";
    // What the character set lacks turns into a question mark, which is itself escaped as \x3f.
    QTest::newRow("US-ASCII unrepresentable") << "A\u00e9"
                                              << "US-ASCII" << false << "A\\x3f";
    QTest::newRow("unknown name is UTF-8") << "\u00e9"
                                           << "no-such-charset" << false << "\\xc3\\xa9";
}

void tst_CodecTranslator::encodings()
{
    QFETCH(QString, input);
    QFETCH(QString, encoding);
    QFETCH(bool, tokenize);
    QFETCH(QString, expected);

    QCOMPARE(vxCodecTranslatorBase::encodeText(input, encoding, tokenize), expected);

    // The same through the dialog's controls (the text box keeps no carriage return).
    if (input.contains(QLatin1Char('\r')))
        return;
    // The text goes in last, so the translation it sets off must already use the check box and the
    // encoding. The name is set as edit text because rows such as the unknown one are not in the
    // list.
    vxCodecTranslatorBase dialog(nullptr, QStringLiteral("codec_translator"), true);
    dialog.checkBox1->setChecked(tokenize);
    dialog.encodingComboBox->setEditText(encoding);
    dialog.textEdit->setPlainText(input);
    QCOMPARE(dialog.encodedEdit->toPlainText(), expected);
}

void tst_CodecTranslator::dialog()
{
    vxCodecTranslatorBase dialog(nullptr, QStringLiteral("codec_translator"), true);
    QCOMPARE(dialog.objectName(), QStringLiteral("codec_translator"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Text Encoder"));
    QVERIFY(dialog.isModal());
    QStringList entries;
    for (int i = 0; i < dialog.encodingComboBox->count(); ++i)
        entries << dialog.encodingComboBox->itemText(i);
    // The order counts as well as the names: liveUpdate() picks Unicode by its index 11, and
    // typedEncoding() expects a new name at index 13, right after these.
    QCOMPARE(entries,
        (QStringList { "Big5", "EUC-JP", "EUC-KR", "GB18030", "GB2312", "GBK", "ISO 8859-5", "Shift-JIS",
            "JIS", "US-ASCII", "UTF-8", "Unicode", "HTML Entities" }));
    QCOMPARE(dialog.encodingComboBox->currentText(), QStringLiteral("UTF-8"));
    QVERIFY(dialog.encodingComboBox->isEditable());
    QVERIFY(!dialog.checkBox1->isChecked());
    QCOMPARE(dialog.splitter1->orientation(), Qt::Vertical);
    QCOMPARE(dialog.splitter1->widget(0), dialog.textEdit);
    QCOMPARE(dialog.splitter1->widget(1), dialog.encodedEdit);
    for (QPlainTextEdit *edit : { dialog.textEdit, dialog.encodedEdit }) {
        QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Tab has to leave the text boxes instead of inserting a tab character, or the tab order
        // checked below could not be walked from the keyboard.
        QVERIFY(edit->tabChangesFocus());
    }
    QVERIFY(dialog.width() >= 648 && dialog.height() >= 420);

    // Tab order: input, output, encoding, tokenize, Close.
    auto next = [](QWidget *widget) {
        // Steps over widgets that do not take focus by Tab. The focus chain is a ring, so the loop
        // ends as long as one widget in it does.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    QCOMPARE(next(dialog.textEdit), dialog.encodedEdit);
    QWidget *afterOutput = next(dialog.encodedEdit);
    // An editable combo box has a line edit as its child, and either of the two may be the first
    // stop.
    QVERIFY(afterOutput == dialog.encodingComboBox || afterOutput->parent() == dialog.encodingComboBox);
    QWidget *afterEncoding = next(afterOutput);
    // If the second stop still belongs to the combo box, one more step leads out of it.
    if (afterEncoding->parent() == dialog.encodingComboBox)
        afterEncoding = next(afterEncoding);
    QCOMPARE(afterEncoding, dialog.checkBox1);
    QCOMPARE(next(dialog.checkBox1), dialog.closeButton);
}

void tst_CodecTranslator::liveUpdate()
{
    vxCodecTranslatorBase dialog(nullptr, QStringLiteral("codec_translator"), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Typing updates at once.
    dialog.textEdit->setFocus();
    QTest::keyClicks(dialog.textEdit, QStringLiteral("a b"));
    QCOMPARE(dialog.encodedEdit->toPlainText(), QStringLiteral("a b"));

    // The check box, by a click.
    QTest::mouseClick(dialog.checkBox1, Qt::LeftButton, {}, QPoint(5, dialog.checkBox1->height() / 2));
    QVERIFY(dialog.checkBox1->isChecked());
    // The text did not change, so the \s shows that toggling the box translates again by itself.
    QCOMPARE(dialog.encodedEdit->toPlainText(), QStringLiteral("a\\sb"));

    // Picking an entry.
    dialog.encodingComboBox->setCurrentIndex(11);
    // Qt sends textActivated only when a user picks an entry, not for setCurrentIndex(), so the
    // test emits it to stand for the pick.
    emit dialog.encodingComboBox->textActivated(dialog.encodingComboBox->currentText());
    // Tokenize is still on, yet the blank is \x20 because Unicode ignores it.
    QCOMPARE(dialog.encodedEdit->toPlainText(), QStringLiteral("\\x61\\x20\\x62"));

    // The output is replaced, not appended to, and Translate redoes it.
    dialog.encodedEdit->setPlainText(QStringLiteral("stale"));
    dialog.translateButton->click();
    QCOMPARE(dialog.encodedEdit->toPlainText(), QStringLiteral("\\x61\\x20\\x62"));
}

void tst_CodecTranslator::typedEncoding()
{
    vxCodecTranslatorBase dialog(nullptr, QStringLiteral("codec_translator"), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.textEdit->setPlainText(QStringLiteral("\u00e9"));

    // A typed name is added to the list once and translates with it.
    QLineEdit *edit = dialog.encodingComboBox->lineEdit();
    QVERIFY(edit);
    // The second round types a name that is already in the list, which must not add it again.
    for (int round = 0; round < 2; ++round) {
        // Selecting the old text first makes the typed name replace it instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("ISO-8859-1"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Latin-1 gives the single byte e9. The starting UTF-8 would give \xc3\xa9, so this shows
        // the typed name is in use.
        QCOMPARE(dialog.encodedEdit->toPlainText(), QStringLiteral("\\xe9"));
    }
    // Thirteen entries from the start plus the typed one, despite two rounds.
    QCOMPARE(dialog.encodingComboBox->count(), 14);
    QCOMPARE(dialog.encodingComboBox->itemText(13), QStringLiteral("ISO-8859-1"));
}

QTEST_MAIN(tst_CodecTranslator)
#include "tst_codectranslator.moc"
