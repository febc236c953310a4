#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QToolButton;

// The New Project form: the name and the folder of a new file project. It
// checks nothing and creates nothing; the caller reads saveAsEdit (the name)
// and whereEdit (the folder) after an accepted exec().
class vxNewFileProjectBase : public QDialog
{
    Q_OBJECT

public:
    vxNewFileProjectBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxNewFileProjectBase() override;

    QFrame *frame5;
    QLabel *textLabel1;
    QLineEdit *saveAsEdit;
    QLabel *extLabel;
    QLabel *textLabel3;
    QLabel *textLabel2;
    QLineEdit *whereEdit;
    QToolButton *browseButton;
    QFrame *line2;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void browseClicked();
    virtual void helpClicked();

protected slots:
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void init();
};
