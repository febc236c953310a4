#pragma once

#include <QString>

class QWidget;

// The three cleaners of the main window's Tools menu. Each asks with a warning
// box ("&OK" default, "&Cancel" on Escape; texts in the context "vxMainWindow")
// and on "&OK" empties one folder of the data folder. They return whether the
// user agreed.
class vxCacheTools
{
public:
    // The cookies folder: "Delete Cookies".
    static bool deleteCookies(QWidget *parent);
    // The cache folder: "Delete Temporary Files".
    static bool deleteCache(QWidget *parent);
    // The engines folder, so every engine definition is fetched again: "Force Update".
    static bool forceUpdate(QWidget *parent);

    // Removes every regular file directly inside folder, hidden ones and names
    // without a dot included. Sub-folders (and what they hold) and files that
    // cannot be removed stay; nothing is reported. Returns the number removed.
    static int removeFiles(const QString &folder);

private:
    static bool askAndRemove(
        QWidget *parent, const char *caption, const char *question, const QString &folder);
};
