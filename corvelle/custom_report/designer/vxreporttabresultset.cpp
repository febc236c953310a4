/*
 * Keeps a check list of result kinds in step with the codes in _customResultSet. The constructor
 * builds the list and its rows. setCustomResultSet and restoreDefaults then replace the edited set
 * and let initializeAll copy it into the check marks, while resultItemClicked carries each user
 * change back. The hidden column 1 ties a row to its code, and _showing marks the times when the
 * page itself is writing to the rows.
 */
#include "vxreporttabresultset.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vxdesignerlook.h"
#include "vxlistclicks.h"

namespace {

struct ResultKind
{
    // Untranslated source text. The macro only marks it for translation, and tr() looks it up
    // later in the context of the class, so the context given in the table must stay equal to the
    // class name.
    const char *label;
    int code;
};

// Made in this order, each row at the top: the list shows them reversed.
constexpr ResultKind kinds[] = {
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Sponsored Left"), 5 },
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Sponsored Right"), 4 },
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Sponsored Bottom"), 3 },
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Sponsored Top"), 2 },
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Directory"), 1 },
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Featured"), 7 },
    { QT_TRANSLATE_NOOP("vxReportTabResultSet", "Natural"), 0 },
};

} // namespace

vxReportTabResultSet::vxReportTabResultSet(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxReportTabResultSet") : name);
    setDesignerFont(this);

    lvResultSets = new QTreeWidget(this);
    lvResultSets->setObjectName(QStringLiteral("lvResultSets"));
    lvResultSets->setColumnCount(2);
    lvResultSets->hideColumn(1);
    lvResultSets->setRootIsDecorated(false);
    lvResultSets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResultSets->header()->setSectionsClickable(false);
    lvResultSets->header()->setSectionResizeMode(QHeaderView::Fixed);
    lvResultSets->header()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(lvResultSets);

    // No rows exist yet, so this call sets only the title and the header; init() translates the
    // labels as it makes the rows.
    languageChange();
    resize(QSize(500, 300).expandedTo(minimumSizeHint()));

    auto *clicks = new vxListClicks(lvResultSets);
    connect(clicks, &vxListClicks::clicked, this, &vxReportTabResultSet::resultItemClicked);
    // The space bar changes a check mark without a click.
    connect(lvResultSets, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Column 1 holds the code and has no check mark, so only column 0 counts. Changes made
        // while _showing is set come from the page and not from the user.
        if (column == 0 && !_showing)
            resultItemClicked(item);
    });

    init();
}

vxReportTabResultSet::~vxReportTabResultSet() = default;

void vxReportTabResultSet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

// Meant to run once, from the constructor: rows are added without clearing the list, so a second
// call would show each kind twice.
void vxReportTabResultSet::init()
{
    // With sorting on, the view would choose the position of a new row and the insert at 0 would
    // not hold.
    lvResultSets->setSortingEnabled(false);
    _showing = true;
    for (const ResultKind &kind : kinds) {
        auto *item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setText(0, tr(kind.label));
        item->setText(1, QString::number(kind.code));
        lvResultSets->insertTopLevelItem(0, item);
    }
    _showing = false;
}

void vxReportTabResultSet::setCustomResultSet(const crResultSet &current, const crResultSet &defaults)
{
    _customResultSet = current;
    _defaultResultSet = defaults;
    initializeAll();
}

crResultSet vxReportTabResultSet::customResultSet() const
{
    return _customResultSet;
}

void vxReportTabResultSet::restoreDefaults()
{
    _customResultSet = _defaultResultSet;
    initializeAll();
}

// Goes from the set to the rows. With codes 0 and 7 in the set, "Natural" and "Featured" are
// checked and the other rows unchecked.
void vxReportTabResultSet::initializeAll()
{
    const crCategories &codes = _customResultSet.crCategories;
    _showing = true;
    for (int i = 0; i < lvResultSets->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvResultSets->topLevelItem(i);
        const bool checked = codes.find(item->text(1).toInt()) != codes.end();
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    _showing = false;
}

// Reads the present check mark instead of toggling the code, so it does not matter that one mouse
// click can arrive both through vxListClicks and through itemChanged: both calls leave the code in
// the state the row shows.
void vxReportTabResultSet::resultItemClicked(QTreeWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const int code = item->text(1).toInt();
    if (item->checkState(0) == Qt::Checked)
        _customResultSet.crCategories.insert(code);
    else
        _customResultSet.crCategories.erase(code);
}

void vxReportTabResultSet::languageChange()
{
    setWindowTitle(tr("Result Sets"));
    lvResultSets->setHeaderLabels({ tr("Result Sets"), QString() });
    _showing = true;
    for (int i = 0; i < lvResultSets->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvResultSets->topLevelItem(i);
        for (const ResultKind &kind : kinds) {
            // Rows are matched by code because their order is the reverse of the table. A new
            // label also raises itemChanged for column 0, which _showing keeps away from the
            // edited set.
            if (item->text(1).toInt() == kind.code)
                item->setText(0, tr(kind.label));
        }
    }
    _showing = false;
}
