#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The "When Then Values" dialog: one when value and its then value of a case
// expression. The opener fills and reads the two public line edits itself;
// OK accepts whatever they hold.
class vxWhenThenBase : public QDialog
{
    Q_OBJECT

public:
    // Modal whatever modal says.
    explicit vxWhenThenBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxWhenThenBase() override;

    QFrame *backgroundFrame;
    QLineEdit *thenEdit;
    QLineEdit *whenEdit;
    QLabel *textLabel4;
    QLabel *textLabel3;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};
