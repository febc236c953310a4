/*
 * Builds a dialog that turns the text of an upper box into an escaped form in a lower one. Typing,
 * choosing an encoding, ticking the check box and pressing the button are all connected to
 * translateClicked(), which reads the current state of the widgets and hands it to the static
 * encodeText(). Nothing is kept between calls, so each translation starts again from the whole
 * text. The static functions use no widgets and can be called without a dialog.
 */
#include "vxcodectranslatorbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxhtmlentities.h"
#include "vxurl.h"

namespace {

// The entries of the encoding list, in order; "UTF-8" is shown at start.
const char *const kEncodings[] = { QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "Big5"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "EUC-JP"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "EUC-KR"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "GB18030"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "GB2312"), QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "GBK"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "ISO 8859-5"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "Shift-JIS"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "JIS"), QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "US-ASCII"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "UTF-8"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "Unicode"),
    QT_TRANSLATE_NOOP("vxCodecTranslatorBase", "HTML Entities") };
// Index into kEncodings, counted from 0: "Big5" is 0 and "UTF-8" is 10. It has to move along when
// an entry is added or removed before that one.
constexpr int kShownEncoding = 10;

QFrame *dividerLine(QWidget *parent, const QString &name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line->setPalette(palette);
    return line;
}

// Without wrapping, a line on the screen is a line of the text. Tab moves the focus on instead of
// entering a tab character, so tabs get into the text by pasting.
QPlainTextEdit *textBox(QWidget *parent, const QString &name)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(true);
    return edit;
}

} // namespace

vxCodecTranslatorBase::vxCodecTranslatorBase(
    QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxCodecTranslatorBase") : name);
    setModal(modal);
    QFont dialogFont = font();
    dialogFont.setFamily(QStringLiteral("Verdana"));
    setFont(dialogFont);
    setSizeGripEnabled(true);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    backgroundFrame->setFrameShape(QFrame::NoFrame);
    // Needed for the white Window colour below to be painted; a child frame otherwise lets the
    // dialog's background show through.
    backgroundFrame->setAutoFillBackground(true);
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    backgroundFrame->setPalette(white);

    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    encodingComboBox = new QComboBox(backgroundFrame);
    encodingComboBox->setObjectName(QStringLiteral("encodingComboBox"));
    // Editable, so that a character set missing from the list can be typed. Pressing Enter appends
    // it at the bottom, and with duplicates disabled a name already listed is not added again.
    encodingComboBox->setEditable(true);
    encodingComboBox->setMinimumWidth(220);
    // The 13 built-in entries fit without scrolling, with room for 5 typed ones.
    encodingComboBox->setMaxVisibleItems(18);
    encodingComboBox->setDuplicatesEnabled(false);
    encodingComboBox->setInsertPolicy(QComboBox::InsertAtBottom);
    // The "&" in the label's text gives it a shortcut key, and the buddy is the widget that then
    // gets the focus.
    textLabel1->setBuddy(encodingComboBox);
    checkBox1 = new QCheckBox(backgroundFrame);
    checkBox1->setObjectName(QStringLiteral("checkBox1"));
    translateButton = new QToolButton(backgroundFrame);
    translateButton->setObjectName(QStringLiteral("translateButton"));

    auto *encodingRow = new QHBoxLayout;
    encodingRow->addWidget(textLabel1);
    encodingRow->addWidget(encodingComboBox);
    encodingRow->addWidget(checkBox1);
    encodingRow->addStretch(1);
    encodingRow->addWidget(translateButton);

    splitter1 = new QSplitter(Qt::Vertical, backgroundFrame);
    splitter1->setObjectName(QStringLiteral("splitter1"));
    // A splitter takes in its child widgets in the order they are created, so this order puts the
    // input above the result.
    textEdit = textBox(splitter1, QStringLiteral("textEdit"));
    encodedEdit = textBox(splitter1, QStringLiteral("encodedEdit"));

    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->addLayout(encodingRow);
    frameLayout->addWidget(splitter1, 1);

    // The "::" is needed: inside the class the plain name finds the member pointer of the same
    // name, not the helper function.
    dividerLine = ::dividerLine(this, QStringLiteral("dividerLine"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    // No margins at the sides and the top, so that the white area and the line reach the dialog's
    // edges. The button row gets its 11 pixels from a layout of its own.
    layout->setContentsMargins(0, 0, 0, 11);
    layout->addWidget(backgroundFrame, 1);
    layout->addWidget(dividerLine);
    auto *buttonMargins = new QHBoxLayout;
    buttonMargins->setContentsMargins(11, 0, 11, 0);
    buttonMargins->addLayout(buttonRow);
    layout->addLayout(buttonMargins);

    languageChange();
    resize(QSize(648, 420).expandedTo(minimumSizeHint()));

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // textActivated is sent for a choice made by the user, not when languageChange() refills the
    // list.
    connect(encodingComboBox, &QComboBox::textActivated, this, &vxCodecTranslatorBase::translateClicked);
    connect(translateButton, &QToolButton::clicked, this, &vxCodecTranslatorBase::translateClicked);
    // No loop can arise from this, since translateClicked() writes to encodedEdit and not to
    // textEdit.
    connect(textEdit, &QPlainTextEdit::textChanged, this, &vxCodecTranslatorBase::translateClicked);
    connect(checkBox1, &QCheckBox::clicked, this, &vxCodecTranslatorBase::translateClicked);

    // The encoding row was created first and would come first by default; this order starts with
    // the two text boxes.
    setTabOrder(textEdit, encodedEdit);
    setTabOrder(encodedEdit, encodingComboBox);
    setTabOrder(encodingComboBox, checkBox1);
    setTabOrder(checkBox1, closeButton);
    textEdit->setFocus();
}

vxCodecTranslatorBase::~vxCodecTranslatorBase() = default;

// The tokens contain none of the replaced characters, so the order of the steps does not matter. A
// CR LF pair gives "\r\n" as four visible characters. Blank and no-break space share a token, so
// the result cannot be turned back exactly.
QString vxCodecTranslatorBase::tokenizeWhitespace(const QString &text)
{
    QString result = text;
    result.replace(QChar(0x0D), QLatin1String("\\r"));
    result.replace(QChar(0x0A), QLatin1String("\\n"));
    result.replace(QChar(0x09), QLatin1String("\\t"));
    result.replace(QChar(0x20), QLatin1String("\\s"));
    result.replace(QChar(0xA0), QLatin1String("\\s"));
    return result;
}

QString vxCodecTranslatorBase::encodeText(const QString &text, const QString &encoding, bool tokenize)
{
    // Returns before the tokenizing, so tokenize has no effect here; whitespace shows as its code,
    // a blank as "\x20".
    if (encoding == QLatin1String("Unicode")) {
        QString result;
        // Six is the most one unit can need: "\x" and up to four hex digits. The digits are not
        // padded, so a line feed gives "\xa" and the euro sign "\x20ac". A character beyond U+FFFF
        // is two units and gives two escapes.
        result.reserve(text.size() * 6);
        for (const QChar unit : text)
            result += QStringLiteral("\\x") + QString::number(unit.unicode(), 16);
        return result;
    }
    const QString input = tokenize ? tokenizeWhitespace(text) : text;
    if (encoding == QLatin1String("HTML Entities"))
        return vxHTMLEntities().encode(input);
    // Works on the percent-encoded form: "%C3%A9" becomes "\xC3\xA9". In form encoding a "+"
    // stands for a blank, so it is turned back into one.
    QString result = vxUrl::encodeValue(input, encoding);
    result.replace(QLatin1Char('%'), QLatin1String("\\x"));
    result.replace(QLatin1Char('+'), QLatin1Char(' '));
    return result;
}

// Replaces the whole lower box, including anything typed there by hand.
void vxCodecTranslatorBase::translateClicked()
{
    encodedEdit->setPlainText(
        encodeText(textEdit->toPlainText(), encodingComboBox->currentText(), checkBox1->isChecked()));
}

void vxCodecTranslatorBase::languageChange()
{
    setWindowTitle(tr("Text Encoder"));
    textLabel1->setText(tr("&Encoding:"));
    checkBox1->setText(tr("Tokenize whitespace"));
    translateButton->setText(tr("Translate"));
    closeButton->setText(tr("Close"));
    // Refilling the list drops typed entries and selects the starting encoding again.
    encodingComboBox->clear();
    for (const char *entry : kEncodings)
        encodingComboBox->addItem(tr(entry));
    encodingComboBox->setCurrentIndex(kShownEncoding);
}
