#pragma once

#include <QDialog>

#include "crcolumn.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The Edit Column dialog: a column's heading, sort order, width and its
// three alignments. Everything else of the column passes through unchanged;
// a stored value the controls cannot show (a sort or alignment code out of
// range, a negative width) comes back as it was unless the user changes it.
//
// Calling order: caption, setColumn(), exec(), and on Accepted customColumn().
class vxEditColumnBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxEditColumnBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxEditColumnBase() override;

    virtual crColumn customColumn() const;

    QFrame *backgroundFrame;
    QComboBox *sortComboBox;
    QLineEdit *nameEdit;
    QLabel *textLabel8;
    QSpinBox *widthSpinBox;
    QLabel *textLabel9;
    QLabel *textLabel7;
    QGroupBox *alignGroup;
    QGroupBox *valignGroup;
    QGroupBox *headerAlignGroup;
    // radioButton15 to radioButton26: four per group, ids 0 to 3.
    QRadioButton *radioButton[12];
    QButtonGroup *alignButtons;
    QButtonGroup *valignButtons;
    QButtonGroup *headerAlignButtons;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void initializeAll();
    virtual void setColumn(const crColumn &column);
    virtual void alignChanged(int id);
    virtual void nameChanged(const QString &text);
    virtual void sortActivated(int index);
    virtual void widthChanged(int width);
    virtual void valignChanged(int id);
    virtual void headerAlignChanged(int id);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    crColumn _column;
};
