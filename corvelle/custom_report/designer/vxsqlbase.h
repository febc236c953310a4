#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;

// "SQL Export Settings": the DROP TABLE and CREATE TABLE statements and the
// extended INSERT. The opener writes and reads the public check boxes.
class vxSqlBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxSqlBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxSqlBase() override;

    QFrame *backgroundFrame;
    QCheckBox *dropTableCheckBox;
    QCheckBox *createTableCheckBox;
    QCheckBox *extendedInsertCheckBox;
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
