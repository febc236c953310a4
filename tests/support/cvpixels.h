#pragma once

// Whether a picture holds a pixel of a colour: the test that a drawn text or
// chart shows a picture (of a colour nothing else there has).

#include <QImage>

inline bool cvHasPixel(const QImage &picture, QRgb colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == colour)
                return true;
        }
    }
    return false;
}
