#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include "vxsettings.h"

// One settings key with its group and default, declared once in the key header
// of its area (see vxprojectkeys.h) and read through a typed accessor:
//
//   namespace vxPrefKeys {
//   inline const vxSettingKey<int> threads{"/pref", "/app/threads/", 10};
//   }
//   const int threads = vxPrefKeys::threads.value();
//
// A missing key, or a stored text that does not convert to T, reads as the
// default, so a damaged settings file never yields a garbage value.
template <typename T>
class vxSettingKey
{
public:
    vxSettingKey(const char *group, const char *key, T defaultValue)
        : _group(QString::fromLatin1(group)), _key(QString::fromLatin1(key)), _default(std::move(defaultValue))
    {
    }

    const QString &group() const { return _group; }
    const QString &key() const { return _key; }
    const T &defaultValue() const { return _default; }
    // Group and key as one path for a QSettings at its root group.
    QString path() const { return _group + QLatin1Char('/') + _key; }

    T value() const
    {
        vxSettings settings;
        return value(settings);
    }
    // settings must be at its root group.
    T value(const QSettings &settings) const { return convert(settings.value(path())); }

    // Writes and flushes; false when the store could not be written (the
    // value then lasts only as long as this process) or this program only
    // reads the settings.
    bool setValue(const T &value) const
    {
        if (vxSettings::isReadOnly())
            return false;
        vxSettings settings;
        setValue(settings, value);
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
    void setValue(QSettings &settings, const T &value) const
    {
        if (!vxSettings::isReadOnly())
            settings.setValue(path(), QVariant::fromValue(value));
    }

private:
    T convert(const QVariant &stored) const;

    QString _group;
    QString _key;
    T _default;
};

template <typename T>
T vxSettingKey<T>::convert(const QVariant &stored) const
{
    if (!stored.isValid() || !stored.canConvert<T>())
        return _default;
    return stored.value<T>();
}

template <>
inline QString vxSettingKey<QString>::convert(const QVariant &stored) const
{
    if (!stored.isValid())
        return _default;
    // An unquoted "a,b" in the INI file reads as a list.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(QLatin1Char(','));
    return stored.toString();
}

template <>
inline int vxSettingKey<int>::convert(const QVariant &stored) const
{
    bool ok = false;
    const int value = stored.isValid() ? stored.toString().trimmed().toInt(&ok) : 0;
    return ok ? value : _default;
}

template <>
inline bool vxSettingKey<bool>::convert(const QVariant &stored) const
{
    if (!stored.isValid())
        return _default;
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return _default;
}
