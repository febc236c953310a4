#pragma once

#include <QDialog>

#include "crcondition.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Filter Condition dialog: one condition of a filter (kind, NOT, and the
// values of every kind; values of other kinds are kept as they are). It
// accepts what the user types; the report run decides how the values reach
// its SQL. _Ored has no control and comes back as it went in.
//
// Calling order: caption, setFilterCondition() once, exec(), and on Accepted
// filterCondition().
class vxFieldFilterBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxFieldFilterBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxFieldFilterBase() override;

    virtual crCondition filterCondition() const;

    QFrame *backgroundFrame;
    QCheckBox *notInButton;
    QComboBox *conditionComboBox;
    QLabel *descriptionLabel;
    QFrame *line1;
    QStackedWidget *widgetStack1;
    QLineEdit *equalToEdit;
    QLabel *textLabel7;
    QLineEdit *lessThanEdit;
    QLineEdit *greaterThanEdit;
    QTreeWidget *lvItems;
    QToolButton *addItemButton;
    QToolButton *removeItemButton;
    QLineEdit *betweenXEdit;
    QLabel *textLabel1;
    QLineEdit *betweenYEdit;
    QLineEdit *likeEdit;
    QLabel *textLabel8;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void setFilterCondition(const crCondition &condition);
    virtual void initializeAll();
    virtual void notInClicked();
    virtual void conditionComboBoxChanged(int index);
    virtual void equalToChanged(const QString &text);
    virtual void lessThanChanged(const QString &text);
    virtual void greaterThanChanged(const QString &text);
    virtual void betweenXChanged(const QString &text);
    virtual void betweenYChanged(const QString &text);
    virtual void addItemClicked();
    virtual void removeItemClicked();
    virtual void itemClicked(QTreeWidgetItem *item);
    virtual void itemRenamed(QTreeWidgetItem *item, int column);
    virtual void likeEditChanged(const QString &text);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    crCondition _condition;

private:
    QTreeWidgetItem *addItemRow(const QString &text);
    void rebuildInSet();

    bool _filling = false; // rows being added by code
};
