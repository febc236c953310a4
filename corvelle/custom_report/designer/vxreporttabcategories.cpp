/*
 * Shows one kind of category as a check list and keeps a vxCategoryFilter in step with what the
 * user clicks. The constructor builds the widgets and has init() read the rows from the database;
 * setFilters() later brings in the edited filter and its defaults, and initializeAll() shows them.
 * From then on the click slots write straight into _customFilter, and those that affect the
 * category sort end in updateCategorySort(), which may reset it. The hidden second column ties
 * each row to its category id, and _showing keeps programmatic check marks from being taken for
 * clicks.
 */
#include "vxreporttabcategories.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxdatabaselocker.h"
#include "vxdesignerlook.h"
#include "vximages.h"
#include "vxsqlrows.h"
#include "vxsqlscript.h"

// The Kind is copied, but its strings are not: the pointers must stay valid as long as the page,
// which string literals do.
vxReportTabCategories::vxReportTabCategories(
    const Kind &kind, QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , useSelectionButton(nullptr)
    , _kind(kind)
{
    setObjectName(name.isEmpty() ? QLatin1String(kind.context) : name);
    setDesignerFont(this);

    if (kind.useSelectionText) {
        useSelectionButton = new QCheckBox(this);
        useSelectionButton->setObjectName(QStringLiteral("useSelectionButton"));
    }
    list = new QTreeWidget(this);
    list->setObjectName(QLatin1String(kind.listName));
    list->setColumnCount(2);
    // Column 1 holds the category id as text; initializeAll() and categoryClicked() read it back
    // to match rows with the filter.
    list->hideColumn(1);
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    list->header()->setStretchLastSection(true);
    inButton = new QRadioButton(this);
    inButton->setObjectName(QStringLiteral("inButton"));
    inButton->setChecked(true);
    notInButton = new QRadioButton(this);
    notInButton->setObjectName(QStringLiteral("notInButton"));
    auto *choice = new QButtonGroup(this);
    choice->addButton(inButton);
    choice->addButton(notInButton);
    line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("line1"));
    QPalette palette = line1->palette();
    palette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line1->setPalette(palette);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Plain);
    categorySortCheckBox = new QCheckBox(this);
    categorySortCheckBox->setObjectName(QStringLiteral("categorySortCheckBox"));
    categorySortCheckBox->setEnabled(false);

    auto *inRow = new QHBoxLayout;
    inRow->setSpacing(20);
    inRow->addWidget(inButton);
    inRow->addWidget(notInButton);
    inRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(8);
    if (useSelectionButton)
        layout->addWidget(useSelectionButton);
    layout->addWidget(list, 1);
    layout->addLayout(inRow);
    layout->addWidget(line1);
    layout->addWidget(categorySortCheckBox);

    // Sets texts on the widgets made above, so it cannot run earlier.
    languageChange();

    if (useSelectionButton)
        connect(useSelectionButton, &QCheckBox::clicked, this, &vxReportTabCategories::useSelectionClicked);
    // A check mark changed by a click or the space bar.
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Column 0 carries the check box. Without the _showing test, filling the list from a
        // filter would edit that same filter row by row.
        if (column == 0 && !_showing)
            categoryClicked(item);
    });
    connect(inButton, &QRadioButton::clicked, this, &vxReportTabCategories::inClicked);
    connect(notInButton, &QRadioButton::clicked, this, &vxReportTabCategories::notInClicked);
    connect(categorySortCheckBox, &QCheckBox::clicked, this, &vxReportTabCategories::categorySortClicked);

    if (useSelectionButton)
        setTabOrder(useSelectionButton, list);
    setTabOrder(list, inButton);
    setTabOrder(inButton, notInButton);
    setTabOrder(notInButton, categorySortCheckBox);

    // Called from the constructor, so this class's own init() runs even if a derived page
    // overrides it.
    init();
}

vxReportTabCategories::~vxReportTabCategories() = default;

QString vxReportTabCategories::text(const char *source) const
{
    return QCoreApplication::translate(_kind.context, source);
}

void vxReportTabCategories::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// With libraryIds 2, ids 1 and 2 get the library icon whatever isSmart says, while id 3 is decided
// by isSmart; id 0 is never a library category.
QString vxReportTabCategories::imageFile(int categoryId, int isSmart)
{
    if (categoryId >= 1 && categoryId <= _kind.libraryIds)
        return QStringLiteral("lib_16.png");
    return isSmart != 0 ? QStringLiteral("smart_16.png") : QStringLiteral("libnormal_16.png");
}

// Reads the rows into a temporary list first and hands them to the widget once the whole result
// has arrived, so a failure leaves the list empty instead of partly filled. The locker stays in
// scope until the method returns and so covers the reading too.
void vxReportTabCategories::init()
{
    list->setSortingEnabled(false);
    // Table names are the page's own constants.
    const QString statement = QStringLiteral(
        "SELECT cat.name, COUNT(l.link_id), cat.category_id, cat.is_smart FROM %1 cat LEFT "
        "OUTER JOIN %2 l ON cat.category_id = l.category_id GROUP BY cat.category_id ORDER BY "
        "cat.display_order DESC")
                                  .arg(QLatin1String(_kind.categoryTable), QLatin1String(_kind.linkTable));
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.exec(statement);
    checkSqlError(query, QLatin1String(_kind.failedPlace));
    if (!query.isActive())
        return;
    QList<QTreeWidgetItem *> items;
    vxSqlRows read(query);
    while (read.next()) {
        auto *item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Both values go into one arg() call, so a category name that itself contains "%2" is not
        // replaced by the count.
        item->setText(0, text("%1 (%2)").arg(query.value(0).toString(), query.value(1).toString()));
        const int id = query.value(2).toInt();
        item->setText(1, QString::number(id));
        item->setIcon(0, QIcon(loadPixmap(imageFile(id, query.value(3).toInt()))));
        items.append(item);
    }
    // Some of the categories are no list to choose from: none are listed,
    // as when the statement failed.
    if (read.readFailed()) {
        checkSqlError(read.error(), QLatin1String(_kind.failedPlace));
        // The items have no owner until they are inserted into the tree, so they must be deleted
        // here.
        qDeleteAll(items);
        return;
    }
    _showing = true;
    // Each row goes to the top: the list ends in ascending display order.
    for (QTreeWidgetItem *item : std::as_const(items))
        list->insertTopLevelItem(0, item);
    _showing = false;
}

// Both filters are copied: edits go to _customFilter, and _defaultFilter stays as given for
// restoreDefaults().
void vxReportTabCategories::setFilters(const vxCategoryFilter &current, const vxCategoryFilter &defaults)
{
    _customFilter = current;
    _defaultFilter = defaults;
    initializeAll();
}

// Shows _customFilter in the widgets. The slots are bound to clicked(), which setChecked() does
// not emit, so the dependent states are brought up to date by the explicit calls at the end.
void vxReportTabCategories::initializeAll()
{
    if (useSelectionButton)
        useSelectionButton->setChecked(_customFilter.useSelection != 0);
    // An exclusive group ignores the unchecking of its checked button, so the switch is made by
    // whichever of these two calls passes true.
    inButton->setChecked(_customFilter.notIn == 0);
    notInButton->setChecked(_customFilter.notIn != 0);
    // Were the changes handled as clicks, going from category 4 to category 7 could pass through a
    // moment with no check mark, and updateCategorySort() would clear the sort before 7 is
    // checked.
    _showing = true;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        const bool checked = _customFilter.categories.count(item->text(1).toInt()) != 0;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    _showing = false;
    // Set before the calls below, which clear it again if the filter does not permit a category
    // sort.
    categorySortCheckBox->setChecked(_customFilter.categorySort != 0);
    if (useSelectionButton)
        useSelectionClicked();
    else
        updateCategorySort();
}

// Counts the checked rows, not the ids in the filter, so an id without a row does not count. One
// checked row under IN enables the box; checking a second one unchecks and disables it and clears
// categorySort, and going back to one row enables it without restoring the old mark.
void vxReportTabCategories::updateCategorySort()
{
    int checked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++checked;
    }
    if (_customFilter.useSelection == 0 && _customFilter.notIn == 0 && checked == 1) {
        categorySortCheckBox->setEnabled(true);
        return;
    }
    categorySortCheckBox->setChecked(false);
    categorySortCheckBox->setEnabled(false);
    _customFilter.categorySort = 0;
}

// The filter is written first because updateCategorySort() reads notIn from it, not from the
// buttons.
void vxReportTabCategories::inClicked()
{
    _customFilter.notIn = 0;
    updateCategorySort();
}

void vxReportTabCategories::notInClicked()
{
    _customFilter.notIn = 1;
    updateCategorySort();
}

// Adds or removes a single id instead of rebuilding the set from the rows; this is how ids that
// have no row survive. Inserting a present id or erasing an absent one changes nothing.
void vxReportTabCategories::categoryClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int id = item->text(1).toInt();
    if (item->checkState(0) == Qt::Checked)
        _customFilter.categories.insert(id);
    else
        _customFilter.categories.erase(id);
    updateCategorySort();
}

// Also serves as the last step of initializeAll(). The check marks and their ids are kept while
// the list is disabled, so clearing the box brings the earlier choice back into use.
void vxReportTabCategories::useSelectionClicked()
{
    const bool use = useSelectionButton && useSelectionButton->isChecked();
    _customFilter.useSelection = use ? 1 : 0;
    list->setEnabled(!use);
    inButton->setEnabled(!use);
    notInButton->setEnabled(!use);
    updateCategorySort();
}

void vxReportTabCategories::restoreDefaults()
{
    _customFilter = _defaultFilter;
    initializeAll();
}

// The box can be clicked just while updateCategorySort() has it enabled, so a 1 is stored here
// under IN with one checked row.
void vxReportTabCategories::categorySortClicked()
{
    _customFilter.categorySort = categorySortCheckBox->isChecked() ? 1 : 0;
}

void vxReportTabCategories::languageChange()
{
    setWindowTitle(text(_kind.caption));
    if (useSelectionButton)
        useSelectionButton->setText(text(_kind.useSelectionText));
    list->setHeaderLabels({ text(_kind.listHeader), QString() });
    inButton->setText(text("&IN"));
    notInButton->setText(text("&NOT IN"));
    categorySortCheckBox->setText(text("Use the selected category's ordering for this column on the report"));
}
