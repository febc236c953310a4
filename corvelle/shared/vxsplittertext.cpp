#include "vxsplittertext.h"

#include <algorithm>
#include <numeric>

#include <QAbstractItemView>
#include <QEvent>
#include <QList>
#include <QSplitter>
#include <QStringList>
#include <QTimer>

#include "vxsettings.h"

namespace {

const char kShownProperty[] = "vxSplitterShown";

// The least size the splitter lets a user drag a pane to.
int minimumPaneSize(const QSplitter *splitter, const QWidget *pane)
{
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    const int set = horizontal ? pane->minimumWidth() : pane->minimumHeight();
    if (set > 0)
        return set;
    const QSize hint = pane->minimumSizeHint();
    return std::max(0, horizontal ? hint.width() : hint.height());
}

// A text of the stored form, read.
struct StoredSizes
{
    QList<int> sizes;
    QList<bool> hidden;
};

bool readSplitterText(const QString &text, StoredSizes &read)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString value = part.trimmed();
        bool ok = false;
        const int size = value.toInt(&ok);
        if (value == QLatin1String("H")) {
            read.sizes << 0;
            read.hidden << true;
        } else if (ok && size >= 0) {
            read.sizes << size;
            read.hidden << false;
        } else {
            return false;
        }
    }
    return true;
}

void applySizes(QSplitter *splitter, const StoredSizes &read)
{
    for (int i = 0; i < splitter->count() && i < read.hidden.size(); ++i)
        splitter->widget(i)->setHidden(read.hidden.at(i));
    splitter->setSizes(read.sizes);
}

// Sizes a user can have left: every shown pane at least its minimum (or
// collapsed, where the splitter allows it).
bool userSizes(const QSplitter *splitter, const StoredSizes &read)
{
    for (int i = 0; i < splitter->count() && i < read.sizes.size(); ++i) {
        const int size = read.sizes.at(i);
        if (read.hidden.at(i) || (size == 0 && splitter->isCollapsible(i)))
            continue;
        if (size < minimumPaneSize(splitter, splitter->widget(i)))
            return false;
    }
    return true;
}

void widenFirstPane(QSplitter *splitter, int wanted)
{
    QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2 || wanted <= sizes.at(0))
        return;
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    const int room = sizes.at(1) - minimumPaneSize(splitter, splitter->widget(1));
    const int width = std::min({ wanted, total / 2, sizes.at(0) + std::max(0, room) });
    if (width <= sizes.at(0))
        return;
    sizes[1] -= width - sizes.at(0);
    sizes[0] = width;
    splitter->setSizes(sizes);
}

// Notes the splitter's first time on screen, and then widens its first pane
// when asked (once the layout has given the splitter its size).
class ShownWatch : public QObject
{
public:
    ShownWatch(QSplitter *splitter, std::function<int()> firstPaneWidth)
        : QObject(splitter)
        , _firstPaneWidth(std::move(firstPaneWidth))
    {
        splitter->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *splitter = static_cast<QSplitter *>(watched);
        splitter->setProperty(kShownProperty, true);
        splitter->removeEventFilter(this);
        if (_firstPaneWidth) {
            QTimer::singleShot(0, splitter,
                [splitter, width = std::move(_firstPaneWidth)] { widenFirstPane(splitter, width()); });
        }
        deleteLater();
        return false;
    }

private:
    std::function<int()> _firstPaneWidth;
};

} // namespace

QString splitterText(const QSplitter *splitter)
{
    QStringList parts;
    const QList<int> sizes = splitter->sizes();
    for (int i = 0; i < splitter->count(); ++i) {
        if (splitter->widget(i)->isHidden())
            parts << QStringLiteral("H");
        else
            parts << QString::number(sizes.value(i));
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool applySplitterText(QSplitter *splitter, const QString &text)
{
    StoredSizes read;
    if (!readSplitterText(text, read))
        return false;
    applySizes(splitter, read);
    return true;
}

void restoreSplitterSizes(
    QSplitter *splitter, const QString &stored, const QString &fallback, std::function<int()> firstPaneWidth)
{
    StoredSizes read;
    const bool applies = readSplitterText(stored, read) && userSizes(splitter, read);
    if (applies)
        applySizes(splitter, read);
    else
        applySplitterText(splitter, fallback);
    new ShownWatch(splitter, applies ? std::function<int()>() : std::move(firstPaneWidth));
}

void restoreSplitterSizes(
    QSplitter *splitter, const vxSettingKey<QString> &key, std::function<int()> firstPaneWidth)
{
    const vxSettings settings;
    const QString stored = settings.contains(key.path()) ? key.value(settings) : QString();
    restoreSplitterSizes(splitter, stored, key.defaultValue(), std::move(firstPaneWidth));
}

QString splitterTextToStore(const QSplitter *splitter)
{
    return splitter->property(kShownProperty).toBool() ? splitterText(splitter) : QString();
}

int firstPaneWidthFor(const QSplitter *splitter, const QAbstractItemView *list, int content)
{
    return splitter->widget(0)->width() - list->viewport()->width() + content;
}
