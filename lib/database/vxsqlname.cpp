/*
 * Compares each character with ASCII ranges, so an accented letter, which QChar::isLetter() would
 * accept, makes the whole name fail.
 */
#include "vxsqlname.h"

bool vxIsPlainName(const QString &name, vxSqlNameStart start)
{
    if (name.isEmpty() || (start == vxSqlNameStart::letter && name.at(0).isDigit()))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
}
