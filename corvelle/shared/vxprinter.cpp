#include "vxprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

QPrinter *sharedPrinter = nullptr;

namespace {

// The text is laid out as on a 96 dpi screen and scaled to the printer, so that
// pixel measures of the page (indents, margins, images) keep their proportions.
constexpr qreal kLayoutDpi = 96.0;

} // namespace

bool printRichText(QPrinter *printer, QTextDocument *document, int *pages)
{
    if (!printer || !document) {
        if (pages)
            *pages = 0;
        return false;
    }
    const int margin = int(printer->logicalDpiY() * 2 / 2.54);
    return printRichText(printer, document, QMargins(margin, margin, margin, margin), pages);
}

bool printRichText(QPrinter *printer, QTextDocument *document, const QMargins &margins, int *pages)
{
    if (pages)
        *pages = 0;
    if (!printer || !document)
        return false;
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer))
        return false;

    const QRect body(margins.left(), margins.top(), printer->width() - margins.left() - margins.right(),
        printer->height() - margins.top() - margins.bottom());
    const qreal scaleX = printer->logicalDpiX() / kLayoutDpi;
    const qreal scaleY = printer->logicalDpiY() / kLayoutDpi;

    QImage screen(1, 1, QImage::Format_ARGB32);
    screen.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    screen.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    QPaintDevice *previousDevice = layout->paintDevice();
    layout->setPaintDevice(&screen);
    const QSizeF pageSize(body.width() / scaleX, body.height() / scaleY);
    document->setPageSize(pageSize);
    const qreal height = document->size().height();

    const QFontMetrics metrics(painter.font(), printer);
    for (int page = 1;; ++page) {
        const qreal top = (page - 1) * pageSize.height();
        painter.save();
        painter.translate(body.left(), body.top());
        painter.scale(scaleX, scaleY);
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, top, pageSize.width(), pageSize.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(context.clip);
        layout->draw(&painter, context);
        painter.restore();

        const QString number = QString::number(page);
        painter.drawText(
            body.right() - metrics.horizontalAdvance(number), body.bottom() + metrics.ascent() + 5, number);
        if (pages)
            *pages = page;
        if (page * pageSize.height() >= height)
            break;
        printer->newPage();
    }
    painter.end();
    layout->setPaintDevice(previousDevice);
    return true;
}
