#include "vxbrowser.h"

#include <QLabel>
#include <QProcess>

#include "vxdetector.h"

QString browserCommand;

void readBrowserCommand()
{
    const QStringList entries = qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        browserCommand = entry.trimmed();
        browserCommand.replace(QLatin1String("%s"), QLatin1String("%1"));
        return;
    }
    browserCommand = QStringLiteral("xdg-open %1");
}

bool openUrl(const QString &url)
{
    QString target = url;
    target.replace(QLatin1Char(' '), QLatin1String("%20"));
    target.replace(QLatin1Char('"'), QLatin1String("%22"));

    QStringList arguments = QProcess::splitCommand(browserCommand);
    if (arguments.isEmpty())
        return false;
    bool placed = false;
    for (QString &argument : arguments) {
        if (argument.contains(QLatin1String("%1"))) {
            argument.replace(QLatin1String("%1"), target);
            placed = true;
        }
    }
    if (!placed)
        arguments << target;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

bool openLabelLink(QWidget *widget)
{
    const auto *label = qobject_cast<QLabel *>(widget);
    if (!label)
        return false;
    const QString text = label->text();
    vxDetector detector;
    detector.addMarker(1, 0, QStringLiteral("href=\""), vxMarker::CaseInsensitive | vxMarker::SkipWhiteSpace);
    int position = 0;
    if (!detector.scan(text, position))
        return false;
    const int end = text.indexOf(QLatin1Char('"'), position);
    if (end < 0)
        return false;
    return openUrl(text.mid(position, end - position));
}
