#pragma once

#include <QDialog>

#include "crlayout.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The "Layout" dialog: a report's four page margins, their unit and the
// paper orientation. Margins are stored as typed in the unit shown (a change
// of unit converts nothing); a margin that is no number reads as 0, and no
// orientation chosen reads as -1 (which prints landscape).
//
// Calling order: setLayout() once, exec(), and on Accepted customLayout().
class vxLayoutBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxLayoutBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxLayoutBase() override;

    using QDialog::setLayout;

    // The controls read back into the dialog's layout, and a copy of it.
    virtual crLayout customLayout();

    QFrame *backgroundFrame;
    QGroupBox *groupBox7;
    QLabel *textLabel2;
    QLineEdit *topEdit;
    QLabel *textLabel3;
    QLineEdit *leftEdit;
    QLabel *textLabel4;
    QLineEdit *rightEdit;
    QLabel *textLabel5;
    QLineEdit *bottomEdit;
    QLabel *textLabel6;
    QComboBox *unitsComboBox;
    QGroupBox *orientationGroup;
    QButtonGroup *orientationButtons; // ids 0 portrait, 1 landscape
    QRadioButton *portraitButton;
    QRadioButton *landscapeButton;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

    // A margin as the edits show it: at most six significant digits, the
    // shorter of plain and exponent form, with a decimal point.
    static QString marginText(float margin);
    // An edit's text as a margin: the default locale's form, else the plain
    // form; 0 when it is neither.
    static float marginValue(const QString &text);

public slots:
    virtual void setLayout(const crLayout &layout);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    crLayout _layout;
};
