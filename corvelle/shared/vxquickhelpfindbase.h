#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The Find Text dialog. It searches the text view that is its parent (a
// QTextEdit or QTextBrowser), one match per Find: the match is selected and
// scrolled into view. When nothing more is found it says "Text not found" or,
// after a match of the same text, that the search reached the end (start) of
// the document; the next Find then starts over from the start (end).
class vxQuickHelpFindBase : public QDialog
{
    Q_OBJECT

public:
    vxQuickHelpFindBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxQuickHelpFindBase() override;

    QFrame *backgroundFrame;
    QLabel *textLabel1;
    QComboBox *comboFind;
    QGroupBox *buttonGroup1;
    QCheckBox *checkCase;
    QCheckBox *checkWords;
    QGroupBox *buttonGroup2;
    QRadioButton *radioBackward;
    QRadioButton *radioForward;
    QFrame *dividerLine;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void doFind();
    virtual void doFind(bool forward);
    virtual void languageChange();

protected:
    bool _found = false;
    QString _lastText;
};
