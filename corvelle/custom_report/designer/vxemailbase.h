#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The "Email Message" dialog: sender, recipients, copy recipients, subject,
// the attachment's file name and the message text of a report e-mail. Its
// openers fill and read the public controls; it checks and sends nothing.
// It holds no password and no blind-copy field.
class vxEmailBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxEmailBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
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
    QTextEdit *messageEdit; // plain text with line breaks
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
