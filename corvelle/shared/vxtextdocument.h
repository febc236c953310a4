#pragma once

#include <QStringList>
#include <QTextDocument>

// Rich text that the program shows or prints comes from projects, report
// definitions and search engine pages: outside input that may name any file
// (a device such as /dev/zero, a FIFO, a huge file) or any host. A document of
// this class loads a picture, style sheet or page only from the program's own
// folders it was given and from the pictures built into the program; any
// other name is refused without being opened.
//
// Qt reads a name from disk itself when a loader gives nothing back (or a
// picture that does not decode), so a refusal is always an answer: a
// placeholder picture, an empty style sheet or page. Every rich text of the
// program goes through this class: vxTextBrowser for views, this class for
// printing and drawing. A copy for printing is cloned with such a document as
// its parent (clone(document)): a document whose parent is a document asks it
// for resources and reads nothing itself.
class vxTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit vxTextDocument(QObject *parent = nullptr);

    // Folders of the program (images, samples, help, ...) resources may come
    // from. A relative name is looked up in them in order; an absolute one must
    // lie inside one. In a text browser its search paths count too.
    void setResourceFolders(const QStringList &folders) { _folders = folders; }
    QStringList resourceFolders() const { return _folders; }

    // The largest picture, style sheet or page served.
    static constexpr qint64 maxResourceSize = 8 * 1024 * 1024;

    // The rule itself: the bytes (a QImage for pictures) of name when it is a
    // regular file inside one of folders (links followed) or, for a picture
    // named without a folder, one built into the program; a null variant for
    // anything else, which is never opened.
    static QVariant programResource(int type, const QUrl &name, const QStringList &folders);

    // What a refused name is answered with: a small placeholder picture for
    // ImageResource, an empty text for anything else.
    static QVariant placeholder(int type);

    // programResource, or the placeholder when it refuses: what a loader of
    // the program gives back.
    static QVariant servedResource(int type, const QUrl &name, const QStringList &folders);

    // Whether html asks for any picture, background or style sheet when it
    // is shown (for views that cannot take this class, such as message boxes).
    static bool asksForResources(const QString &html);

    // The plain text of html. QTextDocumentFragment::fromHtml alone reads the
    // style sheets and backgrounds html names from disk; this reads nothing.
    static QString plainText(const QString &html);

    // A tooltip that shows text as written (an error quoting a stored query,
    // say): Qt shows any text that might be rich text as rich text, in a label
    // that reads whatever it names.
    static QString plainToolTip(const QString &text);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QStringList _folders;
};
