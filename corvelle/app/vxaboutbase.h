#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;

// The About dialog: the program's version over a picture and an information
// page (query program version, folders, credits, legal notice), with a button
// that opens the end-user agreement. Reads and writes no settings.
class vxAboutBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxAboutBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxAboutBase() override;

    QFrame *backgroundFrame;
    QLabel *versionTextLabel;
    QLabel *versionLabel;
    QTextBrowser *licenseBrowser;
    QFrame *line1;
    QPushButton *licenseButton;
    QPushButton *okButton;

public slots:
    virtual void viewLicenseClicked();

protected slots:
    virtual void languageChange();

private:
    void init();
    // The ownership line and the "Warning:" paragraph.
    QString legalNotice() const;
};
