#include "vxdateedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

vxDateEdit::vxDateEdit(QWidget *parent)
    : QDateEdit(parent)
{ }

vxDateEdit::~vxDateEdit() = default;

QDate vxDateEdit::isoDate(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == text ? date : QDate();
}

bool vxDateEdit::event(QEvent *event)
{
    // Tab and Shift+Tab would go to the date edit's sections first (or
    // nowhere in an empty field), which put the date back without a word:
    // typed text is checked here, before them, and is taken or refused.
    if (_typed && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            key->accept();
            if (takeTyped()) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                QAbstractSpinBox::focusNextPrevChild(forward);
            }
            return true;
        }
    }
    return QDateEdit::event(event);
}

void vxDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (typeKey(event))
        return;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !takeTyped()) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool vxDateEdit::typeKey(QKeyEvent *event)
{
    const QString key = event->text();
    const bool printable = !key.isEmpty() && key.at(0).isPrint()
        && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool backspace = _typed && event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier;
    if (!printable && !backspace)
        return false;
    event->accept();
    QLineEdit *line = lineEdit();
    QString text = line->text();
    if (text == specialValueText())
        text.clear();
    int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    at = std::min<int>(at, text.size());
    const QChar typed = printable ? key.at(0) : QChar();
    if (backspace) {
        if (at == 0)
            return true;
        // The end of a typed date shortens it; inside one the cursor goes back.
        if (at == text.size())
            text.chop(1);
        --at;
    } else if (typed == u'-') {
        if (at < text.size() && text.at(at) == u'-')
            ++at;
        else
            text.insert(at++, typed);
    } else if (typed.isDigit()) {
        if (at < text.size() && text.at(at) == u'-')
            ++at;
        if (at < text.size())
            text[at] = typed;
        else
            text.append(typed);
        ++at;
    } else {
        return true; // nothing else belongs in a date
    }
    static const QRegularExpression partial(QStringLiteral("^\\d{0,4}(-\\d{0,2}(-\\d{0,2})?)?$"));
    if (!partial.match(text).hasMatch())
        return true;
    if (!_typed)
        _before = date();
    _typed = true;
    // The date edit would read the text at once and put back its date.
    const QSignalBlocker blocker(line);
    line->setText(text);
    line->setCursorPosition(at);
    return true;
}

QValidator::State vxDateEdit::validate(QString &input, int &pos) const
{
    // Typed text stays as typed (the date edit's own check would put a day
    // of its choosing in) until it is taken.
    if (_typed)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void vxDateEdit::focusOutEvent(QFocusEvent *event)
{
    takeTyped();
    QDateEdit::focusOutEvent(event);
}

bool vxDateEdit::takeTyped()
{
    if (!_typed)
        return true;
    _typed = false;
    const QString text = lineEdit()->text();
    const QDate date = isoDate(text);
    if (date.isValid() && date >= minimumDate() && date <= maximumDate()) {
        setDate(date);
        return true;
    }
    // Shows the date it had again.
    setDate(_before);
    if (text.isEmpty())
        return true;
    emit dateRefused(text);
    return false;
}
