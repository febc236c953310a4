#pragma once

#include <functional>

#include <QSettings>

// The program's one settings store: an INI file in the user's configuration
// folder ($XDG_CONFIG_HOME/Bexmoor/Corvelle/6.ini), under the maker "Bexmoor"
// and the product "Corvelle/6". Keys keep their written form ("/pref" +
// "/app/threads/"); QSettings folds the slashes. Create one where it is used:
// an instance belongs to the thread that made it.
//
// Qt's save of an INI file lets a new file replace the old one even when the
// last of it could not be written (a full disk, a file size limit). So the
// settings are built on a format of our own with the same INI text
// (vxIniFormat), whose writer checks every write and has it put on the disk
// before Qt may commit the new file: a save that fails leaves the old file
// as it was, whichever way Qt was saving. Then, as when the lock cannot be
// taken (below), the settings stop being saved for the rest of the process,
// and the private copy later objects work on starts from what the process
// held, the changes that could not be saved included.
//
// The file and its lock are files of the program's own: whatever other than
// a regular file stands under their names is replaced before a settings
// object reads or saves (at construction, sync(), the save Qt posts after a
// change, and destruction), so Qt never follows a link there. A new settings
// file is made readable by its owner alone: it can hold the mail password.
//
// Qt waits for the lock without a limit before it saves. So at the same
// points the lock is tried first, for a few seconds; when it cannot be taken
// (a folder in its place, a holder that never lets go), or a folder stands
// in the file's own place, the settings stop being saved for the rest of the
// process: it is said once (the handler, a warning), and every later
// settings object works on a private copy of the settings, so the program
// goes on with what it read and what it changes since, and ends. A lock a
// live program holds is never moved aside: only a folder, or the lock of a
// holder that has ended, is.
class vxSettings : public QSettings
{
public:
    explicit vxSettings(QObject *parent = nullptr);
    ~vxSettings() override;

    void sync();

    // Changes the program's settings as the file holds them at that moment:
    // under the settings lock the file is read, change edits what it holds,
    // and the result is saved before the lock is let go. Processes side by
    // side that each add to one value (the recent projects) so keep what
    // the others added. Where it cannot be done so (saving stopped, the
    // lock not taken, the file damaged, the save failed), change edits what
    // a settings object holds, saved as any change: a save that fails then
    // stops saving as it does for any object. False when the change was not
    // saved to the file.
    static bool update(const std::function<void(QSettings::SettingsMap &map)> &change);
    // AccessError, too, for an object on the private copy: what it saves
    // lasts only as long as the process.
    Status status() const;

    // Whether, and why (one sentence naming the file and its lock), the
    // settings are no longer saved in this process.
    static bool isSavingStopped();
    static QString whySavingStopped();
    // Called once, with whySavingStopped(), on the thread that found that
    // the settings cannot be saved. Set it before the first vxSettings.
    static void setSavingStoppedHandler(std::function<void(const QString &why)> handler);
    // The folder of that private copy, once saving stopped (else empty). It
    // holds what the settings hold. Empty too when a save failed and no copy
    // could be written either: the settings are then kept in memory, on the
    // file that is no longer written.
    static QString privateCopyFolder();
    // Where the private copy is made (a folder "settings-XXXXXX" in it): a
    // folder of the process's own, the user's alone, that goes with the
    // process however it ends, and the copy with it (it is not removed by
    // itself). Asked when saving stops; without one (or when it gives none)
    // the settings read as their defaults from then on. A program that
    // only reads has its settings read there (setReadOnly). Set it before the
    // first vxSettings.
    static void setPrivateCopyPlace(std::function<QString()> place);

    // A program that only reads the settings (trovik) says so before its first
    // vxSettings. Nothing of the settings is then replaced, removed, moved,
    // made or locked, and nothing waited for; vxSettingKey writes nothing.
    // Qt never opens the settings files themselves: each file it would read
    // (the program's, the maker's, those of the system folders) is read
    // once, bounded, from the file opened without waiting and looked at on
    // its descriptor: one that is no regular file (the program's own file a
    // link, too) or over 16 MB is not read, and its settings read as their
    // defaults. What was read goes, for Qt, into a folder "settings-XXXXXX"
    // made in the private copy's place for each settings object and removed
    // as soon as the object has read it (without a place the settings read
    // as their defaults). An object reads the settings as they were when it
    // was made; sync() does nothing.
    static void setReadOnly(bool readOnly);
    static bool isReadOnly();
    // In a program that only reads: called once for every settings file that
    // was not read, with one sentence naming it and saying why. Set it before
    // the first vxSettings.
    static void setNotReadHandler(std::function<void(const QString &why)> handler);

protected:
    bool event(QEvent *event) override;

private:
    void beforeSave();
    // After Qt's save: one that failed stops saving, the process going on
    // with what it holds.
    void afterSave();
};
