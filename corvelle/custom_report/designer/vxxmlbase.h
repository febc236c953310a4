#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;

// "XML Export Settings": whether values are named after their column
// headings. The opener writes and reads the public check box.
class vxXmlBase : public QDialog
{
    Q_OBJECT

public:
    explicit vxXmlBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxXmlBase() override;

    QFrame *backgroundFrame;
    QCheckBox *useHeadersCheckBox;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
};
