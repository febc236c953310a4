// The Aggregate, Case Statement, When Then Values and Edit Column dialogs,
// driven offscreen: what each shows of a definition and writes back.

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "vxaggregatedialog.h"
#include "vxcasestatementdialog.h"
#include "vxdesignerlook.h"
#include "vxeditcolumndialog.h"
#include "vxfieldfilterdialog.h"
#include "vxwhenthendialog.h"
#include "vxwhenthenitem.h"

namespace {

// The dialogs under test all describe this one field. Condition texts use only its name, as in
// "position greater than '6'", while the filter dialog's caption joins table, name and type into
// "result_items.position SMALLINT". Changing a value here breaks those expected strings.
crField positionField()
{
    crField field;
    field._FieldAlias = QStringLiteral("ri_item_rank2");
    field._Type = QStringLiteral("SMALLINT");
    field._Table = QStringLiteral("result_items");
    field._Name = QStringLiteral("position");
    field._TableAlias = QStringLiteral("ri");
    return field;
}

// Type 4 goes with the two bounds. With 1 and 5 the Aggregate dialog shows "position between '1'
// and '5'", and the Case Statement dialog puts "is" before "between".
crCondition between(const QString &x, const QString &y)
{
    crCondition c;
    c._Type = 4;
    c._BetweenX = x;
    c._BetweenY = y;
    return c;
}

// Type 2 goes with the single _GreaterThan value, so the type and the filled member have to be
// changed together.
crCondition greaterThan(const QString &value)
{
    crCondition c;
    c._Type = 2;
    c._GreaterThan = value;
    return c;
}

crWhenThen pair(const QString &when, const QString &then)
{
    crWhenThen p;
    p._WhenValue = when;
    p._ThenValue = then;
    return p;
}

// A handler for the When Then Values dialog: types both values and accepts.
tDialogDriver::Handler typePair(const QString &when, const QString &then)
{
    // The lambda captures both texts by value because it runs later, when the pair dialog opens,
    // and by then the references passed to typePair may no longer be valid. A failed QVERIFY in
    // here leaves only the lambda, not the test that queued it.
    return [when, then](QDialog *d) {
        auto *dialog = qobject_cast<vxWhenThenBase *>(d);
        QVERIFY(dialog);
        // Selecting everything first makes the typed keys replace whatever the dialog opened with,
        // so the result does not depend on the old text.
        dialog->whenEdit->selectAll();
        QTest::keyClicks(dialog->whenEdit, when);
        QTest::keyClick(dialog->whenEdit, Qt::Key_Tab);
        dialog->thenEdit->selectAll();
        QTest::keyClicks(dialog->thenEdit, then);
        // Return in the second edit closes the dialog with acceptance, so callers need no separate
        // click on OK.
        QTest::keyClick(dialog->thenEdit, Qt::Key_Return);
    };
}

// A column with every part set, for the pass-through checks.
crColumn fullColumn()
{
    crColumn column;
    // The alignment numbers are also button ids: editColumnShowsAndReturns expects 3 to check
    // Right, vertical 1 to check Top and header 2 to check Center. Sort 2 has to show as
    // Descending.
    column._Align = 3;
    column._Width = 120;
    column._VerticalAlign = 1;
    column._Format = 2;
    column._Hidden = 1;
    column._HeaderAlign = 2;
    // The tags prove that the name edit shows the stored text literally instead of rendering or
    // stripping it.
    column._Name = QStringLiteral("<b>Best</b> Position");
    column._Standard = 0;
    column._Sort = 2;
    column.crField = positionField();
    // The filter, both emphasis parts, the aggregate and the case function are not edited by any
    // Edit Column test. They are filled so that losing one of them on the way through the dialog
    // makes the final comparison fail.
    column.crField.crFilter.push_back(greaterThan("3"));
    column.crEmphasize._Prepend = QStringLiteral("old");
    crEmphasis2 rule;
    rule._Value = QStringLiteral("< 4");
    column.crEmphasize2.push_back(rule);
    column.crAggregate._FunctionName = QStringLiteral("MIN");
    column.crCaseFunction._ElseValue = QStringLiteral("x");
    return column;
}

} // namespace

// QtTest runs each private slot as a test of its own, and each builds its own dialog on the stack,
// so no dialog state passes from one to the next. A slot ending in _data is not a test but
// supplies the rows for the slot with the same name.
class tst_ColumnDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Aggregate
    void aggregateOfANewColumn();
    void aggregateShowsAStoredOne();
    void unknownFunctionName();
    void functionChoiceEnablesBoxes();
    void rounding();
    void havingEditsTheFirstConditionOnly();
    void newHavingCancelled();
    void aggregateLook();

    // Case Statement and When Then Values
    void caseOfANewColumn();
    void pairsKeepRowOrder();
    void pairButtonsAndClicks();
    void emptyPair();
    void caseFilterEditsTheFirstConditionOnly();
    void caseLook();
    void whenThenDialog();

    // Edit Column
    void editColumnShowsAndReturns();
    void editColumnChanges();
    void editColumnOutOfRangeValues_data();
    void editColumnOutOfRangeValues();
    void editColumnLook();
};

// With no function chosen neither HAVING nor rounding applies, so both groups and the controls
// checked here must be disabled. Reading the dialog back untouched must give a default aggregate,
// so that opening it adds nothing to a column.
void tst_ColumnDialogs::aggregateOfANewColumn()
{
    vxAggregateDialog dialog(nullptr, QStringLiteral("aggregate"), true, designerDialogFlags());
    dialog.setAggregate(crAggregate(), positionField());
    QCOMPARE(dialog.aggregateComboBox->currentIndex(), 0);
    QVERIFY(dialog.aggregateComboBox->currentText().isEmpty());
    QVERIFY(!dialog.havingGroupBox->isEnabled());
    QVERIFY(!dialog.roundGroupBox->isEnabled());
    QVERIFY(!dialog.filterButton->isEnabled());
    QVERIFY(!dialog.clearFilterButton->isEnabled());
    QVERIFY(!dialog.decimalPlacesSpinBox->isEnabled());
    QVERIFY(dialog.havingEdit->text().isEmpty());
    QVERIFY(dialog.aggregate() == crAggregate());
}

// AVG is needed here because it is the one function that leaves rounding enabled. The test checks
// a full round trip: the stored value is shown in the controls and the result compares equal to
// it.
void tst_ColumnDialogs::aggregateShowsAStoredOne()
{
    crAggregate stored;
    stored._FunctionName = QStringLiteral("AVG");
    stored._RoundValue = 1;
    stored._DecimalPlaces = 2;
    stored.crFilter.push_back(between("1", "5"));
    vxAggregateDialog dialog;
    dialog.setAggregate(stored, positionField());
    QCOMPARE(dialog.aggregateComboBox->currentText(), QStringLiteral("AVG"));
    QVERIFY(dialog.havingGroupBox->isEnabled() && dialog.filterButton->isEnabled());
    QVERIFY(dialog.clearFilterButton->isEnabled());
    QCOMPARE(dialog.havingEdit->text(), QStringLiteral("position between '1' and '5'"));
    QVERIFY(dialog.roundGroupBox->isEnabled() && dialog.roundGroupBox->isChecked());
    QVERIFY(dialog.decimalPlacesSpinBox->isEnabled());
    QCOMPARE(dialog.decimalPlacesSpinBox->value(), 2);
    QVERIFY(dialog.aggregate() == stored);
}

// Function names are matched with regard to case: "avg" is not the entry "AVG", so the blank entry
// 0 is selected and the name read back is empty. The rounding flag survives although its group is
// disabled.
void tst_ColumnDialogs::unknownFunctionName()
{
    crAggregate stored;
    stored._FunctionName = QStringLiteral("avg");
    stored._RoundValue = 1;
    vxAggregateDialog dialog;
    dialog.setAggregate(stored, positionField());
    QCOMPARE(dialog.aggregateComboBox->currentIndex(), 0);
    QVERIFY(!dialog.havingGroupBox->isEnabled() && !dialog.roundGroupBox->isEnabled());
    QVERIFY(dialog.aggregate()._FunctionName.isEmpty());
    QCOMPARE(dialog.aggregate()._RoundValue, 1);
}

// Entries are chosen by index: 0 is blank, 1 AVG, 2 COUNT, 3 MAX, 4 MIN and 5 SUM. Each named
// function enables HAVING, and only AVG enables rounding as well.
void tst_ColumnDialogs::functionChoiceEnablesBoxes()
{
    crAggregate stored;
    stored.crFilter.push_back(greaterThan("5"));
    stored._RoundValue = 1;
    stored._DecimalPlaces = 4;
    vxAggregateDialog dialog;
    dialog.setAggregate(stored, positionField());
    QVERIFY(showActive(&dialog));
    // These are the functions without rounding. The loop ends on entry 5, which is why the name
    // checked after it is SUM.
    for (int entry : { 2, 3, 4, 5 }) {
        QVERIFY(chooseEntry(dialog.aggregateComboBox, entry));
        QVERIFY(dialog.havingGroupBox->isEnabled());
        QVERIFY(dialog.filterButton->isEnabled());
        QVERIFY(!dialog.roundGroupBox->isEnabled());
    }
    QCOMPARE(dialog.aggregate()._FunctionName, QStringLiteral("SUM"));
    QVERIFY(chooseEntry(dialog.aggregateComboBox, 1));
    QCOMPARE(dialog.aggregate()._FunctionName, QStringLiteral("AVG"));
    QVERIFY(dialog.havingGroupBox->isEnabled() && dialog.roundGroupBox->isEnabled());
    // Going back to the blank entry disables both groups after they were enabled, which a freshly
    // opened dialog cannot show.
    QVERIFY(chooseEntry(dialog.aggregateComboBox, 0));
    QVERIFY(!dialog.havingGroupBox->isEnabled() && !dialog.roundGroupBox->isEnabled());
    QVERIFY(!dialog.filterButton->isEnabled());
    // Disabling keeps the condition and the rounding.
    QVERIFY(dialog.aggregate().crFilter == stored.crFilter);
    QCOMPARE(dialog.aggregate()._RoundValue, 1);
    QCOMPARE(dialog.aggregate()._DecimalPlaces, 4);
    QVERIFY(dialog.aggregate()._FunctionName.isEmpty());
}

// The rounding flag and the number of places are independent: the check box switches the flag
// between 0 and 1, and the places are kept whatever its state.
void tst_ColumnDialogs::rounding()
{
    crAggregate stored;
    stored._FunctionName = QStringLiteral("AVG");
    vxAggregateDialog dialog;
    dialog.setAggregate(stored, positionField());
    // The window has to be shown and active before setFocus can give a child widget the keyboard
    // focus.
    QVERIFY(showActive(&dialog));
    QVERIFY(!dialog.decimalPlacesSpinBox->isEnabled() && !dialog.decimalPlacesLabel->isEnabled());
    dialog.roundGroupBox->setChecked(true); // the title's check box
    QCOMPARE(dialog.aggregate()._RoundValue, 1);
    QVERIFY(dialog.decimalPlacesSpinBox->isEnabled() && dialog.decimalPlacesLabel->isEnabled());
    dialog.decimalPlacesSpinBox->setFocus();
    dialog.decimalPlacesSpinBox->selectAll();
    QTest::keyClicks(dialog.decimalPlacesSpinBox, QStringLiteral("40"));
    QCOMPARE(dialog.decimalPlacesSpinBox->maximum(), 33);
    // The maximum is 33, so 40 must not get through. Only the upper bound is checked, which holds
    // whether the spin box refuses the second digit or limits the finished number.
    QVERIFY(dialog.aggregate()._DecimalPlaces <= 33);
    dialog.decimalPlacesSpinBox->setValue(33);
    QCOMPARE(dialog.aggregate()._DecimalPlaces, 33);
    // Switching rounding off resets the flag to 0 but leaves 33 places stored, so switching it on
    // again would not lose the number.
    dialog.roundGroupBox->setChecked(false);
    QCOMPARE(dialog.aggregate()._RoundValue, 0);
    QCOMPARE(dialog.aggregate()._DecimalPlaces, 33);
    QVERIFY(!dialog.decimalPlacesSpinBox->isEnabled() && !dialog.decimalPlacesLabel->isEnabled());
}

// An aggregate can hold several conditions, but the dialog shows and edits just the first. Here
// "greater than 5" becomes 6, while the between condition and "greater than 9" must keep their
// values and their order.
void tst_ColumnDialogs::havingEditsTheFirstConditionOnly()
{
    crAggregate stored;
    stored._FunctionName = QStringLiteral("MIN");
    stored.crFilter.push_back(greaterThan("5"));
    stored.crFilter.push_back(between("1", "2"));
    stored.crFilter.push_back(greaterThan("9"));
    vxAggregateDialog dialog;
    dialog.setAggregate(stored, positionField());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    // The handler is queued before the click because the click opens a modal dialog and returns
    // only once that dialog is closed. Queued afterwards, it would come too late to close it.
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QCOMPARE(condition->objectName(), QStringLiteral("filter_condition"));
        QCOMPARE(condition->greaterThanEdit->text(), QStringLiteral("5"));
        condition->greaterThanEdit->setText(QStringLiteral("6"));
        condition->accept();
    });
    QTest::mouseClick(dialog.filterButton, Qt::LeftButton);
    QCOMPARE(driver.captions, QStringList { "Edit Filter Condition - result_items.position SMALLINT" });
    QCOMPARE(dialog.havingEdit->text(), QStringLiteral("position greater than '6'"));
    // The expected value is a copy with one member changed, so the comparison also covers the
    // function name, the rounding and the two later conditions.
    crAggregate expected = stored;
    expected.crFilter.front()._GreaterThan = QStringLiteral("6");
    QVERIFY(dialog.aggregate() == expected);
    // Clearing is not limited to the first condition: all three go, the text becomes empty and the
    // button disables itself.
    QTest::mouseClick(dialog.clearFilterButton, Qt::LeftButton);
    QVERIFY(dialog.aggregate().crFilter.empty());
    QVERIFY(dialog.havingEdit->text().isEmpty());
    QVERIFY(!dialog.clearFilterButton->isEnabled());
}

// With no stored condition the filter dialog opens under a "New" caption instead of "Edit".
// Rejecting it must leave no empty condition behind; accepting it adds exactly one.
void tst_ColumnDialogs::newHavingCancelled()
{
    crAggregate stored;
    stored._FunctionName = QStringLiteral("COUNT");
    vxAggregateDialog dialog;
    dialog.setAggregate(stored, positionField());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        qobject_cast<vxFieldFilterBase *>(d)->equalToEdit->setText(QStringLiteral("x"));
        d->reject();
    });
    dialog.filterClicked();
    QCOMPARE(driver.captions, QStringList { "New Filter Condition - result_items.position SMALLINT" });
    QVERIFY(dialog.aggregate() == stored);
    // The second run starts from the same state as the first, which shows that the rejected text
    // left nothing in the aggregate.
    driver.push([](QDialog *d) {
        qobject_cast<vxFieldFilterBase *>(d)->equalToEdit->setText(QStringLiteral("x"));
        d->accept();
    });
    dialog.filterClicked();
    QCOMPARE(dialog.aggregate().crFilter.size(), std::size_t(1));
    QCOMPARE(dialog.havingEdit->text(), QStringLiteral("position equal to 'x'"));
}

void tst_ColumnDialogs::aggregateLook()
{
    tHelp help;
    vxAggregateDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Aggregate"));
    QCOMPARE(dialog.objectName(), QStringLiteral("vxAggregateBase"));
    QStringList items;
    for (int i = 0; i < dialog.aggregateComboBox->count(); ++i)
        items << dialog.aggregateComboBox->itemText(i);
    // The order matters because the other tests choose functions by index. The parentheses around
    // the list keep the macro from taking its commas as argument separators.
    QCOMPARE(items, (QStringList { "", "AVG", "COUNT", "MAX", "MIN", "SUM" }));
    QCOMPARE(dialog.havingGroupBox->title(), QStringLiteral("HAVING"));
    QCOMPARE(dialog.roundGroupBox->title(), QStringLiteral("&Round Values"));
    // QCOMPARE needs both sides to have the same type, and buddy() returns a plain QWidget
    // pointer, hence the cast.
    QCOMPARE(dialog.textLabel2_3_2->buddy(), static_cast<QWidget *>(dialog.aggregateComboBox));
    QVERIFY(dialog.havingEdit->isReadOnly());
    dialog.helpButton->click();
    // Each of the four dialogs reports its own help number: 2880 here, 2860 for Case Statement,
    // 2870 for When Then Values and 2840 for Edit Column. Comparing the whole list also proves
    // that one click asks for help once.
    QCOMPARE(help.contexts, QList<int> { 2880 });
}

// Without a condition the case text is the bare field name, and the filter button offers to create
// one. Edit and Remove need a row, so they start disabled. The untouched result must still count
// as default.
void tst_ColumnDialogs::caseOfANewColumn()
{
    vxCaseStatementDialog dialog(nullptr, QStringLiteral("case_statement"), true, designerDialogFlags());
    dialog.setCaseFunction(crCaseFunction(), positionField());
    QCOMPARE(dialog.caseEdit->text(), QStringLiteral("position"));
    QCOMPARE(dialog.lvWhenThen->topLevelItemCount(), 0);
    QVERIFY(dialog.elseEdit->text().isEmpty());
    QCOMPARE(dialog.filterButton->text(), QStringLiteral("New Filter..."));
    QVERIFY(!dialog.clearFilterButton->isEnabled());
    QVERIFY(!dialog.editButton->isEnabled() && !dialog.removeButton->isEnabled());
    QVERIFY(dialog.caseFunction().isDefault());
}

// Follows the list through its changes: 1, 2, 3 are added, 2 is removed, and 3 is edited in place.
// The result must be 1/Top followed by 3/Bronze, as the stored pairs follow the row order.
void tst_ColumnDialogs::pairsKeepRowOrder()
{
    crCaseFunction stored;
    stored._ElseValue = QStringLiteral("Other");
    vxCaseStatementDialog dialog;
    dialog.setCaseFunction(stored, positionField());
    QCOMPARE(dialog.elseEdit->text(), QStringLiteral("Other"));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push(typePair("1", "Top"));
    driver.push(typePair("2", "Second"));
    driver.push(typePair("3", "Third"));
    // Each click opens one pair dialog and uses up one queued handler, in the order they were
    // pushed, so the number of clicks must match the number of handlers.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dialog.addButton, Qt::LeftButton);
    QCOMPARE(driver.names, (QStringList { "when_then", "when_then", "when_then" }));
    // value(0) gives an empty string when nothing was recorded, so a dialog that did not open
    // shows up as a failed comparison and not as an access outside the list.
    QCOMPARE(driver.captions.value(0), QStringLiteral("When Then Values"));
    QCOMPARE(rowTexts(dialog.lvWhenThen, 1), (QStringList { "Top", "Second", "Third" }));

    // The click makes the second row current, and Remove acts on the current row.
    clickRow(dialog.lvWhenThen, dialog.lvWhenThen->topLevelItem(1));
    QTest::mouseClick(dialog.removeButton, Qt::LeftButton);
    // Edit the third pair: it keeps its place; the dialog opens with its values.
    driver.push([](QDialog *d) {
        auto *pairDialog = qobject_cast<vxWhenThenBase *>(d);
        QCOMPARE(pairDialog->whenEdit->text(), QStringLiteral("3"));
        QCOMPARE(pairDialog->thenEdit->text(), QStringLiteral("Third"));
        pairDialog->thenEdit->setText(QStringLiteral("Bronze"));
        pairDialog->accept();
    });
    // After the removal the third pair has moved up to index 1. The double click opens it for
    // editing, just as the Edit button would.
    doubleClickRow(dialog.lvWhenThen, dialog.lvWhenThen->topLevelItem(1));
    dialog.elseEdit->clear();
    QTest::keyClicks(dialog.elseEdit, QStringLiteral("Rest"));

    crCaseFunction expected;
    expected._ElseValue = QStringLiteral("Rest");
    expected.crWhenThens.push_back(pair("1", "Top"));
    expected.crWhenThens.push_back(pair("3", "Bronze"));
    QVERIFY(dialog.caseFunction() == expected);
    QCOMPARE(rowTexts(dialog.lvWhenThen, 0), (QStringList { "1", "3" }));
}

void tst_ColumnDialogs::pairButtonsAndClicks()
{
    crCaseFunction stored;
    stored.crWhenThens.push_back(pair("a", "A"));
    vxCaseStatementDialog dialog;
    dialog.setCaseFunction(stored, positionField());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    // Without a current row Remove and Edit do nothing.
    dialog.lvWhenThen->setCurrentItem(nullptr);
    // The slots are called directly because a disabled button would swallow a mouse click and the
    // missing row would go untested.
    dialog.removeClicked();
    dialog.editClicked();
    QCOMPARE(dialog.lvWhenThen->topLevelItemCount(), 1);
    clickRow(dialog.lvWhenThen, dialog.lvWhenThen->topLevelItem(0));
    QVERIFY(dialog.editButton->isEnabled() && dialog.removeButton->isEnabled());
    // A click below the rows must drop the current row, or Edit and Remove would still act on a
    // pair that no longer looks chosen.
    clickEmptySpace(dialog.lvWhenThen);
    QVERIFY(!dialog.editButton->isEnabled() && !dialog.removeButton->isEnabled());
    doubleClickEmptySpace(dialog.lvWhenThen);
    // No handler has been queued so far, and an empty caption list confirms that neither the calls
    // without a row nor the double click on empty space opened a dialog.
    QVERIFY(driver.captions.isEmpty());
    // Cancelling an edit leaves the pair.
    driver.push([](QDialog *d) {
        qobject_cast<vxWhenThenBase *>(d)->whenEdit->setText(QStringLiteral("z"));
        // Escape rejects a QDialog, so the changed text must not reach the row.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    doubleClickRow(dialog.lvWhenThen, dialog.lvWhenThen->topLevelItem(0));
    QCOMPARE(driver.captions.size(), 1);
    QVERIFY(dialog.caseFunction() == stored);
    // Removing the last row disables Edit and Remove.
    clickRow(dialog.lvWhenThen, dialog.lvWhenThen->topLevelItem(0));
    dialog.removeClicked();
    QVERIFY(!dialog.editButton->isEnabled() && !dialog.removeButton->isEnabled());
    QVERIFY(dialog.caseFunction().crWhenThens.empty());
}

// A pair with two blank values is legal: pressing OK without typing still adds a row. Each later
// Cancel leaves the count at 1.
void tst_ColumnDialogs::emptyPair()
{
    vxCaseStatementDialog dialog;
    dialog.setCaseFunction(crCaseFunction(), positionField());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push([](QDialog *d) { qobject_cast<vxWhenThenBase *>(d)->okButton->click(); });
    dialog.addClicked();
    QCOMPARE(dialog.lvWhenThen->topLevelItemCount(), 1);
    const crCaseFunction result = dialog.caseFunction();
    QCOMPARE(result.crWhenThens.size(), std::size_t(1));
    const crWhenThen stored = result.crWhenThens.front();
    // QString treats null and empty as equal under ==, so a comparison with an expected pair would
    // miss the difference. Both properties are therefore checked on each value.
    QVERIFY(stored._WhenValue.isEmpty() && !stored._WhenValue.isNull());
    QVERIFY(stored._ThenValue.isEmpty() && !stored._ThenValue.isNull());
    // The Add dialog opens empty; Cancel adds nothing.
    driver.push([](QDialog *d) {
        QVERIFY(qobject_cast<vxWhenThenBase *>(d)->whenEdit->text().isEmpty());
        d->reject();
    });
    dialog.addClicked();
    QCOMPARE(dialog.lvWhenThen->topLevelItemCount(), 1);
}

// Of the two stored conditions the dialog shows and edits the first: 1 to 5 becomes 1 to 3, and
// "greater than 7" stays behind it. Clearing then removes both.
void tst_ColumnDialogs::caseFilterEditsTheFirstConditionOnly()
{
    crCaseFunction stored;
    stored.crFilter.push_back(between("1", "5"));
    stored.crFilter.push_back(greaterThan("7"));
    vxCaseStatementDialog dialog;
    dialog.setCaseFunction(stored, positionField());
    QCOMPARE(dialog.caseEdit->text(), QStringLiteral("position is between '1' and '5'"));
    // The button's label follows the stored conditions: Edit while there is at least one, New once
    // they are cleared.
    QCOMPARE(dialog.filterButton->text(), QStringLiteral("Edit Filter..."));
    QVERIFY(dialog.clearFilterButton->isEnabled());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QCOMPARE(condition->betweenYEdit->text(), QStringLiteral("5"));
        condition->betweenYEdit->setText(QStringLiteral("3"));
        condition->accept();
    });
    dialog.filterClicked();
    QCOMPARE(driver.captions, QStringList { "Edit Filter Condition - result_items.position SMALLINT" });
    QCOMPARE(dialog.caseEdit->text(), QStringLiteral("position is between '1' and '3'"));
    QCOMPARE(dialog.caseFunction().crFilter.size(), std::size_t(2));
    QVERIFY(dialog.caseFunction().crFilter.back() == greaterThan("7"));
    QTest::mouseClick(dialog.clearFilterButton, Qt::LeftButton);
    QVERIFY(dialog.caseFunction().crFilter.empty());
    QCOMPARE(dialog.caseEdit->text(), QStringLiteral("position"));
    QCOMPARE(dialog.filterButton->text(), QStringLiteral("New Filter..."));
    QVERIFY(!dialog.clearFilterButton->isEnabled());
    driver.push([](QDialog *d) { d->reject(); });
    dialog.filterClicked();
    // The edit earlier in the test left the first caption, so the one for the new condition is at
    // index 1.
    QCOMPARE(
        driver.captions.value(1), QStringLiteral("New Filter Condition - result_items.position SMALLINT"));
    QVERIFY(dialog.caseFunction().crFilter.empty());
}

void tst_ColumnDialogs::caseLook()
{
    tHelp help;
    vxCaseStatementDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Case Statement"));
    QCOMPARE(dialog.lvWhenThen->headerItem()->text(0), QStringLiteral("When"));
    QCOMPARE(dialog.lvWhenThen->headerItem()->text(1), QStringLiteral("Then"));
    QCOMPARE(dialog.filterButton->toolTip(), QStringLiteral("Sets the filter condition for the case"));
    QCOMPARE(dialog.textLabel2->text(), QStringLiteral("&Else:"));
    // The buddy link is what makes the label's Alt+E shortcut move the focus to the edit.
    QCOMPARE(dialog.textLabel2->buddy(), static_cast<QWidget *>(dialog.elseEdit));
    QVERIFY(dialog.caseEdit->isReadOnly());
    dialog.helpButton->click();
    QCOMPARE(help.contexts, QList<int> { 2860 });
}

void tst_ColumnDialogs::whenThenDialog()
{
    tHelp help;
    vxWhenThenDialog dialog(nullptr, QStringLiteral("when_then"), false, designerDialogFlags());
    // The dialog was constructed with false for its third argument and must be modal all the same.
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("When Then Values"));
    QCOMPARE(dialog.textLabel3->text(), QStringLiteral("&When:"));
    QCOMPARE(dialog.textLabel4->text(), QStringLiteral("&Then:"));
    // The size is checked as a minimum, so a font or style that needs more room still passes.
    QVERIFY(dialog.width() >= 346 && dialog.height() >= 128);
    QVERIFY(dialog.whenEdit->text().isEmpty() && dialog.thenEdit->text().isEmpty());
    QVERIFY(showActive(&dialog));
    dialog.whenEdit->setFocus();
    // Tab order: when, then, OK, Cancel, Help.
    QList<QWidget *> chain;
    QWidget *widget = dialog.whenEdit;
    // The focused widget is recorded before each Tab, so the list begins with the first edit and
    // five rounds give exactly the five stops. The Tab goes to whichever widget has the focus, not
    // to a fixed one.
    for (int i = 0; i < 5; ++i) {
        chain << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(chain,
        (QList<QWidget *> {
            widget, dialog.thenEdit, dialog.okButton, dialog.cancelButton, dialog.helpButton }));
    QTest::mouseClick(dialog.helpButton, Qt::LeftButton);
    QCOMPARE(help.contexts, QList<int> { 2870 });
    // Asking for help must leave the dialog open.
    QVERIFY(dialog.isVisible());
    // Texts are taken as typed, blanks included.
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    // Alt+W comes from the ampersand in "&When:" and has to bring the focus back from the end of
    // the tab chain to the edit.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.whenEdit));
    QTest::keyClicks(dialog.whenEdit, QStringLiteral(" 1 "));
    QTest::keyClick(dialog.whenEdit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.whenEdit->text(), QStringLiteral(" 1 "));
}

void tst_ColumnDialogs::editColumnShowsAndReturns()
{
    vxEditColumnDialog dialog(nullptr, QStringLiteral("column_edit"), true, designerDialogFlags());
    dialog.setColumn(fullColumn());
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("<b>Best</b> Position"));
    QCOMPARE(dialog.sortComboBox->currentText(), QStringLiteral("Descending"));
    QCOMPARE(dialog.widthSpinBox->value(), 120);
    // Button ids equal the stored codes, so button(3) is the one for alignment 3, labelled Right.
    QVERIFY(dialog.alignButtons->button(3)->isChecked());
    QCOMPARE(dialog.alignButtons->checkedButton()->text(), QStringLiteral("Right"));
    QCOMPARE(dialog.valignButtons->checkedButton()->text(), QStringLiteral("Top"));
    QCOMPARE(dialog.headerAlignButtons->checkedButton()->text(), QStringLiteral("Center"));
    // The whole column is compared, which also covers the parts that have no control checked here,
    // such as the filter and the emphasis rules.
    QVERIFY(dialog.customColumn() == fullColumn());
}

// Changes every visible control and then checks that those six members differ from the original
// and nothing else does.
void tst_ColumnDialogs::editColumnChanges()
{
    vxEditColumnDialog dialog;
    dialog.setColumn(fullColumn());
    QVERIFY(showActive(&dialog));
    dialog.nameEdit->setFocus();
    dialog.nameEdit->selectAll();
    QTest::keyClick(dialog.nameEdit, Qt::Key_Delete);
    QVERIFY(chooseEntry(dialog.sortComboBox, 1));
    dialog.widthSpinBox->setFocus();
    dialog.widthSpinBox->selectAll();
    QTest::keyClicks(dialog.widthSpinBox, QStringLiteral("300"));
    // The buttons sit in one array in blocks of four, so the index is four times the group plus
    // the code. 1 is Align 1, 4 + 2 = 6 is VAlign 2, and 8 + 0 = 8 is Header Align 0.
    clickCheck(dialog.radioButton[1]); // Left
    clickCheck(dialog.radioButton[4 + 2]); // Middle
    clickCheck(dialog.radioButton[8 + 0]); // Default
    QTest::keyClick(dialog.nameEdit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    crColumn expected = fullColumn();
    expected._Name = QString();
    expected._Sort = 1;
    expected._Width = 300;
    expected._Align = 1;
    expected._VerticalAlign = 2;
    expected._HeaderAlign = 0;
    const crColumn result = dialog.customColumn();
    QVERIFY(result._Name.isEmpty());
    // Once the name is known to be empty it is copied over, so that the comparison below does not
    // depend on how an empty name is represented.
    expected._Name = result._Name;
    // Field, emphasis, aggregate, case, format and hidden come back as they went in.
    QVERIFY(result == expected);
}

void tst_ColumnDialogs::editColumnOutOfRangeValues_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("shownWidth");
    QTest::addColumn<int>("returnedWidth");

    // A width over the limit is cut down for good: 5000 is shown as 3000 and also returned as
    // 3000.
    QTest::newRow("width above the range") << 0 << 5000 << 0 << 3000 << 3000;
    // A negative width is handled differently: the spin box shows 0, but an untouched dialog gives
    // back the original -5.
    QTest::newRow("negative width") << 0 << -5 << 0 << 0 << -5;
    // Sort 7 and align 9 match no choice. The width of 10 is within range here, so this row tests
    // the codes alone.
    QTest::newRow("sort and align codes out of range") << 7 << 10 << 9 << 10 << 10;
}

void tst_ColumnDialogs::editColumnOutOfRangeValues()
{
    // QFETCH finds the value by variable name and type, so both must agree with the columns added
    // in the _data slot.
    QFETCH(int, sort);
    QFETCH(int, width);
    QFETCH(int, align);
    QFETCH(int, shownWidth);
    QFETCH(int, returnedWidth);
    crColumn column;
    column._Sort = sort;
    column._Width = width;
    column._Align = align;
    vxEditColumnDialog dialog;
    dialog.setColumn(column);
    QCOMPARE(dialog.widthSpinBox->value(), shownWidth);
    QCOMPARE(dialog.customColumn()._Width, returnedWidth);
    // Sort 7 has no entry and falls back to showing Default, yet the stored 7 is returned as long
    // as the user picks nothing. The other rows use sort 0, which really is Default.
    QCOMPARE(dialog.sortComboBox->currentText(), QStringLiteral("Default"));
    QCOMPARE(dialog.customColumn()._Sort, sort);
    // Only codes 0 to 3 have a button, so align 9 leaves the group without a checked one while the
    // code itself is kept.
    QCOMPARE(dialog.alignButtons->checkedButton() != nullptr, align >= 0 && align <= 3);
    QCOMPARE(dialog.customColumn()._Align, align);
    // Only the row with align 9 gets here. A real click must replace the kept code, so 9 becomes
    // 2.
    if (align > 3) {
        QVERIFY(showActive(&dialog));
        clickCheck(dialog.radioButton[2]);
        QCOMPARE(dialog.customColumn()._Align, 2);
    }
}

void tst_ColumnDialogs::editColumnLook()
{
    tHelp help;
    vxEditColumnDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Column"));
    QCOMPARE(dialog.objectName(), QStringLiteral("vxEditColumnBase"));
    QVERIFY(dialog.width() >= 476 && dialog.height() >= 314);
    QCOMPARE(dialog.widthSpinBox->maximum(), 3000);
    QCOMPARE(dialog.alignGroup->title(), QStringLiteral("Align"));
    QCOMPARE(dialog.valignGroup->title(), QStringLiteral("VAlign"));
    QCOMPARE(dialog.headerAlignGroup->title(), QStringLiteral("Header Align"));
    // Index 11 is the last button of the third block of four, the one for Header Align code 3.
    QCOMPARE(dialog.radioButton[11]->objectName(), QStringLiteral("radioButton26"));
    QCOMPARE(dialog.textLabel8->buddy(), static_cast<QWidget *>(dialog.widthSpinBox));
    QCOMPARE(dialog.nameEdit->nextInFocusChain(), static_cast<QWidget *>(dialog.sortComboBox));
    // setColumn has not been called, so no alignment is preselected by the constructor.
    QVERIFY(!dialog.alignButtons->checkedButton());
    dialog.helpButton->click();
    QCOMPARE(help.contexts, QList<int> { 2840 });
}

// QTEST_MAIN supplies main with the application object that the widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(tst_ColumnDialogs)
#include "tst_columndialogs.moc"
