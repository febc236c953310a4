#pragma once

#include <QDialog>

class QEvent;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The "Email Message" form: sender, recipients, copy recipients, subject,
// the attached report's file name and the message text of a report e-mail.
// It checks and sends nothing: its openers fill the public controls, run it
// modally and read them back after OK. Placeholders ("[[email]]") are shown
// and kept as they are.
class vxEmailBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxEmailBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxEmailBase() override;

    QFrame *backgroundFrame;
    QLabel *textLabel5;
    QLineEdit *fromEdit;
    QLabel *textLabel8;
    QLineEdit *toEdit;
    QLabel *textLabel6;
    QLineEdit *ccEdit;
    QLabel *textLabel7;
    QLineEdit *subjectEdit;
    QLabel *textLabel7_2;
    QLineEdit *filenameEdit;
    QPlainTextEdit *messageEdit;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void helpClicked();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    QVBoxLayout *vxEmailBaseLayout;
    QGridLayout *backgroundFrameLayout;
    QHBoxLayout *buttonLayout;
};
