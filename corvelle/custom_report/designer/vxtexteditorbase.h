#pragma once

#include <QDialog>

class QFrame;
class QPushButton;
class QTextEdit;

// The "Text Edit" dialog: a report's header or footer in its stored form,
// markup and placeholders as typed. The opener sets and reads textEdit.
class vxTextEditorBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxTextEditorBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTextEditorBase() override;

    QFrame *backgroundFrame;
    QTextEdit *textEdit; // plain text
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};
