#pragma once

#include <algorithm>

#include <QEvent>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStringList>

// Watches what a progress dialog's bar shows (each time it is painted)
// while it lives and notes every step back within one label (one pass), as
// "<label>: 65% -> 55%". With pictures on, it also keeps the dialog as shown
// on either side of each change of pass and each step back, for a person to
// look at (saveFrames).
class tProgressRecorder : public QObject
{
public:
    explicit tProgressRecorder(QProgressDialog *dialog, bool pictures = false)
        : _dialog(dialog)
        , _bar(dialog->findChild<QProgressBar *>())
        , _pictures(pictures)
    {
        if (_bar)
            _bar->installEventFilter(this);
    }

    QStringList back;
    QStringList labels; // the labels the bar was shown under, last use last

    // The frames kept, one under the other; false when there are none.
    bool saveFrames(const QString &path) const
    {
        if (_frames.isEmpty())
            return false;
        int width = 0, height = 0;
        for (const QPixmap &frame : _frames) {
            width = std::max(width, frame.width());
            height += frame.height() + 6;
        }
        QPixmap strip(width, height);
        strip.fill(Qt::darkGray);
        QPainter painter(&strip);
        int y = 0;
        for (const QPixmap &frame : _frames) {
            painter.drawPixmap(0, y, frame);
            y += frame.height() + 6;
        }
        painter.end();
        return strip.save(path);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _bar && event->type() == QEvent::Paint && !_grabbing && _bar->value() >= _bar->minimum()
            && _bar->maximum() > _bar->minimum()) {
            const int now = int(qint64(_bar->value() - _bar->minimum()) * 100 / (_bar->maximum() - _bar->minimum()));
            const QString label = _dialog->labelText();
            const bool stepBack = label == _label && now < _percent;
            if (stepBack)
                back << QStringLiteral("%1: %2% -> %3%").arg(label).arg(_percent).arg(now);
            if (_pictures && (label != _label || now != _percent)) {
                _grabbing = true;
                const QPixmap frame = _dialog->grab();
                _grabbing = false;
                if ((stepBack || label != _label) && !_last.isNull() && _frames.size() < 16)
                    _frames << _last << frame;
                _last = frame;
            }
            _label = label;
            _percent = now;
            labels.removeAll(label);
            labels << label;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QProgressDialog *_dialog;
    QProgressBar *_bar;
    bool _pictures;
    bool _grabbing = false;
    QString _label;
    int _percent = 0;
    QPixmap _last;
    QList<QPixmap> _frames;
};
