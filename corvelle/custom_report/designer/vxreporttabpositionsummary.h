#pragma once

#include <QWidget>

#include "crpositionsummary.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class vxColumnItem;

// The "Columns" page of the custom report dialog: the report type, style and
// chart settings, and the list of the report's columns, each edited through
// its own dialogs (column, filter, case, aggregate, emphasis). The layout is
// kept legal: a type, style or chart style that needs more columns than the
// list holds, and a removal below the minimum, are refused with a message.
//
// Page contract: setCustomColumns(current, default) hands the definitions
// over; the page edits only its copies; customColumns() gives the edited
// definition (the listed columns only, template columns dropped) and saves
// the list's column widths; restoreDefaults() goes back to the default.
//
// A stored chart type the list does not offer (Pie under Grouped Series) or a
// sub-type the chart type lacks is shown, and so stored, as Bar and Normal.
class vxReportTabPositionSummary : public QWidget
{
    Q_OBJECT

public:
    explicit vxReportTabPositionSummary(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxReportTabPositionSummary() override;

    virtual crPositionSummary customColumns();

    QLabel *textLabel1;
    QComboBox *reportTypeComboBox;
    QStackedWidget *reportTypeStack;
    QLabel *textLabel2;
    QComboBox *reportStyleComboBox;
    QStackedWidget *crosstabStack;
    QCheckBox *showAllZeroRows;
    QLabel *textLabel3;
    QComboBox *chartStyleComboBox;
    QLabel *textLabel4;
    QComboBox *chartTypeComboBox;
    QComboBox *chartSubTypeComboBox;
    QTreeWidget *lvColumns;
    QToolButton *addButton;
    QToolButton *editButton;
    QToolButton *removeButton;
    QToolButton *filterButton;
    QToolButton *caseStatementButton;
    QToolButton *aggregateButton;
    QToolButton *emphasizeButton;
    QToolButton *upButton;
    QToolButton *downButton;

public slots:
    virtual void init();
    virtual void loadColumnSettings();
    virtual void saveColumnSettings();
    virtual void initializeAll();
    virtual void aboutToShowFilter();
    virtual void aboutToShowAggregate();
    virtual void aboutToShowCaseStatement();
    virtual void aboutToShowEmphasize();
    virtual void reportStyleChanged(int index);
    virtual void chartStyleChanged(int index);
    virtual void reportTypeChanged(int index);
    virtual void chartTypeChanged(int index);
    virtual void chartSubTypeChanged(int index);
    virtual void showAllZeroRowsChanged(int state);
    virtual void restoreDefaults();
    virtual void setCustomColumns(const crPositionSummary &current, const crPositionSummary &defaults);
    virtual void upClicked();
    virtual void downClicked();
    virtual void editClicked();
    virtual void filterClicked();
    virtual void columnsClicked(QTreeWidgetItem *item);
    virtual void columnsDoubleClicked(QTreeWidgetItem *item);
    virtual void emphasizeClicked();
    virtual void duplicateClicked();
    virtual void removeClicked();
    virtual void insertColumn(int index);
    virtual void clearFilterClicked();
    virtual void clearEmphasisClicked();
    virtual void caseStatementClicked();
    virtual void clearCaseStatementClicked();
    virtual void aggregateClicked();
    virtual void clearAggregateClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    crPositionSummary _custom;
    crPositionSummary _default;

private:
    vxColumnItem *currentRow() const;
    vxColumnItem *row(int index) const;
    QList<vxColumnItem *> rows() const;
    void refreshAll();
    void appendRow(const crColumn &column);
    // The minimum column count of a layout; with a message and false when the
    // list holds fewer rows than it (or no more, for a removal).
    bool checkMinimum(int type, int styleOrChartStyle, bool removing);
    void fillChartTypes();
    void fillChartSubTypes();
    void moveCurrent(int step);
    void columnChanged(vxColumnItem *row, bool reselect);
    void fillMenu(QMenu *menu, bool has, const char *newText, const char *editText, const char *clearText,
        void (vxReportTabPositionSummary::*open)(), void (vxReportTabPositionSummary::*clear)());
    QString fieldCaption(const QString &title, const crColumn &column) const;

    QMenu *_addMenu = nullptr;
    QMenu *_filterMenu = nullptr;
    QMenu *_caseMenu = nullptr;
    QMenu *_aggregateMenu = nullptr;
    QMenu *_emphasizeMenu = nullptr;
};
