#pragma once

#include <QObject>

// On the query editor: Ctrl+Return (Control alone) and F5 (any modifiers)
// run the query instead of reaching the editor.
class vxQueryEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit vxQueryEventFilter(QObject *parent = nullptr, const QString &name = QString());

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void executePressed();
};
