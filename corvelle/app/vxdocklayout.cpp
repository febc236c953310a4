/*
 * Converts between the arrangement of a main window's tool bars and docks and a text of fixed line
 * positions. toText() sorts the windows of an area by their position on the screen and writes them
 * in that order; fromText() adds them again one after the other, so the order of the entries is
 * what restores the order in the window. fromText() parses the whole text before it touches the
 * window. Floating places go through vxWindowPlace in both directions, and sizes read back are
 * limited to the screen.
 */
#include "vxdocklayout.h"

#include <algorithm>
#include <vector>

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QToolBar>

#include "vxwindowplace.h"

namespace {

// One bracketed entry. The values are x, y, width, height, visible for a floating window, and
// offset, newLine, width, height, visible for one in an area.
struct Entry
{
    QString caption;
    int values[5] = { 0, 0, 0, 0, 0 };
};

// The areas in the order of the text.
const Qt::DockWidgetArea kDockAreas[]
    = { Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea, Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea };
// Runs parallel to kDockAreas: one index selects the same side in both arrays and also the pair of
// lines in the text. A change of order in either changes the meaning of stored layouts.
const Qt::ToolBarArea kToolBarAreas[]
    = { Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::RightToolBarArea, Qt::LeftToolBarArea };

bool isVertical(Qt::ToolBarArea area)
{
    return area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
}

// Direct children that are not in one of the window's tool bar areas are left out, so they are
// neither saved nor found when a layout is applied.
QList<QToolBar *> managedToolBars(const QMainWindow *window)
{
    QList<QToolBar *> result;
    for (QToolBar *bar : window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window->toolBarArea(bar) != Qt::NoToolBarArea)
            result << bar;
    }
    return result;
}

// A floating dock is still a child of the main window, so this finds docked and floating ones
// alike.
QList<QDockWidget *> managedDocks(const QMainWindow *window)
{
    return window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// "[a,1,2,3,4,5][b,...]" -> entries; false when an entry is malformed. A
// caption may itself hold commas: the last five fields are the numbers.
bool parseEntries(const QString &line, std::vector<Entry> *entries)
{
    // An entry runs from "[" to the next "]". An empty line has no match and is valid, giving no
    // entries.
    static const QRegularExpression entryPattern(QStringLiteral("\\[([^\\]]*)\\]"));
    int consumed = 0;
    auto it = entryPattern.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Each entry must begin where the one before it ended, so stray text between two entries
        // is refused; the comparison at the end does the same for text after the last one.
        if (match.capturedStart() != consumed)
            return false;
        consumed = match.capturedEnd();
        QStringList fields = match.captured(1).split(QLatin1Char(','));
        if (fields.size() < 6)
            return false;
        Entry entry;
        for (int i = 0; i < 5; ++i) {
            bool ok = false;
            // Counted from the end. "[a,b,0,0,200,300,1]" has 7 fields, so the numbers start at
            // index 2 and the caption is joined again from the first two as "a,b".
            entry.values[i] = fields.at(fields.size() - 5 + i).trimmed().toInt(&ok);
            if (!ok)
                return false;
        }
        fields.resize(fields.size() - 5);
        entry.caption = fields.join(QLatin1Char(','));
        entries->push_back(entry);
    }
    return consumed == line.size();
}

// The stored sizes are clamped to the screen: a layout saved on a larger
// screen, or damaged, must not put a window out of reach (or give Qt sizes
// whose sums overflow).
constexpr int kMinVisible = 100;

// The fixed rectangle stands in when no screen is known, so that callers get a usable size.
QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// With a screen 1920 wide, 5000 becomes 1920 and 20 becomes 100. On a screen of 80 the lower limit
// drops to 80 as well, and a screen size of 0 counts as 1: qBound needs a lower limit that is not
// above the upper one.
int clampedSize(int size, int screenSize)
{
    return qBound(qMin(kMinVisible, qMax(screenSize, 1)), size, qMax(screenSize, 1));
}

// A floating window's stored place, like the main window's, is counted in
// the pixels of its screen and kept wholly inside it.
QRect floatingPlace(const QList<vxWindowPlace::Screen> &screens, const Entry &entry)
{
    // The screen is chosen by the stored position first, because the conversion of the position
    // and of the size depends on it.
    const vxWindowPlace::Screen screen
        = vxWindowPlace::screenAt(screens, QPoint(entry.values[0], entry.values[1]));
    const QRect area = screen.available;
    const int width = clampedSize(vxWindowPlace::fromStoredLength(entry.values[2], screen), area.width());
    const int height = clampedSize(vxWindowPlace::fromStoredLength(entry.values[3], screen), area.height());
    const QPoint at(vxWindowPlace::fromStoredX(entry.values[0], screen),
        vxWindowPlace::fromStoredY(entry.values[1], screen));
    return vxWindowPlace::fitted(at, QSize(width, height), area);
}

QStringList captionList(const QString &line)
{
    // Every caption is followed by a comma, so "A,B," splits into "A", "B" and an empty last part,
    // which is dropped. An empty line gives one empty part and so an empty list.
    QStringList captions = line.split(QLatin1Char(','));
    if (!captions.isEmpty() && captions.last().isEmpty())
        captions.removeLast();
    return captions;
}

QString entryText(const QString &caption, int a, int b, int c, int d, bool visible)
{
    // A single arg() call with all the texts replaces the markers in one pass, so a "%2" inside a
    // caption is not taken for a marker.
    return QStringLiteral("[%1,%2,%3,%4,%5,%6]")
        .arg(caption, QString::number(a), QString::number(b), QString::number(c), QString::number(d),
            QString::number(visible ? 1 : 0));
}

} // namespace

QString vxDockLayout::toText(const QMainWindow *window)
{
    const QList<QToolBar *> bars = managedToolBars(window);
    const QList<QDockWidget *> docks = managedDocks(window);

    QString floatingNames;
    QString floatingEntries;
    for (QDockWidget *dock : docks) {
        if (!dock->isFloating())
            continue;
        floatingNames += dock->windowTitle() + QLatin1Char(',');
        // Uses the screen the dock is on, which may differ from that of the main window.
        const vxWindowPlace::Screen screen = vxWindowPlace::screen(dock->screen());
        const QPoint at = vxWindowPlace::toStored(dock->geometry().topLeft(), screen);
        const QSize size = vxWindowPlace::toStored(dock->geometry().size(), screen);
        floatingEntries += entryText(
            dock->windowTitle(), at.x(), at.y(), size.width(), size.height(), !dock->isHidden());
    }

    // Hidden windows stay in their area with the visible flag 0, so the
    // first line (windows hidden outside any area) is always empty.
    QString text
        = QStringLiteral("\n") + floatingNames + QLatin1Char('\n') + floatingEntries + QLatin1Char('\n');
    // Writes two lines per area, also when the area is empty, because fromText() finds the lines
    // by their number.
    for (int a = 0; a < 4; ++a) {
        const Qt::ToolBarArea barArea = kToolBarAreas[a];
        const bool vertical = isVertical(barArea);
        // Tool bars are read row by row, or column by column at the sides. In the top area, bars
        // at (0,30), (200,0) and (0,0) are ordered (0,0), (200,0), (0,30).
        auto order = [vertical](const QWidget *l, const QWidget *r) {
            const QPoint p = l->pos();
            const QPoint q = r->pos();
            return vertical ? std::make_pair(p.x(), p.y()) < std::make_pair(q.x(), q.y())
                            : std::make_pair(p.y(), p.x()) < std::make_pair(q.y(), q.x());
        };
        QList<QToolBar *> areaBars;
        for (QToolBar *bar : bars) {
            if (window->toolBarArea(bar) == barArea)
                areaBars << bar;
        }
        // Stable, so windows at equal positions keep the order in which they were found.
        std::stable_sort(areaBars.begin(), areaBars.end(), order);
        QList<QDockWidget *> areaDocks;
        for (QDockWidget *dock : docks) {
            if (!dock->isFloating() && window->dockWidgetArea(dock) == kDockAreas[a])
                areaDocks << dock;
        }
        // Docks of a side area stack top to bottom, of the top and bottom areas left to right.
        std::stable_sort(areaDocks.begin(), areaDocks.end(), [vertical](const QWidget *l, const QWidget *r) {
            const QPoint p = l->pos();
            const QPoint q = r->pos();
            return vertical ? std::make_pair(p.y(), p.x()) < std::make_pair(q.y(), q.x())
                            : std::make_pair(p.x(), p.y()) < std::make_pair(q.x(), q.y());
        });

        QString names;
        QString entries;
        for (int i = 0; i < areaBars.size(); ++i) {
            QToolBar *bar = areaBars.at(i);
            names += bar->windowTitle() + QLatin1Char(',');
            // The first bar starts a line anyway, so a break is noted only from the second on;
            // fromText() follows the same rule. The -1 values say that a tool bar has no stored
            // size.
            const bool newLine = i > 0 && window->toolBarBreak(bar);
            entries += entryText(bar->windowTitle(), 0, newLine ? 1 : 0, -1, -1, !bar->isHidden());
        }
        for (QDockWidget *dock : areaDocks) {
            names += dock->windowTitle() + QLatin1Char(',');
            entries += entryText(dock->windowTitle(), 0, 0, dock->width(), dock->height(), !dock->isHidden());
        }
        text += names + QLatin1Char('\n') + entries + QLatin1Char('\n');
    }
    return text;
}

bool vxDockLayout::fromText(QMainWindow *window, const QString &text)
{
    QString normalized = text;
    // Accepts text whose lines end with CR LF.
    normalized.remove(QLatin1Char('\r'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    // The last line used is number 4 + 2 * 3 = 10, so 11 lines are needed. Text from toText()
    // splits into 12 parts, the last one empty after the final line feed.
    if (lines.size() < 11)
        return false;

    // Everything is parsed into these lists before the first change, which is what lets a
    // malformed text leave the window as it was.
    std::vector<Entry> floating;
    std::vector<Entry> areas[4];
    if (!parseEntries(lines.at(2), &floating))
        return false;
    for (int a = 0; a < 4; ++a) {
        if (!parseEntries(lines.at(4 + 2 * a), &areas[a]))
            return false;
    }

    // The first bar with the title is taken, so titles have to be unique for each bar to get its
    // own entry back.
    auto findBar = [window](const QString &caption) -> QToolBar * {
        for (QToolBar *bar : managedToolBars(window)) {
            if (bar->windowTitle() == caption)
                return bar;
        }
        return nullptr;
    };
    auto findDock = [window](const QString &caption) -> QDockWidget * {
        for (QDockWidget *dock : managedDocks(window)) {
            if (dock->windowTitle() == caption)
                return dock;
        }
        return nullptr;
    };

    const QRect screenArea = availableArea(window);
    for (int a = 0; a < 4; ++a) {
        const Qt::ToolBarArea barArea = kToolBarAreas[a];
        const Qt::DockWidgetArea dockArea = kDockAreas[a];
        // Side areas stack their docks downwards and the others side by side, matching the order
        // in which toText() sorted them.
        const Qt::Orientation stacking = isVertical(barArea) ? Qt::Vertical : Qt::Horizontal;
        bool firstBar = true;
        QList<QDockWidget *> sized;
        QList<int> widths;
        QList<int> heights;
        for (const Entry &entry : areas[a]) {
            const bool visible = entry.values[4] != 0;
            if (QToolBar *bar = findBar(entry.caption)) {
                if (!bar->isAreaAllowed(barArea))
                    continue;
                // The break goes to the end of the area, so it has to be added before the bar that
                // is to start the new line. firstBar changes only once a bar is really placed; a
                // skipped entry at the front does not cause a break before the first bar.
                if (!firstBar && entry.values[1] != 0)
                    window->addToolBarBreak(barArea);
                // Adding a bar the window already has moves it to the end of the area, so going
                // through the entries in turn rebuilds their order.
                window->addToolBar(barArea, bar);
                bar->setVisible(visible);
                firstBar = false;
            } else if (QDockWidget *dock = findDock(entry.caption)) {
                if (!dock->isAreaAllowed(dockArea))
                    continue;
                dock->setFloating(false);
                window->addDockWidget(dockArea, dock, stacking);
                dock->setVisible(visible);
                // Without two positive sizes the dock is placed but its size is left to Qt.
                if (entry.values[2] > 0 && entry.values[3] > 0) {
                    sized << dock;
                    widths << clampedSize(entry.values[2], screenArea.width());
                    heights << clampedSize(entry.values[3], screenArea.height());
                }
            }
        }
        // Done after the area has its docks, because resizeDocks() shares out the space among the
        // docks given to it. The three lists match index by index.
        if (!sized.isEmpty()) {
            window->resizeDocks(sized, widths, Qt::Horizontal);
            window->resizeDocks(sized, heights, Qt::Vertical);
        }
    }

    // Qt tool bars cannot be floated from code; they keep their docked place.
    for (const Entry &entry : floating) {
        if (QDockWidget *dock = findDock(entry.caption)) {
            // Floated first, so that the geometry set next is that of a window of its own, in
            // screen coordinates, and not a place in the main window's layout.
            dock->setFloating(true);
            dock->setGeometry(floatingPlace(vxWindowPlace::screens(), entry));
            dock->setVisible(entry.values[4] != 0);
        }
    }
    // Comes last, so a caption listed as hidden overrides the visible flag of its entry. toText()
    // leaves this line empty, but other text in this form may use it.
    for (const QString &caption : captionList(lines.at(0))) {
        if (QToolBar *bar = findBar(caption))
            bar->setVisible(false);
        else if (QDockWidget *dock = findDock(caption))
            dock->setVisible(false);
    }
    return true;
}
