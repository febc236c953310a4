/*
 * Packs a category into drag data as one line of text and unpacks it again. encode and decode must
 * agree on the field order and on how blanks in the name are hidden, since a blank separates the
 * fields. The constructor stores both the encoded text and a copy of the info, so a drop target
 * can use either.
 */
#include "vxcategorydrag.h"

#include <QStringList>

#include "vxsourcelistview.h"

namespace {

const QString kEscapedUnderscore = QStringLiteral("&#095;");

bool readInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool readFlag(const QString &text, bool &flag)
{
    int value = 0;
    if (!readInt(text, value))
        return false;
    flag = value != 0;
    return true;
}

} // namespace

vxCategoryDrag::vxCategoryDrag(const vxCategoryInfo &info, vxSourceListView *dragSource, const QString &name)
    : _info(info)
    , _source(dragSource)
{
    setObjectName(name);
    setData(QString::fromLatin1(mimeType), encode(info));
}

QByteArray vxCategoryDrag::encode(const vxCategoryInfo &info)
{
    QString name = info.name;
    // Underscores first: afterwards each remaining underscore stands for a blank, so "my_new list"
    // becomes "my&#095;new_list".
    name.replace(QLatin1Char('_'), kEscapedUnderscore);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const QStringList fields { QString::number(info.id), name, flag(info.noDelete), flag(info.isLibrary),
        flag(info.isSmart), flag(info.displayFixed), QString::number(info.displayOrder),
        QString::number(info.count) };
    return fields.join(QLatin1Char(' ')).toLatin1();
}

bool vxCategoryDrag::decode(const QMimeData *source, vxCategoryInfo &info)
{
    if (!source || !source->hasFormat(QString::fromLatin1(mimeType)))
        return false;
    return decode(source->data(QString::fromLatin1(mimeType)), info);
}

bool vxCategoryDrag::decode(const QByteArray &data, vxCategoryInfo &info)
{
    const QStringList fields = QString::fromLatin1(data).split(QLatin1Char(' '));
    if (fields.size() != 8)
        return false;
    // Filled on the side, so info keeps its old contents when a field cannot be read.
    vxCategoryInfo read;
    if (!readInt(fields.at(0), read.id) || !readFlag(fields.at(2), read.noDelete)
        || !readFlag(fields.at(3), read.isLibrary) || !readFlag(fields.at(4), read.isSmart)
        || !readFlag(fields.at(5), read.displayFixed) || !readInt(fields.at(6), read.displayOrder)
        || !readInt(fields.at(7), read.count))
        return false;
    QString name = fields.at(1);
    // The reverse order of encode: blanks come back before the escaped underscores, which would
    // otherwise turn into blanks too.
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(kEscapedUnderscore, QStringLiteral("_"));
    read.name = name;
    info = read;
    return true;
}
