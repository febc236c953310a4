// The Filter Condition dialog (one condition) and the Column Filter dialog
// (a field's conditions with their AND / OR rows), driven offscreen.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "vxcolumnfilterdialog.h"
#include "vxdesignerlook.h"
#include "vxfieldfilterdialog.h"

namespace {

// Sets just the compared text and the join flag; the kind and the other texts stay at
// crCondition's defaults, which the Column Filter list words as "is equal to '...'". With ored = 1
// the condition is joined to the one before it by OR, with 0 by AND.
crCondition equalTo(const QString &value, int ored = 0)
{
    crCondition c;
    c._EqualTo = value;
    c._Ored = ored;
    return c;
}

// A field without conditions. Table, name and type are what the condition dialog's caption is
// built from ("result_items.item_rank SMALLINT"); the two aliases don't show up there.
crField rankField()
{
    crField field;
    field._FieldAlias = QStringLiteral("ri_item_rank2");
    field._Type = QStringLiteral("SMALLINT");
    field._Table = QStringLiteral("result_items");
    field._Name = QStringLiteral("item_rank");
    field._TableAlias = QStringLiteral("ri");
    return field;
}

// Appends in list order, so two calls with the same list give equal fields. Tests rely on this
// when they compare dialog.field() with a freshly built field.
crField fieldWith(const QList<crCondition> &conditions)
{
    crField field = rankField();
    for (const crCondition &c : conditions)
        field.crFilter.push_back(c);
    return field;
}

// Copies the filter into a QList, which offers at() and size() and can be compared with QCOMPARE;
// the copy stays valid whatever happens to the field afterwards.
QList<crCondition> conditionsOf(const crField &field)
{
    return QList<crCondition>(field.crFilter.begin(), field.crFilter.end());
}

} // namespace

// Qt Test runs each private slot as a test of its own, and each builds its own dialogs, so no
// state passes from one to the next. The usual path is: hand a condition or field to the dialog,
// work its widgets, then read the result back through filterCondition() or field(). Where the
// Column Filter dialog opens a condition dialog, the handler is queued in a tDialogDriver
// beforehand, as the triggering call comes back only after that dialog has closed.
class tst_FilterDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Filter Condition dialog
    void defaultCondition();
    void negatedDescriptionFollowsKind();
    void showsAStoredCondition();
    void valuesOfOtherKindsStay();
    void unknownKind();
    void itemListOpensSortedAndKeepsTextUntilChanged();
    void itemListEdits();
    void newItemEscapedStaysARow();
    void filterConditionHelp();

    // Column Filter dialog
    void operatorRowsBetweenConditions();
    void firstConditionKeepsItsOr();
    void addCondition();
    void doubleClickFlipsJoin();
    void doubleClickConditionEdits();
    void removeConditions_data();
    void removeConditions();
    void cancelledConditionChangesNothing();
    void buttonsFollowClicksNotKeyboard();
    void columnFilterTextsAndHelp();
};

// Fixes the starting state for a default condition: first kind, first page, NOT off, and a round
// trip that alters nothing.
void tst_FilterDialogs::defaultCondition()
{
    vxFieldFilterDialog dialog(nullptr, QStringLiteral("filter_condition"), true, designerDialogFlags());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter Condition"));
    QCOMPARE(dialog.objectName(), QStringLiteral("filter_condition"));
    QVERIFY(dialog.isModal());
    QVERIFY(dialog.okButton->isDefault());
    dialog.setFilterCondition(crCondition());
    QCOMPARE(dialog.conditionComboBox->currentIndex(), 0);
    QCOMPARE(dialog.conditionComboBox->count(), 6);
    // The position in this list is the number stored in _Type, so "Between" at index 4 ties in
    // with _Type = 4. Reordering the entries would change the meaning of stored conditions.
    QCOMPARE(dialog.conditionComboBox->itemText(4), QStringLiteral("Between"));
    QVERIFY(!dialog.notInButton->isChecked());
    QVERIFY(dialog.descriptionLabel->text().isEmpty());
    QCOMPARE(dialog.widgetStack1->currentIndex(), 0);
    QVERIFY(dialog.equalToEdit->text().isEmpty());
    QVERIFY(!dialog.removeItemButton->isEnabled());
    // OK at once: the very condition that went in (null texts stay null).
    QVERIFY(dialog.filterCondition().isDefault());
    QVERIFY(dialog.filterCondition() == crCondition());
}

// The label holds the wording of the negated kind and is empty while NOT is off. It has to be
// refreshed both when NOT is toggled and when the kind changes.
void tst_FilterDialogs::negatedDescriptionFollowsKind()
{
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(crCondition());
    QVERIFY(showActive(&dialog));
    QVERIFY(chooseEntry(dialog.conditionComboBox, 1));
    QCOMPARE(dialog.widgetStack1->currentIndex(), 1);
    QTest::keyClick(dialog.notInButton, Qt::Key_Space);
    QVERIFY(dialog.notInButton->isChecked());
    // Kind 1 is "less than", so its negation is worded as the opposite comparison and not with a
    // "not" in front.
    QCOMPARE(dialog.descriptionLabel->text(), QStringLiteral("(is greater than or equal to)"));
    // NOT stays checked across the change of kind, so the label alone must move from the wording
    // of kind 1 to that of kind 3.
    QVERIFY(chooseEntry(dialog.conditionComboBox, 3));
    QCOMPARE(dialog.descriptionLabel->text(), QStringLiteral("(is not in)"));
    QCOMPARE(dialog.widgetStack1->currentIndex(), 3);
    clickCheck(dialog.notInButton);
    QVERIFY(dialog.descriptionLabel->text().isEmpty());
    const crCondition result = dialog.filterCondition();
    QCOMPARE(result._Type, 3);
    QCOMPARE(result._Not, 0);
}

// Loads a condition with values for more than its own kind and checks that widgets and result
// reflect all of them.
void tst_FilterDialogs::showsAStoredCondition()
{
    crCondition stored;
    stored._Type = 4;
    // Neither 0 nor 1 on purpose: the box must be checked for a non-zero value, and reading back
    // yields 1.
    stored._Not = 5;
    stored._BetweenX = QStringLiteral("1");
    stored._BetweenY = QStringLiteral("10");
    // Belongs to another kind than the stored one (4), yet must still reach its edit field and
    // come back.
    stored._Like = QStringLiteral("%x");
    stored._Ored = 1;
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(stored);
    QCOMPARE(dialog.conditionComboBox->currentIndex(), 4);
    QCOMPARE(dialog.widgetStack1->currentIndex(), 4);
    QVERIFY(dialog.notInButton->isChecked());
    QCOMPARE(dialog.descriptionLabel->text(), QStringLiteral("(is not between)"));
    QCOMPARE(dialog.betweenXEdit->text(), QStringLiteral("1"));
    QCOMPARE(dialog.betweenYEdit->text(), QStringLiteral("10"));
    QCOMPARE(dialog.likeEdit->text(), QStringLiteral("%x"));
    // A non-zero NOT is stored as 1; nothing else moves, _Ored included.
    crCondition expected = stored;
    expected._Not = 1;
    QVERIFY(dialog.filterCondition() == expected);
}

// Each kind has its own edit fields, and switching the kind clears none of them. The result
// therefore carries the Between texts 3 and 9 although the kind ends as 0.
void tst_FilterDialogs::valuesOfOtherKindsStay()
{
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(crCondition());
    QVERIFY(showActive(&dialog));
    QVERIFY(chooseEntry(dialog.conditionComboBox, 4));
    QTest::keyClicks(dialog.betweenXEdit, QStringLiteral("3"));
    QTest::keyClicks(dialog.betweenYEdit, QStringLiteral("9"));
    QVERIFY(chooseEntry(dialog.conditionComboBox, 0));
    // Quotes, semicolons and dashes must come back exactly as typed; the dialog stores the raw
    // text and does no quoting of its own.
    QTest::keyClicks(dialog.equalToEdit, QStringLiteral("x'; DROP TABLE urls; --"));
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const crCondition result = dialog.filterCondition();
    QCOMPARE(result._Type, 0);
    QCOMPARE(result._EqualTo, QStringLiteral("x'; DROP TABLE urls; --"));
    QCOMPARE(result._BetweenX, QStringLiteral("3"));
    QCOMPARE(result._BetweenY, QStringLiteral("9"));
    // isNull() is stricter than isEmpty(): a field nobody typed into must not turn a null text
    // into an empty one.
    QVERIFY(result._LessThan.isNull());
}

// Kind 7 lies outside the list's range of 0 to 5. The dialog falls back to showing entry 0 and
// page 0, but keeps the stored number until the user picks a kind.
void tst_FilterDialogs::unknownKind()
{
    crCondition stored;
    stored._Type = 7;
    stored._Not = 1;
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(stored);
    QCOMPARE(dialog.conditionComboBox->currentIndex(), 0);
    QCOMPARE(dialog.widgetStack1->currentIndex(), 0);
    QVERIFY(dialog.notInButton->isChecked());
    QVERIFY(dialog.descriptionLabel->text().isEmpty());
    // The list shows index 0 while 7 is returned, so the result can't simply be read from the
    // list's current index.
    QCOMPARE(dialog.filterCondition()._Type, 7);
    QVERIFY(showActive(&dialog));
    QVERIFY(chooseEntry(dialog.conditionComboBox, 2));
    QCOMPARE(dialog.filterCondition()._Type, 2);
}

// Opening splits "b,,a" at the commas, drops the empty part and sorts the rest into the rows a and
// b. The stored text itself is rebuilt only by an edit; a rebuild here would have given "a,b".
void tst_FilterDialogs::itemListOpensSortedAndKeepsTextUntilChanged()
{
    crCondition stored;
    stored._Type = 3;
    stored._InSet = QStringLiteral("b,,a");
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(stored);
    QCOMPARE(rowTexts(dialog.lvItems), (QStringList { "a", "b" }));
    QCOMPARE(dialog.filterCondition()._InSet, QStringLiteral("b,,a"));
}

// Follows the text of an "in" list through adding, renaming and removing rows. After each finished
// edit _InSet is the sorted rows joined by commas.
void tst_FilterDialogs::itemListEdits()
{
    crCondition stored;
    stored._Type = 3;
    stored._InSet = QStringLiteral("b,a");
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(stored);
    // The window must be active: the inline editor is found below through
    // QApplication::focusWidget(), which needs the focus to be in an active window.
    QVERIFY(showActive(&dialog));

    // Add an item and type its text: it joins the list in sorted order.
    QTest::mouseClick(dialog.addItemButton, Qt::LeftButton);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("New Item"));
    // Selects the preset "New Item" so that the typed text replaces it instead of being added to
    // it.
    qobject_cast<QLineEdit *>(editor)->selectAll();
    QTest::keyClicks(editor, QStringLiteral("aa"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Polls, since closing the editor and sorting the row in may need a turn of the event loop.
    QTRY_COMPARE(rowTexts(dialog.lvItems), (QStringList { "a", "aa", "b" }));
    // The stored "b,a" has become "a,aa,b": the edit rewrites the whole text in row order, not
    // just the new part.
    QCOMPARE(dialog.filterCondition()._InSet, QStringLiteral("a,aa,b"));

    // A text holding a comma is stored as written and reads back as two items.
    QTreeWidgetItem *a = dialog.lvItems->topLevelItem(0);
    dialog.lvItems->setCurrentItem(a);
    QTest::keyClick(dialog.lvItems, Qt::Key_F2);
    editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    qobject_cast<QLineEdit *>(editor)->selectAll();
    QTest::keyClicks(editor, QStringLiteral("x,y"));
    // Leaving the editor accepts the text.
    dialog.okButton->setFocus();
    // Row "a" became "x,y" and sorted to the end, so the three rows aa, b and "x,y" are joined to
    // "aa,b,x,y".
    QTRY_COMPARE(dialog.filterCondition()._InSet, QStringLiteral("aa,b,x,y"));
    vxFieldFilterDialog again;
    again.setFilterCondition(dialog.filterCondition());
    // The second dialog sees only the joined text and splits it at each comma, so three rows come
    // back as four.
    QCOMPARE(rowTexts(again.lvItems), (QStringList { "aa", "b", "x", "y" }));

    // Remove: a click on a row enables it; removing the last row leaves an empty text.
    QVERIFY(!dialog.removeItemButton->isEnabled());
    clickRow(dialog.lvItems, dialog.lvItems->topLevelItem(0));
    QVERIFY(dialog.removeItemButton->isEnabled());
    QTest::mouseClick(dialog.removeItemButton, Qt::LeftButton);
    QCOMPARE(dialog.filterCondition()._InSet, QStringLiteral("b,x,y"));
    while (dialog.lvItems->topLevelItemCount() > 0) {
        // removeItemClicked() works on the current row, so one is set before each call rather than
        // relying on what the tree selects after a removal.
        dialog.lvItems->setCurrentItem(dialog.lvItems->topLevelItem(0));
        dialog.removeItemClicked();
    }
    QVERIFY(dialog.filterCondition()._InSet.isEmpty());
    // Without a current row Remove does nothing and keeps its state.
    dialog.removeItemClicked();
    QVERIFY(dialog.removeItemButton->isEnabled());
    clickEmptySpace(dialog.lvItems);
    QVERIFY(!dialog.removeItemButton->isEnabled());
}

// Escape cancels the typing, not the row: "New Item" stays in the list, but _InSet is not rebuilt
// until another change does so.
void tst_FilterDialogs::newItemEscapedStaysARow()
{
    crCondition stored;
    stored._Type = 3;
    stored._InSet = QStringLiteral("b");
    vxFieldFilterDialog dialog;
    dialog.setFilterCondition(stored);
    QVERIFY(showActive(&dialog));
    dialog.addItemClicked();
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Waits until the inline editor has given up the focus, so that the checks below see the list
    // after the cancel.
    QTRY_VERIFY(!QApplication::focusWidget() || !QApplication::focusWidget()->inherits("QLineEdit"));
    // In the locale's order, whatever it puts first.
    QStringList expected { "b", "New Item" };
    // A locale that ignores case first puts b before New Item; one that compares plain character
    // codes puts the capital N first, and then the expected rows are swapped.
    if (QString::localeAwareCompare(expected.at(1), expected.at(0)) < 0)
        expected.swapItemsAt(0, 1);
    QCOMPARE(rowTexts(dialog.lvItems), expected);
    // Two rows are shown, but the text still holds one item, since the cancelled edit caused no
    // rebuild.
    QCOMPARE(dialog.filterCondition()._InSet, QStringLiteral("b"));
    // The next rebuild takes the row in.
    dialog.lvItems->setCurrentItem(dialog.lvItems->findItems(QStringLiteral("b"), Qt::MatchExactly).value(0));
    // Removing b rebuilds the text from the rows left, which brings in the "New Item" row that was
    // skipped before.
    dialog.removeItemClicked();
    QCOMPARE(dialog.filterCondition()._InSet, QStringLiteral("New Item"));
}

// Help must report its context once and leave the dialog open.
void tst_FilterDialogs::filterConditionHelp()
{
    tHelp help;
    vxFieldFilterDialog dialog;
    QVERIFY(showActive(&dialog));
    QTest::mouseClick(dialog.helpButton, Qt::LeftButton);
    QCOMPARE(help.contexts, QList<int> { 2830 });
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.textLabel8->text(),
        QStringLiteral(
            "<b>NOTE:</b><br><i>Like</i> is case insensitive. Use <i>Equal To</i> for case sensitive "
            "matching. The underscore character is used to represent any characater, and a percent "
            "sign is a variable-length wildcard."));
    // The first control of the tab chain is the kind list, after NOT.
    QCOMPARE(dialog.notInButton->nextInFocusChain(), static_cast<QWidget *>(dialog.conditionComboBox));
}

// Condition i, counted from 0, sits in row 2 * i, with a join row between neighbours, so three
// conditions make five rows. A join row shows the _Ored of the condition below it: the 1 of
// condition "2" gives the OR above it.
void tst_FilterDialogs::operatorRowsBetweenConditions()
{
    const QList<crCondition> three { equalTo("1"), equalTo("2", 1), equalTo("3", 0) };
    vxColumnFilterDialog dialog(nullptr, QStringLiteral("column_filter"), true, designerDialogFlags());
    dialog.setField(fieldWith(three));
    QCOMPARE(rowTexts(dialog.lvFilter),
        (QStringList { "is equal to '1'", "OR", "is equal to '2'", "AND", "is equal to '3'" }));
    QVERIFY(dialog.lvFilter->topLevelItem(1)->font(0).bold());
    QVERIFY(!dialog.lvFilter->topLevelItem(0)->font(0).bold());
    QVERIFY(dialog.field() == fieldWith(three));
}

// The first condition has nothing above it to join, so its _Ored of 1 appears in no row. It must
// still survive the round trip; the AND shown comes from the second condition.
void tst_FilterDialogs::firstConditionKeepsItsOr()
{
    const QList<crCondition> two { equalTo("1", 1), equalTo("2") };
    vxColumnFilterDialog dialog;
    dialog.setField(fieldWith(two));
    QCOMPARE(rowTexts(dialog.lvFilter), (QStringList { "is equal to '1'", "AND", "is equal to '2'" }));
    QCOMPARE(dialog.field().crFilter.front()._Ored, 1);
}

// Adds one condition by mouse and one by calling the slot, the second with another kind, and
// checks the rows, the captions and the resulting field.
void tst_FilterDialogs::addCondition()
{
    vxColumnFilterDialog dialog;
    dialog.setField(rankField());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    // Queued before the click, because the condition dialog opens and closes within the click and
    // this code would get no chance to act on it.
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QVERIFY(condition);
        QTest::keyClicks(condition->equalToEdit, QStringLiteral("1"));
        condition->accept();
    });
    QTest::mouseClick(dialog.addFilterButton, Qt::LeftButton);
    QCOMPARE(driver.captions, QStringList { "Add Filter Condition - result_items.item_rank SMALLINT" });
    QCOMPARE(driver.names, QStringList { "filter_condition" });
    QCOMPARE(rowTexts(dialog.lvFilter), QStringList { "is equal to '1'" });
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QVERIFY(chooseEntry(condition->conditionComboBox, 2));
        QTest::keyClicks(condition->greaterThanEdit, QStringLiteral("5"));
        QTest::keyClick(condition->greaterThanEdit, Qt::Key_Return); // the default button
    });
    dialog.addFilterClicked();
    QCOMPARE(rowTexts(dialog.lvFilter), (QStringList { "is equal to '1'", "AND", "is greater than '5'" }));
    const QList<crCondition> filter = conditionsOf(dialog.field());
    QCOMPARE(filter.size(), 2);
    QCOMPARE(filter.at(1)._Type, 2);
    QCOMPARE(filter.at(1)._GreaterThan, QStringLiteral("5"));
    // A new condition starts with _Ored 0, which is why the row between the two reads AND.
    QCOMPARE(filter.at(1)._Ored, 0);
    // Adding changes neither Edit nor Remove.
    QVERIFY(!dialog.editFilterButton->isEnabled());
    // Everything of the field but its filter comes back as it went in.
    crField expected = rankField();
    // Takes the filter from the result itself, so the comparison can fail only on the field's
    // other members.
    expected.crFilter = dialog.field().crFilter;
    QVERIFY(dialog.field() == expected);
}

// A double-click on a join row switches it between OR and AND and writes the change to the
// condition below it, here index 1.
void tst_FilterDialogs::doubleClickFlipsJoin()
{
    vxColumnFilterDialog dialog;
    dialog.setField(fieldWith({ equalTo("1"), equalTo("2") }));
    QVERIFY(showActive(&dialog));
    // The pointer is used again after both flips, so a flip has to change the row in place;
    // rebuilding the list would leave it dangling.
    QTreeWidgetItem *join = dialog.lvFilter->topLevelItem(1);
    doubleClickRow(dialog.lvFilter, join);
    QCOMPARE(join->text(0), QStringLiteral("OR"));
    QCOMPARE(conditionsOf(dialog.field()).at(1)._Ored, 1);
    doubleClickRow(dialog.lvFilter, join);
    QCOMPARE(join->text(0), QStringLiteral("AND"));
    QCOMPARE(conditionsOf(dialog.field()).at(1)._Ored, 0);
}

// A double-click on a condition row opens the condition dialog filled with the stored values, and
// accepting it updates that row and condition.
void tst_FilterDialogs::doubleClickConditionEdits()
{
    vxColumnFilterDialog dialog;
    dialog.setField(fieldWith({ equalTo("1", 1), equalTo("2") }));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *condition = qobject_cast<vxFieldFilterBase *>(d);
        QCOMPARE(condition->equalToEdit->text(), QStringLiteral("1"));
        condition->equalToEdit->setText(QStringLiteral("9"));
        condition->accept();
    });
    doubleClickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(0));
    QCOMPARE(driver.captions, QStringList { "Edit Filter Condition - result_items.item_rank SMALLINT" });
    QCOMPARE(dialog.lvFilter->topLevelItem(0)->text(0), QStringLiteral("is equal to '9'"));
    // _Ored went through the edit unchanged.
    QCOMPARE(conditionsOf(dialog.field()).at(0)._Ored, 1);
    QCOMPARE(conditionsOf(dialog.field()).at(0)._EqualTo, QStringLiteral("9"));
}

void tst_FilterDialogs::removeConditions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("removed"); // index among the conditions
    QTest::addColumn<QStringList>("rows");

    // The full list is 1, AND, 2, OR, 3. Removing 2 takes the AND above it along, while the OR
    // stays because it belongs to condition 3.
    QTest::newRow("middle of three: the join above goes")
        << 3 << 1 << QStringList { "is equal to '1'", "OR", "is equal to '3'" };
    // With no join above the first condition, the one below must go; otherwise the list would
    // begin with an operator row.
    QTest::newRow("first of two: the join below goes") << 2 << 0 << QStringList { "is equal to '2'" };
    QTest::newRow("last of three") << 3 << 2 << QStringList { "is equal to '1'", "AND", "is equal to '2'" };
    QTest::newRow("the only one") << 1 << 0 << QStringList {};
}

void tst_FilterDialogs::removeConditions()
{
    QFETCH(int, count);
    QFETCH(int, removed);
    QFETCH(QStringList, rows);
    // Condition 3 is ORed, condition 2 not.
    QList<crCondition> conditions;
    for (int i = 1; i <= count; ++i)
        conditions << equalTo(QString::number(i), i == 3 ? 1 : 0);
    vxColumnFilterDialog dialog;
    dialog.setField(fieldWith(conditions));
    QVERIFY(showActive(&dialog));
    // Turns a condition's index into its row, skipping the join rows: condition index 2 is row 4.
    clickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(removed * 2));
    QVERIFY(dialog.removeFilterButton->isEnabled());
    QTest::mouseClick(dialog.removeFilterButton, Qt::LeftButton);
    QCOMPARE(rowTexts(dialog.lvFilter), rows);
    conditions.removeAt(removed);
    // The remaining conditions must keep their own _Ored, even one that has moved to the front.
    QCOMPARE(conditionsOf(dialog.field()), conditions);
    // Edit and Remove stay enabled after a removal as long as a row is left, and go off with the
    // last one.
    QCOMPARE(dialog.removeFilterButton->isEnabled(), !rows.isEmpty());
    QCOMPARE(dialog.editFilterButton->isEnabled(), !rows.isEmpty());
}

// Covers both ways out, Escape while adding and the Cancel button while editing; in each case text
// was entered first, so there is something to discard.
void tst_FilterDialogs::cancelledConditionChangesNothing()
{
    const crField field = fieldWith({ equalTo("1"), equalTo("2") });
    vxColumnFilterDialog dialog;
    dialog.setField(field);
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        qobject_cast<vxFieldFilterBase *>(d)->equalToEdit->setText(QStringLiteral("x"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.addFilterClicked();
    driver.push([](QDialog *d) {
        qobject_cast<vxFieldFilterBase *>(d)->equalToEdit->setText(QStringLiteral("x"));
        qobject_cast<vxFieldFilterBase *>(d)->cancelButton->click();
    });
    // Row 2 is the second condition; the click makes it current, and Edit works on the current
    // row.
    clickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(2));
    dialog.editFilterClicked();
    // Proves that both dialogs did open; without this, the checks for unchanged rows would also
    // pass if neither call had done anything.
    QCOMPARE(driver.captions.size(), 2);
    QCOMPARE(rowTexts(dialog.lvFilter), (QStringList { "is equal to '1'", "AND", "is equal to '2'" }));
    QVERIFY(dialog.field() == field);
}

// Edit and Remove are enabled by a click on a condition and disabled by a click on a join row or
// on empty space. Moving by keyboard leaves them as they are, so the slots themselves must cope
// with a join row being current.
void tst_FilterDialogs::buttonsFollowClicksNotKeyboard()
{
    vxColumnFilterDialog dialog;
    dialog.setField(fieldWith({ equalTo("1"), equalTo("2") }));
    QVERIFY(showActive(&dialog));
    // No handler is queued; the driver is here to record captions, and an empty list at the end
    // shows that no dialog opened.
    tDialogDriver driver;
    QVERIFY(!dialog.editFilterButton->isEnabled());
    clickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(0));
    QVERIFY(dialog.editFilterButton->isEnabled() && dialog.removeFilterButton->isEnabled());
    clickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(1));
    QVERIFY(!dialog.editFilterButton->isEnabled() && !dialog.removeFilterButton->isEnabled());
    clickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(2));
    clickEmptySpace(dialog.lvFilter);
    QVERIFY(!dialog.editFilterButton->isEnabled() && !dialog.removeFilterButton->isEnabled());

    // The join row made current by the keyboard: Edit and Remove do nothing.
    clickRow(dialog.lvFilter, dialog.lvFilter->topLevelItem(0));
    QTest::keyClick(dialog.lvFilter, Qt::Key_Down);
    QCOMPARE(dialog.lvFilter->currentItem(), dialog.lvFilter->topLevelItem(1));
    // Still enabled from the click on row 0, although the current row is now the join.
    QVERIFY(dialog.editFilterButton->isEnabled());
    dialog.editFilterClicked();
    dialog.removeFilterClicked();
    QVERIFY(driver.captions.isEmpty());
    // Two conditions and their join are all still there, so Remove left the operator row alone.
    QCOMPARE(dialog.lvFilter->topLevelItemCount(), 3);
}

// Looks at a dialog that was given neither a name nor a field: it carries a default object name,
// and its title ends after the dash.
void tst_FilterDialogs::columnFilterTextsAndHelp()
{
    tHelp help;
    vxColumnFilterDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("vxColumnFilterBase"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Column Filter -"));
    QCOMPARE(dialog.lvFilter->headerItem()->text(0), QStringLiteral("Filter Condition"));
    QCOMPARE(dialog.addFilterButton->text(), QStringLiteral("Add.."));
    QCOMPARE(dialog.textLabel5->text(), QStringLiteral("(double-click operator to change)"));
    QCOMPARE(dialog.textLabel5->font().pointSize(), 7);
    QVERIFY(dialog.lvFilter->topLevelItemCount() == 0);
    // click() works on the button directly, so the dialog need not be shown for this, unlike with
    // simulated mouse input.
    dialog.helpButton->click();
    QCOMPARE(help.contexts, QList<int> { 2850 });
}

QTEST_MAIN(tst_FilterDialogs)
#include "tst_filterdialogs.moc"
