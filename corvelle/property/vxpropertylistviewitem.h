#pragma once

#include <QPointer>
#include <QTreeWidgetItem>
#include <QWidget>

#include "vxpropertylistview.h"

// One row of a vxPropertyListView: column 0 the caption, column 1 the value.
// A row kind makes its editor in createEditor; the base row makes none and so
// cannot be edited. The editor is a child of the list's viewport, owned by
// the row while the edit runs.
class vxPropertyListViewItem : public QTreeWidgetItem
{
public:
    explicit vxPropertyListViewItem(QTreeWidget *parent);
    explicit vxPropertyListViewItem(QTreeWidgetItem *parent);
    ~vxPropertyListViewItem() override;

    // The row's own value: never the inherited text below.
    virtual QString value() const;
    // The name the owner stores the value under; empty in the base.
    virtual QString keyName() const;
    virtual void setValue(const QString &value);
    virtual void takeEditorValue(QWidget *editor);
    virtual void restoreValue(QWidget *editor);
    // Null: the row cannot be edited.
    virtual QWidget *createEditor(QWidget *parent);

    // Makes and shows the editor; false when the row makes none.
    bool startEdit();
    // The row takes the editor's text; the editor goes.
    void commitEdit();
    // The row gets back the text it showed when the editor was made.
    void discardEdit();
    // Lays the editor over the row's Value cell.
    void placeEditor();

    QWidget *editor() const { return _editor; }

    // What the row stands for while its own value is empty (an engine's
    // option takes the global one, the global one a built-in default): the
    // Value cell shows it greyed, with the tool tip; value() stays empty and
    // so nothing of it is ever written.
    void setInheritedText(const QString &text, const QString &toolTip = QString());
    QString inheritedText() const { return _inheritedText; }
    // The Value cell shows the inherited text.
    bool showsInherited() const;
    QVariant data(int column, int role) const override;
    // The row's place among all rows of the list in tree order (a parent
    // before its children, those of closed rows included), from 0.
    int treePosition() const;
    // Rows at odd places paint on the list's highlight colour.
    bool ruleHighlighted() const { return treePosition() % 2 == 1; }

protected:
    vxPropertyListView *listView() const;
    // The own text of the Value cell, as stored; text(1) shows the inherited
    // text in its place while this is empty.
    QString ownText() const;

private:
    friend class vxPropertyListView;

    void endEdit();

    QPointer<QWidget> _editor;
    // The list while the edit runs: a row taken out of its list (as clear()
    // does) no longer knows it otherwise.
    QPointer<vxPropertyListView> _list;
    QString _inheritedText;
    QString _inheritedToolTip;
};
