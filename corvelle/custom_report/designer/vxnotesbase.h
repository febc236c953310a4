#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolButton;

// The "Notes" dialog: a report's notes text, where the report shows it, and
// the Insert Token menu. The opener fills textEdit and positionComboBox
// (item index = the position code: 0 not shown, 1 top, 2 bottom, 3 both) and
// reads them back after Accepted; the dialog checks nothing.
class vxNotesBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxNotesBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxNotesBase() override;

    QFrame *backgroundFrame;
    QTextEdit *textEdit; // plain text: typed markup stays as typed
    QLabel *textLabel1;
    QComboBox *positionComboBox;
    QToolButton *insertTokenButton;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    // Inserts the token of the menu entry id at the cursor, over a selection.
    virtual void insertToken(int id);
    // Opens the token menu at the Insert Token button.
    virtual void popupTokens();
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QMenu *_tokenMenu = nullptr;
};
