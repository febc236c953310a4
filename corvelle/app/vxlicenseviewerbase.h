#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;

// The end-user agreement "license.htm" in a read-only browser framed by a
// picture border, with paged printing. Checks and stores nothing.
class vxLicenseViewerBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxLicenseViewerBase(QWidget *parent = nullptr, const QString &name = QString(),
        bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxLicenseViewerBase() override;

    // Where the agreement is looked for: the program folder, then the working folder.
    static QStringList searchPaths();

    QFrame *imageFrame;
    QLabel *pixmapLabel1;
    QLabel *pixmapLabel2;
    QLabel *pixmapLabel3;
    QLabel *pixmapLabel4;
    QLabel *pixmapLabel5;
    QLabel *pixmapLabel6;
    QLabel *pixmapLabel7;
    QLabel *pixmapLabel8;
    QFrame *documentFrame;
    QTextBrowser *licenseBrowser;
    QFrame *line2;
    QPushButton *printButton;
    QPushButton *closeButton;

public slots:
    virtual void printLicenseClicked();

protected slots:
    virtual void languageChange();

private:
    void init();
};
