#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

// The Preferences dialog: edits the "/pref" preferences (start-up checks,
// cache, the three ranking-run parameters, the SMTP account). init fills the
// controls from the settings; OK writes every key and accepts; Cancel writes
// nothing. "Update Now" downloads the engine packs and "Empty Now" starts the
// cache cleaner at once. The page order General, Query Engines, Email is
// relied on by the e-mail callers, which open it on page 2.
class vxPreferencesBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxPreferencesBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxPreferencesBase() override;

    // Help contexts of the pages General, Query Engines and Email.
    static int helpContext(int page);

    // Opened because a mail has no SMTP server to go through: the Email page,
    // with a note above its fields that says so, the server field focused.
    void askForMailServer();

    QFrame *backgroundFrame;
    QTabWidget *tabWidget;
    QWidget *tab;
    QCheckBox *versionCheckBox;
    QCheckBox *enginePacksCheckBox;
    QToolButton *checkNowButton;
    QCheckBox *emptyCacheCheckBox;
    QToolButton *emptyNowButton;
    QWidget *tab_2;
    QLabel *textLabel1;
    QSpinBox *enginesSpinBox;
    QLabel *textLabel3;
    QFrame *dividerLine_2;
    QLabel *textLabel2;
    QSpinBox *killSpinBox;
    QLabel *textLabel4;
    QFrame *dividerLine_2_2;
    QLabel *textLabel2_3;
    QSpinBox *retrySpinBox;
    QLabel *textLabel4_3;
    QWidget *TabPage;
    QLabel *mailServerNote; // shown only by askForMailServer()
    QLabel *textLabel1_2;
    QLineEdit *serverEdit;
    QLabel *textLabel2_2;
    QLineEdit *portEdit;
    QGroupBox *authenticationGroupBox;
    QLabel *textLabel3_2;
    QLineEdit *userNameEdit;
    QLabel *textLabel4_2;
    QLineEdit *passwordEdit;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void okClicked();
    virtual void checkNowClicked();
    virtual void helpClicked();
    virtual void emptyNowClicked();

protected slots:
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void init();
    // Downloads one pack through the main window; its result (0 written).
    int downloadPack(const QString &pack);
    void packWarning(const QString &packTitle, int result);
};
