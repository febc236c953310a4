#pragma once

#include <QObject>
#include <QString>

class QEvent;

// The event tracer of the command-line option "filter": writes one debug line
// for every event its watched objects receive and lets the event go on.
// GUI thread only.
class vxEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit vxEventFilter(QObject *parent = nullptr, const QString &name = QString());

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The debug line for one event, as eventFilter writes it. Event types are
    // named as the program's first release named them ("Reparent",
    // "ChildInserted", "AccelOverride" ...); a type without such a name gives
    // the "User" line.
    static QString describe(QObject *watched, QEvent *event);
};

// With the option "filter", makes the window's vxEventFilter (named
// "<class>_event_filter") and installs it on the window and on those of its
// direct children whose class name occurs in the option's value. Without the
// option nothing is made. Task windows call it at the end of their constructor.
void installEventFilters(QObject *window);
