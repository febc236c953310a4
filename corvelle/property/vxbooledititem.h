#pragma once

#include "vxpropertylistviewitem.h"

// A yes/no row: shows the translated "Yes" or "No" or nothing, and edits
// with a combo box of those three; its value is "1", "0" or empty.
class vxBoolEditItem : public vxPropertyListViewItem
{
public:
    // value: 1 true, 0 false, anything else empty.
    vxBoolEditItem(QTreeWidgetItem *parent, const QString &key, const QString &caption, int value);

    QString value() const override;
    QString keyName() const override;
    void setValue(const QString &value) override;
    void takeEditorValue(QWidget *editor) override;
    void restoreValue(QWidget *editor) override;
    QWidget *createEditor(QWidget *parent) override;

    static QString trueText();
    static QString falseText();
    // "Yes" for "1", "No" for "0", else empty.
    static QString textOf(const QString &value);

private:
    QString _key;
    QString _savedValue;
};
