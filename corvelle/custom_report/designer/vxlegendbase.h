#pragma once

#include <QDialog>

#include "crlegend.h"

class QFrame;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Legend" dialog: a report's legend lines as a Prompt / Content list,
// with Add, Edit (through the legend item dialog), Remove, Up and Down. The
// rows are the edited state; customLegend() rebuilds the legend from them in
// the order shown, texts as they stand.
//
// Calling order: setLegend() once on a new dialog, exec(), and on Accepted
// customLegend().
class vxLegendBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxLegendBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxLegendBase() override;

    virtual crLegend customLegend();

    QFrame *backgroundFrame;
    QTreeWidget *lvLegend;
    QToolButton *upButton;
    QToolButton *downButton;
    QToolButton *addButton;
    QToolButton *editButton;
    QToolButton *removeButton;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void setLegend(const crLegend &legend);
    virtual void addClicked();
    virtual void editClicked();
    virtual void removeClicked();
    virtual void upClicked();
    virtual void downClicked();
    // The enable rule for row (or none): Edit and Remove need a row, Up a row
    // above it and Down a row below it.
    virtual void legendClicked(QTreeWidgetItem *row);
    // Edits the current row, whichever row was double-clicked.
    virtual void legendDoubleClick(QTreeWidgetItem *row);
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    crLegend _legend;

private:
    // Runs the legend item dialog on the two texts; true when accepted.
    bool editItem(QString &prompt, QString &content);
    void moveCurrent(int step);

    bool _promptWidthSet = false;
};
