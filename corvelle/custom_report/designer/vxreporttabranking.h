#pragma once

#include <QWidget>

#include "crrankings.h"

class QComboBox;
class QDate;
class QDateEdit;
class QFrame;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Rankings" page of the custom report dialog: which ranking runs a
// report covers, by one of five modes (latest; a date range, by preset or two
// dates; conditions on the ranking name; chosen rankings; the latest N), each
// with its own panel. The project's rankings are read once, when the page is
// made, under the database lock.
//
// Dates: the edits give only real dates, shown and stored as ISO text
// (yyyy-MM-dd); an empty edit stores nothing, and a stored text that is no
// real date shows empty and is dropped when the page is read back. Ids of
// rankings the project no longer has stay selected. Check marks follow the
// mouse and the space bar alike.
//
// Page contract: setCustomRankings(current, default) once; customRankings();
// restoreDefaults().
class vxReportTabRanking : public QWidget
{
    Q_OBJECT

public:
    explicit vxReportTabRanking(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxReportTabRanking() override;

    // Takes the spin box into _RankingsToUse and returns the edited copy.
    virtual crRankings customRankings();

    QLabel *textLabel1;
    QComboBox *selectByComboBox; // its entry is the mode code (_Use)
    QFrame *dividerLine;
    QStackedWidget *widgetStack1; // one panel per mode
    QWidget *WStackPage;
    QWidget *WStackPage_2;
    QLabel *textLabel4;
    QLabel *textLabel3;
    QDateEdit *toDate;
    QLabel *textLabel2;
    QDateEdit *fromDate;
    QComboBox *rangeComboBox; // its entry is the preset code; the last one is the custom range
    QWidget *WStackPage_3;
    QToolButton *addFilterButton;
    QToolButton *removeFilterButton;
    QToolButton *editFilterButton;
    QTreeWidget *lvFilter;
    QLabel *textLabel11;
    QWidget *WStackPage_4;
    QTreeWidget *lvRanking; // ID, Name, Date; the id is the row's key
    QWidget *WStackPage_5;
    QLabel *textLabel1_2;
    QSpinBox *rankingsToUse;

    // The date an edit shows for "no date".
    static bool isNullDate(const QDateEdit *edit);

public slots:
    virtual void init();
    virtual void initializeAll();
    virtual void useChanged(int index);
    virtual void rankingClicked(QTreeWidgetItem *item);
    virtual void rangeChanged(int index);
    virtual void fromChanged(const QDate &date);
    virtual void toChanged(const QDate &date);
    virtual void restoreDefaults();
    virtual void setCustomRankings(const crRankings &current, const crRankings &defaults);
    virtual void addFilterClicked();
    virtual void editFilterClicked();
    virtual void removeFilterClicked();
    virtual void filterClicked(QTreeWidgetItem *item);
    virtual void conditionDoubleClicked(QTreeWidgetItem *item);
    virtual void languageChange();

public:
    // The condition rows into the ranking filter, top to bottom.
    virtual void updateFilters();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    crRankings _customRankings;
    crRankings _defaultRankings;

private:
    // A typed date the field did not take (no date, or one outside the
    // field's dates): the user is told which, the field kept.
    void dateRefused(const QDateEdit *edit, const QString &text);
    // Shows the stored texts in the date edits (custom range) or empty edits.
    void showDates(bool custom);
    void setDate(QDateEdit *edit, const QString &iso);
    bool editCondition(const QString &caption, crCondition &condition);

    bool _showing = false; // controls being set from the edited copy
};
