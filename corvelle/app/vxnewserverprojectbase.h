#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QToolButton;

// The New (and Open) Server-based Project form: driver, database, user,
// password, host and port of a server project. OK is available only while the
// values as they stand have passed Test Connection or Create Database; any
// change takes it back. The caller reads driverName() and the five line edits
// after an accepted exec(). A caption that begins with "Open" (set before the
// dialog shows) hides Create Database.
//
// Test Connection uses its own connection "test". Create Database runs the
// program db_create (found by findProgram) with the password in its
// environment, never on its command line. Both block input until they end.
class vxNewServerProjectBase : public QDialog
{
    Q_OBJECT

public:
    vxNewServerProjectBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxNewServerProjectBase() override;

    // The driver id ("QPSQL7", "QMYSQL3", "QODBC3" ...) of the selected
    // entry; null when none is selected.
    virtual QString driverName() const;

    // The second argument of db_create for the values as they stand:
    // "Server=<host>;[Port=<port>;][Username=<user>;]Driver=<id>;", a value
    // holding ";" or '"' written in double quotes. The password is not part
    // of it.
    QString creatorConnectionText() const;

    QFrame *frame5;
    QLabel *textLabel1;
    QComboBox *driverComboBox;
    QGroupBox *groupBox1;
    QLabel *textLabel2;
    QLineEdit *databaseNameEdit;
    QToolButton *createButton;
    QLabel *textLabel3;
    QLineEdit *userNameEdit;
    QLabel *textLabel4;
    QLineEdit *passwordEdit;
    QLabel *hostNameLabel;
    QLineEdit *hostNameEdit;
    QLabel *portLabel;
    QLineEdit *portEdit;
    QToolButton *testButton;
    QFrame *line2;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void testConnectionClicked();
    virtual void dataChanged();
    virtual void driverChanged();
    virtual void helpClicked();
    virtual void createDatabase();

protected slots:
    virtual void languageChange();

protected:
    virtual void updateButtons();
    void showEvent(QShowEvent *event) override;

    QStringList _drivers;
    bool _busy = false;
    bool _connectionTested = false;

private:
    void init();
    void setWaitCursor(bool on);

    QString _creator; // path of db_create; empty when it is not there
    bool _waitCursor = false;
};
