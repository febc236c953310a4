#include "vxsplittertext.h"

#include <algorithm>
#include <numeric>

#include <QAbstractItemView>
#include <QEvent>
#include <QList>
#include <QScrollBar>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTimer>

#include "vxsettings.h"

namespace {

const char kMovedProperty[] = "vxSplitterMovedByUser";
const char kFitName[] = "vxFirstPaneFit";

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

// Widens the splitter's first pane the first time it is on screen, once the
// layout has given the splitter its size, and again when refitFirstPane()
// says the content grew, until the user drags the handle.
class FirstPaneFit : public QObject
{
public:
    FirstPaneFit(QSplitter *splitter, std::function<int()> firstPaneWidth)
        : QObject(splitter)
        , _splitter(splitter)
        , _firstPaneWidth(std::move(firstPaneWidth))
    {
        setObjectName(QLatin1String(kFitName));
        splitter->installEventFilter(this);
    }

    // Content that grows before the first show is measured then.
    void refit()
    {
        if (_shown)
            widenLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        watched->removeEventFilter(this);
        _shown = true;
        widenLater();
        return false;
    }

private:
    // Once for a burst of changes (a fill adds rows one by one).
    void widenLater()
    {
        if (_pending)
            return;
        _pending = true;
        QTimer::singleShot(0, this, [this] {
            _pending = false;
            if (!_splitter->property(kMovedProperty).toBool())
                widenFirstPane(_splitter, _firstPaneWidth());
        });
    }

    QSplitter *const _splitter;
    std::function<int()> _firstPaneWidth;
    bool _shown = false;
    bool _pending = false;
};

// Beside a splitter's stored text, that the user set it: a text without it
// was stored by an earlier start that kept whatever the window showed.
QString userMarkPath(const vxSettingKey<QString> &key)
{
    QString path = key.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QLatin1String("ByUser/");
}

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

void restoreSplitterSizes(QSplitter *splitter, const QString &stored, const QString &fallback,
    std::function<int()> firstPaneWidth, bool storedByUser)
{
    StoredSizes read;
    const bool applies = readSplitterText(stored, read) && userSizes(splitter, read);
    if (applies)
        applySizes(splitter, read);
    else
        applySplitterText(splitter, fallback);
    // Only a handle the user dragged counts: setSizes() and the layout's own
    // changes do not emit splitterMoved.
    if (!splitter->property(kMovedProperty).isValid()) {
        splitter->setProperty(kMovedProperty, false);
        QObject::connect(splitter, &QSplitter::splitterMoved, splitter,
            [splitter] { splitter->setProperty(kMovedProperty, true); });
    }
    // The user's own width stays as it is; sizes the program once stored
    // give way to what the content needs now.
    if (firstPaneWidth && !(applies && storedByUser))
        new FirstPaneFit(splitter, std::move(firstPaneWidth));
}

void refitFirstPane(QSplitter *splitter)
{
    if (auto *fit = static_cast<FirstPaneFit *>(
            splitter->findChild<QObject *>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly)))
        fit->refit();
}

void restoreSplitterSizes(
    QSplitter *splitter, const vxSettingKey<QString> &key, std::function<int()> firstPaneWidth)
{
    const vxSettings settings;
    const QString stored = settings.contains(key.path()) ? key.value(settings) : QString();
    const bool byUser = settings.value(userMarkPath(key)).toString() == QLatin1String("true");
    restoreSplitterSizes(splitter, stored, key.defaultValue(), std::move(firstPaneWidth), byUser);
}

QString splitterTextToStore(const QSplitter *splitter)
{
    return splitter->property(kMovedProperty).toBool() ? splitterText(splitter) : QString();
}

bool storeSplitterSizes(const QSplitter *splitter, const vxSettingKey<QString> &key, QSettings &settings)
{
    const QString text = splitterTextToStore(splitter);
    if (text.isNull() || vxSettings::isReadOnly())
        return false;
    key.setValue(settings, text);
    settings.setValue(userMarkPath(key), QStringLiteral("true"));
    return true;
}

int firstPaneWidthFor(const QSplitter *splitter, const QAbstractItemView *list, int content)
{
    int width = splitter->widget(0)->width() - list->viewport()->width() + content;
    // Rows opened later can bring the vertical scroll bar: room for it too.
    const QScrollBar *bar = list->verticalScrollBar();
    if (list->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisibleTo(list))
        width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    return width;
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
