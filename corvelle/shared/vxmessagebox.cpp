/*
 * Turns a message box call into a request and answers it in one of three ways, tried in this
 * order: the default button when unattended, the installed responder, or a modal box on screen.
 * The short forms just build the request and pass it to ask(), which normalises it first, so all
 * three ways can rely on valid button indexes. Mode, log writer and responder are process-wide and
 * held without a lock, which ties them to the GUI thread.
 */
#include "vxmessagebox.h"

#include <QApplication>
#include <QDebug>
#include <QPushButton>
#include <QRegularExpression>

#include "vxtextdocument.h"

namespace {

struct State
{
    bool unattended = false;
    vxMessageBox::LogWriter log;
    vxMessageBox::Responder responder;
};

State &state()
{
    static State s;
    return s;
}

// The first text is kept even when empty, while an empty later one is left out and shifts the
// rest: "&Yes", "", "Cancel" gives two buttons, and Cancel answers 1, not 2.
QStringList buttonTexts(const QString &b0, const QString &b1, const QString &b2)
{
    QStringList buttons { b0 };
    if (!b1.isEmpty())
        buttons << b1;
    if (!b2.isEmpty())
        buttons << b2;
    return buttons;
}

vxMessageRequest makeRequest(QMessageBox::Icon icon, const QString &caption, const QString &text,
    const QString &b0, const QString &b1, const QString &b2, int defaultButton, int escapeButton, bool beep)
{
    vxMessageRequest request;
    request.icon = icon;
    request.caption = caption;
    request.text = text;
    request.buttons = buttonTexts(b0, b1, b2);
    request.defaultButton = defaultButton;
    request.escapeButton = escapeButton;
    request.beep = beep;
    return request;
}

// Missing texts become "OK"; indexes outside the buttons are dropped.
vxMessageRequest normalised(vxMessageRequest request)
{
    // Guarantees one button, so that index 0 is valid for the checks below.
    if (request.buttons.isEmpty())
        request.buttons << QString();
    for (QString &text : request.buttons) {
        if (text.isEmpty())
            text = QCoreApplication::translate("vxMessageBox", "OK");
    }
    if (request.defaultButton < 0 || request.defaultButton >= request.buttons.size())
        request.defaultButton = 0;
    // Negative values stay as they are; showBox reads them as no escape button.
    if (request.escapeButton >= request.buttons.size())
        request.escapeButton = -1;
    return request;
}

// Puts the text on one line for the log: breaks become spaces and simplified() folds runs of them.
QString plainText(const QString &text)
{
    QString plain = Qt::mightBeRichText(text) ? vxTextDocument::plainText(text) : text;
    plain.replace(QChar::LineSeparator, QLatin1Char(' '));
    plain.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return plain.simplified();
}

int showBox(QWidget *parent, const vxMessageRequest &request)
{
    QMessageBox box(request.icon, request.caption, request.text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::AutoText);
    // A message may quote a name from a project or a report definition, and a
    // box's label reads any picture its rich text names: such a text is shown
    // as plain text.
    if (Qt::mightBeRichText(request.text) && vxTextDocument::asksForResources(request.text)) {
        box.setTextFormat(Qt::PlainText);
        box.setText(vxTextDocument::plainText(request.text));
    }
    QList<QAbstractButton *> buttons;
    // ActionRole keeps the buttons in the caller's order on every platform style.
    for (const QString &text : request.buttons)
        buttons << box.addButton(text, QMessageBox::ActionRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(request.defaultButton)));
    // Without one, Qt ignores Escape and the close box when there are several buttons, since it
    // cannot pick one among equal roles; a single button becomes the escape button by itself.
    if (request.escapeButton >= 0)
        box.setEscapeButton(buttons.at(request.escapeButton));
    box.exec();
    // clickedButton() is null when no button ended the box; indexOf then gives -1.
    return buttons.indexOf(box.clickedButton());
}

} // namespace

int vxMessageBox::ask(QWidget *parent, const vxMessageRequest &original)
{
    const vxMessageRequest request = normalised(original);
    State &s = state();
    // Tested before the responder, so an unattended run does not hand its boxes to it.
    if (s.unattended) {
        const QString line = unattendedLine(request, request.defaultButton);
        qDebug().noquote() << line;
        // Calling an empty std::function throws.
        if (s.log)
            s.log(line);
        return request.defaultButton;
    }
    if (s.responder)
        return s.responder(request);
    if (request.beep)
        QApplication::beep();
    return showBox(parent, request);
}

int vxMessageBox::information(QWidget *parent, const QString &caption, const QString &text,
    const QString &button0, const QString &button1, const QString &button2, int defaultButton,
    int escapeButton, bool beep)
{
    return ask(parent,
        makeRequest(QMessageBox::Information, caption, text, button0, button1, button2, defaultButton,
            escapeButton, beep));
}

int vxMessageBox::question(QWidget *parent, const QString &caption, const QString &text,
    const QString &button0, const QString &button1, const QString &button2, int defaultButton,
    int escapeButton, bool beep)
{
    return ask(parent,
        makeRequest(QMessageBox::Question, caption, text, button0, button1, button2, defaultButton,
            escapeButton, beep));
}

int vxMessageBox::warning(QWidget *parent, const QString &caption, const QString &text,
    const QString &button0, const QString &button1, const QString &button2, int defaultButton,
    int escapeButton, bool beep)
{
    return ask(parent,
        makeRequest(QMessageBox::Warning, caption, text, button0, button1, button2, defaultButton,
            escapeButton, beep));
}

int vxMessageBox::critical(QWidget *parent, const QString &caption, const QString &text,
    const QString &button0, const QString &button1, const QString &button2, int defaultButton,
    int escapeButton, bool beep)
{
    return ask(parent,
        makeRequest(QMessageBox::Critical, caption, text, button0, button1, button2, defaultButton,
            escapeButton, beep));
}

void vxMessageBox::setUnattended(bool on)
{
    state().unattended = on;
}

bool vxMessageBox::isUnattended()
{
    return state().unattended;
}

void vxMessageBox::setUnattendedLog(LogWriter writer)
{
    state().log = std::move(writer);
}

QString vxMessageBox::unattendedLine(const vxMessageRequest &request, int answer)
{
    QString button = request.buttons.value(answer);
    // Drops the mnemonic marks but keeps a doubled ampersand as one: "&Yes" gives "Yes", "Cut &&
    // Paste" gives "Cut & Paste".
    button.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // One arg() call with all three texts fills the places in a single pass, so a "%2" inside the
    // caption is left as it stands.
    return QStringLiteral("Message box \"%1\" answered \"%2\" (unattended): %3")
        .arg(request.caption, button, plainText(request.text));
}

// An empty responder brings the real boxes back.
void vxMessageBox::setResponder(Responder responder)
{
    state().responder = std::move(responder);
}
