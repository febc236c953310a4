#pragma once

#include <QDialog>

#include "cremphasize2.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The column emphasis dialog: the text put around every value of a column,
// the parts of a URL it shows, and its ordered "Emphasize Specific Value"
// rules, edited in the rule dialog or imported from a column of a custom
// report file (".cr"). The rows and the set's rule list are kept in step.
//
// Calling order: caption, hide urlOperatorsGroupBox unless the column shows
// URLs, setEmphasize() once, exec(), and on Accepted emphasize(). Cancel drops
// every change, imports included; only the import folder is remembered.
class vxEmphasizeBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxEmphasizeBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxEmphasizeBase() override;

    virtual crEmphasize2 emphasize() const;

    QFrame *backgroundFrame;
    QGroupBox *groupBox1;
    QLabel *textLabel1;
    QLineEdit *prependEdit;
    QLabel *textLabel2;
    QLineEdit *appendEdit;
    QGroupBox *urlOperatorsGroupBox;
    QCheckBox *showHostCheckBox;
    QCheckBox *showPathCheckBox;
    QCheckBox *showFileNameCheckBox;
    QCheckBox *showFragmentCheckBox;
    QCheckBox *showQueryCheckBox;
    QTreeWidget *lvEmphasize;
    QToolButton *addButton;
    QToolButton *editButton;
    QToolButton *removeButton;
    QToolButton *importButton;
    QToolButton *upButton;
    QToolButton *downButton;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void setEmphasize(const crEmphasize2 &emphasize);
    virtual void initializeAll();
    virtual void prependChanged(const QString &text);
    virtual void appendChanged(const QString &text);
    virtual void addClicked();
    virtual void editClicked();
    virtual void removeClicked();
    virtual void emphasizeClicked(QTreeWidgetItem *item);
    virtual void emphasizeDoubleClicked(QTreeWidgetItem *item);
    virtual void updateEmphasize();
    virtual void showPathToggled(bool on);
    virtual void showFileNameToggled(bool on);
    virtual void showFragmentToggled(bool on);
    virtual void showQueryToggled(bool on);
    virtual void helpClicked();
    virtual void showHostToggled(bool on);
    virtual void upButton_clicked();
    virtual void downButton_clicked();
    virtual void importClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The system beep after an import's walk over the columns.
    virtual void beep();

    crEmphasize2 _emphasize;

private:
    // Runs the rule dialog on a rule; true when accepted.
    bool editRule(crEmphasis2 &rule);
    void moveCurrent(int step);
};
