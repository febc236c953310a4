#pragma once

#include <QWidget>

#include "crreportsettings.h"

class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The "Report" page of the custom report dialog: a report's name, titles and
// record limit, and through its buttons the header, legend, notes, footer,
// layout, font, export settings and e-mail. Every edit, and every accepted
// sub-dialog, changes the page's working copy at once; the report changes
// only when its builder reads customSettings() after the dialog's OK.
//
// Page contract: setCustomSettings(current, default) once; customSettings();
// restoreDefaults().
class vxReportTab : public QWidget
{
    Q_OBJECT

public:
    explicit vxReportTab(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxReportTab() override;

    virtual crReportSettings customSettings() const;
    // Whether the dialog may take the page: a report needs a name. When it
    // has none, the page comes to the front, says so and puts the focus on
    // the name.
    Q_INVOKABLE bool canAccept();

    // A font in the stored text form of report settings, the ten fields
    // family, point size, pixel size, style hint, weight (0 to 99 scale),
    // italic, underline, strike-out, fixed pitch, 0: "Verdana,8,-1,5,50,0,0,0,0,0".
    static QString fontText(const QFont &font);

    QLabel *textLabel1;
    QLineEdit *nameEdit;
    QLabel *textLabel2;
    QLineEdit *titleEdit;
    QLabel *textLabel3;
    QLineEdit *subTitleEdit;
    QGroupBox *groupBox5;
    QPushButton *headerButton;
    QPushButton *legendButton;
    QPushButton *notesButton;
    QPushButton *footerButton;
    QGroupBox *groupBox4;
    QPushButton *layoutButton;
    QPushButton *fontButton;
    QGroupBox *groupBox7;
    QPushButton *csvButton;
    QPushButton *xmlButton;
    QPushButton *sqlButton;
    QGroupBox *groupBox6;
    QPushButton *emailButton;
    QLabel *textLabel1_2;
    QSpinBox *limitResults;
    QLabel *textLabel2_2;

public slots:
    virtual void initializeAll();
    virtual void nameChanged(const QString &text);
    virtual void titleChanged(const QString &text);
    virtual void subTitleChanged(const QString &text);
    virtual void limitResultsChanges(int value);
    virtual void setCustomSettings(const crReportSettings &current, const crReportSettings &defaults);
    virtual void restoreDefaults();
    virtual void legendClicked();
    virtual void layoutClicked();
    virtual void fontClicked();
    virtual void notesClicked();
    virtual void headerClicked();
    virtual void footerClicked();
    virtual void csvClicked();
    virtual void xmlClicked();
    virtual void sqlClicked();
    virtual void emailClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    crReportSettings _defaultSettings;
    crReportSettings _customSettings;

private:
    // Runs the text editor on a header or footer; true when accepted.
    bool editText(const QString &name, const QString &caption, QString &text);
};
