#pragma once

#include <QDialog>

#include "craggregate.h"
#include "crfield.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The Aggregate dialog: the function of a column's aggregate, its HAVING
// condition (the first condition of its filter; later ones are kept) and the
// rounding of an average. Every control writes into the dialog's copy at once.
//
// Calling order: setAggregate(), caption, exec(), and on Accepted aggregate().
class vxAggregateBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxAggregateBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxAggregateBase() override;

    // "<field> <operator words> '<value>'" without "is"; null for an empty condition.
    virtual QString conditionText(const crCondition &condition) const;
    virtual crAggregate aggregate() const;
    virtual void setAggregate(const crAggregate &aggregate, const crField &field);
    virtual void initializeAll();

    QFrame *backgroundFrame;
    QLabel *textLabel2_3_2;
    QComboBox *aggregateComboBox;
    QGroupBox *havingGroupBox;
    QLineEdit *havingEdit;
    QToolButton *filterButton;
    QToolButton *clearFilterButton;
    QGroupBox *roundGroupBox;
    QSpinBox *decimalPlacesSpinBox;
    QLabel *decimalPlacesLabel;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void updateFilterButtons();
    virtual void aggregateChanged(int index);
    virtual void aggregateChanged(const QString &text);
    virtual void filterClicked();
    virtual void clearFilterClicked();
    virtual void roundValuesClicked(bool on);
    virtual void decimalPlacesChanged(int places);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    crAggregate _aggregate;
    crField _field;
};
