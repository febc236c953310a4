#pragma once

#include <QDialog>

#include "crcasefunction.h"
#include "crfield.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Case Statement dialog: what a column's case tests (its field, or the
// first condition of the case's filter; later conditions are kept), its
// When/Then pairs in row order, and the Else value. Accepts what is typed.
//
// Calling order: setCaseFunction() once, caption, exec(), and on Accepted
// caseFunction().
class vxCaseStatementBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxCaseStatementBase(QWidget *parent = nullptr, const QString &name = QString(),
        bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxCaseStatementBase() override;

    virtual void setCaseFunction(const crCaseFunction &caseFunction, const crField &field);
    virtual crCaseFunction caseFunction() const;
    // "<field> is ... '<value>'"; the field's name alone for an empty condition.
    virtual QString conditionText(const crCondition &condition) const;
    virtual void updateFilterButtons();

    QFrame *backgroundFrame;
    QLabel *textLabel1;
    QLineEdit *caseEdit;
    QToolButton *filterButton;
    QToolButton *clearFilterButton;
    QTreeWidget *lvWhenThen;
    QToolButton *addButton;
    QToolButton *editButton;
    QToolButton *removeButton;
    QLabel *textLabel2;
    QLineEdit *elseEdit;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void initializeAll();
    virtual void clearFilterClicked();
    virtual void filterClicked();
    virtual void addClicked();
    virtual void editClicked();
    virtual void removeClicked();
    virtual void whenThenSelected(QTreeWidgetItem *item);
    virtual void whenThenDoubleClicked(QTreeWidgetItem *item);
    virtual void updateWhenThens();
    virtual void elseChanged(const QString &text);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    crCaseFunction _caseFunction;
    crField _field;

private:
    void showCaseText();
};
