#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "CSV Export Settings": the field and row separators, as typed (escapes
// such as \t stay two characters), and the header row. The opener writes and
// reads the public controls.
class vxCsvBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxCsvBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxCsvBase() override;

    QFrame *backgroundFrame;
    QLabel *textLabel1;
    QLineEdit *sepEdit;
    QLabel *textLabel2;
    QLineEdit *rowSepEdit;
    QCheckBox *showHeaderCheckBox;
    QLabel *textLabel4;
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
