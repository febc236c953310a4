#include "vxplaceholdertask.h"

#include <QCoreApplication>

#include "vxfolders.h"

vxPlaceholderTask::vxPlaceholderTask(QWidget *parent, const QString &name, int id, int offset,
    const QString &key, const char *context, const char *caption, const char *iconText,
    const QString &helpPage)
    : vxTaskWindow(parent, name, Qt::Window)
    , _key(key)
{
    setId(id);
    setOffset(offset);
    setHelpFile(folders ? folders->localeFileName(QStringLiteral("help"), helpPage) : helpPage);
    setWindowTitle(QCoreApplication::translate(context, caption));
    setWindowIconText(QCoreApplication::translate(context, iconText));
}

QString vxPlaceholderTask::taskName() const
{
    return _key;
}
