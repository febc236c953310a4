#include "vxsplittertext.h"

#include <QList>
#include <QSplitter>
#include <QStringList>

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
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','));
    QList<int> sizes;
    QList<bool> hidden;
    for (const QString &part : parts) {
        const QString value = part.trimmed();
        bool ok = false;
        const int size = value.toInt(&ok);
        if (value == QLatin1String("H")) {
            sizes << 0;
            hidden << true;
        } else if (ok && size >= 0) {
            sizes << size;
            hidden << false;
        } else {
            return false;
        }
    }
    for (int i = 0; i < splitter->count() && i < hidden.size(); ++i)
        splitter->widget(i)->setHidden(hidden.at(i));
    splitter->setSizes(sizes);
    return true;
}
