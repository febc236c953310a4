#pragma once

#include <QWidget>

#include "crresultset.h"

class QTreeWidget;
class QTreeWidgetItem;

// The "Result Sets" page of the custom report dialog: which kinds of result
// items (natural, featured, directory, the four sponsored places) a ranking
// report covers, as a check list kept in step with the result-type codes of
// the edited crResultSet. Codes without a row (6) stay in the set. Check
// marks follow the mouse and the space bar alike.
//
// Page contract: setCustomResultSet(current, default) once;
// customResultSet(); restoreDefaults().
class vxReportTabResultSet : public QWidget
{
    Q_OBJECT

public:
    explicit vxReportTabResultSet(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxReportTabResultSet() override;

    virtual crResultSet customResultSet() const;

    QTreeWidget *lvResultSets; // column 1 (hidden): the result-type code

public slots:
    virtual void init();
    virtual void initializeAll();
    virtual void resultItemClicked(QTreeWidgetItem *item);
    virtual void restoreDefaults();
    virtual void setCustomResultSet(const crResultSet &current, const crResultSet &defaults);
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    crResultSet _customResultSet;
    crResultSet _defaultResultSet;

private:
    bool _showing = false; // check marks being set from the set
};
