#pragma once

#include <QHash>
#include <QList>

#include "vxengineoptionstask.h"

class QMenu;
class QSqlQuery;
class QToolButton;
class QTreeWidgetItem;
class qrEngineOptions;
class vxPropertyGroupItem;
class vxPropertyListViewItem;

// The Engine Properties task (1000) of the Project Tools module: the query
// options of the project's search engines, kept in engine_options. The row
// "Global Properties" (engine 0) holds the options of every engine; an
// engine's own non-empty value overrides it. An edited value is written at
// once for the engine shown. GUI thread; every statement runs under the
// database lock, which the caller must not hold.
class vxTaskEngineOptions : public vxEngineOptionsTask
{
    Q_OBJECT

public:
    explicit vxTaskEngineOptions(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskEngineOptions() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    // Both load the engine list of the new or opened project.
    bool postAddTables() override;
    bool postOpenTables() override;
    void closeProject() override;
    void tablesChanged(const QStringList &tables) override;

    // The lvSource row whose options lvDetails shows; null until the first one.
    QTreeWidgetItem *currentEngineItem() const { return _currentEngineItem; }
    // "se_<id>.png" when that image loads, else "blank_16x16.png".
    QString engineIconName(int engineId);

    QToolButton *resetAllButton = nullptr;
    QToolButton *resetEngineButton = nullptr;
    QToolButton *quickReportButton = nullptr;
    QMenu *quickReportMenu = nullptr;

public slots:
    // Shows text on the main window's status bar for that long (0: until replaced).
    void message(const QString &text, int milliseconds);
    void itemEdited(QTreeWidgetItem *item);
    // Reset Engine: blanks every option of the current engine (never the global row).
    void clearOptions();
    // Reset All: after asking, blanks every listed engine's options; the
    // global row keeps its values.
    void clearAllOptions();
    void reportByConnectionSettings();
    void reportByPageSettings();
    void reportByRequestHeaderSettings();
    void reportByKeywordSettings();
    void reportByDomainSettings();
    void reportByTroubleshooting();
    void updateActions() override;
    // Shows the options of an engine row, after committing a running edit for
    // the engine shown until now; an engine without a row gets one.
    void selectionChanged(QTreeWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

    void createPropertyRows();
    void setupToolBar();
    void readSettings();
    void writeSettings();
    void loadSearchEngineListView();
    void fillPropertyRows(QSqlQuery &query);
    void clearPropertyRows();
    // Gives every option row the value it stands for while its own is empty:
    // for an engine the global value, else (and for the global row) the
    // built-in default.
    void showInheritedValues();
    // The options that hold a whole number.
    static bool isNumericOption(const QString &key);
    bool checkSqlError(QSqlQuery &query, const QString &where);

private:
    // Reads the engine's options into the rows; false when no row was read.
    bool showOptions(int engineId, bool addMissingRow);
    // Shows one engine options report; the button then repeats it.
    void runQuickReport(const QString &(qrEngineOptions::*method)(), void (vxTaskEngineOptions::*slot)());

    QTreeWidgetItem *_currentEngineItem = nullptr;
    QList<vxPropertyGroupItem *> _groupRows;
    QList<vxPropertyListViewItem *> _optionRows;
    // The global row's values while an engine is shown; empty otherwise.
    QHash<QString, QString> _globalValues;
};
