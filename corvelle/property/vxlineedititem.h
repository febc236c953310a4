#pragma once

#include <QLineEdit>

#include "vxpropertylistviewitem.h"

class QValidator;

// A text row edited with a line edit; its value is the text shown.
class vxLineEditItem : public vxPropertyListViewItem
{
public:
    // maxLength applies when it is 0 or more; the validator is not owned.
    vxLineEditItem(QTreeWidgetItem *parent, const QString &key, const QString &caption, const QString &value,
        int maxLength = -1, const QValidator *validator = nullptr, bool readOnly = false,
        QLineEdit::EchoMode echoMode = QLineEdit::Normal);

    QString keyName() const override;
    void takeEditorValue(QWidget *editor) override;
    void restoreValue(QWidget *editor) override;
    QWidget *createEditor(QWidget *parent) override;

private:
    QString _key;
    QString _savedValue;
    int _maxLength;
    QLineEdit::EchoMode _echoMode;
    bool _readOnly;
    const QValidator *_validator;
};
