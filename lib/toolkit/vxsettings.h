#pragma once

#include <QSettings>

// The program's one settings store: an INI file in the user's configuration
// folder ($XDG_CONFIG_HOME/Bexmoor/Corvelle/6.ini), under the maker "Bexmoor"
// and the product "Corvelle/6". Keys keep their written form ("/pref" +
// "/app/threads/"); QSettings folds the slashes. Create one where it is used:
// an instance belongs to the thread that made it.
//
// The file and its lock are files of the program's own: whatever other than
// a regular file stands under their names is replaced before a settings
// object reads or saves (at construction, sync(), the save Qt posts after a
// change, and destruction), so Qt never follows a link there. A new settings
// file is made readable by its owner alone: it can hold the mail password.
class vxSettings : public QSettings
{
public:
    explicit vxSettings(QObject *parent = nullptr);
    ~vxSettings() override;

    void sync();

    // A program that only reads the settings (trovik) says so before its first
    // vxSettings: a damaged file is then left where it is, and vxSettingKey
    // writes nothing.
    static void setReadOnly(bool readOnly);
    static bool isReadOnly();

protected:
    bool event(QEvent *event) override;
};
