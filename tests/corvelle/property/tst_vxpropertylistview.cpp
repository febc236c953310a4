// The property editor driven through its real widgets: which clicks and keys
// open, commit and discard an edit, what the two row kinds show and store,
// the editor following its cell, rows deleted while edited, and the colour of
// every second row.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "vxbooledititem.h"
#include "vxlineedititem.h"
#include "vxpropertylistview.h"

class tst_vxPropertyListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clicksCommitAndOpen();
    void escapeDiscards();
    void returnOpensAndCommits();
    void boolRowEditor_data();
    void boolRowEditor();
    void boolRowSetValue_data();
    void boolRowSetValue();
    void inheritedValueShowsGreyed();
    void maximumLength();
    void keysKeepTheEditedRow();
    void editorFollowsItsCell();
    void rowDeletedWhileEdited();
    void everySecondRowHighlighted();
    void readColors_data();
    void readColors();

private:
    QPoint cellCenter(QTreeWidgetItem *row, int column) const
    {
        const QRect rect = _list->visualItemRect(row);
        const int left = _list->header()->sectionViewportPosition(column);
        return QPoint(left + _list->header()->sectionSize(column) / 2, rect.center().y());
    }
    void click(QTreeWidgetItem *row, int column)
    {
        QTest::mouseClick(_list->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
    }
    QLineEdit *lineEditor() const { return _list->viewport()->findChild<QLineEdit *>("vxLineEditItem::lineEdit"); }
    QComboBox *comboEditor() const { return _list->viewport()->findChild<QComboBox *>("vxBoolEditItem::combo"); }

    QWidget *_window = nullptr;
    vxPropertyListView *_list = nullptr;
    vxPropertyListViewItem *_group = nullptr;
    vxBoolEditItem *_flag = nullptr;
    vxLineEditItem *_short = nullptr;
    vxLineEditItem *_free = nullptr;
    QSignalSpy *_edited = nullptr;
};

void tst_vxPropertyListView::init()
{
    _window = new QWidget;
    _window->resize(500, 300);
    _list = new vxPropertyListView(_window, QStringLiteral("list"));
    _list->setGeometry(0, 0, 500, 300);
    _group = new vxPropertyListViewItem(_list);
    _group->setText(0, QStringLiteral("Settings"));
    _flag = new vxBoolEditItem(_group, QStringLiteral("flag"), QStringLiteral("Flag"), -1);
    _short = new vxLineEditItem(_group, QStringLiteral("short"), QStringLiteral("Short"), QStringLiteral("7"), 3);
    _free = new vxLineEditItem(_group, QStringLiteral("free"), QStringLiteral("Free"), QString(), -1);
    _list->expandAll();
    _list->setColumnWidth(0, 200);
    _list->setColumnWidth(1, 200);
    _edited = new QSignalSpy(_list, &vxPropertyListView::itemEdited);
    _window->show();
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window));
}

void tst_vxPropertyListView::cleanup()
{
    delete _edited;
    delete _window;
}

void tst_vxPropertyListView::clicksCommitAndOpen()
{
    // A click in the Value column opens the row's editor over that cell.
    click(_short, 1);
    QLineEdit *editor = lineEditor();
    QVERIFY(editor);
    QCOMPARE(_list->editingItem(), _short);
    QCOMPARE(editor->text(), QStringLiteral("7"));
    QCOMPARE(editor->cursorPosition(), 1);
    QVERIFY(editor->hasFocus());
    QCOMPARE(editor->geometry().x(), _list->header()->sectionViewportPosition(1));
    QCOMPARE(editor->geometry().width(), 200);
    QCOMPARE(editor->geometry().y(), _list->visualItemRect(_short).y());
    QCOMPARE(_edited->count(), 0);

    // A click in the Property column commits, signals once, opens nothing.
    QTest::keyClicks(editor, QStringLiteral("5"));
    click(_short, 0);
    QCOMPARE(_edited->count(), 1);
    QCOMPARE(_edited->at(0).at(0).value<QTreeWidgetItem *>(), _short);
    QCOMPARE(_short->value(), QStringLiteral("75"));
    QVERIFY(!_list->editingItem());
    QVERIFY(!lineEditor());
    QVERIFY(_list->hasFocus());

    // A click in the Value column of the edited row commits it and opens a
    // new editor on the committed text.
    click(_short, 1);
    QTest::keyClicks(lineEditor(), QStringLiteral("1"));
    click(_short, 1);
    QCOMPARE(_edited->count(), 2);
    QCOMPARE(_short->value(), QStringLiteral("751"));
    QVERIFY(lineEditor());
    QCOMPARE(lineEditor()->text(), QStringLiteral("751"));

    // ... and one of another row moves the edit there.
    click(_free, 1);
    QCOMPARE(_edited->count(), 3);
    QCOMPARE(_edited->at(2).at(0).value<QTreeWidgetItem *>(), _short);
    QCOMPARE(_list->editingItem(), _free);

    // Committing without a change still signals; a click below the last row
    // commits and opens nothing.
    QTest::mouseClick(_list->viewport(), Qt::LeftButton, {}, QPoint(300, 280));
    QCOMPARE(_edited->count(), 4);
    QCOMPARE(_edited->at(3).at(0).value<QTreeWidgetItem *>(), _free);
    QVERIFY(!_list->editingItem());
    QVERIFY(!lineEditor());
    QCOMPARE(_free->value(), QString());

    // A row that makes no editor (a heading) cannot be edited.
    click(_group, 1);
    QVERIFY(!_list->editingItem());
    QCOMPARE(_edited->count(), 4);

    // Starting a second edit while one runs is a programming error.
    click(_short, 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^ASSERT: \"!_editingItem\" in property/vxpropertylistview.cpp \\(\\d+\\)$")));
    _list->editItem(_free);
    QCOMPARE(_list->editingItem(), _short);
    _list->cancelEdit();
    QCOMPARE(_edited->count(), 4);
}

void tst_vxPropertyListView::escapeDiscards()
{
    click(_short, 1);
    QTest::keyClicks(lineEditor(), QStringLiteral("99"));
    QCOMPARE(_short->value(), QStringLiteral("7"));
    QTest::keyClick(lineEditor(), Qt::Key_Escape);
    QVERIFY(!lineEditor());
    QVERIFY(!_list->editingItem());
    QCOMPARE(_short->value(), QStringLiteral("7"));
    QCOMPARE(_edited->count(), 0);

    // cancelEdit does the same; with no edit running it does nothing.
    click(_flag, 1);
    comboEditor()->setCurrentIndex(1);
    _list->cancelEdit();
    QCOMPARE(_flag->value(), QString());
    _list->cancelEdit();
    _list->sourceChanged(_flag);
    QCOMPARE(_edited->count(), 0);
}

void tst_vxPropertyListView::returnOpensAndCommits()
{
    _list->setFocus();
    _list->setCurrentItem(_short);
    QTest::keyClick(_list, Qt::Key_Return);
    QVERIFY(lineEditor());
    QTest::keyClicks(lineEditor(), QStringLiteral("3"));
    // Return in the editor reaches the list: the edit is committed.
    QTest::keyClick(lineEditor(), Qt::Key_Return);
    QVERIFY(!lineEditor());
    QCOMPARE(_edited->count(), 1);
    QCOMPARE(_short->value(), QStringLiteral("73"));

    // Enter works as Return; on a combo box too.
    _list->setCurrentItem(_flag);
    QTest::keyClick(_list, Qt::Key_Enter);
    QVERIFY(comboEditor());
    QTest::keyClick(comboEditor(), Qt::Key_Return);
    QVERIFY(!comboEditor());
    QCOMPARE(_edited->count(), 2);

    // Return on a heading starts nothing, the second time neither.
    _list->setCurrentItem(_group);
    QTest::keyClick(_list, Qt::Key_Return);
    QVERIFY(!_list->editingItem());
    QTest::keyClick(_list, Qt::Key_Return);
    QVERIFY(!_list->editingItem());
    QCOMPARE(_edited->count(), 2);

    // sourceChanged commits the running edit and names the edited row.
    _list->setCurrentItem(_free);
    QTest::keyClick(_list, Qt::Key_Return);
    QTest::keyClicks(lineEditor(), QStringLiteral("it's"));
    _list->sourceChanged(_group);
    QCOMPARE(_edited->count(), 3);
    QCOMPARE(_edited->at(2).at(0).value<QTreeWidgetItem *>(), _free);
    QCOMPARE(_free->value(), QStringLiteral("it's"));
}

void tst_vxPropertyListView::boolRowEditor_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("openedAt");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("yes opens at 1, no chosen") << "1" << 1 << 2 << "0"
                                               << "No";
    QTest::newRow("no opens at 2, yes chosen") << "0" << 2 << 1 << "1"
                                               << "Yes";
    QTest::newRow("empty opens at 0") << "" << 0 << 1 << "1"
                                      << "Yes";
    QTest::newRow("empty entry blanks the value") << "1" << 1 << 0 << "" << "";
}

void tst_vxPropertyListView::boolRowEditor()
{
    QFETCH(QString, stored);
    _flag->setValue(stored);
    click(_flag, 1);
    QComboBox *combo = comboEditor();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QString());
    // Yes/no choices read as such.
    QCOMPARE(combo->itemText(1), QStringLiteral("Yes"));
    QCOMPARE(combo->itemText(2), QStringLiteral("No"));
    QTEST(combo->currentIndex(), "openedAt");
    QFETCH(int, chosen);
    combo->setCurrentIndex(chosen);
    click(_flag, 0);
    QCOMPARE(_edited->count(), 1);
    QTEST(_flag->value(), "value");
    QTEST(_flag->text(1), "shown");
    QCOMPARE(_flag->keyName(), QStringLiteral("flag"));
}

void tst_vxPropertyListView::boolRowSetValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");
    QTest::newRow("1") << "1"
                       << "Yes"
                       << "1";
    QTest::newRow("0") << "0"
                       << "No"
                       << "0";
    QTest::newRow("a word") << "Yes"
                            << ""
                            << "";
    QTest::newRow("the word true") << "true" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("2") << "2" << "" << "";
}

void tst_vxPropertyListView::boolRowSetValue()
{
    QFETCH(QString, value);
    _flag->setValue(QStringLiteral("1"));
    _flag->setValue(value);
    QTEST(_flag->text(1), "shown");
    QTEST(_flag->value(), "read");

    // The constructor's value: 1 yes, 0 no, anything else empty.
    QCOMPARE(vxBoolEditItem(_group, "k", "c", 1).text(1), QStringLiteral("Yes"));
    QCOMPARE(vxBoolEditItem(_group, "k", "c", 0).text(1), QStringLiteral("No"));
    QCOMPARE(vxBoolEditItem(_group, "k", "c", -1).text(1), QString());
}

// A row without its own value shows what it inherits, greyed; that text is
// never the row's value, so a commit never writes it.
void tst_vxPropertyListView::inheritedValueShowsGreyed()
{
    _short->setValue(QString());
    _short->setInheritedText(QStringLiteral("15"), QStringLiteral("from the global row"));
    QVERIFY(_short->showsInherited());
    QCOMPARE(_short->text(1), QStringLiteral("15"));
    QCOMPARE(_short->value(), QString());
    QCOMPARE(_short->data(1, Qt::ToolTipRole).toString(), QStringLiteral("from the global row"));
    const QColor grey = _list->palette().color(QPalette::Disabled, QPalette::Text);
    QCOMPARE(_short->foreground(1).color(), grey);

    // The editor starts empty, with the inherited value as its hint.
    click(_short, 1);
    QVERIFY(lineEditor());
    QCOMPARE(lineEditor()->text(), QString());
    QCOMPARE(lineEditor()->placeholderText(), QStringLiteral("15"));
    click(_short, 0);
    QCOMPARE(_short->value(), QString());

    // An own value shows in the normal colour; blanking it brings the inherited one back.
    click(_short, 1);
    QTest::keyClicks(lineEditor(), QStringLiteral("30"));
    click(_short, 0);
    QCOMPARE(_short->value(), QStringLiteral("30"));
    QVERIFY(!_short->showsInherited());
    QVERIFY(_short->foreground(1).color() != grey);
    _short->setValue(QString());
    QCOMPARE(_short->text(1), QStringLiteral("15"));

    // A yes/no row inherits "Yes" or "No" the same way.
    _flag->setValue(QString());
    _flag->setInheritedText(QStringLiteral("No"));
    QCOMPARE(_flag->text(1), QStringLiteral("No"));
    QCOMPARE(_flag->value(), QString());
    click(_flag, 1);
    QVERIFY(comboEditor());
    QCOMPARE(comboEditor()->currentIndex(), 0);
    click(_flag, 0);
    QCOMPARE(_flag->value(), QString());
}

void tst_vxPropertyListView::maximumLength()
{
    click(_short, 1);
    QTest::keyClicks(lineEditor(), QStringLiteral("abcdef"));
    QCOMPARE(lineEditor()->maxLength(), 3);
    QCOMPARE(lineEditor()->text(), QStringLiteral("7ab"));
    click(_free, 1);
    QCOMPARE(_short->value(), QStringLiteral("7ab"));
    // A negative maximum leaves the line edit's own default.
    QCOMPARE(lineEditor()->maxLength(), QLineEdit().maxLength());
    QCOMPARE(lineEditor()->echoMode(), QLineEdit::Normal);
    QVERIFY(!lineEditor()->isReadOnly());
    QVERIFY(!lineEditor()->validator());

    // Editor settings given to a row reach its line edit.
    QIntValidator digits(0, 99);
    auto *secret = new vxLineEditItem(_group, QStringLiteral("secret"), QStringLiteral("Secret"), QStringLiteral("x"),
        10, &digits, true, QLineEdit::Password);
    _list->cancelEdit();
    click(secret, 1);
    QCOMPARE(lineEditor()->echoMode(), QLineEdit::Password);
    QVERIFY(lineEditor()->isReadOnly());
    QCOMPARE(lineEditor()->validator(), &digits);
    _list->cancelEdit();
    delete secret;
}

void tst_vxPropertyListView::keysKeepTheEditedRow()
{
    click(_short, 1);
    QLineEdit *editor = lineEditor();
    QTest::keyClicks(editor, QStringLiteral("12"));
    QCOMPARE(_list->currentItem(), _short);
    for (Qt::Key key : { Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End }) {
        QTest::keyClick(editor, key);
        QCOMPARE(_list->currentItem(), _short);
        QCOMPARE(_list->editingItem(), _short);
    }
    // Home and End, Left and Right move the cursor inside the line edit.
    QTest::keyClick(editor, Qt::Key_Home);
    QCOMPARE(editor->cursorPosition(), 0);
    QTest::keyClick(editor, Qt::Key_Right);
    QCOMPARE(editor->cursorPosition(), 1);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Left);
    QCOMPARE(editor->cursorPosition(), 2);
    // Keys that reach the list itself while the edit runs move nothing either.
    QTest::keyClick(_list, Qt::Key_Down);
    QCOMPARE(_list->currentItem(), _short);
    QCOMPARE(_edited->count(), 0);

    // Without an edit the keys move the current row as usual.
    _list->cancelEdit();
    QTest::keyClick(_list, Qt::Key_Down);
    QCOMPARE(_list->currentItem(), _free);
}

void tst_vxPropertyListView::editorFollowsItsCell()
{
    click(_free, 1);
    QLineEdit *editor = lineEditor();
    _list->header()->resizeSection(1, 260);
    QCOMPARE(editor->width(), 260);
    _list->header()->resizeSection(0, 150);
    QCOMPARE(editor->x(), 150);
    _list->header()->moveSection(1, 0);
    QCOMPARE(editor->x(), 0);
    QCOMPARE(editor->width(), 260);
    _list->header()->moveSection(0, 1);
    _list->resize(420, 250);
    QCOMPARE(editor->geometry(),
        QRect(_list->header()->sectionViewportPosition(1), _list->visualItemRect(_free).y(), 260,
            _list->visualItemRect(_free).height()));
}

void tst_vxPropertyListView::rowDeletedWhileEdited()
{
    // A row deleted while its editor is open takes the edit with it: no
    // pointer to it is kept, and nothing is signalled for it later.
    click(_short, 1);
    QTest::keyClicks(lineEditor(), QStringLiteral("9"));
    delete _short;
    _short = nullptr;
    QVERIFY(!_list->editingItem());
    QVERIFY(!lineEditor());
    _list->sourceChanged(_list->currentItem());
    click(_free, 0);
    QCOMPARE(_edited->count(), 0);

    // The same when the whole list is cleared.
    click(_flag, 1);
    QVERIFY(comboEditor());
    _list->clear();
    QVERIFY(!_list->editingItem());
    QVERIFY(!comboEditor());
    _list->sourceChanged(nullptr);
    QTest::keyClick(_list, Qt::Key_Return);
    QCOMPARE(_edited->count(), 0);

    // A list destroyed while a row is being edited.
    auto *other = new vxPropertyListView(_window);
    auto *row = new vxLineEditItem(new vxPropertyListViewItem(other), QStringLiteral("k"), QStringLiteral("K"), QString());
    other->expandAll();
    other->setGeometry(0, 0, 300, 200);
    other->show();
    other->editItem(row);
    QVERIFY(row->editor());
    delete other;
}

void tst_vxPropertyListView::everySecondRowHighlighted()
{
    // Headings count like every other row, and the children of a closed row
    // too: Settings 0, Flag 1, Short 2, Free 3, Closed 4, Hidden 5, Last 6.
    auto *closed = new vxPropertyListViewItem(_list);
    closed->setText(0, QStringLiteral("Closed"));
    auto *hidden = new vxLineEditItem(closed, QStringLiteral("h"), QStringLiteral("Hidden"), QString());
    auto *last = new vxPropertyListViewItem(_list);
    last->setText(0, QStringLiteral("Last"));
    closed->setExpanded(false);
    QCOMPARE(_group->treePosition(), 0);
    QCOMPARE(_flag->treePosition(), 1);
    QCOMPARE(hidden->treePosition(), 5);
    QCOMPARE(last->treePosition(), 6);

    const QColor highlight = _list->ruleHighlight();
    QCOMPARE(highlight, QColor(237, 243, 254));
    _list->clearSelection();
    _list->setCurrentItem(nullptr);
    const QImage image = _list->viewport()->grab().toImage();
    const auto shade = [&](QTreeWidgetItem *row) {
        const QRect rect = _list->visualItemRect(row);
        return QColor(image.pixel(_list->viewport()->width() - 3, rect.center().y()));
    };
    const QColor base = _list->palette().color(QPalette::Base);
    QVERIFY(base != highlight);
    QCOMPARE(shade(_group), base);
    QCOMPARE(shade(_flag), highlight);
    QCOMPARE(shade(_short), base);
    QCOMPARE(shade(_free), highlight);
    QCOMPARE(shade(closed), base);
    QCOMPARE(shade(last), base);
    closed->setExpanded(true);
    QCOMPARE(hidden->ruleHighlighted(), true);
    QCOMPARE(last->ruleHighlighted(), false);

    // The first row at the left edge of the row (beside its branch) too.
    const QRect flagRect = _list->visualItemRect(_flag);
    QCOMPARE(QColor(image.pixel(1, flagRect.center().y())), highlight);
}

void tst_vxPropertyListView::readColors_data()
{
    QTest::addColumn<QString>("iniLine"); // the line under [colors]; empty: no key
    QTest::addColumn<QColor>("colour");
    QTest::newRow("no setting") << "" << QColor(237, 243, 254);
    QTest::newRow("three numbers") << "property\\rule_highlight=\"12,34,56\"" << QColor(12, 34, 56);
    QTest::newRow("written by hand, unquoted") << "property\\rule_highlight=12,34,56" << QColor(12, 34, 56);
    QTest::newRow("two parts") << "property\\rule_highlight=\"10,20\"" << QColor(237, 243, 254);
    QTest::newRow("four parts") << "property\\rule_highlight=\"1,2,3,4\"" << QColor(237, 243, 254);
    QTest::newRow("empty parts dropped") << "property\\rule_highlight=\"1,,2,3\"" << QColor(1, 2, 3);
    QTest::newRow("no numbers") << "property\\rule_highlight=\"a,b,c\"" << QColor(0, 0, 0);
    QTest::newRow("empty text keeps no colour") << "property\\rule_highlight=" << QColor();
}

void tst_vxPropertyListView::readColors()
{
    QFETCH(QString, iniLine);
    const QString file
        = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Bexmoor"), QStringLiteral("qd"))
              .fileName();
    QVERIFY(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!iniLine.isEmpty())
            ini.write("[colors]\n" + iniLine.toUtf8() + "\n");
    }
    vxPropertyListView list;
    QFile::remove(file);
    QTEST(list.ruleHighlight(), "colour");
}

QTEST_MAIN(tst_vxPropertyListView)
#include "tst_vxpropertylistview.moc"
