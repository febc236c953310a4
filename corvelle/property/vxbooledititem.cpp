#include "vxbooledititem.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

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
    return QCoreApplication::translate("QObject", "true");
}

QString vxBoolEditItem::falseText()
{
    return QCoreApplication::translate("QObject", "false");
}

QString vxBoolEditItem::value() const
{
    const QString shown = text(1);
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
    if (value == QLatin1String("1"))
        setText(1, trueText());
    else if (value == QLatin1String("0"))
        setText(1, falseText());
    else
        setText(1, QString());
}

QWidget *vxBoolEditItem::createEditor(QWidget *parent)
{
    _savedValue = text(1);
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("vxBoolEditItem::combo"));
    combo->addItems({ QString(), trueText(), falseText() });
    combo->setCurrentIndex(_savedValue == trueText() ? 1 : _savedValue == falseText() ? 2 : 0);
    combo->setFocus();
    return combo;
}

void vxBoolEditItem::takeEditorValue(QWidget *editor)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!verify(combo, "editor", __LINE__))
        return;
    setText(1, combo->currentText());
}

void vxBoolEditItem::restoreValue(QWidget *editor)
{
    if (!verify(editor, "editor", __LINE__))
        return;
    setText(1, _savedValue);
}
