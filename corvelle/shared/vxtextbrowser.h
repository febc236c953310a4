#pragma once

#include <QTextBrowser>

// The program's text browser: its document is a vxTextDocument, so pictures,
// style sheets and pages (setSource, links followed) come only from its
// search paths (folders of the program) and the built-in pictures. Nothing
// else is opened, whatever the text names.
class vxTextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit vxTextBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};
