// The emphasis rule dialog and the column emphasis dialog, with the import of
// rules from a custom report file, driven offscreen.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "crcustomreport.h"
#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "vxdesignerkeys.h"
#include "vxdesignerlook.h"
#include "vxdesignertext.h"
#include "vxemphasisdialog.h"
#include "vxemphasizedialog.h"
#include "vxfolders.h"

namespace {

// Drives both emphasis dialogs with simulated keys and clicks and reads the outcome back through
// emphasis() and emphasize(). Dialogs that open on top are handled by tDialogDriver, whose
// handlers and answers must be set before the action that opens them. The import tests first write
// small reports with writeReport() into a temporary directory, let chooseFile() pick one, and then
// compare rules, message boxes and the beep count. The remembered import folder outlives a single
// dialog and is therefore cleared before each test.
crEmphasis2 rule(const QString &value, const QString &prepend = QString(), const QString &append = QString())
{
    crEmphasis2 r;
    r._Value = value;
    r._Prepend = prepend;
    r._Append = append;
    return r;
}

// Keeps the order of the strings, which the reorder and import tests rely on. The set's own texts
// and URL flags stay at their defaults.
crEmphasize2 rules(const QStringList &values)
{
    crEmphasize2 set;
    for (const QString &value : values)
        set.push_back(rule(value));
    return set;
}

// Reduces a set to its value strings in order, so comparisons through it say nothing about the
// other fields of a rule.
QStringList valuesOf(const crEmphasize2 &set)
{
    QStringList values;
    for (const crEmphasis2 &r : set)
        values << r._Value;
    return values;
}

// The column emphasis dialog with its beep counted.
class CountingDialog : public vxEmphasizeDialog
{
public:
    using vxEmphasizeDialog::vxEmphasizeDialog;
    // Counts from construction on. The tests read it after a single import, so 1 means that this
    // import beeped once.
    int beeps = 0;

protected:
    // Takes the place of the real beep, so the import code runs unchanged and without a sound.
    void beep() override { ++beeps; }
};

crColumn column(const QString &name, const crEmphasize2 &emphasis)
{
    crColumn c;
    c._Name = name;
    // The member has the same name as its type; this assigns the column's emphasis set.
    c.crEmphasize2 = emphasis;
    return c;
}

// A handler for the open-file dialog: checks it and picks a file (or none).
tDialogDriver::Handler chooseFile(const QString &path, QString *folderShown = nullptr)
{
    // The path is captured by value because the handler runs after chooseFile() has returned. The
    // folder pointer is kept as it is, so its target must live until the dialog has been handled.
    return [path, folderShown](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        // A failed check returns from this lambda alone. The test function that opened the dialog
        // carries on after it.
        QVERIFY(files);
        QCOMPARE(files->objectName(), QStringLiteral("import_custom_report"));
        QCOMPARE(files->windowTitle(), QStringLiteral("Import Emphasis from Report File"));
        QCOMPARE(files->nameFilters(), QStringList { "Custom Report (*.cr)" });
        // Read before a file is selected, since selectFile() with an absolute path can move the
        // dialog to another directory.
        if (folderShown)
            *folderShown = files->directory().absolutePath();
        // An empty path stands for Cancel.
        if (path.isEmpty()) {
            files->reject();
            return;
        }
        files->selectFile(path);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(files, "accept");
    };
}

} // namespace

class tst_EmphasisDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and again before each data row, whereas initTestCase() runs
    // once.
    void init();

    // The rule dialog
    void newRule();
    void storedRules_data();
    void storedRules();
    void operatorChoice();
    void wholeValueOperatorTakesNoOperand();
    void ruleFieldsAndStop();
    void ruleLook();

    // The column emphasis dialog
    void buttonStates_data();
    void buttonStates();
    void addEditRemove();
    void reorderByKeyboard();
    void urlFlagsAndTexts();
    void emphasizeLook();

    // Import from a report file
    void importFromAChosenColumn();
    void importAsksEachEmphasizedColumn();
    void importColumnWithoutRules();
    void importFromAReportWithoutEmphasis();
    void importCancelled();
    void importRefusesBadFiles_data();
    void importRefusesBadFiles();

private:
    QString writeReport(const QString &name, const QList<crColumn> &columns);

    // One directory serves all tests and is removed with the test object. A report written under a
    // used name replaces the earlier one.
    QTemporaryDir _dir;
    // Kept for the whole run; the import test asks it for the documents folder it expects as the
    // starting point.
    std::unique_ptr<vxFolders> _folders;
};

void tst_EmphasisDialogs::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>();
}

void tst_EmphasisDialogs::init()
{
    // Without this, a folder stored by one import test would decide where the dialog of the next
    // one starts.
    vxDesignerKeys::emphasisImportFolder.setValue(QString());
}

// Returns an empty string if the file cannot be written. Passed on to chooseFile(), that would
// look like a cancelled dialog, not like a failed write.
QString tst_EmphasisDialogs::writeReport(const QString &name, const QList<crColumn> &columns)
{
    crCustomReport report;
    report._StandardReportID = 4;
    // The columns are stored in the given order, and the import tests expect to be asked in that
    // order.
    for (const crColumn &c : columns)
        report.crPositionSummary.crColumns.push_back(c);
    const QString path = _dir.filePath(name);
    return report.writeFile(path) ? path : QString();
}

void tst_EmphasisDialogs::newRule()
{
    vxEmphasisDialog dialog(nullptr, QStringLiteral("emphasis"), true, designerDialogFlags());
    dialog.setEmphasis(crEmphasis2());
    QCOMPARE(dialog.whenComboBox->currentIndex(), 0);
    QCOMPARE(dialog.whenComboBox->currentText(), QStringLiteral("Equal To"));
    QCOMPARE(dialog.helpLabel->text(), vxEmphasisOperator::note(0));
    for (QLineEdit *edit : { dialog.valueEdit, dialog.prependEdit, dialog.appendEdit, dialog.rowColorEdit,
             dialog.replaceWithEdit })
        QVERIFY(edit->text().isEmpty() && edit->isEnabled());
    QVERIFY(!dialog.stopProcessing->isChecked());
    // Loading a default rule and reading it back untouched must give an equal rule, so the empty
    // fields may not turn into a difference.
    QVERIFY(dialog.emphasis() == crEmphasis2());
}

void tst_EmphasisDialogs::storedRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("operand");
    // What the dialog gives back without any edit, which is not always the string that was loaded.
    QTest::addColumn<QString>("returned");

    // The value is rebuilt from code and operand, so the second spelling comes back as the token
    // of code 1.
    QTest::newRow("<> reads as not equal, stored as !=") << "<> 5" << 1 << "5"
                                                         << "!= 5";
    // The token comes back in lower case, while the operand keeps its capitals.
    QTest::newRow("keyword token in capitals") << "IN(KEYWORDS) Cars" << 12 << "Cars"
                                               << "in(keywords) Cars";
    // The prefix is gone after loading, so the returned rule is a plain equality with the name.
    QTest::newRow("search engines: an equality on the name") << "in(search engines) Google" << 0 << "Google"
                                                             << "Google";
    QTest::newRow("bare token") << "in " << 2 << ""
                                << "in ";
    // A whole-value word, unlike the keyword token above, comes back with the capitals it was
    // stored with.
    QTest::newRow("whole value") << "Zero" << 19 << ""
                                 << "Zero";
    QTest::newRow("whole value followed by text: an equality") << "addedx" << 0 << "addedx"
                                                               << "addedx";
    QTest::newRow("between") << ">= 10" << 7 << "10"
                             << ">= 10";
}

void tst_EmphasisDialogs::storedRules()
{
    QFETCH(QString, stored);
    QFETCH(int, code);
    QFETCH(QString, operand);
    QFETCH(QString, returned);
    vxEmphasisDialog dialog;
    dialog.setEmphasis(rule(stored));
    // The entry's index in the combo box is the operator code itself, so its order must follow the
    // operator table.
    QCOMPARE(dialog.whenComboBox->currentIndex(), code);
    QCOMPARE(dialog.valueEdit->text(), operand);
    QCOMPARE(dialog.helpLabel->text(), vxEmphasisOperator::note(code));
    // Whole-value operators lock the value field, because they have no operand to enter.
    QCOMPARE(dialog.valueEdit->isEnabled(), !vxEmphasisOperator::isWholeValue(code));
    QCOMPARE(dialog.emphasis()._Value, returned);
}

void tst_EmphasisDialogs::operatorChoice()
{
    vxEmphasisDialog dialog;
    dialog.setEmphasis(crEmphasis2());
    QVERIFY(showActive(&dialog));
    QTest::keyClicks(dialog.valueEdit, QStringLiteral("5"));
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("5"));
    QVERIFY(chooseEntry(dialog.whenComboBox, 1));
    // Choosing an operator leaves the value field alone and changes only the token in front: "5"
    // becomes "!= 5" and, back at code 0, "5" again.
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("!= 5"));
    QCOMPARE(dialog.helpLabel->text(), vxEmphasisOperator::note(1));
    QVERIFY(chooseEntry(dialog.whenComboBox, 0));
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("5"));
    QVERIFY(chooseEntry(dialog.whenComboBox, 10));
    // Selects the old operand so that typing replaces it; otherwise the 5 would stay in the
    // result.
    dialog.valueEdit->selectAll();
    QTest::keyClicks(dialog.valueEdit, QStringLiteral("Competitors"));
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("in(domain names) Competitors"));
}

void tst_EmphasisDialogs::wholeValueOperatorTakesNoOperand()
{
    vxEmphasisDialog dialog;
    dialog.setEmphasis(rule("> 3"));
    QVERIFY(showActive(&dialog));
    QVERIFY(chooseEntry(dialog.whenComboBox, 16));
    // The 3 still stands in the value field but does not go into the rule, which is the bare word
    // "up".
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("up"));
    QVERIFY(!dialog.valueEdit->isEnabled());
    QCOMPARE(dialog.valueEdit->text(), QStringLiteral("3"));
    QVERIFY(chooseEntry(dialog.whenComboBox, 14));
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("added"));
    // A second dialog proves that the result is read back as code 14 and not as an equality with
    // the text "added".
    vxEmphasisDialog reopened;
    reopened.setEmphasis(dialog.emphasis());
    QCOMPARE(reopened.whenComboBox->currentText(), QStringLiteral("Added"));
    // Back to an operator with an operand: the value field's text is used again.
    QVERIFY(chooseEntry(dialog.whenComboBox, 6));
    QVERIFY(dialog.valueEdit->isEnabled());
    QCOMPARE(dialog.emphasis()._Value, QStringLiteral("> 3"));
}

void tst_EmphasisDialogs::ruleFieldsAndStop()
{
    crEmphasis2 stored = rule("sw http");
    // Any nonzero flag checks the box, but the dialog returns 2, the value of Qt::Checked. A
    // stored 1 therefore comes back as 2.
    stored._StopProcessing = 1;
    vxEmphasisDialog dialog;
    dialog.setEmphasis(stored);
    QVERIFY(dialog.stopProcessing->isChecked());
    QCOMPARE(dialog.emphasis()._StopProcessing, 2);
    QVERIFY(showActive(&dialog));
    QTest::keyClicks(dialog.prependEdit, QStringLiteral("<b>"));
    QTest::keyClicks(dialog.appendEdit, QStringLiteral("</b>"));
    QTest::keyClicks(dialog.rowColorEdit, QStringLiteral("lightgreen"));
    QTest::keyClicks(dialog.replaceWithEdit, QStringLiteral("Link [[diff]]"));
    // The box was checked by the stored rule, so this click clears it and the flag becomes 0.
    clickCheck(dialog.stopProcessing);
    // Return in a line edit triggers the default button, which accepts the dialog without a click
    // on OK.
    QTest::keyClick(dialog.replaceWithEdit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    crEmphasis2 expected = rule("sw http", "<b>", "</b>");
    expected._RowColor = QStringLiteral("lightgreen");
    expected._ReplaceWith = QStringLiteral("Link [[diff]]");
    expected._StopProcessing = 0;
    // Compares the complete rule, so a field changed by accident would show up as well.
    QVERIFY(dialog.emphasis() == expected);
    clickCheck(dialog.stopProcessing);
    QCOMPARE(dialog.emphasis()._StopProcessing, 2);
}

void tst_EmphasisDialogs::ruleLook()
{
    // Created before the help button is clicked, so that it can record the requested context.
    tHelp help;
    vxEmphasisDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Emphasize Specific Value"));
    QCOMPARE(dialog.whenComboBox->count(), 21);
    QCOMPARE(dialog.whenComboBox->itemText(3), QStringLiteral("No In"));
    QCOMPARE(dialog.whenComboBox->maxVisibleItems(), 16);
    QCOMPARE(dialog.textLabel6->text(), QStringLiteral("(Example: 'lightgreen' or '#90EE90')"));
    QCOMPARE(dialog.groupBox2->title(), QStringLiteral("Then"));
    // buddy() returns a QWidget pointer and QCOMPARE needs both sides of one type, hence the cast.
    QCOMPARE(dialog.textLabel1->buddy(), static_cast<QWidget *>(dialog.whenComboBox));
    QCOMPARE(dialog.textLabel4->buddy(), static_cast<QWidget *>(dialog.rowColorEdit));
    QVERIFY(dialog.rowColorEdit->minimumWidth() >= 120);
    // No rule has been loaded here, so the note of code 0 is in place from construction.
    QCOMPARE(dialog.helpLabel->text(),
        QStringLiteral(
            "<b>NOTE:</b> Enter a value that the column data must equal to apply the Then section."));
    QVERIFY(dialog.okButton->isDefault());
    dialog.helpButton->click();
    QCOMPARE(help.contexts, QList<int> { 2900 });
}

void tst_EmphasisDialogs::buttonStates_data()
{
    QTest::addColumn<int>("count");
    // The three flags describe the state right after loading, when the first rule is current. Up
    // is therefore off in every row, and Down is on only if another rule follows.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");

    QTest::newRow("no rules") << 0 << false << false << false;
    QTest::newRow("one rule") << 1 << true << false << false;
    QTest::newRow("three rules") << 3 << true << false << true;
}

void tst_EmphasisDialogs::buttonStates()
{
    QFETCH(int, count);
    QFETCH(bool, edit);
    QFETCH(bool, up);
    QFETCH(bool, down);
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << QString::number(i);
    vxEmphasizeDialog dialog;
    dialog.setEmphasize(rules(values));
    QCOMPARE(dialog.editButton->isEnabled(), edit);
    QCOMPARE(dialog.removeButton->isEnabled(), edit);
    QCOMPARE(dialog.upButton->isEnabled(), up);
    QCOMPARE(dialog.downButton->isEnabled(), down);
    if (count > 0) {
        // Loading makes the first rule both current and selected; the button states depend on
        // this.
        QCOMPARE(dialog.lvEmphasize->currentItem(), dialog.lvEmphasize->topLevelItem(0));
        QVERIFY(dialog.lvEmphasize->topLevelItem(0)->isSelected());
        QCOMPARE(dialog.lvEmphasize->topLevelItem(0)->text(0),
            QStringLiteral("When value 'Equal To 1' then 'Original Value' "));
        QVERIFY(showActive(&dialog));
        // On the last row Down is off, and Up is on unless that row is also the first. With one
        // rule both stay off.
        clickRow(dialog.lvEmphasize, dialog.lvEmphasize->topLevelItem(count - 1));
        QCOMPARE(dialog.upButton->isEnabled(), count > 1);
        QVERIFY(!dialog.downButton->isEnabled());
        // A click below the rows leaves no rule to act on, so all four buttons go off.
        clickEmptySpace(dialog.lvEmphasize);
        for (QToolButton *button :
            { dialog.editButton, dialog.removeButton, dialog.upButton, dialog.downButton })
            QVERIFY(!button->isEnabled());
    }
}

void tst_EmphasisDialogs::addEditRemove()
{
    vxEmphasizeDialog dialog(nullptr, QStringLiteral("emphasize"), true, designerDialogFlags());
    dialog.setEmphasize(rules({ "a" }));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    // The handler runs while the rule dialog is open on top, and the checks after the click rely
    // on it having closed that dialog.
    driver.push([](QDialog *d) {
        auto *ruleDialog = qobject_cast<vxEmphasisBase *>(d);
        QVERIFY(ruleDialog);
        // Add must start from an empty rule, not from a copy of the current one.
        QVERIFY(ruleDialog->emphasis() == crEmphasis2());
        // Index 6 is the operator with the token "> ", so typing 10 gives "> 10".
        QVERIFY(chooseEntry(ruleDialog->whenComboBox, 6));
        QTest::keyClicks(ruleDialog->valueEdit, QStringLiteral("10"));
        ruleDialog->accept();
    });
    QTest::mouseClick(dialog.addButton, Qt::LeftButton);
    QCOMPARE(driver.names, QStringList { "emphasis" });
    QCOMPARE(driver.captions, QStringList { "Emphasize Specific Value" });
    QCOMPARE(valuesOf(dialog.emphasize()), (QStringList { "a", "> 10" }));
    // The new rule is not current: the buttons keep the first rule's state.
    QCOMPARE(dialog.lvEmphasize->currentItem(), dialog.lvEmphasize->topLevelItem(0));
    QVERIFY(!dialog.upButton->isEnabled());

    // A double click opens the rule; Cancel there changes nothing.
    driver.push([](QDialog *d) {
        auto *ruleDialog = qobject_cast<vxEmphasisBase *>(d);
        QCOMPARE(ruleDialog->valueEdit->text(), QStringLiteral("10"));
        ruleDialog->valueEdit->setText(QStringLiteral("99"));
        ruleDialog->reject();
    });
    doubleClickRow(dialog.lvEmphasize, dialog.lvEmphasize->topLevelItem(1));
    QCOMPARE(dialog.lvEmphasize->topLevelItem(1)->text(0),
        QStringLiteral("When value 'Greater Than 10' then 'Original Value' "));
    QCOMPARE(valuesOf(dialog.emphasize()), (QStringList { "a", "> 10" }));
    driver.push([](QDialog *d) {
        qobject_cast<vxEmphasisBase *>(d)->replaceWithEdit->setText(QStringLiteral("Big"));
        d->accept();
    });
    // Edits the current rule, which is row 1 since the double click.
    dialog.editClicked();
    QCOMPARE(dialog.lvEmphasize->topLevelItem(1)->text(0),
        QStringLiteral("When value 'Greater Than 10' then 'Big' "));
    QCOMPARE(dialog.emphasize().back()._ReplaceWith, QStringLiteral("Big"));

    // Removing "a" leaves the edited rule in row 0. That row is then made current explicitly, so
    // the second removal has a definite target and empties the set.
    clickRow(dialog.lvEmphasize, dialog.lvEmphasize->topLevelItem(0));
    QTest::mouseClick(dialog.removeButton, Qt::LeftButton);
    dialog.lvEmphasize->setCurrentItem(dialog.lvEmphasize->topLevelItem(0));
    dialog.removeClicked();
    QVERIFY(dialog.emphasize().empty());
    QVERIFY(!dialog.editButton->isEnabled() && !dialog.removeButton->isEnabled());
    // Edit and Remove without a rule do nothing.
    dialog.editClicked();
    dialog.removeClicked();
    // Three dialogs were opened: by Add, by the double click and by the edit. The last
    // editClicked() on an empty list opened none.
    QCOMPARE(driver.captions.size(), 3);
}

void tst_EmphasisDialogs::reorderByKeyboard()
{
    vxEmphasizeDialog dialog;
    dialog.setEmphasize(rules({ "1", "2", "3" }));
    QVERIFY(showActive(&dialog));
    // Makes the rule "2" current, the one that is then moved through the list.
    clickRow(dialog.lvEmphasize, dialog.lvEmphasize->topLevelItem(1));
    // The shortcut clicks the button a moment later, as a click would look.
    QTest::keyClick(dialog.lvEmphasize, Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(valuesOf(dialog.emphasize()), (QStringList { "2", "1", "3" }));
    // The moved rule stays current at its new position, so it can be moved again without another
    // click.
    QCOMPARE(dialog.lvEmphasize->currentItem()->text(0),
        QStringLiteral("When value 'Equal To 2' then 'Original Value' "));
    QVERIFY(!dialog.upButton->isEnabled() && dialog.downButton->isEnabled());
    // Up on the first rule does nothing.
    dialog.upButton_clicked();
    QCOMPARE(valuesOf(dialog.emphasize()), (QStringList { "2", "1", "3" }));
    // Two clicks carry the same rule down twice: 2, 1, 3 becomes 1, 2, 3 and then 1, 3, 2.
    QTest::mouseClick(dialog.downButton, Qt::LeftButton);
    QTest::mouseClick(dialog.downButton, Qt::LeftButton);
    QCOMPARE(valuesOf(dialog.emphasize()), (QStringList { "1", "3", "2" }));
    QVERIFY(!dialog.downButton->isEnabled());
}

void tst_EmphasisDialogs::urlFlagsAndTexts()
{
    crEmphasize2 stored = rules({ "x" });
    // Any nonzero flag checks its box, and 2 is used to show that the dialog gives back 1. The
    // stop flag of a rule works differently and comes back as 2.
    stored._ShowHost = 2;
    stored._ShowQuery = 1;
    stored._Prepend = QStringLiteral("<i>");
    vxEmphasizeDialog dialog;
    dialog.setEmphasize(stored);
    QVERIFY(dialog.showHostCheckBox->isChecked() && dialog.showQueryCheckBox->isChecked());
    QVERIFY(!dialog.showPathCheckBox->isChecked());
    QCOMPARE(dialog.prependEdit->text(), QStringLiteral("<i>"));
    QCOMPARE(dialog.emphasize()._ShowHost, 1);
    QVERIFY(showActive(&dialog));
    clickCheck(dialog.showPathCheckBox);
    QCOMPARE(dialog.emphasize()._ShowPath, 1);
    clickCheck(dialog.showPathCheckBox);
    QCOMPARE(dialog.emphasize()._ShowPath, 0);
    // Uses the check box's mnemonic; the new state is waited for instead of being read at once.
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(dialog.showFileNameCheckBox->isChecked());
    QTest::keyClicks(dialog.appendEdit, QStringLiteral("</i>"));
    // Changing the rules keeps the set's own fields.
    clickRow(dialog.lvEmphasize, dialog.lvEmphasize->topLevelItem(0));
    dialog.removeClicked();
    crEmphasize2 expected;
    expected._ShowHost = 1;
    expected._ShowQuery = 1;
    expected._ShowFileName = 1;
    // The path box was switched on and off again, so its flag is expected as an explicit 0.
    expected._ShowPath = 0;
    expected._Prepend = QStringLiteral("<i>");
    expected._Append = QStringLiteral("</i>");
    QVERIFY(dialog.emphasize() == expected);
}

void tst_EmphasisDialogs::emphasizeLook()
{
    tHelp help;
    vxEmphasizeDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Emphasis"));
    QCOMPARE(dialog.groupBox1->title(), QStringLiteral("Emphasize All Values"));
    QCOMPARE(dialog.urlOperatorsGroupBox->title(), QStringLiteral("Limit URL Display To"));
    QCOMPARE(dialog.showPathCheckBox->text(), QStringLiteral("Path"));
    QCOMPARE(dialog.lvEmphasize->headerItem()->text(0), QStringLiteral("Emphasize Specific Values"));
    QCOMPARE(dialog.importButton->text(), QStringLiteral("Import from Report File..."));
    QCOMPARE(dialog.upButton->toolTip(), QStringLiteral("Move selected column up (Ctrl+Up)"));
    // Either there is no text or the style hides it, so the button shows its icon alone.
    QVERIFY(
        dialog.upButton->text().isEmpty() || dialog.upButton->toolButtonStyle() == Qt::ToolButtonIconOnly);
    dialog.helpButton->click();
    QCOMPARE(help.contexts, QList<int> { 2890 });
}

void tst_EmphasisDialogs::importFromAChosenColumn()
{
    crEmphasize2 source = rules({ "in(keywords) Cars", "> 5" });
    // The set's own texts must stay behind, since an import takes over only the rules.
    source._Prepend = QStringLiteral("not imported");
    // The first column has no emphasis and must be passed over without a question. The second has
    // markup in its name, and the third must never be reached.
    const QString path = writeReport(QStringLiteral("two.cr"),
        { column(QStringLiteral("Plain"), crEmphasize2()), column(QStringLiteral("<b>Rank</b> & Co"), source),
            column(QStringLiteral("Later"), rules({ "z" })) });
    QVERIFY(!path.isEmpty());
    CountingDialog dialog;
    dialog.setEmphasize(rules({ "mine" }));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    QString folderShown;
    driver.push(chooseFile(path, &folderShown));
    // An answer is the index of a button, so 0 is Yes and 1 is No.
    driver.answers = { 0 };
    QTest::mouseClick(dialog.importButton, Qt::LeftButton);
    // The remembered folder was cleared in init(), so the dialog starts in the documents folder.
    QCOMPARE(folderShown, QDir(_folders->path(QStringLiteral("documents"))).absolutePath());
    // One question is enough: after Yes on the second column the import stops, although the third
    // has a rule too.
    QCOMPARE(driver.boxes.size(), 1);
    const vxMessageRequest question = driver.boxes.at(0);
    QCOMPARE(question.caption, QStringLiteral("Import Emphasis"));
    // The tags inside the column name are removed and its ampersand is escaped, so the name cannot
    // disturb the rich text of the question.
    QCOMPARE(question.text,
        QStringLiteral("<qt>Column: <b>Rank &amp; Co</b><br><br><nobr>Import the emphasize rules from this "
                       "column?<nobr></qt>"));
    QCOMPARE(question.buttons, (QStringList { "&Yes", "&No" }));
    QCOMPARE(question.defaultButton, 0);
    QCOMPARE(question.escapeButton, 1);
    QCOMPARE(dialog.beeps, 1);
    // Imported rules are appended behind the existing ones and replace nothing.
    QCOMPARE(valuesOf(dialog.emphasize()), (QStringList { "mine", "in(keywords) Cars", "> 5" }));
    QCOMPARE(rowTexts(dialog.lvEmphasize).size(), 3);
    QVERIFY(dialog.emphasize()._Prepend.isNull());
    // The folder of the chosen file is stored, not the file itself.
    QCOMPARE(vxDesignerKeys::emphasisImportFolder.value(), QFileInfo(path).absolutePath());

    // The next import starts in the remembered folder.
    driver.push(chooseFile(QString(), &folderShown));
    dialog.importClicked();
    QCOMPARE(folderShown, QFileInfo(path).absolutePath());
}

void tst_EmphasisDialogs::importAsksEachEmphasizedColumn()
{
    const QString path = writeReport(QStringLiteral("no.cr"),
        { column(QStringLiteral("One"), rules({ "1" })), column(QStringLiteral("Two"), rules({ "2" })) });
    CountingDialog dialog;
    dialog.setEmphasize(crEmphasize2());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push(chooseFile(path));
    // No to the first column leads on to the second, and No to that one ends the import without
    // rules.
    driver.answers = { 1, 1 };
    dialog.importClicked();
    QCOMPARE(driver.boxes.size(), 2);
    QVERIFY(driver.boxes.at(1).text.contains(QLatin1String("<b>Two</b>")));
    // The beep belongs to the import and not to each question: two boxes, one beep.
    QCOMPARE(dialog.beeps, 1);
    QVERIFY(dialog.emphasize().empty());
}

void tst_EmphasisDialogs::importColumnWithoutRules()
{
    crEmphasize2 textsOnly;
    // A set with a text but no rules still counts as emphasis, so the column is not skipped like
    // one with a default set.
    textsOnly._Append = QStringLiteral("!");
    const QString path
        = writeReport(QStringLiteral("texts.cr"), { column(QStringLiteral("Texts"), textsOnly) });
    CountingDialog dialog;
    dialog.setEmphasize(crEmphasize2());
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push(chooseFile(path));
    dialog.importClicked();
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.at(0).caption, QStringLiteral("Import Emphasis"));
    QCOMPARE(dialog.beeps, 1);
    // Nothing at all was taken over, neither a rule nor the appended text.
    QVERIFY(dialog.emphasize().isDefault());
}

void tst_EmphasisDialogs::importFromAReportWithoutEmphasis()
{
    const QString path
        = writeReport(QStringLiteral("plain.cr"), { column(QStringLiteral("Plain"), crEmphasize2()) });
    CountingDialog dialog;
    dialog.setEmphasize(rules({ "kept" }));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push(chooseFile(path));
    dialog.importClicked();
    // Finding no emphasis also beeps, unlike the refused files further below.
    QCOMPARE(dialog.beeps, 1);
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.at(0).icon, QMessageBox::Information);
    QCOMPARE(driver.boxes.at(0).text,
        QStringLiteral("<nobr>No columns contained emphasis in this report: %1<nobr>").arg(path));
    QCOMPARE(driver.boxes.at(0).buttons, QStringList { "OK" });
    QCOMPARE(valuesOf(dialog.emphasize()), QStringList { "kept" });
}

void tst_EmphasisDialogs::importCancelled()
{
    // Set to a known folder first, so the check after Cancel can tell an unchanged value from an
    // overwritten one.
    vxDesignerKeys::emphasisImportFolder.setValue(_dir.path());
    CountingDialog dialog;
    dialog.setEmphasize(rules({ "kept" }));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push(chooseFile(QString()));
    dialog.importClicked();
    QCOMPARE(driver.names, QStringList { "import_custom_report" });
    QCOMPARE(vxDesignerKeys::emphasisImportFolder.value(), _dir.path());
    QCOMPARE(dialog.beeps, 0);
    QVERIFY(driver.boxes.isEmpty());
    QCOMPARE(valuesOf(dialog.emphasize()), QStringList { "kept" });
}

void tst_EmphasisDialogs::importRefusesBadFiles_data()
{
    // Chooses how the file is spoiled and also serves as its name, so each row works on a file of
    // its own.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("damaged") << "damaged"
                             << "The file is damaged or is no custom report: ";
    QTest::newRow("truncated") << "truncated"
                               << "The file is damaged or is no custom report: ";
    QTest::newRow("declares an oversized text") << "bomb"
                                                << "The file is damaged or is no custom report: ";
    QTest::newRow("larger than any custom report") << "large"
                                                   << "The file is too large to be a custom report: ";
    QTest::newRow("not readable") << "unreadable"
                                  << "The file could not be opened: ";
}

void tst_EmphasisDialogs::importRefusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // Every row starts from the bytes of a valid report, so the refusal comes from the one change
    // made to it.
    const QString good
        = writeReport(QStringLiteral("good.cr"), { column(QStringLiteral("One"), rules({ "1" })) });
    QFile goodFile(good);
    QVERIFY(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    const QString path = _dir.filePath(kind + QStringLiteral(".cr"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (kind == QLatin1String("damaged")) {
        QByteArray damaged = bytes;
        // Changes bytes 6, 9, 12 and so on. An XOR with a nonzero value alters every byte it
        // touches, and the first six stay as written.
        for (int i = 6; i < damaged.size(); i += 3)
            damaged[i] = char(damaged[i] ^ 0x5a);
        file.write(damaged);
    } else if (kind == QLatin1String("truncated")) {
        file.write(bytes.left(bytes.size() / 2));
    } else if (kind == QLatin1String("bomb")) {
        QByteArray bomb = bytes;
        // The remaining bytes are left alone, so the declared length is far beyond what the small
        // file holds.
        bomb[0] = char(0x7f); // declares about 2 GiB of text
        file.write(bomb);
    } else if (kind == QLatin1String("large")) {
        file.write(bytes);
        // The content before the added space is a valid report and the size is one byte over the
        // limit, so the size alone can be the reason for the refusal.
        QVERIFY(file.resize(crCustomReport::maxFileSize + 1)); // sparse
    } else {
        file.write(bytes);
    }
    // Closing writes out the buffered bytes before the import opens the file by its path.
    file.close();
    if (kind == QLatin1String("unreadable")) {
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        // For root the permission bits do not prevent reading. In that case this row is skipped,
        // because its precondition cannot be set up.
        if (file.open(QIODevice::ReadOnly))
            QSKIP("The file stays readable (running as root)");
    }

    CountingDialog dialog;
    dialog.setEmphasize(rules({ "kept" }));
    QVERIFY(showActive(&dialog));
    tDialogDriver driver;
    driver.push(chooseFile(path));
    // The expected message has to be registered before the import, and a test also fails if a
    // registered message never arrives. The other two kinds are therefore left out.
    if (kind == QLatin1String("damaged") || kind == QLatin1String("truncated")
        || kind == QLatin1String("bomb"))
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("Failed importing report file: %1").arg(path)));
    dialog.importClicked();
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.at(0).caption, QStringLiteral("Import Emphasis"));
    QCOMPARE(driver.boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(driver.boxes.at(0).text, QStringLiteral("<nobr>") + message + path + QStringLiteral("<nobr>"));
    // A refused file must leave both the rule set and the visible list as they were.
    QCOMPARE(valuesOf(dialog.emphasize()), QStringList { "kept" });
    QCOMPARE(dialog.lvEmphasize->topLevelItemCount(), 1);
    QCOMPARE(dialog.beeps, 0);
}

QTEST_MAIN(tst_EmphasisDialogs)
#include "tst_emphasisdialogs.moc"
