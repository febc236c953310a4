#pragma once

#include "vxtaskwindow.h"

// Stands in for a task window whose real one comes later: its identity (id,
// offset, image key, help page, caption and icon text, translated in
// context) is already the real one's, so the navigator and the auto mode
// find the task.
class vxPlaceholderTask : public vxTaskWindow
{
    Q_OBJECT

public:
    vxPlaceholderTask(QWidget *parent, const QString &name, int id, int offset, const QString &key,
        const char *context, const char *caption, const char *iconText, const QString &helpPage);

    QString taskName() const override;

private:
    QString _key;
};
