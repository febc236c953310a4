#pragma once

#include <QSettings>

// The program's one settings store: an INI file in the user's configuration
// folder ($XDG_CONFIG_HOME/Bexmoor/Corvelle/6.ini), under the maker "Bexmoor"
// and the product "Corvelle/6". Keys keep their written form ("/pref" +
// "/app/threads/"); QSettings folds the slashes. Create one where it is used:
// an instance belongs to the thread that made it.
class vxSettings : public QSettings
{
public:
    explicit vxSettings(QObject *parent = nullptr);
};
