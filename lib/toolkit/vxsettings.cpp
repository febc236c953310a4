#include "vxsettings.h"

#include <QFile>

namespace {

// QSettings never writes over a file it cannot parse, and an object that met
// such a file stays in error, so nothing could be saved again. The damaged
// file is kept beside it and the defaults take over.
void moveDamagedFile(const QSettings &settings)
{
    if (settings.status() != QSettings::FormatError)
        return;
    const QString damaged = settings.fileName() + QStringLiteral(".damaged");
    QFile::remove(damaged);
    if (QFile::rename(settings.fileName(), damaged))
        qWarning("The settings file %s is damaged; it was moved to %s and the defaults are used",
                 qUtf8Printable(settings.fileName()), qUtf8Printable(damaged));
}

QString application()
{
    return QStringLiteral("Corvelle/6");
}

// Evaluated before the first vxSettings is built, so that the program's
// first settings object already works on a sound file.
QString organization()
{
    static const bool checked = [] {
        moveDamagedFile(
            QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Bexmoor"), application()));
        return true;
    }();
    Q_UNUSED(checked);
    return QStringLiteral("Bexmoor");
}

} // namespace

vxSettings::vxSettings(QObject *parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, organization(), application(), parent)
{
    // Damaged while the program ran: this object cannot write, later ones can.
    moveDamagedFile(*this);
}
