#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;

// The Text Encoder: shows the text of the upper box as byte escapes in a
// character set, as UTF-16 code units or as HTML entities, brought up to date
// on every change. Nothing is stored.
class vxCodecTranslatorBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxCodecTranslatorBase(QWidget *parent = nullptr, const QString &name = QString(),
        bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxCodecTranslatorBase() override;

    // The encoded form of text for an entry of the encoding list ("Unicode",
    // "HTML Entities" or a character-set name, typed ones included).
    static QString encodeText(const QString &text, const QString &encoding, bool tokenize);
    // CR, LF, tab, blank and no-break space as "\r", "\n", "\t", "\s", "\s".
    static QString tokenizeWhitespace(const QString &text);

    QFrame *backgroundFrame;
    QLabel *textLabel1;
    QComboBox *encodingComboBox;
    QCheckBox *checkBox1;
    QToolButton *translateButton;
    QSplitter *splitter1;
    QPlainTextEdit *textEdit;
    QPlainTextEdit *encodedEdit;
    QFrame *dividerLine;
    QPushButton *closeButton;

public slots:
    virtual void translateClicked();

protected slots:
    virtual void languageChange();
};
