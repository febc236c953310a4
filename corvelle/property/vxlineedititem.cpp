/*
 * Edits a row's text in place with a QLineEdit. createEditor has to run first, since it remembers
 * the text that restoreValue puts back; takeEditorValue copies the editor's text into column 1
 * instead.
 */
#include "vxlineedititem.h"

namespace {

bool verify(bool condition, const char *text, int line)
{
    if (!condition)
        qWarning("ASSERT: \"%s\" in %s (%d)", text, "property/vxlineedititem.cpp", line);
    return condition;
}

} // namespace

// Stores the validator's pointer alone, so the validator must outlive the editors this row
// creates.
vxLineEditItem::vxLineEditItem(QTreeWidgetItem *parent, const QString &key, const QString &caption,
    const QString &value, int maxLength, const QValidator *validator, bool readOnly, QLineEdit::EchoMode echoMode)
    : vxPropertyListViewItem(parent)
    , _key(key)
    , _maxLength(maxLength)
    , _echoMode(echoMode)
    , _readOnly(readOnly)
    , _validator(validator)
{
    setText(0, caption);
    setText(1, value);
}

QString vxLineEditItem::keyName() const
{
    return _key;
}

QWidget *vxLineEditItem::createEditor(QWidget *parent)
{
    _savedValue = ownText();
    auto *lineEdit = new QLineEdit(_savedValue, parent);
    // An empty value stands for the inherited one; the editor shows it as such.
    lineEdit->setPlaceholderText(inheritedText());
    lineEdit->setObjectName(QStringLiteral("vxLineEditItem::lineEdit"));
    // setMaxLength also cuts text already in the editor: 12 characters with a limit of 10 open as
    // 10, while _savedValue still holds 12 for restoreValue. A negative limit keeps Qt's default.
    if (_maxLength >= 0)
        lineEdit->setMaxLength(_maxLength);
    lineEdit->setEchoMode(_echoMode);
    lineEdit->setReadOnly(_readOnly);
    lineEdit->setValidator(_validator);
    // Puts the cursor behind the text without selecting it, so typing appends instead of
    // replacing.
    lineEdit->end(false);
    lineEdit->setFocus();
    return lineEdit;
}

void vxLineEditItem::takeEditorValue(QWidget *editor)
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!verify(lineEdit, "editor", __LINE__))
        return;
    setText(1, lineEdit->text());
}

void vxLineEditItem::restoreValue(QWidget *editor)
{
    // Only null is checked, since the editor's content is not read here.
    if (!verify(editor, "editor", __LINE__))
        return;
    setText(1, _savedValue);
}
