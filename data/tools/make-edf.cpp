// make-edf: writes the compressed form ("<id>.edf") of a plain engine
// definition ("<id>.xml") as trovik's -to_edf does: the definition is read
// and written again with seSearchEngine::toCompressed.
//
//   make-edf <id>.xml <output>.edf
//
// It refuses a definition that holds an element or attribute the reader does
// not take (a misspelt name would otherwise vanish without a word), one whose
// _EngineID differs from its file name, and one that does not parse. The old
// output stays when anything fails.

#include <cstdio>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "sesearchengine.h"

namespace {

QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> children;
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        children << c;
    return children;
}

// Every attribute, text and element of `in` must come out again in `out`.
// Container items are matched by key ("first", "value"), others in order.
void compare(const QDomElement &in, const QDomElement &out, QStringList &errors)
{
    const QString where = QString("line %1: <%2>").arg(in.lineNumber()).arg(in.tagName());
    const QDomNamedNodeMap attributes = in.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        if (!out.hasAttribute(a.name()) || out.attribute(a.name()) != a.value())
            errors << QString("%1 attribute %2=\"%3\" is not read").arg(where, a.name(), a.value());
    }
    const QList<QDomElement> inChildren = childElements(in);
    const QList<QDomElement> outChildren = childElements(out);
    if (inChildren.isEmpty() && !in.text().isEmpty() && in.text() != out.text())
        errors << QString("%1 text \"%2\" reads as \"%3\"").arg(where, in.text(), out.text());

    int next = 0;
    for (const QDomElement &c : inChildren) {
        QDomElement match;
        const char *key = c.hasAttribute("first") ? "first" : c.hasAttribute("value") ? "value" : nullptr;
        for (int i = key ? 0 : next; i < outChildren.size() && match.isNull(); ++i) {
            const QDomElement &o = outChildren.at(i);
            if (o.tagName() == c.tagName() && (!key || o.attribute(key) == c.attribute(key))) {
                match = o;
                if (!key)
                    next = i + 1;
            }
        }
        if (match.isNull())
            errors << QString("line %1: <%2> is not read").arg(c.lineNumber()).arg(c.tagName());
        else
            compare(c, match, errors);
    }
}

int fail(const QString &message)
{
    std::fprintf(stderr, "make-edf: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail("usage: make-edf <id>.xml <output>.edf");
    const QString source = args.at(1);

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QString("%1: %2").arg(source, file.errorString()));
    const QByteArray bytes = file.readAll();

    QDomDocument input;
    QString error;
    int line = 0;
    int column = 0;
    if (!input.setContent(bytes, &error, &line, &column))
        return fail(QString("%1:%2:%3: %4").arg(source).arg(line).arg(column).arg(error));

    seSearchEngine engine;
    file.seek(0);
    if (!engine.load(&file))
        return fail(QString("%1: not an engine definition").arg(source));

    QStringList errors;
    QDomDocument output;
    if (!output.setContent(engine.toString()))
        errors << "the definition does not write again";
    else
        compare(input.documentElement(), output.documentElement(), errors);
    const QString id = QFileInfo(source).completeBaseName();
    if (QString::number(engine._EngineID) != id)
        errors << QString("_EngineID %1 does not match the file name %2.xml").arg(engine._EngineID).arg(id);
    if (!errors.isEmpty())
        return fail(QString("%1:\n  %2").arg(source, errors.join("\n  ")));

    QSaveFile edf(args.at(2));
    const QByteArray compressed = engine.toCompressed();
    if (!edf.open(QIODevice::WriteOnly) || edf.write(compressed) != compressed.size() || !edf.commit())
        return fail(QString("%1: %2").arg(args.at(2), edf.errorString()));
    return 0;
}
