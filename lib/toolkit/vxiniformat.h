#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

// The text of an INI settings file, as QSettings::IniFormat reads and writes
// it, without a file: so that the settings can be written through a save of
// our own, where every write is checked before the new file takes the old
// one's place (Qt's own INI writer lets a save whose last flush failed
// replace the file). The program's settings objects are built on this
// format (vxSettings); the files stay the INI files they were, read and
// written by either side.
//
// Keys are the full paths QSettings uses ("pref/app/threads"): the part
// before the first '/' names the section, keys without one go to
// [General]. Values come back as Qt's reader gives them: texts as QString, a
// list as QStringList (or QVariantList when an item holds a typed value), the
// typed forms (@ByteArray, @String, @Variant, @DateTime, @Rect, @Size,
// @Point, @Invalid) as their types. Sections and keys are written in key
// order: the file's order is not kept.
//
// A streamed form (@Variant, @DateTime) is decoded only for the plain types
// whose stream holds all they make (numbers, texts, bytes, dates and times,
// geometry, a URL): the program writes neither form, and the stream of a
// list or a map reserves what a count in it says and nests without end, so
// a few bytes could ask for any amount of memory. Any other type comes back
// as an Unread value, which reads as no value of the program's and is
// written back as it was.
class vxIniFormat
{
public:
    struct Unread
    {
        QString text; // the whole form, "@Variant(...)"
        friend bool operator==(const Unread &a, const Unread &b) { return a.text == b.text; }
    };

    enum class Read
    {
        Sound,
        // A line that is neither a key, a section nor a comment was left out;
        // Qt reads the rest and reports a format error only once it has read
        // that section.
        LinesSkipped,
        // A section line without its ']': Qt reports a format error as soon
        // as it reads the file (and a settings object on our format reads
        // nothing of it).
        Damaged
    };

    // map receives what could be read, also from a damaged text.
    static Read read(QByteArrayView text, QSettings::SettingsMap &map);
    static QByteArray write(const QSettings::SettingsMap &map);
};
