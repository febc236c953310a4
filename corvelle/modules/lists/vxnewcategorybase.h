#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The "New Category" dialog: asks for the name of a new category. It only
// collects the name (at most 255 characters, the width of the name column);
// the category list checks and stores it.
class vxNewCategoryBase : public QDialog
{
    Q_OBJECT

public:
    // Modal whatever modal says.
    vxNewCategoryBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxNewCategoryBase() override;

    QFrame *backgroundFrame;
    QLineEdit *nameEdit;
    QLabel *textLabel2;
    QComboBox *categoryComboBox;
    QLabel *textLabel1;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void okClicked();
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    QVBoxLayout *vxNewCategoryBaseLayout;
    QVBoxLayout *backgroundFrameLayout;
    QGridLayout *layout7;
    QHBoxLayout *layout14;
};
