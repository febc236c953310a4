/*
 * Writes the texts and icons of one tree row and keeps the icon of its engine row in step. Texts
 * pass through setResults, which showFailure also uses to wipe the row first. For icons,
 * startSpinner opens a run, spin advances it, and the three show calls end it through showState.
 * The row borrows _busy and _frame of its engine item, so a closed engine row can turn in place of
 * its hidden child.
 */
#include "vxkeywordlistviewitem.h"

#include <QBrush>
#include <QCoreApplication>
#include <QIcon>
#include <QLocale>

#include "vxenginelistviewitem.h"
#include "vximages.h"

namespace {

// The values index kStateNames and the icon array, so their order, the names and the count of 3
// below must change together.
enum State { Blank, TimedOut, Done };

const char *const kStateNames[] = { "blank_16x16.png", "bullet_red_16.png", "bullet_16.png" };

// Loaded once in the GUI thread and kept to the end of the process.
const QIcon &stateIcon(int state)
{
    static const QIcon *icons = [] {
        auto *made = new QIcon[3];
        for (int i = 0; i < 3; ++i)
            made[i] = QIcon(loadPixmap(QString::fromLatin1(kStateNames[i])));
        return made;
    }();
    return icons[state];
}

} // namespace

vxKeywordListViewItem::vxKeywordListViewItem(vxEngineListViewItem *parent, int rankingKeywordId,
    const QString &keyword, const QString &pages, const QString &results, const QString &total, double seconds)
    : QTreeWidgetItem(Type)
    , _rankingKeywordId(rankingKeywordId)
    , _engineItem(parent)
{
    stateIcon(Blank);
    setText(0, keyword);
    setResults(pages, results, total, seconds);
    if (parent->_inactive) {
        const QBrush grey(QColor(192, 192, 192));
        for (int column = 0; column < 5; ++column)
            setForeground(column, grey);
    }
    // Inserted at 0, so rows created as a, b, c stand as c, b, a.
    parent->insertChild(0, this);
}

void vxKeywordListViewItem::setResults(
    const QString &pages, const QString &results, const QString &total, double seconds)
{
    setText(1, pages);
    setText(2, results);
    setText(3, totalText(total, seconds));
    setText(4, secondsText(seconds));
    for (int column = 0; column < 5; ++column)
        setToolTip(column, QString());
}

void vxKeywordListViewItem::showFailure(const QString &reason)
{
    // Must come first, since it empties every column and tool tip; the 0.0 seconds leave columns 3
    // and 4 empty.
    setResults(QString(), QString(), QString(), 0.0);
    setText(1, reason);
    for (int column = 0; column < 5; ++column)
        setToolTip(column, reason);
}

int vxKeywordListViewItem::engineId() const
{
    return _engineItem->_engineId;
}

void vxKeywordListViewItem::startSpinner()
{
    _engineItem->_busy = true;
    if (_engineItem->_collapsed) {
        _engineItem->_frame = 0;
        _engineItem->showFrame(0);
    }
    _frame = 0;
    _iconName = nullptr;
    setIcon(0, vxEngineListViewItem::spinnerFrame(0));
}

void vxKeywordListViewItem::spin()
{
    if (++_frame == 4)
        _frame = 1;
    _iconName = nullptr;
    setIcon(0, vxEngineListViewItem::spinnerFrame(_frame));
    // The engine row counts its own frames, because it may have been open when this row's spinner
    // started.
    if (_engineItem->_busy && _engineItem->_collapsed) {
        if (++_engineItem->_frame == 4)
            _engineItem->_frame = 1;
        _engineItem->showFrame(_engineItem->_frame);
    }
}

void vxKeywordListViewItem::showDone()
{
    showState(Done);
}

void vxKeywordListViewItem::showFailed()
{
    showState(Blank);
}

void vxKeywordListViewItem::showTimedOut()
{
    showState(TimedOut);
}

void vxKeywordListViewItem::showState(int state)
{
    _iconName = kStateNames[state];
    setIcon(0, stateIcon(state));
    _engineItem->_busy = false;
    _engineItem->showIcon();
}

QString vxKeywordListViewItem::iconName() const
{
    if (_iconName)
        return QString::fromLatin1(_iconName);
    return vxEngineListViewItem::spinnerFrameName(_frame);
}

QString vxKeywordListViewItem::totalText(const QString &total, double seconds)
{
    // A total of "1234567" shows as "1,234,567" in an English locale, and text that is no number
    // shows as 0. Without a total, a job that took time shows "--" and one with 0 seconds shows
    // nothing.
    if (!total.isEmpty())
        return QLocale().toString(total.toULongLong(nullptr, 10));
    if (seconds == 0.0)
        return QString(QLatin1String(""));
    return QCoreApplication::translate("vxTaskCheckPositions", "--");
}

QString vxKeywordListViewItem::secondsText(double seconds)
{
    // Six significant digits are kept, so 12.3456789 shows as 12.3457.
    if (seconds == 0.0)
        return QString(QLatin1String(""));
    const QLocale locale;
    // The lower-case exponent of 'g' ("1.23457e+06"); the locale writes it in capitals.
    const QString exponent = locale.exponential();
    return locale.toString(seconds, 'g', 6).replace(exponent, exponent.toLower());
}
