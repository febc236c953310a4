#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The "Legend Item" dialog: one legend line, its prompt and its content,
// with the Insert Token menu for the content (tokens go into the content
// whichever field has the focus). The opener sets and reads the two fields.
class vxLegendItemBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxLegendItemBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxLegendItemBase() override;

    QFrame *backgroundFrame;
    QLineEdit *promptEdit;
    QLineEdit *contentEdit;
    QToolButton *insertTokenButton;
    QLabel *textLabel14;
    QLabel *textLabel13;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    // Inserts the token of the menu entry id into contentEdit at its cursor,
    // over its selection.
    virtual void insertToken(int id);
    virtual void popupTokens();
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

private:
    QMenu *_tokenMenu = nullptr;
};
