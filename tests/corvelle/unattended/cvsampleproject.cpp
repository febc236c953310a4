// cvsampleproject FILE: writes a small project file for trying the program:
// a few keywords and the demo engine (id 100), each in a category of its own,
// also stored as the New Query dialog's last choice. Used by the main job's
// "gui" form; exit code 0 when the file was written.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "trkproject.h"
#include "vxproject.h"

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: cvsampleproject FILE\n");
        return 2;
    }
    const QString target = QFileInfo(arguments.at(1)).absoluteFilePath();
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), QFileInfo(target).path())) {
        std::fprintf(stderr, "cvsampleproject: %s\n", qUtf8Printable(project.error()));
        return 1;
    }
    const int engines = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Demo engines"), 3);
    const int keywords
        = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Sample"), 2);
    bool ok = engines > 0 && keywords > 0
        && project.addEngine(100, QStringLiteral("Corvelle demo search"), engines, 1)
        && project.addDomain(QStringLiteral("example.com")) > 0
        && project.exec(QStringLiteral("DELETE FROM engine_selections"))
        && project.exec(
            QStringLiteral(
                "INSERT INTO engine_selections (keywords_category_id, se_category_id) VALUES (?, ?)"),
            { keywords, engines });
    int order = 1;
    for (const char *keyword : { "widgets", "example shop", "ten tips" })
        ok = ok && project.addKeyword(QString::fromLatin1(keyword), keywords, order++) > 0;
    const QString made = currentProject.database();
    project.close();
    QFile::remove(target);
    if (!ok || !QFile::rename(made, target)) {
        QFile::remove(made);
        std::fprintf(stderr, "cvsampleproject: the sample rows could not be written\n");
        return 1;
    }
    return 0;
}
