#pragma once

// A symbolic link planted under the name of one of the programs' own files:
// to a file, dangling, or to a FIFO, each target in a folder of its own.
// After the program has written its file, untouched() tells whether the
// target was left alone (the file's bytes and time, the dangling target
// still missing, the FIFO still a FIFO that nobody opened), and entryKind()
// what now stands under the name.

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include "cvopenwatch.h"

class cvPlantedLink
{
public:
    enum Kind
    {
        ToFile,
        Dangling,
        ToFifo
    };
    static constexpr int kinds = 3;

    // For the names of table rows.
    static QString kindName(int kind)
    {
        static const char *const names[] = { "link to a file", "dangling link", "link to a FIFO" };
        return QLatin1String(names[kind]);
    }

    // Plants the link at name; the target goes into targetFolder (made when
    // missing), named after name's file name. content: the target file's.
    cvPlantedLink(const QString &name, int kind, const QString &targetFolder,
        const QByteArray &content = QByteArrayLiteral("not the program's\n"))
        : _name(name)
        , _kind(Kind(kind))
        , _content(content)
    {
        QDir().mkpath(targetFolder);
        QDir().mkpath(QFileInfo(name).path());
        QFile::remove(name);
        _target = QDir(targetFolder).filePath(QFileInfo(name).fileName() + QStringLiteral(".target"));
        QFile::remove(_target);
        if (_kind == ToFile) {
            QFile file(_target);
            if (!file.open(QIODevice::WriteOnly) || file.write(_content) != _content.size() || !file.flush())
                return;
            // In the past, so that any write shows.
            _time = QDateTime::currentDateTimeUtc().addDays(-2);
            if (!file.setFileTime(_time, QFileDevice::FileModificationTime))
                return;
        } else if (_kind == ToFifo) {
            _fifo = std::make_unique<cvFifo>(_target);
            if (!_fifo->isValid())
                return;
            _watch = std::make_unique<cvOpenWatch>(_target);
            if (!_watch->isValid())
                return;
        }
        _valid = ::symlink(QFile::encodeName(_target).constData(), QFile::encodeName(name).constData()) == 0;
    }

    bool isValid() const { return _valid; }
    const QString &name() const { return _name; }
    const QString &target() const { return _target; }

    // Empty when the target was left alone, else what happened to it.
    QString untouched() const
    {
        const QString kind = entryKind(_target);
        switch (_kind) {
        case ToFile: {
            if (kind != QLatin1String("file"))
                return QStringLiteral("the target is now: ") + kind;
            QFile file(_target);
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != _content)
                return QStringLiteral("the target's content changed");
            if (QFileInfo(_target).lastModified().toUTC() != _time)
                return QStringLiteral("the target's time changed");
            return QString();
        }
        case Dangling:
            return kind == QLatin1String("missing") ? QString()
                                                    : QStringLiteral("the target was made: ") + kind;
        case ToFifo:
            if (kind != QLatin1String("fifo"))
                return QStringLiteral("the FIFO is now: ") + kind;
            if (_watch->opened() || _fifo->released() > 0)
                return QStringLiteral("the FIFO was opened");
            return QString();
        }
        return QStringLiteral("?");
    }

    // "missing", "file", "link", "fifo" or "other", without following a link.
    static QString entryKind(const QString &path)
    {
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return QStringLiteral("missing");
        if (S_ISREG(info.st_mode))
            return QStringLiteral("file");
        if (S_ISLNK(info.st_mode))
            return QStringLiteral("link");
        if (S_ISFIFO(info.st_mode))
            return QStringLiteral("fifo");
        return QStringLiteral("other");
    }

private:
    QString _name;
    Kind _kind;
    QByteArray _content;
    QString _target;
    QDateTime _time;
    std::unique_ptr<cvFifo> _fifo;
    std::unique_ptr<cvOpenWatch> _watch;
    bool _valid = false;
};
