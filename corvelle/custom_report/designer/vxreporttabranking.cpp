/*
 * Lets the user choose which rankings a report draws on: the latest one, a date range, a name
 * filter, ticked rankings or the latest few, with one stacked page for each choice. The
 * constructor builds the page and init() reads the ranking rows from the database;
 * setCustomRankings() then copies the current and default definitions in, and initializeAll()
 * shows the current one. Edits go from the widgets' signals into _customRankings, except the
 * ranking count, which customRankings() reads from its spin box when it returns the result. The
 * _showing flag and blocked signals keep the page's own display updates from being taken for
 * edits.
 */
#include "vxreporttabranking.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxconditionitem.h"
#include "vxdateedit.h"
#include "vxdatabaselocker.h"
#include "vxdesignerlook.h"
#include "vxfieldfilterdialog.h"
#include "vxlistclicks.h"
#include "vxmessagebox.h"
#include "vxoperatoritem.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"

namespace {

QLabel *rightLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

vxDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new vxDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // calendarWidget() gives a calendar only while the popup is on, and the constructor installs
    // an event filter through that pointer, so this must stay set.
    edit->setCalendarPopup(true);
    // The lowest date stands for "no date" and shows as an empty field.
    edit->setMinimumDate(QDate(1752, 9, 14));
    // A single blank, because Qt treats an empty special text as none at all and would then show
    // 1752-09-14.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(edit->minimumDate());
    return edit;
}

QToolButton *textButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Rows keep the order in which they were inserted. The filter list depends on that: an operator
// row belongs to the condition directly below it, and updateFilters() stores the conditions from
// top to bottom.
QTreeWidget *fixedList(QWidget *parent, const char *name, int columns)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(columns);
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(true);
    return list;
}

// The form in which the range stores its dates, and the only form dateOf() takes back.
QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The date an ISO text (yyyy-MM-dd, nothing more) names; invalid for any other text.
QDate dateOf(const QString &text)
{
    // Qt's ISO parser tolerates extra text and other separators, so the date is written out again
    // and compared. "2026-11-30T10:00" parses as 30 November but comes back as "2026-11-30", which
    // differs, so it is refused; "2026-02-30" does not parse at all.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() && date.toString(Qt::ISODate) == text ? date : QDate();
}

// The text when it names a real date, else empty.
QString realDate(const QString &text)
{
    return dateOf(text).isValid() ? text : QString();
}

} // namespace

// No definition is shown when this returns: the rankings are listed unticked until
// setCustomRankings() is called.
vxReportTabRanking::vxReportTabRanking(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxReportTabRanking") : name);
    setDesignerFont(this);

    textLabel1 = rightLabel(this, "textLabel1");
    selectByComboBox = new QComboBox(this);
    selectByComboBox->setObjectName(QStringLiteral("selectByComboBox"));
    selectByComboBox->setEditable(false);
    dividerLine = makeDividerLine(this);
    widgetStack1 = new QStackedWidget(this);
    widgetStack1->setObjectName(QStringLiteral("widgetStack1"));

    // This page stays empty: "Latest Ranking" needs no further settings, but it must still have a
    // page so that the later ones keep their indexes.
    WStackPage = new QWidget(widgetStack1);
    WStackPage->setObjectName(QStringLiteral("WStackPage"));

    WStackPage_2 = new QWidget(widgetStack1);
    WStackPage_2->setObjectName(QStringLiteral("WStackPage_2"));
    textLabel4 = rightLabel(WStackPage_2, "textLabel4");
    textLabel3 = rightLabel(WStackPage_2, "textLabel3");
    toDate = dateEdit(WStackPage_2, "toDate");
    textLabel2 = rightLabel(WStackPage_2, "textLabel2");
    fromDate = dateEdit(WStackPage_2, "fromDate");
    rangeComboBox = new QComboBox(WStackPage_2);
    rangeComboBox->setObjectName(QStringLiteral("rangeComboBox"));
    rangeComboBox->setEditable(false);
    auto *rangeGrid = new QGridLayout(WStackPage_2);
    rangeGrid->setContentsMargins(0, 11, 0, 0);
    rangeGrid->setSpacing(6);
    rangeGrid->addWidget(textLabel2, 0, 0);
    rangeGrid->addWidget(rangeComboBox, 0, 1, 1, 3);
    rangeGrid->addWidget(textLabel3, 1, 0);
    rangeGrid->addWidget(fromDate, 1, 1);
    rangeGrid->addWidget(textLabel4, 1, 2);
    rangeGrid->addWidget(toDate, 1, 3);
    rangeGrid->setColumnStretch(4, 1);
    rangeGrid->setRowStretch(2, 1);

    WStackPage_3 = new QWidget(widgetStack1);
    WStackPage_3->setObjectName(QStringLiteral("WStackPage_3"));
    addFilterButton = textButton(WStackPage_3, "addFilterButton");
    removeFilterButton = textButton(WStackPage_3, "removeFilterButton");
    // Edit and Remove act on the current condition row, so they start disabled and filterClicked()
    // enables them once a condition is clicked.
    removeFilterButton->setEnabled(false);
    editFilterButton = textButton(WStackPage_3, "editFilterButton");
    editFilterButton->setEnabled(false);
    lvFilter = fixedList(WStackPage_3, "lvFilter", 1);
    lvFilter->header()->setSectionResizeMode(QHeaderView::Fixed);
    textLabel11 = new QLabel(WStackPage_3);
    textLabel11->setObjectName(QStringLiteral("textLabel11"));
    QFont small = textLabel11->font();
    small.setPointSize(7);
    textLabel11->setFont(small);
    textLabel11->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *filterGrid = new QGridLayout(WStackPage_3);
    filterGrid->setContentsMargins(0, 11, 0, 0);
    filterGrid->setSpacing(6);
    filterGrid->addWidget(lvFilter, 0, 0, 1, 5);
    filterGrid->addWidget(addFilterButton, 1, 0);
    filterGrid->addWidget(editFilterButton, 1, 1);
    filterGrid->addWidget(removeFilterButton, 1, 2);
    filterGrid->setColumnStretch(3, 1);
    filterGrid->addWidget(textLabel11, 1, 4);
    filterGrid->setRowStretch(0, 1);

    WStackPage_4 = new QWidget(widgetStack1);
    WStackPage_4->setObjectName(QStringLiteral("WStackPage_4"));
    lvRanking = fixedList(WStackPage_4, "lvRanking", 3);
    lvRanking->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto *rankingBox = new QVBoxLayout(WStackPage_4);
    rankingBox->setContentsMargins(0, 11, 0, 0);
    rankingBox->addWidget(lvRanking);

    WStackPage_5 = new QWidget(widgetStack1);
    WStackPage_5->setObjectName(QStringLiteral("WStackPage_5"));
    textLabel1_2 = new QLabel(WStackPage_5);
    textLabel1_2->setObjectName(QStringLiteral("textLabel1_2"));
    rankingsToUse = new QSpinBox(WStackPage_5);
    rankingsToUse->setObjectName(QStringLiteral("rankingsToUse"));
    // The spin box clamps whatever it is given to this range. A stored count of 1 shows as 2, and
    // customRankings() then returns 2.
    rankingsToUse->setRange(2, 99);
    rankingsToUse->setSingleStep(1);
    rankingsToUse->setMinimumWidth(60);
    auto *latestGrid = new QGridLayout(WStackPage_5);
    latestGrid->setContentsMargins(0, 11, 0, 0);
    latestGrid->setSpacing(6);
    latestGrid->addWidget(textLabel1_2, 0, 0);
    latestGrid->addWidget(rankingsToUse, 0, 1);
    latestGrid->setColumnStretch(2, 1);
    latestGrid->setRowStretch(1, 1);

    // The page order must match the entries of selectByComboBox, because the combo's index is used
    // directly as the stack's index. Choosing "Specific Rankings", index 3, raises WStackPage_4
    // with the ranking list.
    for (QWidget *page : { WStackPage, WStackPage_2, WStackPage_3, WStackPage_4, WStackPage_5 })
        widgetStack1->addWidget(page);

    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(6);
    topRow->addWidget(textLabel1);
    topRow->addWidget(selectByComboBox);
    topRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    layout->addLayout(topRow);
    layout->addWidget(dividerLine);
    layout->addWidget(widgetStack1, 1);

    // The texts must be in place before the size is worked out, and this call also fills both
    // combo boxes, which initializeAll() needs to check stored codes against.
    languageChange();
    resize(QSize(560, 320).expandedTo(minimumSizeHint()));

    // activated is sent only for a choice made by the user, not for setCurrentIndex(). Code that
    // sets the combo must therefore move the stack itself, as initializeAll() does.
    connect(selectByComboBox, qOverload<int>(&QComboBox::activated), widgetStack1,
        &QStackedWidget::setCurrentIndex);
    auto *rankingClicks = new vxListClicks(lvRanking);
    connect(rankingClicks, &vxListClicks::clicked, this, &vxReportTabRanking::rankingClicked);
    // The space bar changes a check mark without a click.
    connect(lvRanking, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Column 0 carries the check mark. A mouse click on it may arrive both here and through
        // rankingClicked's own connection, which does no harm because that slot stores the state
        // it finds instead of flipping it.
        if (column == 0 && !_showing)
            rankingClicked(item);
    });
    connect(rangeComboBox, qOverload<int>(&QComboBox::activated), this, &vxReportTabRanking::rangeChanged);
    connect(selectByComboBox, qOverload<int>(&QComboBox::activated), this, &vxReportTabRanking::useChanged);
    // Unlike activated, dateChanged is also sent when code sets the date, which is why setDate()
    // blocks the signals.
    connect(fromDate, &QDateEdit::dateChanged, this, &vxReportTabRanking::fromChanged);
    connect(toDate, &QDateEdit::dateChanged, this, &vxReportTabRanking::toChanged);
    // Told after the focus has moved on, not inside the change of focus.
    for (QDateEdit *edit : { fromDate, toDate })
        connect(
            static_cast<vxDateEdit *>(edit), &vxDateEdit::dateRefused, this,
            [this, edit](const QString &text) { dateRefused(edit, text); }, Qt::QueuedConnection);
    connect(addFilterButton, &QToolButton::clicked, this, &vxReportTabRanking::addFilterClicked);
    connect(editFilterButton, &QToolButton::clicked, this, &vxReportTabRanking::editFilterClicked);
    connect(removeFilterButton, &QToolButton::clicked, this, &vxReportTabRanking::removeFilterClicked);
    auto *filterClicks = new vxListClicks(lvFilter);
    connect(filterClicks, &vxListClicks::clicked, this, &vxReportTabRanking::filterClicked);
    connect(filterClicks, &vxListClicks::doubleClicked, this, &vxReportTabRanking::conditionDoubleClicked);
    // An empty date edit's calendar opens on this month, not on its "no date".
    fromDate->calendarWidget()->installEventFilter(this);
    toDate->calendarWidget()->installEventFilter(this);

    textLabel1->setBuddy(selectByComboBox);
    textLabel2->setBuddy(rangeComboBox);
    textLabel3->setBuddy(fromDate);
    textLabel4->setBuddy(toDate);
    textLabel1_2->setBuddy(rankingsToUse);
    QWidget *chain[] = { selectByComboBox, rangeComboBox, fromDate, toDate, lvFilter, addFilterButton,
        editFilterButton, removeFilterButton, lvRanking, rankingsToUse };
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    init();
}

vxReportTabRanking::~vxReportTabRanking() = default;

void vxReportTabRanking::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Watches the calendars of both date edits. The event is passed on in every case, so the calendar
// still handles its own showing.
bool vxReportTabRanking::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        for (QDateEdit *edit : { fromDate, toDate }) {
            if (watched == edit->calendarWidget() && isNullDate(edit)) {
                const QDate today = QDate::currentDate();
                // This only turns the page; the field keeps its "no date" until a day is picked.
                // Without it the calendar would open on September 1752.
                edit->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Explains why a typed text was not taken. "1700-01-01" is a real day before 1752-09-14 and gets
// the message with the allowed range; "2026-02-30" names no day and gets the one about the format.
void vxReportTabRanking::dateRefused(const QDateEdit *edit, const QString &text)
{
    // A real day before the field's first (the one that stands for "no
    // date") or after its last is a date all the same.
    if (vxDateEdit::isoDate(text).isValid()) {
        const QString format = edit->displayFormat();
        // The three values go into one arg() call, which replaces all markers in a single pass, so
        // a "%2" inside the typed text is shown as typed.
        vxMessageBox::warning(this, tr("Rankings"),
            tr("'%1' is outside the dates this field takes (%2 to %3). Type a date in that range as "
               "year-month-day; the field keeps the date it had.")
                .arg(text, edit->minimumDate().toString(format), edit->maximumDate().toString(format)));
        return;
    }
    vxMessageBox::warning(this, tr("Rankings"),
        tr("'%1' is not a date. Type a date as year-month-day, for example 2026-11-30; the field keeps the date "
           "it had.")
            .arg(text));
}

// The minimum date is the "no date" mark set up by dateEdit(), so it can never count as a chosen
// day.
bool vxReportTabRanking::isNullDate(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate();
}

// Fills the list of rankings, highest id first, and leaves it empty when the database is
// unavailable or the query fails. Call it once, before a definition is shown: it appends without
// clearing, and initializeAll() only ticks rows that already exist.
void vxReportTabRanking::init()
{
    lvFilter->setSortingEnabled(false);
    lvRanking->setSortingEnabled(false);
    // Declared before the query so that it outlives it: the rows are fetched inside the loop
    // below, and the query is destroyed before the lock is released.
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    if (query.prepare(
            QStringLiteral("SELECT ranking_id, name, started FROM rankings ORDER BY ranking_id desc")))
        query.exec();
    checkSqlError(query, QStringLiteral("Failed loading project rankings."));
    // Covers both failures, as a query that could not be prepared is never executed and so is not
    // active either.
    if (!query.isActive())
        return;
    QList<QTreeWidgetItem *> rows;
    const QLocale locale;
    vxSqlRows read(query);
    while (read.next()) {
        auto *row = new QTreeWidgetItem;
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        // The id's text doubles as the row's key: rankingClicked() and initializeAll() turn it
        // back into a number, so it must stay plain digits, without grouping or other formatting.
        row->setText(0, query.value(0).toString());
        row->setText(1, query.value(1).toString());
        const QString started = query.value(2).toString();
        const QDateTime time = QDateTime::fromString(started, Qt::ISODate);
        // A start time that is not ISO text is shown as it was stored, so the row does not lose
        // its date column.
        row->setText(2, time.isValid() ? locale.toString(time, QLocale::ShortFormat) : started);
        rows.append(row);
    }
    // Some of the rankings would be a list to choose from that lacks the
    // others: none are listed, as when the statement failed.
    if (read.readFailed()) {
        checkSqlError(read.error(), QStringLiteral("Failed loading project rankings."));
        // The rows have no parent yet, so nothing else would free them; after addTopLevelItems()
        // the list owns them.
        qDeleteAll(rows);
        return;
    }
    _showing = true;
    lvRanking->addTopLevelItems(rows);
    _showing = false;
}

// Both definitions are copied, and the edits touch only the current one, so the default stays
// intact for restoreDefaults().
void vxReportTabRanking::setCustomRankings(const crRankings &current, const crRankings &defaults)
{
    _customRankings = current;
    _defaultRankings = defaults;
    initializeAll();
}

// Completes the edited copy before returning it. The spin box has no slot of its own, so its value
// is collected here; a caller that skipped this method would miss a changed count.
crRankings vxReportTabRanking::customRankings()
{
    crByList &list = _customRankings.crByList;
    list._RankingsToUse = rankingsToUse->value();
    crDateRange &range = list.crDateRange;
    // The fields show an unreal stored date such as "2026-02-30" as empty, and here it is emptied
    // in the result too, so what is returned agrees with what was shown.
    range._DateFrom = realDate(range._DateFrom);
    range._DateTo = realDate(range._DateTo);
    return _customRankings;
}

// Discards the edits by copying the default over them. The default itself is unchanged, so this
// can be repeated.
void vxReportTabRanking::restoreDefaults()
{
    _customRankings = _defaultRankings;
    initializeAll();
}

// Shows _customRankings in all the widgets. Run it after each replacement of that copy, since
// nothing else refreshes the page as a whole.
void vxReportTabRanking::initializeAll()
{
    crByList &list = _customRankings.crByList;
    // A code the list lacks leaves the list and the panel where they are.
    if (list._Use >= 0 && list._Use < selectByComboBox->count()) {
        selectByComboBox->setCurrentIndex(list._Use);
        widgetStack1->setCurrentIndex(list._Use);
    }
    // Unlike an unknown _Use, which stays in the copy until the user chooses, an unknown _Preset
    // is replaced: rangeChanged() below stores the index the combo actually shows.
    if (list.crDateRange._Preset >= 0 && list.crDateRange._Preset < rangeComboBox->count())
        rangeComboBox->setCurrentIndex(list.crDateRange._Preset);
    // Called directly because setCurrentIndex() does not send activated. It enables or disables
    // the date fields and fills them.
    rangeChanged(rangeComboBox->currentIndex());

    lvFilter->clear();
    QTreeWidgetItem *last = nullptr;
    // Each new row is given the one before it, which keeps the conditions in their stored order.
    for (const crCondition &condition : list.crField.crFilter)
        last = new vxConditionItem(lvFilter, last, condition);

    // Setting a check mark sends itemChanged, which would otherwise write back into the very set
    // being read here.
    _showing = true;
    const crSelected &selected = list.crSelected;
    for (int i = 0; i < lvRanking->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvRanking->topLevelItem(i);
        // Selected ids without a row in the list are not ticked anywhere but remain in the set,
        // because only a change to a row's check mark adds or removes an id.
        const bool checked = selected.find(row->text(0).toInt()) != selected.end();
        row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    _showing = false;

    rankingsToUse->setValue(list._RankingsToUse);
}

void vxReportTabRanking::useChanged(int index)
{
    _customRankings.crByList._Use = index;
}

// Shows a stored date in a field. Empty or unreal text, and days up to the minimum, appear as "no
// date".
void vxReportTabRanking::setDate(QDateEdit *edit, const QString &iso)
{
    const QDate date = dateOf(iso);
    // Showing a date stores nothing.
    const bool blocked = edit->blockSignals(true);
    edit->setDate(date.isValid() && date > edit->minimumDate() ? date : edit->minimumDate());
    edit->blockSignals(blocked);
}

// Under a preset both fields are shown empty, but the stored dates are left alone, so they
// reappear when the user returns to "Custom Range...".
void vxReportTabRanking::showDates(bool custom)
{
    const crDateRange &range = _customRankings.crByList.crDateRange;
    setDate(fromDate, custom ? range._DateFrom : QString());
    setDate(toDate, custom ? range._DateTo : QString());
}

void vxReportTabRanking::rangeChanged(int index)
{
    _customRankings.crByList.crDateRange._Preset = index;
    // The custom range is whichever entry comes last: with nine entries, index 8. The test for a
    // negative index matters for an empty combo, where -1 would equal count() - 1.
    const bool custom = index >= 0 && index == rangeComboBox->count() - 1;
    fromDate->setEnabled(custom);
    toDate->setEnabled(custom);
    showDates(custom);
}

void vxReportTabRanking::fromChanged(const QDate &date)
{
    // The minimum is never stored as if it were a real day in 1752; the stored text then stays as
    // it was.
    if (date.isValid() && !isNullDate(fromDate))
        _customRankings.crByList.crDateRange._DateFrom = isoDate(date);
}

void vxReportTabRanking::toChanged(const QDate &date)
{
    if (date.isValid() && !isNullDate(toDate))
        _customRankings.crByList.crDateRange._DateTo = isoDate(date);
}

// Brings the set of selected ids into line with the row's check mark. It works from the state, not
// from the event, so a repeated call for the same state changes nothing.
void vxReportTabRanking::rankingClicked(QTreeWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const int id = item->text(0).toInt();
    crSelected &selected = _customRankings.crByList.crSelected;
    if (item->checkState(0) == Qt::Checked)
        selected.insert(id);
    else
        selected.erase(id);
}

// Runs the condition dialog for both adding and editing. The caption must contain %1, %2 and %3
// for the field's table, name and type. The condition is overwritten only when the dialog is
// accepted, so on false the caller can simply stop.
bool vxReportTabRanking::editCondition(const QString &caption, crCondition &condition)
{
    const crField &field = _customRankings.crByList.crField;
    vxFieldFilterDialog dialog(this, QStringLiteral("filter_condition"), true, designerDialogFlags());
    dialog.setWindowTitle(caption.arg(field._Table, field._Name, field._Type));
    dialog.setFilterCondition(condition);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    condition = dialog.filterCondition();
    return true;
}

void vxReportTabRanking::addFilterClicked()
{
    crCondition condition;
    if (!editCondition(tr("Add Filter Condition - %1.%2 %3"), condition))
        return;
    const int count = lvFilter->topLevelItemCount();
    // The list owns the new row. It goes after the last one, or is given no predecessor when the
    // list is empty.
    new vxConditionItem(lvFilter, count > 0 ? lvFilter->topLevelItem(count - 1) : nullptr, condition);
    updateFilters();
}

void vxReportTabRanking::editFilterClicked()
{
    QTreeWidgetItem *current = lvFilter->currentItem();
    // The list also holds operator rows, so the type must be checked before the cast.
    if (!current || current->type() != vxConditionItem::Type)
        return;
    auto *row = static_cast<vxConditionItem *>(current);
    crCondition condition = row->condition();
    if (!editCondition(tr("Edit Filter Condition - %1.%2 %3"), condition))
        return;
    row->setCondition(condition);
    updateFilters();
}

// Removes the condition together with one neighbouring operator, so that no operator is left at an
// end or next to another. From A, op, B, op, C, removing B takes the operator above it and leaves
// A, op, C; removing A, which has none above, takes the one below and leaves B, op, C.
void vxReportTabRanking::removeFilterClicked()
{
    QTreeWidgetItem *current = lvFilter->currentItem();
    if (!current || current->type() != vxConditionItem::Type)
        return;
    const int index = lvFilter->indexOfTopLevelItem(current);
    // Both neighbours are looked up before anything is deleted, as deleting a row shifts the
    // indexes. For the first row, index -1 gives null.
    QTreeWidgetItem *above = lvFilter->topLevelItem(index - 1);
    QTreeWidgetItem *below = lvFilter->topLevelItem(index + 1);
    if (above && above->type() == vxOperatorItem::Type)
        delete above;
    else if (below && below->type() == vxOperatorItem::Type)
        delete below;
    delete current;
    if (lvFilter->topLevelItemCount() == 0) {
        editFilterButton->setEnabled(false);
        removeFilterButton->setEnabled(false);
    }
    updateFilters();
}

// A click on an operator row or on empty space, where item is null, disables both buttons.
void vxReportTabRanking::filterClicked(QTreeWidgetItem *item)
{
    const bool condition = item && item->type() == vxConditionItem::Type;
    editFilterButton->setEnabled(condition);
    removeFilterButton->setEnabled(condition);
}

// On an operator row this switches between and and or; on a condition it opens the editor. It goes
// by the current row, not by the argument.
void vxReportTabRanking::conditionDoubleClicked(QTreeWidgetItem *)
{
    QTreeWidgetItem *current = lvFilter->currentItem();
    if (current && current->type() == vxOperatorItem::Type) {
        QTreeWidgetItem *below = lvFilter->topLevelItem(lvFilter->indexOfTopLevelItem(current) + 1);
        if (!below || below->type() != vxConditionItem::Type)
            return;
        auto *row = static_cast<vxConditionItem *>(below);
        crCondition condition = row->condition();
        // The operator has no stored value of its own: it is kept in _Ored of the condition below.
        // In A, op, B, a double-click on op turns B's _Ored from 0 to 1, and the operator row is
        // then updated to match.
        condition._Ored = condition._Ored == 0 ? 1 : 0;
        row->setCondition(condition);
        static_cast<vxOperatorItem *>(current)->setOred(condition._Ored != 0);
        updateFilters();
        return;
    }
    editFilterClicked();
}

// Rebuilds the stored filter from the list, so every change to the rows must be followed by this
// call. Operator rows are skipped because their setting is already in the conditions.
void vxReportTabRanking::updateFilters()
{
    crFilter &filter = _customRankings.crByList.crField.crFilter;
    filter.clear();
    for (int i = 0; i < lvFilter->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvFilter->topLevelItem(i);
        if (row->type() == vxConditionItem::Type)
            filter.push_back(static_cast<vxConditionItem *>(row)->condition());
    }
}

// Sets all texts again, at the start and after each change of language. Refilling a combo loses
// its choice, so the index is saved first and restored afterwards; on the first run it is -1 and
// becomes 0.
void vxReportTabRanking::languageChange()
{
    setWindowTitle(tr("Rankings"));
    textLabel1->setText(tr("&Select By:"));
    const int use = selectByComboBox->currentIndex();
    selectByComboBox->clear();
    // The positions are the codes stored in _Use and the page numbers of the stack. New entries
    // belong at the end, along with a page of their own.
    selectByComboBox->addItems({ tr("Latest Ranking"), tr("Range of Rankings by Date"),
        tr("Range of Rankings by Name"), tr("Specific Rankings"), tr("Latest (X) Rankings") });
    selectByComboBox->setCurrentIndex(use < 0 ? 0 : use);
    textLabel4->setText(tr("&To:"));
    textLabel3->setText(tr("&From:"));
    textLabel2->setText(tr("&Range:"));
    const int preset = rangeComboBox->currentIndex();
    rangeComboBox->clear();
    // The positions are the codes stored in _Preset, and rangeChanged() takes the last entry for
    // the custom range, so "Custom Range..." must stay last.
    rangeComboBox->addItems({ tr("this week"), tr("last week"), tr("this month"), tr("last month"),
        tr("this quarter"), tr("last quarter"), tr("this year"), tr("last year"), tr("Custom Range...") });
    rangeComboBox->setCurrentIndex(preset < 0 ? 0 : preset);
    addFilterButton->setText(tr("Add.."));
    addFilterButton->setToolTip(tr("Add.."));
    removeFilterButton->setText(tr("Remove"));
    removeFilterButton->setToolTip(tr("Remove"));
    editFilterButton->setText(tr("Edit..."));
    editFilterButton->setToolTip(tr("Edit..."));
    lvFilter->setHeaderLabels({ tr("Filter Condition") });
    textLabel11->setText(tr("(double-click operator to change)"));
    lvRanking->setHeaderLabels({ tr("ID"), tr("Name"), tr("Date") });
    textLabel1_2->setText(tr("Latest number of rankings to use:"));
}
