/*
 * Controls the picture in column 0 of an engine's row, which is either the engine's own icon or
 * one of four spinner frames shared by the rows. The constructor picks the icon, styles five
 * columns and puts the row on top. Later changes depend on _busy and _frame, which are public so
 * that the code driving the spinner can set them.
 */
#include "vxenginelistviewitem.h"

#include <array>

#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QTreeWidget>

#include "vximages.h"

namespace {

struct SpinnerFrames
{
    std::array<QIcon, 4> icons;
    std::array<QString, 4> names;
};

// Made on first use in the GUI thread and kept to the end of the process
// (pixmaps must not outlive the application object's clean-up).
const SpinnerFrames &spinnerFrames()
{
    static const SpinnerFrames *frames = [] {
        auto *made = new SpinnerFrames;
        for (int i = 0; i < 4; ++i) {
            made->names[i] = QStringLiteral("spinner%1.png").arg(i + 1);
            made->icons[i] = QIcon(loadPixmap(made->names[i]));
        }
        return made;
    }();
    return *frames;
}

} // namespace

vxEngineListViewItem::vxEngineListViewItem(QTreeWidget *list, int engineId, const QString &name, bool inactive)
    : QTreeWidgetItem(Type)
    , _engineId(engineId)
    , _inactive(inactive)
{
    _iconName = QStringLiteral("se_%1.png").arg(engineId);
    QPixmap icon = loadPixmap(_iconName);
    // With no picture for this id the name changes along with the icon, so that iconName reports
    // what is really shown.
    if (icon.isNull()) {
        _iconName = QStringLiteral("blank_16x16.png");
        icon = loadPixmap(_iconName);
    }
    _icon = QIcon(icon);
    // Loads the shared frames with the first row, so no later turn of the spinner has to.
    spinnerFrames();

    setText(0,
        inactive ? name + QCoreApplication::translate("vxTaskCheckPositions", " (Inactive)") : name);
    QFont bold;
    bold.setBold(true);
    const QBrush ground(QColor(237, 243, 254));
    const QBrush grey(QColor(192, 192, 192));
    for (int column = 0; column < 5; ++column) {
        setData(column, Qt::FontRole, bold);
        setBackground(column, ground);
        if (inactive)
            setForeground(column, grey);
    }
    showIcon();
    // Inserting at 0 turns the order round: rows made as A, B, C are listed as C, B, A.
    if (list)
        list->insertTopLevelItem(0, this);
}

void vxEngineListViewItem::showExpanded()
{
    _collapsed = false;
    // An idle row shows its icon already.
    if (_busy)
        showIcon();
}

void vxEngineListViewItem::showCollapsed()
{
    _collapsed = true;
    if (_busy) {
        _frame = 0;
        showFrame(0);
    }
}

void vxEngineListViewItem::showIcon()
{
    _showsIcon = true;
    setIcon(0, _icon);
}

// Does not store the frame. Set _frame along with it, because iconName reads that: frame 2 is
// reported as "spinner3.png".
void vxEngineListViewItem::showFrame(int frame)
{
    _showsIcon = false;
    setIcon(0, spinnerFrame(frame));
}

QString vxEngineListViewItem::iconName() const
{
    return _showsIcon ? _iconName : spinnerFrameName(_frame);
}

QIcon vxEngineListViewItem::spinnerFrame(int frame)
{
    // at() throws for a frame outside 0 to 3; a negative one becomes a huge index and throws too.
    return spinnerFrames().icons.at(size_t(frame));
}

QString vxEngineListViewItem::spinnerFrameName(int frame)
{
    return spinnerFrames().names.at(size_t(frame));
}
