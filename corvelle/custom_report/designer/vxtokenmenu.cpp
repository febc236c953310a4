/*
 * Turns the fixed list of report placeholders into a popup menu on a tool button, and gives a
 * dialog the text behind an id.
 */
#include "vxtokenmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

namespace {

// The position is the id, so the order here must stay in step with the ids the header documents.
const char *const tokens[vxTokenMenu::count] = {
    "[[project]]",
    "[[date]]",
    "[[time]]",
    "[[datetime]]",
    "[[connection]]",
    "[[company]]",
    "[[first_name]]",
    "[[last_name]]",
    "[[email]]",
    "[[first_date]]",
    "[[last_date]]",
    "[[query]]",
};

} // namespace

const char *vxTokenMenu::token(int id)
{
    return id >= 0 && id < count ? tokens[id] : "";
}

QString vxTokenMenu::text(int id, const char *context)
{
    return QCoreApplication::translate(context, token(id));
}

QMenu *vxTokenMenu::attach(QToolButton *button, const char *context)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("tokenMenu"));
    for (int id = 0; id < count; ++id) {
        // No accelerator: "&" in a token would otherwise vanish from the entry.
        QAction *action = menu->addAction(text(id, context).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The id leads back to the text through text(); the entry itself carries doubled
        // ampersands.
        action->setData(id);
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}
