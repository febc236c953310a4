#pragma once

#include <QDialog>

#include "cremphasis2.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Emphasize Specific Value" dialog: one emphasis rule. _Value is kept as
// the chosen operator's token followed by the value field's text (the token
// alone for the whole-value operators, whose value field is disabled); the
// other fields are stored as typed.
//
// Calling order: setEmphasis() once, exec(), and on Accepted emphasis().
class vxEmphasisBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxEmphasisBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxEmphasisBase() override;

    virtual crEmphasis2 emphasis() const;
    // The note of an operator (code 0's for codes out of range).
    virtual void setHelpText(int code);
    // _Operator becomes the token of the code (empty for 0 and codes out of range).
    virtual void setOperator(int code);

    QFrame *backgroundFrame;
    QLabel *textLabel1;
    QComboBox *whenComboBox;
    QLineEdit *valueEdit;
    QGroupBox *groupBox2;
    QLabel *textLabel2;
    QLineEdit *prependEdit;
    QLabel *textLabel3;
    QLineEdit *appendEdit;
    QLabel *textLabel4;
    QLineEdit *rowColorEdit;
    QLabel *textLabel6;
    QLabel *textLabel5;
    QLineEdit *replaceWithEdit;
    QCheckBox *stopProcessing;
    QLabel *helpLabel;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void setEmphasis(const crEmphasis2 &emphasis);
    virtual void initializeAll();
    virtual void valueChanged(const QString &text);
    virtual void prependChanged(const QString &text);
    virtual void appendChanged(const QString &text);
    virtual void rowColorChanged(const QString &text);
    virtual void replaceWithChanged(const QString &text);
    virtual void stopProcessingChanged(int state);
    virtual void helpClicked();
    virtual void whenChanged(int code);
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    crEmphasis2 _emphasis;
    QString _Operator;

private:
    void composeValue();
    void showOperator(int code);

    int _code = 0;
};
