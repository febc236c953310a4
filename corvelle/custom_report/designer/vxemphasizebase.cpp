/*
 * Edits the emphasis settings of one column on a working copy, _emphasize. setEmphasize() stores
 * the copy and initializeAll() spreads it over the widgets; from then on the slots write changes
 * back at once, so emphasize() has nothing left to collect. The rules live twice, as rows of
 * lvEmphasize and as the list inside _emphasize. Adding, editing, removing and moving change the
 * rows first and then call updateEmphasize() to rebuild the list, while an import appends to both.
 * OK and Cancel only end the dialog, so the caller must check the result of exec() before taking
 * the copy.
 */
#include "vxemphasizebase.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "crcustomreport.h"
#include "vxdesignerkeys.h"
#include "vxdesignerlook.h"
#include "vxemphasisdialog.h"
#include "vxemphasisitem.h"
#include "vxfolders.h"
#include "vximages.h"
#include "vxlistclicks.h"
#include "vxmessagebox.h"
#include "vxtextutils.h"

namespace {

// StrongFocus lets a click focus the button as well as the Tab key; a QToolButton by default takes
// focus by Tab only. Text beside the icon is merely the starting style, and a caller that wants a
// bare icon overrides it afterwards.
QToolButton *makeToolButton(QWidget *parent, const char *name, const char *image)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(loadIconSet(QLatin1String(image)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

vxEmphasizeBase::vxEmphasizeBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxEmphasizeBase") : name);
    setModal(modal);
    setDesignerFont(this);

    backgroundFrame = makeBackgroundFrame(this);
    groupBox1 = new QGroupBox(backgroundFrame);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    prependEdit = new QLineEdit(groupBox1);
    prependEdit->setObjectName(QStringLiteral("prependEdit"));
    appendEdit = new QLineEdit(groupBox1);
    appendEdit->setObjectName(QStringLiteral("appendEdit"));
    textLabel1 = new QLabel(groupBox1);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    // The buddy is what makes the label's mnemonic useful: with the untranslated texts Alt+P jumps
    // to prependEdit, and Alt+A to appendEdit through the other label.
    textLabel1->setBuddy(prependEdit);
    textLabel2 = new QLabel(groupBox1);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel2->setBuddy(appendEdit);
    auto *textsLayout = new QGridLayout(groupBox1);
    textsLayout->setSpacing(6);
    textsLayout->addWidget(textLabel1, 0, 0);
    textsLayout->addWidget(prependEdit, 0, 1);
    textsLayout->addWidget(textLabel2, 1, 0);
    textsLayout->addWidget(appendEdit, 1, 1);

    urlOperatorsGroupBox = new QGroupBox(backgroundFrame);
    urlOperatorsGroupBox->setObjectName(QStringLiteral("urlOperatorsGroupBox"));
    showHostCheckBox = makeCheckBox(urlOperatorsGroupBox, "showHostCheckBox");
    showPathCheckBox = makeCheckBox(urlOperatorsGroupBox, "showPathCheckBox");
    showFileNameCheckBox = makeCheckBox(urlOperatorsGroupBox, "showFileNameCheckBox");
    showFragmentCheckBox = makeCheckBox(urlOperatorsGroupBox, "showFragmentCheckBox");
    showQueryCheckBox = makeCheckBox(urlOperatorsGroupBox, "showQueryCheckBox");
    auto *urlLayout = new QHBoxLayout(urlOperatorsGroupBox);
    urlLayout->setSpacing(12);
    for (QCheckBox *box :
        { showHostCheckBox, showPathCheckBox, showFileNameCheckBox, showFragmentCheckBox, showQueryCheckBox })
        urlLayout->addWidget(box);
    urlLayout->addStretch(1);

    lvEmphasize = new QTreeWidget(backgroundFrame);
    lvEmphasize->setObjectName(QStringLiteral("lvEmphasize"));
    lvEmphasize->setColumnCount(1);
    lvEmphasize->setRootIsDecorated(false);
    // The order of the rows is the order of the rules, so the list must not sort itself. The
    // header is made unclickable below for the same order to stay put.
    lvEmphasize->setSortingEnabled(false);
    // A row's text is derived from its rule, so typing over it in place would change nothing in
    // the rule. Edits go through editRule() instead.
    lvEmphasize->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvEmphasize->header()->setSectionsClickable(false);
    lvEmphasize->header()->setStretchLastSection(true);

    addButton = makeToolButton(backgroundFrame, "addButton", "add_16x16.png");
    editButton = makeToolButton(backgroundFrame, "editButton", "edit_16x16.png");
    // Edit and Remove start disabled because there is no row yet; emphasizeClicked() enables them
    // once it is given one.
    editButton->setEnabled(false);
    removeButton = makeToolButton(backgroundFrame, "removeButton", "del_16x16.png");
    removeButton->setEnabled(false);
    importButton = makeToolButton(backgroundFrame, "importButton", "importreport.png");
    upButton = makeToolButton(backgroundFrame, "upButton", "up.png");
    upButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // This shortcut is set once and survives a language change because languageChange() gives the
    // arrow buttons a tooltip only. Calling setText() on a button would replace its shortcut. The
    // tooltips name the keys, so change both together.
    upButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    downButton = makeToolButton(backgroundFrame, "downButton", "down.png");
    downButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    downButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));

    auto *moveButtons = new QVBoxLayout;
    moveButtons->setSpacing(6);
    moveButtons->addWidget(upButton);
    moveButtons->addWidget(downButton);
    moveButtons->addStretch(1);
    auto *listRow = new QHBoxLayout;
    listRow->setSpacing(6);
    listRow->addWidget(lvEmphasize, 1);
    listRow->addLayout(moveButtons);
    auto *ruleButtons = new QHBoxLayout;
    ruleButtons->setSpacing(6);
    ruleButtons->addWidget(addButton);
    ruleButtons->addWidget(editButton);
    ruleButtons->addWidget(removeButton);
    ruleButtons->addStretch(1);
    ruleButtons->addWidget(importButton);
    auto *frameLayout = new QVBoxLayout(backgroundFrame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(8);
    frameLayout->addWidget(groupBox1);
    frameLayout->addWidget(urlOperatorsGroupBox);
    frameLayout->addLayout(listRow, 1);
    frameLayout->addLayout(ruleButtons);

    dividerLine = makeDividerLine(this);
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(backgroundFrame, 1);
    layout->addWidget(dividerLine);
    layout->addLayout(makeButtonRow(helpButton, okButton, cancelButton));

    // The texts have to be in place before the resize below, since minimumSizeHint() depends on
    // them. The call also precedes the connections, so no slot runs while the widgets are first
    // filled.
    languageChange();
    resize(QSize(580, 440).expandedTo(minimumSizeHint()));

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // textChanged also fires for setText(), so initializeAll() passes through these slots too.
    // They then store the text that was just read from the set, which changes nothing.
    connect(prependEdit, &QLineEdit::textChanged, this, &vxEmphasizeBase::prependChanged);
    connect(appendEdit, &QLineEdit::textChanged, this, &vxEmphasizeBase::appendChanged);
    connect(addButton, &QToolButton::clicked, this, &vxEmphasizeBase::addClicked);
    connect(editButton, &QToolButton::clicked, this, &vxEmphasizeBase::editClicked);
    connect(removeButton, &QToolButton::clicked, this, &vxEmphasizeBase::removeClicked);
    connect(importButton, &QToolButton::clicked, this, &vxEmphasizeBase::importClicked);
    connect(upButton, &QToolButton::clicked, this, &vxEmphasizeBase::upButton_clicked);
    connect(downButton, &QToolButton::clicked, this, &vxEmphasizeBase::downButton_clicked);
    connect(helpButton, &QPushButton::clicked, this, &vxEmphasizeBase::helpClicked);
    // Clicks and double clicks reach the dialog through this helper. Both slots accept a null
    // item, which counts as no row.
    auto *clicks = new vxListClicks(lvEmphasize);
    connect(clicks, &vxListClicks::clicked, this, &vxEmphasizeBase::emphasizeClicked);
    connect(clicks, &vxListClicks::doubleClicked, this, &vxEmphasizeBase::emphasizeDoubleClicked);
    // toggled fires whenever the state changes, by the user or by setChecked(), so a box and its
    // flag agree however the box was set.
    connect(showHostCheckBox, &QCheckBox::toggled, this, &vxEmphasizeBase::showHostToggled);
    connect(showPathCheckBox, &QCheckBox::toggled, this, &vxEmphasizeBase::showPathToggled);
    connect(showFileNameCheckBox, &QCheckBox::toggled, this, &vxEmphasizeBase::showFileNameToggled);
    connect(showFragmentCheckBox, &QCheckBox::toggled, this, &vxEmphasizeBase::showFragmentToggled);
    connect(showQueryCheckBox, &QCheckBox::toggled, this, &vxEmphasizeBase::showQueryToggled);

    // Each call links a widget to the one before it, so the pairs must form one unbroken chain in
    // this order. A new control has to be inserted by splitting the pair around it.
    setTabOrder(prependEdit, appendEdit);
    setTabOrder(appendEdit, showHostCheckBox);
    setTabOrder(showHostCheckBox, showPathCheckBox);
    setTabOrder(showPathCheckBox, showFileNameCheckBox);
    setTabOrder(showFileNameCheckBox, showFragmentCheckBox);
    setTabOrder(showFragmentCheckBox, showQueryCheckBox);
    setTabOrder(showQueryCheckBox, lvEmphasize);
    setTabOrder(lvEmphasize, upButton);
    setTabOrder(upButton, downButton);
    setTabOrder(downButton, addButton);
    setTabOrder(addButton, editButton);
    setTabOrder(editButton, removeButton);
    setTabOrder(removeButton, importButton);
    setTabOrder(importButton, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, helpButton);
}

vxEmphasizeBase::~vxEmphasizeBase() = default;

void vxEmphasizeBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

// The base class handles the event first. The type check matters because setWindowTitle() in
// languageChange() itself causes a change event of another type, and because font changes during
// construction arrive before the widgets exist.
void vxEmphasizeBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

void vxEmphasizeBase::beep()
{
    // The qualified name is needed: a plain beep() here would call this method again without end.
    QApplication::beep();
}

crEmphasize2 vxEmphasizeBase::emphasize() const
{
    return _emphasize;
}

// The copy must be stored before initializeAll() runs, because that method reads everything from
// _emphasize and takes no argument.
void vxEmphasizeBase::setEmphasize(const crEmphasize2 &emphasize)
{
    _emphasize = emphasize;
    initializeAll();
}

// Fills the widgets from _emphasize. Rows are added behind those already in the list, which is not
// cleared first, so this belongs to the single setEmphasize() call before exec().
void vxEmphasizeBase::initializeAll()
{
    prependEdit->setText(_emphasize._Prepend);
    appendEdit->setText(_emphasize._Append);
    // A flag counts as set when it is not zero. A stored 2 ticks the empty box, and the toggled
    // slot then writes it back as 1.
    showHostCheckBox->setChecked(_emphasize._ShowHost != 0);
    showPathCheckBox->setChecked(_emphasize._ShowPath != 0);
    showFileNameCheckBox->setChecked(_emphasize._ShowFileName != 0);
    showFragmentCheckBox->setChecked(_emphasize._ShowFragment != 0);
    showQueryCheckBox->setChecked(_emphasize._ShowQuery != 0);
    // In an empty list the index is -1, for which topLevelItem() returns null, and a null
    // predecessor makes the first rule the first row. After that each new row becomes the
    // predecessor of the next, which keeps the rules in order.
    QTreeWidgetItem *last = lvEmphasize->topLevelItem(lvEmphasize->topLevelItemCount() - 1);
    for (const crEmphasis2 &rule : _emphasize)
        last = new vxEmphasisItem(lvEmphasize, last, rule);
    QTreeWidgetItem *first = lvEmphasize->topLevelItem(0);
    if (first) {
        lvEmphasize->setCurrentItem(first);
        first->setSelected(true);
    }
    // Selecting a row in code is no click, so the button states are set by hand. For an empty set
    // first is null and all four row buttons go off.
    emphasizeClicked(first);
}

void vxEmphasizeBase::prependChanged(const QString &text)
{
    _emphasize._Prepend = text;
}

void vxEmphasizeBase::appendChanged(const QString &text)
{
    _emphasize._Append = text;
}

// Works on the caller's rule in place: it is overwritten only when the dialog is accepted. On
// Cancel it keeps its old content and the callers return before touching a row, so the list and
// the set stay as they were.
bool vxEmphasizeBase::editRule(crEmphasis2 &rule)
{
    vxEmphasisDialog dialog(this, QStringLiteral("emphasis"), true, designerDialogFlags());
    dialog.setEmphasis(rule);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rule = dialog.emphasis();
    return true;
}

void vxEmphasizeBase::addClicked()
{
    crEmphasis2 rule;
    if (!editRule(rule))
        return;
    // The list owns the new row, so the pointer is not kept. The row goes behind the last one, or
    // becomes the first when the list is empty.
    new vxEmphasisItem(lvEmphasize, lvEmphasize->topLevelItem(lvEmphasize->topLevelItemCount() - 1), rule);
    updateEmphasize();
}

void vxEmphasizeBase::editClicked()
{
    // The cast relies on every row being a vxEmphasisItem; rows of another type must not be put in
    // this list. updateEmphasize() depends on the same rule.
    auto *row = static_cast<vxEmphasisItem *>(lvEmphasize->currentItem());
    if (!row)
        return;
    // The dialog works on a copy of the row's rule, which is put back into the row only after
    // acceptance.
    crEmphasis2 rule = row->emphasis();
    if (!editRule(rule))
        return;
    row->setEmphasis(rule);
    updateEmphasize();
}

void vxEmphasizeBase::removeClicked()
{
    QTreeWidgetItem *row = lvEmphasize->currentItem();
    if (!row)
        return;
    // Deleting an item also takes it out of its list, so the count below is already the new one
    // and updateEmphasize() no longer meets the removed rule.
    delete row;
    if (lvEmphasize->topLevelItemCount() == 0) {
        editButton->setEnabled(false);
        removeButton->setEnabled(false);
    }
    updateEmphasize();
}

// Sets the four row buttons from the position of the given row. With three rows, index 0 gives Up
// off and Down on, as 1 < 3; index 2 gives Up on and Down off, as 3 < 3 fails. moveCurrent() and
// initializeAll() call it directly.
void vxEmphasizeBase::emphasizeClicked(QTreeWidgetItem *item)
{
    const int index = item ? lvEmphasize->indexOfTopLevelItem(item) : -1;
    editButton->setEnabled(item != nullptr);
    removeButton->setEnabled(item != nullptr);
    upButton->setEnabled(index > 0);
    // The test of item is needed here: without a row index is -1, and -1 + 1 = 0 would pass as
    // smaller than the count of any list that has rows.
    downButton->setEnabled(item && index + 1 < lvEmphasize->topLevelItemCount());
}

// Editing works on the list's current row, not on the item passed in; the item only tells whether
// a row was hit at all.
void vxEmphasizeBase::emphasizeDoubleClicked(QTreeWidgetItem *item)
{
    if (item)
        editClicked();
}

// The rows are the master here: the rule list is emptied and refilled from top to bottom. Call it
// after the rows have changed, never before, or the set keeps the old state.
void vxEmphasizeBase::updateEmphasize()
{
    // Only the rules: clear() would reset the set's own fields too.
    _emphasize.erase(_emphasize.begin(), _emphasize.end());
    for (int i = 0; i < lvEmphasize->topLevelItemCount(); ++i)
        _emphasize.push_back(static_cast<vxEmphasisItem *>(lvEmphasize->topLevelItem(i))->emphasis());
}

// Moves the current row by step places, -1 for up and 1 for down. A target outside the list ends
// the call with nothing changed: from index 0 a step of -1 gives -1, and with three rows a step of
// 1 from index 2 gives 3.
void vxEmphasizeBase::moveCurrent(int step)
{
    QTreeWidgetItem *row = lvEmphasize->currentItem();
    if (!row)
        return;
    const int index = lvEmphasize->indexOfTopLevelItem(row);
    const int target = index + step;
    if (target < 0 || target >= lvEmphasize->topLevelItemCount())
        return;
    // Taking the row out does not delete it, and the target counts in the shortened list. Moving A
    // down in A, B, C takes it from 0, leaves B, C and inserts it at 1, giving B, A, C.
    lvEmphasize->takeTopLevelItem(index);
    lvEmphasize->insertTopLevelItem(target, row);
    // The row lost its place as current and selected row when it was taken out. Restoring both
    // lets repeated presses of Up or Down carry the same row further.
    lvEmphasize->setCurrentItem(row);
    row->setSelected(true);
    lvEmphasize->scrollToItem(row);
    emphasizeClicked(row);
    updateEmphasize();
}

void vxEmphasizeBase::upButton_clicked()
{
    moveCurrent(-1);
}

void vxEmphasizeBase::downButton_clicked()
{
    moveCurrent(1);
}

// The five URL flags are independent of one another and are kept as the numbers 1 and 0, so each
// slot converts the state of its box and touches nothing else.
void vxEmphasizeBase::showPathToggled(bool on)
{
    _emphasize._ShowPath = on ? 1 : 0;
}

void vxEmphasizeBase::showFileNameToggled(bool on)
{
    _emphasize._ShowFileName = on ? 1 : 0;
}

void vxEmphasizeBase::showFragmentToggled(bool on)
{
    _emphasize._ShowFragment = on ? 1 : 0;
}

void vxEmphasizeBase::showQueryToggled(bool on)
{
    _emphasize._ShowQuery = on ? 1 : 0;
}

void vxEmphasizeBase::showHostToggled(bool on)
{
    _emphasize._ShowHost = on ? 1 : 0;
}

void vxEmphasizeBase::helpClicked()
{
    showDesignerHelp(2890);
}

// Asks for a report file, checks it, then offers its columns one by one and appends the rules of
// the first column the user agrees to. Every early return leaves the rows and the set untouched.
void vxEmphasizeBase::importClicked()
{
    QString folder = vxDesignerKeys::emphasisImportFolder.value();
    if (folder.isEmpty() && folders)
        folder = folders->path(QStringLiteral("documents"));
    QFileDialog chooser(this, tr("Import Emphasis from Report File"), folder, tr("Custom Report (*.cr)"));
    chooser.setObjectName(QStringLiteral("import_custom_report"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().value(0).isEmpty())
        return;
    const QString path = chooser.selectedFiles().value(0);
    // Stored before the file is checked, so the next chooser starts in this folder even if the
    // file is turned down or the dialog is cancelled later.
    vxDesignerKeys::emphasisImportFolder.setValue(QFileInfo(path).absolutePath());

    // Nothing of a file that is too large, cannot be read or is no custom
    // report is imported, and the user is told why.
    const QString caption = tr("Import Emphasis");
    // The messages contain markup, so the path is escaped; a name with < or & would otherwise be
    // read as part of it.
    const QString shownPath = path.toHtmlEscaped();
    crCustomReport report;
    // The size is checked before readFile(), so an oversized file is never loaded.
    if (QFileInfo(path).size() > crCustomReport::maxFileSize) {
        vxMessageBox::warning(
            this, caption, tr("<nobr>The file is too large to be a custom report: %1<nobr>").arg(shownPath));
        return;
    }
    if (!report.readFile(path)) {
        vxMessageBox::warning(
            this, caption, tr("<nobr>The file could not be opened: %1<nobr>").arg(shownPath));
        return;
    }
    if (!report.refusal().isEmpty()) {
        qWarning("Refused custom report %s: %s", qUtf8Printable(path), qUtf8Printable(report.refusal()));
        // Both texts go into one arg() call, which fills the two places in a single pass. With two
        // chained calls a %2 inside the first text would be taken for a place to fill.
        vxMessageBox::warning(this, caption,
            tr("<nobr>The file is not imported, it holds %1: %2<nobr>")
                .arg(report.refusal().toHtmlEscaped(), shownPath));
        return;
    }
    if (report.isDefault()) {
        qDebug().noquote() << QStringLiteral("Failed importing report file: %1").arg(path);
        vxMessageBox::warning(
            this, caption, tr("<nobr>The file is damaged or is no custom report: %1<nobr>").arg(shownPath));
        return;
    }

    bool offered = false;
    for (const crColumn &column : report.crPositionSummary.crColumns) {
        if (column.crEmphasize2.isDefault())
            continue;
        // Set before the question is asked, so a user who declines every column is not told at the
        // end that there was nothing to import.
        offered = true;
        // The column name may hold markup of its own: the tags are stripped first and the rest is
        // escaped, so it shows as plain text in the rich text question.
        const QString question
            = tr("<qt>Column: <b>%1</b><br><br><nobr>Import the emphasize rules from this column?<nobr></qt>")
                  .arg(stripHtmlTags(column._Name).toHtmlEscaped());
        // Only a result of 0 goes on to the import; any other answer moves to the next column with
        // emphasis.
        if (vxMessageBox::question(this, caption, question, tr("&Yes"), tr("&No"), QString(), 0, 1) != 0)
            continue;
        QTreeWidgetItem *last = lvEmphasize->topLevelItem(lvEmphasize->topLevelItemCount() - 1);
        for (const crEmphasis2 &rule : column.crEmphasize2) {
            // Row and rule are added as a pair, both at the end, so the two lists stay equal
            // without updateEmphasize(). Only rules are taken over; the column's own prepend and
            // append texts and URL flags are not.
            last = new vxEmphasisItem(lvEmphasize, last, rule);
            _emphasize.push_back(rule);
        }
        // One column per import: the walk ends here and later columns are not offered.
        break;
    }
    beep();
    if (!offered)
        vxMessageBox::information(this, caption,
            tr("<nobr>No columns contained emphasis in this report: %1<nobr>").arg(shownPath), tr("OK"));
}

// Sets the visible texts again, from the constructor and after a language change. It touches texts
// and shortcuts only, no settings and no rows.
void vxEmphasizeBase::languageChange()
{
    setWindowTitle(tr("New Emphasis"));
    groupBox1->setTitle(tr("Emphasize All Values"));
    textLabel1->setText(tr("&Prepend:"));
    textLabel2->setText(tr("&Append:"));
    urlOperatorsGroupBox->setTitle(tr("Limit URL Display To"));
    showHostCheckBox->setText(tr("&Host"));
    // Must follow setText(), which replaces a button's shortcut with the one from the ampersand in
    // the text, or clears it when there is none.
    showHostCheckBox->setShortcut(QKeySequence(tr("Alt+H")));
    // Path has no mnemonic; in the untranslated texts Alt+P already belongs to the Prepend label.
    showPathCheckBox->setText(tr("Path"));
    showFileNameCheckBox->setText(tr("&Filename"));
    showFileNameCheckBox->setShortcut(QKeySequence(tr("Alt+F")));
    showFragmentCheckBox->setText(tr("F&ragment"));
    showFragmentCheckBox->setShortcut(QKeySequence(tr("Alt+R")));
    showQueryCheckBox->setText(tr("&Query"));
    showQueryCheckBox->setShortcut(QKeySequence(tr("Alt+Q")));
    lvEmphasize->setHeaderLabels({ tr("Emphasize Specific Values") });
    addButton->setText(tr("Add..."));
    editButton->setText(tr("Edit..."));
    removeButton->setText(tr("Remove"));
    importButton->setText(tr("Import from Report File..."));
    upButton->setToolTip(tr("Move selected column up (Ctrl+Up)"));
    downButton->setToolTip(tr("Move selected column down (Ctrl+Down)"));
    helpButton->setText(tr("Help"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}
