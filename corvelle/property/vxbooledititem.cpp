/*
 * Keeps the row's state as the translated text in column 1 and works back from it to "1", "0" or
 * empty. The two translations must therefore differ and stay the same while a row exists. An edit
 * starts with createEditor, which remembers the text, and ends in takeEditorValue or restoreValue.
 */
#include "vxbooledititem.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

// Logs and passes the condition on, so the caller can return early; it does not stop the program.
bool verify(bool condition, const char *text, int line)
{
    if (!condition)
        qWarning("ASSERT: \"%s\" in %s (%d)", text, "property/vxbooledititem.cpp", line);
    return condition;
}

} // namespace

vxBoolEditItem::vxBoolEditItem(QTreeWidgetItem *parent, const QString &key, const QString &caption, int value)
    : vxPropertyListViewItem(parent)
    , _key(key)
{
    setText(0, caption);
    setText(1, value == 1 ? trueText() : value == 0 ? falseText() : QString());
}

QString vxBoolEditItem::trueText()
{
    return QCoreApplication::translate("vxBoolEditItem", "Yes");
}

QString vxBoolEditItem::falseText()
{
    return QCoreApplication::translate("vxBoolEditItem", "No");
}

QString vxBoolEditItem::textOf(const QString &value)
{
    // The match is exact: "true" or "01" gives an empty text, just like an empty value.
    if (value == QLatin1String("1"))
        return trueText();
    if (value == QLatin1String("0"))
        return falseText();
    return QString();
}

QString vxBoolEditItem::value() const
{
    const QString shown = ownText();
    if (shown == trueText())
        return QStringLiteral("1");
    if (shown == falseText())
        return QStringLiteral("0");
    return QString();
}

QString vxBoolEditItem::keyName() const
{
    return _key;
}

void vxBoolEditItem::setValue(const QString &value)
{
    setText(1, textOf(value));
}

QWidget *vxBoolEditItem::createEditor(QWidget *parent)
{
    _savedValue = ownText();
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("vxBoolEditItem::combo"));
    // takeEditorValue reads the choice back by index, so this order is fixed: 0 empty, 1 yes, 2
    // no. A row showing "No" opens at index 2.
    combo->addItems({ QString(), trueText(), falseText() });
    combo->setCurrentIndex(_savedValue == trueText() ? 1 : _savedValue == falseText() ? 2 : 0);
    combo->setFocus();
    return combo;
}

void vxBoolEditItem::takeEditorValue(QWidget *editor)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    // A null editor or another widget type is logged and leaves the text unchanged.
    if (!verify(combo, "editor", __LINE__))
        return;
    const int index = combo->currentIndex();
    setText(1, index == 1 ? trueText() : index == 2 ? falseText() : QString());
}

void vxBoolEditItem::restoreValue(QWidget *editor)
{
    if (!verify(editor, "editor", __LINE__))
        return;
    setText(1, _savedValue);
}
