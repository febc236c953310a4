#pragma once

#include <QDialog>

#include "crfield.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Column Filter dialog: the conditions of a column's field as condition
// rows with an "AND" or "OR" row between each two. Conditions are added and
// edited in the Filter Condition dialog; a double click on a join row flips it.
// Only the field's filter changes.
//
// Calling order: caption, setField(), exec(), and on Accepted field().
class vxColumnFilterBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxColumnFilterBase(QWidget *parent = nullptr, const QString &name = QString(),
        bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxColumnFilterBase() override;

    virtual crField field() const;

    QFrame *backgroundFrame;
    QTreeWidget *lvFilter;
    QToolButton *addFilterButton;
    QToolButton *editFilterButton;
    QToolButton *removeFilterButton;
    QLabel *textLabel5;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void initializeAll();
    virtual void setField(const crField &field);
    virtual void addFilterClicked();
    virtual void editFilterClicked();
    virtual void removeFilterClicked();
    virtual void filterClicked(QTreeWidgetItem *item);
    virtual void conditionDoubleClicked(QTreeWidgetItem *item);
    virtual void updateFilters();
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    crField _field;

private:
    // Runs the Filter Condition dialog on a condition; true when accepted.
    bool editCondition(const QString &caption, crCondition &condition);
};
