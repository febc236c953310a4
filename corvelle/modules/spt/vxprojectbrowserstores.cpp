// Saved queries (pb_queries) and snippets (pb_snippets).

#include "vxprojectbrowsermanager.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTreeWidgetItemIterator>

#include "vxdatabaselocker.h"
#include "vxmessagebox.h"
#include "vxprojectbrowsersql.h"
#include "vxsnippetlistview.h"
#include "vxsqlrows.h"

using namespace vxProjectBrowserSql;

// Creates the actions once and connects them; the menu itself stays empty until showSnippetMenu
// fills it for the item clicked.
void vxProjectBrowserManager::createSnippetMenu()
{
    _snippetMenu = new QMenu(_snippetList);
    _snippetMenu->setObjectName(QStringLiteral("snippet_menu"));
    const auto action = [this](const char *name, const QString &text, const QString &tip) {
        // Owned by the manager, not by the menu: QMenu::clear() deletes actions that the menu
        // owns, and showSnippetMenu clears it at every opening.
        auto *created = new QAction(text, this);
        created->setObjectName(QString::fromLatin1(name));
        created->setStatusTip(tip);
        return created;
    };
    _insertSnippetAction = action("insert_snippet_action", tr("&Insert Snippet from Clipboard"),
        tr("Insert the selected text in the query window as a snippet"));
    _cutSnippetAction
        = action("cut_snippet_action", tr("Cu&t"), tr("Cut the selected snippets to the clipboard"));
    _copySnippetAction
        = action("copy_snippet_action", tr("&Copy"), tr("Copy the selected snippets to the clipboard"));
    _deleteSnippetAction
        = action("delete_snippet_action", tr("&Delete"), tr("Delete the selected snippets from the list"));
    // insertSnippet has two forms; this picks the one without arguments, which reads the
    // clipboard. The checked flag of triggered is dropped.
    connect(_insertSnippetAction, &QAction::triggered, this,
        qOverload<>(&vxProjectBrowserManager::insertSnippet));
    connect(_cutSnippetAction, &QAction::triggered, this, &vxProjectBrowserManager::cutSnippet);
    connect(_copySnippetAction, &QAction::triggered, this, &vxProjectBrowserManager::copySnippet);
    connect(_deleteSnippetAction, &QAction::triggered, this, &vxProjectBrowserManager::deleteSnippet);
}

void vxProjectBrowserManager::loadSavedQueries()
{
    _queriesCombo->clear();
    // Index 0 is the blank entry that stands for no saved query. Everything here tests
    // currentIndex() > 0 for a real one, so it has to be added before the names and again after
    // each clear().
    _queriesCombo->addItem(QStringLiteral(" "));
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            if (run(query, QStringLiteral("SELECT name FROM pb_queries"), {},
                    QStringLiteral("vxProjectBrowserManager::loadSavedQueries"))) {
                vxSqlRows rows(query);
                // next() also returns false when reading breaks off, so the end of the loop does
                // not prove that all names came; the error check after it does.
                while (rows.next())
                    _queriesCombo->addItem(query.value(0).toString());
                // Never some of the saved queries shown as all of them.
                if (!checkSqlError(
                        rows.error(), QStringLiteral("vxProjectBrowserManager::loadSavedQueries"))) {
                    _queriesCombo->clear();
                    _queriesCombo->addItem(QStringLiteral(" "));
                }
            }
        }
    }
    _queriesCombo->setCurrentIndex(0);
    emit updateDeleteQueryButton(false);
}

// Connected to textActivated, so it runs when the user picks an entry, not when code sets the
// index. Picking the entry already shown loads its text again and drops the edits made since.
void vxProjectBrowserManager::queriesComboBoxChanged(const QString &name)
{
    // The blank entry stands for no saved query, also when a query is named " ".
    if (_queriesCombo->currentIndex() > 0) {
        QString text;
        bool found = false;
        {
            // The lock covers the look-up alone. It is let go before the editor is filled, since
            // that sets off queryTextChanged and the button signals.
            vxDatabaseLocker locker;
            if (locker) {
                QSqlDatabase &db = *locker.database();
                QSqlQuery query(db);
                if (run(query,
                        QStringLiteral("SELECT query_text FROM pb_queries WHERE ") + equals(db, "name"),
                        { name }, QStringLiteral("vxProjectBrowserManager::queriesComboBoxChanged"))) {
                    vxSqlRows rows(query);
                    if (rows.next()) {
                        text = query.value(0).toString();
                        found = true;
                    }
                    checkSqlError(
                        rows.error(), QStringLiteral("vxProjectBrowserManager::queriesComboBoxChanged"));
                }
            }
        }
        // Tells a saved query with an empty text, which empties the editor, from a failed look-up
        // or a missing row, which leave the editor alone.
        if (found) {
            // Must surround setPlainText: queryTextChanged runs inside that call and would
            // otherwise set the choice back to the blank entry.
            _loadingQuery = true;
            _queryEdit->setPlainText(text);
            _loadingQuery = false;
        }
    }
    emit updateDeleteQueryButton(!_running && _queriesCombo->currentIndex() > 0);
}

void vxProjectBrowserManager::saveQueryAsClicked()
{
    if (_running)
        return;
    bool accepted = false;
    const QString name = QInputDialog::getText(
        nullptr, tr("Save Query As"), tr("Query Name:"), QLineEdit::Normal, QString(), &accepted);
    // Read after the dialog has closed, so it is the editor's text at that moment. A cancelled
    // dialog or an empty name saves nothing.
    const QString text = _queryEdit->toPlainText();
    if (!accepted || name.isEmpty())
        return;
    {
        vxDatabaseLocker locker;
        // Without the database the combo box stays as it is too, since its entry is chosen or
        // added further down.
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        QSqlQuery query(db);
        // A failed look-up counts as a new name.
        bool exists = false;
        // Decides between UPDATE and INSERT. The comparison is exact, so with "Wells" saved,
        // "wells" is a new name and gets its own row.
        if (run(query, QStringLiteral("SELECT name FROM pb_queries WHERE ") + equals(db, "name"), { name },
                QStringLiteral("vxProjectBrowserManager::saveQueryAs::find"))) {
            vxSqlRows rows(query);
            exists = rows.next();
            checkSqlError(rows.error(), QStringLiteral("vxProjectBrowserManager::saveQueryAs::find"));
        }
        // Ends the look-up's result set before the same query object is prepared for the write;
        // the look-up may have stopped at its first row.
        query.finish();
        if (exists) {
            // Starts behind the blank entry, so that a query named " " selects its own entry. The
            // comparison is as exact as the one in the database.
            for (int i = 1; i < _queriesCombo->count(); ++i) {
                if (_queriesCombo->itemText(i) == name) {
                    _queriesCombo->setCurrentIndex(i);
                    break;
                }
            }
            // The values are bound by position: first the text for SET, then the name for WHERE.
            run(query, QStringLiteral("UPDATE pb_queries SET query_text=? WHERE ") + equals(db, "name"),
                { text, name }, QStringLiteral("vxProjectBrowserManager::saveQueryAs::update"));
        } else {
            _queriesCombo->addItem(name);
            // Setting the index from code does not call queriesComboBoxChanged, so the editor
            // keeps the text being saved.
            _queriesCombo->setCurrentIndex(_queriesCombo->count() - 1);
            run(query, QStringLiteral("INSERT INTO pb_queries (name, query_text) VALUES (?,?)"),
                { name, text }, QStringLiteral("vxProjectBrowserManager::saveQueryAs::insert"));
        }
    }
    emit updateDeleteQueryButton(_queriesCombo->currentIndex() > 0);
}

void vxProjectBrowserManager::deleteQueryClicked()
{
    if (_running || _queriesCombo->currentIndex() <= 0)
        return;
    // Taken before removeItem, after which the current text is that of another entry; the DELETE
    // below needs this one.
    const QString name = _queriesCombo->currentText();
    const int answer = vxMessageBox::question(_queryEdit, tr("Project Browser"),
        tr("Delete the selected saved query?"), tr("&Yes"), tr("&No"), QString(), 0, 1);
    // The answer is the index of the button, so 0 is Yes; anything else leaves the query alone.
    if (answer != 0)
        return;
    _queriesCombo->removeItem(_queriesCombo->currentIndex());
    // Qt selects a neighbour when the current entry goes. Without this line the box would name a
    // query whose text is not in the editor.
    _queriesCombo->setCurrentIndex(0);
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlDatabase &db = *locker.database();
            QSqlQuery query(db);
            run(query, QStringLiteral("DELETE FROM pb_queries WHERE ") + equals(db, "name"), { name },
                QStringLiteral("vxProjectBrowserManager::deleteQueryClicked"));
        }
    }
    emit updateDeleteQueryButton(_queriesCombo->currentIndex() > 0);
}

void vxProjectBrowserManager::loadSnippets()
{
    // Emptied before the lock is asked for, so that snippets of the former project do not stay
    // when there is no database.
    _snippetList->clear();
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    if (run(query, QStringLiteral("SELECT snippet FROM pb_snippets"), {},
            QStringLiteral("vxProjectBrowserManager::loadSnippets"))) {
        vxSqlRows rows(query);
        while (rows.next())
            new QTreeWidgetItem(_snippetList, { query.value(0).toString() });
        // Never some of the snippets shown as all of them.
        if (!checkSqlError(rows.error(), QStringLiteral("vxProjectBrowserManager::loadSnippets")))
            _snippetList->clear();
    }
    // In order at once, not only after the list's deferred sort.
    _snippetList->sortItems(0, Qt::AscendingOrder);
}

// Serves both the list's insertSnippet signal and the clipboard form below. A text is kept once:
// if an entry with exactly this text exists, it is selected and scrolled to, and nothing is
// written.
void vxProjectBrowserManager::insertSnippet(const QString &text)
{
    if (_running)
        return;
    for (QTreeWidgetItemIterator it(_snippetList); *it; ++it) {
        if ((*it)->text(0) == text) {
            _snippetList->setCurrentItem(*it);
            _snippetList->scrollToItem(*it);
            return;
        }
    }
    new QTreeWidgetItem(_snippetList, { text });
    // A new item goes to the end of the list, so it has to be sorted into place.
    _snippetList->sortItems(0, Qt::AscendingOrder);
    vxDatabaseLocker locker;
    if (!locker)
        return;
    QSqlQuery query(*locker.database());
    run(query, QStringLiteral("INSERT INTO pb_snippets (snippet) VALUES (?)"), { text },
        QStringLiteral("vxProjectBrowserManager::insertSnippet"));
}

void vxProjectBrowserManager::insertSnippet()
{
    insertSnippet(clipboardText());
}

void vxProjectBrowserManager::copySnippet()
{
    // Without a current item the clipboard keeps what it holds.
    if (QTreeWidgetItem *item = _snippetList->currentItem())
        QGuiApplication::clipboard()->setText(item->text(0), QClipboard::Clipboard);
}

void vxProjectBrowserManager::deleteSnippet()
{
    QTreeWidgetItem *item = _snippetList->currentItem();
    if (_running || !item)
        return;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlDatabase &db = *locker.database();
            QSqlQuery query(db);
            // Exact like the look-ups for queries: deleting "select" leaves a snippet "SELECT" in
            // the table.
            run(query, QStringLiteral("DELETE FROM pb_snippets WHERE ") + equals(db, "snippet"),
                { item->text(0) }, QStringLiteral("vxProjectBrowserManager::deleteSnippet"));
        }
    }
    // Comes after the DELETE, which still reads the item's text. Deleting a QTreeWidgetItem also
    // takes it out of the list.
    delete item;
}

void vxProjectBrowserManager::cutSnippet()
{
    // The copy has to come first, since deleteSnippet destroys the item whose text is copied.
    copySnippet();
    deleteSnippet();
}

void vxProjectBrowserManager::snippetDoubleClicked(QTreeWidgetItem *, int)
{
    // Goes in at the editor's cursor and replaces a selection there. It counts as an edit, so
    // queryTextChanged sets the choice back to the blank entry.
    if (QTreeWidgetItem *item = _snippetList->currentItem())
        _queryEdit->insertPlainText(item->text(0));
}

void vxProjectBrowserManager::showSnippetMenu(QTreeWidgetItem *item, const QPoint &pos, int)
{
    // Built anew at each opening, as the entries depend on the place clicked. The actions survive
    // the clearing, while the separator belongs to the menu and goes with it.
    _snippetMenu->clear();
    // With no text in the clipboard the action is greyed, so the menu cannot add an empty snippet.
    _insertSnippetAction->setEnabled(!clipboardText().isEmpty());
    _snippetMenu->addAction(_insertSnippetAction);
    // Cut, Copy and Delete appear only for a click on an item. They act on the list's current
    // item; the argument just decides whether they are offered.
    if (item) {
        _snippetMenu->addSeparator();
        _snippetMenu->addAction(_cutSnippetAction);
        _snippetMenu->addAction(_copySnippetAction);
        _snippetMenu->addAction(_deleteSnippetAction);
    }
    // Takes a global position, which the connection in createConnections has already worked out,
    // and returns only when the menu has closed.
    _snippetMenu->exec(pos);
}
