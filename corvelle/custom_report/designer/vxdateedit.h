#pragma once

#include <QDate>
#include <QDateEdit>

// A date field that also takes a date typed whole as yyyy-MM-dd: a plain
// date edit treats each dash as a jump to the next section and puts back
// what it cannot read at once, so a typed date loses its dashes and the
// field empties when the focus leaves. Arrows, sections and the calendar
// work as before. Typed characters overwrite the date shown from the
// selection or cursor on (an empty field fills from the start) and are taken
// when the focus leaves, or on Tab, Shift+Tab or Return; text that names no
// date is not taken: the field shows the date it had again and emits
// dateRefused. A key refused so keeps the focus in the field and goes no
// further (Return does not reach the dialog's default button).
class vxDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit vxDateEdit(QWidget *parent = nullptr);
    ~vxDateEdit() override;

    // The date that text names as yyyy-MM-dd (nothing more), else invalid.
    static QDate isoDate(const QString &text);

signals:
    void dateRefused(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    // A key of the typing: true when it was taken as such.
    bool typeKey(QKeyEvent *event);
    // False when typed text was refused.
    bool takeTyped();

    bool _typed = false; // text typed since the last date taken
    QDate _before; // the date when the typing began
};
