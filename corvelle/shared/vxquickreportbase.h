#pragma once

#include <QDialog>
#include <QString>

struct vxMail;

class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

// The Quick Report viewer: a quick report's HTML in a text browser framed by
// eight border images, with Print (the shared printer, numbered pages), Email
// (the report attached, through the outside mailer) and Close. Always modal.
// GUI thread only.
class vxQuickReportBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxQuickReportBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxQuickReportBase() override;

    // Shows the report; printing and e-mail take this text as it was given.
    void setText(const QString &html);
    // The report's title, for the subject and the attachment's name that
    // the e-mail proposes ("Quick Report" until set).
    void setReportTitle(const QString &title);
    // The report's HTML: the text given to setText, else the browser's.
    QString reportText() const;

    QLabel *pixmapLabel1;
    QLabel *pixmapLabel2;
    QLabel *pixmapLabel3;
    QLabel *pixmapLabel5;
    QTextBrowser *textBrowser;
    QLabel *pixmapLabel4;
    QLabel *pixmapLabel6;
    QLabel *pixmapLabel7;
    QLabel *pixmapLabel8;
    QFrame *dividerLine;
    QPushButton *printButton;
    QPushButton *emailButton;
    QPushButton *closeButton;

    // The longest wait for the mailer (milliseconds; 1 s .. 10 min, default
    // 120 s); a mailer that takes longer is stopped and the mail counts as
    // not sent.
    void setMailerTimeout(int milliseconds);

public slots:
    // Prints the report on the shared printer after its setup dialog.
    virtual void printLicense();
    // Asks for the envelope (subject and file name proposed as the report
    // e-mail does) and hands the report to the mailer, attached under the
    // file name given; confirms only a mail the mailer reports as sent.
    virtual void emailClicked();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    QVBoxLayout *vxQuickReportBaseLayout;
    QHBoxLayout *layout2;
    QHBoxLayout *layout3;
    QHBoxLayout *layout4;
    QHBoxLayout *layout2_2;

private:
    enum class MailResult
    {
        NotStarted,
        Failed,
        Sent
    };
    MailResult runMailer(const vxMail &mail);

    QString _html;
    QString _title;
    bool _hasHtml = false;
    int _mailerTimeout = 120000;
};
