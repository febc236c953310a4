// The Report page of the custom report dialog and the editor dialogs it
// opens, driven offscreen: what each dialog shows of the report settings and
// what it writes back (only after OK).

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "tdesignerdriver.h"
#include "tdesignerhelpers.h"
#include "vxcsvdialog.h"
#include "vxdesignerlook.h"
#include "vxemaildialog.h"
#include "vxlayouteditordialog.h"
#include "vxlegendeditordialog.h"
#include "vxlegenditemdialog.h"
#include "vxnoteseditordialog.h"
#include "vxreporttab.h"
#include "vxsqldialog.h"
#include "vxtexteditordialog.h"
#include "vxtokenmenu.h"
#include "vxxmldialog.h"

namespace {

// Builds one legend row. The tests compare _Prompt and _Content separately, so both are set from
// distinct texts.
crLegendItem line(const QString &prompt, const QString &content)
{
    crLegendItem item;
    item._Prompt = prompt;
    item._Content = content;
    return item;
}

// Settings as a report builder's defaults start them.
crReportSettings defaultSettings()
{
    crReportSettings s;
    s._Name = QStringLiteral("Position Summary");
    s._Title = QStringLiteral("Position Summary");
    s._SubTitle = QStringLiteral("by keyword");
    // The font is kept as ten comma-separated fields, the form that fontText() checks for an exact
    // round trip.
    s._Font = QStringLiteral("Verdana,8,-1,5,50,0,0,0,0,0");
    // headerAndFooter() compares the dialog's text with this exact markup, so a change here needs
    // the same change there.
    s._Header = QStringLiteral("<p><font size=+3><b>[[title]]</b></font><br>[[sub_title]]</p>");
    s._Footer = QStringLiteral("<hr>footer");
    // One row only. customSettings() appends a second one after it, so tests that start from the
    // defaults and tests that start from the custom settings see legends of different length.
    s.crLegend.push_back(line(QStringLiteral("Project:"), QStringLiteral("<b>[[project]]</b>")));
    s.crLayout.crMargins._Top = s.crLayout.crMargins._Left = s.crLayout.crMargins._Right
        = s.crLayout.crMargins._Bottom = 0.5f;
    s.crExporting.crCsv._ShowHeader = 1;
    s.crExporting.crCsv._Sep = QStringLiteral(",");
    // The doubled backslashes make this the four visible characters \r\n, not a carriage return
    // and a line feed. The CSV dialog shows and edits the setting in that written form.
    s.crExporting.crCsv._RowSep = QStringLiteral("\\r\\n");
    s.crExporting.crXml._UseHeaders = 1;
    s.crExporting.crSql._DropTable = 1;
    s.crExporting.crSql._CreateTable = 1;
    s.crEmail._SentFrom = QStringLiteral("[[contact]] <[[email]]>");
    s.crEmail._Subject = QStringLiteral("Attached is your [[title]] Report");
    s.crEmail._Filename = QStringLiteral("[[project_name]]_[[clean_report_name]]_[[yyyy]][[MM]][[dd]]");
    return s;
}

// A report's own settings, different from the defaults in every field.
crReportSettings customSettings()
{
    // Starting from the defaults means that what is not assigned below keeps its default value.
    // emailDialog() relies on this for the sender, the subject and the file name.
    crReportSettings s = defaultSettings();
    s._Name = QStringLiteral("Weekly");
    s._Title = QStringLiteral("Weekly positions");
    s._SubTitle = QStringLiteral("Top 10");
    s._LimitResults = 25;
    s._Troubleshooting = 1;
    s._Font = QStringLiteral("Courier,10,-1,5,75,0,0,0,0,0");
    s._Header = QStringLiteral("<h1>[[title]]</h1>");
    s._Footer = QStringLiteral("<p>end</p>");
    s.crNotes._Text = QStringLiteral("Read me");
    s.crNotes._Position = 3;
    // Added behind the default "Project:" row, which gives two rows. The cancel test takes the row
    // at index 1, and legendAddEditRemove() needs both a first row to edit and a second one to
    // remove.
    s.crLegend.push_back(line(QStringLiteral("Run:"), QStringLiteral("[[datetime]]")));
    s.crLayout._Orientation = 1;
    s.crLayout._Units = 1;
    // Only the top margin changes; the other three stay at 0.5.
    s.crLayout.crMargins._Top = 2.54f;
    s.crExporting.crCsv._Sep = QStringLiteral(";");
    s.crExporting.crCsv._ShowHeader = 0;
    s.crExporting.crXml._UseHeaders = 0;
    s.crExporting.crSql._ExtendedInsert = 1;
    s.crEmail._SentTo = QStringLiteral("a@example.com, b@example.com");
    s.crEmail._CarbonCopy = QStringLiteral("c@example.com");
    // The email dialog has no field for the blind copy, so this value is the probe for data that
    // must survive editing unseen.
    s.crEmail._BlindCarbonCopy = QStringLiteral("hidden@example.com");
    s.crEmail._MessageBody = QStringLiteral("Hello\n<b>there</b>");
    return s;
}

// Sends a real mouse click rather than calling a slot, so a disabled button does not react. When
// the click opens a dialog, the call comes back after that dialog has closed, and the tests read
// the settings on the next line for that reason.
void pressButton(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the handlers typed access to the controls of the dialog that opened. A dialog of another
// class yields null, and the warning with its object name tells which one appeared instead.
template <class Dialog> Dialog *as(QDialog *d)
{
    auto *dialog = qobject_cast<Dialog *>(d);
    if (!dialog)
        qWarning("unexpected dialog %s", qPrintable(d->objectName()));
    return dialog;
}

// Types over the whole text with key events, so the edit reacts as it does to a user. Typing
// replaces the selection, but an empty text would send no key at all and leave the old text in
// place; Delete covers that case.
void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// The id is the position in the token menu, in the order that tokenMenu() checks: 0 is
// [[project]], 1 is [[date]], 9 is [[first_date]] and 11 is [[query]]. A position past the end
// gives null.
QAction *tokenAction(QToolButton *button, int id)
{
    const QList<QAction *> actions = button->menu()->actions();
    return id < actions.size() ? actions.at(id) : nullptr;
}

} // namespace

// Qt Test runs the private slots as test functions; a slot ending in _data fills the table for its
// namesake and is not run as a test itself. The page tests share one pattern: load settings into
// the page, queue a handler on the driver for each dialog to come, press the page's button, then
// compare customSettings(). The handler must be queued before the press, because the dialog is
// already closed when the press returns.
class tst_ReportPage : public QObject
{
    Q_OBJECT

private slots:
    void pageShowsTheSettings();
    void typingChangesOnlyTheWorkingCopy();
    void restoreDefaultsResetsSubDialogFields();

    void subDialogsCancelChangeNothing_data();
    void subDialogsCancelChangeNothing();
    void captionsAndNames();

    void notesDialog();
    void tokenMenu();
    void headerAndFooter();
    void csvDialog();
    void xmlAndSqlDialogs();
    void layoutMarginTexts_data();
    void layoutMarginTexts();
    void layoutDialog();
    void layoutOutOfRangeCodes();
    void emailDialog();
    void fontDialog();
    void fontText_data();
    void fontText();

    void legendEnableRule();
    void legendAddEditRemove();
    void legendItemTokensGoToContent();
    void helpContexts_data();
    void helpContexts();
};

void tst_ReportPage::pageShowsTheSettings()
{
    vxReportTab page(nullptr, QStringLiteral("report_tab"));
    QCOMPARE(page.windowTitle(), QStringLiteral("Report"));
    // The largest 32-bit signed int, so the spin box sets no limit below what an int field can
    // hold.
    QCOMPARE(page.limitResults->maximum(), 2147483647);
    QCOMPARE(page.limitResults->minimum(), 0);
    page.setCustomSettings(customSettings(), defaultSettings());
    QCOMPARE(page.nameEdit->text(), QStringLiteral("Weekly"));
    QCOMPARE(page.titleEdit->text(), QStringLiteral("Weekly positions"));
    QCOMPARE(page.subTitleEdit->text(), QStringLiteral("Top 10"));
    QCOMPARE(page.limitResults->value(), 25);
    // Showing writes back the same values, and nothing else changes.
    QCOMPARE(page.customSettings().toString(), customSettings().toString());
}

void tst_ReportPage::typingChangesOnlyTheWorkingCopy()
{
    vxReportTab page;
    // A named copy, kept so that the test can show at the end that editing in the page does not
    // reach the caller's object.
    crReportSettings settings = customSettings();
    page.setCustomSettings(settings, defaultSettings());
    // Focus and key events need a window that is shown and active, so this comes before any
    // typing.
    QVERIFY(showActive(&page));
    replaceText(page.nameEdit, QStringLiteral("Mon"));
    // Read straight after the keys, with no Enter and no change of focus: the edit must reach the
    // working copy while the user is still typing.
    QCOMPARE(page.customSettings()._Name, QStringLiteral("Mon"));
    // The cursor stands behind "Mon" after the replacement, so these keys append and give "Month".
    QTest::keyClicks(page.nameEdit, QStringLiteral("th"));
    QCOMPARE(page.customSettings()._Name, QStringLiteral("Month"));
    replaceText(page.titleEdit, QStringLiteral("T"));
    replaceText(page.subTitleEdit, QString());
    page.limitResults->setFocus();
    page.limitResults->selectAll();
    QTest::keyClicks(page.limitResults, QStringLiteral("2147483647"));
    // The box already holds its maximum. One more digit would make 21474836479, which is out of
    // range, so the key is refused and the value stays 2147483647.
    QTest::keyClick(page.limitResults, Qt::Key_9);
    const crReportSettings edited = page.customSettings();
    QCOMPARE(edited._Title, QStringLiteral("T"));
    QCOMPARE(edited._SubTitle, QString());
    QCOMPARE(edited._LimitResults, 2147483647);
    QCOMPARE(settings._Name, QStringLiteral("Weekly")); // the caller's copy
    // Fields the page has no control for pass through.
    QCOMPARE(edited._Troubleshooting, 1);
    QCOMPARE(edited.crEmail._BlindCarbonCopy, QStringLiteral("hidden@example.com"));
}

void tst_ReportPage::restoreDefaultsResetsSubDialogFields()
{
    vxReportTab page;
    page.setCustomSettings(customSettings(), defaultSettings());
    tDialogDriver driver;
    // Changes a field that only a dialog can edit, so the reset below has something to undo beyond
    // the page's own controls.
    driver.push([](QDialog *d) {
        auto *dialog = as<vxNotesBase>(d);
        dialog->textEdit->setPlainText(QStringLiteral("changed"));
        dialog->accept();
    });
    pressButton(page.notesButton);
    QCOMPARE(page.customSettings().crNotes._Text, QStringLiteral("changed"));
    page.restoreDefaults();
    // The text form compares the whole of the settings at once, including fields without a control
    // on the page.
    QCOMPARE(page.customSettings().toString(), defaultSettings().toString());
    QCOMPARE(page.nameEdit->text(), QStringLiteral("Position Summary"));
    // defaultSettings() does not assign a limit, so this is the field's initial 0, replacing the
    // custom 25.
    QCOMPARE(page.limitResults->value(), 0);
}

// Indexes both the names array in the data function and the buttons array in the test, and Legend
// and Email are the loop's bounds. A new entry must be put at the same place in both arrays.
enum SubDialog
{
    Legend,
    Layout,
    Notes,
    Header,
    Footer,
    Csv,
    Xml,
    Sql,
    Email
};

void tst_ReportPage::subDialogsCancelChangeNothing_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("escape");
    const char *names[] = { "legend", "layout", "notes", "header", "footer", "csv", "xml", "sql", "email" };
    // Nine dialogs with two ways to leave each make 18 rows. The column names given above must
    // match the QFETCH names in the test.
    for (int which = Legend; which <= Email; ++which) {
        QTest::addRow("%s cancel", names[which]) << which << false;
        QTest::addRow("%s escape", names[which]) << which << true;
    }
}

// Every control changed, then Cancel or Escape: the settings stay as they were.
void tst_ReportPage::subDialogsCancelChangeNothing()
{
    QFETCH(int, which);
    QFETCH(bool, escape);
    vxReportTab page;
    page.setCustomSettings(customSettings(), defaultSettings());
    // Same order as SubDialog, because the row's number picks the button.
    QPushButton *buttons[] = { page.legendButton, page.layoutButton, page.notesButton, page.headerButton,
        page.footerButton, page.csvButton, page.xmlButton, page.sqlButton, page.emailButton };
    tDialogDriver driver;
    // One handler serves all nine dialogs. It finds controls by type, so loops for types that a
    // dialog lacks do nothing, and a control of these types added later is covered without a
    // change here.
    driver.push([escape](QDialog *d) {
        for (QLineEdit *edit : d->findChildren<QLineEdit *>())
            edit->setText(QStringLiteral("x"));
        for (QTextEdit *edit : d->findChildren<QTextEdit *>())
            edit->setPlainText(QStringLiteral("x"));
        for (QAbstractButton *box : d->findChildren<QCheckBox *>())
            box->setChecked(!box->isChecked());
        // Where the buttons exclude each other, the last one checked stays on.
        for (QRadioButton *radio : d->findChildren<QRadioButton *>())
            radio->setChecked(true);
        for (QComboBox *combo : d->findChildren<QComboBox *>())
            combo->setCurrentIndex(combo->count() - 1);
        if (auto *legend = qobject_cast<vxLegendBase *>(d)) {
            // Row 1 is "Run:". Moving it up and then removing it tests that neither reordering nor
            // deleting rows reaches the settings before OK.
            legend->lvLegend->setCurrentItem(legend->lvLegend->topLevelItem(1));
            legend->upClicked();
            legend->removeClicked();
        }
        // Escape goes to the dialog itself, while Cancel is a click on the button found by its
        // object name. Both paths must discard the edits.
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            pressButton(d->findChild<QPushButton *>(QStringLiteral("cancelButton")));
    });
    pressButton(buttons[which]);
    QVERIFY(driver.allUsed());
    // Exactly one dialog opened, so the press did not bring up a second dialog or a question about
    // unsaved changes.
    QCOMPARE(driver.captions.size(), 1);
    QCOMPARE(page.customSettings().toString(), customSettings().toString());
}

void tst_ReportPage::captionsAndNames()
{
    vxReportTab page;
    page.setCustomSettings(customSettings(), defaultSettings());
    tDialogDriver driver;
    // Filled by the handlers and checked after the loop, when all nine dialogs have closed.
    QList<Qt::WindowFlags> flags;
    for (QPushButton *button : { page.layoutButton, page.legendButton, page.notesButton, page.headerButton,
             page.footerButton, page.csvButton, page.xmlButton, page.sqlButton, page.emailButton }) {
        // Queued and used within the same pass, so the driver's names and captions follow the
        // order of this button list. The list starts with layout, unlike SubDialog.
        driver.push([&flags](QDialog *d) {
            flags << d->windowFlags();
            QVERIFY(d->isModal());
            // family() returns the requested name, so this holds even on a machine where the font
            // is not installed.
            QCOMPARE(d->font().family(), QStringLiteral("Verdana"));
            QVERIFY(d->findChild<QFrame *>(QStringLiteral("backgroundFrame")));
            QVERIFY(d->findChild<QFrame *>(QStringLiteral("dividerLine")));
            // As the default button, OK is what Enter triggers.
            QVERIFY(d->findChild<QPushButton *>(QStringLiteral("okButton"))->isDefault());
            d->reject();
        });
        pressButton(button);
    }
    // Object names, not captions. They are listed in the order of the buttons pressed above, so
    // reordering that list means reordering both expectations.
    QCOMPARE(driver.names,
        QStringList({ "layout_editor", "legend_editor", "notes_editor", "header_editor", "footer_editor",
            "csv_editor", "xml_editor", "sql_editor", "email_message" }));
    QCOMPARE(driver.captions,
        QStringList({ "Edit Layout", "Edit Legend", "Edit Notes", "Edit Header", "Edit Footer",
            "CSV Export Settings", "XML Export Settings", "SQL Export Settings", "Email Message" }));
    for (Qt::WindowFlags f : flags) {
        // The dialogs ask for a title bar but no system menu in it.
        QVERIFY(f.testFlag(Qt::WindowTitleHint));
        QVERIFY(!f.testFlag(Qt::WindowSystemMenuHint));
    }
}

void tst_ReportPage::notesDialog()
{
    vxReportTab page;
    crReportSettings settings = customSettings();
    page.setCustomSettings(settings, defaultSettings());
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *dialog = as<vxNotesBase>(d);
        QCOMPARE(dialog->textEdit->toPlainText(), QStringLiteral("Read me"));
        // The stored position 3 selects this entry; the combo box index and the stored code are
        // the same number.
        QCOMPARE(dialog->positionComboBox->currentText(), QStringLiteral("At the Top and Bottom"));
        QVERIFY(showActive(dialog));
        dialog->textEdit->setFocus();
        // The text is a single line, so End puts the cursor behind "Read me" and the typed text is
        // appended.
        QTest::keyClick(dialog->textEdit, Qt::Key_End);
        // The tags are typed as ordinary characters and must come back as such, not as bold text.
        QTest::keyClicks(dialog->textEdit, QStringLiteral(" <b>now</b>"));
        QVERIFY(chooseEntry(dialog->positionComboBox, 0));
        pressButton(dialog->okButton);
    });
    pressButton(page.notesButton);
    QCOMPARE(page.customSettings().crNotes._Text, QStringLiteral("Read me <b>now</b>"));
    QCOMPARE(page.customSettings().crNotes._Position, 0);

    // A code the list lacks shows the first entry.
    settings.crNotes._Position = 7;
    page.setCustomSettings(settings, defaultSettings());
    driver.push([](QDialog *d) {
        QCOMPARE(as<vxNotesBase>(d)->positionComboBox->currentIndex(), 0);
        d->reject();
    });
    pressButton(page.notesButton);
    // The dialog showed entry 0 for the unknown code 7, but it was cancelled, so the stored code
    // is not replaced by what was shown.
    QCOMPARE(page.customSettings().crNotes._Position, 7);
}

void tst_ReportPage::tokenMenu()
{
    vxNotesEditorDialog notes;
    // With InstantPopup a press on the button opens the menu directly and the button has no click
    // action of its own. The last part of this test depends on that.
    QCOMPARE(notes.insertTokenButton->popupMode(), QToolButton::InstantPopup);
    QStringList texts;
    for (QAction *action : notes.insertTokenButton->menu()->actions())
        texts << action->text();
    // The order matters as well as the texts, because tokenAction() picks entries by position.
    QCOMPARE(texts,
        QStringList({ "[[project]]", "[[date]]", "[[time]]", "[[datetime]]", "[[connection]]", "[[company]]",
            "[[first_name]]", "[[last_name]]", "[[email]]", "[[first_date]]", "[[last_date]]",
            "[[query]]" }));

    // In the middle of a word: the rest of the word follows the token.
    notes.textEdit->setPlainText(QStringLiteral("abcdef"));
    QTextCursor cursor = notes.textEdit->textCursor();
    // Position 3 lies between "c" and "d". textCursor() returns a copy, so the move has no effect
    // on the editor until setTextCursor() hands it back.
    cursor.setPosition(3);
    notes.textEdit->setTextCursor(cursor);
    tokenAction(notes.insertTokenButton, 1)->trigger();
    QCOMPARE(notes.textEdit->toPlainText(), QStringLiteral("abc[[date]]def"));
    // Over a selection.
    cursor.setPosition(0);
    // Keeping the anchor at 0 selects "abc" in "abc[[date]]def". The token then replaces the
    // selection instead of being put beside it.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    notes.textEdit->setTextCursor(cursor);
    tokenAction(notes.insertTokenButton, 11)->trigger();
    QCOMPARE(notes.textEdit->toPlainText(), QStringLiteral("[[query]][[date]]def"));

    // A press opens the menu at once; choosing an entry with the keys inserts it.
    QVERIFY(showActive(&notes));
    notes.textEdit->setPlainText(QString());
    // The press below opens the menu and does not return until the menu closes, so the keys have
    // to come from a timer that was started beforehand.
    QTimer::singleShot(50, &notes, [&notes] {
        QMenu *menu = notes.insertTokenButton->menu();
        QVERIFY(menu->isVisible());
        // Nothing is highlighted when the menu opens, so one Down reaches the first entry,
        // [[project]].
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(notes.insertTokenButton, Qt::LeftButton);
    QTRY_COMPARE(notes.textEdit->toPlainText(), QStringLiteral("[[project]]"));
}

void tst_ReportPage::headerAndFooter()
{
    vxReportTab page;
    page.setCustomSettings(defaultSettings(), defaultSettings());
    tDialogDriver driver;
    // Filled inside the second handler and compared at the end. It shows that the footer button
    // loads the footer, although both buttons open the same class of editor.
    QString shownFooter;
    driver.push([](QDialog *d) {
        auto *dialog = as<vxTextEditorBase>(d);
        // The markup itself, not a formatted heading.
        QCOMPARE(dialog->textEdit->toPlainText(),
            QStringLiteral("<p><font size=+3><b>[[title]]</b></font><br>[[sub_title]]</p>"));
        QVERIFY(dialog->isSizeGripEnabled());
        // An emptied header followed by OK is stored as empty; it does not fall back to the
        // default header.
        dialog->textEdit->clear();
        dialog->accept();
    });
    driver.push([&shownFooter](QDialog *d) {
        auto *dialog = as<vxTextEditorBase>(d);
        shownFooter = dialog->textEdit->toPlainText();
        // Markup with a missing end tag is stored exactly as entered, without being completed or
        // rejected.
        dialog->textEdit->setPlainText(QStringLiteral("<i>unbalanced"));
        dialog->accept();
    });
    // Third opening, this time cancelled: the footer must keep "<i>unbalanced" from the second
    // one.
    driver.push([](QDialog *d) {
        as<vxTextEditorBase>(d)->textEdit->setPlainText(QStringLiteral("lost"));
        d->reject();
    });
    pressButton(page.headerButton);
    pressButton(page.footerButton);
    pressButton(page.footerButton);
    QVERIFY(driver.allUsed());
    QCOMPARE(page.customSettings()._Header, QString());
    QCOMPARE(shownFooter, QStringLiteral("<hr>footer"));
    QCOMPARE(page.customSettings()._Footer, QStringLiteral("<i>unbalanced"));
}

void tst_ReportPage::csvDialog()
{
    vxReportTab page;
    crReportSettings settings = defaultSettings();
    // Any value other than 0 is meant to show as checked. The box knows only on and off, so OK
    // turns this 5 into 1.
    settings.crExporting.crCsv._ShowHeader = 5;
    page.setCustomSettings(settings, defaultSettings());
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *dialog = as<vxCsvBase>(d);
        QCOMPARE(dialog->sepEdit->text(), QStringLiteral(","));
        QCOMPARE(dialog->rowSepEdit->text(), QStringLiteral("\\r\\n"));
        QVERIFY(dialog->showHeaderCheckBox->isChecked());
        QVERIFY(showActive(dialog));
        // Two characters, a backslash and a "t". The separator is stored as written and is not
        // turned into a tab by the dialog.
        replaceText(dialog->sepEdit, QStringLiteral("\\t"));
        replaceText(dialog->rowSepEdit, QString());
        pressButton(dialog->okButton);
    });
    driver.push([](QDialog *d) {
        auto *dialog = as<vxCsvBase>(d);
        // The second dialog starts from what the first one stored, not from the settings loaded at
        // the top of the test.
        QCOMPARE(dialog->sepEdit->text(), QStringLiteral("\\t"));
        QCOMPARE(dialog->rowSepEdit->text(), QString());
        QVERIFY(showActive(dialog));
        // The accelerator of the check box.
        // (An accelerator clicks after a short delay.)
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(!dialog->showHeaderCheckBox->isChecked());
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(dialog->showHeaderCheckBox->isChecked());
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(!dialog->showHeaderCheckBox->isChecked());
        pressButton(dialog->okButton);
    });
    pressButton(page.csvButton);
    QCOMPARE(page.customSettings().crExporting.crCsv._Sep, QStringLiteral("\\t"));
    QCOMPARE(page.customSettings().crExporting.crCsv._RowSep, QString());
    QCOMPARE(page.customSettings().crExporting.crCsv._ShowHeader, 1);
    pressButton(page.csvButton);
    QVERIFY(driver.allUsed());
    QCOMPARE(page.customSettings().crExporting.crCsv._ShowHeader, 0);
}

void tst_ReportPage::xmlAndSqlDialogs()
{
    vxReportTab page;
    crReportSettings settings = defaultSettings();
    // As with the CSV header, a value other than 0 and 1 shows as checked and is stored as 1 after
    // OK.
    settings.crExporting.crXml._UseHeaders = 2;
    page.setCustomSettings(settings, defaultSettings());
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *dialog = as<vxXmlBase>(d);
        QVERIFY(dialog->useHeadersCheckBox->isChecked());
        dialog->accept();
    });
    driver.push([](QDialog *d) {
        auto *dialog = as<vxSqlBase>(d);
        QVERIFY(dialog->dropTableCheckBox->isChecked());
        QVERIFY(dialog->createTableCheckBox->isChecked());
        // The defaults do not set this field, so it starts unchecked while the other two start
        // checked. That tells the three boxes apart if they were wired to the wrong fields.
        QVERIFY(!dialog->extendedInsertCheckBox->isChecked());
        clickCheck(dialog->dropTableCheckBox);
        clickCheck(dialog->createTableCheckBox);
        dialog->accept();
    });
    pressButton(page.xmlButton);
    pressButton(page.sqlButton);
    // One copy is enough here, as both dialogs have been accepted by now.
    const crExporting exporting = page.customSettings().crExporting;
    QCOMPARE(exporting.crXml._UseHeaders, 1);
    QCOMPARE(exporting.crSql._DropTable, 0);
    QCOMPARE(exporting.crSql._CreateTable, 0);
    QCOMPARE(exporting.crSql._ExtendedInsert, 0);
}

void tst_ReportPage::layoutMarginTexts_data()
{
    // The expected texts have at most six significant digits and no trailing zeros: 0.1234567
    // becomes 0.123457, 1.0 becomes 1, and 1234567 needs an exponent because it has seven digits
    // before the point.
    QTest::addColumn<float>("margin");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 0.5f << "0.5";
    QTest::newRow("whole") << 1.0f << "1";
    QTest::newRow("inch in cm") << 2.54f << "2.54";
    QTest::newRow("large") << 1234567.0f << "1.23457e+06";
    QTest::newRow("seven digits") << 0.1234567f << "0.123457";
    QTest::newRow("negative") << -3.0f << "-3";
}

void tst_ReportPage::layoutMarginTexts()
{
    QFETCH(float, margin);
    QFETCH(QString, text);
    // Called on the class, so the format is tested without building a dialog.
    QCOMPARE(vxLayoutBase::marginText(margin), text);
}

void tst_ReportPage::layoutDialog()
{
    vxReportTab page;
    crReportSettings settings = defaultSettings();
    // More digits than the dialog shows. The bottom field is not touched below, yet OK reads every
    // margin back from its text, so the stored value becomes 0.123457.
    settings.crLayout.crMargins._Bottom = 0.1234567f;
    page.setCustomSettings(settings, defaultSettings());
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *dialog = as<vxLayoutBase>(d);
        QCOMPARE(dialog->topEdit->text(), QStringLiteral("0.5"));
        QCOMPARE(dialog->bottomEdit->text(), QStringLiteral("0.123457"));
        QCOMPARE(dialog->unitsComboBox->currentText(), QStringLiteral("Inches"));
        QVERIFY(dialog->portraitButton->isChecked());
        QVERIFY(showActive(dialog));
        replaceText(dialog->topEdit, QStringLiteral("1.25"));
        // Not a number, so it is stored as 0, as is the emptied right margin below. The dialog
        // still closes with OK; the old value 0.5 is not kept.
        replaceText(dialog->leftEdit, QStringLiteral("wide"));
        replaceText(dialog->rightEdit, QString());
        QVERIFY(chooseEntry(dialog->unitsComboBox, 1));
        clickCheck(dialog->landscapeButton);
        pressButton(dialog->okButton);
    });
    pressButton(page.layoutButton);
    const crLayout layout = page.customSettings().crLayout;
    QCOMPARE(layout._Orientation, 1);
    QCOMPARE(layout._Units, 1);
    // 1.25 is exact in binary, so the comparison with the float needs no tolerance.
    QCOMPARE(layout.crMargins._Top, 1.25f);
    QCOMPARE(layout.crMargins._Left, 0.0f);
    QCOMPARE(layout.crMargins._Right, 0.0f);
    QCOMPARE(layout.crMargins._Bottom, 0.123457f); // stored as shown
}

void tst_ReportPage::layoutOutOfRangeCodes()
{
    crLayout stored;
    // Neither code below has a matching control: the units fall back to the first entry, while the
    // orientation leaves both radio buttons off.
    stored._Units = 4;
    stored._Orientation = 2;
    stored.crMargins._Top = 3;
    vxLayoutEditorDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Layout"));
    QVERIFY(!dialog.portraitButton->isChecked() && !dialog.landscapeButton->isChecked());
    dialog.setLayout(stored);
    QCOMPARE(dialog.unitsComboBox->currentIndex(), 0);
    QVERIFY(!dialog.portraitButton->isChecked() && !dialog.landscapeButton->isChecked());
    // Reading back reports the controls, not the codes that were loaded: units 4 becomes 0, and an
    // orientation with no button checked becomes -1.
    const crLayout read = dialog.customLayout();
    QCOMPARE(read._Units, 0);
    QCOMPARE(read._Orientation, -1);
    // landscape() counts -1 as landscape, so a layout with no orientation chosen is not treated as
    // portrait.
    QVERIFY(read.landscape());
    QCOMPARE(read.crMargins._Top, 3.0f);
}

void tst_ReportPage::emailDialog()
{
    vxReportTab page;
    page.setCustomSettings(customSettings(), defaultSettings());
    tDialogDriver driver;
    driver.push([](QDialog *d) {
        auto *dialog = as<vxEmailBase>(d);
        QCOMPARE(dialog->fromEdit->text(), QStringLiteral("[[contact]] <[[email]]>"));
        QCOMPARE(dialog->toEdit->text(), QStringLiteral("a@example.com, b@example.com"));
        QCOMPARE(dialog->ccEdit->text(), QStringLiteral("c@example.com"));
        QCOMPARE(dialog->subjectEdit->text(), QStringLiteral("Attached is your [[title]] Report"));
        QCOMPARE(dialog->messageEdit->toPlainText(), QStringLiteral("Hello\n<b>there</b>"));
        QCOMPARE(dialog->filenameEdit->text(),
            QStringLiteral("[[project_name]]_[[clean_report_name]]_[[yyyy]][[MM]][[dd]]"));
        QVERIFY(dialog->isSizeGripEnabled());
        // Nothing secret to show: no password field, no blind copy.
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            QCOMPARE(edit->echoMode(), QLineEdit::Normal);
            QVERIFY(!edit->text().contains(QStringLiteral("hidden")));
        }
        // From, to, cc, subject and file name. The message is a text edit and is not counted. A
        // line edit added to the dialog makes this fail, which calls for a look at the checks
        // above.
        QCOMPARE(dialog->findChildren<QLineEdit *>().size(), 5);
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            edit->clear();
        dialog->messageEdit->clear();
        dialog->accept();
    });
    pressButton(page.emailButton);
    const crEmail email = page.customSettings().crEmail;
    QVERIFY(email._SentFrom.isEmpty() && email._SentTo.isEmpty() && email._CarbonCopy.isEmpty()
        && email._Subject.isEmpty() && email._MessageBody.isEmpty() && email._Filename.isEmpty());
    // The dialog cleared everything it can show, but its OK must write only those fields and leave
    // the blind copy as it was.
    QCOMPARE(email._BlindCarbonCopy, QStringLiteral("hidden@example.com"));

    // The first handler accepts and the second only looks, so the second opening shows whether the
    // line break and the tokens went through the settings unchanged.
    driver.push([](QDialog *d) {
        auto *dialog = as<vxEmailBase>(d);
        dialog->subjectEdit->setText(QStringLiteral("[[title]] for [[project]]"));
        dialog->messageEdit->setPlainText(QStringLiteral("line 1\nline 2"));
        dialog->accept();
    });
    driver.push([](QDialog *d) {
        auto *dialog = as<vxEmailBase>(d);
        QCOMPARE(dialog->subjectEdit->text(), QStringLiteral("[[title]] for [[project]]"));
        QCOMPARE(dialog->messageEdit->toPlainText(), QStringLiteral("line 1\nline 2"));
        d->reject();
    });
    pressButton(page.emailButton);
    pressButton(page.emailButton);
    QVERIFY(driver.allUsed());
}

void tst_ReportPage::fontDialog()
{
    vxReportTab page;
    crReportSettings settings = defaultSettings();
    // With no stored font the font dialog is expected to start from the application's default
    // font.
    settings._Font.clear();
    page.setCustomSettings(settings, defaultSettings());
    tDialogDriver driver;
    QFont shown;
    driver.push([&shown](QDialog *d) {
        auto *dialog = as<QFontDialog>(d);
        shown = dialog->currentFont();
        dialog->accept();
    });
    pressButton(page.fontButton);
    QCOMPARE(shown.family(), QFont().family());
    // Accepting writes the font even though nothing was picked, so the empty text is replaced by
    // the ten-field form of the font shown.
    QCOMPARE(page.customSettings()._Font, vxReportTab::fontText(shown));

    // The fields read here are the size 12, the weight 75, which is bold, and the 1 behind it,
    // which is italic. The checks below look at these three only and not at the family, which the
    // machine may not have.
    settings._Font = QStringLiteral("DejaVu Sans,12,-1,5,75,1,0,0,0,0");
    page.setCustomSettings(settings, defaultSettings());
    driver.push([&shown](QDialog *d) {
        shown = as<QFontDialog>(d)->currentFont();
        d->reject();
    });
    pressButton(page.fontButton);
    QCOMPARE(shown.pointSize(), 12);
    QVERIFY(shown.bold());
    QVERIFY(shown.italic());
    // The dialog was cancelled, so the text stays as it was loaded and is not rewritten from the
    // parsed font.
    QCOMPARE(page.customSettings()._Font, settings._Font);
}

void tst_ReportPage::fontText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("report default") << "Verdana,8,-1,5,50,0,0,0,0,0";
    QTest::newRow("bold italic") << "Verdana,12,-1,5,75,1,0,0,0,0";
    // The two 1s stand for underline and strikeout, which follow the italic field.
    QTest::newRow("underline strike") << "Courier,10,-1,5,50,0,1,1,0,0";
    // A fractional point size and a weight between normal and bold: both must come back without
    // rounding.
    QTest::newRow("half point") << "Arial,9.5,-1,5,63,0,0,0,0,0";
}

// The stored ten-field form reads into a font and comes back unchanged.
void tst_ReportPage::fontText()
{
    QFETCH(QString, text);
    QFont font;
    QVERIFY(font.fromString(text));
    // The comparison is on the exact text, so an extra field, a changed order or another number
    // format fails here.
    QCOMPARE(vxReportTab::fontText(font), text);
}

void tst_ReportPage::legendEnableRule()
{
    vxLegendEditorDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Legend"));
    // Packs the four buttons into one text, a letter for enabled and a dash for disabled, so one
    // comparison covers the whole rule and a failure shows which button differs.
    const auto states = [&dialog] {
        return QString::fromLatin1("%1%2%3%4")
            .arg(dialog.editButton->isEnabled() ? 'E' : '-')
            .arg(dialog.removeButton->isEnabled() ? 'R' : '-')
            .arg(dialog.upButton->isEnabled() ? 'U' : '-')
            .arg(dialog.downButton->isEnabled() ? 'D' : '-');
    };
    // With no rows nothing can be selected, so only Add is available.
    dialog.setLegend(crLegend());
    QCOMPARE(states(), QStringLiteral("----"));
    QVERIFY(dialog.addButton->isEnabled());
    QCOMPARE(dialog.customLegend().size(), size_t(0));

    vxLegendEditorDialog one;
    crLegend single;
    single.push_back(line(QStringLiteral("A"), QStringLiteral("a")));
    one.setLegend(single);
    // Loading a legend selects its first row, and with a single row there is nowhere to move it.
    // Edit and Remove are therefore on while Up and Down are off.
    QVERIFY(one.lvLegend->topLevelItem(0)->isSelected());
    QCOMPARE(one.lvLegend->currentItem(), one.lvLegend->topLevelItem(0));
    QVERIFY(one.editButton->isEnabled() && one.removeButton->isEnabled());
    QVERIFY(!one.upButton->isEnabled() && !one.downButton->isEnabled());
    // Removes the only row, after which the buttons must go back to the state of an empty list.
    one.removeClicked();
    QVERIFY(!one.editButton->isEnabled() && !one.removeButton->isEnabled());

    vxLegendEditorDialog three;
    crLegend legend;
    for (const char *p : { "A", "B", "C" })
        legend.push_back(line(QLatin1String(p), QString::fromLatin1(p).toLower()));
    three.setLegend(legend);
    QVERIFY(showActive(&three));
    // Checked after showing, when the header has its real width: the prompt column takes a third
    // of it.
    QCOMPARE(three.lvLegend->columnWidth(0), three.lvLegend->header()->width() / 3);
    QTreeWidget *list = three.lvLegend;
    clickRow(list, list->topLevelItem(1));
    const auto rule = [&three] {
        return QString::fromLatin1("%1%2%3%4")
            .arg(three.editButton->isEnabled() ? 'E' : '-')
            .arg(three.removeButton->isEnabled() ? 'R' : '-')
            .arg(three.upButton->isEnabled() ? 'U' : '-')
            .arg(three.downButton->isEnabled() ? 'D' : '-');
    };
    // "B" is the middle row, the one place from which both moves are possible.
    QCOMPARE(rule(), QStringLiteral("ERUD"));
    pressButton(three.upButton);
    QCOMPARE(rowTexts(list), QStringList({ "B", "A", "C" }));
    // The selection moves along with "B", which is now first, so only Up goes off.
    QCOMPARE(rule(), QStringLiteral("ER-D"));
    pressButton(three.downButton);
    QCOMPARE(rowTexts(list), QStringList({ "A", "B", "C" }));
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("B"));
    pressButton(three.downButton);
    // The second move down gives A, C, B. "B" is last, so Down goes off.
    QCOMPARE(rule(), QStringLiteral("ERU-"));
    // Clicking beside the rows clears the selection, and every button that acts on a row goes off
    // with it.
    clickEmptySpace(list);
    QCOMPARE(rule(), QStringLiteral("----"));
    // The result follows the rows, not the legend loaded.
    const crLegend result = three.customLegend();
    QCOMPARE(result.size(), size_t(3));
    QCOMPARE(result[0]._Prompt, QStringLiteral("A"));
    QCOMPARE(result[1]._Prompt, QStringLiteral("C"));
    // "B" ended in the last place and brought its content "b" along.
    QCOMPARE(result[2]._Content, QStringLiteral("b"));
}

void tst_ReportPage::legendAddEditRemove()
{
    vxReportTab page;
    crReportSettings settings = customSettings(); // Project:, Run:
    page.setCustomSettings(settings, defaultSettings());
    tDialogDriver driver;
    // Takes the driver by reference because the legend editor opens item dialogs of its own. Their
    // handlers are queued from inside this one, each just before the action that opens its dialog.
    driver.push([&driver](QDialog *d) {
        auto *legend = as<vxLegendBase>(d);
        QVERIFY(showActive(legend));
        // Add, cancelled: nothing.
        driver.push([](QDialog *item) { item->reject(); });
        pressButton(legend->addButton);
        QCOMPARE(legend->lvLegend->topLevelItemCount(), 2);
        // Add with empty fields: an empty row.
        driver.push([](QDialog *item) {
            auto *dialog = as<vxLegendItemBase>(item);
            QCOMPARE(item->objectName(), QStringLiteral("legend_item"));
            QCOMPARE(item->windowTitle(), QStringLiteral("Legend Item"));
            QVERIFY(dialog->promptEdit->text().isEmpty() && dialog->contentEdit->text().isEmpty());
            dialog->accept();
        });
        pressButton(legend->addButton);
        QCOMPARE(legend->lvLegend->topLevelItemCount(), 3);
        // A new row goes to the end and becomes the current one, so it can move up but not down.
        QCOMPARE(legend->lvLegend->currentItem(), legend->lvLegend->topLevelItem(2));
        QVERIFY(legend->upButton->isEnabled() && !legend->downButton->isEnabled());
        // A double click edits that row, filled with its texts.
        driver.push([](QDialog *item) {
            auto *dialog = as<vxLegendItemBase>(item);
            QCOMPARE(dialog->promptEdit->text(), QStringLiteral("Project:"));
            QCOMPARE(dialog->contentEdit->text(), QStringLiteral("<b>[[project]]</b>"));
            dialog->promptEdit->setText(QStringLiteral("Site:"));
            dialog->accept();
        });
        // The rows are now "Project:", "Run:" and the empty one. The double click must open the
        // row it hits, not the empty row that was current.
        doubleClickRow(legend->lvLegend, legend->lvLegend->topLevelItem(0));
        QCOMPARE(legend->lvLegend->topLevelItem(0)->text(0), QStringLiteral("Site:"));
        // Remove the second line at once, without a question.
        clickRow(legend->lvLegend, legend->lvLegend->topLevelItem(1));
        pressButton(legend->removeButton);
        pressButton(legend->okButton);
    });
    pressButton(page.legendButton);
    QVERIFY(driver.allUsed());
    // Checks that the removal did not bring up a message box.
    QVERIFY(driver.boxes.isEmpty());
    const crLegend legend = page.customSettings().crLegend;
    // "Run:" is gone, which leaves the edited first row and the empty one. The empty row is kept
    // and not dropped on OK.
    QCOMPARE(legend.size(), size_t(2));
    QCOMPARE(legend[0]._Prompt, QStringLiteral("Site:"));
    QCOMPARE(legend[0]._Content, QStringLiteral("<b>[[project]]</b>"));
    QCOMPARE(legend[1]._Prompt, QString());
    QCOMPARE(legend[1]._Content, QString());
}

void tst_ReportPage::legendItemTokensGoToContent()
{
    vxLegendItemDialog dialog;
    QVERIFY(showActive(&dialog));
    dialog.contentEdit->setText(QStringLiteral("from  to"));
    // The text has two spaces, and position 5 is between them, so the inserted token ends up with
    // a space on each side.
    dialog.contentEdit->setCursorPosition(5);
    dialog.promptEdit->setText(QStringLiteral("Dates:"));
    // Puts the focus in the prompt on purpose: the token must still go to the content edit, at the
    // cursor position that edit remembers.
    dialog.promptEdit->setFocus();
    tokenAction(dialog.insertTokenButton, 9)->trigger();
    QCOMPARE(dialog.contentEdit->text(), QStringLiteral("from [[first_date]] to"));
    QCOMPARE(dialog.promptEdit->text(), QStringLiteral("Dates:"));
    // Selects "from", which the next token replaces, just as in the notes editor.
    dialog.contentEdit->setSelection(0, 4);
    tokenAction(dialog.insertTokenButton, 0)->trigger();
    QCOMPARE(dialog.contentEdit->text(), QStringLiteral("[[project]] [[first_date]] to"));
    // OK with empty fields is accepted.
    dialog.promptEdit->clear();
    dialog.contentEdit->clear();
    pressButton(dialog.okButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_ReportPage::helpContexts_data()
{
    // The numbers are the case labels of the switch in helpContexts(); 8 has no label and reaches
    // the default branch. A new row needs a case of its own there.
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("context");
    QTest::newRow("notes") << 0 << 2750;
    QTest::newRow("text edit") << 1 << 2940;
    QTest::newRow("csv") << 2 << 2780;
    QTest::newRow("xml") << 3 << 2790;
    QTest::newRow("sql") << 4 << 2800;
    QTest::newRow("layout") << 5 << 2770;
    QTest::newRow("email") << 6 << 2810;
    QTest::newRow("legend") << 7 << 2740;
    QTest::newRow("legend item") << 8 << 2820;
}

// Help opens its topic and leaves the dialog open.
void tst_ReportPage::helpContexts()
{
    QFETCH(int, which);
    QFETCH(int, context);
    // Has to exist before the Help button is pressed, as it collects the topics requested.
    tHelp help;
    std::unique_ptr<QDialog> dialog;
    switch (which) {
    case 0:
        dialog.reset(new vxNotesEditorDialog);
        break;
    case 1:
        dialog.reset(new vxTextEditorDialog);
        break;
    case 2:
        dialog.reset(new vxCsvDialog);
        break;
    case 3:
        dialog.reset(new vxXmlDialog);
        break;
    case 4:
        dialog.reset(new vxSqlDialog);
        break;
    case 5:
        dialog.reset(new vxLayoutEditorDialog);
        break;
    case 6:
        dialog.reset(new vxEmailDialog);
        break;
    case 7:
        dialog.reset(new vxLegendEditorDialog);
        break;
    default:
        dialog.reset(new vxLegendItemDialog);
        break;
    }
    // Shown without exec(), so the test keeps control and can check afterwards that the dialog is
    // still open.
    QVERIFY(showActive(dialog.get()));
    // The pointer is a plain QDialog here, so the button is found by the object name that all
    // these dialogs share.
    pressButton(dialog->findChild<QPushButton *>(QStringLiteral("helpButton")));
    // Comparing the whole list also checks that one press asks for one topic only.
    QCOMPARE(help.contexts, QList<int>({ context }));
    QVERIFY(dialog->isVisible());
}

// Generates main(). The include below is needed because a class with Q_OBJECT is defined in this
// source file, not in a header.
QTEST_MAIN(tst_ReportPage)
#include "tst_reportpage.moc"
