#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The start dialog: a picture with seven project buttons laid on it at fixed
// places (the captions are part of the picture), and Help, About and Exit.
// A project button stores its action code in _result and accepts; the main
// window carries the action out after the dialog is gone. The two open-last
// buttons stay disabled under their covers while their recent list is empty.
class vxWelcomeBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxWelcomeBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxWelcomeBase() override;

    // The action codes of the project buttons.
    enum Action
    {
        NewProject = 0,
        NewServerProject = 1,
        TemporaryProject = 2,
        OpenProject = 3,
        OpenServerProject = 4,
        OpenLastProject = 5,
        OpenLastServerProject = 6,
    };

    // The code of the project button that accepted the dialog; -1 until one did.
    int _result = -1;

    QFrame *frame1;
    QToolButton *newProjectButton;
    QToolButton *openProjectButton;
    QToolButton *openLastButton;
    QToolButton *newServerButton;
    QToolButton *openServerButton;
    QToolButton *openLastServerProject;
    QToolButton *newTemporaryButton;
    QFrame *hideOpenLastProject;
    QFrame *hideOpenLastServerProject;
    QFrame *line1;
    QPushButton *helpButton;
    QPushButton *aboutButton;
    QLabel *versionLabel;
    QPushButton *exitButton;

public slots:
    virtual void newServerProject();
    virtual void openProject();
    virtual void temporaryProject();
    virtual void newProject();
    virtual void openServerProject();
    virtual void openLastProject();
    virtual void helpClicked();
    virtual void openLastServerProjectClicked();
    virtual void aboutClicked();

protected slots:
    virtual void languageChange();

private:
    void init();
    void choose(int action);
};
