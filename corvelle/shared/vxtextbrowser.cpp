#include "vxtextbrowser.h"

#include <QByteArray>

#include "vxtextdocument.h"

vxTextBrowser::vxTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    auto *document = new vxTextDocument(this);
    document->setUndoRedoEnabled(false);
    setDocument(document);
}

QVariant vxTextBrowser::loadResource(int type, const QUrl &name)
{
    const QVariant data = vxTextDocument::programResource(type, name, searchPaths());
    // Given nothing, Qt would read the name from disk itself: a refusal is an
    // empty page or picture instead.
    return data.isValid() ? data : QVariant(QByteArray());
}
