/*
 * Builds a modal dialog, fills its three combo boxes from the project and writes the two chosen
 * categories back on OK. The constructor lays out the widgets, sets the texts, fixes the size and
 * then runs the three loaders. Each category loader fills a pair of maps between combo entry and
 * category id; the changed slots use them to turn an entry into the id that the update methods
 * store. Database work happens under a vxDatabaseLocker held for the scope of one method, and
 * error messages wait until that scope has ended.
 */
#include "vxnewrankingbase.h"

#include <optional>
#include <utility>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include "vxdatabaselocker.h"
#include "vxhelp.h"
#include "vximages.h"
#include "vxmessagebox.h"
#include "vxsqlerror.h"
#include "vxsqlrows.h"
#include "vxsqlsinglerow.h"

namespace {

QIcon builtinIcon(const QString &name)
{
    return QIcon(QPixmap::fromImage(findBuiltinImage(name)));
}

// Says what could not be read (a list of categories, so none of it shows;
// the choice of last time, so the first entries show), once the caller has
// let go of the project.
void tellNotRead(QWidget *parent, const QSqlError &error, bool choice = false)
{
    checkSqlError(error, QStringLiteral("vxNewRankingBase"));
    // Cut before escaping, because a cut afterwards could split an entity such as &lt; in the
    // middle.
    const QString text = error.text().left(4096);
    // The zero timer fires from the event loop, after the calling loader has returned and its
    // locker is gone. With parent as context, the message is dropped if the dialog is destroyed
    // first. The text is captured by value, since the error belongs to the caller.
    QTimer::singleShot(0, parent, [parent, text, choice] {
        vxMessageBox::warning(parent, QCoreApplication::translate("vxNewRankingBase", "Not Read"),
            (choice ? QCoreApplication::translate("vxNewRankingBase",
                 "<qt>The categories chosen last time could not be read from the project.<br><br>%1</qt>")
                    : QCoreApplication::translate("vxNewRankingBase",
                        "<qt>The categories could not be read from the project.<br><br>%1</qt>"))
                .arg(text.toHtmlEscaped()),
            QCoreApplication::translate("vxNewRankingBase", "OK"));
    });
}

// The category chosen last time (column of engine_selections); none when
// nothing is remembered or when it could not be read, which is said once.
std::optional<int> rememberedCategory(QWidget *parent, QSqlQuery &query, const QString &column, bool &told)
{
    // A column name cannot be bound as a value, so it is put into the statement text; the callers
    // pass fixed names. This runs on the caller's query and replaces its result, so the caller
    // must have read its own rows before.
    query.exec(QStringLiteral("SELECT %1 FROM engine_selections").arg(column));
    const vxSqlSingleRow row(query);
    // The exchange is reached only on a failure, so told stays false while reads succeed. If the
    // keyword choice fails first, a failure for the engine choice is no longer shown.
    if (row.failed() && !std::exchange(told, true))
        tellNotRead(parent, row.error(), true);
    std::optional<int> id;
    // A NULL in the row found reads as 0 and is returned as an id, not as none.
    if (row.found())
        id = query.value(0).toInt();
    query.finish();
    return id;
}

// The wait cursor while the dialog reads or writes the project.
class WaitCursor
{
public:
    // Override cursors form a stack, so each set needs exactly one restore. Tying the pair to a
    // scope keeps them balanced on early returns, and a copy would restore twice.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Remembers a chosen category in the project's single selections row.
void storeSelection(const QString &statement, int categoryId)
{
    // Without a project nothing is stored, and a failed update is only logged: the dialog's choice
    // holds for this run either way. The statements are updates, so a table with no row stays
    // empty and that counts as no error.
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    query.prepare(statement);
    query.bindValue(0, categoryId);
    if (!query.exec())
        qWarning("Failed remembering the chosen category: %s", qPrintable(query.lastError().text()));
}

} // namespace

vxNewRankingBase::vxNewRankingBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    Q_UNUSED(modal)
    setObjectName(name.isEmpty() ? QStringLiteral("vxNewRankingBase") : name);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only the family changes; the size stays that of the inherited font. This comes before the
    // size is measured below, because the hint depends on the font.
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    setFont(verdana);
    setModal(true);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    // A child widget does not paint its Window colour by itself, so without this the white palette
    // would not show.
    backgroundFrame->setAutoFillBackground(true);
    QPalette white = backgroundFrame->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    backgroundFrame->setPalette(white);
    backgroundFrame->setFrameShape(QFrame::NoFrame);
    backgroundFrame->setFrameShadow(QFrame::Raised);

    textLabel1 = new QLabel(backgroundFrame);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    rankingNamesCombo = new QComboBox(backgroundFrame);
    rankingNamesCombo->setObjectName(QStringLiteral("rankingNamesCombo"));
    rankingNamesCombo->setEditable(true);
    // Pressing Enter in the field puts the typed name at the top of the list, unless the list has
    // it already.
    rankingNamesCombo->setInsertPolicy(QComboBox::InsertAtTop);
    rankingNamesCombo->setDuplicatesEnabled(false);
    rankingNamesCombo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    groupBox1 = new QGroupBox(backgroundFrame);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    textLabel2 = new QLabel(groupBox1);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel3 = new QLabel(groupBox1);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    enginesCombo = new QComboBox(groupBox1);
    enginesCombo->setObjectName(QStringLiteral("enginesCombo"));
    enginesCombo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    enginesCombo->setMinimumSize(0, 20);
    keywordsCombo = new QComboBox(groupBox1);
    keywordsCombo->setObjectName(QStringLiteral("keywordsCombo"));
    keywordsCombo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    keywordsCombo->setMinimumSize(0, 20);

    auto *groupLayout = new QVBoxLayout(groupBox1);
    groupLayout->setSpacing(6);
    groupLayout->setContentsMargins(11, 11, 11, 11);
    auto *grid = new QGridLayout;
    grid->setAlignment(Qt::AlignTop);
    grid->addWidget(textLabel2, 0, 0);
    grid->addWidget(keywordsCombo, 0, 1);
    grid->addWidget(textLabel3, 1, 0);
    grid->addWidget(enginesCombo, 1, 1);
    groupLayout->addLayout(grid);

    auto *backgroundFrameLayout = new QVBoxLayout(backgroundFrame);
    backgroundFrameLayout->setObjectName(QStringLiteral("backgroundFrameLayout"));
    backgroundFrameLayout->setContentsMargins(18, 18, 18, 18);
    backgroundFrameLayout->setSpacing(16);
    auto *layout4 = new QHBoxLayout;
    layout4->setObjectName(QStringLiteral("layout4"));
    layout4->setContentsMargins(0, 0, 0, 0);
    layout4->setSpacing(6);
    layout4->addWidget(textLabel1);
    layout4->addWidget(rankingNamesCombo);
    backgroundFrameLayout->addLayout(layout4);
    backgroundFrameLayout->addWidget(groupBox1);

    dividerLine = new QFrame(this);
    dividerLine->setObjectName(QStringLiteral("dividerLine"));
    // A plain line frame is drawn in the foreground colour, so WindowText is the role to change.
    QPalette line = dividerLine->palette();
    line.setColor(QPalette::WindowText, QColor(148, 147, 167));
    dividerLine->setPalette(line);
    dividerLine->setFrameShape(QFrame::HLine);
    dividerLine->setFrameShadow(QFrame::Plain);

    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *layout14 = new QHBoxLayout;
    layout14->setObjectName(QStringLiteral("layout14"));
    layout14->setContentsMargins(10, 10, 10, 10);
    layout14->setSpacing(6);
    layout14->addWidget(helpButton);
    // The expanding spacer takes the free width, which keeps Help at the left and OK and Cancel at
    // the right.
    layout14->addItem(new QSpacerItem(310, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout14->addWidget(okButton);
    layout14->addWidget(cancelButton);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("vxNewRankingBaseLayout"));
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(backgroundFrame);
    mainLayout->addWidget(dividerLine);
    mainLayout->addLayout(layout14);

    // The texts must be set before the size is measured. The larger value wins for width and
    // height separately: a hint of 640 by 180 gives 640 by 197.
    languageChange();
    // The designed size, or more when the texts need it; never resized.
    resize(QSize(596, 197).expandedTo(minimumSizeHint()));
    // Fixed before the boxes are filled, so long category names do not widen the dialog.
    setFixedSize(size());

    connect(okButton, &QPushButton::clicked, this, &vxNewRankingBase::okClicked);
    // Goes straight to reject, so Cancel stores no category and leaves _rankingName null.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &vxNewRankingBase::helpClicked);

    // The pairs form a chain, each starting where the one before ended. Left alone, the order
    // would follow creation, and enginesCombo was created before keywordsCombo although it stands
    // below it.
    setTabOrder(rankingNamesCombo, keywordsCombo);
    setTabOrder(keywordsCombo, enginesCombo);
    setTabOrder(enginesCombo, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
    // The buddies make the & in the label texts work: the shortcut of a label moves the focus to
    // its box.
    textLabel1->setBuddy(rankingNamesCombo);
    textLabel2->setBuddy(keywordsCombo);
    textLabel3->setBuddy(enginesCombo);

    // Only the user's choice of an entry changes an id.
    connect(enginesCombo, qOverload<int>(&QComboBox::activated), this, &vxNewRankingBase::enginesChanged);
    connect(keywordsCombo, qOverload<int>(&QComboBox::activated), this, &vxNewRankingBase::keywordsChanged);
    // The cursor is restored when the constructor ends. Virtual calls made here reach this class's
    // loaders, so a subclass that overrides one has to run its own version after construction.
    WaitCursor wait;
    loadRankingNames();
    loadKeywords();
    loadEngines();
}

vxNewRankingBase::~vxNewRankingBase() = default;

// Qt sends LanguageChange when a translator is installed or removed. Only the fixed texts are
// renewed; the combo entries and the "Untitled" name keep the language they were loaded in.
void vxNewRankingBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxNewRankingBase::languageChange()
{
    setWindowTitle(tr("Start a Ranking"));
    textLabel1->setText(tr("&Name:"));
    groupBox1->setTitle(tr("Ranking For"));
    textLabel2->setText(tr("&Keywords Category:"));
    textLabel3->setText(tr("&Search Engines Category:"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}

// Category 1 gets the library icon whatever smart says.
QString vxNewRankingBase::keywordCategoryIcon(int categoryId, bool smart)
{
    if (categoryId == 1)
        return QStringLiteral("lib_16.png");
    return smart ? QStringLiteral("smart_16.png") : QStringLiteral("libnormal_16.png");
}

// Here both 1 and 2 get the library icon, though loadEngines skips 2 before it asks for one.
QString vxNewRankingBase::engineCategoryIcon(int categoryId, bool smart)
{
    if (categoryId == 1 || categoryId == 2)
        return QStringLiteral("lib_16.png");
    return smart ? QStringLiteral("smart_16.png") : QStringLiteral("libnormal_16.png");
}

void vxNewRankingBase::loadRankingNames()
{
    // Locked before the list is cleared, so without a project the names already listed stay. The
    // category loaders clear first and end up empty instead.
    vxDatabaseLocker locker;
    if (!locker)
        return;
    rankingNamesCombo->clear();
    {
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        // Grouping gives each name once, however many rankings carry it.
        query.exec(QStringLiteral("SELECT name FROM rankings GROUP BY name"));
        vxSqlRows rows(query);
        while (rows.next())
            rankingNamesCombo->addItem(query.value(0).toString());
        // Only names to pick from: none rather than some of them.
        if (rows.readFailed()) {
            // No message box here, unlike for the categories: a name can still be typed, and the
            // default below is set in either case.
            checkSqlError(rows.error(), QStringLiteral("loadRankingNames"));
            rankingNamesCombo->clear();
        }
    }
    const QString untitled = tr("Untitled", "Untitled ranking name");
    // The match is on the whole name and its case, so an earlier "untitled" does not count. When
    // the name is in the list its entry is selected; otherwise it is only written into the edit
    // field and the list stays as it is.
    const int entry = rankingNamesCombo->findText(untitled, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        rankingNamesCombo->setCurrentIndex(entry);
    else
        rankingNamesCombo->setEditText(untitled);
}

void vxNewRankingBase::loadKeywords()
{
    // Box and maps are emptied together before the lock is tried, so an early return cannot leave
    // ids of entries that are gone.
    _keywordsCategoryIndexes.clear();
    _keywordsCategoryIDs.clear();
    keywordsCombo->clear();

    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    // The outer join keeps categories without links, and counting link_id skips the NULL such a
    // row carries, so an empty category shows "(0)". COUNT(*) would show 1.
    query.exec(QStringLiteral(
        "SELECT cat.category_id, cat.name, cat.is_smart, COUNT(l.link_id) FROM keywords_category cat LEFT OUTER "
        "JOIN keywords_link l ON cat.category_id = l.category_id GROUP BY cat.category_id ORDER BY "
        "cat.display_order"));
    int index = 0;
    vxSqlRows rows(query);
    while (rows.next()) {
        const int id = query.value(0).toInt();
        // Both values go in with a single arg call. With two calls, a category named "Top %2"
        // would have the count put into its name.
        keywordsCombo->addItem(builtinIcon(keywordCategoryIcon(id, query.value(2).toInt() != 0)),
            tr("%1 (%2)").arg(query.value(1).toString(), query.value(3).toString()));
        // addItem appends, so index is the entry just added; the two maps must stay inverse to
        // each other.
        _keywordsCategoryIDs[index] = id;
        _keywordsCategoryIndexes[id] = index;
        ++index;
    }
    if (rows.readFailed()) {
        // Some of the categories would pass for all of them.
        keywordsCombo->clear();
        _keywordsCategoryIndexes.clear();
        _keywordsCategoryIDs.clear();
        tellNotRead(this, rows.error());
        return;
    }

    // The row loop has ended by now, so the query can be used again under the same lock.
    if (const std::optional<int> remembered
        = rememberedCategory(this, query, QStringLiteral("keywords_category_id"), _choiceNotRead)) {
        const auto found = _keywordsCategoryIndexes.find(*remembered);
        // A remembered category that no longer exists falls back to the first entry. With ids 1,
        // 4, 7 in the box, 7 selects entry 2 and 9 selects entry 0.
        const int entry = found != _keywordsCategoryIndexes.end() ? found->second : 0;
        keywordsCombo->setCurrentIndex(entry);
        // setCurrentIndex does not emit activated, so the slot has to be called by hand.
        keywordsChanged(entry);
    }
    // The id is that of the entry shown, also when nothing was restored.
    if (keywordsCombo->currentIndex() >= 0)
        keywordsChanged(keywordsCombo->currentIndex());
}

void vxNewRankingBase::keywordsChanged(int index)
{
    // For an entry the map does not hold, operator[] adds it with the value 0, and the id becomes
    // 0.
    _keywordsCategoryID = _keywordsCategoryIDs[index];
}

void vxNewRankingBase::updateKeywordsCategory()
{
    storeSelection(QStringLiteral("UPDATE engine_selections SET keywords_category_id=?"), _keywordsCategoryID);
}

void vxNewRankingBase::loadEngines()
{
    _seCategoryIndexes.clear();
    _seCategoryIDs.clear();
    enginesCombo->clear();

    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    query.setForwardOnly(true);
    query.exec(QStringLiteral(
        "SELECT cat.category_id, cat.name, cat.is_smart, COUNT(l.link_id) FROM se_category cat LEFT OUTER JOIN "
        "se_link l ON cat.category_id = l.category_id GROUP BY cat.category_id ORDER BY cat.display_order"));
    int index = 0;
    vxSqlRows rows(query);
    while (rows.next()) {
        const int id = query.value(0).toInt();
        // The inactive engines are no category to query.
        if (id == 2)
            continue;
        enginesCombo->addItem(builtinIcon(engineCategoryIcon(id, query.value(2).toInt() != 0)),
            tr("%1 (%2)").arg(query.value(1).toString(), query.value(3).toString()));
        // A skipped category does not advance index, so entries stay without gaps: ids 1, 2, 5
        // give entry 0 for 1 and entry 1 for 5.
        _seCategoryIDs[index] = id;
        _seCategoryIndexes[id] = index;
        ++index;
    }
    if (rows.readFailed()) {
        enginesCombo->clear();
        _seCategoryIndexes.clear();
        _seCategoryIDs.clear();
        tellNotRead(this, rows.error());
        return;
    }

    if (const std::optional<int> remembered
        = rememberedCategory(this, query, QStringLiteral("se_category_id"), _choiceNotRead)) {
        // The first entry is the library of all engines; the remembered
        // category, else the first one after the library.
        const auto found = _seCategoryIndexes.find(*remembered);
        // With ids 1, 5, 8 in the box, a remembered 8 selects entry 2, while 1 (found at entry 0)
        // and an unknown 9 both select entry 1. Entry 0 is taken only when it is the sole entry.
        int entry;
        if (found != _seCategoryIndexes.end() && found->second != 0)
            entry = found->second;
        else
            entry = enginesCombo->count() > 1 ? 1 : 0;
        enginesCombo->setCurrentIndex(entry);
        enginesChanged(entry);
    }
    // With nothing remembered, the box stands on entry 0, which Qt makes current when the first
    // item is added, and the id is taken from there.
    if (enginesCombo->currentIndex() >= 0)
        enginesChanged(enginesCombo->currentIndex());
}

void vxNewRankingBase::enginesChanged(int index)
{
    _seCategoryID = _seCategoryIDs[index];
}

void vxNewRankingBase::updateEnginesCategory()
{
    storeSelection(QStringLiteral("UPDATE engine_selections SET se_category_id=?"), _seCategoryID);
}

void vxNewRankingBase::okClicked()
{
    {
        // The block ends before accept, so the normal cursor is back when the dialog closes.
        WaitCursor wait;
        // Taken as it stands in the field, so it may be empty or equal to an earlier name.
        _rankingName = rankingNamesCombo->currentText();
        updateKeywordsCategory();
        // Each update locks and reports for itself, so a failure in one does not stop the other or
        // the accept below.
        updateEnginesCategory();
    }
    accept();
}

void vxNewRankingBase::helpClicked()
{
    // The button does nothing while there is no help system.
    if (helpSystem)
        helpSystem->showContext(2570);
}
