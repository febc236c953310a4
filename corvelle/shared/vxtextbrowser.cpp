/*
 * Sends the browser's own loads through the same lookup that its document uses, with the browser's
 * search paths as folders.
 */
#include "vxtextbrowser.h"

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
    return vxTextDocument::servedResource(type, name, searchPaths());
}
