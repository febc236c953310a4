#pragma once

#include <QString>

class QMenu;
class QToolButton;

// The Insert Token menu of the notes and legend item dialogs: the twelve
// placeholders a report replaces when it is built, "[[project]]" (id 0) to
// "[[query]]" (id 11). Each entry's text, translated in the given context, is
// the text inserted; its id is the action's data.
namespace vxTokenMenu {
constexpr int count = 12;

// The token of an id, untranslated; empty outside 0 to 11.
const char *token(int id);

// The entry's text: the token translated in the dialog's context.
QString text(int id, const char *context);

// Builds the menu as a child of button and makes it the button's popup,
// opened at once on a press.
QMenu *attach(QToolButton *button, const char *context);
} // namespace vxTokenMenu
