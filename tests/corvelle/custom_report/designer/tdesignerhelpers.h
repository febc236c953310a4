#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

// Ways of driving the designer's widgets as a user does.

// Picks an entry of a combo box with the keyboard (which raises activated()).
inline bool chooseEntry(QComboBox *combo, int index)
{
    combo->setFocus();
    int guard = 64;
    while (combo->currentIndex() != index && guard-- > 0)
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    return combo->currentIndex() == index;
}

// The texts of a list's first column, top to bottom.
inline QStringList rowTexts(const QTreeWidget *list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

inline void clickRow(QTreeWidget *list, QTreeWidgetItem *item)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// What a window system delivers for a double click: press, release, press,
// double click, release (QTest's own double click sends only the third).
inline void doubleClickAt(QWidget *widget, const QPoint &at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

inline void doubleClickRow(QTreeWidget *list, QTreeWidgetItem *item)
{
    doubleClickAt(list->viewport(), list->visualItemRect(item).center());
}

// A click below the last row.
inline void clickEmptySpace(QTreeWidget *list)
{
    const QPoint at(5, list->viewport()->height() - 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline void doubleClickEmptySpace(QTreeWidget *list)
{
    doubleClickAt(list->viewport(), QPoint(5, list->viewport()->height() - 3));
}

// A click on a check box or radio button (on its indicator, which a wide
// layout cell cannot move away from).
inline void clickCheck(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The widget that Tab moves to from widget (visible or not).
inline QWidget *nextTabStop(QWidget *widget)
{
    for (QWidget *next = widget->nextInFocusChain(); next && next != widget;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return next;
    }
    return nullptr;
}

// Shows a widget and makes it the active window, so focus and editors work.
inline bool showActive(QWidget *widget)
{
    widget->show();
    QApplication::setActiveWindow(widget);
    return QTest::qWaitForWindowActive(widget);
}
